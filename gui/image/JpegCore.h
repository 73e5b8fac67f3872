// The baseline JPEG core shared by the toolkit's JPEG decoder and the BLT
// converter: one SOF0 frame of 8-bit samples, three interleaved components
// (Y, Cb, Cr) in one scan, luminance sampled 1x1, 2x2, 2x1 or 1x2 (4:4:4,
// 4:2:0, 4:2:2, 4:4:0) and chrominance 1x1, two quantisation tables and four
// Huffman tables.  Chrominance is upsampled by replication.
//
// The input is outside data.  Every segment, table and count is checked
// against the segment and the file before it is read, and the entropy-coded
// data is read only up to the end of the file: a scan that ends before its
// last MCU fails.  A frame of more blocks than the data after the scan
// header could hold (two bits a block at least) is refused by the parses,
// before any buffer of the frame's size exists.
#pragma once

#include "Uefi.h"

// Pictures whose padded size reaches this many pixels are refused.
#define JPEG_MAX_PIXELS 0x40000000ULL

// One Huffman table in canonical form: the number of codes of each length
// (1 to 16) and the symbols in code order.  The smallest and largest code of
// each length and the index of its first symbol are derived from them, and
// a look-up by the next 9 bits that gives the codes of up to 9 bits at once.
#define JPEG_HUFFMAN_MAX_SYMBOLS 256
#define JPEG_HUFFMAN_LOOKAHEAD 9
struct JPEG_HUFFMAN_TABLE {
  UINT16 Count[17];
  UINT8 Symbols[JPEG_HUFFMAN_MAX_SYMBOLS];
  INT32 MinCode[17];
  INT32 MaxCode[17];  // -1: no code of that length
  UINT16 FirstSymbol[17];
  UINT16 Lookup[1 << JPEG_HUFFMAN_LOOKAHEAD];  // length << 8 | symbol; 0: a longer code
};

// Huffman table slots, by class and id: 0x00, 0x01, 0x10, 0x11.
#define JPEG_DC_LUMA 0
#define JPEG_DC_CHROMA 1
#define JPEG_AC_LUMA 2
#define JPEG_AC_CHROMA 3

// What parsing found: the frame, the tables and where the scan starts.
struct JPEG_IMAGE {
  const UINT8 *Data;
  UINTN Size;
  UINT16 Width;
  UINT16 Height;
  UINT8 Sampling[3];  // horizontal << 4 | vertical, per component
  UINT8 Quant[2][64];  // luminance and chrominance, zigzag order
  JPEG_HUFFMAN_TABLE Huffman[4];
  UINTN ScanOffset;  // first byte of entropy-coded data
  UINT16 RestartInterval;  // MCUs between restart markers (0: none)
};

// TRUE for the samplings the core decodes (JPEG_IMAGE's Sampling).
BOOLEAN JpegSamplingSupported(const UINT8 Sampling[3]);

// The picture's size rounded up to whole MCUs of 16 pixels.
inline UINT32 JpegPaddedSide(UINT32 Side) { return (Side + 15) & ~15U; }

// The toolkit decoder's parse: a byte scan for markers over the whole file.
// Needs a JFIF APP0 header; refuses restart intervals.
//
// @return EFI_SUCCESS with *Image filled; EFI_UNSUPPORTED for anything but a
//         complete three-component baseline JPEG of a sampling the core
//         decodes.
EFI_STATUS JpegParseByteScan(const UINT8 *Data, UINTN Size, JPEG_IMAGE *Image);

// The converter's parse: segment by segment from SOI, each where the
// previous one's length ends.  Needs no JFIF header; accepts restart
// intervals (the decode then restarts its predictors at each marker).
//
// @return EFI_SUCCESS with *Image filled; EFI_UNSUPPORTED otherwise.
EFI_STATUS JpegParseSegments(const UINT8 *Data, UINTN Size, JPEG_IMAGE *Image);

// Where the decoded pixels go: Width x Height pixels of 32 bits, rows
// Stride pixels apart; each pixel is Fill | red << 16 | green << 8 | blue
// (the BLT and the drawing layer's byte order).
struct JPEG_OUTPUT {
  UINT32 *Base;
  UINT32 Stride;
  UINT32 Width;
  UINT32 Height;
  UINT32 Fill;
};

// Decodes the scan into Output, every pixel of it written: the picture's
// MCUs where they reach, Fill alone (black) beyond them.  With a restart
// interval, every interval's end drops the padding bits of its last byte
// and resets the DC predictors.
//
// @return EFI_SUCCESS; EFI_UNSUPPORTED when a code cannot be decoded or the
//         data ends before the last MCU (the output then holds what came
//         before), or for a sampling the core does not decode (nothing
//         written); EFI_OUT_OF_RESOURCES.
EFI_STATUS JpegDecodeScan(const JPEG_IMAGE *Image, const JPEG_OUTPUT *Output);

// The signed value of Count extra bits (T.81 EXTEND).
INT32 JpegExtend(UINT32 Bits, UINT32 Count);
