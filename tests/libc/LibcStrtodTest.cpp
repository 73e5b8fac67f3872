// strtod and the integer conversions against the host's: correctly rounded
// results (round trips, exact halfway cases, long digit strings), the end
// pointer, errno and the special spellings.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "libc/LibcUnderTest.h"

namespace {

uint64_t Bits(double Value) {
  uint64_t Result;
  std::memcpy(&Result, &Value, sizeof Result);
  return Result;
}

// Parses Text with both and expects the same bits, end position and errno.
void ExpectSameAsHost(const std::string &Text) {
  SCOPED_TRACE("\"" + Text.substr(0, 120) + (Text.size() > 120 ? "...\"" : "\""));
  char *OursEnd = nullptr;
  char *HostEnd = nullptr;
  RtlLibc_errno = 0;
  double Ours = RtlLibc_strtod(Text.c_str(), &OursEnd);
  int OursErrno = RtlLibc_errno;
  errno = 0;
  double Host = std::strtod(Text.c_str(), &HostEnd);
  int HostErrno = errno;
  if (std::isnan(Host)) {
    EXPECT_TRUE(std::isnan(Ours));
  } else {
    EXPECT_EQ(Bits(Ours), Bits(Host)) << Ours << " vs " << Host;
  }
  EXPECT_EQ(OursEnd - Text.c_str(), HostEnd - Text.c_str());
  EXPECT_EQ(OursErrno, HostErrno);
}

TEST(LibcStrtod, SpellingsAndEndPointersMatchTheHost) {
  const char *Texts[] = {"0",        "-0",         "+1.5",      "  \t\n42abc", ".5",       "5.",        "1e10",
                         "1E-10",    "1e",         "1e+",       "1e+x",        "-.e3",     "",          "abc",
                         "inf",      "-Infinity",  "INFx",      "nan",         "NaN(123)", "nan(",      "0x1p3",
                         "0X1.8P-1", "0x.8",       "0x",        "0xg",         "0x1p",     "0x1.fffffffffffff8p0",
                         "1.0e400",  "-1e400",     "1e-400",    "2.4e-324",    "2.5e-324", "1e-320",    "00000123.4500",
                         "0.000000000000000000000000000001e30", "123456789012345678901234567890", "0e99999999999999999999",
                         "1e-99999999999999999999", "0x1p99999999999999999999",
                         "4.9406564584124654e-324", "2.2250738585072011e-308", "2.2250738585072014e-308",
                         "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308"};
  for (const char *Text : Texts) {
    ExpectSameAsHost(Text);
  }
}

TEST(LibcStrtod, ShortestAndFullRoundTripsOfRandomDoubles) {
  std::mt19937_64 Random(31337);
  char Text[64];
  for (int Sample = 0; Sample < 20000; Sample++) {
    uint64_t Pattern = Random();
    double Value;
    std::memcpy(&Value, &Pattern, sizeof Value);
    if (!std::isfinite(Value)) {
      continue;
    }
    std::snprintf(Text, sizeof Text, "%.17g", Value);
    ASSERT_EQ(Bits(RtlLibc_strtod(Text, nullptr)), Bits(Value)) << Text;
    std::snprintf(Text, sizeof Text, "%a", Value);
    ASSERT_EQ(Bits(RtlLibc_strtod(Text, nullptr)), Bits(Value)) << Text;
    // Fewer digits: rounding of an inexact decimal.
    std::snprintf(Text, sizeof Text, "%.9e", Value);
    ExpectSameAsHost(Text);
  }
}

// Exactly halfway between two neighbouring doubles (exact in the host's
// 64-bit long double), and a hair above and below: ties go to even.
TEST(LibcStrtod, ExactHalfwayCasesRoundToEven) {
  std::mt19937_64 Random(4242);
  static char Text[2000];
  for (int Sample = 0; Sample < 300; Sample++) {
    double Low;
    uint64_t Pattern = Random() & 0x7FEFFFFFFFFFFFFFULL;
    std::memcpy(&Low, &Pattern, sizeof Low);
    double High = std::nextafter(Low, INFINITY);
    long double Middle = ((long double)Low + (long double)High) / 2;
    for (long double Point :
         {Middle, std::nextafter(Middle, (long double)INFINITY), std::nextafter(Middle, (long double)0)}) {
      std::snprintf(Text, sizeof Text, "%.1100Lg", Point);
      ExpectSameAsHost(Text);
    }
  }
}

TEST(LibcStrtod, VeryLongDigitStringsRoundOnTheirTail) {
  // 1 followed by 900 zeros and a final 1: just above the double 1e900
  // would be, here scaled down to 1.000...0001.
  std::string Long = "1." + std::string(900, '0') + "1";
  ExpectSameAsHost(Long);
  // Halfway between 1 and its neighbour, then the same with a far tail.
  std::string Half = "1.00000000000000011102230246251565404236316680908203125";
  ExpectSameAsHost(Half);
  ExpectSameAsHost(Half + std::string(800, '0') + "1");
  ExpectSameAsHost(std::string(500, '9') + "e-500");
  ExpectSameAsHost("0." + std::string(400, '0') + "123e+380");
}

// ---- Integers -------------------------------------------------------------------------
TEST(LibcStrtod, IntegerConversionsMatchTheHost) {
  struct Case {
    const char *Text;
    int Base;
  };
  const Case Cases[] = {{"0", 10},        {"-0", 10},    {"  +123abc", 10}, {"0x1A", 16},    {"0x1A", 0},
                        {"0X", 16},       {"0xg", 16},   {"0777", 0},       {"0777", 10},    {"z", 36},
                        {"Zz", 36},       {"1010", 2},   {"12", 2},         {"", 10},        {"-", 10},
                        {"9223372036854775807", 10},    {"9223372036854775808", 10},        {"-9223372036854775808", 10},
                        {"-9223372036854775809", 10},   {"18446744073709551615", 10},       {"18446744073709551616", 10},
                        {"-1", 10},       {"99999999999999999999999", 16},                {"7fffffffffffffff", 16},
                        {"  -  5", 10},   {"5", 1},      {"5", 37}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::string(C.Text) + " base " + std::to_string(C.Base));
    // For a bad base the host's end pointer is not defined; ours reports
    // "no number" (the text's start).
    bool BadBase = C.Base == 1 || C.Base > 36;
    char *OursEnd, *HostEnd;
    RtlLibc_errno = 0;
    errno = 0;
    long OursLong = RtlLibc_strtol(C.Text, &OursEnd, C.Base);
    long HostLong = std::strtol(C.Text, &HostEnd, C.Base);
    EXPECT_EQ(OursLong, HostLong);
    EXPECT_EQ(OursEnd - C.Text, BadBase ? 0 : HostEnd - C.Text);
    EXPECT_EQ(RtlLibc_errno, errno);

    RtlLibc_errno = 0;
    errno = 0;
    unsigned long long OursUnsigned = RtlLibc_strtoull(C.Text, &OursEnd, C.Base);
    unsigned long long HostUnsigned = std::strtoull(C.Text, &HostEnd, C.Base);
    EXPECT_EQ(OursUnsigned, HostUnsigned);
    EXPECT_EQ(OursEnd - C.Text, BadBase ? 0 : HostEnd - C.Text);
    EXPECT_EQ(RtlLibc_errno, errno);
  }
  EXPECT_EQ(RtlLibc_atoi("  -17x"), -17);
  EXPECT_EQ(RtlLibc_atof("2.5e1"), 25.0);
}

}  // namespace
