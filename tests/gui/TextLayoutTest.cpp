// The text layout: line breaking and fitting with known advances, colour
// escapes, block height, line tables, the caret and drawing through a real
// font.
#include <string>
#include <vector>

#include "gui/text/TextLayout.h"
#include "tests/gui/FixedFont.h"
#include "tests/gui/GuiTest.h"

namespace gui_tests {
namespace {

class TextLayoutTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RegisterEmbeddedFonts();
    ASSERT_NE(gDefaultTypeface, nullptr);
    GfxPaintInit(&Paint);
    Paint.Typeface = TypefaceGetFace(gDefaultTypeface);
    Paint.TextSize = 20;
    Paint.AntiAlias = TRUE;
  }
  void TearDown() override {
    // Runs also after tests that never call Lay, which is why Layout starts out zeroed.
    FreeTextLayout(&Layout);
    GuiTest::TearDown();
  }

  // The old layout is freed before it is overwritten, or what it holds would be lost. The fields
  // are filled in ahead of SetLayoutText. A failed ASSERT in here leaves this helper alone, not
  // the test that called it.
  void Lay(const std::u16string &Text, UINT8 Mode, float Width, float Height = 100) {
    FreeTextLayout(&Layout);
    // Kept in the fixture so that the characters live on after the caller's temporary string is
    // gone.
    Source = Text;
    Layout = {};
    Layout.Rect = {0, 0, Width, Height};
    Layout.LineSpacingFactor = 1.0f;
    Layout.LineSpacingExtra = 4.0f;
    Layout.Mode = Mode;
    ASSERT_TRUE(SetLayoutText(&Layout, Source.c_str(), Source.size(), &Paint));
  }

  GFX_PAINT Paint;
  TEXT_LAYOUT Layout = {};
  std::u16string Source;
};

TEST_F(TextLayoutTest, LinesBreakAtWordsOrCharacters) {
  FixedFont::Install(Paint.Typeface);
  // NextLineLength goes back to a word's end, while FitTextLength counts up to and including the
  // glyph that reaches the width. For "ab cd" in 40, "ab c" takes 40: the first gives 3, the word
  // and its space, the second 4. For eight letters in 35, three fit whole and the fourth crosses
  // the edge, hence 3 and 4. A line feed or NUL is counted in the line it ends, and FitTextLength
  // does not stop at either.
  struct Case {
    const char *Name;
    std::u16string Text;
    float Width;
    UINTN Words;       // NextLineLength
    UINTN Characters;  // FitTextLength
  } Cases[] = {
      // "ab c" fits 40: the first line is the first word and its space.
      {"two words", u"ab cd", 40, 3, 4},
      {"one long word", u"abcdefgh", 35, 3, 4},
      {"at least one glyph", u"abc", 5, 1, 1},
      {"a line feed ends the line", u"a\nb", 100, 2, 3},
      {"overflow on a space takes all spaces", u"ab   cd", 25, 5, 3},
      {"a NUL ends the line", std::u16string(u"ab\0cd", 5), 100, 3, 5},
      {"fits whole", u"abc", 30, 3, 3},  // 30 reaches 30: FitTextLength counts that glyph
      {"a surrogate pair is one glyph", u"\xD83D\xDE00x", 5, 2, 2},
      {"control characters are spaces", u"ab\tcd", 40, 3, 4},
      {"a wide glyph", u"aw b", 30, 1, 2},
  };
  for (const Case &C : Cases) {
    const CHAR16 *Start = C.Text.data();
    // The end comes from the size and not from a terminator, so the text with a NUL inside is
    // passed in full.
    const CHAR16 *End = Start + C.Text.size();
    EXPECT_EQ(NextLineLength(Start, End, &Paint, C.Width), C.Words) << C.Name;
    EXPECT_EQ(FitTextLength(Start, End, &Paint, C.Width), C.Characters) << C.Name;
  }
  // An empty range gives 0, though a text that is not empty gives at least one glyph however
  // narrow the width.
  EXPECT_EQ(NextLineLength(nullptr, nullptr, &Paint, 10), 0u);
}

TEST_F(TextLayoutTest, WidthsAreWholePixelsWithKerning) {
  struct Engine {
    static BOOLEAN Metrics(CGfxTypeface *, float, UINT32 Glyph, GFX_GLYPH_METRICS *M) {
      // In 16.16 fixed point: 40000 / 65536 is 0.61.
      M->Advance = 10 * 65536 + 40000;  // 10.61 pixels
      // Glyph is compared with letters, which relies on FixedFont::Glyph giving a character's own
      // code. The deltas of A and V lie 50 apart, and that adds one pixel between them.
      M->LsbDelta = Glyph == 'V' ? 40 : 0;
      M->RsbDelta = Glyph == 'A' ? -10 : 0;
      return TRUE;
    }
  };
  const GFX_FONT_ENGINE Kerned = {FixedFont::Glyph, Engine::Metrics, FixedFont::Font};
  GfxSetFontEngine(&Kerned);
  const CHAR16 *AV = u"AVA";
  EXPECT_EQ(MeasureTextWidth(AV, AV + 1, &Paint), 10);
  // Cutting each advance first would give 10 + 10 + 1 = 21, so 22 shows that the fractions are
  // added up before the sum is cut.
  EXPECT_EQ(MeasureTextWidth(AV, AV + 2, &Paint), 22);  // 21.22 + 1 kerning, cut
  EXPECT_EQ(MeasureTextWidth(AV, AV, &Paint), 0);
}

