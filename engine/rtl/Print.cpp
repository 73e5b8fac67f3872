// The UCS-2 formatter and its print rules.
//
// A directive is '%', an optional '0' (pad with zeros), a width ('*' takes
// it from the arguments, else decimal digits), an optional 'l' (64-bit
// argument) and the conversion character.  Every argument occupies one
// 64-bit slot of the Microsoft argument list; without 'l' only the low half
// of a number's slot is meaningful.
#include "engine/rtl/Rtl.h"

namespace {

// The output side: at most Limit characters, then the formatting stops.
struct PRINT_OUTPUT {
  CHAR16 *Buffer;
  UINTN Limit;
  UINTN Count;
  BOOLEAN Full;
};

VOID PutChar(PRINT_OUTPUT *Out, CHAR16 Char) {
  if (Out->Count >= Out->Limit) {
    Out->Full = TRUE;
    return;
  }
  Out->Buffer[Out->Count++] = Char;
  if (Out->Count == Out->Limit) {
    Out->Full = TRUE;
  }
}

VOID PutRepeated(PRINT_OUTPUT *Out, CHAR16 Char, UINTN Times) {
  for (UINTN Index = 0; Index < Times && !Out->Full; Index++) {
    PutChar(Out, Char);
  }
}

VOID PutUcs2(PRINT_OUTPUT *Out, const CHAR16 *Text) {
  for (; *Text != 0 && !Out->Full; Text++) {
    PutChar(Out, *Text);
  }
}

// ASCII bytes widened as signed values: 0x80-0xFF become 0xFF80-0xFFFF.
VOID PutAscii(PRINT_OUTPUT *Out, const CHAR8 *Text) {
  for (; *Text != 0 && !Out->Full; Text++) {
    PutChar(Out, (CHAR16)(INT16)(INT8)*Text);
  }
}

// Shown for a NULL string or GUID argument.
const CHAR8 kNullArgument[] = "(null)";

// Value in Base with pad characters ahead of it (and ahead of its sign) up
// to Width characters.  Upper selects A-F for hexadecimal digits.
VOID PutNumber(PRINT_OUTPUT *Out, INT64 Value, UINTN Base, BOOLEAN Is64Bit, UINTN Width, CHAR16 Pad,
               BOOLEAN Upper) {
  CHAR16 Digits[24];
  CHAR16 *Last = DxeItoa(Value, Digits, Base, Is64Bit);
  UINTN Length = (UINTN)(Last - Digits) + 1;
  if (Width > Length) {
    PutRepeated(Out, Pad, Width - Length);
  }
  for (CHAR16 *Cursor = Last; Cursor >= Digits && !Out->Full; Cursor--) {
    CHAR16 Char = *Cursor;
    if (Upper && Char >= u'a' && Char <= u'f') {
      Char = (CHAR16)(Char - u'a' + u'A');
    }
    PutChar(Out, Char);
  }
}

VOID PutHexField(PRINT_OUTPUT *Out, UINT64 Value, UINTN Width, BOOLEAN Upper) {
  PutNumber(Out, (INT64)Value, 16, TRUE, Width, u'0', Upper);
}

// "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", upper case for 'G'.
VOID PutGuid(PRINT_OUTPUT *Out, const EFI_GUID *Guid, BOOLEAN Upper) {
  if (Guid == NULL) {
    PutAscii(Out, kNullArgument);
    return;
  }
  PutHexField(Out, Guid->Data1, 8, Upper);
  PutChar(Out, u'-');
  PutHexField(Out, Guid->Data2, 4, Upper);
  PutChar(Out, u'-');
  PutHexField(Out, Guid->Data3, 4, Upper);
  PutChar(Out, u'-');
  for (UINTN Index = 0; Index < 8; Index++) {
    if (Index == 2) {
      PutChar(Out, u'-');
    }
    PutHexField(Out, Guid->Data4[Index], 2, Upper);
  }
}

// The status name, else "Status Code(" the low 32 bits in upper-case hex ")".
VOID PutStatus(PRINT_OUTPUT *Out, EFI_STATUS Status) {
  const CHAR8 *Name = GetStatusName(Status);
  if (Name != NULL) {
    PutAscii(Out, Name);
    return;
  }
  PutAscii(Out, "Status Code(");
  PutNumber(Out, (INT64)(UINT32)Status, 16, FALSE, 0, u' ', TRUE);
  PutChar(Out, u')');
}

UINT64 NextArgument(VA_LIST *Args) { return VA_ARG(*Args, UINT64); }

BOOLEAN IsIntegerConversion(CHAR16 Char) { return Char == u'd' || Char == u'i' || Char == u'x' || Char == u'X'; }

// Formats one directive starting after its '%'.  Returns the position after
// the directive, or NULL at the end of the format.
const CHAR16 *FormatDirective(PRINT_OUTPUT *Out, const CHAR16 *Format, VA_LIST *Args) {
  // A dropped directive consumes no argument, not even a '*' width.
  VA_LIST AtStart;
  VA_COPY(AtStart, *Args);
  CHAR16 Pad = u' ';
  if (*Format == u'0') {
    Pad = u'0';
    Format++;
  }
  UINTN Width = 0;
  if (*Format == u'*') {
    INT32 Count = (INT32)(UINT32)NextArgument(Args);
    Width = Count > 0 ? (UINTN)Count : 0;
    Format++;
  } else {
    // A sign in the width is no flag of these rules: the digits are read
    // and no width applies.
    const CHAR16 *Digits = Format;
    INT32 Count = DxeStrToInt(Format, &Format);
    while (*Digits == u' ' || *Digits == u'\t') {
      Digits++;
    }
    BOOLEAN Signed = *Digits == u'-' || *Digits == u'+';
    Width = (!Signed && Count > 0) ? (UINTN)Count : 0;
  }
  BOOLEAN Long = FALSE;
  if (*Format == u'l') {
    Long = TRUE;
    Format++;
  }
  CHAR16 Conversion = *Format;
  if (Conversion == 0) {
    return NULL;
  }
  Format++;

  if (Long && !IsIntegerConversion(Conversion)) {
    VA_COPY(*Args, AtStart);
    PutChar(Out, Conversion);
    return Format;
  }
  switch (Conversion) {
    case u'%':
      PutChar(Out, u'%');
      break;
    case u's': {
      const CHAR16 *Text = (const CHAR16 *)(UINTN)NextArgument(Args);
      if (Text == NULL) {
        PutAscii(Out, kNullArgument);
      } else {
        PutUcs2(Out, Text);
      }
      break;
    }
    case u'S':
    case u'a': {
      const CHAR8 *Text = (const CHAR8 *)(UINTN)NextArgument(Args);
      PutAscii(Out, Text != NULL ? Text : kNullArgument);
      break;
    }
    case u'c':
      PutChar(Out, (CHAR16)NextArgument(Args));
      break;
    case u'g':
    case u'G':
      PutGuid(Out, (const EFI_GUID *)(UINTN)NextArgument(Args), Conversion == u'G');
      break;
    case u'r':
      PutStatus(Out, (EFI_STATUS)NextArgument(Args));
      break;
    case u'p':
      PutNumber(Out, (INT64)NextArgument(Args), 16, TRUE, Width, Pad, TRUE);
      break;
    case u'd':
    case u'i':
    case u'x':
    case u'X': {
      UINT64 Slot = NextArgument(Args);
      INT64 Value = Long ? (INT64)Slot : (INT64)(INT32)(UINT32)Slot;
      UINTN Base = (Conversion == u'x' || Conversion == u'X') ? 16 : 10;
      PutNumber(Out, Value, Base, Long, Width, Pad, Conversion == u'X');
      break;
    }
    default:
      VA_COPY(*Args, AtStart);
      PutChar(Out, Conversion);
      break;
  }
  return Format;
}

}  // namespace

