/*
 * Puts the text screen into the same state before each test and releases it afterwards. SetUp()
 * chooses the console mode and sets the matching size before the buffers are allocated, then
 * synchronises, so a test starts with equal buffers and zeroed counters.
 */
#include "text/TextScreenFixture.h"

#include "engine/rtl/Rtl.h"

namespace testing_support {

void TextScreenTest::SetUp() {
  EngineTest::SetUp();
  ForgetEngineHii();
  ASSERT_EQ(St()->ConOut->SetMode(St()->ConOut, 2), EFI_SUCCESS);
  TextScreenRows = 31;
  TextScreenColumns = 100;
  DirtyRowFirst = NO_DIRTY_ROW;
  DirtyRowLast = NO_DIRTY_ROW;
  PostMessageArea = {0, 0, 24, 80, 0, 0, 0};
  ASSERT_EQ(AllocateScreenBuffers(EFI_LIGHTGRAY), EFI_SUCCESS);
  Synchronise();
}

void TextScreenTest::TearDown() {
  FreeScreenBuffers();
  ReleaseHiiStringCaches();
  EngineTest::TearDown();
}

std::string TextScreenTest::ConsoleRow(UINTN Row) { return host::ToAscii(Console().RowText(Row)); }

std::string TextScreenTest::BufferRow(UINTN Row) {
  std::string Text;
  for (UINTN Column = 0; Column < TextScreenColumns; Column++) {
    CHAR16 C = BufferChar(Column, Row);
    Text.push_back(C >= 0x20 && C < 0x7F ? (char)C : '?');
  }
  return Text;
}

void TextScreenTest::Synchronise() {
  MarkAllTextRowsDirty();
  FlushScreenBuffer();
  // Resetting comes last, so the flush just made is not counted in the test.
  Console().ResetCounters();
}

}  // namespace testing_support
