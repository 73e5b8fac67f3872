// The canvas, checked at sample pixels: fills, clips, matrix state, lines,
// bitmaps with their sampling and global alpha, colour filters, modes and
// shaders.
#include <cstdio>

#include "host/bs/Pool.h"
#include "tests/gui/GuiTest.h"

namespace gui_tests {
namespace {

// Draws small scenes into a 40 x 40 bitmap and compares single pixels, or the bounds and bitmap
// state the canvas reports, with values worked out by hand. Tests change fields of the shared
// paint, draw through the canvas and read the target back through At; an untouched pixel reads 0.
// Sample points sit just inside and just outside an expected edge, so a shift of one pixel shows.
// Bitmaps, shaders and further canvases made inside a test are released there, while the fixture
// ends its own canvas before the bitmap under it.
class CanvasTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Target = NewBitmap(40, 40);
    Canvas = CGfxCanvas::Create(Target);
    ASSERT_NE(Canvas, nullptr);
    // The paint has no initialiser of its own, so its fields are set here before a test changes
    // some of them. GoogleTest builds a new fixture for each test, so a mode, shader or blur left
    // in it does not reach the next one.
    GfxPaintInit(&Paint);
  }
  void TearDown() override {
    Canvas->Destroy();
    Target->Release();
    GuiTest::TearDown();
  }
  // The value reads as 0xAARRGGBB with premultiplied colour, so tests take alpha with >> 24, red
  // with >> 16 and blue with & 0xFF.
  uint32_t At(int X, int Y) { return Target->GetPixel(X, Y); }

  CGfxBitmap *Target = nullptr;
  CGfxCanvas *Canvas = nullptr;
  GFX_PAINT Paint;
};

TEST_F(CanvasTest, PixelsAreBgraInMemoryAndPremultiplied) {
  // Colours are passed in straight, not premultiplied: red becomes 255 * 128 / 255 = 128, the
  // stored pixel is 0x80800000, and little-endian order puts blue first in memory.
  Canvas->DrawColor(0x80FF0000, GFX_MODE_SRC);
  const uint8_t *Bytes = (const uint8_t *)Target->Pixels();
  EXPECT_EQ(Bytes[0], 0x00);  // blue
  EXPECT_EQ(Bytes[1], 0x00);  // green
  EXPECT_EQ(Bytes[2], 0x80);  // red, premultiplied by alpha 0x80
  EXPECT_EQ(Bytes[3], 0x80);  // alpha
}

TEST_F(CanvasTest, RectFillCoversExactlyItsPixels) {
  // Right and bottom are exclusive: columns 10 to 19 and rows 10 to 14 are filled. The samples are
  // the first and last pixels inside and their neighbours outside.
  GFX_RECT R = {10, 10, 20, 15};
  Paint.Color = 0xFF00FF00;
  Canvas->DrawRect(&R, &Paint);
  EXPECT_EQ(At(10, 10), 0xFF00FF00u);
  EXPECT_EQ(At(19, 14), 0xFF00FF00u);
  EXPECT_EQ(At(20, 14), 0u);
  EXPECT_EQ(At(19, 15), 0u);
  EXPECT_EQ(At(9, 10), 0u);
}

