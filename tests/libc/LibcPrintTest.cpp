// The firmware's printf family against the host's: the same text and the
// same return value for every format, exact floating-point conversion
// included, and the size limit's truncation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "libc/LibcUnderTest.h"

namespace {

// Formats with both and checks text and length; Arguments are passed as
// the same values to both.  The formats come from the tables below.
#pragma clang diagnostic ignored "-Wformat-security"
#pragma clang diagnostic ignored "-Wformat-nonliteral"
template <typename... ARGS>
void ExpectSameAsHost(const char *Format, ARGS... Arguments) {
  char Ours[2048], Host[2048];
  std::memset(Ours, 'X', sizeof Ours);
  int OursLength = RtlLibc_snprintf(Ours, sizeof Ours, Format, Arguments...);
  int HostLength = std::snprintf(Host, sizeof Host, Format, Arguments...);
  EXPECT_EQ(OursLength, HostLength) << "format \"" << Format << "\"";
  EXPECT_STREQ(Ours, Host) << "format \"" << Format << "\"";
}

TEST(LibcPrint, IntegerConversionsMatchTheHost) {
  const char *Formats[] = {"%d", "%5d", "%-5d|", "%05d", "%+d", "% d", "%.3d", "%8.3d", "%-8.3d|", "%.0d", "%+.0d",
                           "%i", "%x", "%X", "%#x", "%#X", "%#o", "%o", "%u", "%08x", "%#08x", "%-#8x|", "%.5x", "%#.0o"};
  const int Values[] = {0, 1, -1, 42, -42, 123456, -2147483647 - 1, 2147483647, 255};
  for (const char *Format : Formats) {
    for (int Value : Values) {
      SCOPED_TRACE(Value);
      ExpectSameAsHost(Format, Value);
    }
  }
  ExpectSameAsHost("%lld %llu %llx", -9223372036854775807LL - 1, 18446744073709551615ULL, 0x123456789ABCDEFULL);
  ExpectSameAsHost("%ld %lu %zu %zd %td %jd", -5L, 7UL, (size_t)99, (ptrdiff_t)-3, (ptrdiff_t)12, (intmax_t)-77);
  ExpectSameAsHost("%hhd %hhu %hd %hu", 300, 300, 70000, 70000);
  ExpectSameAsHost("%*d|%-*d|%.*d", 6, 12, 6, 12, 4, 7);
  ExpectSameAsHost("%*d|", -6, 12);
}

TEST(LibcPrint, TextAndPointerConversionsMatchTheHost) {
  ExpectSameAsHost("%s|%10s|%-10s|%.2s|%10.2s", "abc", "abc", "abc", "abc", "abc");
  ExpectSameAsHost("%c%c%5c%-3c|", 'a', 'Z', 'q', 'r');
  ExpectSameAsHost("100%% %s", "done");
  ExpectSameAsHost("%p %20p %-20p|", (void *)0x1234, (void *)0xdeadbeef, (void *)0xfeed);
  ExpectSameAsHost("%p|%10p|", (void *)nullptr, (void *)nullptr);
  ExpectSameAsHost("%s|%.3s|%8s|", (const char *)nullptr, (const char *)nullptr, (const char *)nullptr);
  ExpectSameAsHost("plain text with no conversions");
  ExpectSameAsHost("");
}

TEST(LibcPrint, FloatingPointConversionsMatchTheHost) {
  const char *Formats[] = {"%f",    "%.0f", "%.1f",  "%.3f",  "%10.2f", "%-10.2f|", "%+f",   "% f",  "%010.3f",
                           "%#.0f", "%e",   "%.0e",  "%.3e",  "%E",     "%12.4e",   "%#.0e", "%g",   "%.0g",
                           "%.1g",  "%.3g", "%.10g", "%.17g", "%G",     "%10g",     "%-10g|",
                           "%F",    "%.20f", "%.25e"};
  const double Values[] = {0.0,     -0.0,   1.0,       -1.0,      0.5,         1.5,          2.5,    0.125,
                           0.1,     1e-5,   123456789, 1e100,     -1e-100,     1e300,        1e-310, 3.14159265358979,
                           9.9999,  0.9995, 999999.5,  0.0001234, 4.9e-324,    1.7976931348623157e308,
                           1e15,    1e16,   1e21,      1e22,      2.675,       1.0 / 3.0,    100.0,  0.05,
                           INFINITY, -INFINITY, NAN};
  for (const char *Format : Formats) {
    for (double Value : Values) {
      SCOPED_TRACE(Value);
      ExpectSameAsHost(Format, Value);
    }
  }
}

// "#" keeps the trailing zeros of %g, also when rounding carries into the
// next decade (the host's library drops them there: "1.e+06").
TEST(LibcPrint, AlternateGeneralFormKeepsTrailingZeros) {
  struct Case {
    const char *Format;
    double Value;
    const char *Expected;
  };
  const Case Cases[] = {{"%#g", 999999.5, "1.00000e+06"}, {"%#g", 0.0, "0.00000"},     {"%#g", 1.5, "1.50000"},
                        {"%#.3g", 999.5, "1.00e+03"},     {"%#.3g", 2.0, "2.00"},      {"%#.1g", 0.5, "0.5"},
                        {"%#.0g", 3.0, "3."},             {"%#g", 1e-5, "1.00000e-05"}, {"%#g", 123456789.0, "1.23457e+08"}};
  for (const Case &C : Cases) {
    char Text[64];
    RtlLibc_snprintf(Text, sizeof Text, C.Format, C.Value);
    EXPECT_STREQ(Text, C.Expected) << C.Format << " " << C.Value;
  }
}

// Random bit patterns cover every exponent; halfway digits of short
// decimals come up on their own at low precision.
TEST(LibcPrint, RandomDoublesConvertExactly) {
  std::mt19937_64 Random(2024);
  const char *Formats[] = {"%.17g", "%.3f", "%.0f", "%.12e", "%g", "%.40f", "%.1e"};
  for (int Sample = 0; Sample < 3000; Sample++) {
    uint64_t Bits = Random();
    double Value;
    std::memcpy(&Value, &Bits, sizeof Value);
    if (!std::isfinite(Value)) {
      continue;
    }
    for (const char *Format : Formats) {
      ExpectSameAsHost(Format, Value);
    }
    // Values with few significant digits, where ties are common.
    double Short = (double)(int64_t)(Random() % 2000001 - 1000000) / 1000.0;
    ExpectSameAsHost("%.2f %.0f %.1e %.3g", Short, Short, Short, Short);
  }
}

TEST(LibcPrint, EveryDigitOfTheSmallestSubnormalIsPrinted) {
  ExpectSameAsHost("%.1100f", 4.9406564584124654e-324);
  ExpectSameAsHost("%.800e", 4.9406564584124654e-324);
  ExpectSameAsHost("%.330f", 1.7976931348623157e308);
}

TEST(LibcPrint, TheSizeLimitTruncatesAndReportsTheFullLength) {
  char Buffer[8];
  std::memset(Buffer, 'X', sizeof Buffer);
  EXPECT_EQ(RtlLibc_snprintf(Buffer, 5, "%s", "abcdefgh"), 8);
  EXPECT_STREQ(Buffer, "abcd");
  EXPECT_EQ(Buffer[5], 'X');  // nothing past the limit
  EXPECT_EQ(RtlLibc_snprintf(nullptr, 0, "%d-%s", 1234, "xy"), 7);
  std::memset(Buffer, 'X', sizeof Buffer);
  EXPECT_EQ(RtlLibc_snprintf(Buffer, 1, "%d", 5), 1);
  EXPECT_EQ(Buffer[0], '\0');
  EXPECT_EQ(RtlLibc_sprintf(Buffer, "%03d", 7), 3);
  EXPECT_STREQ(Buffer, "007");
}

TEST(LibcPrint, StreamsGoNowhereButFailCleanly) {
  RtlLibc_errno = 0;
  EXPECT_EQ(RtlLibc_fopen("file.txt", "rb"), nullptr);
  EXPECT_EQ(RtlLibc_errno, ENOENT);
  // Without boot services the text is dropped; the length is still told.
  EXPECT_EQ(RtlLibc_fprintf(RtlLibc___rtl_stderr, "warning %d\n", 5), 10);
  char Byte;
  EXPECT_EQ(RtlLibc_fread(&Byte, 1, 1, RtlLibc___rtl_stdin), 0u);
  EXPECT_TRUE(RtlLibc_feof(RtlLibc___rtl_stdin));
}

}  // namespace
