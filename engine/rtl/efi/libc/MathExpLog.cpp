// Exponentials, logarithms and powers.
//
// exp reduces X to k ln2 + r with |r| <= ln2/2 (ln2 in two parts, the head
// short enough that k times it is exact) and sums the Taylor series of
// e^r - 1 - r to r^15, below 2^-58 relative on that interval.  The
// logarithm writes X = 2^k m with sqrt(1/2) <= m < sqrt(2) and
// ln m = 2 atanh(s), s = (m - 1)/(m + 1), |s| <= 0.1716, carrying s and its
// first two series terms in double-double so that the result is good to
// about 2^-68: pow needs that margin, since an error of d in y ln x becomes
// a relative error of d in the result, and |y ln x| reaches 745.
#include "include/errno.h"
#include "include/math.h"

#include "MathPrivate.h"

using namespace rtl_libc;

namespace {

// Round to the nearest integer for |X| < 2^51 (ties to even).
double NearestInteger(double X) {
  const double Shifter = 6755399441055744.0;  // 1.5 * 2^52
  return (X + Shifter) - Shifter;
}

// Coefficients of e^r - 1 - r = r^2 (1/2! + r/3! + ... + r^13/15!).
double ExpTail(double R) {
  double P = 1.0 / 1307674368000.0;  // 1/15!
  P = P * R + 1.0 / 87178291200.0;
  P = P * R + 1.0 / 6227020800.0;
  P = P * R + 1.0 / 479001600.0;
  P = P * R + 1.0 / 39916800.0;
  P = P * R + 1.0 / 3628800.0;
  P = P * R + 1.0 / 362880.0;
  P = P * R + 1.0 / 40320.0;
  P = P * R + 1.0 / 5040.0;
  P = P * R + 1.0 / 720.0;
  P = P * R + 1.0 / 120.0;
  P = P * R + 1.0 / 24.0;
  P = P * R + 1.0 / 6.0;
  P = P * R + 0.5;
  return R * R * P;
}

// 2/3 as a double-double.
DoubleDouble TwoThirds() {
  double High = 2.0 / 3.0;
  DoubleDouble Back = TwoProduct(3.0, High);
  return {High, ((2.0 - Back.Hi) - Back.Lo) / 3.0};
}

}  // namespace

namespace rtl_libc {

double ExpOfDoubleDouble(DoubleDouble X) {
  if (X.Hi > 709.8) {
    errno = ERANGE;
    return __builtin_inf();
  }
  if (X.Hi < -745.2) {
    errno = ERANGE;
    return 0.0;
  }
  const MathConstants &C = GetMathConstants();
  double K = NearestInteger(X.Hi * C.InverseLn2.Hi);
  DoubleDouble R = TwoSum(X.Hi - K * C.Ln2Head, -K * C.Ln2Tail);
  R.Lo += X.Lo;
  // e^(r + lo) = 1 + r + tail(r) + lo e^r, summed so that only the last
  // addition rounds to the scale of the result.
  double Tail = ExpTail(R.Hi);
  DoubleDouble One = FastTwoSum(1.0, R.Hi);
  double Y = One.Hi + (One.Lo + (Tail + R.Lo * (1.0 + (R.Hi + Tail))));

  int Scale = (int)K;
  double Result;
  if (Scale > 1023) {
    Result = Y * PowerOfTwo(1023) * 2.0;
  } else if (Scale < -1021) {
    Result = Y * PowerOfTwo(Scale + 1000) * PowerOfTwo(-1000);
  } else {
    Result = Y * PowerOfTwo(Scale);
  }
  if (isinf(Result) || Result == 0) {
    errno = ERANGE;
  }
  return Result;
}

DoubleDouble LogAsDoubleDouble(double X) {
  const MathConstants &C = GetMathConstants();
  int K = 0;
  if (ExponentField(X) == 0) {
    X *= PowerOfTwo(54);
    K = -54;
  }
  K += ExponentField(X) - 1023;
  double M = DoubleFromBits((DoubleBits(X) & ((1ULL << 52) - 1)) | (1023ULL << 52));
  if (M > 1.4142135623730951) {
    M *= 0.5;
    K++;
  }
  double F = M - 1.0;  // exact

  DoubleDouble LogM = {0.0, 0.0};
  if (F != 0) {
    // s = f / (2 + f) to double-double precision.
    DoubleDouble D = FastTwoSum(2.0, F);
    double SHigh = F / D.Hi;
    DoubleDouble Back = TwoProduct(SHigh, D.Hi);
    double SLow = (((F - Back.Hi) - Back.Lo) - SHigh * D.Lo) / D.Hi;
    DoubleDouble S = FastTwoSum(SHigh, SLow);

    // 2 atanh(s) = 2s + (2/3) s^3 + s^3 (2/5 s^2 + 2/7 s^4 + ... + 2/27 s^24)
    DoubleDouble S2 = Multiply(S, S);
    DoubleDouble S3 = Multiply(S2, S);
    double Z = S2.Hi;
    double Q = 2.0 / 27.0;
    Q = Q * Z + 2.0 / 25.0;
    Q = Q * Z + 2.0 / 23.0;
    Q = Q * Z + 2.0 / 21.0;
    Q = Q * Z + 2.0 / 19.0;
    Q = Q * Z + 2.0 / 17.0;
    Q = Q * Z + 2.0 / 15.0;
    Q = Q * Z + 2.0 / 13.0;
    Q = Q * Z + 2.0 / 11.0;
    Q = Q * Z + 2.0 / 9.0;
    Q = Q * Z + 2.0 / 7.0;
    Q = Q * Z + 2.0 / 5.0;
    Q *= Z;
    DoubleDouble TwoS = {2.0 * S.Hi, 2.0 * S.Lo};
    LogM = Add(Add(TwoS, Multiply(S3, TwoThirds())), S3.Hi * Q);
  }
  if (K == 0) {
    return LogM;
  }
  return Add(Multiply(C.Ln2, (double)K), LogM);
}

}  // namespace rtl_libc