TEST_F(TextLayoutTest, EscapesSetColoursByTheirSecondParameter) {
  // The colour follows from the number between the first two ';', which may stand without its
  // neighbours. Counted after the bracket, the 'm' of the first row is the eighth character, the
  // last place where it is accepted. Color is compared only for rows that set one.
  struct Case {
    std::u16string Escape;
    BOOLEAN Sets;
    UINT32 Color;
  } Cases[] = {
      {u"\x1b[0;31;40m", TRUE, 0xFFFF0037},
      {u"\\x1b[;37;m", TRUE, 0xFF9E9E9E},   // written out, as resource texts carry it
      {u"\x1b[;45;m", TRUE, 0xFFFFFFFF},
      {u"\x1b[0;99;0m", TRUE, 0xFF000000},  // unknown code: the first row
      {u"\x1b[31m", FALSE, 0},              // fewer than two ';'
      {u"\x1b[m", FALSE, 0},
      {u"\x1b[0;31;40;12m", FALSE, 0},      // 'm' beyond eight characters
      {u"\x1b[0;3a;0m", FALSE, 0},          // not digits and ';'
  };
  for (const Case &C : Cases) {
    UINT32 Color = 0;
    EXPECT_EQ(TextEscapeColor(C.Escape.c_str(), &Color), C.Sets) << (int)C.Escape.size();
    if (C.Sets) EXPECT_EQ(Color, C.Color);
  }
  UINT32 Color = 0;
  EXPECT_FALSE(TextEscapeColor(u"plain", &Color));
}

TEST_F(TextLayoutTest, HeightCountsTheLinesOfTheMode) {
  FixedFont::Install(Paint.Typeface);
  // "ab cd ef" in 40: "ab ", "cd ", "ef" at words; "abcd", " ef " ... at characters.
  Lay(u"ab \x1b[;31;mcd ef", TEXT_LAYOUT_WORDS, 40);
  // The escape does not count: what remains is "ab cd ef", eight characters.
  EXPECT_EQ(Layout.StrippedLength, 8u);
  EXPECT_FLOAT_EQ(MeasureTextLayoutHeight(&Layout), 3 * 24.0f);
  // Mode and rectangle are read when measuring, so the same layout can be measured again without a
  // new Lay. At characters, four of the eight go on each line of 40: two lines, 48 pixels.
  Layout.Mode = TEXT_LAYOUT_CHARACTERS;
  EXPECT_FLOAT_EQ(MeasureTextLayoutHeight(&Layout), 2 * 24.0f);
  // A width of zero gives no height at all, instead of one line for each glyph.
  Layout.Rect.Right = 0;
  EXPECT_FLOAT_EQ(MeasureTextLayoutHeight(&Layout), 0.0f);
}

TEST_F(TextLayoutTest, DrawingRecordsLinesAndATrailingLineFeed) {
  FixedFont::Install(Paint.Typeface);
  CGfxBitmap *Target = NewBitmap(80, 120);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
  Lay(u"ab cd\nx\n", TEXT_LAYOUT_WORDS, 40, 120);
  DrawTextLayout(&Layout, Canvas, &Paint, TRUE);
  // Start and End are indices into the text. End leaves out the space or line feed that ended the
  // line: "ab" is 0 to 2 and the next line starts at 3. The feed at 7 opens an empty line at 8,
  // the text's length. Baselines go down by 24 from 15.
  struct Line {
    UINT64 Start, End;
    float Baseline;
  } Want[] = {{0, 2, 15}, {3, 5, 39}, {6, 7, 63}, {8, 8, 87}};
  ASSERT_EQ(Layout.LineCount, 4u);
  for (UINT32 Index = 0; Index < 4; Index++) {
    EXPECT_EQ(Layout.Lines[Index].Start, Want[Index].Start) << Index;
    EXPECT_EQ(Layout.Lines[Index].End, Want[Index].End) << Index;
    EXPECT_FLOAT_EQ(Layout.Lines[Index].Baseline, Want[Index].Baseline) << Index;
  }
  Canvas->Destroy();
  Target->Release();
}

