// The toolkit's baseline JPEG decoder: JFIF files through the JPEG core's
// byte-scan parse, decoded into 24-bit RGB rows padded to whole MCUs, then
// sampled into an opaque 32-bit bitmap.
#include "gui/image/ImageDecoder.h"
#include "gui/image/JpegCore.h"

namespace {

// Every SampleSize-th pixel of every SampleSize-th row, starting half a step
// in; a sample size of 1 takes the picture as it is.
struct SCALED_SAMPLER {
  UINT32 SampleSize;
  UINT32 First;
  UINT32 Width;
  UINT32 Height;

  VOID Begin(UINT32 SourceWidth, UINT32 SourceHeight, UINT32 Size) {
    SampleSize = Size == 0 ? 1 : Size;
    First = SampleSize / 2;
    Width = SourceWidth / SampleSize == 0 ? 1 : SourceWidth / SampleSize;
    Height = SourceHeight / SampleSize == 0 ? 1 : SourceHeight / SampleSize;
    if (First >= SourceWidth || First >= SourceHeight) {
      First = 0;
    }
  }

  // One sampled row from an RGB source row.
  VOID SampleRow(const UINT8 *SourceRow, UINT32 *Target) const {
    for (UINT32 X = 0; X < Width; X++) {
      const UINT8 *Pixel = SourceRow + (UINTN)(First + X * SampleSize) * 3;
      Target[X] = 0xFF000000u | ((UINT32)Pixel[0] << 16) | ((UINT32)Pixel[1] << 8) | Pixel[2];
    }
  }
};

class CJfifDecoder : public CImageDecoder {
 public:
  UINT32 GetFormat() override { return IMAGE_FORMAT_JPEG; }

  /**
    Reads the whole stream, parses it (JFIF only, no restart intervals) and
    decodes it into an RGB buffer of W x H pixels, W and H the picture's
    sides rounded up to 16; then samples the picture's own w x h pixels
    into a new bitmap.  FALSE, with nothing left allocated, for a file the
    parse refuses, a scan that cannot be decoded, or memory running out.
  **/
  BOOLEAN Decode(PORT_STREAM *Stream, CGfxBitmap **Bitmap) override {
    *Bitmap = NULL;
    UINT32 Size = 0;
    UINT8 *Data = ReadWholeStream(Stream, &Size);
    if (Data == NULL) {
      return FALSE;
    }
    CGfxBitmap *Result = NULL;
    JPEG_IMAGE Image;
    if (!EFI_ERROR(JpegParseByteScan(Data, Size, &Image))) {
      Result = DecodeImage(&Image);
    }
    RtlFree(Data);
    *Bitmap = Result;
    return Result != NULL;
  }

 private:
  UINT32 SampleSize_ = 1;

  CGfxBitmap *DecodeImage(const JPEG_IMAGE *Image) {
    UINT32 PaddedWidth = JpegPaddedSide(Image->Width);
    UINT32 PaddedHeight = JpegPaddedSide(Image->Height);
    UINT8 *Rgb = (UINT8 *)RtlZeroAlloc((UINTN)PaddedWidth * PaddedHeight * 3);
    if (Rgb == NULL) {
      return NULL;
    }
    JPEG_OUTPUT Output = {Rgb, PaddedWidth, PaddedHeight, 3, 0, 1, 2};
    CGfxBitmap *Result = NULL;
    if (!EFI_ERROR(JpegDecodeScan(Image, &Output))) {
      SCALED_SAMPLER Sampler;
      Sampler.Begin(Image->Width, Image->Height, SampleSize_);
      Result = CGfxBitmap::Create((INT32)Sampler.Width, (INT32)Sampler.Height);
      UINT32 *Pixels = Result != NULL ? Result->Pixels() : NULL;
      if (Pixels == NULL) {
        if (Result != NULL) {
          Result->Release();
        }
        Result = NULL;
      } else {
        UINTN Stride = (UINTN)Result->RowBytes() / sizeof(UINT32);
        for (UINT32 Row = 0; Row < Sampler.Height; Row++) {
          const UINT8 *Source = Rgb + (UINTN)(Sampler.First + Row * Sampler.SampleSize) * PaddedWidth * 3;
          Sampler.SampleRow(Source, Pixels + Row * Stride);
        }
        Result->MarkDirty();
      }
    }
    RtlFree(Rgb);
    return Result;
  }
};

}  // namespace

CImageDecoder *CreateJfifDecoder(VOID) { return new (RtlNoThrow) CJfifDecoder(); }
