// Big unsigned integers and the exact decimal expansion of a double.
#include "BigNumber.h"

namespace rtl_libc {

void BigNumber::SetU64(uint64_t Value) {
  Overflowed = false;
  Limbs[0] = (uint32_t)Value;
  Limbs[1] = (uint32_t)(Value >> 32);
  Count = 2;
  Trim();
}

void BigNumber::MultiplyAdd(uint32_t Factor, uint32_t Addend) {
  uint64_t Carry = Addend;
  for (int Index = 0; Index < Count; Index++) {
    uint64_t Product = (uint64_t)Limbs[Index] * Factor + Carry;
    Limbs[Index] = (uint32_t)Product;
    Carry = Product >> 32;
  }
  if (Carry != 0) {
    if (Count == kCapacity) {
      Overflowed = true;
      return;
    }
    Limbs[Count++] = (uint32_t)Carry;
  }
  Trim();
}

void BigNumber::MultiplyPow5(int Exponent) {
  // 5^13 is the largest power of five below 2^32.
  while (Exponent >= 13) {
    MultiplyAdd(1220703125U, 0);
    Exponent -= 13;
  }
  uint32_t Factor = 1;
  while (Exponent-- > 0) {
    Factor *= 5;
  }
  if (Factor != 1) {
    MultiplyAdd(Factor, 0);
  }
}

void BigNumber::MultiplyPow10(int Exponent) {
  MultiplyPow5(Exponent);
  ShiftLeft(Exponent);
}

void BigNumber::ShiftLeft(int Bits) {
  if (Count == 0 || Bits <= 0) {
    return;
  }
  int Words = Bits / 32;
  int Rest = Bits % 32;
  int NewCount = Count + Words + 1;
  if (NewCount > kCapacity) {
    Overflowed = true;
    NewCount = kCapacity;
  }
  for (int Index = NewCount - 1; Index >= 0; Index--) {
    int From = Index - Words;
    uint64_t High = (From >= 0 && From < Count) ? Limbs[From] : 0;
    uint64_t Low = (From - 1 >= 0 && From - 1 < Count) ? Limbs[From - 1] : 0;
    Limbs[Index] = Rest == 0 ? (uint32_t)High : (uint32_t)((High << Rest) | (Low >> (32 - Rest)));
  }
  Count = NewCount;
  Trim();
}

uint32_t BigNumber::DivideSmall(uint32_t Divisor) {
  uint64_t Remainder = 0;
  for (int Index = Count - 1; Index >= 0; Index--) {
    uint64_t Current = (Remainder << 32) | Limbs[Index];
    Limbs[Index] = (uint32_t)(Current / Divisor);
    Remainder = Current % Divisor;
  }
  Trim();
  return (uint32_t)Remainder;
}

int BigNumber::BitLength() const {
  if (Count == 0) {
    return 0;
  }
  return (Count - 1) * 32 + (32 - __builtin_clz(Limbs[Count - 1]));
}

uint64_t BigNumber::BitsAt(int Start) const {
  uint64_t Result = 0;
  for (int Bit = 63; Bit >= 0; Bit--) {
    int Position = Start + Bit;
    int Word = Position / 32;
    uint64_t Value = (Position >= 0 && Word < Count) ? (Limbs[Word] >> (Position % 32)) & 1 : 0;
    Result = (Result << 1) | Value;
  }
  return Result;
}

bool BigNumber::AnyBitBelow(int Start) const {
  for (int Word = 0; Word < Count && Word * 32 < Start; Word++) {
    int Bits = Start - Word * 32;
    uint32_t Mask = Bits >= 32 ? 0xFFFFFFFFU : ((1U << Bits) - 1);
    if ((Limbs[Word] & Mask) != 0) {
      return true;
    }
  }
  return false;
}

int BigNumber::Compare(const BigNumber &A, const BigNumber &B) {
  if (A.Count != B.Count) {
    return A.Count < B.Count ? -1 : 1;
  }
  for (int Index = A.Count - 1; Index >= 0; Index--) {
    if (A.Limbs[Index] != B.Limbs[Index]) {
      return A.Limbs[Index] < B.Limbs[Index] ? -1 : 1;
    }
  }
  return 0;
}

// The double is Mantissa x 2^Exponent.  With a negative exponent the digits
// are those of Mantissa x 5^-Exponent, the decimal point moved -Exponent
// places left; otherwise those of Mantissa << Exponent.
int DoubleToDecimal(double Value, char *Digits, int *DecimalExponent) {
  uint64_t Bits;
  __builtin_memcpy(&Bits, &Value, sizeof Bits);
  int BiasedExponent = (int)((Bits >> 52) & 0x7FF);
  uint64_t Mantissa = Bits & 0xFFFFFFFFFFFFFULL;
  int Exponent;
  if (BiasedExponent == 0) {
    Exponent = -1074;
  } else {
    Mantissa |= 1ULL << 52;
    Exponent = BiasedExponent - 1075;
  }
  while ((Mantissa & 1) == 0 && Exponent < 0) {
    Mantissa >>= 1;
    Exponent++;
  }

  BigNumber Number;
  Number.SetU64(Mantissa);
  int PointShift = 0;
  if (Exponent >= 0) {
    Number.ShiftLeft(Exponent);
  } else {
    Number.MultiplyPow5(-Exponent);
    PointShift = -Exponent;
  }

  // Nine digits at a time, least significant group first.
  char Reversed[800];
  int Length = 0;
  while (!Number.IsZero()) {
    uint32_t Group = Number.DivideSmall(1000000000U);
    for (int Digit = 0; Digit < 9; Digit++) {
      Reversed[Length++] = (char)('0' + Group % 10);
      Group /= 10;
    }
  }
  while (Length > 0 && Reversed[Length - 1] == '0') {
    Length--;
  }
  int Start = 0;
  while (Start < Length && Reversed[Start] == '0') {
    Start++;
  }
  int Count = 0;
  for (int Index = Length - 1; Index >= Start; Index--) {
    Digits[Count++] = Reversed[Index];
  }
  *DecimalExponent = Length - PointShift;
  return Count;
}

}  // namespace rtl_libc
