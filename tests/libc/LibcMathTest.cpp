// The firmware's math functions against the host's libm: accuracy in units
// in the last place over sampled ranges (the host's functions are within
// about half an ulp of the exact value, so a difference of one ulp means
// ours is within about one and a half), exactness of the exact ones, and
// the special values with their errno.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "libc/LibcUnderTest.h"

namespace {

// Maps a double to an integer so that neighbouring doubles differ by 1. Non-negative values keep
// their bit pattern. A negative one has the sign bit set, so INT64_MIN - Bits yields minus its
// magnitude bits: -0.0 gives 0, the same as +0.0, and the negative subnormal nearest zero gives
// -1. The order therefore runs unbroken through zero, but the two zeros cannot be told apart. A
// NaN has no meaningful place in it, so callers must filter NaNs first.
int64_t Ordered(double Value) {
  int64_t Bits;
  std::memcpy(&Bits, &Value, sizeof Bits);
  return Bits < 0 ? INT64_MIN - Bits : Bits;
}

// Distance in representable doubles; NaN against NaN is 0, NaN against a
// number is "infinitely" far.
uint64_t UlpDistance(double A, double B) {
  if (std::isnan(A) || std::isnan(B)) {
    return std::isnan(A) && std::isnan(B) ? 0 : UINT64_MAX;
  }
  int64_t X = Ordered(A), Y = Ordered(B);
  // The subtraction is done unsigned because values of opposite sign can lie further apart than
  // int64_t holds: from -infinity to +infinity is 0xFFE0000000000000 steps. Taking the larger
  // minus the smaller keeps the result from wrapping.
  return X > Y ? (uint64_t)X - (uint64_t)Y : (uint64_t)Y - (uint64_t)X;
}

// 17 significant digits identify a double uniquely, and the hexadecimal form shows its exact bits,
// so a failing input can be pasted back into a test unchanged.
std::string Show(double Value) {
  char Text[64];
  std::snprintf(Text, sizeof Text, "%.17g (%a)", Value, Value);
  return Text;
}

// ---- Sample sets --------------------------------------------------------------------
using Generator = std::function<double(std::mt19937_64 &)>;

// The returned function captures its bounds by value, so it may outlive this call. The
// distribution is built anew for each draw; all state lives in the caller's engine, so the seed
// alone fixes the sequence.
Generator Uniform(double Low, double High) {
  return [=](std::mt19937_64 &Random) { return std::uniform_real_distribution<double>(Low, High)(Random); };
}

// Magnitudes spread evenly over the exponents between Low and High, with a
// random sign when Signed.
Generator LogUniform(double Low, double High, bool Signed) {
  // Low must be above zero, since the range is taken through log2. With 1e-5 to 1e5 the exponent
  // is uniform from about -16.6 to 16.6, so half the samples fall below 1, where a plain uniform
  // draw would almost never land.
  return [=](std::mt19937_64 &Random) {
    double Exponent = std::uniform_real_distribution<double>(std::log2(Low), std::log2(High))(Random);
    double Value = std::exp2(Exponent);
    // The sign costs a second draw from the engine, taken only when Signed is set, so switching
    // the flag also changes the magnitudes that follow.
    return Signed && (Random() & 1) ? -Value : Value;
  };
}

// The double nearest to k pi/2 for random k: the reduction's hard case.
Generator NearQuarterTurns(double MaximumK) {
  // K is a whole number from 1 up to, but not including, MaximumK. Near an even multiple the sine
  // is almost zero, near an odd one the cosine is. Subtracting the multiple then cancels the
  // leading bits, and any error in the pi/2 used for the reduction becomes a large relative error
  // in the result.
  return [=](std::mt19937_64 &Random) {
    double K = std::floor(std::uniform_real_distribution<double>(1, MaximumK)(Random));
    return K * M_PI_2;
  };
}

// Samples fall on both sides of 1. For asin about half are therefore outside the domain: there
// both sides must return NaN, which counts as distance 0, while a number from just one side counts
// as UINT64_MAX and breaks the bound.
Generator NearOne(double Spread) {
  return [=](std::mt19937_64 &Random) { return 1.0 + std::uniform_real_distribution<double>(-Spread, Spread)(Random); };
}

// One row of the accuracy table. Name becomes part of the test's name, so it must be unique within
// its suite and hold only letters, digits and underscores. MaximumUlps is inclusive; 0 demands the
// host's value, though a zero of the other sign still passes.
struct UnaryCase {
  const char *Name;
  double (*Ours)(double);
  double (*Reference)(double);
  Generator Samples;
  uint64_t MaximumUlps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UnaryCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const UnaryCase &Case, std::ostream *Out) { *Out << Case.Name; }

class UnaryAccuracy : public testing::TestWithParam<UnaryCase> {};

// Runs once per table row. Only the worst sample is kept, so a bad function yields one message
// instead of thousands.
TEST_P(UnaryAccuracy, StaysWithinTheBoundOfTheHostLibm) {
  const UnaryCase &Case = GetParam();
  // A fixed seed makes each run draw the same inputs, so a failure can be repeated.
  std::mt19937_64 Random(12345);
  uint64_t Worst = 0;
  double WorstInput = 0;
  for (int Sample = 0; Sample < 20000; Sample++) {
    double X = Case.Samples(Random);
    uint64_t Distance = UlpDistance(Case.Ours(X), Case.Reference(X));
    // The strict comparison keeps the first input that reaches the worst distance. If no sample
    // differs, WorstInput stays 0, but then the check below passes and the message is not built.
    if (Distance > Worst) {
      Worst = Distance;
      WorstInput = X;
    }
  }
  EXPECT_LE(Worst, Case.MaximumUlps) << "worst at x = " << Show(WorstInput) << ": ours "
                                     << Show(Case.Ours(WorstInput)) << ", host " << Show(Case.Reference(WorstInput));
}

// The std functions are overloaded and the standard does not promise that their addresses can be
// taken, so these wrappers give the tables plain double functions to point at.
double HostSin(double X) { return std::sin(X); }
double HostCos(double X) { return std::cos(X); }
double HostTan(double X) { return std::tan(X); }
double HostExp(double X) { return std::exp(X); }
double HostExp2(double X) { return std::exp2(X); }
double HostLog(double X) { return std::log(X); }
double HostLog2(double X) { return std::log2(X); }
double HostLog10(double X) { return std::log10(X); }
double HostAtan(double X) { return std::atan(X); }
double HostAsin(double X) { return std::asin(X); }
double HostAcos(double X) { return std::acos(X); }
double HostSqrt(double X) { return std::sqrt(X); }
double HostFloor(double X) { return std::floor(X); }
double HostCeil(double X) { return std::ceil(X); }
double HostTrunc(double X) { return std::trunc(X); }
double HostRound(double X) { return std::round(X); }

// The ranges are picked around what a double can hold. exp overflows just above 709.78 and reaches
// zero just below -745.13, so its full range stays finite and nonzero while including subnormal
// results; exp2 likewise starts at -1074, the exponent of the smallest subnormal. The logarithms
// start at 1e-320 to take in subnormal inputs, and log near 1 has a result near 0, where
// cancellation would show. Square root is correctly rounded under IEEE 754 and the rounding
// functions have exact results, hence their bound of 0.
INSTANTIATE_TEST_SUITE_P(
    Libc, UnaryAccuracy,
    testing::Values(UnaryCase{"SinSmall", RtlLibc_sin, HostSin, Uniform(-4, 4), 1},
                    UnaryCase{"SinMedium", RtlLibc_sin, HostSin, Uniform(-1e6, 1e6), 1},
                    UnaryCase{"SinHuge", RtlLibc_sin, HostSin, LogUniform(1e6, 1e308, true), 1},
                    UnaryCase{"SinNearQuarterTurns", RtlLibc_sin, HostSin, NearQuarterTurns(1e7), 1},
                    UnaryCase{"CosSmall", RtlLibc_cos, HostCos, Uniform(-4, 4), 1},
                    UnaryCase{"CosHuge", RtlLibc_cos, HostCos, LogUniform(1e6, 1e308, true), 1},
                    UnaryCase{"CosNearQuarterTurns", RtlLibc_cos, HostCos, NearQuarterTurns(1e7), 1},
                    UnaryCase{"TanSmall", RtlLibc_tan, HostTan, Uniform(-4, 4), 1},
                    UnaryCase{"TanHuge", RtlLibc_tan, HostTan, LogUniform(1e6, 1e308, true), 1},
                    UnaryCase{"TanNearQuarterTurns", RtlLibc_tan, HostTan, NearQuarterTurns(1e7), 1},
                    UnaryCase{"ExpFullRange", RtlLibc_exp, HostExp, Uniform(-745, 709.7), 1},
                    UnaryCase{"ExpSmall", RtlLibc_exp, HostExp, Uniform(-1, 1), 1},
                    UnaryCase{"Exp2FullRange", RtlLibc_exp2, HostExp2, Uniform(-1074, 1023.9), 1},
                    UnaryCase{"LogAllMagnitudes", RtlLibc_log, HostLog, LogUniform(1e-320, 1e308, false), 1},
                    UnaryCase{"LogNearOne", RtlLibc_log, HostLog, NearOne(1e-3), 1},
                    UnaryCase{"Log2AllMagnitudes", RtlLibc_log2, HostLog2, LogUniform(1e-320, 1e308, false), 1},
                    UnaryCase{"Log10AllMagnitudes", RtlLibc_log10, HostLog10, LogUniform(1e-320, 1e308, false), 1},
                    UnaryCase{"AtanAllMagnitudes", RtlLibc_atan, HostAtan, LogUniform(1e-12, 1e20, true), 1},
                    UnaryCase{"AtanUnitRange", RtlLibc_atan, HostAtan, Uniform(-1.5, 1.5), 1},
                    UnaryCase{"Asin", RtlLibc_asin, HostAsin, Uniform(-1, 1), 1},
                    UnaryCase{"AsinNearOne", RtlLibc_asin, HostAsin, NearOne(1e-6), 1},
                    UnaryCase{"Acos", RtlLibc_acos, HostAcos, Uniform(-1, 1), 1},
                    UnaryCase{"Sqrt", RtlLibc_sqrt, HostSqrt, LogUniform(1e-320, 1e308, false), 0},
                    UnaryCase{"Floor", RtlLibc_floor, HostFloor, Uniform(-1e6, 1e6), 0},
                    UnaryCase{"Ceil", RtlLibc_ceil, HostCeil, Uniform(-1e6, 1e6), 0},
                    UnaryCase{"Trunc", RtlLibc_trunc, HostTrunc, LogUniform(1e-3, 1e20, true), 0},
                    UnaryCase{"Round", RtlLibc_round, HostRound, Uniform(-1e3, 1e3), 0}),
    [](const testing::TestParamInfo<UnaryCase> &Info) { return std::string(Info.param.Name); });

// The two-argument counterpart of UnaryCase. First feeds the first parameter whatever its meaning,
// so for atan2 it supplies the y coordinate.
struct BinaryCase {
  const char *Name;
  double (*Ours)(double, double);
  double (*Reference)(double, double);
  Generator First;
  Generator Second;
  uint64_t MaximumUlps;
};

void PrintTo(const BinaryCase &Case, std::ostream *Out) { *Out << Case.Name; }

class BinaryAccuracy : public testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryAccuracy, StaysWithinTheBoundOfTheHostLibm) {
  const BinaryCase &Case = GetParam();
  std::mt19937_64 Random(777);
  uint64_t Worst = 0;
  double WorstX = 0, WorstY = 0;
  for (int Sample = 0; Sample < 20000; Sample++) {
    // Both draws come from one engine, so their order is part of what the seed reproduces. They
    // are separate statements because the evaluation order of function arguments is not fixed.
    double X = Case.First(Random);
    double Y = Case.Second(Random);
    uint64_t Distance = UlpDistance(Case.Ours(X, Y), Case.Reference(X, Y));
    if (Distance > Worst) {
      Worst = Distance;
      WorstX = X;
      WorstY = Y;
    }
  }
  EXPECT_LE(Worst, Case.MaximumUlps) << "worst at (" << Show(WorstX) << ", " << Show(WorstY) << "): ours "
                                     << Show(Case.Ours(WorstX, WorstY)) << ", host "
                                     << Show(Case.Reference(WorstX, WorstY));
}

