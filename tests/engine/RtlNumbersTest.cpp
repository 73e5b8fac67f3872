// Number conversions: DxeItoa's reversed digits and DxeStrToInt's reading,
// saturation and end position.
#include <gtest/gtest.h>

#include <string>

#include "engine/rtl/Rtl.h"
#include "host/core/Firmware.h"

namespace {

struct ItoaCase {
  INT64 Value;
  UINTN Base;
  BOOLEAN Is64Bit;
  std::u16string Expected;  // as read from the returned pointer backwards
};

void PrintTo(const ItoaCase &Case, std::ostream *Out) {
  *Out << Case.Value << " base " << Case.Base << (Case.Is64Bit ? " 64-bit" : " 32-bit");
}

class ItoaDigits : public ::testing::TestWithParam<ItoaCase> {};

TEST_P(ItoaDigits, WritesLeastSignificantFirstAndReturnsTheLastCharacter) {
  const ItoaCase &Case = GetParam();
  CHAR16 Buffer[24];
  CHAR16 *Last = DxeItoa(Case.Value, Buffer, Case.Base, Case.Is64Bit);

  ASSERT_GE(Last, Buffer);
  EXPECT_EQ(Last[1], 0) << "terminated right after the last character";
  std::u16string Read;
  for (CHAR16 *Cursor = Last; Cursor >= Buffer; Cursor--) {
    Read += *Cursor;
  }
  EXPECT_EQ(Read, Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(Numbers, ItoaDigits,
                         ::testing::Values(ItoaCase{0, 10, FALSE, u"0"}, ItoaCase{0, 16, TRUE, u"0"},
                                           ItoaCase{1234, 10, FALSE, u"1234"}, ItoaCase{-1234, 10, FALSE, u"-1234"},
                                           ItoaCase{-1234, 10, TRUE, u"-1234"},
                                           ItoaCase{INT64_MIN, 10, TRUE, u"-9223372036854775808"},
                                           ItoaCase{INT64_MAX, 10, TRUE, u"9223372036854775807"},
                                           ItoaCase{0xABCDEF, 16, FALSE, u"abcdef"},
                                           ItoaCase{-1, 16, TRUE, u"ffffffffffffffff"},
                                           ItoaCase{-1, 16, FALSE, u"ffffffff"},
                                           ItoaCase{-16, 16, FALSE, u"fffffff0"},
                                           ItoaCase{0x123456789LL, 16, FALSE, u"123456789"}));

struct StrToIntCase {
  const CHAR16 *Text;
  INT32 Expected;
  UINTN EndOffset;
};

void PrintTo(const StrToIntCase &Case, std::ostream *Out) { *Out << '"' << host::ToAscii(Case.Text) << '"'; }

class StrToIntReading : public ::testing::TestWithParam<StrToIntCase> {};

TEST_P(StrToIntReading, ReadsValueAndStopsAtFirstUnusedCharacter) {
  const StrToIntCase &Case = GetParam();
  const CHAR16 *End = NULL;
  EXPECT_EQ(DxeStrToInt(Case.Text, &End), Case.Expected);
  EXPECT_EQ((UINTN)(End - Case.Text), Case.EndOffset);
}

INSTANTIATE_TEST_SUITE_P(Numbers, StrToIntReading,
                         ::testing::Values(StrToIntCase{u"  -123x", -123, 6},
                                           StrToIntCase{u"12345678901", 0x7FFFFFFF, 11},
                                           StrToIntCase{u"-99999999999", INT32_MIN, 12},
                                           StrToIntCase{u"2147483647", 2147483647, 10},
                                           StrToIntCase{u"2147483648", 0x7FFFFFFF, 10},
                                           StrToIntCase{u"-2147483648", INT32_MIN, 11},
                                           StrToIntCase{u"-2147483649", INT32_MIN, 11},
                                           StrToIntCase{u"\t+42 ", 42, 4},
                                           StrToIntCase{u"-+7", -7, 3},
                                           StrToIntCase{u"+-7", 0, 1},
                                           StrToIntCase{u"0x10", 0, 1},
                                           StrToIntCase{u"12ab", 12, 2},
                                           StrToIntCase{u"abc", 0, 0},
                                           StrToIntCase{u"", 0, 0},
                                           StrToIntCase{u"   ", 0, 3}));

TEST(StrToIntReading, EndPointerIsOptional) { EXPECT_EQ(DxeStrToInt(u"88", NULL), 88); }

}  // namespace
