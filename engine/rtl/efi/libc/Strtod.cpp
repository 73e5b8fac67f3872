// strtod: decimal and hexadecimal floating-point text to the nearest double
// (ties to even), plus "inf", "infinity" and "nan" in any case.
//
// Short decimals with small exponents are exact products of two doubles.
// Anything else starts from an estimate a few units off and is corrected by
// comparing the decimal value exactly, in big integers, with the halfway
// points next to the candidate.
#include "include/ctype.h"
#include "include/errno.h"
#include "include/math.h"
#include "include/stdlib.h"

#include "BigNumber.h"
#include "MathPrivate.h"

using namespace rtl_libc;

namespace {

constexpr int kMaxDigits = 780;

// 10^0 .. 10^22 are exact doubles.
const double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool MatchWord(const char *Text, const char *Word) {
  for (; *Word != '\0'; Text++, Word++) {
    if (tolower((unsigned char)*Text) != *Word) {
      return false;
    }
  }
  return true;
}

// The decimal number Digits[0..Count) x 10^Exponent (digits without a
// point), with Sticky set when nonzero digits were dropped after them.
struct Decimal {
  char Digits[kMaxDigits];
  int Count;
  int Exponent;
  bool Sticky;
};

// Compares the decimal with (2 Mantissa + 1) x 2^(BinaryExponent - 1), the
// point halfway above Mantissa x 2^BinaryExponent.  Returns <0, 0, >0.
int CompareWithHalfway(const Decimal &Value, uint64_t Mantissa, int BinaryExponent) {
  BigNumber Left, Right;
  Left.SetZero();
  for (int Index = 0; Index < Value.Count; Index++) {
    Left.MultiplyAdd(10, (uint32_t)(Value.Digits[Index] - '0'));
  }
  Right.SetU64(2 * Mantissa + 1);
  // Left x 10^E  vs  Right x 2^(B - 1):  powers of five to one side, powers
  // of two to the other.
  int TwoExponent = Value.Exponent - (BinaryExponent - 1);
  if (Value.Exponent >= 0) {
    Left.MultiplyPow5(Value.Exponent);
  } else {
    Right.MultiplyPow5(-Value.Exponent);
  }
  if (TwoExponent >= 0) {
    Left.ShiftLeft(TwoExponent);
  } else {
    Right.ShiftLeft(-TwoExponent);
  }
  int Order = BigNumber::Compare(Left, Right);
  if (Order == 0 && Value.Sticky) {
    return 1;
  }
  return Order;
}

// Mantissa x 2^Exponent for a positive finite double (Mantissa below 2^53;
// subnormals with exponent -1074).
void Decompose(double Value, uint64_t *Mantissa, int *Exponent) {
  uint64_t Bits = DoubleBits(Value);
  int Field = (int)(Bits >> 52);
  if (Field == 0) {
    *Mantissa = Bits & ((1ULL << 52) - 1);
    *Exponent = -1074;
  } else {
    *Mantissa = (Bits & ((1ULL << 52) - 1)) | (1ULL << 52);
    *Exponent = Field - 1075;
  }
}

double NextUp(double Value) { return DoubleFromBits(DoubleBits(Value) + 1); }
double NextDown(double Value) { return DoubleFromBits(DoubleBits(Value) - 1); }

// The correctly rounded magnitude of a decimal with at least one nonzero
// digit.
double DecimalToDouble(const Decimal &Value) {
  // The decimal point position: value = 0.D1... x 10^Magnitude.
  int Magnitude = Value.Count + Value.Exponent;
  if (Magnitude > 310) {
    errno = ERANGE;
    return __builtin_inf();
  }
  if (Magnitude < -330) {
    errno = ERANGE;
    return 0.0;
  }
  if (Value.Count <= 15 && !Value.Sticky && Value.Exponent >= -22 && Value.Exponent <= 22) {
    double Whole = 0;
    for (int Index = 0; Index < Value.Count; Index++) {
      Whole = Whole * 10 + (Value.Digits[Index] - '0');
    }
    return Value.Exponent >= 0 ? Whole * kExactPowers[Value.Exponent] : Whole / kExactPowers[-Value.Exponent];
  }

  // Estimate from the first 19 digits.
  uint64_t Leading = 0;
  int Used = Value.Count < 19 ? Value.Count : 19;
  for (int Index = 0; Index < Used; Index++) {
    Leading = Leading * 10 + (uint64_t)(Value.Digits[Index] - '0');
  }
  int Scale = Value.Exponent + (Value.Count - Used);
  double Estimate = (double)Leading;
  while (Scale > 0) {
    int Step = Scale > 22 ? 22 : Scale;
    Estimate *= kExactPowers[Step];
    Scale -= Step;
  }
  while (Scale < 0) {
    int Step = -Scale > 22 ? 22 : -Scale;
    Estimate /= kExactPowers[Step];
    Scale += Step;
  }
  if (isinf(Estimate)) {
    Estimate = __DBL_MAX__;
  }

  // Walk to the double whose rounding interval holds the value.
  for (int Step = 0; Step < 4096; Step++) {
    uint64_t Mantissa;
    int Exponent;
    Decompose(Estimate, &Mantissa, &Exponent);
    int Above = CompareWithHalfway(Value, Mantissa, Exponent);
    if (Above > 0 || (Above == 0 && (Mantissa & 1) != 0)) {
      if (Estimate == __DBL_MAX__) {
        errno = ERANGE;
        return __builtin_inf();
      }
      Estimate = NextUp(Estimate);
      continue;
    }
    if (Estimate == 0) {
      break;
    }
    // The halfway point below: one unit lower, half a unit lower still
    // (at a power of two the unit below is half as large).
    double Lower = NextDown(Estimate);
    uint64_t LowerMantissa;
    int LowerExponent;
    Decompose(Lower, &LowerMantissa, &LowerExponent);
    int Below = CompareWithHalfway(Value, LowerMantissa, LowerExponent);
    if (Below < 0 || (Below == 0 && (LowerMantissa & 1) == 0)) {
      Estimate = Lower;
      continue;
    }
    break;
  }
  if (Estimate == 0 || ExponentField(Estimate) == 0) {
    errno = ERANGE;
  }
  return Estimate;
}

// Hexadecimal significand digits with a binary exponent: rounded to 53
// bits (or fewer in the subnormal range), ties to even.
double HexToDouble(uint64_t Significand, bool Sticky, int BinaryExponent) {
  if (Significand == 0) {
    return 0.0;
  }
  // Normalise the top bit to bit 63.
  while ((Significand >> 63) == 0) {
    Significand <<= 1;
    BinaryExponent--;
  }
  // Value = Significand x 2^BinaryExponent, Significand in [2^63, 2^64).
  int Exponent = BinaryExponent + 63;  // of the leading bit
  if (Exponent > 1023) {
    errno = ERANGE;
    return __builtin_inf();
  }
  int Keep = 53;
  if (Exponent < -1022) {
    Keep = 53 - (-1022 - Exponent);
    if (Keep < 0) {
      errno = ERANGE;
      return 0.0;
    }
  }
  int Drop = 64 - Keep;
  uint64_t Kept = Drop == 64 ? 0 : Significand >> Drop;
  uint64_t Rest = Drop == 64 ? Significand : Significand & ((1ULL << Drop) - 1);
  uint64_t Half = 1ULL << (Drop - 1);
  if (Rest > Half || (Rest == Half && (Sticky || (Kept & 1) != 0))) {
    Kept++;
  }
  double Result = scalbn((double)Kept, BinaryExponent + Drop);
  if (isinf(Result) || ExponentField(Result) == 0) {
    errno = ERANGE;
  }
  return Result;
}

// The exponent after the 'e' or 'p' at *Cursor: an optional sign and
// digits, clamped far beyond any finite result.  Moves *Cursor past it;
// without digits the letter is not part of the number and nothing moves.
int ParseExponent(const char **Cursor) {
  const char *Digits = *Cursor + 1;
  if (*Digits == '+' || *Digits == '-') {
    Digits++;
  }
  if (!isdigit((unsigned char)*Digits)) {
    return 0;
  }
  char *End;
  int SavedErrno = errno;  // a saturated exponent is no error of its own
  long long Power = strtoll(*Cursor + 1, &End, 10);
  errno = SavedErrno;
  *Cursor = End;
  if (Power > 100000) {
    return 100000;
  }
  return Power < -100000 ? -100000 : (int)Power;
}

}  // namespace

