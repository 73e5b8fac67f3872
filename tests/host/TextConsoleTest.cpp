// The text console through the system table's ConOut.
#include "host/console/TextConsole.h"
#include "host/tables/Tables.h"
#include "protocol/DevicePath.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

class TextConsoleTest : public PlatformTest {
 protected:
  // ConOut is read from the system table on each call, so the tests go through the pointer a
  // driver would use, and Out() turns null once the output is uninstalled.
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out() { return St()->ConOut; }
  host::TextConsole &Console() { return Fw().console(); }
  EFI_STATUS Write(const char16_t *Text) { return Out()->OutputString(Out(), Text); }
  // The parameter hides the method of the same name, which is why the overload below has to call
  // it through this->. The text is converted to ASCII so that it can be compared with plain
  // literals.
  std::string Row(UINTN Row) { return host::ToAscii(Console().RowText(Row)); }
  // The first Count characters of a row.
  std::string Row(UINTN Row, size_t Count) { return this->Row(Row).substr(0, Count); }
};

TEST_F(TextConsoleTest, InstallsOnAHandleWithADevicePathAsConOutAndStdErr) {
  ASSERT_NE(Out(), nullptr);
  EXPECT_EQ(Out(), Console().Output());
  EXPECT_EQ(St()->ConsoleOutHandle, Console().OutputHandle());
  EXPECT_EQ(St()->StdErr, Out());
  EXPECT_EQ(St()->StandardErrorHandle, Console().OutputHandle());
  EXPECT_TRUE(Fw().tables().CrcsValid());

  void *Interface = nullptr;
  ASSERT_EQ(Bs()->HandleProtocol(St()->ConsoleOutHandle, &gEfiSimpleTextOutProtocolGuid, &Interface), EFI_SUCCESS);
  EXPECT_EQ(Interface, Out());
  // The path is one vendor hardware node followed by the end node. The step to the next node uses
  // the node's length, so a wrong length would also make the end check fail.
  EFI_DEVICE_PATH_PROTOCOL *Path = nullptr;
  ASSERT_EQ(Bs()->HandleProtocol(St()->ConsoleOutHandle, &gEfiDevicePathProtocolGuid, (void **)&Path), EFI_SUCCESS);
  EXPECT_EQ(DevicePathType(Path), HARDWARE_DEVICE_PATH);
  EXPECT_EQ(DevicePathSubType(Path), HW_VENDOR_DP);
  EXPECT_EQ(DevicePathNodeLength(Path), sizeof(VENDOR_DEVICE_PATH));
  EXPECT_TRUE(IsDevicePathEnd(NextDevicePathNode(Path)));

  // Uninstalling must clear the pointers in the system table, so that nobody calls a removed
  // protocol, and must renew the CRC after doing so.
  Console().UninstallOutput();
  EXPECT_EQ(St()->ConOut, nullptr);
  EXPECT_EQ(St()->StdErr, nullptr);
  EXPECT_TRUE(Fw().tables().CrcsValid());
}

TEST_F(TextConsoleTest, ModeTableAnswersSizesAndRefusesInvalidOrUnknownModes) {
  // MaxMode is 3 because the invalid mode 1 keeps its number; mode 3 is the first one beyond the
  // table. Sizes are compared only for modes that exist, so the zeros in the refused rows are just
  // fillers.
  struct Case {
    UINTN Mode;
    EFI_STATUS Status;
    UINTN Columns;
    UINTN Rows;
  } Cases[] = {
      {0, EFI_SUCCESS, 80, 25},
      {1, EFI_UNSUPPORTED, 0, 0},  // 80 x 50, marked invalid
      {2, EFI_SUCCESS, 100, 31},
      {3, EFI_UNSUPPORTED, 0, 0},
  };
  EXPECT_EQ(Out()->Mode->MaxMode, 3);
  for (const Case &C : Cases) {
    UINTN Columns = 0;
    UINTN Rows = 0;
    EXPECT_EQ(Out()->QueryMode(Out(), C.Mode, &Columns, &Rows), C.Status) << "mode " << C.Mode;
    if (C.Status == EFI_SUCCESS) {
      EXPECT_EQ(Columns, C.Columns) << "mode " << C.Mode;
      EXPECT_EQ(Rows, C.Rows) << "mode " << C.Mode;
    }
  }
  EXPECT_EQ(Out()->SetMode(Out(), 1), EFI_UNSUPPORTED);
  EXPECT_EQ(Out()->SetMode(Out(), 3), EFI_UNSUPPORTED);
  // Both refused calls leave the console in mode 0.
  EXPECT_EQ(Out()->Mode->Mode, 0);
}

