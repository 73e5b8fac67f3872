// Hex encodings of HII configuration strings.  Other drivers parse and
// produce these texts, so the digit order and case of each routine are
// fixed: BufferToHexString and ValueToHexString write upper case,
// UnicodeToHexString and BytesToHexString (the NAME= and PATH= values of a
// configuration header) lower case.
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"

static const CHAR8 UpperDigits[] = "0123456789ABCDEF";
static const CHAR8 LowerDigits[] = "0123456789abcdef";

// Value of a hex digit of either case, or -1.
static INTN HexDigitValue(CHAR16 Char) {
  if (Char >= u'0' && Char <= u'9') {
    return Char - u'0';
  }
  if (Char >= u'a' && Char <= u'f') {
    return Char - u'a' + 10;
  }
  if (Char >= u'A' && Char <= u'F') {
    return Char - u'A' + 10;
  }
  return -1;
}

static UINTN CountHexDigits(const CHAR16 *Text) {
  UINTN Count = 0;
  while (HexDigitValue(Text[Count]) >= 0) {
    Count++;
  }
  return Count;
}

// Writes Digits hex digits of Value, most significant first.
static VOID WriteHexDigits(CHAR16 *Out, UINT64 Value, UINTN Digits, const CHAR8 *Table) {
  for (UINTN Index = Digits; Index > 0; Index--) {
    Out[Index - 1] = (CHAR16)Table[Value & 0xF];
    Value >>= 4;
  }
}

