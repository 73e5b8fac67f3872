// The text screen: the flush's economy on the console, the drawing
// primitives, word wrap, save and restore, and the POST message area.
#include <cstring>

#include "engine/rtl/Rtl.h"
#include "host/bs/Pool.h"
#include "protocol/SimpleTextOut.h"
#include "text/TextScreenFixture.h"

namespace {

using testing_support::TextScreenTest;

// Sets the attribute of the cells [First, End) of a row in both buffers, as
// if drawn and flushed before.
void SetShownAttributes(UINTN Row, UINTN First, UINTN End, UINT8 Attribute) {
  // Writing the same attribute to both buffers makes these cells look unchanged to the flush, so
  // only a character altered afterwards counts as a difference. No row is marked dirty here; the
  // caller does that.
  for (UINTN Column = First; Column < End; Column++) {
    ActiveScreen->Attributes[Row * TextScreenColumns + Column] = Attribute;
    PreviousScreen->Attributes[Row * TextScreenColumns + Column] = Attribute;
  }
}

TEST_F(TextScreenTest, TheFirstFlushWritesTheScreenButNeverItsBottomRightCell) {
  ActiveScreen->Characters[0] = u'A';
  // Index 31 * 100 - 1 = 3099 is column 99 of row 30, the bottom right cell. Index 3098 beside it
  // must still be written, which shows that exactly one cell is left out.
  ActiveScreen->Characters[31 * 100 - 1] = u'Z';
  ActiveScreen->Characters[31 * 100 - 2] = u'Y';
  MarkAllTextRowsDirty();
  FlushScreenBuffer();
  EXPECT_EQ(ConsoleRow(0)[0], 'A') << "the console did not scroll";
  EXPECT_EQ(Console().Cell(98, 30).Char, u'Y');
  EXPECT_EQ(Console().Cell(99, 30).Char, u' ') << "the last cell would scroll the console";
  EXPECT_EQ(DirtyRowFirst, (UINTN)NO_DIRTY_ROW);
  EXPECT_EQ(PreviousScreen->Characters[0], u'A') << "the flushed rows are what the console shows";
}

TEST_F(TextScreenTest, LongRunsAreCutToTheirChangedCells) {
  // Only one cell differs in each case, so Written shows how the run was trimmed. Of 30 cells
  // changed at 25, the unchanged front is skipped and 30 - 25 = 5 are sent. Of 12 changed at 0,
  // the tail is dropped and 1 is sent. The run of 8 is sent whole although only column 3 changed.
  struct Case {
    const char *Why;
    UINTN RunLength;    // cells of one attribute from column 0
    UINTN ChangeAt;     // the one changed cell
    UINTN Written;      // characters sent
    UINTN FirstColumn;  // where they start
  } Cases[] = {
      {"30-cell run changed at 25: from 25 on", 30, 25, 5, 25},
      {"12-cell run changed at its start: cut after the change", 12, 0, 1, 0},
      {"a short run is written whole", 8, 3, 8, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Why);
    // The cells after the run keep the light grey of the fixture, and that change of attribute is
    // what ends the run at RunLength.
    SetShownAttributes(4, 0, C.RunLength, 0x1F);
    ActiveScreen->Characters[4 * 100 + C.ChangeAt] = u'X';
    MarkTextRowsDirty(4, 4);
    Console().ResetCounters();
    FlushScreenBuffer();
    EXPECT_EQ(Console().Calls("OutputString"), 1);
    EXPECT_EQ(Console().CharactersWritten(), C.Written);
    EXPECT_EQ(Console().Cell(C.ChangeAt, 4).Char, u'X');
    EXPECT_EQ(Console().Cell(C.ChangeAt, 4).Attribute, 0x1F);
    EXPECT_EQ(Console().Cell(C.FirstColumn, 4).Attribute, 0x1F) << "the run begins at " << C.FirstColumn;
    // The blank goes into the active buffer only, so Synchronise() sees a difference and removes
    // the X from the console too. The attributes are reset along the whole row, or the next case
    // would inherit this run's length.
    ActiveScreen->Characters[4 * 100 + C.ChangeAt] = u' ';
    SetShownAttributes(4, 0, 100, EFI_LIGHTGRAY);
    Synchronise();
  }
}

TEST_F(TextScreenTest, TheAttributeAndTheCursorAreSetOnlyWhenTheyChange) {
  // Two runs side by side on row 2, another further right, and nothing
  // changed on row 3.
  DrawTextString(0, 2, u"Hello", 0x1F);
  DrawTextString(5, 2, u"World", 0x2F);
  DrawTextString(40, 2, u"Far", 0x1F);
  MarkTextRowsDirty(2, 3);
  FlushScreenBuffer();
  // One call for each run: 0x1F, then 0x2F, then 0x1F again. The unchanged cells between columns
  // 10 and 39 are skipped and cost no attribute change.
  EXPECT_EQ(Console().Calls("SetAttribute"), 3);
  // Once for the row; the second run starts where the first ended, the
  // third after a skipped stretch.
  EXPECT_EQ(Console().Calls("SetCursorPosition"), 2);
  EXPECT_EQ(Console().Calls("EnableCursor"), 1) << "only the changed row";
  EXPECT_EQ(ConsoleRow(2).substr(0, 10), "HelloWorld");
  EXPECT_EQ(ConsoleRow(2).substr(40, 3), "Far");

  Console().ResetCounters();
  // Marking a row dirty only makes the flush compare it with the previous buffer. Here all 31 rows
  // are compared, none differs and no text is sent.
  MarkTextRowsDirty(0, 30);
  FlushScreenBuffer();
  EXPECT_EQ(Console().Calls("OutputString"), 0) << "nothing changed";
}

TEST_F(TextScreenTest, AWriteEndingAtTheLastColumnLeavesTheCursorOnTheNextRow) {
  // 95 + 5 = 100, so this write fills the row and the console itself moves its cursor to the start
  // of row 7. The flush has to reckon with that, or "next" would land in the wrong place.
  DrawTextString(95, 6, u"abcde", 0x1F);
  DrawTextString(0, 7, u"next", 0x1F);
  MarkTextRowsDirty(6, 7);
  FlushScreenBuffer();
  EXPECT_EQ(ConsoleRow(6).substr(95), "abcde");
  EXPECT_EQ(ConsoleRow(7).substr(0, 4), "next");
}

TEST_F(TextScreenTest, WithoutALineBufferEveryCellIsWrittenAndTheDirtyRowsStay) {
  DrawTextString(0, 8, u"Pool", 0x1F);
  MarkTextRowsDirty(8, 8);
  // One row and its terminator: 101 characters of 2 bytes, 202 in all. Failing only this size hits
  // the line buffer and lets allocations of other sizes go on.
  const size_t LineBytes = (TextScreenColumns + 1) * sizeof(CHAR16);
  Fw().pool().FailWhen([LineBytes](EFI_MEMORY_TYPE, size_t Size, uint64_t) { return Size == LineBytes; });
  FlushScreenBuffer();
  Fw().pool().FailWhen(nullptr);
  EXPECT_EQ(Console().Calls("OutputString"), 100) << "one call per cell";
  EXPECT_EQ(ConsoleRow(8).substr(0, 4), "Pool");
  // Because the row stays dirty and the previous buffer is untouched, the change is still pending
  // for a later flush.
  EXPECT_EQ(DirtyRowFirst, 8u);
  EXPECT_EQ(PreviousScreen->Characters[8 * 100], u' ') << "the previous buffer is left as it was";
}

TEST_F(TextScreenTest, DrawTextStringMapsColourEscapesAndWidths) {
  // The escapes number the colours differently from the console attribute: red is 1 in an escape
  // and 4 in the attribute, blue is 4 and 1. The background goes in the high nibble and the
  // foreground in the low one, and bold adds 8, so brown 6 becomes 0xE and gives 0x1E on blue.
  // Column counts drawn cells, so an escape adds nothing to it.
  struct Case {
    const char16_t *Text;
    UINT8 Attribute;
    UINTN Column;   // the cell looked at
    CHAR16 Char;
    UINT8 Expected;
  } Cases[] = {
      {u"\x1b[31mRed", 0x07, 0, u'R', 0x04},              // foreground 31: red, low nibble 4
      {u"\x1b[44mBlue", 0x07, 0, u'B', 0x17},             // background 44: blue, high nibble 1
      {u"\x1b[1;33;44mHi", 0x07, 1, u'i', 0x1E},          // bold brown on blue: yellow
      {u"a\x1b[0mb", 0x0F, 1, u'b', 0x07},                // 0 clears the bright bit
      {u"\x1b[32mx", 0x00, 0, u'x', 0x02},                // attribute 0: the escape alone
      {u"\xFFF1x\xFFF0y", 0x1F, 1, u'y', 0x1F},           // width markers take no cell
      {u"\x4E2D" u"z", 0x1F, 2, u'z', 0x1F},              // a wide glyph takes two cells
  };
  for (const Case &C : Cases) {
    ResetScreenBuffer();
    DrawTextString(10, 3, C.Text, C.Attribute);
    EXPECT_EQ(BufferChar(10 + C.Column, 3), C.Char) << host::ToAscii(C.Text);
    EXPECT_EQ(BufferAttribute(10 + C.Column, 3), C.Expected) << host::ToAscii(C.Text);
  }
  ResetScreenBuffer();
  DrawTextString(0, 0, u"\x1b[31mRed", 0x1F);
  // The string has eight characters, but five of them are the escape, so only columns 0 to 2 are
  // coloured.
  EXPECT_EQ(BufferAttribute(3, 0), 0x07) << "the attribute covers the drawn width only";
  // Rows run from 0 to 30. Row 31 would begin at index 3100, the first one past the 31 * 100
  // cells, so this text must not be stored at all.
  DrawTextString(0, 31, u"Off", 0x1F);
  DrawTextString(98, 30, u"Cut", 0x1F);
  EXPECT_EQ(BufferChar(99, 30), u'u') << "cut at the end of the buffer";
}

TEST_F(TextScreenTest, FillTextRectangleKeepsOffTheLastRowAndColumn) {
  // The rectangle asks for columns 90 to 109 and rows 25 to 44. It is cut to columns 90 to 98 and
  // rows 25 to 29, so the cell at 98, 29 is its last one.
  FillTextRectangle(90, 25, 20, 20, 0x4F);
  EXPECT_EQ(BufferAttribute(98, 29), 0x4F);
  EXPECT_EQ(BufferAttribute(99, 29), EFI_LIGHTGRAY) << "the last column";
  EXPECT_EQ(BufferAttribute(98, 30), EFI_LIGHTGRAY) << "the last row";
  FillTextRectangle(99, 5, 4, 2, 0x4F);
  FillTextRectangle(5, 30, 4, 2, 0x4F);
  EXPECT_EQ(BufferAttribute(99, 5), EFI_LIGHTGRAY) << "a rectangle starting at the last column draws nothing";
  EXPECT_EQ(BufferAttribute(5, 30), EFI_LIGHTGRAY);

  // A wide glyph shown just left of the rectangle loses its first half.
  DrawTextString(9, 12, u"\x4E2D", 0x07);
  // The glyph takes columns 9 and 10 and has to be on the console before the fill. The rectangle
  // then covers its second half, and the half left in column 9 must become a blank.
  Synchronise();
  FillTextRectangle(10, 12, 5, 1, 0x1F);
  EXPECT_EQ(BufferChar(9, 12), u' ');
}

TEST_F(TextScreenTest, WindowsHaveAShadowAndAFrame) {
  // The window covers columns 10 to 10 + 6 - 1 = 15 and rows 5 to 5 + 4 - 1 = 8, which is where
  // the corners are checked. Its shadow is the same size moved by 2 and 1, so it ends at column
  // 17, row 9.
  DrawTextWindow(10, 5, 6, 4, 0x1F, TRUE, TRUE);
  EXPECT_EQ(BufferChar(10, 5), BOXDRAW_DOWN_RIGHT);
  EXPECT_EQ(BufferChar(15, 5), BOXDRAW_DOWN_LEFT);
  EXPECT_EQ(BufferChar(11, 5), BOXDRAW_HORIZONTAL);
  EXPECT_EQ(BufferChar(10, 6), BOXDRAW_VERTICAL);
  EXPECT_EQ(BufferChar(10, 8), BOXDRAW_UP_RIGHT);
  EXPECT_EQ(BufferChar(15, 8), BOXDRAW_UP_LEFT);
  EXPECT_EQ(BufferAttribute(11, 6), 0x1F);
  EXPECT_EQ(BufferAttribute(17, 9), EFI_BLACK) << "shadow 2 right, 1 down";
  EXPECT_EQ(BufferAttribute(12, 9), EFI_BLACK);
  DrawTextBox(97, 29, 10, 10);  // clipped at the screen's edges
  EXPECT_EQ(BufferChar(97, 29), BOXDRAW_DOWN_RIGHT);
}

TEST_F(TextScreenTest, DrawAlignedTextPlacesTextInItsRange) {
  // Alignment 0 centres, 1 puts the text on the left and 2 on the right. The range is 10 up to but
  // not including 20. Centring 3 characters in 10 leaves (10 - 3) / 2 = 3 blanks in front and 4
  // behind.
  struct Case {
    UINTN Alignment;
    const char16_t *Text;
    const char *Expected;  // columns 10..19
  } Cases[] = {
      {2, u"abc", "       abc"}, {0, u"abc", "   abc    "}, {1, u"abc", "abc       "},
      {0, u"abcdefghijklm", "abcdefghij"}, {2, u"abcdefghijkl", "abcdefghij"},
  };
  for (const Case &C : Cases) {
    ResetScreenBuffer();
    DrawAlignedText(10, 20, 0, C.Alignment, C.Text, 0);
    EXPECT_EQ(BufferRow(0).substr(10, 10), C.Expected) << C.Alignment << " " << host::ToAscii(C.Text);
  }
  // This looks at what the last case left in the buffer, so that case has to stay last. Its 12
  // characters start at column 10 and run on into columns 20 and 21.
  EXPECT_EQ(BufferRow(0).substr(20, 2), "kl") << "too long to right-align: drawn from the start, uncut";
}

std::string Wrap(const char16_t *Text, UINTN Columns, UINTN *Lines) {
  CHAR16 *Out = WrapStringToLines(Text, Columns, Lines);
  std::string Ascii = Out == nullptr ? "<null>" : host::ToAscii(Out);
  // The wrapped string is a pool allocation that the caller has to free, here after its text has
  // been copied.
  DxeFreePool(Out);
  for (char &C : Ascii) {
    C = C == 0x1B ? '^' : C;
  }
  return Ascii;
}

TEST_F(TextScreenTest, WrapStringToLinesBreaksAtBlanksAndLineEnds) {
  // The blank or line end at a break is dropped from the output. A line end at the very end of the
  // text starts no further line, so "line\r\n" counts as 1, while an empty text counts as 0.
  struct Case {
    const char16_t *Text;
    UINTN Columns;
    const char *Expected;
    UINTN Lines;
  } Cases[] = {
      {u"one two three", 20, "one two three", 1},
      {u"one two three", 8, "one two\nthree", 2},          // at the last blank that fits
      {u"one\r\ntwo\rthree\nfour", 20, "one\ntwo\nthree\nfour", 4},
      {u"abcdefghij", 4, "abcd\nefgh\nij", 3},             // no blank: after what fits
      {u"ab cdefghij", 4, "ab\ncdef\nghij", 3},
      {u"abc", 0, "a\nb\nc", 3},                           // always at least one character
      {u"\x4E2D\x6587", 1, "", 2},                       // a wide glyph wider than the line
      {u"\x1b[31mred red red", 8, "^[31mred red\n^[31mred", 2},  // the escape goes on
      {u"\x1b[31mred \x1b[32mgreen", 5, "^[31mred\n^[32mgreen", 2},  // unless the line has its own
      {u"line\r\n", 10, "line", 1},
      {u"", 10, "", 0},
  };
  for (const Case &C : Cases) {
    // The start value matches no case, so the empty text passes only if its 0 is really written.
    UINTN Lines = 99;
    std::string Out = Wrap(C.Text, C.Columns, &Lines);
    std::string Expected = C.Expected;
    for (char &Ch : Expected) {
      Ch = Ch == 0x1B ? '^' : Ch;
    }
    // Each glyph needs two columns where one is allowed. Every line still takes one character, so
    // the text gets through in 2 lines.
    if (C.Text[0] == 0x4E2D) {
      EXPECT_EQ(Lines, C.Lines);
      continue;  // non-ASCII output
    }
    EXPECT_EQ(Out, Expected) << host::ToAscii(C.Text) << " in " << C.Columns;
    EXPECT_EQ(Lines, C.Lines) << host::ToAscii(C.Text);
  }
}

TEST_F(TextScreenTest, RestoreTakesOnlyASavedCopyAndRewritesTheWholeScreen) {
  DrawTextString(0, 1, u"Saved", 0x1F);
  Synchronise();
  SCREEN_BUFFER *Copy = SaveTextScreen();
  ASSERT_NE(Copy, nullptr);
  EXPECT_EQ(Copy->Signature, (UINT32)SCREEN_SIGNATURE_SAVED);
  DrawTextString(0, 1, u"Popup", 0x4F);
  Synchronise();

  // The forged copy differs from the valid one in its signature alone, so that must be what gets
  // it refused.
  SCREEN_BUFFER Forged = *Copy;
  Forged.Signature = SCREEN_SIGNATURE_ACTIVE;
  RestoreTextScreen(&Forged);
  RestoreTextScreen(nullptr);
  EXPECT_EQ(BufferRow(1).substr(0, 5), "Popup") << "not a saved copy: ignored";

  RestoreTextScreen(Copy);
  // The restored screen must carry the active signature again, not the saved one that came with
  // the copy.
  EXPECT_EQ(ActiveScreen->Signature, (UINT32)SCREEN_SIGNATURE_ACTIVE);
  EXPECT_EQ(ConsoleRow(1).substr(0, 5), "Saved");
  // 31 * 100 - 1 = 3099 is every cell but the bottom right one. Synchronise() has just reset the
  // counters, so all of them were sent by the restore, although only a few cells differ.
  EXPECT_GE(Console().CharactersWritten(), 31u * 100 - 1) << "every cell written again";
}

TEST_F(TextScreenTest, ClearTextScreenBlanksTheBufferAndTheConsole) {
  DrawTextString(0, 0, u"Old", 0x4F);
  ClearTextScreen(0x1F);
  EXPECT_EQ(BufferChar(0, 0), u' ');
  EXPECT_EQ(BufferAttribute(0, 0), EFI_LIGHTGRAY) << "the attribute argument is not used";
  EXPECT_EQ(Console().Calls("ClearScreen"), 1);
  EXPECT_EQ(DirtyRowFirst, 0u);
  EXPECT_EQ(DirtyRowLast, 30u);
}

// ---- POST message area ------------------------------------------------------------------

TEST_F(TextScreenTest, PostMessagesFollowTheirLineEnds) {
  // TRUE ends the line after the text, so the cursor goes to column 0 of the next row. With FALSE,
  // as further down, it stays behind the last character and the next message continues there.
  ASSERT_EQ(DrawPostMessage(u"first\r\nsecond", TRUE), EFI_SUCCESS);
  EXPECT_EQ(BufferRow(0).substr(0, 6), "first ");
  EXPECT_EQ(BufferRow(1).substr(0, 6), "second");
  EXPECT_EQ(PostMessageArea.CursorRow, 2u);
  EXPECT_EQ(PostMessageArea.CursorColumn, 0u);

  ASSERT_EQ(DrawPostMessage(u"12345\rab", FALSE), EFI_SUCCESS);
  EXPECT_EQ(BufferRow(2).substr(0, 5), "ab345") << "a lone CR rewrites the row";
  EXPECT_EQ(PostMessageArea.CursorColumn, 2u);
  ASSERT_EQ(DrawPostMessage(u"cd", FALSE), EFI_SUCCESS);
  EXPECT_EQ(BufferRow(2).substr(0, 5), "abcd5") << "written on at the cursor";

  // The message area is 80 columns wide although the screen has 100. From column 78 two characters
  // fit, and the other five go on at column 0 of the next row.
  PostMessageArea.CursorColumn = 78;
  PostMessageArea.CursorRow = 5;
  ASSERT_EQ(DrawPostMessage(u"wrapped", TRUE), EFI_SUCCESS);
  EXPECT_EQ(BufferRow(5).substr(78, 2), "wr") << "cut at the area's right edge";
  EXPECT_EQ(BufferRow(6).substr(0, 5), "apped");
  EXPECT_EQ(DirtyRowFirst, (UINTN)NO_DIRTY_ROW) << "nothing flushed before the area is placed";
}

TEST_F(TextScreenTest, PostMessagesScrollTheAreaAtItsBottom) {
  // 25 messages fill rows 0 to 24 exactly. The cursor may then rest on row 25, below the bottom;
  // the scroll is put off until the next message needs a row.
  for (int Line = 0; Line <= 24; Line++) {
    std::u16string Text = u"line " + host::ToU16(std::to_string(Line));
    ASSERT_EQ(DrawPostMessage((const CHAR16 *)Text.c_str(), TRUE), EFI_SUCCESS);
  }
  EXPECT_EQ(BufferRow(24).substr(0, 7), "line 24");
  EXPECT_EQ(PostMessageArea.CursorRow, 25u);
  ASSERT_EQ(DrawPostMessage(u"line 25", TRUE), EFI_SUCCESS);
  EXPECT_EQ(BufferRow(0).substr(0, 7), "line 1 ") << "scrolled by one";
  EXPECT_EQ(BufferRow(24).substr(0, 7), "line 25");
  EXPECT_EQ(BufferRow(23).substr(0, 7), "line 24");
}

TEST_F(TextScreenTest, PlacingTheAreaBelowTheLogoDropsTheOldestRows) {
  for (int Line = 0; Line < 28; Line++) {
    std::u16string Text = u"m" + host::ToU16(std::to_string(Line));
    // With the bottom at 30 all 28 messages keep a row of their own instead of scrolling at row
    // 24.
    PostMessageArea.Bottom = 30;
    ASSERT_EQ(DrawPostMessage((const CHAR16 *)Text.c_str(), TRUE), EFI_SUCCESS);
  }
  ASSERT_EQ(PostMessageArea.CursorRow, 28u);
  PostMessageArea.Bottom = 24;
  // Rows 10 to 30 hold 21 messages, so the oldest 28 - 21 = 7 are dropped: m7 comes first on row
  // 10 and m27 ends on row 30.
  PlacePostMessageArea(10);
  EXPECT_EQ(PostMessageArea.Top, 10u);
  EXPECT_EQ(PostMessageArea.CursorRow, 31u) << "21 rows kept below the logo";
  EXPECT_EQ(BufferRow(10).substr(0, 3), "m7 ");
  EXPECT_EQ(BufferRow(30).substr(0, 3), "m27");
  EXPECT_EQ(BufferRow(0).substr(0, 3), "   ") << "the logo's rows are blank";
  EXPECT_EQ(ConsoleRow(30).substr(0, 3), "m27") << "placed rows are flushed";
  EXPECT_TRUE(PostMessageArea.Placed);

  PlacePostMessageArea(3);
  EXPECT_EQ(PostMessageArea.Top, 10u) << "placed once only";

  // The cursor is on row 31 while Bottom is 24 again, so the area first scrolls until the new
  // message can take row 24.
  ASSERT_EQ(DrawPostMessage(u"after", TRUE), EFI_SUCCESS);
  EXPECT_EQ(ConsoleRow(24).substr(0, 5), "after") << "placed: the message is flushed at once";
}

TEST_F(TextScreenTest, ALogoTallerThanTheScreenKeepsTheAreaOnIt) {
  DrawPostMessage(u"one", TRUE);
  // Row 40 does not exist, so the top is held at the last row, 30, and the message already drawn
  // moves there.
  PlacePostMessageArea(40);
  EXPECT_EQ(PostMessageArea.Top, 30u);
  EXPECT_EQ(PostMessageArea.CursorRow, 31u);
  EXPECT_EQ(BufferRow(30).substr(0, 3), "one");
}

TEST_F(TextScreenTest, ReflowKeepsTheRowsAboveTheCursorForANarrowerConsole) {
  DrawPostMessage(u"row zero", TRUE);
  DrawPostMessage(u"row one", TRUE);
  DrawTextString(90, 1, u"gone", 0x07);
  // This runs while TextScreenColumns still holds the old 100, and the test changes the size only
  // afterwards. The rows have to be packed anew: left in place, "row one" at index 100 would be
  // read as row 1, column 20 of an 80-column screen.
  ReflowTextScreen(80);
  TextScreenColumns = 80;
  TextScreenRows = 25;
  EXPECT_EQ(BufferRow(0).substr(0, 8), "row zero");
  EXPECT_EQ(BufferRow(1).substr(0, 7), "row one");
  EXPECT_EQ(BufferRow(2).substr(0, 4), "    ");
}

}  // namespace
