// The exact math functions: rounding to integers, absolute value, the
// remainder, scaling by powers of two, splitting, and the square root (the
// SSE instruction, correctly rounded).
#include "include/errno.h"
#include "include/math.h"

#include "MathPrivate.h"

using namespace rtl_libc;

namespace {

constexpr uint64_t kSignBit = 1ULL << 63;
constexpr uint64_t kMantissaMask = (1ULL << 52) - 1;

// Clears the fraction bits of X (round toward zero); X finite.
double Truncate(double X) {
  uint64_t Bits = DoubleBits(X);
  int Exponent = ExponentField(X) - 1023;
  if (Exponent >= 52) {
    return X;
  }
  if (Exponent < 0) {
    return DoubleFromBits(Bits & kSignBit);
  }
  return DoubleFromBits(Bits & ~(kMantissaMask >> Exponent));
}

}  // namespace

extern "C" double fabs(double X) { return DoubleFromBits(DoubleBits(X) & ~kSignBit); }
extern "C" double copysign(double X, double Y) {
  return DoubleFromBits((DoubleBits(X) & ~kSignBit) | (DoubleBits(Y) & kSignBit));
}

extern "C" double trunc(double X) {
  if (ExponentField(X) == 0x7FF) {
    return X + X;
  }
  return Truncate(X);
}

extern "C" double floor(double X) {
  if (ExponentField(X) == 0x7FF) {
    return X + X;
  }
  double Whole = Truncate(X);
  if (Whole != X && X < 0) {
    Whole -= 1.0;
  }
  return Whole;
}

extern "C" double ceil(double X) {
  if (ExponentField(X) == 0x7FF) {
    return X + X;
  }
  double Whole = Truncate(X);
  if (Whole != X && X > 0) {
    Whole += 1.0;
  }
  // ceil(-0.5) is -0.
  return copysign(Whole, X);
}

// Halfway cases away from zero.
extern "C" double round(double X) {
  if (ExponentField(X) == 0x7FF) {
    return X + X;
  }
  double Magnitude = fabs(X);
  if (Magnitude >= 4503599627370496.0) {  // 2^52: already whole
    return X;
  }
  double Whole = Truncate(Magnitude);
  if (Magnitude - Whole >= 0.5) {
    Whole += 1.0;
  }
  return copysign(Whole, X);
}

// Out of the range of long (32 bits here): the nearest end of the range,
// with EDOM.
extern "C" long lround(double X) {
  double Rounded = round(X);
  if (!(Rounded >= -2147483648.0 && Rounded <= 2147483647.0)) {
    errno = EDOM;
    return Rounded > 0 ? (long)2147483647 : (long)(-2147483647 - 1);
  }
  return (long)Rounded;
}

extern "C" long long llround(double X) {
  double Rounded = round(X);
  if (!(Rounded >= -9223372036854775808.0 && Rounded < 9223372036854775808.0)) {
    errno = EDOM;
    return Rounded > 0 ? 9223372036854775807LL : (-9223372036854775807LL - 1);
  }
  return (long long)Rounded;
}

extern "C" double fmin(double X, double Y) {
  if (isnan(X)) {
    return Y;
  }
  if (isnan(Y)) {
    return X;
  }
  if (X == Y) {
    return signbit(X) ? X : Y;
  }
  return X < Y ? X : Y;
}

extern "C" double fmax(double X, double Y) {
  if (isnan(X)) {
    return Y;
  }
  if (isnan(Y)) {
    return X;
  }
  if (X == Y) {
    return signbit(X) ? Y : X;
  }
  return X > Y ? X : Y;
}

