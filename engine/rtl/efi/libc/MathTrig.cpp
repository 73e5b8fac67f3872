// Trigonometric functions and hypot.
//
// sin, cos and tan reduce X to r = X - q pi/2, |r| <= pi/4, for every finite
// X: the fraction of X * 2/pi is computed exactly enough from a window of
// 192 bits of 2/pi (so the reduction keeps full precision even next to a
// multiple of pi/2), then multiplied by pi/2 in double-double.  On the
// reduced interval the Taylor series to r^19 (sine) and r^18 (cosine) are
// below 2^-60 relative.  The arc tangent reduces its argument to [0, 1] by
// 1/x, then around the nearest of 0, 1/4, 1/2, 3/4, 1 by
// atan x = atan c + atan((x - c) / (1 + c x)), leaving |v| <= 0.13 for a
// series to v^21.
#include "include/errno.h"
#include "include/math.h"

#include "MathPrivate.h"

using namespace rtl_libc;

namespace {

// X = Quadrant * pi/2 + Reduced with |Reduced| <= pi/4 (a little more at
// the rounding edge); Quadrant modulo 4.
int ReduceQuarterTurns(double X, DoubleDouble *Reduced) {
  const MathConstants &C = GetMathConstants();
  if (fabs(X) <= 0.7853981633974483) {
    *Reduced = {X, 0.0};
    return 0;
  }
  bool Negative = X < 0;
  uint64_t Bits = DoubleBits(X);
  int Exponent = (int)((Bits >> 52) & 0x7FF) - 1075;  // |X| = Mantissa * 2^Exponent
  uint64_t Mantissa = (Bits & ((1ULL << 52) - 1)) | (1ULL << 52);

  // Bit i (1-based) of 2/pi weighs 2^-i; times |X| it weighs
  // Mantissa * 2^(Exponent - i).  Bits with Exponent - i >= 2 add whole
  // multiples of four quarter turns: the window starts after them and
  // holds the next 192 bits, as six words, most significant first.
  constexpr int kWindowWords = 6;
  int Start = Exponent - 1 < 1 ? 1 : Exponent - 1;
  auto TableWord = [&](int Index) -> uint32_t {
    return Index < MathConstants::kTwoOverPiWords ? C.TwoOverPi[Index] : 0;
  };
  uint32_t Window[kWindowWords];
  for (int Word = 0; Word < kWindowWords; Word++) {
    int Offset = Start - 1 + Word * 32;
    int Index = Offset / 32;
    int Shift = Offset % 32;
    uint32_t Value = TableWord(Index) << Shift;
    if (Shift != 0) {
      Value |= TableWord(Index + 1) >> (32 - Shift);
    }
    Window[Word] = Value;
  }

  // Product = Mantissa * Window: 53 + 192 bits in eight words, least
  // significant first.
  uint32_t Product[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  uint32_t MantissaWords[2] = {(uint32_t)Mantissa, (uint32_t)(Mantissa >> 32)};
  for (int I = 0; I < 2; I++) {
    uint64_t Carry = 0;
    for (int J = kWindowWords - 1; J >= 0; J--) {
      int Position = I + (kWindowWords - 1 - J);
      uint64_t Sum = (uint64_t)MantissaWords[I] * Window[J] + Product[Position] + Carry;
      Product[Position] = (uint32_t)Sum;
      Carry = Sum >> 32;
    }
    for (int Position = I + kWindowWords; Carry != 0 && Position < 8; Position++) {
      uint64_t Sum = (uint64_t)Product[Position] + Carry;
      Product[Position] = (uint32_t)Sum;
      Carry = Sum >> 32;
    }
  }

  // |X| * 2/pi = Product * 2^(Exponent - Start - 191): the binary point lies
  // PointBits bits above the bottom of Product.
  int PointBits = Start + kWindowWords * 32 - 1 - Exponent;
  // 64 bits of Product starting at bit Position (bits outside read as 0).
  auto WordAt = [&](int Index) -> uint32_t { return Index >= 0 && Index < 8 ? Product[Index] : 0; };
  auto ChunkAt = [&](int Position) -> uint32_t {
    int Index = Position >= 0 ? Position / 32 : -((31 - Position) / 32);
    int Shift = Position - Index * 32;
    uint32_t Value = WordAt(Index) >> Shift;
    if (Shift != 0) {
      Value |= WordAt(Index + 1) << (32 - Shift);
    }
    return Value;
  };
  auto BitsAt = [&](int Position) -> uint64_t {
    return (uint64_t)ChunkAt(Position) | ((uint64_t)ChunkAt(Position + 32) << 32);
  };
  int Quadrant = (int)(BitsAt(PointBits) & 3);

  // The fraction's top 192 bits, most significant word first.
  uint64_t Fraction[3] = {BitsAt(PointBits - 64), BitsAt(PointBits - 128), BitsAt(PointBits - 192)};
  // A fraction of one half or more is the next quadrant less the rest.
  bool Subtract = (Fraction[0] >> 63) != 0;
  if (Subtract) {
    uint64_t Carry = 1;
    for (int Word = 2; Word >= 0; Word--) {
      uint64_t Value = ~Fraction[Word] + Carry;
      Carry = (Carry != 0 && Value == 0) ? 1 : 0;
      Fraction[Word] = Value;
    }
    Quadrant++;
  }
  // Normalise away the leading zeros of a fraction next to a quarter turn.
  int Shift = 0;
  while (Shift < 128 && (Fraction[0] >> 63) == 0) {
    Fraction[0] = (Fraction[0] << 1) | (Fraction[1] >> 63);
    Fraction[1] = (Fraction[1] << 1) | (Fraction[2] >> 63);
    Fraction[2] <<= 1;
    Shift++;
  }
  // Fraction = (F0 + F1 2^-64) 2^-(64 + Shift); the top 53 bits of F0 are
  // exact in a double.
  double Scale = scalbn(1.0, -64 - Shift);
  double Head = (double)(Fraction[0] & ~0x7FFULL) * Scale;
  double Tail = ((double)(Fraction[0] & 0x7FF) + (double)Fraction[1] * 0x1p-64) * Scale;
  DoubleDouble Reduction = FastTwoSum(Head, Tail);
  if (Subtract) {
    Reduction = Negate(Reduction);
  }
  *Reduced = Multiply(Reduction, C.PiOver2);
  if (Negative) {
    *Reduced = Negate(*Reduced);
    Quadrant = -Quadrant;
  }
  return Quadrant & 3;
}

// sin(r) for |r| <= pi/4 + a little, as a double-double (about 2^-60).
DoubleDouble SinKernel(DoubleDouble R) {
  double X = R.Hi;
  double Z = X * X;
  double P = -1.0 / 121645100408832000.0;  // -1/19!
  P = P * Z + 1.0 / 355687428096000.0;
  P = P * Z - 1.0 / 1307674368000.0;
  P = P * Z + 1.0 / 6227020800.0;
  P = P * Z - 1.0 / 39916800.0;
  P = P * Z + 1.0 / 362880.0;
  P = P * Z - 1.0 / 5040.0;
  P = P * Z + 1.0 / 120.0;
  P = P * Z - 1.0 / 6.0;
  // sin(x + lo) = x + x z P(z) + lo (1 - z/2)
  double Tail = X * Z * P + R.Lo * (1.0 - 0.5 * Z);
  return FastTwoSum(X, Tail);
}

// cos(r) for |r| <= pi/4 + a little, as a double-double.
DoubleDouble CosKernel(DoubleDouble R) {
  double X = R.Hi;
  DoubleDouble Z = TwoProduct(X, X);
  double Zd = Z.Hi;
  double P = -1.0 / 6402373705728000.0;  // -1/18!
  P = P * Zd + 1.0 / 20922789888000.0;
  P = P * Zd - 1.0 / 87178291200.0;
  P = P * Zd + 1.0 / 479001600.0;
  P = P * Zd - 1.0 / 3628800.0;
  P = P * Zd + 1.0 / 40320.0;
  P = P * Zd - 1.0 / 720.0;
  P = P * Zd + 1.0 / 24.0;
  // cos(x + lo) = 1 - z/2 + z^2 P(z) - lo x, with 1 - z/2 split exactly.
  double Half = 0.5 * Z.Hi;
  DoubleDouble W = FastTwoSum(1.0, -Half);
  double Tail = W.Lo - 0.5 * Z.Lo + Zd * Zd * P - R.Lo * X;
  return FastTwoSum(W.Hi, Tail);
}

// sin (Which 0) or cos (Which 1) of any finite X.
double SinCos(double X, int Which) {
  DoubleDouble R;
  int Quadrant = (ReduceQuarterTurns(X, &R) + Which) & 3;
  DoubleDouble Value = (Quadrant & 1) ? CosKernel(R) : SinKernel(R);
  double Result = Value.Hi;
  return (Quadrant & 2) ? -Result : Result;
}

// sin, cos and tan of inf or NaN: NaN, with EDOM for inf.
double NotFinite(double X) {
  if (isinf(X)) {
    errno = EDOM;
  }
  return X - X;
}

}  // namespace

extern "C" double sin(double X) {
  if (!isfinite(X)) {
    return NotFinite(X);
  }
  if (fabs(X) < 0x1p-27) {
    return X;
  }
  return SinCos(X, 0);
}

extern "C" double cos(double X) {
  if (!isfinite(X)) {
    return NotFinite(X);
  }
  if (fabs(X) < 0x1p-28) {
    return 1.0;
  }
  return SinCos(X, 1);
}

extern "C" double tan(double X) {
  if (!isfinite(X)) {
    return NotFinite(X);
  }
  if (fabs(X) < 0x1p-27) {
    return X;
  }
  DoubleDouble R;
  int Quadrant = ReduceQuarterTurns(X, &R);
  DoubleDouble Sine = SinKernel(R);
  DoubleDouble Cosine = CosKernel(R);
  // tan(r) or, an odd quadrant further, -cot(r).
  if (Quadrant & 1) {
    return -Divide(Cosine, Sine).Hi;
  }
  return Divide(Sine, Cosine).Hi;
}

namespace rtl_libc {

// atan of T in [0, 1] given as a double-double.
static DoubleDouble AtanUnit(DoubleDouble T) {
  const MathConstants &C = GetMathConstants();
  int Index = (int)(T.Hi * 4.0 + 0.5);
  double Center = Index * 0.25;
  // v = (t - c) / (1 + c t)
  DoubleDouble Numerator = Add(DoubleDouble{T.Hi - Center, 0.0}, T.Lo);
  DoubleDouble Denominator = Add(Multiply(T, Center), 1.0);
  DoubleDouble V = Index == 0 ? T : Divide(Numerator, Denominator);
  double Z = V.Hi * V.Hi;
  double P = -1.0 / 21.0;
  P = P * Z + 1.0 / 19.0;
  P = P * Z - 1.0 / 17.0;
  P = P * Z + 1.0 / 15.0;
  P = P * Z - 1.0 / 13.0;
  P = P * Z + 1.0 / 11.0;
  P = P * Z - 1.0 / 9.0;
  P = P * Z + 1.0 / 7.0;
  P = P * Z - 1.0 / 5.0;
  P = P * Z + 1.0 / 3.0;
  // atan(v + lo) = v - v z (1/3 - z/5 + ...) + lo / (1 + z)
  double Tail = -V.Hi * Z * P + V.Lo / (1.0 + Z);
  DoubleDouble AtanV = FastTwoSum(V.Hi, Tail);
  return Add(C.AtanQuarter[Index], AtanV);
}

DoubleDouble AtanOfRatio(DoubleDouble Y, DoubleDouble X) {
  const MathConstants &C = GetMathConstants();
  if (Y.Hi <= X.Hi) {
    return AtanUnit(Divide(Y, X));
  }
  // atan(y/x) = pi/2 - atan(x/y)
  return Add(C.PiOver2, Negate(AtanUnit(Divide(X, Y))));
}

DoubleDouble SqrtOfDoubleDouble(DoubleDouble X) {
  double Root = sqrt(X.Hi);
  DoubleDouble Square = TwoProduct(Root, Root);
  double Correction = ((X.Hi - Square.Hi) - Square.Lo + X.Lo) / (2.0 * Root);
  return FastTwoSum(Root, Correction);
}

}  // namespace rtl_libc

extern "C" double atan(double X) {
  if (isnan(X)) {
    return X + X;
  }
  double Magnitude = fabs(X);
  if (Magnitude < 0x1p-27) {
    return X;
  }
  const MathConstants &C = GetMathConstants();
  double Result;
  if (Magnitude > 0x1p60) {
    Result = C.PiOver2.Hi;
  } else {
    Result = AtanOfRatio({Magnitude, 0.0}, {1.0, 0.0}).Hi;
  }
  return copysign(Result, X);
}

// atan2 with the special values of the C standard's annex on IEEE
// arithmetic; general arguments are scaled by a common power of two so that
// the quotient and its remainder are exact.
extern "C" double atan2(double Y, double X) {
  if (isnan(X) || isnan(Y)) {
    return X + Y;
  }
  const MathConstants &C = GetMathConstants();
  bool XNegative = signbit(X);
  if (Y == 0) {
    return XNegative ? copysign(C.Pi.Hi, Y) : Y;
  }
  if (X == 0) {
    return copysign(C.PiOver2.Hi, Y);
  }
  if (isinf(Y)) {
    if (isinf(X)) {
      return copysign(XNegative ? 3.0 * C.PiOver4.Hi : C.PiOver4.Hi, Y);
    }
    return copysign(C.PiOver2.Hi, Y);
  }
  if (isinf(X)) {
    return XNegative ? copysign(C.Pi.Hi, Y) : copysign(0.0, Y);
  }

  double Ax = fabs(X), Ay = fabs(Y);
  int Ex, Ey;
  frexp(Ax, &Ex);
  frexp(Ay, &Ey);
  DoubleDouble Angle;
  if (Ey - Ex > 60) {
    Angle = C.PiOver2;
  } else if (Ex - Ey > 60) {
    if (!XNegative) {
      // Tiny: y/x itself, rounded once (and possibly subnormal).
      return copysign(Ay / Ax, Y);
    }
    Angle = {0.0, 0.0};
  } else {
    Ax = scalbn(Ax, -Ex);
    Ay = scalbn(Ay, -Ex);
    Angle = AtanOfRatio({Ay, 0.0}, {Ax, 0.0});
  }
  if (XNegative) {
    Angle = Add(C.Pi, Negate(Angle));
  }
  return copysign(Angle.Hi, Y);
}

// asin and acos as angles of the right triangle with legs x and
// sqrt(1 - x^2), the latter from (1 - x)(1 + x) in double-double.
namespace {

DoubleDouble OtherLeg(double X) {
  DoubleDouble Square = TwoProduct(X, X);
  DoubleDouble OneMinus = Add(FastTwoSum(1.0, -Square.Hi), -Square.Lo);
  if (OneMinus.Hi <= 0) {
    return {0.0, 0.0};
  }
  return SqrtOfDoubleDouble(OneMinus);
}

}  // namespace

extern "C" double asin(double X) {
  if (isnan(X)) {
    return X + X;
  }
  if (fabs(X) > 1.0) {
    errno = EDOM;
    return __builtin_nan("");
  }
  if (fabs(X) < 0x1p-27) {
    return X;
  }
  DoubleDouble Leg = OtherLeg(X);
  if (Leg.Hi == 0) {
    return copysign(GetMathConstants().PiOver2.Hi, X);
  }
  return copysign(AtanOfRatio({fabs(X), 0.0}, Leg).Hi, X);
}

extern "C" double acos(double X) {
  if (isnan(X)) {
    return X + X;
  }
  if (fabs(X) > 1.0) {
    errno = EDOM;
    return __builtin_nan("");
  }
  const MathConstants &C = GetMathConstants();
  if (X == 1.0) {
    return 0.0;
  }
  if (X == -1.0) {
    return C.Pi.Hi;
  }
  DoubleDouble Leg = OtherLeg(X);
  DoubleDouble Angle = AtanOfRatio(Leg, {fabs(X), 0.0});
  if (X < 0) {
    Angle = Add(C.Pi, Negate(Angle));
  }
  return Angle.Hi;
}

// sqrt(x^2 + y^2) without intermediate overflow or underflow: the larger
// magnitude is scaled into [1, 2) and the sum of squares kept exact.
extern "C" double hypot(double X, double Y) {
  if (isinf(X) || isinf(Y)) {
    return __builtin_inf();
  }
  if (isnan(X) || isnan(Y)) {
    return X + Y;
  }
  double A = fabs(X), B = fabs(Y);
  if (A < B) {
    double Swap = A;
    A = B;
    B = Swap;
  }
  if (B == 0) {
    return A;
  }
  int Ea, Eb;
  frexp(A, &Ea);
  frexp(B, &Eb);
  if (Ea - Eb > 60) {
    return A + B;
  }
  A = scalbn(A, 1 - Ea);
  B = scalbn(B, 1 - Ea);
  DoubleDouble Sum = Add(TwoProduct(A, A), TwoProduct(B, B));
  double Root = SqrtOfDoubleDouble(Sum).Hi;
  return scalbn(Root, Ea - 1);
}