double HostPow(double X, double Y) { return std::pow(X, Y); }
// The parameters are named in atan2's own order, y first. The test passes its X here as Y, and
// does the same for ours, so both sides see the same point.
double HostAtan2(double Y, double X) { return std::atan2(Y, X); }
double HostHypot(double X, double Y) { return std::hypot(X, Y); }
double HostFmod(double X, double Y) { return std::fmod(X, Y); }

// Both limits are included, as are zero and negative values. Whole exponents are needed for
// negative bases: with a fractional one pow returns NaN on both sides and the sample would compare
// nothing.
Generator SmallIntegers(int Limit) {
  return [=](std::mt19937_64 &Random) { return (double)std::uniform_int_distribution<int>(-Limit, Limit)(Random); };
}

// Some rows aim at one weakness of a simple method. In HypotWideRange squaring 1e300 would
// overflow and squaring 1e-300 would vanish. In FmodIsExact the quotient can be far too large for
// any integer type, yet the remainder is always representable, so the bound is 0.
// PowSubnormalResults mixes outcomes: 0.9 to the 7000 is about 5e-321, a subnormal, while 0.5 to
// the 6000 underflows to zero.
INSTANTIATE_TEST_SUITE_P(
    Libc, BinaryAccuracy,
    testing::Values(
        BinaryCase{"PowModerate", RtlLibc_pow, HostPow, LogUniform(1e-5, 1e5, false), Uniform(-50, 50), 1},
        // |y ln x| up to about 500: the case that needs the extra precision.
        BinaryCase{"PowNearOneLargeExponent", RtlLibc_pow, HostPow, NearOne(1e-2), Uniform(-5e4, 5e4), 1},
        BinaryCase{"PowNegativeBaseIntegerExponent", RtlLibc_pow, HostPow, Uniform(-20, -0.05), SmallIntegers(60), 1},
        BinaryCase{"PowSubnormalResults", RtlLibc_pow, HostPow, Uniform(0.5, 0.9), Uniform(6000, 7000), 1},
        BinaryCase{"Atan2AllQuadrants", RtlLibc_atan2, HostAtan2, LogUniform(1e-30, 1e30, true),
                   LogUniform(1e-30, 1e30, true), 1},
        BinaryCase{"Atan2Comparable", RtlLibc_atan2, HostAtan2, Uniform(-2, 2), Uniform(-2, 2), 1},
        BinaryCase{"HypotWideRange", RtlLibc_hypot, HostHypot, LogUniform(1e-300, 1e300, true),
                   LogUniform(1e-300, 1e300, true), 1},
        BinaryCase{"HypotComparable", RtlLibc_hypot, HostHypot, Uniform(-10, 10), Uniform(-10, 10), 1},
        BinaryCase{"FmodIsExact", RtlLibc_fmod, HostFmod, LogUniform(1e-300, 1e300, true),
                   LogUniform(1e-300, 1e300, true), 0},
        BinaryCase{"FmodSmallDivisors", RtlLibc_fmod, HostFmod, Uniform(-1e6, 1e6), Uniform(-3, 3), 0}),
    [](const testing::TestParamInfo<BinaryCase> &Info) { return std::string(Info.param.Name); });