// X * 2^Exponent with one rounding: the scale is applied in steps that are
// exact until the last, which alone may land in the subnormal range.
extern "C" double scalbn(double X, int Exponent) {
  if (Exponent > 2100) {
    Exponent = 2100;
  }
  if (Exponent < -2100) {
    Exponent = -2100;
  }
  while (Exponent > 1023) {
    X *= PowerOfTwo(1023);
    Exponent -= 1023;
  }
  while (Exponent < -1022) {
    // Stop short of the subnormal range so that only one step rounds.
    X *= PowerOfTwo(-969);
    Exponent += 969;
  }
  double Result = X * PowerOfTwo(Exponent);
  if (X != 0 && isfinite(X) && (isinf(Result) || Result == 0)) {
    errno = ERANGE;
  }
  return Result;
}

extern "C" double ldexp(double X, int Exponent) { return scalbn(X, Exponent); }

// X = Fraction * 2^*Exponent with 0.5 <= |Fraction| < 1; zero, inf and NaN
// come back unchanged with exponent 0.
extern "C" double frexp(double X, int *Exponent) {
  *Exponent = 0;
  if (X == 0 || ExponentField(X) == 0x7FF) {
    return X;
  }
  int Bias = 0;
  if (ExponentField(X) == 0) {
    X *= PowerOfTwo(54);
    Bias = -54;
  }
  uint64_t Bits = DoubleBits(X);
  *Exponent = ExponentField(X) - 1022 + Bias;
  return DoubleFromBits((Bits & ~(0x7FFULL << 52)) | (1022ULL << 52));
}

extern "C" double modf(double X, double *Integral) {
  if (ExponentField(X) == 0x7FF) {
    *Integral = X;
    return isnan(X) ? X : copysign(0.0, X);
  }
  double Whole = Truncate(X);
  *Integral = Whole;
  return copysign(X - Whole, X);
}

// The exact remainder X - n*Y, n = trunc(X/Y), by binary long division of
// the mantissas.  The result has the sign of X.
extern "C" double fmod(double X, double Y) {
  if (isnan(X) || isnan(Y)) {
    return X + Y;
  }
  if (isinf(X) || Y == 0) {
    errno = EDOM;
    return __builtin_nan("");
  }
  if (isinf(Y) || fabs(X) < fabs(Y)) {
    return X;
  }
  uint64_t SignOfX = DoubleBits(X) & kSignBit;

  // Integer mantissas with bit 52 set and their exponents (X = Mx * 2^Ex);
  // then Mx - My < My whenever My <= Mx, and Mx stays below 2^54.
  auto Decompose = [](double Value, uint64_t *Mantissa, int *Exponent) {
    uint64_t Bits = DoubleBits(Value) & ~kSignBit;
    int Field = (int)(Bits >> 52);
    if (Field == 0) {
      *Mantissa = Bits;
      *Exponent = -1074;
      while ((*Mantissa >> 52) == 0) {
        *Mantissa <<= 1;
        (*Exponent)--;
      }
    } else {
      *Mantissa = (Bits & kMantissaMask) | (1ULL << 52);
      *Exponent = Field - 1075;
    }
  };
  uint64_t Mx, My;
  int Ex, Ey;
  Decompose(X, &Mx, &Ex);
  Decompose(Y, &My, &Ey);

  while (Ex > Ey) {
    if (Mx >= My) {
      Mx -= My;
    }
    if (Mx == 0) {
      return DoubleFromBits(SignOfX);
    }
    Mx <<= 1;
    Ex--;
  }
  if (Mx >= My) {
    Mx -= My;
  }
  // Result = Mx * 2^Ey, exact.
  double Result = scalbn((double)Mx, Ey);
  return DoubleFromBits(DoubleBits(Result) | SignOfX);
}

extern "C" double sqrt(double X) {
  if (X < 0) {
    errno = EDOM;
    return __builtin_nan("");
  }
  double Result;
  __asm__("sqrtsd %1, %0" : "=x"(Result) : "x"(X));
  return Result;
}

extern "C" float sqrtf(float X) {
  if (X < 0) {
    errno = EDOM;
    return __builtin_nanf("");
  }
  float Result;
  __asm__("sqrtss %1, %0" : "=x"(Result) : "x"(X));
  return Result;
}