extern "C" double strtod(const char *Text, char **End) {
  const char *Cursor = Text;
  if (End != NULL) {
    *End = (char *)Text;
  }
  while (isspace((unsigned char)*Cursor)) {
    Cursor++;
  }
  bool Negative = false;
  if (*Cursor == '+' || *Cursor == '-') {
    Negative = *Cursor == '-';
    Cursor++;
  }
  double Result;

  if (MatchWord(Cursor, "inf")) {
    Cursor += MatchWord(Cursor, "infinity") ? 8 : 3;
    Result = __builtin_inf();
  } else if (MatchWord(Cursor, "nan")) {
    Cursor += 3;
    if (*Cursor == '(') {
      const char *Close = Cursor + 1;
      while (isalnum((unsigned char)*Close) || *Close == '_') {
        Close++;
      }
      if (*Close == ')') {
        Cursor = Close + 1;
      }
    }
    Result = __builtin_nan("");
  } else if (Cursor[0] == '0' && (Cursor[1] == 'x' || Cursor[1] == 'X') &&
             (isxdigit((unsigned char)Cursor[2]) || (Cursor[2] == '.' && isxdigit((unsigned char)Cursor[3])))) {
    Cursor += 2;
    uint64_t Significand = 0;
    bool Sticky = false;
    int BinaryExponent = 0;
    bool Point = false;
    for (;; Cursor++) {
      if (*Cursor == '.' && !Point) {
        Point = true;
        continue;
      }
      if (!isxdigit((unsigned char)*Cursor)) {
        break;
      }
      int Digit = isdigit((unsigned char)*Cursor) ? *Cursor - '0' : (tolower((unsigned char)*Cursor) - 'a' + 10);
      if ((Significand >> 60) == 0) {
        Significand = (Significand << 4) | (uint64_t)Digit;
        if (Point) {
          BinaryExponent -= 4;
        }
      } else {
        Sticky |= Digit != 0;
        if (!Point) {
          BinaryExponent += 4;
        }
      }
    }
    if (*Cursor == 'p' || *Cursor == 'P') {
      BinaryExponent += ParseExponent(&Cursor);
    }
    Result = HexToDouble(Significand, Sticky, BinaryExponent);
  } else {
    Decimal Value;
    Value.Count = 0;
    Value.Exponent = 0;
    Value.Sticky = false;
    bool AnyDigit = false;
    bool Point = false;
    for (;; Cursor++) {
      if (*Cursor == '.' && !Point) {
        Point = true;
        continue;
      }
      if (!isdigit((unsigned char)*Cursor)) {
        break;
      }
      AnyDigit = true;
      char Digit = *Cursor;
      if (Value.Count == 0 && Digit == '0') {
        if (Point) {
          Value.Exponent--;
        }
        continue;
      }
      if (Value.Count < kMaxDigits) {
        Value.Digits[Value.Count++] = Digit;
        if (Point) {
          Value.Exponent--;
        }
      } else {
        Value.Sticky |= Digit != '0';
        if (!Point) {
          Value.Exponent++;
        }
      }
    }
    if (!AnyDigit) {
      return 0.0;
    }
    if (*Cursor == 'e' || *Cursor == 'E') {
      Value.Exponent += ParseExponent(&Cursor);
    }
    // Trailing zeros only scale.
    while (Value.Count > 0 && Value.Digits[Value.Count - 1] == '0') {
      Value.Count--;
      Value.Exponent++;
    }
    Result = Value.Count == 0 ? 0.0 : DecimalToDouble(Value);
  }
  if (End != NULL) {
    *End = (char *)Cursor;
  }
  return Negative ? -Result : Result;
}