// ---- Exact values ---------------------------------------------------------------------
TEST(LibcMath, ExactResultsComeOutExact) {
  EXPECT_EQ(RtlLibc_pow(2, 10), 1024.0);
  EXPECT_EQ(RtlLibc_pow(10, 2), 100.0);
  // 1e22 is the largest power of ten that a double holds exactly, because 5^22 still fits in 53
  // bits and 5^23 does not. The log10 loop below stops at 22 for the same reason.
  EXPECT_EQ(RtlLibc_pow(10, 22), 1e22);
  EXPECT_EQ(RtlLibc_pow(-3, 3), -27.0);
  EXPECT_EQ(RtlLibc_pow(0.5, -3), 8.0);
  EXPECT_EQ(RtlLibc_pow(4, 0.5), 2.0);
  EXPECT_EQ(RtlLibc_exp2(-1074), 4.9406564584124654e-324);
  EXPECT_EQ(RtlLibc_exp2(10), 1024.0);
  // Steps of 7 go from the smallest subnormal, 2^-1074, up to 2^1019. Below 2^-1022 the input has
  // no implicit leading bit, so its exponent cannot be read straight from the exponent field.
  for (int Power = -1074; Power <= 1023; Power += 7) {
    EXPECT_EQ(RtlLibc_log2(std::ldexp(1.0, Power)), (double)Power) << Power;
  }
  for (int Power = 0; Power <= 22; Power++) {
    EXPECT_EQ(RtlLibc_log10(std::pow(10.0, Power)), (double)Power) << Power;
  }
  EXPECT_EQ(RtlLibc_log(1.0), 0.0);
  EXPECT_EQ(RtlLibc_exp(0.0), 1.0);
  EXPECT_EQ(RtlLibc_sqrtf(2.0f), std::sqrt(2.0f));
}

