// Unsigned integers of a few thousand bits for the exact decimal conversions
// of the formatter and strtod and for the constants of the math functions.
// Fixed capacity, no allocation; an operation that would pass the capacity
// sets Overflowed and keeps the low limbs (callers size their numbers so that
// it never happens, and check it in debug tests).
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace rtl_libc {

struct BigNumber {
  static constexpr int kCapacity = 168;  // 32-bit limbs: 5376 bits

  uint32_t Limbs[kCapacity];  // least significant first
  int Count;                  // limbs in use; the top one is nonzero
  bool Overflowed;

  void SetZero() {
    Count = 0;
    Overflowed = false;
  }
  void SetU64(uint64_t Value);
  bool IsZero() const { return Count == 0; }

  // this = this * Factor + Addend
  void MultiplyAdd(uint32_t Factor, uint32_t Addend);
  void MultiplyPow5(int Exponent);
  void MultiplyPow10(int Exponent);
  void ShiftLeft(int Bits);
  // this = this / Divisor; returns the remainder.  Divisor > 0.
  uint32_t DivideSmall(uint32_t Divisor);
  // Bits in use (0 for zero).
  int BitLength() const;
  // Bits [Start, Start + 64) as a number (bits past the top read as zero).
  uint64_t BitsAt(int Start) const;
  // True when a bit below Start is set.
  bool AnyBitBelow(int Start) const;

  static int Compare(const BigNumber &A, const BigNumber &B);

 private:
  void Trim() {
    while (Count > 0 && Limbs[Count - 1] == 0) {
      Count--;
    }
  }
};

// Decimal digits of a finite, nonzero double's magnitude, exactly: the
// value is 0.D1 D2 ... Dn x 10^DecimalExponent with D1 != 0 and no trailing
// zero digits.  Returns n (at most 768); Digits needs 800 bytes.
int DoubleToDecimal(double Value, char *Digits, int *DecimalExponent);

}  // namespace rtl_libc
