// String, pool and colour-escape helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/helpers/EngineHelpers.h"
#include "support/EngineTest.h"

namespace {

using testing_support::EngineTest;

TEST(StrToNumber, BasesAndSigns) {
  struct Case {
    const char16_t *Text;
    UINTN Base;
    INTN Expected;
  } Cases[] = {
      {u"123abc", 10, 123},
      {u"-12", 10, 0},  // base 10 takes no sign
      {u"-12", 32, -12},
      {u"12x", 32, 12},
      {u"-", 32, 0},
      {u"ff", 16, 0xFF},
      {u"1aG", 16, 0x1A},
      {u"DeadBeef", 16, 0xDEADBEEF},
      {u"ff", 10, 0},
      {u" 12", 10, 0},  // nothing is skipped before the digits
      {u"12", 8, 0},    // unsupported base
      {u"12", 0, 0},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(StrToNumber(C.Text, C.Base), C.Expected) << host::ToAscii(C.Text) << " base " << C.Base;
  }
  EXPECT_EQ(StrToNumber(nullptr, 10), 0);
}

class FormatTest : public EngineTest {};

TEST_F(FormatTest, FormatTwoDigits) {
  struct Case {
    UINT32 Number;
    const char16_t *Expected;
  } Cases[] = {{7, u"07"}, {0, u"00"}, {12, u"12"}, {123, u"123"}};
  for (const Case &C : Cases) {
    CHAR16 Buffer[10] = {};
    FormatTwoDigits(C.Number, Buffer);
    EXPECT_EQ(std::u16string(Buffer), C.Expected);
  }
}

TEST(StrCatS, AppendsWithinTheDestinationCapacity) {
  CHAR16 Buffer[8 + 1] = u"ab";
  Buffer[8] = u'#';  // sentinel past the capacity of 8
  EXPECT_EQ(StrCatS(Buffer, 8, u"cde"), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(Buffer), u"abcde");
  EXPECT_EQ(StrCatS(Buffer, 8, u"fghij"), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(std::u16string(Buffer), u"abcdefg") << "cut to capacity and terminated";
  EXPECT_EQ(Buffer[8], u'#');

  CHAR16 Unterminated[3] = {u'x', u'y', u'z'};
  EXPECT_EQ(StrCatS(Unterminated, 3, u"a"), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Unterminated[2], u'z');
  EXPECT_EQ(StrCatS(Buffer, 0, u"a"), EFI_INVALID_PARAMETER);
}

TEST(StrCat, AppendsWithoutBound) {
  CHAR16 Buffer[16] = u"Boot";
  EXPECT_EQ(StrCat(Buffer, u"0001"), Buffer);
  EXPECT_EQ(std::u16string(Buffer), u"Boot0001");
}

TEST(StrnCmp, ComparesAtMostNCharacters) {
  EXPECT_EQ(StrnCmp(u"abcX", u"abcY", 3), 0);
  EXPECT_LT(StrnCmp(u"abcX", u"abcY", 4), 0);
  EXPECT_GT(StrnCmp(u"b", u"a", 1), 0);
  EXPECT_LT(StrnCmp(u"ab", u"abc", 5), 0) << "a shorter string ends the comparison";
  EXPECT_EQ(StrnCmp(u"ab", u"ab", 5), 0);
  EXPECT_EQ(StrnCmp(u"x", u"y", 0), 0);
}

TEST(StrStr, FindsTheFirstOccurrence) {
  const CHAR16 *Text = u"abcabc";
  EXPECT_EQ(StrStr(Text, u"ca"), Text + 2);
  EXPECT_EQ(StrStr(Text, u"bc"), Text + 1);
  EXPECT_EQ(StrStr(Text, u""), Text);
  EXPECT_EQ(StrStr(Text, u"abcabcd"), nullptr);
  EXPECT_EQ(StrStr(u"", u"a"), nullptr);
  EXPECT_EQ(StrStr(Text, nullptr), nullptr);
}

class PoolHelpersTest : public EngineTest {};

TEST_F(PoolHelpersTest, CopiesAndConversions) {
  CHAR16 *Copy = StrDuplicate(u"Setup");
  ASSERT_NE(Copy, nullptr);
  EXPECT_EQ(std::u16string(Copy), u"Setup");
  FreePoolAndNull(&Copy);
  EXPECT_EQ(Copy, nullptr);
  EXPECT_EQ(StrDuplicate(nullptr), nullptr);

  CHAR8 *Ascii = AsciiStrDuplicate("en-US");
  ASSERT_NE(Ascii, nullptr);
  EXPECT_STREQ(Ascii, "en-US");
  FreePoolAndNull(&Ascii);

  CHAR16 *Wide = AsciiToUnicodeAlloc("A\xE9");
  ASSERT_NE(Wide, nullptr);
  EXPECT_EQ(std::u16string(Wide), u"A\x00E9") << "bytes are widened unsigned";
  FreePoolAndNull(&Wide);

  CHAR8 *Narrow = UnicodeToAsciiAlloc(u"B\x0141");
  ASSERT_NE(Narrow, nullptr);
  EXPECT_STREQ(Narrow, "BA") << "the low byte of each character is kept";
  FreePoolAndNull(&Narrow);
}

TEST_F(PoolHelpersTest, FreeHelpersClearTheHolder) {
  VOID *Empty = nullptr;
  EXPECT_EQ(FreePoolAndNull(&Empty), EFI_SUCCESS);
  ZeroAndFreeString(nullptr);
  CHAR16 *NoText = nullptr;
  ZeroAndFreeString(&NoText);

  CHAR16 *Password = StrDuplicate(u"secret");
  ASSERT_NE(Password, nullptr);
  ZeroAndFreeString(&Password);
  EXPECT_EQ(Password, nullptr);
  // Balanced pool (checked at TearDown) proves the texts were freed.
}

TEST_F(PoolHelpersTest, ReallocateZeroPoolCopiesAndZeroFills) {
  UINT8 *Buffer = (UINT8 *)ReallocateZeroPool(nullptr, 0, 4);
  ASSERT_NE(Buffer, nullptr);
  memcpy(Buffer, "\x01\x02\x03\x04", 4);

  UINT8 *Grown = (UINT8 *)ReallocateZeroPool(Buffer, 4, 8);
  ASSERT_NE(Grown, nullptr);
  EXPECT_FALSE(Fw().pool().IsLive(Buffer)) << "old buffer freed";
  EXPECT_EQ(std::string((char *)Grown, 8), std::string("\x01\x02\x03\x04\0\0\0\0", 8));

  UINT8 *Shrunk = (UINT8 *)ReallocateZeroPool(Grown, 8, 2);
  ASSERT_NE(Shrunk, nullptr);
  EXPECT_EQ(Shrunk[0], 0x01);
  EXPECT_EQ(Shrunk[1], 0x02);
  FreePoolAndNull(&Shrunk);
}

TEST_F(PoolHelpersTest, ReallocateZeroPoolKeepsTheOldBufferOnFailure) {
  UINT8 *Buffer = (UINT8 *)ReallocateZeroPool(nullptr, 0, 4);
  ASSERT_NE(Buffer, nullptr);
  Buffer[0] = 0x5A;
  Fw().pool().FailWhen([](EFI_MEMORY_TYPE, size_t Size, uint64_t) { return Size == 64; });
  EXPECT_EQ(ReallocateZeroPool(Buffer, 4, 64), nullptr);
  Fw().pool().FailWhen(nullptr);
  ASSERT_TRUE(Fw().pool().IsLive(Buffer));
  EXPECT_EQ(Buffer[0], 0x5A);
  FreePoolAndNull(&Buffer);
}

class EscapeTest : public EngineTest {
 protected:
  std::u16string Strip(const CHAR16 *Text) {
    CHAR16 *Stripped = StripEscapeSequences(Text);
    std::u16string Result = Stripped != nullptr ? std::u16string(Stripped) : u"<null>";
    FreePoolAndNull(&Stripped);
    return Result;
  }
};

TEST_F(EscapeTest, StripRemovesEveryEscape) {
  struct Case {
    const char16_t *Text;
    const char16_t *Expected;
  } Cases[] = {
      {u"\x1b[1;33;44mYes\x1b[0m no", u"Yes no"},
      {u"\x1b[1m\x1b[2mX", u"X"},     // adjacent escapes
      {u"A\x1b[0m", u"A"},            // escape ending the text
      {u"\x1b[0m", u""},
      {u"\\x1b[31mRed", u"Red"},      // the escape written as text
      {u"a\\x1b[1m\x1b[2mb", u"ab"},  // both forms, adjacent
      {u"A\x1b[12", u"A\x1b[12"},     // no closing 'm': plain text
      {u"\\x1c[1mB", u"\\x1c[1mB"},
      {u"plain", u"plain"},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(Strip(C.Text), C.Expected) << host::ToAscii(C.Text);
  }
  EXPECT_EQ(StripEscapeSequences(nullptr), nullptr);
}

TEST_F(EscapeTest, SaveLastColorEscapeKeepsTheLastOne) {
  CHAR16 Escape[COLOR_ESCAPE_BUFFER_SIZE / sizeof(CHAR16)];
  memset(Escape, 0xAB, sizeof(Escape));
  EXPECT_EQ(SaveLastColorEscape(u"\x1b[1;31mred\x1b[1;33;44m yellow", Escape), 10u);
  EXPECT_EQ(std::u16string(Escape), u"\x1b[1;33;44m");
  for (UINTN Index = 10; Index < ARRAY_SIZE(Escape); Index++) {
    EXPECT_EQ(Escape[Index], 0) << "buffer zeroed first";
  }

  EXPECT_EQ(SaveLastColorEscape(u"no escape", Escape), 0u);
  EXPECT_EQ(Escape[0], 0);

  // Longer than the 24-byte buffer: not kept rather than overrun.
  EXPECT_EQ(SaveLastColorEscape(u"\x1b[1m\x1b[111;222;333;44m", Escape), 0u);
  EXPECT_EQ(Escape[0], 0);
}

}  // namespace