TEST(LibcMath, SplittingAndScalingMatchTheHost) {
  // Both zeros, the smallest subnormal, the smallest normal number and another subnormal stand
  // beside ordinary values, since splitting a subnormal needs its leading bit found first.
  const double Values[] = {0.0, -0.0, 1.0, -1.5, 3.75, 1e300, 4.9406564584124654e-324, 2.2250738585072014e-308,
                           -123456.789, 0.1, 1e-310, 6.02e23};
  for (double X : Values) {
    SCOPED_TRACE(Show(X));
    // 99 is an exponent none of these values has, so a frexp that fails to store its result, for
    // zero for example, is caught by the comparison with the host's.
    int OursExponent = 99, HostExponent = 99;
    EXPECT_EQ(UlpDistance(RtlLibc_frexp(X, &OursExponent), std::frexp(X, &HostExponent)), 0u);
    EXPECT_EQ(OursExponent, HostExponent);
    double OursWhole, HostWhole;
    EXPECT_EQ(UlpDistance(RtlLibc_modf(X, &OursWhole), std::modf(X, &HostWhole)), 0u);
    EXPECT_EQ(UlpDistance(OursWhole, HostWhole), 0u);
    // The outer scales lie beyond the exponent range, so 2^1100 cannot be applied as a single
    // factor. The result may still be finite: the smallest subnormal, 2^-1074, scaled by 1100 is
    // 2^26, while 1.0 becomes infinity.
    for (int Scale : {-1100, -1074, -60, -1, 0, 1, 60, 1023, 1100}) {
      EXPECT_EQ(UlpDistance(RtlLibc_ldexp(X, Scale), std::ldexp(X, Scale)), 0u) << Scale;
    }
  }
  // Rounding into the subnormal range happens once.
  EXPECT_EQ(RtlLibc_ldexp(1.5, -1074), std::ldexp(1.5, -1074));
  // The input is 1 + 2^-52. At this scale the last place is worth 2^-1074, so the tail is far
  // below half a unit and one rounding leaves exactly 2^-1060.
  EXPECT_EQ(RtlLibc_ldexp(0x1.0000000000001p0, -1060), std::ldexp(0x1.0000000000001p0, -1060));
}

