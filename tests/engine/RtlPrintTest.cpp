// The formatter's print rules, as a table of formats and the text each
// produces.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/rtl/Rtl.h"

namespace {

constexpr CHAR16 kCanary = 0xAAAA;
constexpr UINTN kBufferChars = 64;

const EFI_GUID kSampleGuid = {0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};

UINT64 Arg(const void *Pointer) { return (UINT64)(UINTN)Pointer; }

struct PrintCase {
  const char *What;
  const CHAR16 *Format;
  UINTN Size;  // characters, terminator included; 0 for no limit
  UINT64 Args[6];
  std::u16string Expected;
};

void PrintTo(const PrintCase &Case, std::ostream *Out) { *Out << Case.What; }

class PrintRules : public ::testing::TestWithParam<PrintCase> {};

// Every argument is passed as a full 64-bit slot, so the rules about which
// half of a slot counts are visible.  The buffer is larger than Size and
// filled with a canary: nothing may be written past the room given.
TEST_P(PrintRules, ProducesTextWithinTheRoomGiven) {
  const PrintCase &Case = GetParam();
  CHAR16 Buffer[kBufferChars];
  for (CHAR16 &Char : Buffer) {
    Char = kCanary;
  }
  INTN Written = UnicodeSPrint(Buffer, Case.Size, Case.Format, Case.Args[0], Case.Args[1], Case.Args[2],
                                Case.Args[3], Case.Args[4], Case.Args[5]);

  EXPECT_EQ(std::u16string(Buffer), Case.Expected);
  EXPECT_EQ(Written, (INTN)Case.Expected.size());
  UINTN Room = Case.Size != 0 ? Case.Size : Case.Expected.size() + 1;
  for (UINTN Index = Room; Index < kBufferChars; Index++) {
    ASSERT_EQ(Buffer[Index], kCanary) << "written past the room at " << Index;
  }
}

const UINT64 kMinusOne = ~0ULL;

INSTANTIATE_TEST_SUITE_P(
    Formatter, PrintRules,
    ::testing::Values(
        PrintCase{"boot option name", u"Boot%04X", 0, {26}, u"Boot001A"},
        PrintCase{"blank padded width", u"%d.%3dV", 0, {1, 5}, u"1.  5V"},
        PrintCase{"date and time", u"%02d/%02d/%d %02d:%02d", 0, {3, 7, 2020, 9, 5}, u"03/07/2020 09:05"},
        PrintCase{"unknown conversion consumes no argument", u"%y%d", 0, {7}, u"y7"},
        PrintCase{"unknown conversion keeps a star width", u"%*y%d", 0, {9}, u"y9"},
        PrintCase{"l before a non-integer letter", u"%lp%ls%d", 0, {7}, u"ps7"},
        PrintCase{"64-bit hex", u"%lx", 0, {0xFFFFFFFF00000000ULL}, u"ffffffff00000000"},
        PrintCase{"32-bit hex takes the low half", u"%x", 0, {0xFFFFFFFF00000000ULL}, u"0"},
        PrintCase{"64-bit upper hex of -1", u"%lX", 0, {kMinusOne}, u"FFFFFFFFFFFFFFFF"},
        PrintCase{"32-bit upper hex of -1", u"%X", 0, {kMinusOne}, u"FFFFFFFF"},
        PrintCase{"64-bit decimal of -1", u"%ld", 0, {kMinusOne}, u"-1"},
        PrintCase{"32-bit decimal is signed", u"%d", 0, {0xFFFFFFFFULL}, u"-1"},
        PrintCase{"32-bit decimal ignores the upper half", u"%i", 0, {0x700000005ULL}, u"5"},
        PrintCase{"64-bit decimal minimum", u"%ld", 0, {0x8000000000000000ULL}, u"-9223372036854775808"},
        PrintCase{"zero pad goes before the sign", u"%05d", 0, {(UINT64)-42}, u"00-42"},
        PrintCase{"blank pad goes before the sign", u"%5d", 0, {(UINT64)-42}, u"  -42"},
        PrintCase{"star width", u"%*d|%0*x", 0, {5, 42, 4, 0xAB}, u"   42|00ab"},
        PrintCase{"negative star width is no width", u"%*d", 0, {(UINT64)-5, 42}, u"42"},
        PrintCase{"sign in the width is no width", u"%-5d|%+5d|%0-3x", 0, {3, 4, 0xA}, u"3|4|a"},
        PrintCase{"pointer is 64-bit upper hex", u"%p", 0, {0xFFFFFFFF0000ABCDULL}, u"FFFFFFFF0000ABCD"},
        PrintCase{"pointer takes a width", u"%08p", 0, {0xBEEF}, u"0000BEEF"},
        PrintCase{"percent", u"100%%", 0, {}, u"100%"},
        PrintCase{"character from the low 16 bits", u"[%c]", 0, {0x10041}, u"[A]"},
        PrintCase{"width does not apply to strings", u"%5s|%5a|%5c", 0, {Arg(u"ab"), Arg("cd"), u'e'}, u"ab|cd|e"},
        PrintCase{"ASCII bytes widen as signed", u"%a%S", 0, {Arg("\x80Z"), Arg("\xFF")}, u"\xFF80Z\xFFFF"},
        PrintCase{"NULL strings and GUIDs", u"%s|%a|%g", 0, {0, 0, 0}, u"(null)|(null)|(null)"},
        PrintCase{"GUID in lower case", u"%g", 0, {Arg(&kSampleGuid)}, u"8be4df61-93ca-11d2-aa0d-00e098032b8c"},
        PrintCase{"GUID in upper case", u"%G", 0, {Arg(&kSampleGuid)}, u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
        PrintCase{"width does not apply to a GUID", u"%40g", 0, {Arg(&kSampleGuid)},
                  u"8be4df61-93ca-11d2-aa0d-00e098032b8c"},
        PrintCase{"known status", u"%r", 0, {0x800000000000000EULL}, u"EFI_NOT_FOUND"},
        PrintCase{"unknown status", u"%r", 0, {0x8000000000000040ULL}, u"Status Code(40)"},
        PrintCase{"invalid language has no name", u"%r", 0, {0x8000000000000020ULL}, u"Status Code(20)"},
        PrintCase{"status of success with width", u"%20r", 0, {0}, u"EFI_SUCCESS"},
        PrintCase{"plain text cut at the buffer's end", u"abcdef", 4, {}, u"abc"},
        PrintCase{"padded number cut", u"%05d", 4, {42}, u"000"},
        PrintCase{"GUID cut at the buffer's end", u"<%g>", 11, {Arg(&kSampleGuid)}, u"<8be4df61-"},
        PrintCase{"status cut at the buffer's end", u"=%r", 9, {0x800000000000000EULL}, u"=EFI_NOT"},
        PrintCase{"unknown status cut", u"%r", 14, {0x8000000000000040ULL}, u"Status Code(4"},
        PrintCase{"room for the terminator only", u"abc%d", 1, {5}, u""},
        PrintCase{"room exactly fits", u"%d", 3, {42}, u"42"},
        PrintCase{"percent at the end of the format", u"ab%", 0, {}, u"ab"},
        PrintCase{"flag and width at the end of the format", u"ab%05l", 0, {}, u"ab"}),
    [](const ::testing::TestParamInfo<PrintCase> &Info) {
      std::string Name;
      for (const char *Cursor = Info.param.What; *Cursor != 0; Cursor++) {
        Name += (isalnum((unsigned char)*Cursor) ? *Cursor : '_');
      }
      return Name;
    });

// Callers pass plain int for directives without 'l'; the upper half of such
// a slot is not meaningful.
TEST(PrintArguments, ThirtyTwoBitArgumentsAsCallersPassThem) {
  const std::u16string Expected = u"-7 beef FFFFFFFF Z 2147483647";
  CHAR16 Buffer[32];
  EXPECT_EQ(UnicodeSPrint(Buffer, 32, u"%d %x %X %c %d", -7, 0xBEEF, -1, u'Z', 2147483647), (INTN)Expected.size());
  EXPECT_EQ(std::u16string(Buffer), Expected);
}

TEST(PrintArguments, NullBufferOrFormatWritesNothing) {
  CHAR16 Buffer[4] = {u'x', u'y', u'z', 0};
  EXPECT_EQ(UnicodeSPrint(NULL, 4, u"abc"), -1);
  EXPECT_EQ(UnicodeSPrint(Buffer, 4, NULL), -1);
  EXPECT_EQ(DxeSPrint(NULL, u"abc"), -1);
  EXPECT_EQ(std::u16string(Buffer), u"xyz");
}

TEST(PrintArguments, UnlimitedPrintWritesTheWholeText) {
  const std::u16string Expected = u"Value=123456789 (EFI_DEVICE_ERROR)";
  CHAR16 Buffer[80];
  EXPECT_EQ(DxeSPrint(Buffer, u"%s=%08lX (%r)", u"Value", 0x123456789ULL, EFI_DEVICE_ERROR), (INTN)Expected.size());
  EXPECT_EQ(std::u16string(Buffer), Expected);
}

// DxeVSPrint is the one formatter; a caller with its own argument list
// passes it on.
INTN EFIAPI ForwardingPrint(CHAR16 *Buffer, UINTN Size, const CHAR16 *Format, ...) {
  VA_LIST Args;
  VA_START(Args, Format);
  INTN Written = DxeVSPrint(Buffer, Size, Format, Args);
  VA_END(Args);
  return Written;
}

TEST(PrintArguments, ArgumentListIsConsumedInOrder) {
  const std::u16string Expected = u"one--2-three-4";
  CHAR16 Buffer[40];
  EXPECT_EQ(ForwardingPrint(Buffer, 40, u"%a-%ld-%s-%c", "one", (INT64)-2, u"three", u'4'), (INTN)Expected.size());
  EXPECT_EQ(std::u16string(Buffer), Expected);
}

}  // namespace
