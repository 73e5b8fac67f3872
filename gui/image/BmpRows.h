// The pixel rows of uncompressed BMP files, shared by the BLT converter and
// the toolkit's BMP decoder: one row of 1, 4, 8, 24 or 32 bits per pixel
// becomes 32-bit pixels with blue, green and red in the low three bytes
// (the BLT and the drawing layer's byte order).  The depth and the way the
// rows are converted are chosen once per picture (BMP_ROW_FORMAT).
#pragma once

#include "Uefi.h"

// How the rows of one picture are converted.
struct BMP_ROW_FORMAT {
  UINT16 Bits;
  const UINT32 *Palette;  // Colours pixels, for depths of 8 bits or less
  UINT32 Colours;
  UINT32 Fill;          // each pixel's top byte, unless KeepTop
  BOOLEAN KeepTop;      // keep the top byte the target held before
  BOOLEAN ByteShuffle;  // the processor's byte shuffle serves 24-bit rows
};

// Whether the processor has the byte shuffle of SSSE3 (asked through CPUID,
// once per picture); without it 24-bit rows take the SSE2 path.
BOOLEAN BmpRowsCanShuffle(VOID);

// Converts Width pixels of Source to Target.
//
// @return FALSE for a palette index of Colours or more (the row is then
//         partly written).
BOOLEAN BmpConvertRow(const BMP_ROW_FORMAT *Format, const UINT8 *Source, UINT32 *Target, UINT32 Width);
