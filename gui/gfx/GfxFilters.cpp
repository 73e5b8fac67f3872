// What the drawing library lacks: the colour-matrix filter, the frame's box
// blur and the blur of coverage masks.
#include "gui/gfx/GfxPrivate.h"

namespace {

UINT32 ClampChannel(float Value) {
  if (!(Value > 0)) {
    return 0;
  }
  if (Value >= 255) {
    return 255;
  }
  return (UINT32)(Value + 0.5f);
}

INT32 ClampIndex(INT32 Index, INT32 Count) { return Index < 0 ? 0 : (Index >= Count ? Count - 1 : Index); }

// i / 21 for every running sum of 21 eight-bit samples.
constexpr UINT32 kBoxTaps = 21;
constexpr UINT32 kBoxRadius = 10;
constexpr UINT32 kBoxTableSize = 5376;
UINT8 mBoxDivide[kBoxTableSize];
BOOLEAN mBoxTableReady;

VOID BuildBoxTable() {
  if (mBoxTableReady) {
    return;
  }
  for (UINT32 Index = 0; Index < kBoxTableSize; Index++) {
    mBoxDivide[Index] = (UINT8)(Index / kBoxTaps);
  }
  mBoxTableReady = TRUE;
}

// One pass of the box blur over Count pixels Stride pixels apart, starting
// at Line; Scratch holds Count pixels.
VOID BoxBlurLine(UINT32 *Line, INT32 Count, INT32 Stride, UINT32 *Scratch) {
  for (INT32 Index = 0; Index < Count; Index++) {
    Scratch[Index] = Line[(INTN)Index * Stride];
  }
  UINT32 SumR = 0;
  UINT32 SumG = 0;
  UINT32 SumB = 0;
  for (INT32 Tap = -(INT32)kBoxRadius; Tap <= (INT32)kBoxRadius; Tap++) {
    UINT32 P = Scratch[ClampIndex(Tap, Count)];
    SumR += (P >> 16) & 0xFF;
    SumG += (P >> 8) & 0xFF;
    SumB += P & 0xFF;
  }
  for (INT32 Index = 0; Index < Count; Index++) {
    Line[(INTN)Index * Stride] = 0xFF000000u | ((UINT32)mBoxDivide[SumR] << 16) | ((UINT32)mBoxDivide[SumG] << 8) |
                                 (UINT32)mBoxDivide[SumB];
    UINT32 Out = Scratch[ClampIndex(Index - (INT32)kBoxRadius, Count)];
    UINT32 In = Scratch[ClampIndex(Index + (INT32)kBoxRadius + 1, Count)];
    SumR = SumR - ((Out >> 16) & 0xFF) + ((In >> 16) & 0xFF);
    SumG = SumG - ((Out >> 8) & 0xFF) + ((In >> 8) & 0xFF);
    SumB = SumB - (Out & 0xFF) + (In & 0xFF);
  }
}

}  // namespace

VOID GfxApplyColorMatrix(const float *M, const UINT32 *In, UINT32 *Out, UINTN Count) {
  for (UINTN Index = 0; Index < Count; Index++) {
    UINT32 P = GfxUnpremultiply(In[Index]);
    float A = (float)(P >> 24);
    float R = (float)((P >> 16) & 0xFF);
    float G = (float)((P >> 8) & 0xFF);
    float B = (float)(P & 0xFF);
    UINT32 R2 = ClampChannel(M[0] * R + M[1] * G + M[2] * B + M[3] * A + M[4]);
    UINT32 G2 = ClampChannel(M[5] * R + M[6] * G + M[7] * B + M[8] * A + M[9]);
    UINT32 B2 = ClampChannel(M[10] * R + M[11] * G + M[12] * B + M[13] * A + M[14]);
    UINT32 A2 = ClampChannel(M[15] * R + M[16] * G + M[17] * B + M[18] * A + M[19]);
    Out[Index] = GfxPremultiply((A2 << 24) | (R2 << 16) | (G2 << 8) | B2);
  }
}

/**
  The frame's background blur: 21 taps over rows, then over columns, in
  place; the alpha of every pixel becomes 0xFF.  Nothing happens when the
  scratch line cannot be allocated.
**/
VOID GfxBoxBlur(CGfxBitmap *Bitmap) {
  if (Bitmap == NULL) {
    return;
  }
  INT32 Width = Bitmap->Width();
  INT32 Height = Bitmap->Height();
  UINT32 *Pixels = Bitmap->Pixels();
  if (Pixels == NULL) {
    return;
  }
  BuildBoxTable();
  INT32 Longest = Width > Height ? Width : Height;
  UINT32 *Scratch = (UINT32 *)RtlMalloc((UINTN)Longest * sizeof(UINT32));
  if (Scratch == NULL) {
    return;
  }
  INT32 Stride = Bitmap->RowBytes() / 4;
  for (INT32 Y = 0; Y < Height; Y++) {
    BoxBlurLine(Pixels + (INTN)Y * Stride, Width, 1, Scratch);
  }
  for (INT32 X = 0; X < Width; X++) {
    BoxBlurLine(Pixels + X, Height, Stride, Scratch);
  }
  RtlFree(Scratch);
  Bitmap->MarkDirty();
}