TEST_F(TextConsoleTest, SetModeResizesAndClearsTheScreen) {
  // The attribute is set first so that the check on the far corner can show that the new grid is
  // blanked in the current colours and not in the default ones. The text moves the cursor, which
  // gives the return to 0,0 a meaning.
  Out()->SetAttribute(Out(), EFI_TEXT_ATTR(EFI_WHITE, EFI_BLUE));
  Write(u"text");
  ASSERT_EQ(Out()->SetMode(Out(), 2), EFI_SUCCESS);
  EXPECT_EQ(Out()->Mode->Mode, 2);
  EXPECT_EQ(Console().Columns(), 100u);
  EXPECT_EQ(Console().Rows(), 31u);
  EXPECT_EQ(Out()->Mode->CursorColumn, 0);
  EXPECT_EQ(Out()->Mode->CursorRow, 0);
  EXPECT_FALSE(Console().Contains("text"));
  EXPECT_EQ(Console().Cell(99, 30), (host::TextCell{u' ', EFI_TEXT_ATTR(EFI_WHITE, EFI_BLUE)}));
  // Column 99 and row 30 are the last cell of a 100 x 31 screen. The same position is refused in
  // mode 0, so success shows that the limits follow the mode.
  EXPECT_EQ(Out()->SetCursorPosition(Out(), 99, 30), EFI_SUCCESS);
}

TEST_F(TextConsoleTest, SetModesReplacesTheTable) {
  // The new list has two entries, so mode 1, refused before, now answers with 132 columns, while
  // mode 2 is no longer there.
  Console().SetModes({{80, 25}, {132, 43}});
  EXPECT_EQ(Out()->Mode->MaxMode, 2);
  UINTN Columns = 0;
  UINTN Rows = 0;
  EXPECT_EQ(Out()->QueryMode(Out(), 1, &Columns, &Rows), EFI_SUCCESS);
  EXPECT_EQ(Columns, 132u);
  EXPECT_EQ(Out()->QueryMode(Out(), 2, &Columns, &Rows), EFI_UNSUPPORTED);
}

TEST_F(TextConsoleTest, WritesWithTheCurrentAttributeAndKeepsTheModeRecord) {
  EXPECT_EQ(Out()->Mode->Attribute, EFI_LIGHTGRAY);
  ASSERT_EQ(Out()->SetAttribute(Out(), EFI_TEXT_ATTR(EFI_YELLOW, EFI_RED)), EFI_SUCCESS);
  // An attribute has four bits of foreground and three of background, so 0x80 is out of range. The
  // refused call must leave yellow on red in place.
  EXPECT_EQ(Out()->SetAttribute(Out(), 0x80), EFI_UNSUPPORTED);
  EXPECT_EQ(Out()->Mode->Attribute, EFI_TEXT_ATTR(EFI_YELLOW, EFI_RED));
  ASSERT_EQ(Out()->SetCursorPosition(Out(), 10, 3), EFI_SUCCESS);
  EXPECT_EQ(Write(u"Hi"), EFI_SUCCESS);

  EXPECT_EQ(Console().Cell(10, 3), (host::TextCell{u'H', EFI_TEXT_ATTR(EFI_YELLOW, EFI_RED)}));
  EXPECT_EQ(Console().Cell(11, 3), (host::TextCell{u'i', EFI_TEXT_ATTR(EFI_YELLOW, EFI_RED)}));
  // The cell behind the text keeps its old colour: an attribute applies to what is written later
  // and does not recolour the screen.
  EXPECT_EQ(Console().Cell(12, 3), (host::TextCell{u' ', EFI_LIGHTGRAY}));
  EXPECT_EQ(Out()->Mode->CursorColumn, 12);
  EXPECT_EQ(Out()->Mode->CursorRow, 3);
  EXPECT_EQ(Console().Calls("OutputString"), 1);
  // The refused call is counted too, so Calls() tells how often a service was called and not how
  // often it succeeded.
  EXPECT_EQ(Console().Calls("SetAttribute"), 2);
  EXPECT_EQ(Console().CharactersWritten(), 2u);
}

TEST_F(TextConsoleTest, CarriageReturnLineFeedAndBackspaceMoveTheCursor) {
  // The backspace puts the cursor back on the c, which X then replaces. On the next row the
  // carriage return goes to column 0 without erasing, so L replaces only the l and "ine" stays;
  // the cursor ends at column 1.
  Write(u"abc\bX\r\nline\rL");
  EXPECT_EQ(Row(0, 4), "abX ");
  EXPECT_EQ(Row(1, 5), "Line ");
  EXPECT_EQ(Out()->Mode->CursorColumn, 1);
  EXPECT_EQ(Out()->Mode->CursorRow, 1);
  Write(u"\r\b");  // backspace at column 0 stays there
  EXPECT_EQ(Out()->Mode->CursorColumn, 0);
}

