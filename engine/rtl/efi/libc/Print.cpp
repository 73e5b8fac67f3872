// The printf family's formatter.
//
// Conversions: d i u o x X c s p n % and the floating-point f F e E g G,
// with the flags - + space # 0, a width and a precision (digits or *), and
// the length modifiers hh h l ll j z t L.  Floating-point values are
// converted exactly (every digit of a double is finite) and rounded half to
// even, so the text matches the host C library's.  %n stores nothing (it
// only consumes its argument); an unknown conversion is copied as it stands.
#include <stdarg.h>
#include <stdint.h>
#include "include/stdio.h"
#include "include/string.h"

#include "BigNumber.h"
#include "LibcPrivate.h"

using namespace rtl_libc;

namespace {

// ---- Output -------------------------------------------------------------------------
// Counts every character; stores into Buffer while there is room for the
// terminator, or hands full chunks to Flush.
struct Sink {
  // With Flush set this is the chunk being filled, otherwise the caller's buffer. It may be NULL
  // when Size is 0 and Flush is NULL, because nothing is stored then.
  char *Buffer;
  size_t Size;
  // Characters produced so far, including those that did not fit, so it can exceed Size. The
  // return values of the printf functions come from it.
  size_t Length;
  void (*Flush)(void *Context, const char *Text, size_t Length);
  void *Context;
  // Characters waiting in Buffer for the next Flush; it stays 0 when Flush is NULL.
  size_t Pending;
};

void Put(Sink &Out, char Character) {
  // In chunk mode the whole buffer holds text, with no room kept for a terminator. Flushing as
  // soon as the chunk is full means Pending is below Size on every entry, so the store stays in
  // bounds.
  if (Out.Flush != NULL) {
    Out.Buffer[Out.Pending++] = Character;
    if (Out.Pending == Out.Size) {
      Out.Flush(Out.Context, Out.Buffer, Out.Pending);
      Out.Pending = 0;
    }
  } else if (Out.Size != 0 && Out.Length + 1 < Out.Size) {
    Out.Buffer[Out.Length] = Character;
  }
  Out.Length++;
}

void PutRepeated(Sink &Out, char Character, int Count) {
  // A zero or negative Count writes nothing, so callers need not check for it.
  while (Count-- > 0) {
    Put(Out, Character);
  }
}

void PutText(Sink &Out, const char *Text, size_t Length) {
  for (size_t Index = 0; Index < Length; Index++) {
    Put(Out, Text[Index]);
  }
}

// A counting sink for measuring a field before it is padded.
Sink CountingSink() { return Sink{NULL, 0, 0, NULL, NULL, 0}; }

// One parsed conversion specification, filled by FormatInto and read by the Put functions.
// LeftAlign and ZeroPad may both be set, as may Plus and Space; the order of the tests in the
// readers decides which wins.
struct Spec {
  bool LeftAlign;
  bool Plus;
  bool Space;
  bool Alternate;
  bool ZeroPad;
  // Minimum field width; 0 stands for none, since no field is shorter than that.
  int Width;
  int Precision;  // -1: none
};

// Pads Body (already measured as BodyLength) to the field width; zero
// padding goes after the prefix (sign, 0x) of PrefixLength characters.
template <typename PREFIX, typename REST>
void PutField(Sink &Out, const Spec &Format, size_t BodyLength, bool ZeroPadAllowed, PREFIX EmitPrefix,
              REST EmitRest) {
  // BodyLength has to count the prefix as well as the rest, or the field comes out misaligned. A
  // body wider than the field is written whole, not cut.
  int Padding = Format.Width > (int)BodyLength ? Format.Width - (int)BodyLength : 0;
  // Tested before ZeroPad, so '-' overrides '0': zeros after the digits would change the number.
  if (Format.LeftAlign) {
    EmitPrefix(Out);
    EmitRest(Out);
    PutRepeated(Out, ' ', Padding);
  } else if (Format.ZeroPad && ZeroPadAllowed) {
    // For -42 with width 6 this writes '-', three zeros and "42", giving "-00042".
    EmitPrefix(Out);
    PutRepeated(Out, '0', Padding);
    EmitRest(Out);
  } else {
    PutRepeated(Out, ' ', Padding);
    EmitPrefix(Out);
    EmitRest(Out);
  }
}

// ---- Integers -----------------------------------------------------------------------
void PutInteger(Sink &Out, const Spec &Format, unsigned long long Magnitude, bool Negative, int Base,
                bool Upper, bool IsSigned) {
  // The longest case is a 64-bit value in octal, which takes 22 digits.
  char Digits[24];
  int Count = 0;
  const char *Alphabet = Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Digits come out least significant first and are emitted backwards below. Zero yields no digits
  // at all; the minimum digit count supplies its "0".
  for (unsigned long long Value = Magnitude; Value != 0; Value /= (unsigned)Base) {
    Digits[Count++] = Alphabet[Value % (unsigned)Base];
  }
  // Without a precision at least one digit appears, so 0 prints as "0". An explicit precision of 0
  // prints the value 0 as no digits, and %.5d of 42 gets three zeros: "00042".
  int MinimumDigits = Format.Precision < 0 ? 1 : Format.Precision;
  int Zeros = MinimumDigits > Count ? MinimumDigits - Count : 0;
  // '#' in octal asks for a leading zero, added only if the precision has not already produced
  // one: 8 prints as "010", and %#.4o of 8 as "0010". Zero with precision 0 also gets its "0"
  // here.
  if (Base == 8 && Format.Alternate && Zeros == 0 && (Count == 0 || Digits[Count - 1] != '0')) {
    Zeros = 1;
  }
  char Prefix[3];
  int PrefixLength = 0;
  if (IsSigned) {
    if (Negative) {
      Prefix[PrefixLength++] = '-';
    } else if (Format.Plus) {
      Prefix[PrefixLength++] = '+';
    } else if (Format.Space) {
      Prefix[PrefixLength++] = ' ';
    }
  }
  // Zero gets no 0x. The callers pass IsSigned only with base 10, so a sign and 0x do not occur
  // together and two prefix characters are the most stored.
  if (Base == 16 && Format.Alternate && Magnitude != 0) {
    Prefix[PrefixLength++] = '0';
    Prefix[PrefixLength++] = Upper ? 'X' : 'x';
  }
  size_t Length = (size_t)(PrefixLength + Zeros + Count);
  auto EmitPrefix = [&](Sink &Target) { PutText(Target, Prefix, (size_t)PrefixLength); };
  auto EmitRest = [&](Sink &Target) {
    PutRepeated(Target, '0', Zeros);
    for (int Index = Count - 1; Index >= 0; Index--) {
      Put(Target, Digits[Index]);
    }
  };
  // An explicit precision turns the '0' flag off: %08.3d of 5 is five spaces and "005".
  PutField(Out, Format, Length, Format.Precision < 0, EmitPrefix, EmitRest);
}

// ---- Floating point -------------------------------------------------------------------
// Value = 0.D1 D2 ... DCount x 10^Exponent; Count 0 is zero.
struct DecimalDigits {
  // The exact decimal expansion of a double has at most 767 significant digits.
  char Digits[800];
  // The digits carry no trailing zeros. RoundDigits relies on this to recognise ties and restores
  // it after rounding, and %g uses Count to trim its fraction.
  int Count;
  // 123.5 is "1235" with Exponent 3, and 0.03125 is "3125" with Exponent -1.
  int Exponent;
};

// Rounds to Keep significant digits, half to even (the digits are exact, so
// a lone 5 is a true tie).  Keep may be 0 or negative.
void RoundDigits(DecimalDigits &Value, int Keep) {
  // Nothing to drop. This also keeps the read of Digits[Keep] below inside the valid digits.
  if (Keep >= Value.Count) {
    return;
  }
  // The first dropped place lies above the leading digit, so the value is less than a tenth of the
  // last kept unit and rounds to zero.
  if (Keep < 0) {
    Value.Count = 0;
    return;
  }
  // The first dropped digit decides, except for a 5. With Keep 1, "15" rounds up to 2, "25" stays
  // at 2 and "251" goes up to 3. With Keep 0 there is no previous digit and it counts as even, so
  // %.0f of 0.5 gives 0.
  char Next = Value.Digits[Keep];
  bool Up;
  if (Next != '5') {
    Up = Next > '5';
  } else {
    bool MoreAfter = Keep + 1 < Value.Count;  // no trailing zeros are kept
    bool PreviousOdd = Keep > 0 && ((Value.Digits[Keep - 1] - '0') & 1) != 0;
    Up = MoreAfter || PreviousOdd;
  }
  Value.Count = Keep;
  if (!Up) {
    // Cutting may expose zeros: "1003" kept to 3 digits becomes "1", with Exponent unchanged.
    while (Value.Count > 0 && Value.Digits[Value.Count - 1] == '0') {
      Value.Count--;
    }
    return;
  }
  // The carry passes over trailing nines, which become zeros and are dropped: "1996" kept to 3
  // digits becomes "2".
  int Index = Keep - 1;
  while (Index >= 0 && Value.Digits[Index] == '9') {
    Index--;
  }
  if (Index < 0) {
    // 9...9 rounded up: a single 1 a decade higher.
    Value.Digits[0] = '1';
    Value.Count = 1;
    // This also covers Keep 0: 0.75 with %.0f goes from "75", Exponent 0, to "1", Exponent 1,
    // which is 1.
    Value.Exponent++;
    return;
  }
  Value.Digits[Index]++;
  Value.Count = Index + 1;
}

char DigitAt(const DecimalDigits &Value, int Index) {
  // Places outside the stored digits read as '0'. That supplies both the stripped trailing zeros
  // and the zeros between the point and the first digit.
  return (Index >= 0 && Index < Value.Count) ? Value.Digits[Index] : '0';
}

// Fixed notation with Decimals digits after the point.
void EmitFixed(Sink &Out, const DecimalDigits &Value, int Decimals, bool Point) {
  // 100 is stored as "1" with Exponent 3, and DigitAt fills in the other two places. Values below
  // 1 have an Exponent of 0 or less and get a single 0 before the point.
  if (Value.Exponent > 0 && Value.Count > 0) {
    for (int Index = 0; Index < Value.Exponent; Index++) {
      Put(Out, DigitAt(Value, Index));
    }
  } else {
    Put(Out, '0');
  }
  if (Point) {
    Put(Out, '.');
  }
  for (int Index = 0; Index < Decimals; Index++) {
    // The first place after the point has index Exponent. For 0.03125 that is -1, which reads as
    // '0', and then 3125 follows.
    Put(Out, Value.Count == 0 ? '0' : DigitAt(Value, Value.Exponent + Index));
  }
}

// Exponent notation with Decimals digits after the point.
void EmitExponent(Sink &Out, const DecimalDigits &Value, int Decimals, bool Point, bool Upper) {
  Put(Out, Value.Count == 0 ? '0' : Value.Digits[0]);
  if (Point) {
    Put(Out, '.');
  }
  for (int Index = 1; Index <= Decimals; Index++) {
    Put(Out, DigitAt(Value, Index));
  }
  // Stored values are 0.D1D2..., while this notation puts D1 before the point, so the power is one
  // less. Zero is given power 0 whatever its Exponent holds.
  int Power = Value.Count == 0 ? 0 : Value.Exponent - 1;
  Put(Out, Upper ? 'E' : 'e');
  Put(Out, Power < 0 ? '-' : '+');
  if (Power < 0) {
    Power = -Power;
  }
  char Text[6];
  int Length = 0;
  do {
    Text[Length++] = (char)('0' + Power % 10);
    Power /= 10;
  } while (Power != 0);
  // The exponent has at least two digits, as in 1e+06. Text is in reverse order, so the padding
  // zero is appended here and written first.
  if (Length < 2) {
    Text[Length++] = '0';
  }
  while (Length > 0) {
    Put(Out, Text[--Length]);
  }
}

void PutFloat(Sink &Out, const Spec &Format, double Value, char Conversion) {
  bool Upper = Conversion == 'F' || Conversion == 'E' || Conversion == 'G';
  // Bit 0x20 separates the cases in ASCII, so 'F', 'E' and 'G' become 'f', 'e' and 'g'.
  char Lower = (char)(Conversion | 0x20);
  uint64_t Bits;
  __builtin_memcpy(&Bits, &Value, sizeof Bits);
  // The sign is read from the bit because a comparison with 0 would miss negative zero, which
  // prints with its '-'.
  bool Negative = (Bits >> 63) != 0;
  char Sign = Negative ? '-' : Format.Plus ? '+' : Format.Space ? ' ' : '\0';
  auto EmitPrefix = [&](Sink &Target) {
    if (Sign != '\0') {
      Put(Target, Sign);
    }
  };

  if (__builtin_isinf(Value) || __builtin_isnan(Value)) {
    const char *Word = __builtin_isnan(Value) ? (Upper ? "NAN" : "nan") : (Upper ? "INF" : "inf");
    auto EmitRest = [&](Sink &Target) { PutText(Target, Word, 3); };
    // Zero padding is refused, so infinities and NaN are padded with spaces even under the '0'
    // flag.
    PutField(Out, Format, (Sign != '\0') + 3u, false, EmitPrefix, EmitRest);
    return;
  }

  DecimalDigits Digits;
  Digits.Count = 0;
  Digits.Exponent = 1;
  if (Value != 0) {
    Digits.Count = DoubleToDecimal(Value, Digits.Digits, &Digits.Exponent);
  }
  int Precision = Format.Precision < 0 ? 6 : Format.Precision;

  bool Exponential;
  bool Trim = false;
  int Decimals;
  if (Lower == 'f') {
    // In fixed notation the number of digits kept depends on the magnitude: 123.456 with precision
    // 2 keeps 3 + 2 digits. For small values the sum can be 0 or negative.
    RoundDigits(Digits, Digits.Exponent + Precision);
    Exponential = false;
    Decimals = Precision;
  } else if (Lower == 'e') {
    RoundDigits(Digits, Precision + 1);
    Exponential = true;
    Decimals = Precision;
  } else {
    if (Precision == 0) {
      Precision = 1;
    }
    // Rounding has to come before the choice of notation because it can raise the exponent.
    // 999999.5 with %g rounds to "1" with Exponent 7, so the power is 6 and the result is 1e+06,
    // not 1000000.
    RoundDigits(Digits, Precision);
    int Power = Digits.Count == 0 ? 0 : Digits.Exponent - 1;
    Exponential = !(Power < Precision && Power >= -4);
    // Both forms show Precision significant digits in total; in fixed notation, Power + 1 of them
    // stand before the point.
    Decimals = Exponential ? Precision - 1 : Precision - 1 - Power;
    Trim = !Format.Alternate;
    if (Trim) {
      // Only the significant digits stay after the point (the rounded
      // digits end in a nonzero one).
      int Needed = Digits.Count == 0 ? 0 : Exponential ? Digits.Count - 1 : Digits.Count - Digits.Exponent;
      // Integers with stripped zeros give a negative count: 100000 has Count 1 and Exponent 6,
      // hence -5, and no fraction is printed.
      if (Needed < 0) {
        Needed = 0;
      }
      if (Needed < Decimals) {
        Decimals = Needed;
      }
    }
  }
  bool Point = Decimals > 0 || Format.Alternate;
  auto EmitRest = [&](Sink &Target) {
    if (Exponential) {
      EmitExponent(Target, Digits, Decimals, Point, Upper);
    } else {
      EmitFixed(Target, Digits, Decimals, Point);
    }
  };
  // The body is emitted twice, first to count it and then for real, so EmitRest must not change
  // the digits.
  Sink Counter = CountingSink();
  EmitRest(Counter);
  PutField(Out, Format, Counter.Length + (Sign != '\0'), true, EmitPrefix, EmitRest);
}

// ---- The format walk ---------------------------------------------------------------
enum LENGTH_MODIFIER {
  LengthNone,
  LengthChar,
  LengthShort,
  LengthLong,
  LengthLongLong,
  LengthSize,
  LengthPointerDifference,
  LengthMax,
  LengthLongDouble
};

// Walks the format text, writing literal text and conversions to Out.
void FormatInto(Sink &Out, const char *Text, va_list Arguments) {
  while (*Text != '\0') {
    if (*Text != '%') {
      Put(Out, *Text++);
      continue;
    }
    // Kept so that an incomplete or unknown conversion can be copied out from its '%'.
    const char *Start = Text++;
    Spec Format = {false, false, false, false, false, 0, -1};
    // Flags may come in any order and may repeat. A '0' is taken as a flag only here, before the
    // width's first other digit.
    for (;; Text++) {
      if (*Text == '-') {
        Format.LeftAlign = true;
      } else if (*Text == '+') {
        Format.Plus = true;
      } else if (*Text == ' ') {
        Format.Space = true;
      } else if (*Text == '#') {
        Format.Alternate = true;
      } else if (*Text == '0') {
        Format.ZeroPad = true;
      } else {
        break;
      }
    }
    if (*Text == '*') {
      int Width = va_arg(Arguments, int);
      if (Width < 0) {
        Format.LeftAlign = true;
        // A negative width means left alignment. The smallest int has no positive counterpart, so
        // it becomes the largest int instead of overflowing.
        Width = Width == -2147483647 - 1 ? 2147483647 : -Width;
      }
      Format.Width = Width;
      Text++;
    } else {
      while (*Text >= '0' && *Text <= '9') {
        // Once the value reaches 100000000, further digits are consumed but ignored. The largest
        // result is 999999999, which fits an int.
        Format.Width = Format.Width < 100000000 ? Format.Width * 10 + (*Text - '0') : Format.Width;
        Text++;
      }
    }
    if (*Text == '.') {
      Text++;
      // A '.' with no digits after it means precision 0, not the default.
      Format.Precision = 0;
      if (*Text == '*') {
        int Precision = va_arg(Arguments, int);
        // A negative precision argument counts as no precision given.
        Format.Precision = Precision < 0 ? -1 : Precision;
        Text++;
      } else {
        while (*Text >= '0' && *Text <= '9') {
          Format.Precision = Format.Precision < 100000000 ? Format.Precision * 10 + (*Text - '0') : Format.Precision;
          Text++;
        }
      }
    }
    LENGTH_MODIFIER Length = LengthNone;
    if (Text[0] == 'h') {
      Length = Text[1] == 'h' ? LengthChar : LengthShort;
      Text += Text[1] == 'h' ? 2 : 1;
    } else if (Text[0] == 'l') {
      Length = Text[1] == 'l' ? LengthLongLong : LengthLong;
      Text += Text[1] == 'l' ? 2 : 1;
    } else if (Text[0] == 'z') {
      Length = LengthSize;
      Text++;
    } else if (Text[0] == 't') {
      Length = LengthPointerDifference;
      Text++;
    } else if (Text[0] == 'j') {
      Length = LengthMax;
      Text++;
    } else if (Text[0] == 'L') {
      Length = LengthLongDouble;
      Text++;
    }

    char Conversion = *Text;
    // The text ended inside a conversion, so "%5" is copied as it stands. This must be checked
    // before Text advances, or the walk would run past the terminator.
    if (Conversion == '\0') {
      PutText(Out, Start, (size_t)(Text - Start));
      break;
    }
    Text++;
    switch (Conversion) {
      case 'd':
      case 'i': {
        long long Value;
        // va_arg must name the type the argument was passed as. char and short arrive promoted to
        // int, so they are fetched as int and then narrowed: %hhd of 257 prints 1.
        switch (Length) {
          case LengthChar:
            Value = (signed char)va_arg(Arguments, int);
            break;
          case LengthShort:
            Value = (short)va_arg(Arguments, int);
            break;
          case LengthLong:
            Value = va_arg(Arguments, long);
            break;
          case LengthLongLong:
          case LengthMax:
            Value = va_arg(Arguments, long long);
            break;
          case LengthSize:
          case LengthPointerDifference:
            Value = (long long)va_arg(Arguments, ptrdiff_t);
            break;
          default:
            Value = va_arg(Arguments, int);
            break;
        }
        // Negating in unsigned arithmetic also works for the smallest long long, whose magnitude
        // does not fit the signed type.
        unsigned long long Magnitude = Value < 0 ? 0ULL - (unsigned long long)Value : (unsigned long long)Value;
        PutInteger(Out, Format, Magnitude, Value < 0, 10, false, true);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        unsigned long long Value;
        switch (Length) {
          case LengthChar:
            Value = (unsigned char)va_arg(Arguments, unsigned int);
            break;
          case LengthShort:
            Value = (unsigned short)va_arg(Arguments, unsigned int);
            break;
          case LengthLong:
            Value = va_arg(Arguments, unsigned long);
            break;
          case LengthLongLong:
          case LengthMax:
            Value = va_arg(Arguments, unsigned long long);
            break;
          case LengthSize:
          case LengthPointerDifference:
            Value = va_arg(Arguments, size_t);
            break;
          default:
            Value = va_arg(Arguments, unsigned int);
            break;
        }
        int Base = Conversion == 'u' ? 10 : Conversion == 'o' ? 8 : 16;
        PutInteger(Out, Format, Value, false, Base, Conversion == 'X', false);
        break;
      }
      case 'c': {
        char Character = (char)va_arg(Arguments, int);
        PutField(Out, Format, 1, false, [&](Sink &Target) { Put(Target, Character); }, [](Sink &) {});
        break;
      }
      case 's': {
        const char *String = va_arg(Arguments, const char *);
        if (String == NULL) {
          // With a precision below 6 a null string prints as empty, not as a cut "(null)".
          String = (Format.Precision < 0 || Format.Precision >= 6) ? "(null)" : "";
        }
        // With a precision, at most that many characters are examined, so the string then needs no
        // terminator within that range.
        size_t StringLength = Format.Precision < 0 ? strlen(String) : strnlen(String, (size_t)Format.Precision);
        PutField(Out, Format, StringLength, false, [&](Sink &Target) { PutText(Target, String, StringLength); },
                 [](Sink &) {});
        break;
      }
      case 'p': {
        void *Pointer = va_arg(Arguments, void *);
        if (Pointer == NULL) {
          PutField(Out, Format, 5, false, [](Sink &Target) { PutText(Target, "(nil)", 5); }, [](Sink &) {});
        } else {
          Spec Hex = Format;
          // Forces the 0x prefix. The sign flags have no effect because the value is passed as
          // unsigned.
          Hex.Alternate = true;
          PutInteger(Out, Hex, (unsigned long long)(uintptr_t)Pointer, false, 16, false, false);
        }
        break;
      }
      case 'n':
        (void)va_arg(Arguments, void *);
        // Fetching the pointer keeps later conversions matched with their own arguments.
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G': {
        // A long double must be fetched as its own type, then is narrowed to double, so any extra
        // precision or range is lost.
        double Value = Length == LengthLongDouble ? (double)va_arg(Arguments, long double) : va_arg(Arguments, double);
        PutFloat(Out, Format, Value, Conversion);
        break;
      }
      case '%':
        Put(Out, '%');
        break;
      default:
        // No value argument is taken for an unknown conversion, though any '*' before it has
        // already consumed its own.
        PutText(Out, Start, (size_t)(Text - Start));
        break;
    }
  }
}

}  // namespace

