// The compiler's helpers for 128-bit division (cairo's wide integers use
// the compiler's 128-bit type).  Shift-and-subtract, with the 64-bit
// instruction whenever the operands allow.
#include "include/_libc.h"

typedef unsigned __int128 UINT128;
typedef __int128 INT128;

LIBC_BEGIN
UINT128 __udivti3(UINT128 Dividend, UINT128 Divisor) LIBC_SYMBOL(__udivti3);
UINT128 __umodti3(UINT128 Dividend, UINT128 Divisor) LIBC_SYMBOL(__umodti3);
INT128 __divti3(INT128 Dividend, INT128 Divisor) LIBC_SYMBOL(__divti3);
INT128 __modti3(INT128 Dividend, INT128 Divisor) LIBC_SYMBOL(__modti3);
LIBC_END

namespace {

UINT128 DivideModulo(UINT128 Dividend, UINT128 Divisor, UINT128 *Remainder) {
  if (Divisor == 0) {
    // As the hardware does for 64 bits: a divide fault.
    volatile unsigned long long Zero = 0;
    *Remainder = 0;
    return (UINT128)(1ULL / Zero);
  }
  if ((Dividend >> 64) == 0 && (Divisor >> 64) == 0) {
    unsigned long long Low = (unsigned long long)Dividend;
    unsigned long long By = (unsigned long long)Divisor;
    *Remainder = Low % By;
    return Low / By;
  }
  if (Divisor > Dividend) {
    *Remainder = Dividend;
    return 0;
  }
  // Align the divisor's top bit with the dividend's, then subtract down.
  auto LeadingZeros = [](UINT128 Value) -> int {
    unsigned long long High = (unsigned long long)(Value >> 64);
    return High != 0 ? __builtin_clzll(High) : 64 + __builtin_clzll((unsigned long long)Value);
  };
  int Distance = LeadingZeros(Divisor) - LeadingZeros(Dividend);
  UINT128 Quotient = 0;
  Divisor <<= Distance;
  for (int Step = 0; Step <= Distance; Step++) {
    Quotient <<= 1;
    if (Dividend >= Divisor) {
      Dividend -= Divisor;
      Quotient |= 1;
    }
    Divisor >>= 1;
  }
  *Remainder = Dividend;
  return Quotient;
}

}  // namespace

extern "C" UINT128 __udivti3(UINT128 Dividend, UINT128 Divisor) {
  UINT128 Remainder;
  return DivideModulo(Dividend, Divisor, &Remainder);
}

extern "C" UINT128 __umodti3(UINT128 Dividend, UINT128 Divisor) {
  UINT128 Remainder;
  DivideModulo(Dividend, Divisor, &Remainder);
  return Remainder;
}

// Signed: the quotient truncates toward zero, the remainder has the
// dividend's sign.
extern "C" INT128 __divti3(INT128 Dividend, INT128 Divisor) {
  bool Negative = (Dividend < 0) != (Divisor < 0);
  UINT128 A = Dividend < 0 ? (UINT128)0 - (UINT128)Dividend : (UINT128)Dividend;
  UINT128 B = Divisor < 0 ? (UINT128)0 - (UINT128)Divisor : (UINT128)Divisor;
  UINT128 Remainder;
  UINT128 Quotient = DivideModulo(A, B, &Remainder);
  return Negative ? (INT128)((UINT128)0 - Quotient) : (INT128)Quotient;
}

extern "C" INT128 __modti3(INT128 Dividend, INT128 Divisor) {
  UINT128 A = Dividend < 0 ? (UINT128)0 - (UINT128)Dividend : (UINT128)Dividend;
  UINT128 B = Divisor < 0 ? (UINT128)0 - (UINT128)Divisor : (UINT128)Divisor;
  UINT128 Remainder;
  DivideModulo(A, B, &Remainder);
  return Dividend < 0 ? (INT128)((UINT128)0 - Remainder) : (INT128)Remainder;
}