TEST_F(TextConsoleTest, WrapsAtTheRowEnd) {
  // Of 80 columns only 78 and 79 are left, so A and B fit and C and D start the next row, with the
  // cursor behind them at column 2.
  Out()->SetCursorPosition(Out(), 78, 0);
  Write(u"ABCD");
  EXPECT_EQ(Row(0).substr(78), "AB");
  EXPECT_EQ(Row(1, 3), "CD ");
  EXPECT_EQ(Out()->Mode->CursorColumn, 2);
  EXPECT_EQ(Out()->Mode->CursorRow, 1);
}

TEST_F(TextConsoleTest, ScrollsAtTheBottom) {
  Write(u"top");
  Out()->SetCursorPosition(Out(), 0, 24);
  Out()->SetAttribute(Out(), EFI_TEXT_ATTR(EFI_WHITE, EFI_GREEN));
  // X is on the last row when the line feed comes, so the grid moves up: "top" drops off row 0, X
  // lands on row 23 and Y is written to the new row 24.
  Write(u"X\r\nY");
  EXPECT_FALSE(Console().Contains("top"));
  EXPECT_EQ(Row(23, 1), "X");
  EXPECT_EQ(Row(24, 2), "Y ");
  EXPECT_EQ(Console().Cell(5, 24).Attribute, EFI_TEXT_ATTR(EFI_WHITE, EFI_GREEN));  // new row blanked so
  EXPECT_EQ(Out()->Mode->CursorRow, 24);

  // Writing the very last cell wraps and scrolls at once.
  Out()->SetCursorPosition(Out(), 79, 24);
  Write(u"Z");
  // Z was written at row 24 and is found at row 23, together with the Y from before. The scroll
  // comes with the character that fills the last cell and does not wait for the next one.
  EXPECT_EQ(Console().Cell(79, 23).Char, u'Z');
  EXPECT_EQ(Row(23, 1), "Y");
  EXPECT_EQ(Out()->Mode->CursorColumn, 0);
  EXPECT_EQ(Out()->Mode->CursorRow, 24);
}

TEST_F(TextConsoleTest, WideCharactersTakeTwoCells) {
  // WIDE_CHAR and NARROW_CHAR switch the width and take no cell themselves. Two wide characters
  // use cells 0 to 3 and the a uses cell 4, so the cursor ends at column 5.
  const char16_t Text[] = {WIDE_CHAR, 0x4E2D, 0x6587, NARROW_CHAR, u'a', 0};
  EXPECT_EQ(Write(Text), EFI_SUCCESS);
  EXPECT_EQ(Console().Cell(0, 0).Char, 0x4E2D);
  EXPECT_EQ(Console().Cell(1, 0).Char, 0);  // placeholder
  EXPECT_EQ(Console().Cell(2, 0).Char, 0x6587);
  EXPECT_EQ(Console().Cell(4, 0).Char, u'a');
  EXPECT_EQ(Out()->Mode->CursorColumn, 5);
  // RowText leaves out the placeholders, so five cells give three characters. Positions in its
  // text therefore match columns only in rows without wide characters.
  EXPECT_EQ(Console().RowText(0).substr(0, 3), (std::u16string{0x4E2D, 0x6587, u'a'}));

  // A wide character that does not fit at the row end goes to the next row.
  Out()->SetCursorPosition(Out(), 79, 2);
  const char16_t Late[] = {WIDE_CHAR, 0x4E2D, 0};
  EXPECT_EQ(Write(Late), EFI_SUCCESS);
  // One cell is left at column 79 and the character needs two. The cell stays blank and the
  // character takes columns 0 and 1 of row 3.
  EXPECT_EQ(Console().Cell(79, 2).Char, u' ');
  EXPECT_EQ(Console().Cell(0, 3).Char, 0x4E2D);
  // Wide stays on into the next call, until NARROW_CHAR.
  const char16_t Again[] = {0x6587, NARROW_CHAR, u'n', 0};
  Write(Again);
  // This text has no WIDE_CHAR of its own, yet the character takes columns 2 and 3, so n lands in
  // column 4.
  EXPECT_EQ(Console().Cell(2, 3).Char, 0x6587);
  EXPECT_EQ(Console().Cell(4, 3).Char, u'n');
  EXPECT_EQ(Out()->Mode->CursorColumn, 5);

  // Overwriting half of a wide glyph blanks the other half.
  Out()->SetCursorPosition(Out(), 1, 0);
  // Column 1 is the second half of the first character, so its first half in column 0 has to go.
  // Writing to column 2 below tests the other direction, where the second half in column 3 is
  // blanked.
  Write(u"b");
  EXPECT_EQ(Console().Cell(0, 0).Char, u' ');
  EXPECT_EQ(Console().Cell(1, 0).Char, u'b');
  Out()->SetCursorPosition(Out(), 2, 0);
  Write(u"c");
  EXPECT_EQ(Console().Cell(3, 0).Char, u' ');
}

