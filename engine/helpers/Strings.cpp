// String helpers: pool copies, append and compare, number parsing.
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"

/**
  Pool copy of a UCS-2 string.

  @return the copy, or NULL for a NULL string or an exhausted pool.
**/
CHAR16 *StrDuplicate(const CHAR16 *String) {
  if (String == NULL) {
    return NULL;
  }
  UINTN Size = StrSize(String);
  CHAR16 *Copy = (CHAR16 *)DxeAllocatePool(Size);
  if (Copy != NULL) {
    CopyMem(Copy, String, Size);
  }
  return Copy;
}

/**
  Pool copy of an ASCII string.

  @return the copy, or NULL for a NULL string or an exhausted pool.
**/
CHAR8 *AsciiStrDuplicate(const CHAR8 *String) {
  if (String == NULL) {
    return NULL;
  }
  UINTN Size = AsciiStrLen(String) + 1;
  CHAR8 *Copy = (CHAR8 *)DxeAllocatePool(Size);
  if (Copy != NULL) {
    CopyMem(Copy, String, Size);
  }
  return Copy;
}

/**
  Pool UCS-2 copy of an ASCII string, each byte widened.

  @return the copy, or NULL for a NULL string or an exhausted pool.
**/
CHAR16 *AsciiToUnicodeAlloc(const CHAR8 *String) {
  if (String == NULL) {
    return NULL;
  }
  UINTN Length = AsciiStrLen(String);
  CHAR16 *Copy = (CHAR16 *)DxeAllocatePool((Length + 1) * sizeof(CHAR16));
  if (Copy == NULL) {
    return NULL;
  }
  for (UINTN Index = 0; Index <= Length; Index++) {
    Copy[Index] = (CHAR16)(UINT8)String[Index];
  }
  return Copy;
}

/**
  Zeroed pool ASCII copy of a UCS-2 string keeping the low byte of each
  character.

  @return the copy, or NULL for a NULL string or an exhausted pool.
**/
CHAR8 *UnicodeToAsciiAlloc(const CHAR16 *String) {
  if (String == NULL) {
    return NULL;
  }
  UINTN Length = StrLen(String);
  CHAR8 *Copy = (CHAR8 *)DxeAllocateZeroPool(Length + 1);
  if (Copy == NULL) {
    return NULL;
  }
  for (UINTN Index = 0; Index < Length; Index++) {
    Copy[Index] = (CHAR8)(String[Index] & 0xFF);
  }
  return Copy;
}

/**
  Appends Source to Destination without a bound: the destination must have
  been sized for both texts.

  @return Destination.
**/
CHAR16 *StrCat(CHAR16 *Destination, const CHAR16 *Source) {
  CHAR16 *End = Destination + StrLen(Destination);
  while (*Source != 0) {
    *End++ = *Source++;
  }
  *End = 0;
  return Destination;
}

/**
  Appends Source to Destination within a buffer of DestinationMax characters
  (terminator included); what does not fit is cut off and the result stays
  terminated.

  @return EFI_SUCCESS; EFI_BUFFER_TOO_SMALL when Source was cut;
          EFI_INVALID_PARAMETER for NULL texts, a zero size or a destination
          that is not terminated within its buffer (nothing is written).
**/
EFI_STATUS StrCatS(CHAR16 *Destination, UINTN DestinationMax, const CHAR16 *Source) {
  if (Destination == NULL || Source == NULL || DestinationMax == 0) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN Length = 0;
  while (Length < DestinationMax && Destination[Length] != 0) {
    Length++;
  }
  if (Length == DestinationMax) {
    return EFI_INVALID_PARAMETER;
  }
  while (*Source != 0 && Length + 1 < DestinationMax) {
    Destination[Length++] = *Source++;
  }
  Destination[Length] = 0;
  return (*Source == 0) ? EFI_SUCCESS : EFI_BUFFER_TOO_SMALL;
}

/**
  Compares at most Length characters of two strings.

  @return 0 when they are equal within Length characters, else the difference
          of the first characters that differ.
**/
INTN StrnCmp(const CHAR16 *First, const CHAR16 *Second, UINTN Length) {
  for (UINTN Index = 0; Index < Length; Index++) {
    if (First[Index] != Second[Index] || First[Index] == 0) {
      return (INTN)First[Index] - (INTN)Second[Index];
    }
  }
  return 0;
}

/**
  Finds the first occurrence of SearchString in String.

  @return a pointer into String (String itself for an empty SearchString), or
          NULL when it does not occur or either text is NULL.
**/
CHAR16 *StrStr(const CHAR16 *String, const CHAR16 *SearchString) {
  if (String == NULL || SearchString == NULL) {
    return NULL;
  }
  UINTN SearchLength = StrLen(SearchString);
  for (const CHAR16 *Start = String;; Start++) {
    if (StrnCmp(Start, SearchString, SearchLength) == 0) {
      return (CHAR16 *)Start;
    }
    if (*Start == 0) {
      return NULL;
    }
  }
}

// Value of a digit in the base, or -1.
static INTN DigitValue(CHAR16 Char, UINTN Base) {
  if (Char >= u'0' && Char <= u'9') {
    return Char - u'0';
  }
  if (Base == 16) {
    if (Char >= u'a' && Char <= u'f') {
      return Char - u'a' + 10;
    }
    if (Char >= u'A' && Char <= u'F') {
      return Char - u'A' + 10;
    }
  }
  return -1;
}

/**
  Parses the leading number of a text.

  @param Text  the text; nothing is skipped before the digits.
  @param Base  10: decimal digits; 16: hex digits of either case; 32: signed
               decimal with an optional leading '-'.
  @return the number; 0 without digits, for a NULL text or any other base.
          Digits beyond 64 bits wrap.
**/
INTN StrToNumber(const CHAR16 *Text, UINTN Base) {
  if (Text == NULL || (Base != 10 && Base != 16 && Base != 32)) {
    return 0;
  }
  BOOLEAN Negative = FALSE;
  UINTN DigitBase = Base;
  if (Base == 32) {
    DigitBase = 10;
    if (*Text == u'-') {
      Negative = TRUE;
      Text++;
    }
  }
  UINT64 Value = 0;
  for (INTN Digit; (Digit = DigitValue(*Text, DigitBase)) >= 0; Text++) {
    Value = Value * DigitBase + (UINT64)Digit;
  }
  return (INTN)(Negative ? 0 - Value : Value);
}

/**
  Formats a number with at least two digits ("07", "12").

  @param Number  the number.
  @param Buffer  receives the text; at least 10 characters.
**/
VOID FormatTwoDigits(UINT32 Number, CHAR16 *Buffer) {
  UnicodeSPrint(Buffer, 10, Number < 10 ? u"0%d" : u"%d", Number);
}
