// Glyph metrics, the glyph cache and text measurement through a font-engine
// seam; real font metrics; the glyph fallback reaching CJK; font bytes that
// outlive the drawing library's caches.
#include <cstring>
#include <map>
#include <tuple>

#include "tests/gui/GuiTest.h"

namespace gui_tests {
namespace {

// Glyph = code point; advance = 10 + glyph % 7 pixels; side-bearing deltas
// from a table.  Every question is counted.
struct FakeEngine {
  static inline std::map<std::tuple<UINT32, UINT32>, int> MetricsAsked;
  static inline int GlyphsAsked = 0;
  static inline std::map<UINT32, std::pair<INT32, INT32>> Deltas;  // glyph -> (lsb, rsb)

  static UINT32 Glyph(CGfxTypeface *, UINT32 CodePoint) {
    GlyphsAsked++;
    return CodePoint;
  }
  static BOOLEAN Metrics(CGfxTypeface *, float Size, UINT32 Glyph, GFX_GLYPH_METRICS *M) {
    MetricsAsked[{(UINT32)Size, Glyph}]++;
    M->Advance = (INT32)((10 + Glyph % 7) * 65536);
    auto Found = Deltas.find(Glyph);
    M->LsbDelta = Found != Deltas.end() ? Found->second.first : 0;
    M->RsbDelta = Found != Deltas.end() ? Found->second.second : 0;
    return TRUE;
  }
  static BOOLEAN Font(CGfxTypeface *, float Size, GFX_FONT_METRICS *M) {
    M->Ascent = -Size * 0.75f;
    M->Descent = Size * 0.25f;
    M->Leading = 1;
    return TRUE;
  }
};
const GFX_FONT_ENGINE kFake = {FakeEngine::Glyph, FakeEngine::Metrics, FakeEngine::Font};

class TextTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RegisterEmbeddedFonts();
    ASSERT_NE(gDefaultTypeface, nullptr);
    Face = TypefaceGetFace(gDefaultTypeface);
    ASSERT_NE(Face, nullptr);
    GfxPaintInit(&Paint);
    Paint.Typeface = Face;
    Paint.TextSize = 20;
    FakeEngine::MetricsAsked.clear();
    FakeEngine::GlyphsAsked = 0;
    FakeEngine::Deltas.clear();
  }

  CGfxTypeface *Face = nullptr;
  GFX_PAINT Paint;
};

TEST_F(TextTest, GlyphCacheAsksTheEngineOncePerFaceSizeAndGlyph) {
  GfxSetFontEngine(&kFake);
  GFX_GLYPH_METRICS M;
  ASSERT_TRUE(GfxGetGlyphMetrics(Face, 20, 'A', &M));
  EXPECT_EQ(M.Advance, (10 + 'A' % 7) * 65536);
  GfxGetGlyphMetrics(Face, 20, 'A', &M);
  GfxGetGlyphMetrics(Face, 14, 'A', &M);
  EXPECT_EQ((FakeEngine::MetricsAsked[{20, 'A'}]), 1);
  EXPECT_EQ((FakeEngine::MetricsAsked[{14, 'A'}]), 1);
  // Many glyphs: the table grows and keeps every entry.
  for (UINT32 G = 0; G < 2000; G++) GfxGetGlyphMetrics(Face, 20, G, &M);
  for (UINT32 G = 0; G < 2000; G++) GfxGetGlyphMetrics(Face, 20, G, &M);
  EXPECT_EQ((FakeEngine::MetricsAsked[{20, 1999}]), 1);
  EXPECT_EQ((FakeEngine::MetricsAsked[{20, 'A'}]), 1);
}

TEST_F(TextTest, TextWidthSumsAdvancesWithAutomaticKerning) {
  GfxSetFontEngine(&kFake);
  // 'A' (65): advance 12; 'V' (86): advance 12.  'V' moved left by its hinter
  // by 40/64 after an 'A' whose right edge moved by -10/64:
  // (lsb - rsb + 32) >> 6 = (40 + 10 + 32) >> 6 = 1 pixel.
  FakeEngine::Deltas['A'] = {0, -10};
  FakeEngine::Deltas['V'] = {40, 0};
  EXPECT_EQ(GfxMeasureText(&Paint, u"AV", 2), (12 + 12 + 1) * 65536);
  EXPECT_EQ(GfxMeasureText(&Paint, u"VA", 2), (12 + 12) * 65536);  // (0 - 0 + 32) >> 6 = 0
  FakeEngine::Deltas['W'] = {-60, 0};  // 'W' (87): advance 13
  EXPECT_EQ(GfxMeasureText(&Paint, u"AW", 2), (12 + 13 - 1) * 65536);  // (-60 + 10 + 32) >> 6 = -1
  EXPECT_EQ(GfxMeasureText(&Paint, u"", 0), 0);
}

TEST_F(TextTest, SurrogatePairsAreOneCodePoint) {
  GfxSetFontEngine(&kFake);
  const CHAR16 Pair[] = {0xD83D, 0xDE00};  // U+1F600
  EXPECT_EQ(GfxMeasureText(&Paint, Pair, 2), (INT32)((10 + 0x1F600 % 7) * 65536));
  struct Case {
    std::u16string Text;
    std::vector<UINT32> CodePoints;
  } Cases[] = {
      {u"a\xD83D\xDE00" u"b", {'a', 0x1F600, 'b'}},
      {std::u16string(1, (char16_t)0xD83D), {0xFFFD}},            // a lone high surrogate
      {std::u16string(1, (char16_t)0xDE00) + u"x", {0xFFFD, 'x'}},  // a lone low one
  };
  for (const Case &C : Cases) {
    std::vector<UINT32> Got;
    UINTN Index = 0;
    while (Index < C.Text.size()) Got.push_back(GfxNextCodePoint(C.Text.data(), C.Text.size(), &Index));
    EXPECT_EQ(Got, C.CodePoints);
  }
}

