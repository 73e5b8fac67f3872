// The toolkit's baseline JPEG decoder: JFIF files through the JPEG core's
// byte-scan parse, decoded into an opaque 32-bit bitmap: straight into it at
// the picture's own size, or into rows padded to whole MCUs that are then
// sampled.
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

  // One sampled row from a source row of opaque pixels.
  VOID SampleRow(const UINT32 *SourceRow, UINT32 *Target) const {
    for (UINT32 X = 0; X < Width; X++) {
      Target[X] = SourceRow[First + X * SampleSize];
    }
  }
};

class CJfifDecoder : public CImageDecoder {
 public:
  UINT32 GetFormat() override { return IMAGE_FORMAT_JPEG; }

  /**
    Takes the whole stream, parses it (JFIF only, no restart intervals) and
    decodes it: with a sample size of 1 straight into a new bitmap of the
    picture's size; otherwise into a buffer of W x H pixels, W and H the
    picture's sides rounded up to 16, whose samples fill the new bitmap.
    FALSE, with nothing left allocated, for a file the parse refuses, a scan
    that cannot be decoded, or memory running out.
  **/
  BOOLEAN Decode(PORT_STREAM *Stream, CGfxBitmap **Bitmap) override {
    *Bitmap = NULL;
    UINT32 Size = 0;
    UINT8 *Copy = NULL;
    const UINT8 *Data = TakeWholeStream(Stream, &Size, &Copy);
    if (Data == NULL) {
      return FALSE;
    }
    CGfxBitmap *Result = NULL;
    JPEG_IMAGE Image;
    if (!EFI_ERROR(JpegParseByteScan(Data, Size, &Image))) {
      Result = SampleSize_ == 1 ? DecodeWhole(&Image) : DecodeSampled(&Image);
    }
    RtlFree(Copy);
    *Bitmap = Result;
    return Result != NULL;
  }

 private:
  UINT32 SampleSize_ = 1;

  // A new bitmap of Width x Height with its pixels, or NULL.  They are not
  // cleared: the decode or the sampling writes every one.
  static CGfxBitmap *NewBitmap(UINT32 Width, UINT32 Height) {
    CGfxBitmap *Result = CGfxBitmap::CreateUncleared((INT32)Width, (INT32)Height);
    if (Result != NULL && Result->Pixels() == NULL) {
      Result->Release();
      Result = NULL;
    }
    return Result;
  }

  static CGfxBitmap *DecodeWhole(const JPEG_IMAGE *Image) {
    CGfxBitmap *Result = NewBitmap(Image->Width, Image->Height);
    if (Result == NULL) {
      return NULL;
    }
    JPEG_OUTPUT Output = {Result->Pixels(), (UINT32)(Result->RowBytes() / sizeof(UINT32)), Image->Width, Image->Height,
                          0xFF000000u};
    if (EFI_ERROR(JpegDecodeScan(Image, &Output))) {
      Result->Release();
      return NULL;
    }
    Result->MarkDirty();
    return Result;
  }

  CGfxBitmap *DecodeSampled(const JPEG_IMAGE *Image) {
    UINT32 PaddedWidth = JpegPaddedSide(Image->Width);
    UINT32 PaddedHeight = JpegPaddedSide(Image->Height);
    UINT32 *Padded = (UINT32 *)RtlMalloc((UINTN)PaddedWidth * PaddedHeight * sizeof(UINT32));
    if (Padded == NULL) {
      return NULL;
    }
    JPEG_OUTPUT Output = {Padded, PaddedWidth, PaddedWidth, PaddedHeight, 0xFF000000u};
    CGfxBitmap *Result = NULL;
    if (!EFI_ERROR(JpegDecodeScan(Image, &Output))) {
      SCALED_SAMPLER Sampler;
      Sampler.Begin(Image->Width, Image->Height, SampleSize_);
      Result = NewBitmap(Sampler.Width, Sampler.Height);
      if (Result != NULL) {
        UINTN Stride = (UINTN)Result->RowBytes() / sizeof(UINT32);
        for (UINT32 Row = 0; Row < Sampler.Height; Row++) {
          Sampler.SampleRow(Padded + (UINTN)(Sampler.First + Row * Sampler.SampleSize) * PaddedWidth,
                            Result->Pixels() + Row * Stride);
        }
        Result->MarkDirty();
      }
    }
    RtlFree(Padded);
    return Result;
  }
};

}  // namespace

CImageDecoder *CreateJfifDecoder(VOID) { return new (RtlNoThrow) CJfifDecoder(); }