extern "C" double exp(double X) {
  if (isnan(X)) {
    return X + X;
  }
  if (isinf(X)) {
    return X > 0 ? X : 0.0;
  }
  if (fabs(X) < 0x1p-54) {
    return 1.0 + X;
  }
  return ExpOfDoubleDouble({X, 0.0});
}

extern "C" double exp2(double X) {
  if (isnan(X)) {
    return X + X;
  }
  if (isinf(X)) {
    return X > 0 ? X : 0.0;
  }
  if (X > 1100) {
    X = 1100;
  }
  if (X < -1100) {
    X = -1100;
  }
  // Whole powers are exact.
  if (IsInteger(X) && X >= -1074 && X <= 1023) {
    return scalbn(1.0, (int)X);
  }
  return ExpOfDoubleDouble(Multiply(GetMathConstants().Ln2, X));
}

namespace {

// The shared edge cases of the logarithms; returns true with *Result set
// when X is not a finite positive number.
bool LogEdgeCase(double X, double *Result) {
  if (isnan(X)) {
    *Result = X + X;
    return true;
  }
  if (X < 0) {
    errno = EDOM;
    *Result = __builtin_nan("");
    return true;
  }
  if (X == 0) {
    errno = ERANGE;
    *Result = -__builtin_inf();
    return true;
  }
  if (isinf(X)) {
    *Result = X;
    return true;
  }
  return false;
}

}  // namespace

extern "C" double log(double X) {
  double Result;
  if (LogEdgeCase(X, &Result)) {
    return Result;
  }
  return LogAsDoubleDouble(X).Hi;
}

extern "C" double log2(double X) {
  double Result;
  if (LogEdgeCase(X, &Result)) {
    return Result;
  }
  return Multiply(LogAsDoubleDouble(X), GetMathConstants().InverseLn2).Hi;
}

extern "C" double log10(double X) {
  double Result;
  if (LogEdgeCase(X, &Result)) {
    return Result;
  }
  return Multiply(LogAsDoubleDouble(X), GetMathConstants().InverseLn10).Hi;
}

// X^Y with the special values of the C standard's annex on IEEE arithmetic.
extern "C" double pow(double X, double Y) {
  if (Y == 0 || X == 1.0) {
    return 1.0;
  }
  if (isnan(X) || isnan(Y)) {
    return X + Y;
  }
  bool YOdd = IsOddInteger(Y);
  if (X == 0) {
    if (Y < 0) {
      errno = ERANGE;
      return YOdd ? copysign(__builtin_inf(), X) : __builtin_inf();
    }
    return YOdd ? X : 0.0;
  }
  if (isinf(Y)) {
    double Magnitude = fabs(X);
    if (Magnitude == 1.0) {
      return 1.0;
    }
    return (Magnitude < 1.0) == (Y < 0) ? __builtin_inf() : 0.0;
  }
  if (isinf(X)) {
    double Magnitude = Y < 0 ? 0.0 : __builtin_inf();
    return X < 0 && YOdd ? -Magnitude : Magnitude;
  }
  bool Negate = false;
  if (X < 0) {
    if (!IsInteger(Y)) {
      errno = EDOM;
      return __builtin_nan("");
    }
    Negate = YOdd;
    X = -X;
  }

  double Result;
  DoubleDouble LogX = LogAsDoubleDouble(X);
  if (fabs(Y) > 0x1p64) {
    // |ln x| >= 2^-54 here, so |y ln x| > 2^10: the result over- or
    // underflows whichever way the signs point.
    bool Grows = (LogX.Hi > 0) == (Y > 0);
    errno = ERANGE;
    Result = Grows ? __builtin_inf() : 0.0;
  } else {
    DoubleDouble Z = TwoProduct(Y, LogX.Hi);
    Z.Lo += Y * LogX.Lo;
    Result = ExpOfDoubleDouble(FastTwoSum(Z.Hi, Z.Lo));
  }
  return Negate ? -Result : Result;
}
