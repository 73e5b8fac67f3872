// Integer conversions, integer arithmetic, sorting and searching, the
// environment and the pseudo-random sequence.
#include "include/ctype.h"
#include "include/errno.h"
#include <limits.h>
#include "include/stdlib.h"

extern "C" {
int errno = 0;
}

namespace {

// The digit value of Character in bases up to 36, or 36 for none.
int DigitValue(int Character) {
  if (Character >= '0' && Character <= '9') {
    return Character - '0';
  }
  if (Character >= 'a' && Character <= 'z') {
    return Character - 'a' + 10;
  }
  if (Character >= 'A' && Character <= 'Z') {
    return Character - 'A' + 10;
  }
  return 36;
}

// The common parser of the strto* integer family: optional space, sign,
// "0x"/"0" prefixes as Base asks, then digits.  The magnitude saturates at
// Limit (with *Overflow set); *End is the first unused character, or Text
// when there was no number.
unsigned long long ParseInteger(const char *Text, char **End, int Base, unsigned long long Limit, bool *Negative,
                                bool *Overflow) {
  const char *Cursor = Text;
  *Negative = false;
  *Overflow = false;
  if (End != NULL) {
    *End = (char *)Text;
  }
  if (Base < 0 || Base == 1 || Base > 36) {
    errno = EINVAL;
    return 0;
  }
  while (isspace((unsigned char)*Cursor)) {
    Cursor++;
  }
  if (*Cursor == '+' || *Cursor == '-') {
    *Negative = *Cursor == '-';
    Cursor++;
  }
  if ((Base == 0 || Base == 16) && Cursor[0] == '0' && (Cursor[1] == 'x' || Cursor[1] == 'X') &&
      DigitValue((unsigned char)Cursor[2]) < 16) {
    Cursor += 2;
    Base = 16;
  } else if (Base == 0) {
    Base = Cursor[0] == '0' ? 8 : 10;
  }
  unsigned long long Value = 0;
  const char *Digits = Cursor;
  for (;; Cursor++) {
    int Digit = DigitValue((unsigned char)*Cursor);
    if (Digit >= Base) {
      break;
    }
    if (Value > (Limit - (unsigned long long)Digit) / (unsigned long long)Base) {
      *Overflow = true;
      Value = Limit;
    } else if (!*Overflow) {
      Value = Value * (unsigned long long)Base + (unsigned long long)Digit;
    }
  }
  if (Cursor == Digits) {
    return 0;
  }
  if (End != NULL) {
    *End = (char *)Cursor;
  }
  return Value;
}

// Signed conversions: the magnitude may reach |Minimum|.
long long ParseSigned(const char *Text, char **End, int Base, long long Minimum, long long Maximum) {
  bool Negative, Overflow;
  unsigned long long Magnitude =
      ParseInteger(Text, End, Base, (unsigned long long)Maximum + 1, &Negative, &Overflow);
  if (Negative) {
    if (Overflow || Magnitude > (unsigned long long)Maximum + 1) {
      errno = ERANGE;
      return Minimum;
    }
    return Magnitude == (unsigned long long)Maximum + 1 ? Minimum : -(long long)Magnitude;
  }
  if (Overflow || Magnitude > (unsigned long long)Maximum) {
    errno = ERANGE;
    return Maximum;
  }
  return (long long)Magnitude;
}

// Unsigned conversions: a minus sign negates in the unsigned type.
unsigned long long ParseUnsigned(const char *Text, char **End, int Base, unsigned long long Maximum) {
  bool Negative, Overflow;
  unsigned long long Magnitude = ParseInteger(Text, End, Base, Maximum, &Negative, &Overflow);
  if (Overflow) {
    errno = ERANGE;
    return Maximum;
  }
  return Negative ? (Maximum - Magnitude + 1) & Maximum : Magnitude;
}

}  // namespace

extern "C" long strtol(const char *Text, char **End, int Base) {
  return (long)ParseSigned(Text, End, Base, LONG_MIN, LONG_MAX);
}
extern "C" unsigned long strtoul(const char *Text, char **End, int Base) {
  return (unsigned long)ParseUnsigned(Text, End, Base, ULONG_MAX);
}
extern "C" long long strtoll(const char *Text, char **End, int Base) {
  return ParseSigned(Text, End, Base, LLONG_MIN, LLONG_MAX);
}
extern "C" unsigned long long strtoull(const char *Text, char **End, int Base) {
  return ParseUnsigned(Text, End, Base, ULLONG_MAX);
}
extern "C" int atoi(const char *Text) { return (int)ParseSigned(Text, NULL, 10, INT_MIN, INT_MAX); }
extern "C" long atol(const char *Text) { return strtol(Text, NULL, 10); }
extern "C" long long atoll(const char *Text) { return strtoll(Text, NULL, 10); }
extern "C" double atof(const char *Text) { return strtod(Text, NULL); }

extern "C" int abs(int Value) { return Value < 0 ? -Value : Value; }
extern "C" long labs(long Value) { return Value < 0 ? -Value : Value; }
extern "C" long long llabs(long long Value) { return Value < 0 ? -Value : Value; }
extern "C" div_t div(int Numerator, int Denominator) { return {Numerator / Denominator, Numerator % Denominator}; }
extern "C" ldiv_t ldiv(long Numerator, long Denominator) {
  return {Numerator / Denominator, Numerator % Denominator};
}
extern "C" lldiv_t lldiv(long long Numerator, long long Denominator) {
  return {Numerator / Denominator, Numerator % Denominator};
}

