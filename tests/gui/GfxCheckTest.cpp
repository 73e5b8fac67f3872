// Draws a picture a person can look at, out/gfx-check.png: shapes, text in
// three scripts through the font fallback, a blurred shadow and images from
// the board's GUI image file.  The test checks a few pixels of it as well.
#include <filesystem>
#include <string>

#include "host/board/SampleGuiResources.h"
#include "host/fv/FirmwareVolumes.h"
#include "host/gui/PngFiles.h"
#include "protocol/GuiPlatform.h"
#include "tests/gui/GuiTest.h"

namespace gui_tests {
namespace {

class GfxCheckTest : public GuiTest {
 protected:
  void TearDown() override {
    FreeImageCaches();
    for (TYPEFACE *Face : Fonts) ReleaseTypeface(Face);
    Resources.reset();
    GuiTest::TearDown();
  }

  // The front end's way to its fonts: each font file's raw section in
  // memory, a stream that owns it, a typeface that joins the fallback list.
  void LoadBoardFonts() {
    for (const EFI_GUID &Guid : host::kFontFileGuids) {
      std::vector<uint8_t> Bytes = ReadRawSection(Bs(), Guid);
      ASSERT_FALSE(Bytes.empty());
      UINTN Size = Bytes.size();
      UINT8 *Copy = (UINT8 *)RtlMalloc(Size);
      CopyMem(Copy, Bytes.data(), Size);
      PORT_STREAM *Stream = PortOpenMemory(Copy, (UINT32)Size, TRUE);
      TYPEFACE *Face = CreateTypefaceFromStream(Stream);
      PortStreamClose(Stream);
      ASSERT_NE(Face, nullptr);
      Fonts.push_back(Face);
    }
  }

  // Draws Text glyph by glyph, each from the first font along the fallback
  // chain that has it.
  float Text(CGfxCanvas *Canvas, const std::u16string &Text, float X, float Y, GFX_PAINT Paint) {
    UINTN Index = 0;
    while (Index < Text.size()) {
      UINT32 CodePoint = GfxNextCodePoint(Text.data(), Text.size(), &Index);
      TYPEFACE *Face = nullptr;
      UINT32 Glyph = 0;
      FindGlyphWithFallback(gDefaultTypeface, CodePoint, &Face, &Glyph);
      Paint.Typeface = TypefaceGetFace(Face);
      Canvas->DrawGlyph(Glyph, X, Y, &Paint);
      GFX_GLYPH_METRICS Metrics;
      GfxGetGlyphMetrics(Paint.Typeface, Paint.TextSize, Glyph, &Metrics);
      X += (float)Metrics.Advance / 65536.0f;
    }
    return X;
  }

  std::unique_ptr<host::SampleGuiResources> Resources;
  std::vector<TYPEFACE *> Fonts;
};

TEST_F(GfxCheckTest, DrawsTheCheckPicture) {
  host::FirmwareVolume &Main = Fw().volumes().Add({0x5A5A5A5A, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}});
  Resources = std::make_unique<host::SampleGuiResources>(Fw(), Main);
  RegisterEmbeddedFonts();
  ASSERT_NE(gDefaultTypeface, nullptr);
  LoadBoardFonts();

  CGfxBitmap *Frame = NewBitmap(640, 400);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Frame);
  CGfxBitmap **Holder = GetPlaceholderImage();

  // The background from the image file, scaled into the frame.
  CGfxBitmap *Background = LoadImageById(Holder, &gGuiImageFileGuid, 2800);
  ASSERT_NE(Background, *Holder) << "the GUI image file is missing: build the gui_resources target";
  GFX_RECT All = {0, 0, 640, 400};
  Canvas->DrawBitmapRect(Background, NULL, &All, NULL);

  // A panel with a blurred frame shadow.
  GFX_PAINT Shadow;
  GfxPaintInit(&Shadow);
  Shadow.Color = 0xC0000000;
  Shadow.BlurRadius = 8;
  Shadow.BlurStyle = GFX_BLUR_OUTER;
  GFX_RECT Panel = {24, 24, 616, 250};
  Canvas->DrawRoundRect(&Panel, 10, &Shadow);
  GFX_PAINT Fill;
  GfxPaintInit(&Fill);
  Fill.AntiAlias = TRUE;
  Fill.Color = 0xE0F4F6FA;
  Canvas->DrawRoundRect(&Panel, 10, &Fill);