TEST_F(TextTest, RealFontMetricsHaveANegativeAscent) {
  GFX_FONT_METRICS M;
  GfxGetFontMetrics(&Paint, &M);
  EXPECT_LT(M.Ascent, -10);
  EXPECT_GT(M.Descent, 2);
  EXPECT_GT(M.Leading, -2);  // rounded metrics may leave a pixel of negative gap
  GFX_PAINT NoFace = Paint;
  NoFace.Typeface = NULL;
  GfxGetFontMetrics(&NoFace, &M);
  EXPECT_EQ(M.Ascent, 0);
  // Hinted advances are whole pixels; a wider text measures wider.
  INT32 One = GfxMeasureText(&Paint, u"i", 1);
  INT32 Word = GfxMeasureText(&Paint, u"Width", 5);
  EXPECT_EQ(One % 65536, 0);
  EXPECT_GT(Word, 4 * One);
}

TEST_F(TextTest, FallbackReachesACjkGlyph) {
  std::vector<uint8_t> Cjk = ReadFileBytes(kCjkFont);
  ASSERT_FALSE(Cjk.empty());
  PORT_STREAM *Stream = PortOpenMemory(Cjk.data(), (UINT32)Cjk.size(), FALSE);
  TYPEFACE *CjkFace = CreateTypefaceFromStream(Stream);
  PortStreamClose(Stream);
  ASSERT_NE(CjkFace, nullptr);

  TYPEFACE *Found = nullptr;
  UINT32 Glyph = 0;
  ASSERT_TRUE(FindGlyphWithFallback(gDefaultTypeface, 0x4E2D, &Found, &Glyph));  // U+4E2D
  EXPECT_EQ(Found, CjkFace);
  EXPECT_NE(Glyph, 0u);
  ASSERT_TRUE(FindGlyphWithFallback(gDefaultTypeface, 0x0416, &Found, &Glyph));  // Cyrillic Zhe
  EXPECT_EQ(Found, gDefaultTypeface);
  EXPECT_NE(Glyph, 0u);
  ASSERT_TRUE(FindGlyphWithFallback(gDefaultTypeface, 0xE000F, &Found, &Glyph));  // nobody has it
  EXPECT_EQ(Found, gDefaultTypeface);
  EXPECT_EQ(Glyph, 0u);
  ReleaseTypeface(CjkFace);
}

TEST_F(TextTest, FontBytesOutliveTheDrawingLibrarysCaches) {
  std::vector<uint8_t> File = ReadFileBytes(std::string(kDejaVuDir) + "DejaVuSans-Bold.ttf");
  UINT8 *Copy = (UINT8 *)RtlMalloc(File.size());
  std::memcpy(Copy, File.data(), File.size());
  PORT_STREAM *Stream = PortOpenMemory(Copy, (UINT32)File.size(), TRUE);  // frees Copy with it
  TYPEFACE *Bold = CreateTypefaceFromStream(Stream);
  ASSERT_NE(Bold, nullptr);
  CGfxBitmap *Target = NewBitmap(64, 32);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
  GFX_PAINT P = Paint;
  P.Typeface = TypefaceGetFace(Bold);
  P.Color = 0xFFFFFFFF;
  P.AntiAlias = TRUE;
  Canvas->DrawText(u"Bo", 2, 2, 24, &P);
  EXPECT_GT(Target->GetPixel(8, 16) >> 24 | Target->GetPixel(10, 18) >> 24 | Target->GetPixel(6, 12) >> 24, 0u);
  EXPECT_EQ(Stream->RefCount, 3u);  // ours, the typeface's, the face's

  ReleaseTypeface(Bold);
  // The canvas is alive, so the library's caches may still use the face:
  // the bytes stay.
  EXPECT_EQ(Stream->RefCount, 2u);
  Canvas->DrawText(u"Bo", 2, 2, 24, &Paint);
  Canvas->Destroy();
  EXPECT_EQ(Stream->RefCount, 2u);  // the system typeface is alive: the caches stay
  ReleaseTypeface(TypefaceRegistry[0]);
  TypefaceRegistry[0] = NULL;
  EXPECT_EQ(Stream->RefCount, 1u);  // the last typeface is gone: only ours is left
  PortStreamClose(Stream);
  Target->Release();
}

}  // namespace
}  // namespace gui_tests

namespace gui_tests {
namespace {

TEST_F(TextTest, BlurredTextSpreadsAroundItsGlyphs) {
  CGfxBitmap *Target = NewBitmap(60, 60);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
  Paint.TextSize = 40;
  Paint.AntiAlias = TRUE;
  UINT32 Glyph = GfxGlyphIndex(Face, 'I');
  Canvas->DrawGlyph(Glyph, 20, 45, &Paint);
  int Sharp = 0;
  for (int X = 0; X < 60; X++) Sharp += (Target->GetPixel(X, 30) >> 24) != 0;
  Canvas->DrawColor(0, GFX_MODE_CLEAR);
  Paint.BlurRadius = 5;
  Canvas->DrawGlyph(Glyph, 20, 45, &Paint);
  int Blurred = 0;
  for (int X = 0; X < 60; X++) Blurred += (Target->GetPixel(X, 30) >> 24) != 0;
  EXPECT_GT(Sharp, 2);
  EXPECT_GT(Blurred, Sharp + 6);  // the blur widens the stem on both sides
  Canvas->Destroy();
  Target->Release();
}

}  // namespace
}  // namespace gui_tests
