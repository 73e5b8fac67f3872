// BMP images: uncompressed 1, 4, 8, 24 and 32 bits per pixel, bottom-up or
// top-down, into opaque 32-bit bitmaps.  Every header field and row is
// checked against the file before it is read.
#include "gui/image/BmpRows.h"
#include "gui/image/ImageDecoder.h"

namespace {

UINT16 Read16(const UINT8 *P) { return (UINT16)(P[0] | (P[1] << 8)); }
UINT32 Read32(const UINT8 *P) { return (UINT32)P[0] | ((UINT32)P[1] << 8) | ((UINT32)P[2] << 16) | ((UINT32)P[3] << 24); }

constexpr UINT32 kFileHeader = 14;
constexpr UINT32 kInfoHeader = 40;

class CBmpDecoder : public CImageDecoder {
 public:
  UINT32 GetFormat() override { return IMAGE_FORMAT_BMP; }

  BOOLEAN Decode(PORT_STREAM *Stream, CGfxBitmap **Bitmap) override {
    *Bitmap = NULL;
    UINT32 Size = 0;
    UINT8 *Copy = NULL;
    const UINT8 *Data = TakeWholeStream(Stream, &Size, &Copy);
    if (Data == NULL) {
      return FALSE;
    }
    *Bitmap = DecodeBytes(Data, Size);
    RtlFree(Copy);
    return *Bitmap != NULL;
  }

 private:
  /**
    The bitmap of a BMP file in memory, or NULL: not "BM", a header shorter
    than the info header, compression, an unsupported depth, a size beyond
    the drawing layer's bounds, a colour map or pixel rows that do not fit
    the file.
  **/
  static CGfxBitmap *DecodeBytes(const UINT8 *Data, UINT32 Size) {
    if (Size < kFileHeader + kInfoHeader || Data[0] != 'B' || Data[1] != 'M') {
      return NULL;
    }
    UINT32 PixelOffset = Read32(Data + 10);
    UINT32 HeaderSize = Read32(Data + 14);
    INT32 Width = (INT32)Read32(Data + 18);
    INT32 RawHeight = (INT32)Read32(Data + 22);
    UINT16 Bits = Read16(Data + 28);
    UINT32 Compression = Read32(Data + 30);
    UINT32 ColorsUsed = Read32(Data + 46);
    if (HeaderSize < kInfoHeader || HeaderSize > Size - kFileHeader || Compression != 0 || Width <= 0 ||
        RawHeight == 0 || RawHeight == (INT32)0x80000000) {
      return NULL;
    }
    BOOLEAN TopDown = RawHeight < 0;
    INT32 Height = TopDown ? -RawHeight : RawHeight;
    if (Width > GFX_MAX_BITMAP_SIDE || Height > GFX_MAX_BITMAP_SIDE ||
        (UINT64)Width * (UINT64)Height > GFX_MAX_BITMAP_PIXELS) {
      return NULL;
    }
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 24 && Bits != 32) {
      return NULL;
    }
    const UINT8 *Palette = Data + kFileHeader + HeaderSize;
    UINT32 PaletteEntries = 0;
    if (Bits <= 8) {
      UINT32 Max = 1u << Bits;
      PaletteEntries = (ColorsUsed == 0 || ColorsUsed > Max) ? Max : ColorsUsed;
      UINT64 PaletteEnd = (UINT64)kFileHeader + HeaderSize + (UINT64)PaletteEntries * 4;
      if (PaletteEnd > Size) {
        return NULL;
      }
    }
    UINT64 RowBytes = (((UINT64)Width * Bits + 31) / 32) * 4;
    if (PixelOffset > Size || RowBytes * (UINT64)Height > (UINT64)(Size - PixelOffset)) {
      return NULL;
    }
    CGfxBitmap *Bitmap = CGfxBitmap::CreateUncleared(Width, Height);  // every row is written
    UINT32 *Pixels = Bitmap != NULL ? Bitmap->Pixels() : NULL;
    if (Pixels == NULL) {
      if (Bitmap != NULL) Bitmap->Release();
      return NULL;
    }
    // The palette as pixels, every index of the depth covered: one beyond
    // the file's entries takes entry 0.
    UINT32 Colours[256];
    for (UINT32 Index = 0; Bits <= 8 && Index < 256; Index++) {
      const UINT8 *Entry = Palette + (Index < PaletteEntries ? Index : 0) * 4;
      Colours[Index] = (UINT32)Entry[2] << 16 | (UINT32)Entry[1] << 8 | Entry[0];
    }
    const BMP_ROW_FORMAT Format = {Bits, Colours, 256, 0xFF000000u, FALSE, BmpRowsCanShuffle()};
    UINTN Stride = (UINTN)Bitmap->RowBytes() / sizeof(UINT32);
    for (INT32 Row = 0; Row < Height; Row++) {
      const UINT8 *Source = Data + PixelOffset + (UINT64)Row * RowBytes;
      INT32 Target = TopDown ? Row : Height - 1 - Row;
      BmpConvertRow(&Format, Source, Pixels + (UINTN)Target * Stride, (UINT32)Width);
    }
    Bitmap->MarkDirty();
    return Bitmap;
  }
};

}  // namespace

CImageDecoder *CreateBmpDecoder(VOID) { return new (RtlNoThrow) CBmpDecoder(); }
