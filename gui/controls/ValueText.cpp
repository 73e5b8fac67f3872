// Bound values to text and back.
#include "gui/controls/ValueText.h"

#include "engine/rtl/Rtl.h"

namespace {

BOOLEAN IsUnsignedFormat(UINT32 Format) { return Format >= DISPLAY_FORMAT_U8 && Format <= DISPLAY_FORMAT_U64; }

BOOLEAN IsNumberFormat(UINT32 Format) {
  return IsUnsignedFormat(Format) || (Format >= DISPLAY_FORMAT_I8 && Format <= DISPLAY_FORMAT_I64);
}

BOOLEAN IsTextFormat(UINT32 Format) {
  return Format == DISPLAY_FORMAT_STRING || Format == DISPLAY_FORMAT_TEXT || Format == DISPLAY_FORMAT_PASSWORD ||
         Format == DISPLAY_FORMAT_TEXT2;
}

CHAR16 *CopyText(const CHAR16 *Text) {
  UINTN Size = StrSize(Text);
  CHAR16 *Copy = (CHAR16 *)DxeAllocatePool(Size);
  if (Copy != NULL) {
    CopyMem(Copy, Text, Size);
  }
  return Copy;
}

// The digits of an unsigned number, most significant first, terminated.
VOID FormatUnsigned(UINT64 Number, CHAR16 *Buffer) {
  CHAR16 Reversed[VALUE_NUMBER_TEXT_SIZE];
  UINTN Count = 0;
  do {
    Reversed[Count++] = (CHAR16)(u'0' + Number % 10);
    Number /= 10;
  } while (Number != 0);
  for (UINTN Index = 0; Index < Count; Index++) {
    Buffer[Index] = Reversed[Count - 1 - Index];
  }
  Buffer[Count] = 0;
}

UINT32 DigitsOf(UINT64 Magnitude, UINT32 Radix) {
  UINT32 Digits = 0;
  while (Magnitude != 0) {
    Digits++;
    Magnitude /= Radix;
  }
  return Digits;
}

INT32 HexDigit(CHAR16 Char) {
  if (Char >= u'0' && Char <= u'9') return Char - u'0';
  if (Char >= u'A' && Char <= u'F') return Char - u'A' + 10;
  if (Char >= u'a' && Char <= u'f') return Char - u'a' + 10;
  return -1;
}

BOOLEAN IsWhiteSpace(CHAR16 Char) { return Char == u' ' || (Char >= u'\t' && Char <= u'\r'); }

// Like the C library's atoll: leading white space, one sign, the digits up
// to the first non-digit; FALSE when the number does not fit 64 bits (for
// an unsigned format a number without a sign may use all 64).
BOOLEAN ParseDecimal(const CHAR16 *Text, INT64 *Number, BOOLEAN Unsigned) {
  while (IsWhiteSpace(*Text)) Text++;
  BOOLEAN Negative = *Text == u'-';
  if (*Text == u'-' || *Text == u'+') Text++;
  UINT64 Magnitude = 0;
  const UINT64 Limit = Negative ? (UINT64)1 << 63 : Unsigned ? ~(UINT64)0 : ((UINT64)1 << 63) - 1;
  for (; *Text >= u'0' && *Text <= u'9'; Text++) {
    UINT64 Digit = (UINT64)(*Text - u'0');
    if (Magnitude > (Limit - Digit) / 10) {
      return FALSE;
    }
    Magnitude = Magnitude * 10 + Digit;
  }
  *Number = Negative ? (INT64)(0 - Magnitude) : (INT64)Magnitude;
  return TRUE;
}

BOOLEAN NewNumber(INT64 Number, VOID **Value) {
  INT64 *Cell = (INT64 *)DxeAllocatePool(sizeof(INT64));
  if (Cell == NULL) {
    return FALSE;
  }
  *Cell = Number;
  *Value = Cell;
  return TRUE;
}

}  // namespace