// The size rule of the two decoders: (digits + 1) / 2 bytes, a size query
// when the caller's buffer is smaller.  Answers EFI_SUCCESS when decoding
// may go on (Digits > 0 and the buffer is large enough).
static EFI_STATUS CheckDecodeSize(const VOID *Buffer, UINTN *BufferSize, const CHAR16 *Text, UINTN *Converted,
                                  UINTN *Digits) {
  if (BufferSize == NULL || Text == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *Digits = CountHexDigits(Text);
  UINTN Needed = (*Digits + 1) / 2;
  if (Needed > *BufferSize) {
    *BufferSize = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (Needed != 0 && Buffer == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *BufferSize = Needed;
  if (Converted != NULL) {
    *Converted = *Digits;
  }
  return EFI_SUCCESS;
}

/**
  Decodes the leading hex digits of a text into bytes from the last digit
  backwards: the k-th digit from the end goes into byte k / 2, the low nibble
  for even k.  "1234" gives 34 12 (the number 0x1234 little-endian).

  @param Buffer      receives the bytes.
  @param BufferSize  in: the buffer's size; out: the size needed, (n + 1) / 2
                     for n digits (0 without digits).
  @param Text        the text; decoding stops at the first non-hex character.
  @param Converted   optional; receives n.
  @return EFI_SUCCESS; EFI_BUFFER_TOO_SMALL when the buffer is short;
          EFI_INVALID_PARAMETER for a missing size, text or buffer.
**/
EFI_STATUS HexStringToBuffer(UINT8 *Buffer, UINTN *BufferSize, const CHAR16 *Text, UINTN *Converted) {
  UINTN Digits;
  EFI_STATUS Status = CheckDecodeSize(Buffer, BufferSize, Text, Converted, &Digits);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  for (UINTN K = 0; K < Digits; K++) {
    UINT8 Nibble = (UINT8)HexDigitValue(Text[Digits - 1 - K]);
    if ((K & 1) == 0) {
      Buffer[K / 2] = Nibble;
    } else {
      Buffer[K / 2] |= (UINT8)(Nibble << 4);
    }
  }
  return EFI_SUCCESS;
}

/**
  Decodes the leading hex digits of a text as UCS-2 characters: every group
  of four digits is one character ("0041" gives 'A').  A final group of fewer
  digits fills the bytes the size rule leaves for it.  No terminator is
  written.

  @param Buffer     receives the characters.
  @param Length     in: the buffer's size in bytes; out: (n + 1) / 2 bytes for
                    n digits.
  @param Text       the text; decoding stops at the first non-hex character.
  @param Converted  optional; receives n.
  @return as HexStringToBuffer.
**/
EFI_STATUS HexStringToUnicode(CHAR16 *Buffer, UINTN *Length, const CHAR16 *Text, UINTN *Converted) {
  UINTN Digits;
  EFI_STATUS Status = CheckDecodeSize(Buffer, Length, Text, Converted, &Digits);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINT8 *Out = (UINT8 *)Buffer;
  for (UINTN Group = 0; Group * 4 < Digits; Group++) {
    UINTN First = Group * 4;
    UINTN Count = (Digits - First < 4) ? Digits - First : 4;
    UINT32 Value = 0;
    for (UINTN Index = 0; Index < Count; Index++) {
      Value = (Value << 4) | (UINT32)HexDigitValue(Text[First + Index]);
    }
    // Little-endian: the byte of the third and fourth digit first.
    Out[Group * 2] = (UINT8)Value;
    if (Count > 2) {
      Out[Group * 2 + 1] = (UINT8)(Value >> 8);
    }
  }
  return EFI_SUCCESS;
}

// Bytes as hex, byte 0 as the last two digits before EndIndex.
static EFI_STATUS WriteBytesBackwards(CHAR16 *Text, const UINT8 *Bytes, UINTN ByteCount, UINTN EndIndex,
                                      const CHAR8 *Table) {
  if (Text == NULL || (Bytes == NULL && ByteCount != 0) || ByteCount > EndIndex / 2) {
    return EFI_INVALID_PARAMETER;
  }
  Text[EndIndex] = 0;
  for (UINTN Index = 0; Index < ByteCount; Index++) {
    WriteHexDigits(Text + EndIndex - 2 * Index - 2, Bytes[Index], 2, Table);
  }
  return EFI_SUCCESS;
}

/**
  Writes bytes as upper-case hex from the end: byte 0 becomes the two digits
  just before EndIndex, byte 1 the two before them, and so on; the NUL goes
  to EndIndex.  A little-endian number thus reads most significant first.

  @param Text       the text buffer; holds at least EndIndex + 1 characters.
  @param Length     optional; receives EndIndex + 1.
  @param Bytes      the bytes.
  @param ByteCount  their number; 2 x ByteCount must not exceed EndIndex.
  @param EndIndex   index of the terminator.
  @return EFI_SUCCESS, or EFI_INVALID_PARAMETER (nothing written) for missing
          buffers or digits that would start before the text.
**/
EFI_STATUS BufferToHexString(CHAR16 *Text, UINTN *Length, const UINT8 *Bytes, UINTN ByteCount, UINTN EndIndex) {
  EFI_STATUS Status = WriteBytesBackwards(Text, Bytes, ByteCount, EndIndex, UpperDigits);
  if (!EFI_ERROR(Status) && Length != NULL) {
    *Length = EndIndex + 1;
  }
  return Status;
}

/**
  The hex text of a configuration value, in a new pool buffer.

  @param Text       receives the text.
  @param Size       receives its size in bytes, terminator included.
  @param Bytes      the value: above 8 bytes a UCS-2 string (each character
                    four upper-case digits, most significant first; size
                    8 x characters + 2), else a little-endian number written
                    most significant byte first (size 4 x ByteCount + 2).
  @param ByteCount  the value's size in bytes.
  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES when the allocation fails;
          EFI_INVALID_PARAMETER for missing outputs or value.
**/
EFI_STATUS ValueToHexString(CHAR16 **Text, UINTN *Size, const UINT8 *Bytes, UINTN ByteCount) {
  if (Text == NULL || Size == NULL || (Bytes == NULL && ByteCount != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN Digits;
  UINTN Characters = 0;
  if (ByteCount > 8) {
    // The string ends at its terminator or at the end of the value.
    while (Characters < ByteCount / 2 && (Bytes[2 * Characters] | Bytes[2 * Characters + 1]) != 0) {
      Characters++;
    }
    Digits = 4 * Characters;
  } else {
    Digits = 2 * ByteCount;
  }
  UINTN TextSize = (Digits + 1) * sizeof(CHAR16);
  CHAR16 *Out = (CHAR16 *)DxeAllocatePool(TextSize);
  if (Out == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (ByteCount > 8) {
    for (UINTN Index = 0; Index < Characters; Index++) {
      UINT16 Char = (UINT16)(Bytes[2 * Index] | (Bytes[2 * Index + 1] << 8));
      WriteHexDigits(Out + 4 * Index, Char, 4, UpperDigits);
    }
    Out[Digits] = 0;
  } else {
    WriteBytesBackwards(Out, Bytes, ByteCount, Digits, UpperDigits);
  }
  *Text = Out;
  *Size = TextSize;
  return EFI_SUCCESS;
}

/**
  Writes every character of a string as four lower-case hex digits, most
  significant first (the NAME= value of a configuration header).

  @param Text    the text buffer.
  @param Size    in: its size in bytes; out: the size needed, 8 x characters
                 + 2.
  @param String  the string.
  @return EFI_SUCCESS; EFI_BUFFER_TOO_SMALL when Size was smaller;
          EFI_INVALID_PARAMETER for missing arguments.
**/
EFI_STATUS UnicodeToHexString(CHAR16 *Text, UINTN *Size, const CHAR16 *String) {
  if (Size == NULL || String == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN Characters = StrLen(String);
  UINTN Needed = 8 * Characters + 2;
  if (*Size < Needed) {
    *Size = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (Text == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *Size = Needed;
  for (UINTN Index = 0; Index < Characters; Index++) {
    WriteHexDigits(Text + 4 * Index, String[Index], 4, LowerDigits);
  }
  Text[4 * Characters] = 0;
  return EFI_SUCCESS;
}

/**
  Writes bytes in memory order, two lower-case hex digits each (the PATH=
  value of a configuration header): 01 02 gives "0102".

  @param Text       the text buffer; holds 2 x ByteCount + 1 characters.
  @param Bytes      the bytes.
  @param ByteCount  their number.
  @return EFI_SUCCESS, or EFI_INVALID_PARAMETER for missing buffers.
**/
EFI_STATUS BytesToHexString(CHAR16 *Text, const UINT8 *Bytes, UINTN ByteCount) {
  if (Text == NULL || (Bytes == NULL && ByteCount != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  for (UINTN Index = 0; Index < ByteCount; Index++) {
    WriteHexDigits(Text + 2 * Index, Bytes[Index], 2, LowerDigits);
  }
  Text[2 * ByteCount] = 0;
  return EFI_SUCCESS;
}
