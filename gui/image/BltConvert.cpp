// BMP and JPEG images to Graphics Output BLT buffers.
#include "gui/image/BltConvert.h"

#include "engine/rtl/Rtl.h"
#include "gui/image/BmpRows.h"
#include "gui/image/JpegCore.h"


namespace {

UINT16 Read16(const UINT8 *P) { return (UINT16)(P[0] | (P[1] << 8)); }
UINT32 Read32(const UINT8 *P) {
  return (UINT32)P[0] | ((UINT32)P[1] << 8) | ((UINT32)P[2] << 16) | ((UINT32)P[3] << 24);
}

#define BMP_FILE_HEADER_SIZE 14
#define BMP_INFO_HEADER_SIZE 40

// Takes the caller's buffer or allocates one of Size bytes (not zeroed: the
// converters write every pixel).  *Allocated tells which;
// EFI_BUFFER_TOO_SMALL leaves the needed size.
EFI_STATUS TakeBltBuffer(VOID **GopBlt, UINT64 *GopBltSize, UINT64 Size, BOOLEAN *Allocated) {
  *Allocated = FALSE;
  if (*GopBlt == NULL) {
    *GopBlt = DxeAllocatePool((UINTN)Size);
    if (*GopBlt == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    *GopBltSize = Size;
    *Allocated = TRUE;
    return EFI_SUCCESS;
  }
  if (*GopBltSize < Size) {
    *GopBltSize = Size;
    return EFI_BUFFER_TOO_SMALL;
  }
  return EFI_SUCCESS;
}

// A failed conversion frees what it allocated.
VOID DropBltBuffer(VOID **GopBlt, BOOLEAN Allocated) {
  if (Allocated) {
    DxeFreePool(*GopBlt);
    *GopBlt = NULL;
  }
}

}  // namespace

/**
  Converts an uncompressed BMP.  Everything it reads is checked against the
  image size first: the 40-byte (or longer) information header, the colour
  map that follows it (entries as given by the header, at most those that
  fit before the pixel data), and the padded pixel rows from the pixel-data
  offset.  A palette index beyond the colour map refuses the image.  The
  reserved byte of each pixel of a caller's buffer is kept; a buffer the
  converter allocates has 0 there.
**/
EFI_STATUS ConvertBmpToGopBlt(const VOID *BmpImage, UINTN BmpImageSize, VOID **GopBlt, UINTN *GopBltSize,
                              UINTN *PixelHeight, UINTN *PixelWidth) {
  if (BmpImage == NULL || GopBlt == NULL || GopBltSize == NULL || PixelHeight == NULL || PixelWidth == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  const UINT8 *Data = (const UINT8 *)BmpImage;
  if (BmpImageSize < BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE || Data[0] != 'B' || Data[1] != 'M' ||
      Read32(Data + 30) != 0) {
    return EFI_UNSUPPORTED;
  }
  UINT32 HeaderSize = Read32(Data + 14);
  UINT32 Width = Read32(Data + 18);
  UINT32 Height = Read32(Data + 22);
  UINT16 Bits = Read16(Data + 28);
  UINT64 Pixels = (UINT64)Width * Height;
  if (HeaderSize < BMP_INFO_HEADER_SIZE || HeaderSize > BmpImageSize - BMP_FILE_HEADER_SIZE || Pixels == 0 ||
      Pixels >= BLT_CONVERT_MAX_PIXELS) {
    return EFI_UNSUPPORTED;
  }
  if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 24 && Bits != 32) {
    return EFI_UNSUPPORTED;
  }
  UINT64 PixelOffset = Read32(Data + 10);
  UINT64 RowBytes = (((UINT64)Width * Bits + 31) / 32) * 4;
  if (PixelOffset > BmpImageSize || RowBytes * Height > BmpImageSize - PixelOffset) {
    return EFI_UNSUPPORTED;
  }
  const UINT8 *ColourMap = Data + BMP_FILE_HEADER_SIZE + HeaderSize;
  UINT32 Colours = 0;
  if (Bits <= 8) {
    UINT32 MapStart = BMP_FILE_HEADER_SIZE + HeaderSize;
    UINT64 MapEnd = PixelOffset >= MapStart ? PixelOffset : BmpImageSize;
    UINT32 Declared = Read32(Data + 46);
    Colours = (Declared == 0 || Declared > (1u << Bits)) ? (1u << Bits) : Declared;
    if ((MapEnd - MapStart) / 4 < Colours) {
      Colours = (UINT32)((MapEnd - MapStart) / 4);
    }
    if (Colours == 0) {
      return EFI_UNSUPPORTED;
    }
  }

  UINT64 Size = Pixels * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  UINT64 BufferSize = *GopBltSize;
  BOOLEAN Allocated;
  EFI_STATUS Status = TakeBltBuffer(GopBlt, &BufferSize, Size, &Allocated);
  *GopBltSize = (UINTN)BufferSize;
  if (EFI_ERROR(Status)) {
    return Status;
  }
  *PixelWidth = Width;
  *PixelHeight = Height;

  // The colour map as BLT pixels, looked up once per index.
  UINT32 Palette[256];
  for (UINT32 Index = 0; Index < Colours; Index++) {
    const UINT8 *Entry = ColourMap + Index * 4;
    Palette[Index] = (UINT32)Entry[0] | (UINT32)Entry[1] << 8 | (UINT32)Entry[2] << 16;
  }
  const BMP_ROW_FORMAT Format = {Bits, Palette, Colours, 0, (BOOLEAN)!Allocated, BmpRowsCanShuffle()};
  UINT32 *Blt = (UINT32 *)*GopBlt;
  for (UINT32 Row = 0; Row < Height; Row++) {
    const UINT8 *Source = Data + PixelOffset + Row * RowBytes;
    UINT32 *Target = Blt + (UINT64)(Height - 1 - Row) * Width;
    if (!BmpConvertRow(&Format, Source, Target, Width)) {
      DropBltBuffer(GopBlt, Allocated);
      return EFI_UNSUPPORTED;
    }
  }
  return EFI_SUCCESS;
}

/**
  Converts a baseline JPEG with the core's segment-walking parse.  The
  picture is decoded into rows padded to 16 pixels, every pixel written
  (the reserved bytes 0, padding beyond the MCUs black); a width that is
  not a multiple of 16 is then compacted into a buffer of the picture's own
  size, or in place when the caller gave the buffer.
**/
EFI_STATUS ConvertJpegToGopBlt(const VOID *JpegImage, UINTN JpegImageSize, VOID **GopBlt, UINT32 *GopBltSize,
                               UINT32 *PixelHeight, UINT32 *PixelWidth, UINT32 *RowWidth) {
  if (JpegImage == NULL || GopBlt == NULL || GopBltSize == NULL || PixelHeight == NULL || PixelWidth == NULL ||
      RowWidth == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  JPEG_IMAGE Image;
  if (EFI_ERROR(JpegParseSegments((const UINT8 *)JpegImage, JpegImageSize, &Image))) {
    return EFI_UNSUPPORTED;
  }
  UINT32 Width = Image.Width;
  UINT32 Height = Image.Height;
  *PixelWidth = Width;
  *PixelHeight = Height;
  UINT32 PaddedWidth = JpegPaddedSide(Width);
  UINT32 PaddedHeight = JpegPaddedSide(Height);
  UINT64 Pixels = (UINT64)PaddedWidth * PaddedHeight;
  if (Pixels >= BLT_CONVERT_MAX_PIXELS) {
    return EFI_UNSUPPORTED;
  }
  UINT64 Size = Pixels * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  UINT64 BufferSize = *GopBltSize;
  BOOLEAN Allocated;
  EFI_STATUS Status = TakeBltBuffer(GopBlt, &BufferSize, Size, &Allocated);
  *GopBltSize = (UINT32)BufferSize;
  if (EFI_ERROR(Status)) {
    return Status;
  }
  JPEG_OUTPUT Output = {(UINT32 *)*GopBlt, PaddedWidth, PaddedWidth, PaddedHeight, 0};
  Status = JpegDecodeScan(&Image, &Output);
  if (EFI_ERROR(Status)) {
    DropBltBuffer(GopBlt, Allocated);
    return Status == EFI_OUT_OF_RESOURCES ? Status : EFI_UNSUPPORTED;
  }
  *RowWidth = Width;
  if (Width == PaddedWidth) {
    return EFI_SUCCESS;
  }
  UINTN RowBytes = (UINTN)Width * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  UINTN PaddedRowBytes = (UINTN)PaddedWidth * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  UINT8 *Padded = (UINT8 *)*GopBlt;
  UINT8 *Compact = Allocated ? (UINT8 *)DxeAllocatePool(RowBytes * Height) : Padded;
  if (Compact == NULL) {
    DropBltBuffer(GopBlt, TRUE);
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINT32 Row = 0; Row < Height; Row++) {
    CopyMem(Compact + Row * RowBytes, Padded + Row * PaddedRowBytes, RowBytes);
  }
  if (Allocated) {
    DxeFreePool(Padded);
    *GopBlt = Compact;
  }
  *GopBltSize = (UINT32)(RowBytes * Height);
  return EFI_SUCCESS;
}