UINT32 ReadValueByFormat(const VOID *Value, INT64 *Number, UINT32 Format) {
  UINT8 U8;
  UINT16 U16;
  UINT32 U32;
  INT64 I64;
  switch (Format) {
    case DISPLAY_FORMAT_U8: CopyMem(&U8, Value, 1); *Number = U8; return 0;
    case DISPLAY_FORMAT_U16: CopyMem(&U16, Value, 2); *Number = U16; return 0;
    case DISPLAY_FORMAT_U32: CopyMem(&U32, Value, 4); *Number = U32; return 0;
    case DISPLAY_FORMAT_U64:
    case DISPLAY_FORMAT_I64: CopyMem(&I64, Value, 8); *Number = I64; return 0;
    case DISPLAY_FORMAT_I8: CopyMem(&U8, Value, 1); *Number = (INT8)U8; return 0;
    case DISPLAY_FORMAT_I16: CopyMem(&U16, Value, 2); *Number = (INT16)U16; return 0;
    case DISPLAY_FORMAT_I32: CopyMem(&U32, Value, 4); *Number = (INT32)U32; return 0;
    default: return 1;
  }
}

VOID FormatDecimal(INT64 Number, CHAR16 *Buffer) {
  if (Number < 0) {
    *Buffer++ = u'-';
    FormatUnsigned(0 - (UINT64)Number, Buffer);
  } else {
    FormatUnsigned((UINT64)Number, Buffer);
  }
}

/**
  Bases 0 and 16 print decimal (a minus sign only for a negative signed
  value: a 64-bit unsigned value is never negative), base 32 upper-case
  hexadecimal.
**/
VOID NumberToText(const VOID *Value, CHAR16 **Text, UINT32 Format, UINT8 Base) {
  *Text = NULL;
  INT64 Number;
  if (ReadValueByFormat(Value, &Number, Format) != 0) {
    return;
  }
  CHAR16 *Buffer = (CHAR16 *)DxeAllocateZeroPool(VALUE_NUMBER_TEXT_SIZE * sizeof(CHAR16));
  if (Buffer == NULL) {
    return;
  }
  if (Base == NUMERIC_BASE_HEX) {
    UnicodeSPrint(Buffer, VALUE_NUMBER_TEXT_SIZE, u"%lX", Number);
  } else if (IsUnsignedFormat(Format)) {
    FormatUnsigned((UINT64)Number, Buffer);
  } else {
    FormatDecimal(Number, Buffer);
  }
  *Text = Buffer;
}

VOID TimeToText(const VOID *Value, CHAR16 **Text, UINT32 Format, BOOLEAN Short) {
  const UINT8 *Time = (const UINT8 *)Value;
  UINTN Size = 9;
  *Text = (CHAR16 *)DxeAllocateZeroPool(Size * sizeof(CHAR16));
  if (*Text == NULL) {
    return;
  }
  if (Short) {
    UnicodeSPrint(*Text, Size, u"%02d:%02d", (INT32)Time[4], (INT32)Time[5]);
  } else {
    UnicodeSPrint(*Text, Size, u"%02d:%02d:%02d", (INT32)Time[4], (INT32)Time[5], (INT32)Time[6]);
  }
}

VOID ValueToText(const VOID *Value, CHAR16 **Text, UINT32 Format, UINT8 Base) {
  *Text = NULL;
  if (Value == NULL) {
    return;
  }
  if (IsNumberFormat(Format)) {
    NumberToText(Value, Text, Format, Base);
  } else if (IsTextFormat(Format)) {
    *Text = CopyText((const CHAR16 *)Value);
  } else if (Format == DISPLAY_FORMAT_BOOLEAN) {
    *Text = CopyText(*(const UINT8 *)Value != 0 ? u"1" : u"0");
  } else if (Format == DISPLAY_FORMAT_DATE) {
    const UINT8 *Date = (const UINT8 *)Value;
    UINT16 Year;
    CopyMem(&Year, Date, 2);
    UINTN Size = 11;
    *Text = (CHAR16 *)DxeAllocateZeroPool(Size * sizeof(CHAR16));
    if (*Text != NULL) {
      UnicodeSPrint(*Text, Size, u"%02d/%02d/%04d", (INT32)Date[2], (INT32)Date[3], (INT32)Year);
    }
  } else if (Format == DISPLAY_FORMAT_TIME || Format == DISPLAY_FORMAT_HOUR_MINUTE) {
    TimeToText(Value, Text, Format, Format == DISPLAY_FORMAT_HOUR_MINUTE);
  }
}

