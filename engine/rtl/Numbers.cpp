// Number conversions of the formatter and its callers.
#include "engine/rtl/Rtl.h"

// Writes Value in Base (16, else 10) into Buffer least significant digit
// first and terminates it.  The magnitude is the value itself when it is not
// negative; for a negative value it is its negation in base 10, its full
// 64-bit pattern in base 16 with Is64Bit, and its low 32 bits in base 16
// without.  A negative decimal gets '-' after its digits.  Buffer needs 22
// characters for any value.  Returns the last character written (the most
// significant digit or the sign), from which the caller reads backwards.
CHAR16 *DxeItoa(INT64 Value, CHAR16 *Buffer, UINTN Base, BOOLEAN Is64Bit) {
  static const CHAR8 Digits[] = "0123456789abcdef";
  UINT64 Radix = Base == 16 ? 16 : 10;
  BOOLEAN Negative = Value < 0;
  UINT64 Magnitude = (UINT64)Value;
  if (Negative) {
    if (Radix == 10) {
      Magnitude = 0 - (UINT64)Value;
    } else if (!Is64Bit) {
      Magnitude = (UINT32)Value;
    }
  }
  CHAR16 *Cursor = Buffer;
  do {
    *Cursor++ = (CHAR16)Digits[Magnitude % Radix];
    Magnitude /= Radix;
  } while (Magnitude != 0);
  if (Negative && Radix == 10) {
    *Cursor++ = u'-';
  }
  *Cursor = 0;
  return Cursor - 1;
}

// Reads a signed decimal from the low bytes of Text's characters: blanks
// and tabs are skipped, then one optional '-', then one optional '+', then
// digits up to the first other character.  Values beyond the 32-bit range
// saturate at 0x7FFFFFFF or -0x80000000; the remaining digits are still
// consumed.  *End (when given) receives the first character not used.
INT32 DxeStrToInt(const CHAR16 *Text, const CHAR16 **End) {
  if (Text == NULL) {
    if (End != NULL) {
      *End = NULL;
    }
    return 0;
  }
  const CHAR16 *Cursor = Text;
  while ((UINT8)*Cursor == ' ' || (UINT8)*Cursor == '\t') {
    Cursor++;
  }
  BOOLEAN Negative = FALSE;
  if ((UINT8)*Cursor == '-') {
    Negative = TRUE;
    Cursor++;
  }
  if ((UINT8)*Cursor == '+') {
    Cursor++;
  }
  // Accumulated up to one past the 32-bit limit, then held there.
  constexpr UINT64 kLimit = 0x80000000ULL;
  UINT64 Magnitude = 0;
  while ((UINT8)*Cursor >= '0' && (UINT8)*Cursor <= '9') {
    Magnitude = Magnitude * 10 + ((UINT8)*Cursor - '0');
    if (Magnitude > kLimit) {
      Magnitude = kLimit + 1;
    }
    Cursor++;
  }
  if (End != NULL) {
    *End = Cursor;
  }
  if (Negative) {
    return Magnitude >= kLimit ? (INT32)(-0x7FFFFFFF - 1) : -(INT32)Magnitude;
  }
  return Magnitude >= kLimit ? (INT32)0x7FFFFFFF : (INT32)Magnitude;
}