TEST_F(TextLayoutTest, BlocksAlignByVerticalModeAndStopAtTheBottom) {
  FixedFont::Install(Paint.Typeface);
  CGfxBitmap *Target = NewBitmap(80, 200);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
  // Three lines take 72 of the 100 pixels, leaving 14 above when centred and 28 at the bottom; one
  // line leaves 76. With the top at 100, lines begin at 100, 124 and 148: a bottom of 150 still
  // admits the third, one of 140 does not.
  struct Case {
    UINT8 Mode;
    UINT8 Vertical;
    float Top, Bottom;
    UINT32 Lines;
    float FirstBaseline;
  } Cases[] = {
      {TEXT_LAYOUT_WORDS, TEXT_VERTICAL_TOP, 10, 110, 3, 25},
      {TEXT_LAYOUT_WORDS, TEXT_VERTICAL_CENTER, 10, 110, 3, 10 + 14 + 15},  // (100 - 72) / 2
      {TEXT_LAYOUT_WORDS, TEXT_VERTICAL_BOTTOM, 10, 110, 3, 10 + 28 + 15},
      // The rectangle's bottom ends the drawing, wherever its top lies.
      {TEXT_LAYOUT_WORDS, TEXT_VERTICAL_TOP, 100, 150, 3, 115},
      {TEXT_LAYOUT_WORDS, TEXT_VERTICAL_TOP, 100, 140, 2, 115},
      {TEXT_LAYOUT_WORDS_ONE_LINE, TEXT_VERTICAL_BOTTOM, 10, 110, 1, 10 + 76 + 15},
  };
  for (const Case &C : Cases) {
    Lay(u"ab cd ef", C.Mode, 40);
    // Has to follow Lay, which resets the rectangle and the vertical mode.
    Layout.Rect.Top = C.Top;
    Layout.Rect.Bottom = C.Bottom;
    Layout.VerticalMode = C.Vertical;
    DrawTextLayout(&Layout, Canvas, &Paint, TRUE);
    ASSERT_EQ(Layout.LineCount, C.Lines) << C.Top << " " << C.Bottom << " " << (int)C.Vertical;
    EXPECT_FLOAT_EQ(Layout.Lines[0].Baseline, C.FirstBaseline);
  }
  Canvas->Destroy();
  Target->Release();
}

TEST_F(TextLayoutTest, EscapesColourTheTextAfterThemInARealFont) {
  CGfxBitmap *Target = NewBitmap(120, 40);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
  Paint.Color = 0xFF0000FF;
  // Both spellings of the escape are used, the real character and the one written out; six letters
  // must remain.
  Lay(u"HH\x1b[0;31;40mHH\\x1b[;32;mHH", TEXT_LAYOUT_WORDS, 120, 40);
  ASSERT_EQ(Layout.StrippedLength, 6u);
  DrawTextLayout(&Layout, Canvas, &Paint, TRUE);
  // The glyphs of each pair lie within its measured span, in its colour.
  const CHAR16 *Hh = u"HH";
  INT32 Pair = MeasureTextWidth(Hh, Hh + 2, &Paint);
  ASSERT_GT(Pair, 10);
  const UINT32 Want[] = {0xFF0000FF, 0xFFFF0037, 0xFF178918};
  for (int Index = 0; Index < 3; Index++) {
    int Inked = 0, Wrong = 0;
    for (int X = Index * Pair; X < (Index + 1) * Pair; X++) {
      for (int Y = 0; Y < 40; Y++) {
        UINT32 Pixel = Target->GetPixel(X, Y);
        // Antialiased edges have less than full alpha and a blended value, so just the solid
        // pixels are held against the colour. Inked makes sure that there were some.
        if ((Pixel >> 24) != 0xFF) continue;
        Inked++;
        Wrong += Pixel != Want[Index];
      }
    }
    EXPECT_GT(Inked, 20) << Index;
    EXPECT_EQ(Wrong, 0) << Index;
  }
  Canvas->Destroy();
  Target->Release();
}

TEST_F(TextLayoutTest, CaretFollowsTheLineItIsOn) {
  FixedFont::Install(Paint.Typeface, true);
  CGfxBitmap *Target = NewBitmap(100, 100);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
  Paint.Color = 0xFFFFFFFF;
  // Want is the caret's x, ten per letter before it on its line, and the line's baseline: 20 + 15
  // = 35 on the first, 59 on the second. In "ab cd" index 4 is one letter into the second line,
  // hence 10, 59.
  struct Case {
    std::u16string Text;
    UINT16 Caret;
    std::pair<int, int> Want;
  } Cases[] = {
      {u"ab cd", 1, {10, 35}},  // inside the first line
      {u"ab cd", 3, {0, 59}},   // after the space that ends the line: the next line's start
      {u"ab cd", 4, {10, 59}},
      {u"ab\ncd", 3, {0, 59}},  // after the line feed
      {u"ab\n", 3, {0, 59}},    // after a trailing line feed
      {u"ab", 0, {0, 35}},
      {u"ab", 9, {20, 35}},     // beyond the text: at its end
  };
  for (const Case &C : Cases) {
    // Wipes the glyphs and caret of the case before, which FindCaret could otherwise meet.
    Canvas->DrawColor(0, GFX_MODE_CLEAR);
    Lay(C.Text, TEXT_LAYOUT_WORDS, 40);
    Layout.Rect.Top = 20;
    Layout.CaretShown = 1;
    Layout.CaretIndex = C.Caret;
    DrawTextLayout(&Layout, Canvas, &Paint, TRUE);
    EXPECT_EQ(FindCaret(Target), C.Want) << (int)C.Caret << " in " << C.Text.size();
  }
  Canvas->Destroy();
  Target->Release();
}

}  // namespace
}  // namespace gui_tests
