// The hand-written filters on tiny bitmaps and masks, and the float
// rectangle algebra.
#include <vector>

#include "tests/gui/GuiTest.h"

namespace gui_tests {
namespace {

using FiltersTest = GuiTest;

TEST_F(FiltersTest, ColorMatrixWorksOnUnpremultipliedColour) {
  // Half-transparent red; the identity with alpha doubled.
  const float Matrix[20] = {1, 0, 0, 0, 0,  0, 1, 0, 0, 0,  0, 0, 1, 0, 0,  0, 0, 0, 2, 0};
  UINT32 In[1] = {0x80800000};  // premultiplied: straight 0x80FF0000
  UINT32 Out[1];
  GfxApplyColorMatrix(Matrix, In, Out, 1);
  EXPECT_EQ(Out[0], 0xFFFF0000u);
}

TEST_F(FiltersTest, ColorMatrixClampsAndTranslates) {
  const float Invert[20] = {-1, 0, 0, 0, 255,  0, -1, 0, 0, 255,  0, 0, -1, 0, 255,  0, 0, 0, 1, 0};
  const float Brighten[20] = {2, 0, 0, 0, 0,  0, 2, 0, 0, 0,  0, 0, 2, 0, 0,  0, 0, 0, 1, 0};
  UINT32 In[2] = {0xFF102030, 0xFFC0C0C0};
  UINT32 Out[2];
  GfxApplyColorMatrix(Invert, In, Out, 2);
  EXPECT_EQ(Out[0], 0xFFEFDFCFu);
  GfxApplyColorMatrix(Brighten, In, Out, 2);
  EXPECT_EQ(Out[1], 0xFFFFFFFFu);
  EXPECT_EQ(Out[0], 0xFF204060u);
}

TEST_F(FiltersTest, BoxBlurKeepsAUniformPictureAndMakesItOpaque) {
  CGfxBitmap *Bitmap = NewBitmap(5, 3);
  Bitmap->Erase(0x80402010);  // premultiplied 0x80201008
  GfxBoxBlur(Bitmap);
  for (int Y = 0; Y < 3; Y++) {
    for (int X = 0; X < 5; X++) EXPECT_EQ(Bitmap->GetPixel(X, Y), 0xFF201008u);
  }
  Bitmap->Release();
}

TEST_F(FiltersTest, BoxBlurAveragesTwentyOneTapsWithEdgesRepeated) {
  // One row: a single white pixel at x = 0 among 30 black ones.  Along the
  // row, x = 0 sees the white pixel 11 times (10 repeats beyond the edge and
  // itself): 11 * 255 / 21 = 133; x = 10 sees it once: 12; x = 11 not at all.
  CGfxBitmap *Bitmap = NewBitmap(31, 1);
  Bitmap->Erase(0xFF000000);
  Bitmap->Pixels()[0] = 0xFFFFFFFF;
  Bitmap->MarkDirty();
  GfxBoxBlur(Bitmap);
  EXPECT_EQ(Bitmap->GetPixel(0, 0), 0xFF858585u);
  EXPECT_EQ(Bitmap->GetPixel(10, 0), 0xFF0C0C0Cu);
  EXPECT_EQ(Bitmap->GetPixel(11, 0), 0xFF000000u);
  Bitmap->Release();
}

TEST_F(FiltersTest, BlurSigmaFollowsTheRadiusRule) {
  EXPECT_FLOAT_EQ(GfxBlurSigma(0), 0);
  EXPECT_FLOAT_EQ(GfxBlurSigma(-3), 0);
  EXPECT_NEAR(GfxBlurSigma(2), 1.6547f, 1e-4);
  EXPECT_NEAR(GfxBlurSigma(10), 6.2735f, 1e-4);
}

TEST_F(FiltersTest, BlurMaskStylesCombineWithTheShape) {
  struct Case {
    GFX_BLUR_STYLE Style;
    bool InsideFull;     // the centre of the shape stays at full coverage
    bool InsideEmpty;    // ... or is cleared
    bool OutsideLit;     // coverage spreads outside the shape
  } Cases[] = {
      {GFX_BLUR_NORMAL, false, false, true},
      {GFX_BLUR_SOLID, true, false, true},
      {GFX_BLUR_OUTER, false, true, true},
      {GFX_BLUR_INNER, false, false, false},
  };
  for (const Case &C : Cases) {
    UINT8 Mask[21 * 21] = {};
    for (int Y = 8; Y < 13; Y++)
      for (int X = 8; X < 13; X++) Mask[Y * 21 + X] = 255;
    ASSERT_TRUE(GfxBlurMask(Mask, 21, 21, 21, GfxBlurSigma(3), C.Style));
    UINT8 Centre = Mask[10 * 21 + 10];
    UINT8 Outside = Mask[10 * 21 + 5];
    if (C.InsideFull) EXPECT_EQ(Centre, 255) << C.Style;
    if (C.InsideEmpty) EXPECT_EQ(Centre, 0) << C.Style;
    if (!C.InsideFull && !C.InsideEmpty) {
      EXPECT_GT(Centre, 0) << C.Style;
      EXPECT_LT(Centre, 255) << C.Style;
    }
    EXPECT_EQ(Outside > 0, C.OutsideLit) << C.Style;
    EXPECT_EQ(Mask[0], C.Style == GFX_BLUR_INNER ? 0 : Mask[0]);
  }
}

TEST_F(FiltersTest, RectAlgebra) {
  GFX_RECT A = {0, 0, 10, 10};
  GFX_RECT B = {5, 5, 20, 8};
  GFX_RECT Empty = {3, 3, 3, 9};
  GFX_RECT Touching = {10, 0, 20, 10};

  EXPECT_FALSE(GfxRectIsEmpty(&A));
  EXPECT_TRUE(GfxRectIsEmpty(&Empty));
  EXPECT_TRUE(GfxRectIntersects(&A, &B));
  EXPECT_FALSE(GfxRectIntersects(&A, &Touching));  // a shared edge is no overlap
  EXPECT_FALSE(GfxRectIntersects(&A, &Empty));

  GFX_RECT R = A;
  ASSERT_TRUE(GfxRectIntersect(&R, &B));
  EXPECT_EQ(R.Left, 5);
  EXPECT_EQ(R.Top, 5);
  EXPECT_EQ(R.Right, 10);
  EXPECT_EQ(R.Bottom, 8);
  R = A;
  EXPECT_FALSE(GfxRectIntersect(&R, &Touching));
  EXPECT_EQ(R.Right, 10);  // unchanged

  R = A;
  GfxRectJoin(&R, &B);
  EXPECT_EQ(R.Right, 20);
  EXPECT_EQ(R.Bottom, 10);
  GfxRectJoin(&R, &Empty);  // an empty one changes nothing
  EXPECT_EQ(R.Left, 0);
  GFX_RECT Start = Empty;
  GfxRectJoin(&Start, &B);  // an empty one takes the other
  EXPECT_EQ(Start.Left, 5);
  EXPECT_EQ(Start.Right, 20);

  GFX_RECT Fractions = {-0.5f, 1.4f, 2.5f, 3.6f};
  GFX_IRECT Rounded, Out;
  GfxRectRound(&Fractions, &Rounded);
  GfxRectRoundOut(&Fractions, &Out);
  EXPECT_EQ(Rounded.Left, 0);
  EXPECT_EQ(Rounded.Top, 1);
  EXPECT_EQ(Rounded.Right, 3);
  EXPECT_EQ(Rounded.Bottom, 4);
  EXPECT_EQ(Out.Left, -1);
  EXPECT_EQ(Out.Top, 1);
  EXPECT_EQ(Out.Right, 3);
  EXPECT_EQ(Out.Bottom, 4);
}

// What is left of a rectangle after holes: disjoint pieces that together
// are exactly the uncovered pixels, few for holes in rows.
TEST_F(FiltersTest, RectSubtractLeavesTheUncoveredPixelsInFewPieces) {
  struct Case {
    const char *Name;
    std::vector<GFX_IRECT> Holes;
    UINT32 Capacity;
    INT32 Pieces;  // -1: more than the capacity
  } Cases[] = {
      {"no hole", {}, 4, 1},
      {"a hole outside", {{40, 0, 50, 10}}, 4, 1},
      {"an empty hole", {{5, 5, 5, 20}}, 4, 1},
      {"covered whole", {{-5, -5, 40, 40}}, 4, 0},
      {"a hole in the middle", {{10, 10, 20, 20}}, 4, 4},
      {"a hole in the middle, too few pieces", {{10, 10, 20, 20}}, 3, -1},
      // Overlapping rows with margins: the margins come out as one band
      // above and one strip on each side.
      {"rows", {{2, 1, 28, 8}, {2, 6, 28, 13}, {2, 11, 28, 18}, {2, 16, 28, 30}}, 4, 3},
  };
  const GFX_IRECT Rect = {0, 0, 30, 30};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    GFX_IRECT Out[8];
    INT32 Count = GfxRectSubtract(&Rect, C.Holes.data(), (UINT32)C.Holes.size(), Out, C.Capacity);
    ASSERT_EQ(Count, C.Pieces);
    if (Count < 0) continue;
    for (INT32 Y = -2; Y < 32; Y++) {
      for (INT32 X = -2; X < 32; X++) {
        bool Uncovered = X >= 0 && Y >= 0 && X < 30 && Y < 30;
        for (const GFX_IRECT &H : C.Holes) {
          if (X >= H.Left && X < H.Right && Y >= H.Top && Y < H.Bottom) Uncovered = false;
        }
        int In = 0;
        for (INT32 Index = 0; Index < Count; Index++) {
          if (X >= Out[Index].Left && X < Out[Index].Right && Y >= Out[Index].Top && Y < Out[Index].Bottom) In++;
        }
        ASSERT_EQ(In, Uncovered ? 1 : 0) << X << "," << Y;
      }
    }
  }
  GFX_IRECT None = {4, 4, 4, 9};
  GFX_IRECT Out[1];
  EXPECT_EQ(GfxRectSubtract(&None, nullptr, 0, Out, 1), 0);
}

}  // namespace
}  // namespace gui_tests
