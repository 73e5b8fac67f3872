// The constants of the math functions, computed from their series in
// fixed point on first use: pi from Machin's formula, the logarithms from
// the inverse hyperbolic tangent series, the arc tangents of the reduction
// points from the arc tangent series, and the bits of 2/pi (for reducing
// arguments of any size) by long division.  Deriving them keeps every digit
// checkable and the source free of opaque tables.
#include "MathPrivate.h"

namespace rtl_libc {
namespace {

// Unsigned fixed point, most significant limb first: limb 0 is the integer
// part, the rest 32 bits of fraction each.  Pi is computed to the full
// width, for the bits of 2/pi; every other constant needs only the first
// few limbs, and Fixed::Limbs says how many are in use.
constexpr int kMaxLimbs = 48;
constexpr int kShortLimbs = 6;

struct Fixed {
  int Limbs;
  uint32_t Limb[kMaxLimbs];
};

void SetInteger(Fixed &A, int Limbs, uint32_t Value) {
  A.Limbs = Limbs;
  for (int Index = 0; Index < Limbs; Index++) {
    A.Limb[Index] = 0;
  }
  A.Limb[0] = Value;
}

bool IsZero(const Fixed &A) {
  for (int Index = 0; Index < A.Limbs; Index++) {
    if (A.Limb[Index] != 0) {
      return false;
    }
  }
  return true;
}

void DivideSmall(Fixed &A, uint32_t Divisor) {
  uint64_t Remainder = 0;
  for (int Index = 0; Index < A.Limbs; Index++) {
    uint64_t Current = (Remainder << 32) | A.Limb[Index];
    A.Limb[Index] = (uint32_t)(Current / Divisor);
    Remainder = Current % Divisor;
  }
}

void MultiplySmall(Fixed &A, uint32_t Factor) {
  uint64_t Carry = 0;
  for (int Index = A.Limbs - 1; Index >= 0; Index--) {
    uint64_t Product = (uint64_t)A.Limb[Index] * Factor + Carry;
    A.Limb[Index] = (uint32_t)Product;
    Carry = Product >> 32;
  }
}

// A += B, A -= B (for A >= B) and the comparison, over A's limbs.
void AddTo(Fixed &A, const Fixed &B) {
  uint64_t Carry = 0;
  for (int Index = A.Limbs - 1; Index >= 0; Index--) {
    uint64_t Sum = (uint64_t)A.Limb[Index] + B.Limb[Index] + Carry;
    A.Limb[Index] = (uint32_t)Sum;
    Carry = Sum >> 32;
  }
}

void SubtractFrom(Fixed &A, const Fixed &B) {
  int64_t Borrow = 0;
  for (int Index = A.Limbs - 1; Index >= 0; Index--) {
    int64_t Difference = (int64_t)A.Limb[Index] - B.Limb[Index] - Borrow;
    Borrow = Difference < 0;
    A.Limb[Index] = (uint32_t)(Difference + (Borrow << 32));
  }
}

int Compare(const Fixed &A, const Fixed &B) {
  for (int Index = 0; Index < A.Limbs; Index++) {
    if (A.Limb[Index] != B.Limb[Index]) {
      return A.Limb[Index] < B.Limb[Index] ? -1 : 1;
    }
  }
  return 0;
}

// atan(1/N) (Hyperbolic false) or atanh(1/N) (true) for 2 <= N < 65536,
// to Limbs limbs: the sum of (+-)1 / ((2k+1) N^(2k+1)), positive and
// negative terms kept apart so that every intermediate stays unsigned.
void InverseTangentSeries(Fixed &Result, int Limbs, uint32_t N, bool Hyperbolic) {
  Fixed Power, Term, Negative;
  SetInteger(Power, Limbs, 1);
  DivideSmall(Power, N);
  Result = Power;
  SetInteger(Negative, Limbs, 0);
  for (uint32_t K = 1;; K++) {
    DivideSmall(Power, N * N);
    if (IsZero(Power)) {
      break;
    }
    Term = Power;
    DivideSmall(Term, 2 * K + 1);
    if (Hyperbolic || (K & 1) == 0) {
      AddTo(Result, Term);
    } else {
      AddTo(Negative, Term);
    }
  }
  SubtractFrom(Result, Negative);
}

DoubleDouble ToDoubleDouble(const Fixed &A) {
  DoubleDouble Sum = {0.0, 0.0};
  double Scale = 1.0;
  for (int Index = 0; Index < 6; Index++) {
    Sum = Add(Sum, (double)A.Limb[Index] * Scale);
    Scale *= 1.0 / 4294967296.0;
  }
  return Sum;
}

MathConstants gConstants;
bool gConstantsReady = false;

void ComputeConstants(MathConstants &C) {
  Fixed Pi, Work, Ln2, Ln10;

  // pi = 16 atan(1/5) - 4 atan(1/239), at full width.
  InverseTangentSeries(Pi, kMaxLimbs, 5, false);
  MultiplySmall(Pi, 16);
  InverseTangentSeries(Work, kMaxLimbs, 239, false);
  MultiplySmall(Work, 4);
  SubtractFrom(Pi, Work);
  C.Pi = ToDoubleDouble(Pi);
  C.PiOver2 = {C.Pi.Hi * 0.5, C.Pi.Lo * 0.5};
  C.PiOver4 = {C.Pi.Hi * 0.25, C.Pi.Lo * 0.25};

  // ln 2 = 2 atanh(1/3); ln 10 = 3 ln 2 + ln(5/4) = 3 ln 2 + 2 atanh(1/9)
  InverseTangentSeries(Ln2, kShortLimbs, 3, true);
  MultiplySmall(Ln2, 2);
  C.Ln2 = ToDoubleDouble(Ln2);
  C.Ln2Head = (double)Ln2.Limb[1] * (1.0 / 4294967296.0);
  Fixed Tail = Ln2;
  Tail.Limb[1] = 0;
  C.Ln2Tail = ToDoubleDouble(Tail).Hi;
  InverseTangentSeries(Ln10, kShortLimbs, 9, true);
  MultiplySmall(Ln10, 2);
  Work = Ln2;
  MultiplySmall(Work, 3);
  AddTo(Ln10, Work);
  DoubleDouble One = {1.0, 0.0};
  C.InverseLn2 = Divide(One, C.Ln2);
  C.InverseLn10 = Divide(One, ToDoubleDouble(Ln10));

  // atan(0) = 0, atan(1/4), atan(1/2), atan(3/4) = pi/4 - atan(1/7), atan(1) = pi/4
  C.AtanQuarter[0] = {0.0, 0.0};
  InverseTangentSeries(Work, kShortLimbs, 4, false);
  C.AtanQuarter[1] = ToDoubleDouble(Work);
  InverseTangentSeries(Work, kShortLimbs, 2, false);
  C.AtanQuarter[2] = ToDoubleDouble(Work);
  InverseTangentSeries(Work, kShortLimbs, 7, false);
  C.AtanQuarter[3] = Add(C.PiOver4, Negate(ToDoubleDouble(Work)));
  C.AtanQuarter[4] = C.PiOver4;

  // 2/pi by restoring division, one bit at a time: the remainder starts at
  // 2 and doubles each step.
  Fixed Remainder;
  SetInteger(Remainder, kMaxLimbs, 2);
  for (int Word = 0; Word < MathConstants::kTwoOverPiWords; Word++) {
    uint32_t Bits = 0;
    for (int Bit = 0; Bit < 32; Bit++) {
      MultiplySmall(Remainder, 2);
      Bits <<= 1;
      if (Compare(Remainder, Pi) >= 0) {
        SubtractFrom(Remainder, Pi);
        Bits |= 1;
      }
    }
    C.TwoOverPi[Word] = Bits;
  }
}

}  // namespace

const MathConstants &GetMathConstants() {
  if (!gConstantsReady) {
    ComputeConstants(gConstants);
    gConstantsReady = true;
  }
  return gConstants;
}

}  // namespace rtl_libc