// ---- Sorting and searching ---------------------------------------------------------
namespace {

typedef int (*COMPARE)(const void *, const void *);

void SwapElements(unsigned char *A, unsigned char *B, size_t Size) {
  if (A == B) {
    return;
  }
  for (size_t Index = 0; Index < Size; Index++) {
    unsigned char Byte = A[Index];
    A[Index] = B[Index];
    B[Index] = Byte;
  }
}

// Heap sort: the fallback when the quicksort's partitions keep coming out
// lopsided, so that no input costs more than n log n comparisons.
void HeapSort(unsigned char *Base, size_t Count, size_t Size, COMPARE Compare) {
  auto SiftDown = [&](size_t Root, size_t End) {
    for (;;) {
      size_t Child = 2 * Root + 1;
      if (Child >= End) {
        return;
      }
      if (Child + 1 < End && Compare(Base + Child * Size, Base + (Child + 1) * Size) < 0) {
        Child++;
      }
      if (Compare(Base + Root * Size, Base + Child * Size) >= 0) {
        return;
      }
      SwapElements(Base + Root * Size, Base + Child * Size, Size);
      Root = Child;
    }
  };
  for (size_t Root = Count / 2; Root-- > 0;) {
    SiftDown(Root, Count);
  }
  for (size_t End = Count; End-- > 1;) {
    SwapElements(Base, Base + End * Size, Size);
    SiftDown(0, End);
  }
}

void InsertionSort(unsigned char *Base, size_t Count, size_t Size, COMPARE Compare) {
  for (size_t I = 1; I < Count; I++) {
    for (size_t J = I; J > 0 && Compare(Base + (J - 1) * Size, Base + J * Size) > 0; J--) {
      SwapElements(Base + (J - 1) * Size, Base + J * Size, Size);
    }
  }
}

// Quicksort with the median of three as pivot, recursing into the smaller
// side only (stack depth log n) and handing over to heap sort when the
// depth budget runs out.
void IntroSort(unsigned char *Base, size_t Count, size_t Size, COMPARE Compare, int DepthBudget) {
  while (Count > 12) {
    if (DepthBudget-- == 0) {
      HeapSort(Base, Count, Size, Compare);
      return;
    }
    unsigned char *First = Base;
    unsigned char *Middle = Base + (Count / 2) * Size;
    unsigned char *Last = Base + (Count - 1) * Size;
    if (Compare(Middle, First) < 0) {
      SwapElements(Middle, First, Size);
    }
    if (Compare(Last, Middle) < 0) {
      SwapElements(Last, Middle, Size);
      if (Compare(Middle, First) < 0) {
        SwapElements(Middle, First, Size);
      }
    }
    // The pivot waits at the second position while the rest is partitioned
    // (Hoare's scheme; the median guards both scans).
    SwapElements(Middle, First + Size, Size);
    unsigned char *Pivot = First + Size;
    size_t Low = 1, High = Count - 1;
    for (;;) {
      do {
        Low++;
      } while (Compare(Base + Low * Size, Pivot) < 0);
      do {
        High--;
      } while (Compare(Base + High * Size, Pivot) > 0);
      if (Low >= High) {
        break;
      }
      SwapElements(Base + Low * Size, Base + High * Size, Size);
    }
    SwapElements(Pivot, Base + High * Size, Size);
    // [0, High) <= pivot, High = pivot, (High, Count) >= pivot.
    size_t LeftCount = High;
    size_t RightCount = Count - High - 1;
    unsigned char *Right = Base + (High + 1) * Size;
    if (LeftCount < RightCount) {
      IntroSort(Base, LeftCount, Size, Compare, DepthBudget);
      Base = Right;
      Count = RightCount;
    } else {
      IntroSort(Right, RightCount, Size, Compare, DepthBudget);
      Count = LeftCount;
    }
  }
  InsertionSort(Base, Count, Size, Compare);
}

}  // namespace

// Not stable: equal elements may change order.
extern "C" void qsort(void *Base, size_t Count, size_t Size, int (*Compare)(const void *, const void *)) {
  if (Base == NULL || Count < 2 || Size == 0) {
    return;
  }
  int Budget = 0;
  for (size_t Left = Count; Left > 1; Left >>= 1) {
    Budget += 2;
  }
  IntroSort((unsigned char *)Base, Count, Size, Compare, Budget);
}

extern "C" void *bsearch(const void *Key, const void *Base, size_t Count, size_t Size,
                         int (*Compare)(const void *, const void *)) {
  const unsigned char *Low = (const unsigned char *)Base;
  while (Count > 0) {
    const unsigned char *Middle = Low + (Count / 2) * Size;
    int Order = Compare(Key, Middle);
    if (Order == 0) {
      return (void *)Middle;
    }
    if (Order > 0) {
      Low = Middle + Size;
      Count -= Count / 2 + 1;
    } else {
      Count /= 2;
    }
  }
  return NULL;
}

// ---- Environment and random numbers ---------------------------------------------------
extern "C" char *getenv(const char *Name) { return NULL; }

namespace {
unsigned int gRandomState = 1;
}

// A linear congruential sequence, 15 bits per call.
extern "C" int rand(void) {
  gRandomState = gRandomState * 1103515245U + 12345U;
  return (int)((gRandomState >> 16) & RAND_MAX);
}

extern "C" void srand(unsigned int Seed) { gRandomState = Seed; }
