// The pixel rows of uncompressed BMP files, shared by the BLT converter and
// the toolkit's BMP decoder: one row of 1, 4, 8, 24 or 32 bits per pixel
// becomes 32-bit pixels with blue, green and red in the low three bytes
// (the BLT and the drawing layer's byte order), the depth tested once per
// row.
#pragma once

#include "Uefi.h"

// Converts Width pixels of Source to Target.  Palette holds Colours pixels
// for depths of 8 bits or less.  Each pixel's top byte is Fill's, or with
// KeepTop the top byte Target held before.
//
// @return FALSE for a palette index of Colours or more (the row is then
//         partly written).
BOOLEAN BmpConvertRow(const UINT8 *Source, UINT32 *Target, UINT32 Width, UINT16 Bits, const UINT32 *Palette,
                      UINT32 Colours, UINT32 Fill, BOOLEAN KeepTop);