float GfxBlurSigma(float Radius) { return Radius > 0 ? 0.57735f * Radius + 0.5f : 0.0f; }

/**
  Gaussian blur of an 8-bit mask in place (rows, then columns), cut at
  3 sigma, then combined with the unblurred mask by Style.  FALSE when the
  scratch memory cannot be had; the mask is then unchanged.
**/
BOOLEAN GfxBlurMask(UINT8 *Mask, INT32 Width, INT32 Height, INT32 RowBytes, float Sigma, GFX_BLUR_STYLE Style) {
  if (Mask == NULL || Width <= 0 || Height <= 0 || !(Sigma > 0)) {
    return TRUE;
  }
  INT32 Radius = (INT32)(3.0f * Sigma + 0.999f);
  if (Radius > 255) {
    Radius = 255;
  }
  UINTN Pixels = (UINTN)Width * (UINTN)Height;
  float *Kernel = (float *)RtlMalloc(sizeof(float) * (UINTN)(2 * Radius + 1));
  float *Work = (float *)RtlMalloc(sizeof(float) * Pixels);
  UINT8 *Original = (UINT8 *)RtlMalloc(Pixels);
  if (Kernel == NULL || Work == NULL || Original == NULL) {
    RtlFree(Kernel);
    RtlFree(Work);
    RtlFree(Original);
    return FALSE;
  }
  // exp(-x^2 / 2 sigma^2) without a math library: powers of e^-1 for the
  // whole part and a short series for the fraction (within 0.2 %, plenty for
  // a blur kernel that is normalised afterwards).
  float Total = 0;
  for (INT32 Tap = -Radius; Tap <= Radius; Tap++) {
    float X = (float)(Tap * Tap) / (2.0f * Sigma * Sigma);
    float Value = 1.0f;
    float Whole = 0.36787944f;
    INT32 N = (INT32)X;
    float Frac = X - (float)N;
    while (N > 0) {
      if (N & 1) Value *= Whole;
      Whole *= Whole;
      N >>= 1;
    }
    float Series = 1.0f - Frac + Frac * Frac / 2 - Frac * Frac * Frac / 6 + Frac * Frac * Frac * Frac / 24 -
                   Frac * Frac * Frac * Frac * Frac / 120;
    Kernel[Tap + Radius] = Value * Series;
    Total += Kernel[Tap + Radius];
  }
  for (INT32 Tap = 0; Tap <= 2 * Radius; Tap++) {
    Kernel[Tap] /= Total;
  }
  for (INT32 Y = 0; Y < Height; Y++) {
    const UINT8 *Row = Mask + (INTN)Y * RowBytes;
    for (INT32 X = 0; X < Width; X++) {
      Original[(UINTN)Y * Width + X] = Row[X];
      float Sum = 0;
      for (INT32 Tap = -Radius; Tap <= Radius; Tap++) {
        INT32 Sx = X + Tap;
        if (Sx >= 0 && Sx < Width) {
          Sum += Kernel[Tap + Radius] * Row[Sx];
        }
      }
      Work[(UINTN)Y * Width + X] = Sum;
    }
  }
  for (INT32 X = 0; X < Width; X++) {
    for (INT32 Y = 0; Y < Height; Y++) {
      float Sum = 0;
      for (INT32 Tap = -Radius; Tap <= Radius; Tap++) {
        INT32 Sy = Y + Tap;
        if (Sy >= 0 && Sy < Height) {
          Sum += Kernel[Tap + Radius] * Work[(UINTN)Sy * Width + X];
        }
      }
      UINT32 Blurred = ClampChannel(Sum);
      UINT32 Source = Original[(UINTN)Y * Width + X];
      UINT32 Result;
      switch (Style) {
        case GFX_BLUR_SOLID:
          Result = Source > Blurred ? Source : Blurred;
          break;
        case GFX_BLUR_OUTER:
          Result = Blurred * (255 - Source) / 255;
          break;
        case GFX_BLUR_INNER:
          Result = Blurred * Source / 255;
          break;
        default:
          Result = Blurred;
          break;
      }
      Mask[(INTN)Y * RowBytes + X] = (UINT8)Result;
    }
  }
  RtlFree(Kernel);
  RtlFree(Work);
  RtlFree(Original);
  return TRUE;
}