EFI_STATUS HexTextToValue(const CHAR16 *Text, VOID **Value) {
  UINT64 Number = 0;
  for (const CHAR16 *Char = Text; *Char != 0; Char++) {
    INT32 Digit = HexDigit(*Char);
    if (Digit < 0 || (Number >> 60) != 0) {
      return EFI_INVALID_PARAMETER;
    }
    Number = (Number << 4) | (UINT64)Digit;
  }
  return NewNumber((INT64)Number, Value) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

/**
  Numbers: base 32 hexadecimal (NULL when that fails), bases 0 and 16
  decimal like atoll (NULL when it does not fit), other bases a successful
  hexadecimal result only.  Texts: a copy.  Formats 107 to 109 leave *Value.
**/
VOID TextToValue(const CHAR16 *Text, VOID **Value, UINT32 Format, UINT8 Base) {
  if (Format >= DISPLAY_FORMAT_BOOLEAN && Format <= DISPLAY_FORMAT_TIME) {
    return;
  }
  if (IsNumberFormat(Format)) {
    if (Base == NUMERIC_BASE_HEX) {
      *Value = NULL;
      HexTextToValue(Text, Value);
    } else if (Base == NUMERIC_BASE_SIGNED || Base == NUMERIC_BASE_UNSIGNED) {
      INT64 Number;
      *Value = NULL;
      if (ParseDecimal(Text, &Number, IsUnsignedFormat(Format))) {
        NewNumber(Number, Value);
      }
    } else {
      HexTextToValue(Text, Value);
    }
    return;
  }
  if (Format == DISPLAY_FORMAT_STRING || Format == DISPLAY_FORMAT_TEXT || Format == DISPLAY_FORMAT_PASSWORD) {
    *Value = CopyText(Text);
    return;
  }
  *Value = NULL;
}

UINT32 CountDigits(const VOID *Value, UINT8 Base, UINT32 Format) {
  INT64 Number;
  if (Value == NULL || ReadValueByFormat(Value, &Number, Format) != 0 || Number == 0) {
    return 0;
  }
  BOOLEAN Negative = Number < 0 && !IsUnsignedFormat(Format);
  UINT64 Magnitude = Negative ? 0 - (UINT64)Number : (UINT64)Number;
  switch (Base) {
    case NUMERIC_BASE_SIGNED: return DigitsOf(Magnitude, 10) + (Negative ? 1 : 0);
    case NUMERIC_BASE_UNSIGNED: return DigitsOf(Magnitude, 10);
    case NUMERIC_BASE_HEX: return DigitsOf((UINT64)Number, 16);
    default: return 0;
  }
}

/**
  Kind 201 and 204 records are one block; an option list (202) frees its
  item array, when it has one, and then itself.
**/
VOID FreeValueRecord(VOID *Record, UINT32 Kind) {
  if (Record == NULL) {
    return;
  }
  switch (Kind) {
    case VALUE_KIND_STRING:
    case VALUE_KIND_NUMERIC:
      DxeFreePool(Record);
      break;
    case VALUE_KIND_OPTION_LIST:
      DxeFreePool(((VALUE_OPTION_LIST *)Record)->Items);
      DxeFreePool(Record);
      break;
    default:
      break;
  }
}
