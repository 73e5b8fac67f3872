// Converters from an image held in memory to a buffer of Graphics Output BLT
// pixels (blue, green, red, reserved), for the POST screen and the boot
// logo.  Both share one calling form: with *GopBlt NULL the converter
// allocates the buffer from the pool (the caller frees it with FreePool);
// with a buffer given, *GopBltSize is its size and a short one gets
// EFI_BUFFER_TOO_SMALL with the size needed.  A failure leaves no buffer
// allocated: *GopBlt is NULL again when the converter had allocated it.
#pragma once

#include "Uefi.h"
#include "protocol/GraphicsOutput.h"

// Pictures of this many pixels or more are refused before any allocation.
#define BLT_CONVERT_MAX_PIXELS 0x40000000ULL

// An uncompressed "BM" image of 1, 4, 8, 24 or 32 bits per pixel, bottom-up.
//
// @return EFI_SUCCESS with *PixelWidth and *PixelHeight; EFI_UNSUPPORTED for
//         anything else or a header, colour map or pixel row that does not
//         fit the image; EFI_OUT_OF_RESOURCES; EFI_BUFFER_TOO_SMALL.
EFI_STATUS ConvertBmpToGopBlt(const VOID *BmpImage, UINTN BmpImageSize, VOID **GopBlt, UINTN *GopBltSize,
                              UINTN *PixelHeight, UINTN *PixelWidth);

// A baseline JPEG (FF D8 first).  *PixelWidth and *PixelHeight are written
// before the buffer checks.  The picture is decoded into rows padded to a
// multiple of 16 pixels; a width that is not such a multiple is then
// compacted to rows of the width.  *RowWidth receives the pixels per row of
// the result (the width); with a width that is a multiple of 16 the buffer
// keeps the padded rows below the picture.  A buffer given by the caller
// must hold the padded picture and is compacted in place.
//
// @return EFI_SUCCESS; EFI_UNSUPPORTED for data the JPEG core refuses or
//         cannot decode; EFI_OUT_OF_RESOURCES; EFI_BUFFER_TOO_SMALL.
EFI_STATUS ConvertJpegToGopBlt(const VOID *JpegImage, UINTN JpegImageSize, VOID **GopBlt, UINT32 *GopBltSize,
                               UINT32 *PixelHeight, UINT32 *PixelWidth, UINT32 *RowWidth);