TEST_F(CanvasTest, TranslucentRectBlendsSourceOver) {
  Canvas->DrawColor(0xFF0000FF, GFX_MODE_SRC);
  GFX_RECT R = {0, 0, 40, 40};
  // Red gives 255 * 128 / 255 = 128, blue keeps 255 * 127 / 255 = 127, and alpha adds up to 255
  // again. The tolerance of 2 leaves room for rounding.
  Paint.Color = 0x80FF0000;
  Canvas->DrawRect(&R, &Paint);
  uint32_t P = At(5, 5);
  EXPECT_EQ(P >> 24, 0xFFu);
  EXPECT_NEAR((int)((P >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR((int)(P & 0xFF), 127, 2);
}

TEST_F(CanvasTest, ClipRectIntersectsAndRestoreUndoesIt) {
  GFX_RECT First = {0, 0, 20, 20};
  GFX_RECT Second = {10.4f, 10.4f, 40, 40};  // rounds to 10
  Canvas->Save();
  Canvas->ClipRect(&First);
  // A second clip narrows the first instead of replacing it: 0 to 20 and 10 to 40 leave 10 to 20
  // on both axes.
  Canvas->ClipRect(&Second);
  GFX_IRECT Bounds;
  ASSERT_TRUE(Canvas->GetClipBounds(&Bounds));
  EXPECT_EQ(Bounds.Left, 10);
  EXPECT_EQ(Bounds.Top, 10);
  EXPECT_EQ(Bounds.Right, 20);
  EXPECT_EQ(Bounds.Bottom, 20);
  // DrawColor has no shape of its own and fills whatever the clip lets through, so the four
  // samples below trace the clip itself.
  Canvas->DrawColor(0xFFFFFFFF, GFX_MODE_SRC_OVER);
  Canvas->Restore();
  EXPECT_EQ(At(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(At(19, 19), 0xFFFFFFFFu);
  EXPECT_EQ(At(9, 10), 0u);
  EXPECT_EQ(At(20, 20), 0u);
  Canvas->DrawColor(0xFF000000, GFX_MODE_SRC_OVER);
  EXPECT_EQ(At(0, 0), 0xFF000000u);  // the clip is gone after Restore
}

TEST_F(CanvasTest, PathClipKeepsDrawingInsideThePolygon) {
  // The long side runs along x + y = 40: (15, 15) adds up to 30 and is inside, (25, 25) adds up to
  // 50 and is outside.
  GFX_POINT Triangle[] = {{0, 0}, {40, 0}, {0, 40}};
  Canvas->Save();
  Canvas->ClipPath(Triangle, 3, FALSE);
  Canvas->DrawColor(0xFF00FF00, GFX_MODE_SRC_OVER);
  Canvas->Restore();
  EXPECT_EQ(At(5, 5), 0xFF00FF00u);
  EXPECT_EQ(At(30, 30), 0u);
  EXPECT_EQ(At(25, 25), 0u);  // just beyond the diagonal
  EXPECT_EQ(At(15, 15), 0xFF00FF00u);
}

TEST_F(CanvasTest, DisjointClipsLeaveNothingToDraw) {
  GFX_RECT A = {0, 0, 10, 10};
  GFX_RECT B = {20, 20, 30, 30};
  Canvas->ClipRect(&A);
  Canvas->ClipRect(&B);
  GFX_IRECT Bounds;
  // An empty clip is reported by the return value, so the bounds are not looked at.
  EXPECT_FALSE(Canvas->GetClipBounds(&Bounds));
}

TEST_F(CanvasTest, RotateAboutAPointTurnsClockwiseOnScreen) {
  // A bar right of the centre, turned 90 degrees, hangs below it.
  Canvas->Rotate(90, 20, 20);
  // The turn about (20, 20) maps (x, y) to (40 - y, x). Corner (22, 19) goes to (21, 22) and (38,
  // 21) to (19, 38), which gives the mapped rectangle 19, 22, 21, 38 checked below.
  GFX_RECT Bar = {22, 19, 38, 21};
  Paint.Color = 0xFFFF0000;
  Canvas->DrawRect(&Bar, &Paint);
  EXPECT_EQ(At(20, 30), 0xFFFF0000u);
  EXPECT_EQ(At(30, 20), 0u);
  GFX_RECT Mapped;
  Canvas->MapRect(&Bar, &Mapped);
  // Compared with a tolerance because the sine and cosine of 90 degrees need not come out exact in
  // floating point.
  EXPECT_NEAR(Mapped.Left, 19, 1e-4);
  EXPECT_NEAR(Mapped.Top, 22, 1e-4);
  EXPECT_NEAR(Mapped.Right, 21, 1e-4);
  EXPECT_NEAR(Mapped.Bottom, 38, 1e-4);
}

TEST_F(CanvasTest, ScaleMultipliesCoordinates) {
  Canvas->Scale(2, 3);
  // Scaled by 2 and 3 the edges become 10 to 20 across and 15 to 30 down, so (19, 29) is the last
  // pixel filled.
  GFX_RECT R = {5, 5, 10, 10};
  Paint.Color = 0xFF0000FF;
  Canvas->DrawRect(&R, &Paint);
  EXPECT_EQ(At(10, 15), 0xFF0000FFu);
  EXPECT_EQ(At(19, 29), 0xFF0000FFu);
  EXPECT_EQ(At(20, 29), 0u);
  EXPECT_EQ(At(10, 14), 0u);
}

TEST_F(CanvasTest, RoundRectLeavesCornersAndClampsRadius) {
  GFX_RECT R = {0, 0, 40, 20};
  Paint.Color = 0xFFFFFFFF;
  Canvas->DrawRoundRect(&R, 100, &Paint);  // clamped to 10: a capsule
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(20, 10), 0xFFFFFFFFu);
  EXPECT_EQ(At(1, 10), 0xFFFFFFFFu);
  // The centre of this pixel is (1.5, 2.5), about 11.3 from the corner circle's centre at (10,
  // 10), so it lies outside the radius of 10. Pixel (1, 10) is only about 8.5 away.
  EXPECT_EQ(At(1, 2), 0u);
}

TEST_F(CanvasTest, HairlinesLightTheirPixelColumnOnly) {
  Paint.Color = 0xFFFFFFFF;
  Canvas->DrawLine(5, 2, 5, 30, &Paint);  // the caret's kind of line
  EXPECT_EQ(At(5, 10), 0xFFFFFFFFu);
  EXPECT_EQ(At(4, 10), 0u);
  EXPECT_EQ(At(6, 10), 0u);
}

TEST_F(CanvasTest, PolylineStrokesOpenSegments) {
  GFX_POINT Points[] = {{2, 2}, {30, 2}, {30, 30}};
  Paint.Color = 0xFFFF0000;
  Canvas->DrawPolyline(Points, 3, &Paint);
  EXPECT_EQ(At(15, 2), 0xFFFF0000u);
  EXPECT_EQ(At(30, 15), 0xFFFF0000u);
  // (16, 16) lies on the line from (30, 30) back to (2, 2), where a closing segment would pass.
  EXPECT_EQ(At(16, 16), 0u);  // not closed: no diagonal back to the start
}

TEST_F(CanvasTest, StrokeStyleDrawsTheOutlineOnly) {
  GFX_RECT R = {5, 5, 30, 30};
  Paint.Color = 0xFFFFFFFF;
  Paint.Style = GFX_STYLE_STROKE;
  // The stroke is centred on the edge: at x = 5 it spans 4 to 6, so column 5 is fully covered and
  // the middle stays empty.
  Paint.StrokeWidth = 2;
  Canvas->DrawRect(&R, &Paint);
  EXPECT_EQ(At(5, 15), 0xFFFFFFFFu);
  EXPECT_EQ(At(17, 17), 0u);
}

TEST_F(CanvasTest, ClearAndSourceModesChangeOnlyTheShape) {
  Canvas->DrawColor(0xFF123456, GFX_MODE_SRC);
  GFX_RECT Hole = {10, 10, 20, 20};
  Paint.Mode = GFX_MODE_CLEAR;
  Canvas->DrawRect(&Hole, &Paint);
  EXPECT_EQ(At(15, 15), 0u);
  EXPECT_EQ(At(25, 25), 0xFF123456u);
  Paint.Mode = GFX_MODE_SRC;
  Paint.Color = 0x40FF0000;
  GFX_RECT Patch = {0, 0, 5, 5};
  Canvas->DrawRect(&Patch, &Paint);
  // Source-over on the opaque background would have left alpha at 0xFF; 0x40 shows that the old
  // pixel was dropped.
  EXPECT_EQ(At(2, 2) >> 24, 0x40u);  // replaced, not blended
  EXPECT_EQ(At(6, 6), 0xFF123456u);
}

TEST_F(CanvasTest, BitmapOneToOneIsCopiedExactly) {
  CGfxBitmap *Source = NewBitmap(4, 4);
  uint32_t *Pixels = Source->Pixels();
  // Sixteen different greys, 0x000000 to 0x0F0F0F, so a swapped row or a shifted column cannot
  // pass unnoticed.
  for (int Index = 0; Index < 16; Index++) Pixels[Index] = 0xFF000000u | (uint32_t)(Index * 0x101010);
  // The pixels were written through the raw pointer, so the bitmap is told of the change before it
  // is drawn. The tests that use Erase make no such call.
  Source->MarkDirty();
  Canvas->DrawBitmap(Source, 3, 5, nullptr);
  for (int Y = 0; Y < 4; Y++) {
    for (int X = 0; X < 4; X++) {
      EXPECT_EQ(At(3 + X, 5 + Y), Pixels[Y * 4 + X]) << X << "," << Y;
    }
  }
  EXPECT_EQ(At(2, 5), 0u);
  Source->Release();
}

TEST_F(CanvasTest, BitmapSourceRectStretchesIntoDestination) {
  CGfxBitmap *Source = NewBitmap(4, 2);
  uint32_t *Pixels = Source->Pixels();
  for (int Index = 0; Index < 8; Index++) Pixels[Index] = (Index % 4) < 2 ? 0xFFFF0000u : 0xFF0000FFu;
  Source->MarkDirty();
  GFX_IRECT Right = {2, 0, 4, 2};  // the blue half only
  GFX_RECT Dst = {0, 0, 20, 20};
  // Sampling must stay inside the source rectangle. The first target pixel falls at source x =
  // 2.05, where an unbounded bilinear sample would mix in red from column 1; exact blue at (0, 0)
  // rules that out.
  Canvas->DrawBitmapRect(Source, &Right, &Dst, nullptr);
  EXPECT_EQ(At(10, 10), 0xFF0000FFu);
  EXPECT_EQ(At(0, 0), 0xFF0000FFu);
  EXPECT_EQ(At(19, 19), 0xFF0000FFu);
  EXPECT_EQ(At(20, 10), 0u);
  Source->Release();
}

TEST_F(CanvasTest, ScaledBitmapIsSampledBilinear) {
  CGfxBitmap *Source = NewBitmap(2, 1);
  uint32_t *Pixels = Source->Pixels();
  Pixels[0] = 0xFF000000;
  Pixels[1] = 0xFFFFFFFF;
  Source->MarkDirty();
  GFX_RECT Dst = {0, 0, 40, 1};
  Canvas->DrawBitmapRect(Source, nullptr, &Dst, nullptr);
  // The centre of pixel 20 falls at 20.5 / 20 - 0.5 = 0.525 between the two source pixels, about
  // 134 of 255. The bounds are wide so that they test for blending and not for one exact rounding.
  uint32_t Middle = At(20, 0) & 0xFF;
  EXPECT_GT(Middle, 60u);  // a blend, not one of the two pixels
  EXPECT_LT(Middle, 200u);
  EXPECT_EQ(At(0, 0), 0xFF000000u);
  EXPECT_EQ(At(39, 0), 0xFFFFFFFFu);
  Source->Release();
}

TEST_F(CanvasTest, PaintAlphaIsAGlobalAlphaForBitmaps) {
  CGfxBitmap *Source = NewBitmap(2, 2);
  Source->Erase(0xFFFFFFFF);
  // Only the alpha of the paint counts for a bitmap: its black does not darken the white pixels,
  // which are scaled to 128 in all channels.
  Paint.Color = 0x80000000;  // alpha 128 << 24, as the compositor passes it
  Canvas->DrawBitmap(Source, 0, 0, &Paint);
  EXPECT_NEAR((int)(At(0, 0) >> 24), 128, 1);
  EXPECT_NEAR((int)(At(1, 1) & 0xFF), 128, 1);
  Source->Release();
}

TEST_F(CanvasTest, ColorMatrixFiltersBitmapPixels) {
  CGfxBitmap *Source = NewBitmap(2, 2);
  Source->Erase(0xFF204060);
  // Grey from green only, plus 10 on blue; alpha unchanged.
  const float Matrix[20] = {0, 1, 0, 0, 0,  0, 1, 0, 0, 0,  0, 1, 0, 0, 10,  0, 0, 0, 1, 0};
  Paint.Color = 0xFF000000;
  Paint.ColorMatrix = Matrix;
  Canvas->DrawBitmap(Source, 0, 0, &Paint);
  // Each matrix row holds four factors and an offset in units of 0 to 255. Green 0x40 goes to all
  // three colours, and blue gets 64 + 10 = 74 = 0x4A.
  EXPECT_EQ(At(1, 1), 0xFF40404Au);
  Source->Release();
}

TEST_F(CanvasTest, LinearGradientRunsBetweenItsEnds) {
  GFX_POINT Start = {0, 0};
  GFX_POINT End = {40, 0};
  UINT32 Colors[2] = {0xFF000000, 0xFFFFFFFF};
  CGfxShader *Shader = CGfxShader::CreateLinear(&Start, &End, Colors, nullptr, 2, GFX_TILE_CLAMP);
  ASSERT_NE(Shader, nullptr);
  Paint.Shader = Shader;
  GFX_RECT All = {0, 0, 40, 40};
  Canvas->DrawRect(&All, &Paint);
  // At pixel centres the ramp gives 1.5 / 40 * 255 = 10 here, 131 at x = 20 and 252 at x = 39.
  EXPECT_LT(At(1, 5) & 0xFF, 20u);
  EXPECT_NEAR((int)(At(20, 5) & 0xFF), 130, 8);
  EXPECT_GT(At(39, 5) & 0xFF, 235u);
  Shader->Release();
}

TEST_F(CanvasTest, RadialGradientAndBitmapShader) {
  GFX_POINT Center = {20, 20};
  UINT32 Colors[2] = {0xFFFF0000, 0xFF0000FF};
  CGfxShader *Radial = CGfxShader::CreateRadial(&Center, 20, Colors, nullptr, 2, GFX_TILE_CLAMP);
  Paint.Shader = Radial;
  GFX_RECT All = {0, 0, 40, 40};
  Canvas->DrawRect(&All, &Paint);
  EXPECT_GT((At(20, 20) >> 16) & 0xFF, 240u);
  // The corner is about 28 from the centre, beyond the radius of 20, so clamping gives it the end
  // colour.
  EXPECT_GT(At(0, 0) & 0xFF, 240u);
  // The paint still holds this pointer, so it must get another shader before the next draw, as it
  // does below.
  Radial->Release();

  CGfxBitmap *Tile = NewBitmap(2, 2);
  uint32_t *T = Tile->Pixels();
  T[0] = T[3] = 0xFFFFFFFF;
  T[1] = T[2] = 0xFF000000;
  Tile->MarkDirty();
  CGfxShader *Checker = CGfxShader::CreateBitmap(Tile, GFX_TILE_REPEAT);
  Paint.Shader = Checker;
  Canvas->DrawRect(&All, &Paint);
  // The tile is white where x + y is even. Repeating by 2 takes (10, 10) to T[0] and (11, 10) to
  // T[1].
  EXPECT_EQ(At(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(At(11, 10), 0xFF000000u);
  Checker->Release();
  Tile->Release();  // the shader kept its own reference until now
}

TEST_F(CanvasTest, BlurredShapeSpreadsBeyondItsEdges) {
  GFX_RECT R = {15, 15, 25, 25};
  Paint.Color = 0xFF000000;
  Paint.BlurRadius = 4;
  Canvas->DrawRect(&R, &Paint);
  EXPECT_GT(At(13, 20) >> 24, 0u);   // outside the rectangle
  EXPECT_GT(At(20, 20) >> 24, 200u);  // nearly full in the middle
  EXPECT_EQ(At(2, 2), 0u);

  // Wipes the first blur, so that the glow checked below can come only from the second draw.
  Canvas->DrawColor(0, GFX_MODE_CLEAR);
  Paint.BlurStyle = GFX_BLUR_OUTER;
  Canvas->DrawRect(&R, &Paint);
  EXPECT_EQ(At(20, 20), 0u);  // an outer blur leaves the shape itself empty
  EXPECT_GT(At(13, 20) >> 24, 0u);
}

TEST_F(CanvasTest, BitmapOverCallerMemoryDrawsIntoIt) {
  uint32_t Memory[6 * 4] = {};  // rows of 6 pixels, a bitmap of 4 x 4 over them
  // The bitmap works on the caller's array, which must outlive it. Rows are 24 bytes apart, so
  // pixel (x, y) is Memory[y * 6 + x] and the last two entries of a row are not part of the
  // picture.
  CGfxBitmap *Over = CGfxBitmap::CreateOver(Memory, 4, 4, 6 * 4);
  ASSERT_NE(Over, nullptr);
  CGfxCanvas *Local = CGfxCanvas::Create(Over);
  GFX_RECT R = {1, 1, 3, 3};
  Paint.Color = 0xFF112233;
  Local->DrawRect(&R, &Paint);
  Local->Destroy();
  EXPECT_EQ(Memory[1 * 6 + 1], 0xFF112233u);
  EXPECT_EQ(Memory[2 * 6 + 2], 0xFF112233u);
  EXPECT_EQ(Memory[1 * 6 + 4], 0u);  // beyond the bitmap's width, inside the row
  Over->Erase(0x80FFFFFF);
  EXPECT_EQ(Memory[0], 0x80808080u);  // premultiplied
  EXPECT_EQ(Memory[5], 0u);
  Over->Release();
  EXPECT_EQ(CGfxBitmap::CreateOver(Memory, 4, 4, 12), nullptr);  // rows too short
  EXPECT_EQ(CGfxBitmap::CreateOver(nullptr, 4, 4, 16), nullptr);
}

// A whole-bitmap fill of one value may wait until the pixels are needed;
// whatever reads the bitmap sees the same pixels as with the fill done.
TEST_F(CanvasTest, AWholeFillWaitsUntilThePixelsAreNeeded) {
  // Draws the fill and returns the colour that is waiting, or -1 if none is. The 64-bit result
  // keeps -1 apart from all 32-bit colours, including the waiting 0 of a clear.
  auto Filled = [](CGfxCanvas *On, UINT32 Color, GFX_TRANSFER_MODE Mode) {
    On->DrawColor(Color, Mode);
    UINT32 Pixel = 0;
    return On->Target()->PendingFill(&Pixel) ? (int64_t)Pixel : -1;
  };
  CGfxBitmap *Layer = NewBitmap(8, 8);
  CGfxCanvas *Local = CGfxCanvas::Create(Layer);
  EXPECT_EQ(Filled(Local, 0xFF336699, GFX_MODE_SRC_OVER), 0xFF336699);
  EXPECT_EQ(Filled(Local, 0xFF102030, GFX_MODE_SRC), 0xFF102030);
  EXPECT_EQ(Filled(Local, 0, GFX_MODE_CLEAR), 0);
  EXPECT_EQ(Filled(Local, 0xFF336699, GFX_MODE_SRC_OVER), 0xFF336699);

  // Composed as its colour, copied or drawn over, stretched or in part;
  // the bitmap still waits.
  GFX_PAINT Copy;
  GfxPaintInit(&Copy);
  Copy.Mode = GFX_MODE_SRC;
  Canvas->DrawColor(0xFF00FF00, GFX_MODE_SRC);
  // Covers columns 3 to 10 and rows 5 to 12, hence the samples at (10, 12) and (11, 12).
  Canvas->DrawBitmap(Layer, 3, 5, nullptr);
  GFX_IRECT Part = {2, 2, 4, 4};
  GFX_RECT Stretched = {20, 20, 30, 26};
  Canvas->DrawBitmapRect(Layer, &Part, &Stretched, &Copy);
  EXPECT_EQ(At(3, 5), 0xFF336699u);
  EXPECT_EQ(At(10, 12), 0xFF336699u);
  EXPECT_EQ(At(11, 12), 0xFF00FF00u);
  EXPECT_EQ(At(2, 5), 0xFF00FF00u);
  EXPECT_EQ(At(20, 20), 0xFF336699u);
  EXPECT_EQ(At(29, 25), 0xFF336699u);
  EXPECT_EQ(At(30, 25), 0xFF00FF00u);
  UINT32 Pixel;
  EXPECT_TRUE(Layer->PendingFill(&Pixel));

  // A translucent paint and a translucent fill read the pixels: the fill is
  // done first, and the result is that of the fill done at once.
  CGfxBitmap *Eager = NewBitmap(8, 8);
  Eager->Erase(0xFF336699);
  CGfxCanvas *EagerCanvas = CGfxCanvas::Create(Eager);
  Copy.Color = 0x80000000;
  Canvas->DrawBitmap(Layer, 0, 30, &Copy);
  Canvas->DrawBitmap(Eager, 10, 30, &Copy);
  EXPECT_FALSE(Layer->PendingFill(&Pixel));
  EXPECT_EQ(At(0, 30), At(10, 30));
  EXPECT_NE(At(0, 30), 0xFF336699u);
  // A bitmap whose pixels have been written can wait again, since an opaque whole fill makes the
  // old contents irrelevant.
  EXPECT_EQ(Filled(Local, 0xFF336699, GFX_MODE_SRC_OVER), 0xFF336699);
  for (CGfxCanvas *On : {Local, EagerCanvas}) {
    On->DrawColor(0x80FF0000, GFX_MODE_SRC_OVER);
  }
  EXPECT_FALSE(Layer->PendingFill(&Pixel));
  EXPECT_EQ(Layer->GetPixel(4, 4), Eager->GetPixel(4, 4));
  EXPECT_NE(Layer->GetPixel(4, 4), 0xFF336699u);

  // Waiting only for whole, uniform fills of pixels nobody else holds.
  EXPECT_EQ(Filled(Local, 0x80336699, GFX_MODE_SRC), -1);
  EXPECT_EQ(Filled(Local, 0xFF336699, GFX_MODE_SRC_ATOP), -1);
  EXPECT_EQ(Filled(Local, 0xFF336699, GFX_MODE_SRC), 0xFF336699);
  GFX_RECT Half = {0, 0, 4, 8};
  Local->Save();
  Local->ClipRect(&Half);
  // The clipped fill covers only columns 0 to 3, so the waiting fill has to be done first.
  // Otherwise column 4 would not show the earlier colour.
  EXPECT_EQ(Filled(Local, 0xFF0000FF, GFX_MODE_SRC), -1);
  Local->Restore();
  EXPECT_EQ(Layer->GetPixel(3, 0), 0xFF0000FFu);
  EXPECT_EQ(Layer->GetPixel(4, 0), 0xFF336699u);
  CGfxBitmap *Held = NewBitmap(8, 8);
  CGfxCanvas *HeldCanvas = CGfxCanvas::Create(Held);
  UINT32 *Memory = Held->Pixels();
  EXPECT_EQ(Filled(HeldCanvas, 0xFF336699, GFX_MODE_SRC), -1);
  // Memory[63] is the last of the 8 x 8 pixels, read through the pointer taken before the fill.
  // Such a read gives the bitmap no chance to catch up, so the fill must not wait.
  EXPECT_EQ(Memory[63], 0xFF336699u) << "pixels handed out show the fill at once";
  CGfxBitmap *Tile = NewBitmap(2, 2);
  CGfxCanvas *TileCanvas = CGfxCanvas::Create(Tile);
  CGfxShader *Shader = CGfxShader::CreateBitmap(Tile, GFX_TILE_REPEAT);
  EXPECT_EQ(Filled(TileCanvas, 0xFF336699, GFX_MODE_SRC), -1) << "a shader reads the pixels";

  for (CGfxCanvas *Each : {Local, EagerCanvas, HeldCanvas, TileCanvas}) Each->Destroy();
  Shader->Release();
  for (CGfxBitmap *Each : {Layer, Eager, Held, Tile}) Each->Release();
}

// Pixels left as the allocator gives them are taken only when needed: a
// bitmap that is only a fill of one colour never takes them, and one whose
// memory cannot be had draws nothing and has no pixels.
TEST_F(CanvasTest, UnclearedPixelsAreTakenOnlyWhenNeeded) {
  // The 8000 bytes of the pixels serve as a threshold, so that smaller blocks, such as those for
  // the objects themselves, are not mistaken for them.
  const size_t Bytes = 50 * 40 * 4;
  auto Taken = [&](uint64_t Since) {
    for (const host::PoolBlock &Block : Fw().pool().LiveSince(Since)) {
      if (Block.Size >= Bytes) return true;
    }
    return false;
  };
  // Taken before the bitmap exists, so that blocks allocated earlier are left out of the search.
  uint64_t Since = Fw().pool().NextSerial();
  CGfxBitmap *Layer = CGfxBitmap::CreateUncleared(50, 40);
  ASSERT_NE(Layer, nullptr);
  CGfxCanvas *Local = CGfxCanvas::Create(Layer);
  Local->Save();
  Local->DrawColor(0xFF336699, GFX_MODE_SRC_OVER);
  Local->Restore();
  Canvas->DrawBitmap(Layer, 0, 0, nullptr);
  EXPECT_EQ(At(20, 20), 0xFF336699u);
  EXPECT_FALSE(Taken(Since));
  // Drawing into it takes them, with the fill done first and the saves kept.
  Local->Save();
  GFX_RECT Dot = {1, 1, 2, 2};
  Paint.Color = 0xFFFFFFFF;
  // Moves the dot from (1, 1) to (3, 4). The second draw, after Restore, must land at (1, 1),
  // which shows that the saved state survived the arrival of the pixels between Save and Restore.
  Local->Translate(2, 3);
  Local->DrawRect(&Dot, &Paint);
  Local->Restore();
  Local->DrawRect(&Dot, &Paint);
  EXPECT_TRUE(Taken(Since));
  EXPECT_EQ(Layer->GetPixel(3, 4), 0xFFFFFFFFu);
  EXPECT_EQ(Layer->GetPixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Layer->GetPixel(2, 2), 0xFF336699u);
  Local->Destroy();
  Layer->Release();

  // Refuses blocks of pixel size only. Creation still succeeds because the pixels are not asked
  // for until something is drawn.
  Fw().pool().FailWhen([&](EFI_MEMORY_TYPE, size_t Size, uint64_t) { return Size >= Bytes; });
  CGfxBitmap *Starved = CGfxBitmap::CreateUncleared(50, 40);
  ASSERT_NE(Starved, nullptr);
  CGfxCanvas *Empty = CGfxCanvas::Create(Starved);
  Empty->DrawRect(&Dot, &Paint);
  EXPECT_EQ(Starved->Pixels(), nullptr);
  EXPECT_EQ(Starved->GetPixel(1, 1), 0u);
  Canvas->DrawBitmap(Starved, 0, 0, nullptr);  // nothing, no fault
  Empty->Destroy();
  Starved->Release();
  // Lifts the refusal, which would otherwise still apply while the fixture is torn down.
  Fw().pool().FailWhen(nullptr);
}

TEST_F(CanvasTest, EmptyAndOversizedBitmapsAreHandled) {
  // A bitmap of no size is a valid object without pixels, unlike a negative size, which gives no
  // object at all.
  CGfxBitmap *Empty = CGfxBitmap::Create(0, 0);
  ASSERT_NE(Empty, nullptr);
  EXPECT_EQ(Empty->Pixels(), nullptr);
  EXPECT_EQ(CGfxCanvas::Create(Empty), nullptr);
  Canvas->DrawBitmap(Empty, 0, 0, nullptr);  // nothing, no fault
  Empty->Release();
  EXPECT_EQ(CGfxBitmap::Create(-1, 4), nullptr);
  EXPECT_EQ(CGfxBitmap::Create(GFX_MAX_BITMAP_SIDE + 1, 1), nullptr);
  // 268,435,456 pixels, or 1 GiB at four bytes each.
  EXPECT_EQ(CGfxBitmap::Create(16384, 16384), nullptr);  // over the pixel bound
}

}  // namespace
}  // namespace gui_tests