TEST(LibcMath, RoundingKeepsTheSignOfZeroAndHalfwayCases) {
  // Two values defeat rounding by adding 0.5 and taking the floor. 0.49999999999999994 is the
  // double just below 0.5, and the sum rounds up to 1 although the answer is 0. 4503599627370497
  // is 2^52 + 1, already whole, and the sum is a tie that goes to the even neighbour, 2^52 + 2.
  const double Values[] = {0.5, -0.5, 1.5, 2.5, -2.5, 0.49999999999999994, -0.0, 4503599627370497.0, 1e300, -1e-300};
  for (double X : Values) {
    SCOPED_TRACE(Show(X));
    EXPECT_EQ(UlpDistance(RtlLibc_floor(X), std::floor(X)), 0u);
    EXPECT_EQ(UlpDistance(RtlLibc_ceil(X), std::ceil(X)), 0u);
    EXPECT_EQ(UlpDistance(RtlLibc_trunc(X), std::trunc(X)), 0u);
    EXPECT_EQ(UlpDistance(RtlLibc_round(X), std::round(X)), 0u);
    // The distance treats -0.0 and 0.0 as equal, so the sign needs its own check: the ceiling of
    // -0.5 must be -0.0.
    EXPECT_EQ(std::signbit(RtlLibc_ceil(X)), std::signbit(std::ceil(X)));
  }
  // Halfway cases go away from zero, not to the even neighbour, which would give 2 and -2.
  EXPECT_EQ(RtlLibc_lround(2.5), 3);
  EXPECT_EQ(RtlLibc_lround(-2.5), -3);
}