extern "C" int vsnprintf(char *Buffer, size_t Size, const char *FormatText, va_list Arguments) {
  Sink Out = {Buffer, Size, 0, NULL, NULL, 0};
  va_list Copy;
  // Formatting works on a copy, so the caller's list is left where it was.
  va_copy(Copy, Arguments);
  FormatInto(Out, FormatText, Copy);
  va_end(Copy);
  if (Size != 0) {
    // If the text was cut, the terminator goes in the last byte. With Size 4, "hello" leaves "hel"
    // in the buffer and the call returns 5. With Size 0 the buffer is not touched, which lets a
    // caller measure the text first.
    Buffer[Out.Length < Size ? Out.Length : Size - 1] = '\0';
  }
  return Out.Length > 2147483647 ? -1 : (int)Out.Length;
}

extern "C" int snprintf(char *Buffer, size_t Size, const char *FormatText, ...) {
  va_list Arguments;
  va_start(Arguments, FormatText);
  int Length = vsnprintf(Buffer, Size, FormatText, Arguments);
  va_end(Arguments);
  return Length;
}

// Without a size: only for buffers sized for the text in advance.
extern "C" int vsprintf(char *Buffer, const char *FormatText, va_list Arguments) {
  return vsnprintf(Buffer, (size_t)-1 / 2, FormatText, Arguments);
}

extern "C" int sprintf(char *Buffer, const char *FormatText, ...) {
  va_list Arguments;
  va_start(Arguments, FormatText);
  int Length = vsprintf(Buffer, FormatText, Arguments);
  va_end(Arguments);
  return Length;
}

namespace rtl_libc {

// Formats into chunks handed to Write (used for the output streams).
int FormatToWriter(void (*Write)(void *Context, const char *Text, size_t Length), void *Context,
                   const char *FormatText, va_list Arguments) {
  // The chunk lives on this stack frame, so Write must be done with the text when it returns. It
  // gets a length and no terminator.
  char Chunk[128];
  Sink Out = {Chunk, sizeof Chunk, 0, Write, Context, 0};
  va_list Copy;
  va_copy(Copy, Arguments);
  FormatInto(Out, FormatText, Copy);
  va_end(Copy);
  // Sends the last, partly filled chunk: 300 characters arrive as 128, 128 and 44. When the length
  // is a multiple of 128 nothing is pending, and no empty write is made.
  if (Out.Pending != 0) {
    Write(Context, Chunk, Out.Pending);
  }
  return Out.Length > 2147483647 ? -1 : (int)Out.Length;
}

}  // namespace rtl_libc