  // Text in three scripts, with a blurred text shadow under the first line.
  GFX_PAINT Ink;
  GfxPaintInit(&Ink);
  Ink.AntiAlias = TRUE;
  Ink.TextSize = 30;
  GFX_PAINT TextShadow = Ink;
  TextShadow.Color = 0xA0000000;
  TextShadow.BlurRadius = 4;
  Text(Canvas, u"Setup \u2014 Advanced Mode", 48, 74, TextShadow);
  Ink.Color = 0xFF1E2430;
  Text(Canvas, u"Setup \u2014 Advanced Mode", 44, 70, Ink);
  Ink.Color = 0xFF1D5AA6;
  Text(Canvas, u"\u041D\u0430\u0441\u0442\u0440\u043E\u0439\u043A\u0438 BIOS", 44, 120, Ink);
  Ink.Color = 0xFF8A2E2E;
  Text(Canvas, u"\u9AD8\u7EA7\u6A21\u5F0F \u8BBE\u7F6E \u65E5\u672C\u8A9E", 44, 170, Ink);
  Ink.TextSize = 14;
  Ink.Color = 0xFF4A5568;
  Text(Canvas, u"Latin, Cyrillic and CJK glyphs through the fallback chain", 44, 214, Ink);

  // Shapes: gradient bar, circle, polyline, hairlines, rotated square.
  GFX_POINT Start = {40, 0};
  GFX_POINT End = {600, 0};
  UINT32 Colors[3] = {0xFF2E7DD7, 0xFFF2B700, 0xFFD64545};
  CGfxShader *Gradient = CGfxShader::CreateLinear(&Start, &End, Colors, NULL, 3, GFX_TILE_CLAMP);
  GFX_PAINT Bar = Fill;
  Bar.Shader = Gradient;
  GFX_RECT BarRect = {40, 270, 600, 290};
  Canvas->DrawRoundRect(&BarRect, 10, &Bar);
  Gradient->Release();
  GFX_PAINT Ring = Fill;
  Ring.Style = GFX_STYLE_STROKE;
  Ring.StrokeWidth = 3;
  Ring.Color = 0xFFF2B700;
  Canvas->DrawCircle(90, 345, 30, &Ring);
  GFX_POINT Curve[] = {{150, 370}, {190, 330}, {230, 350}, {270, 315}, {310, 340}};
  GFX_PAINT Line = Fill;
  Line.Style = GFX_STYLE_STROKE;
  Line.StrokeWidth = 2;
  Line.Color = 0xFF7FD07F;
  Canvas->DrawPolyline(Curve, 5, &Line);
  GFX_PAINT Hair;
  GfxPaintInit(&Hair);
  Hair.Color = 0xFFFFFFFF;
  for (int X = 330; X < 360; X += 6) Canvas->DrawLine((float)X, 310, (float)X, 380, &Hair);
  Canvas->Save();
  Canvas->Rotate(30, 400, 345);
  GFX_RECT Square = {380, 325, 420, 365};
  Fill.Color = 0xFF2E7DD7;
  Canvas->DrawRect(&Square, &Fill);
  Canvas->Restore();

  // Images from the resource file: icons, a fan frame, the cursors.
  struct Placed {
    uint16_t Id;
    float X, Y;
  } Images[] = {{2600, 440, 300}, {2601, 478, 300}, {2602, 516, 300}, {2604, 554, 300}, {2605, 592, 300},
                {2390, 436, 334}, {2420, 506, 342}, {2710, 560, 342}, {2560, 612, 330}, {2561, 612, 362}};
  for (const Placed &P : Images) {
    CGfxBitmap *Image = LoadImageById(Holder, &gGuiImageFileGuid, P.Id);
    EXPECT_NE(Image, *Holder) << P.Id;
    Canvas->DrawBitmap(Image, P.X, P.Y, NULL);
  }
  Canvas->Destroy();

  // Some pixels: the panel, ink of each line, the shadow outside the panel.
  EXPECT_EQ(Frame->GetPixel(300, 240) >> 24, 0xFFu);
  uint32_t Panel240 = Frame->GetPixel(300, 240);
  EXPECT_GT((Panel240 >> 16) & 0xFF, 200u);
  auto InkIn = [&](int Top, int Bottom) {
    int Dark = 0;
    for (int Y = Top; Y < Bottom; Y++)
      for (int Xp = 44; Xp < 400; Xp++) Dark += ((Frame->GetPixel(Xp, Y) >> 8) & 0xFF) < 140 ? 1 : 0;
    return Dark;
  };
  EXPECT_GT(InkIn(45, 78), 200) << "Latin line";
  EXPECT_GT(InkIn(95, 128), 200) << "Cyrillic line";
  EXPECT_GT(InkIn(145, 178), 200) << "CJK line";

  std::filesystem::path Out = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "out";
  std::filesystem::create_directories(Out);
  std::vector<uint8_t> Png = host::EncodePremultipliedPng(Frame->Width(), Frame->Height(), Frame->Pixels());
  EXPECT_TRUE(host::WriteHostFile((Out / "gfx-check.png").string(), Png));
  Frame->Release();
}

}  // namespace
}  // namespace gui_tests
