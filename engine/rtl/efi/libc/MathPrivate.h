// Internals of the math functions: bit access, double-double arithmetic (a
// value as an unevaluated sum Hi + Lo with |Lo| <= ulp(Hi) / 2, good to about
// 106 bits) and the constants, which are computed here rather than written
// down: see MathConstants.cpp.
//
// The target has SSE2 but no fused multiply-add, so exact products use
// Dekker's splitting.  Nothing here may be compiled with reassociating
// floating-point options.
#pragma once

#include <stdint.h>

// Exact products and sums rely on each operation rounding on its own.
#pragma clang fp contract(off)

namespace rtl_libc {

inline uint64_t DoubleBits(double Value) {
  uint64_t Bits;
  __builtin_memcpy(&Bits, &Value, sizeof Bits);
  return Bits;
}

inline double DoubleFromBits(uint64_t Bits) {
  double Value;
  __builtin_memcpy(&Value, &Bits, sizeof Value);
  return Value;
}

inline uint32_t FloatBits(float Value) {
  uint32_t Bits;
  __builtin_memcpy(&Bits, &Value, sizeof Bits);
  return Bits;
}

// 2^Exponent for -1022 <= Exponent <= 1023.
inline double PowerOfTwo(int Exponent) { return DoubleFromBits((uint64_t)(Exponent + 1023) << 52); }

// Biased exponent field (0 for zero and subnormals, 2047 for inf and NaN).
inline int ExponentField(double Value) { return (int)((DoubleBits(Value) >> 52) & 0x7FF); }

inline bool IsInteger(double Value) {
  return __builtin_isfinite(Value) && (__builtin_fabs(Value) >= 4503599627370496.0 || (double)(int64_t)Value == Value);
}

inline bool IsOddInteger(double Value) {
  return __builtin_fabs(Value) < 9007199254740992.0 && IsInteger(Value) && ((int64_t)Value & 1) != 0;
}

struct DoubleDouble {
  double Hi;
  double Lo;
};

// Exact sum of two doubles.
inline DoubleDouble TwoSum(double A, double B) {
  double Sum = A + B;
  double BPart = Sum - A;
  double Error = (A - (Sum - BPart)) + (B - BPart);
  return {Sum, Error};
}

// Exact sum when |A| >= |B| (or A == 0).
inline DoubleDouble FastTwoSum(double A, double B) {
  double Sum = A + B;
  return {Sum, B - (Sum - A)};
}

// Splits A into two halves of 26 bits each whose sum is A (|A| < 2^995).
inline void Split(double A, double *High, double *Low) {
  double Scaled = 134217729.0 * A;  // 2^27 + 1
  *High = Scaled - (Scaled - A);
  *Low = A - *High;
}

// Exact product of two doubles (no overflow, no underflow of the parts).
inline DoubleDouble TwoProduct(double A, double B) {
  double Product = A * B;
  double AHigh, ALow, BHigh, BLow;
  Split(A, &AHigh, &ALow);
  Split(B, &BHigh, &BLow);
  double Error = ((AHigh * BHigh - Product) + AHigh * BLow + ALow * BHigh) + ALow * BLow;
  return {Product, Error};
}

inline DoubleDouble Add(DoubleDouble A, DoubleDouble B) {
  DoubleDouble Sum = TwoSum(A.Hi, B.Hi);
  DoubleDouble Tail = TwoSum(A.Lo, B.Lo);
  Sum.Lo += Tail.Hi;
  Sum = FastTwoSum(Sum.Hi, Sum.Lo);
  Sum.Lo += Tail.Lo;
  return FastTwoSum(Sum.Hi, Sum.Lo);
}

inline DoubleDouble Add(DoubleDouble A, double B) {
  DoubleDouble Sum = TwoSum(A.Hi, B);
  Sum.Lo += A.Lo;
  return FastTwoSum(Sum.Hi, Sum.Lo);
}

inline DoubleDouble Negate(DoubleDouble A) { return {-A.Hi, -A.Lo}; }

inline DoubleDouble Multiply(DoubleDouble A, DoubleDouble B) {
  DoubleDouble Product = TwoProduct(A.Hi, B.Hi);
  Product.Lo += A.Hi * B.Lo + A.Lo * B.Hi;
  return FastTwoSum(Product.Hi, Product.Lo);
}

inline DoubleDouble Multiply(DoubleDouble A, double B) {
  DoubleDouble Product = TwoProduct(A.Hi, B);
  Product.Lo += A.Lo * B;
  return FastTwoSum(Product.Hi, Product.Lo);
}

inline DoubleDouble Divide(DoubleDouble A, DoubleDouble B) {
  double Quotient = A.Hi / B.Hi;
  DoubleDouble Back = Multiply(B, Quotient);
  double Remainder = ((A.Hi - Back.Hi) - Back.Lo) + A.Lo;
  return FastTwoSum(Quotient, Remainder / B.Hi);
}

// ---- Constants ------------------------------------------------------------------
struct MathConstants {
  DoubleDouble Pi;
  DoubleDouble PiOver2;
  DoubleDouble PiOver4;
  DoubleDouble Ln2;
  DoubleDouble InverseLn2;
  DoubleDouble InverseLn10;
  // ln 2 = Ln2Head + Ln2Tail with 32 significant bits in the head, so that
  // k * Ln2Head is exact for |k| < 2^21.
  double Ln2Head;
  double Ln2Tail;
  // atan(k / 4) for k = 0..4.
  DoubleDouble AtanQuarter[5];
  // Bits of 2/pi after the binary point, most significant first: bit i
  // (1-based) is bit 31 - (i - 1) % 32 of word (i - 1) / 32.
  static constexpr int kTwoOverPiWords = 44;
  uint32_t TwoOverPi[kTwoOverPiWords];
};

// Computed on first use (a few hundred microseconds), then kept.
const MathConstants &GetMathConstants();

// ---- Shared kernels --------------------------------------------------------------
// e^(X.Hi + X.Lo) for |X.Hi| <= 746 (beyond that: inf or 0 as the sign says),
// rounded once, with the range errors reported.
double ExpOfDoubleDouble(DoubleDouble X);
// ln X for finite X > 0 (subnormals included), to about 2^-68 relative.
DoubleDouble LogAsDoubleDouble(double X);
// atan(Y / X) for X > 0, Y >= 0 given as double-doubles, in [0, pi/2].
DoubleDouble AtanOfRatio(DoubleDouble Y, DoubleDouble X);
// sqrt(X.Hi + X.Lo) for X > 0, as a double-double.
DoubleDouble SqrtOfDoubleDouble(DoubleDouble X);

}  // namespace rtl_libc