TEST_F(TextConsoleTest, UnknownGlyphsWarnAndTheRestIsShown) {
  struct Case {
    const char *Name;
    std::u16string Text;
  } Cases[] = {
      {"control character", u"A\x01" u"B"},
      {"tab", u"A\tB"},
      {"high surrogate", std::u16string(u"A") + (char16_t)0xD800 + u"B"},
      {"low surrogate", std::u16string(u"A") + (char16_t)0xDFFF + u"B"},
  };
  for (const Case &C : Cases) {
    // Clearing brings the cursor home and removes the last case's "AB", which could otherwise hide
    // a missing character.
    Out()->ClearScreen(Out());
    EXPECT_EQ(Write(C.Text.c_str()), EFI_WARN_UNKNOWN_GLYPH) << C.Name;
    // An unknown character takes no cell, so B stands directly behind A. The write only warns
    // about it, while TestString refuses the same text as a whole.
    EXPECT_EQ(Row(0, 3), "AB ") << C.Name;
    EXPECT_EQ(Out()->TestString(Out(), C.Text.c_str()), EFI_UNSUPPORTED) << C.Name;
  }
  // Cursor controls and the two width switches count as displayable here, just like the wide
  // character and the line-drawing character 0x2500.
  const char16_t Shown[] = {u'a', u'\r', u'\n', u'\b', WIDE_CHAR, 0x4E2D, NARROW_CHAR, 0x2500, 0};
  EXPECT_EQ(Out()->TestString(Out(), Shown), EFI_SUCCESS);
}

TEST_F(TextConsoleTest, CursorOutsideTheModeIsRefused) {
  // The limits are those of mode 0, 80 x 25, so 79,24 is the last valid position. 99,30 would be
  // valid in mode 2 but is refused here.
  struct Case {
    UINTN Column;
    UINTN Row;
    EFI_STATUS Status;
  } Cases[] = {
      {0, 0, EFI_SUCCESS}, {79, 24, EFI_SUCCESS}, {80, 0, EFI_UNSUPPORTED},
      {0, 25, EFI_UNSUPPORTED}, {99, 30, EFI_UNSUPPORTED},
  };
  for (const Case &C : Cases) {
    // The cursor first goes to 5,5, a column that no case uses. A refused call must leave it at 5,
    // and an accepted one must move it to 0 or 79.
    Out()->SetCursorPosition(Out(), 5, 5);
    EXPECT_EQ(Out()->SetCursorPosition(Out(), C.Column, C.Row), C.Status) << C.Column << "," << C.Row;
    UINTN Expected = C.Status == EFI_SUCCESS ? C.Column : 5;
    EXPECT_EQ((UINTN)Out()->Mode->CursorColumn, Expected);
  }
}

TEST_F(TextConsoleTest, ClearScreenAndResetBlankTheGrid) {
  // Mode and colour are both moved away from their defaults, so that the checks after Reset can
  // show that it restores them.
  Out()->SetMode(Out(), 2);
  Out()->SetAttribute(Out(), EFI_TEXT_ATTR(EFI_LIGHTGRAY, EFI_BLUE));
  Write(u"text");
  ASSERT_EQ(Out()->ClearScreen(Out()), EFI_SUCCESS);
  // ClearScreen blanks with the current attribute and keeps the mode, whereas Reset below goes
  // back to mode 0, light gray and 80 columns before its blank cells are checked.
  EXPECT_EQ(Console().Cell(0, 0), (host::TextCell{u' ', EFI_TEXT_ATTR(EFI_LIGHTGRAY, EFI_BLUE)}));
  EXPECT_EQ(Out()->Mode->CursorColumn, 0);
  EXPECT_EQ(Out()->Mode->CursorRow, 0);

  Out()->EnableCursor(Out(), FALSE);
  EXPECT_FALSE(Out()->Mode->CursorVisible);
  Write(u"more");
  ASSERT_EQ(Out()->Reset(Out(), FALSE), EFI_SUCCESS);
  EXPECT_EQ(Out()->Mode->Mode, 0);
  EXPECT_EQ(Out()->Mode->Attribute, EFI_LIGHTGRAY);
  EXPECT_EQ(Console().Columns(), 80u);
  EXPECT_EQ(Console().Cell(0, 0), (host::TextCell{u' ', EFI_LIGHTGRAY}));
  EXPECT_FALSE(Console().Contains("more"));
}

}  // namespace