// ---- Special values ------------------------------------------------------------------
struct SpecialCase {
  const char *Name;
  // std::function rather than a plain pointer, because some of the lambdas capture the infinity or
  // NaN of the test.
  std::function<double()> Ours;
  std::function<double()> Reference;
  int Errno;  // expected of ours (the host's libm may set more)
};

TEST(LibcMath, SpecialValuesAndErrnoFollowTheCStandard) {
  // The lambdas below capture these two by reference, so they must outlive Cases.
  const double Inf = INFINITY, Nan = NAN;
  // The errno column follows one pattern: EDOM for arguments outside the domain, ERANGE for poles,
  // overflow and results that underflow to zero, and 0 where an infinite or NaN argument has a
  // defined answer. Some NaN arguments do not spread: pow(nan,0) and pow(1,nan) are 1, and
  // hypot(inf,nan) is infinity. For hypot(1e308,1e308) the expected value is a literal instead of
  // a host call: the squares overflow but the result fits.
  const std::vector<SpecialCase> Cases = {
      {"log(0)", [] { return RtlLibc_log(0.0); }, [] { return std::log(0.0); }, ERANGE},
      {"log(-1)", [] { return RtlLibc_log(-1.0); }, [] { return std::log(-1.0); }, EDOM},
      {"log(inf)", [&] { return RtlLibc_log(Inf); }, [&] { return std::log(Inf); }, 0},
      {"log10(-0)", [] { return RtlLibc_log10(-0.0); }, [] { return std::log10(-0.0); }, ERANGE},
      {"sqrt(-1)", [] { return RtlLibc_sqrt(-1.0); }, [] { return std::sqrt(-1.0); }, EDOM},
      {"sqrt(-0)", [] { return RtlLibc_sqrt(-0.0); }, [] { return std::sqrt(-0.0); }, 0},
      {"exp(1000)", [] { return RtlLibc_exp(1000.0); }, [] { return std::exp(1000.0); }, ERANGE},
      {"exp(-1000)", [] { return RtlLibc_exp(-1000.0); }, [] { return std::exp(-1000.0); }, ERANGE},
      {"exp(-inf)", [&] { return RtlLibc_exp(-Inf); }, [&] { return std::exp(-Inf); }, 0},
      {"exp(nan)", [&] { return RtlLibc_exp(Nan); }, [&] { return std::exp(Nan); }, 0},
      {"sin(inf)", [&] { return RtlLibc_sin(Inf); }, [&] { return std::sin(Inf); }, EDOM},
      {"cos(-inf)", [&] { return RtlLibc_cos(-Inf); }, [&] { return std::cos(-Inf); }, EDOM},
      {"tan(-0)", [] { return RtlLibc_tan(-0.0); }, [] { return std::tan(-0.0); }, 0},
      {"sin(-0)", [] { return RtlLibc_sin(-0.0); }, [] { return std::sin(-0.0); }, 0},
      {"asin(2)", [] { return RtlLibc_asin(2.0); }, [] { return std::asin(2.0); }, EDOM},
      {"acos(-1)", [] { return RtlLibc_acos(-1.0); }, [] { return std::acos(-1.0); }, 0},
      {"atan(-inf)", [&] { return RtlLibc_atan(-Inf); }, [&] { return std::atan(-Inf); }, 0},
      {"atan2(0,-0)", [] { return RtlLibc_atan2(0.0, -0.0); }, [] { return std::atan2(0.0, -0.0); }, 0},
      {"atan2(-0,-1)", [] { return RtlLibc_atan2(-0.0, -1.0); }, [] { return std::atan2(-0.0, -1.0); }, 0},
      {"atan2(inf,-inf)", [&] { return RtlLibc_atan2(Inf, -Inf); }, [&] { return std::atan2(Inf, -Inf); }, 0},
      {"atan2(-1,inf)", [&] { return RtlLibc_atan2(-1.0, Inf); }, [&] { return std::atan2(-1.0, Inf); }, 0},
      {"atan2(1,-inf)", [&] { return RtlLibc_atan2(1.0, -Inf); }, [&] { return std::atan2(1.0, -Inf); }, 0},
      {"atan2(1e300,1e-300)", [] { return RtlLibc_atan2(1e300, 1e-300); }, [] { return std::atan2(1e300, 1e-300); }, 0},
      {"atan2(1e-300,-1e300)", [] { return RtlLibc_atan2(1e-300, -1e300); },
       [] { return std::atan2(1e-300, -1e300); }, 0},
      {"pow(0,-1)", [] { return RtlLibc_pow(0.0, -1.0); }, [] { return std::pow(0.0, -1.0); }, ERANGE},
      {"pow(-0,-3)", [] { return RtlLibc_pow(-0.0, -3.0); }, [] { return std::pow(-0.0, -3.0); }, ERANGE},
      {"pow(-0,3)", [] { return RtlLibc_pow(-0.0, 3.0); }, [] { return std::pow(-0.0, 3.0); }, 0},
      {"pow(-8,1/3)", [] { return RtlLibc_pow(-8.0, 1.0 / 3.0); }, [] { return std::pow(-8.0, 1.0 / 3.0); }, EDOM},
      {"pow(nan,0)", [&] { return RtlLibc_pow(Nan, 0.0); }, [&] { return std::pow(Nan, 0.0); }, 0},
      {"pow(1,nan)", [&] { return RtlLibc_pow(1.0, Nan); }, [&] { return std::pow(1.0, Nan); }, 0},
      {"pow(-1,inf)", [&] { return RtlLibc_pow(-1.0, Inf); }, [&] { return std::pow(-1.0, Inf); }, 0},
      {"pow(0.5,-inf)", [&] { return RtlLibc_pow(0.5, -Inf); }, [&] { return std::pow(0.5, -Inf); }, 0},
      {"pow(-inf,-3)", [&] { return RtlLibc_pow(-Inf, -3.0); }, [&] { return std::pow(-Inf, -3.0); }, 0},
      {"pow(-inf,3)", [&] { return RtlLibc_pow(-Inf, 3.0); }, [&] { return std::pow(-Inf, 3.0); }, 0},
      {"pow(10,400)", [] { return RtlLibc_pow(10.0, 400.0); }, [] { return std::pow(10.0, 400.0); }, ERANGE},
      {"pow(-10,401)", [] { return RtlLibc_pow(-10.0, 401.0); }, [] { return std::pow(-10.0, 401.0); }, ERANGE},
      {"pow(1.0000001,1e300)", [] { return RtlLibc_pow(1.0000001, 1e300); },
       [] { return std::pow(1.0000001, 1e300); }, ERANGE},
      {"fmod(1,0)", [] { return RtlLibc_fmod(1.0, 0.0); }, [] { return std::fmod(1.0, 0.0); }, EDOM},
      {"fmod(inf,1)", [&] { return RtlLibc_fmod(Inf, 1.0); }, [&] { return std::fmod(Inf, 1.0); }, EDOM},
      {"fmod(-5,inf)", [&] { return RtlLibc_fmod(-5.0, Inf); }, [&] { return std::fmod(-5.0, Inf); }, 0},
      {"fmod(-6,3)", [] { return RtlLibc_fmod(-6.0, 3.0); }, [] { return std::fmod(-6.0, 3.0); }, 0},
      {"hypot(inf,nan)", [&] { return RtlLibc_hypot(Inf, Nan); }, [&] { return std::hypot(Inf, Nan); }, 0},
      {"hypot(1.5e308,1.5e308)", [] { return RtlLibc_hypot(1.5e308, 1.5e308); },
       [] { return std::hypot(1.5e308, 1.5e308); }, ERANGE},
      {"hypot(1e308,1e308)", [] { return RtlLibc_hypot(1e308, 1e308); }, [] { return 1.4142135623730951e308; }, 0},
      {"hypot(3e-320,4e-320)", [] { return RtlLibc_hypot(3e-320, 4e-320); },
       [] { return std::hypot(3e-320, 4e-320); }, 0},
  };
  for (const SpecialCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Cleared for each case, since a successful call need not reset it and an earlier error would
    // otherwise be taken for this one's.
    RtlLibc_errno = 0;
    double Ours = Case.Ours();
    // Saved straight after our call, before the reference or the assertions run, so the value
    // compared belongs to our function alone.
    int OursErrno = RtlLibc_errno;
    double Reference = Case.Reference();
    EXPECT_EQ(UlpDistance(Ours, Reference), 0u) << Show(Ours) << " vs " << Show(Reference);
    if (!std::isnan(Reference)) {  // a NaN's sign means nothing
      // Needed beside the distance check, which cannot see the sign of a zero: fmod(-6,3) and
      // pow(-0,3) must give -0.0.
      EXPECT_EQ(std::signbit(Ours), std::signbit(Reference));
    }
    EXPECT_EQ(OursErrno, Case.Errno);
  }
}

// Within one float ulp of the host's float functions.
TEST(LibcMath, FloatVariantsRoundTheDoubleResult) {
  // True when the values are equal or B is the very next float from A in its direction. A NaN on
  // either side makes it false, even against another NaN.
  auto Near = [](float A, float B) { return A == B || std::nextafter(A, B) == B; };
  std::mt19937_64 Random(99);
  for (int Sample = 0; Sample < 2000; Sample++) {
    float X = std::uniform_real_distribution<float>(-100, 100)(Random);
    // Drawn on every pass, even when X is negative and Y goes unused, so the sequence of inputs
    // does not depend on the branch below.
    float Y = std::uniform_real_distribution<float>(-4, 4)(Random);
    EXPECT_TRUE(Near(RtlLibc_sinf(X), std::sin(X))) << X;
    EXPECT_EQ(RtlLibc_floorf(X), std::floor(X)) << X;
    // A negative base with a fractional exponent gives NaN, which Near would reject even if both
    // sides agreed.
    if (X > 0) {
      EXPECT_TRUE(Near(RtlLibc_powf(X, Y), std::pow(X, Y))) << X << " " << Y;
    }
  }
}

}  // namespace
