// String basics over UCS-2 and ASCII texts.  A NULL text counts as empty.
#include "engine/rtl/Rtl.h"

UINTN StrLen(const CHAR16 *String) {
  UINTN Length = 0;
  if (String != NULL) {
    while (String[Length] != 0) {
      Length++;
    }
  }
  return Length;
}

// Bytes of the text with its terminator; 0 for NULL.
UINTN StrSize(const CHAR16 *String) {
  if (String == NULL) {
    return 0;
  }
  return (StrLen(String) + 1) * sizeof(CHAR16);
}

// Returns 0 when equal, else the difference of the first differing
// characters.
INTN StrCmp(const CHAR16 *A, const CHAR16 *B) {
  static const CHAR16 Empty[1] = {0};
  A = A != NULL ? A : Empty;
  B = B != NULL ? B : Empty;
  while (*A != 0 && *A == *B) {
    A++;
    B++;
  }
  return (INTN)*A - (INTN)*B;
}

UINTN AsciiStrLen(const CHAR8 *String) {
  UINTN Length = 0;
  if (String != NULL) {
    while (String[Length] != 0) {
      Length++;
    }
  }
  return Length;
}

// Returns 0 when equal, else the difference of the first differing bytes
// (as unsigned bytes).
INTN AsciiStrCmp(const CHAR8 *A, const CHAR8 *B) {
  static const CHAR8 Empty[1] = {0};
  A = A != NULL ? A : Empty;
  B = B != NULL ? B : Empty;
  while (*A != 0 && *A == *B) {
    A++;
    B++;
  }
  return (INTN)(UINT8)*A - (INTN)(UINT8)*B;
}
