// String basics over UCS-2 and ASCII texts.  A NULL text counts as empty.
#include "engine/rtl/Rtl.h"

namespace {

template <typename CHAR>
UINTN LengthOf(const CHAR *String) {
  UINTN Length = 0;
  if (String != NULL) {
    while (String[Length] != 0) {
      Length++;
    }
  }
  return Length;
}

// 0 when equal, else the difference of the first differing characters,
// each taken as the unsigned type UNIT.
template <typename UNIT, typename CHAR>
INTN CompareTexts(const CHAR *A, const CHAR *B) {
  static const CHAR Empty[1] = {0};
  A = A != NULL ? A : Empty;
  B = B != NULL ? B : Empty;
  while (*A != 0 && *A == *B) {
    A++;
    B++;
  }
  return (INTN)(UNIT)*A - (INTN)(UNIT)*B;
}

}  // namespace

UINTN StrLen(const CHAR16 *String) { return LengthOf(String); }

// Bytes of the text with its terminator; 0 for NULL.
UINTN StrSize(const CHAR16 *String) {
  if (String == NULL) {
    return 0;
  }
  return (StrLen(String) + 1) * sizeof(CHAR16);
}

INTN StrCmp(const CHAR16 *A, const CHAR16 *B) { return CompareTexts<UINT16>(A, B); }

UINTN AsciiStrLen(const CHAR8 *String) { return LengthOf(String); }

// Bytes compare as unsigned values.
INTN AsciiStrCmp(const CHAR8 *A, const CHAR8 *B) { return CompareTexts<UINT8>(A, B); }

UINTN AsciiStrDecimalToUintn(const CHAR8 *String) {
  if (String == NULL) {
    return 0;
  }
  while (*String == ' ' || *String == '\t' || *String == '0') {
    String++;
  }
  UINTN Value = 0;
  for (; *String >= '0' && *String <= '9'; String++) {
    UINTN Digit = (UINTN)(*String - '0');
    if (Value > (~(UINTN)0 - Digit) / 10) {
      return ~(UINTN)0;
    }
    Value = Value * 10 + Digit;
  }
  return Value;
}