// Formats Format with Args into Buffer.  Size is the buffer's room in
// characters, terminator included; 0 sets no limit.  The output is always
// terminated, and once the room is used up the rest of the format is
// dropped.  Returns the characters written without the terminator, or -1
// (nothing written) for a NULL Buffer or Format.
INTN DxeVSPrint(CHAR16 *Buffer, UINTN Size, const CHAR16 *Format, VA_LIST Args) {
  if (Buffer == NULL || Format == NULL) {
    return -1;
  }
  PRINT_OUTPUT Out = {Buffer, Size == 0 ? ~(UINTN)0 : Size - 1, 0, FALSE};
  Out.Full = Out.Limit == 0;
  while (*Format != 0 && !Out.Full) {
    if (*Format != u'%') {
      PutChar(&Out, *Format++);
      continue;
    }
    Format = FormatDirective(&Out, Format + 1, &Args);
    if (Format == NULL) {
      break;
    }
  }
  Buffer[Out.Count] = 0;
  return (INTN)Out.Count;
}

// DxeVSPrint without a limit: only for buffers sized in advance for the
// text; outside texts go through UnicodeSPrint with the real size.
INTN EFIAPI DxeSPrint(CHAR16 *Buffer, const CHAR16 *Format, ...) {
  VA_LIST Args;
  VA_START(Args, Format);
  INTN Count = DxeVSPrint(Buffer, 0, Format, Args);
  VA_END(Args);
  return Count;
}

// DxeVSPrint into a buffer of Size characters (terminator included).
INTN EFIAPI UnicodeSPrint(CHAR16 *Buffer, UINTN Size, const CHAR16 *Format, ...) {
  VA_LIST Args;
  VA_START(Args, Format);
  INTN Count = DxeVSPrint(Buffer, Size, Format, Args);
  VA_END(Args);
  return Count;
}
