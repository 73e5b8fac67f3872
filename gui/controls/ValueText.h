// Value text: a control's bound value of a display format turned into UCS-2
// text and back, and the freeing of value records by value kind.
//
// Choices fixed here for the whole toolkit:
// - Formats: 101-104 unsigned 8, 16, 32, 64-bit numbers, 110-113 signed
//   ones; 105, 106, 114, 115 UCS-2 texts; 107 a boolean ("1" or "0"); 108 a
//   date {u16 year, u8 month, u8 day} as month/day/year; 109 and 116 the
//   hour, minute (and second) of a UEFI time record.  Other formats have no
//   text.
// - Numeric bases: 0 signed decimal, 16 unsigned decimal, 32 upper-case
//   hexadecimal without prefix.  Unsigned formats are never shown negative.
// - Parsing refuses numbers that do not fit 64 bits: signed ones for the
//   signed formats, unsigned ones (up to 2^64 - 1) for the unsigned formats.
// - Texts and values handed out are pool memory that the caller frees with
//   FreePool (DxeFreePool).
#pragma once

#include "Uefi.h"

#define DISPLAY_FORMAT_U8 101
#define DISPLAY_FORMAT_U16 102
#define DISPLAY_FORMAT_U32 103
#define DISPLAY_FORMAT_U64 104
#define DISPLAY_FORMAT_STRING 105
#define DISPLAY_FORMAT_TEXT 106
#define DISPLAY_FORMAT_BOOLEAN 107
#define DISPLAY_FORMAT_DATE 108
#define DISPLAY_FORMAT_TIME 109
#define DISPLAY_FORMAT_I8 110
#define DISPLAY_FORMAT_I16 111
#define DISPLAY_FORMAT_I32 112
#define DISPLAY_FORMAT_I64 113
#define DISPLAY_FORMAT_PASSWORD 114
#define DISPLAY_FORMAT_TEXT2 115
#define DISPLAY_FORMAT_HOUR_MINUTE 116

#define NUMERIC_BASE_SIGNED 0
#define NUMERIC_BASE_UNSIGNED 16
#define NUMERIC_BASE_HEX 32

// Value kinds that FreeValueRecord frees.
#define VALUE_KIND_STRING 201
#define VALUE_KIND_OPTION_LIST 202
#define VALUE_KIND_NUMERIC 204

// The characters of a number's text, terminator included.
#define VALUE_NUMBER_TEXT_SIZE 21

// The option list of value kind 202: its count and items (the items are
// freed with the list), and a text a combo box shows instead of the chosen
// option's when set (not the list's).
struct VALUE_OPTION_LIST {
  UINT32 Kind;
  UINT16 Count;
  UINT16 Reserved;
  VOID *Items;
  CHAR16 *CurrentText;
};
static_assert(offsetof(VALUE_OPTION_LIST, Count) == 4, "option list layout");
static_assert(offsetof(VALUE_OPTION_LIST, Items) == 8, "option list layout");
static_assert(offsetof(VALUE_OPTION_LIST, CurrentText) == 16, "option list layout");

// *Text = the text of Value in Format (numbers in Base), or NULL for a
// format without text or when memory runs out.
VOID ValueToText(const VOID *Value, CHAR16 **Text, UINT32 Format, UINT8 Base);
// The number branch of ValueToText.
VOID NumberToText(const VOID *Value, CHAR16 **Text, UINT32 Format, UINT8 Base);
// Formats 109 ("%02d:%02d:%02d") and, with Short, 116 ("%02d:%02d").
VOID TimeToText(const VOID *Value, CHAR16 **Text, UINT32 Format, BOOLEAN Short);
// The reverse for edit controls: numbers give a new 8-byte value (NULL when
// the text is no number of the base or does not fit), texts a new copy;
// formats 107 to 109 leave *Value as it was; others give NULL.
VOID TextToValue(const CHAR16 *Text, VOID **Value, UINT32 Format, UINT8 Base);
// Hexadecimal digits into a new 8-byte value; "" is 0.  EFI_INVALID_PARAMETER
// (and *Value unchanged) for any other character or more than 64 bits,
// EFI_OUT_OF_RESOURCES when memory runs out.
EFI_STATUS HexTextToValue(const CHAR16 *Text, VOID **Value);
// The digits the value of Format needs in Base: decimal digits (one more
// for a minus sign in base 0), hexadecimal digits in base 32; 0 for the
// value 0, other bases and formats that are no numbers.
UINT32 CountDigits(const VOID *Value, UINT8 Base, UINT32 Format);
// Reads a number of Format, zero- or sign-extended.  0 on success, 1 (and
// nothing written) for a format that is no number.
UINT32 ReadValueByFormat(const VOID *Value, INT64 *Number, UINT32 Format);
// The decimal digits of Number with a leading '-' for negatives,
// terminated (at most 21 characters).
VOID FormatDecimal(INT64 Number, CHAR16 *Buffer);
// Frees a value record by its kind: 201 and 204 are one block, 202 an
// option list with its items; other kinds are not the control's.
VOID FreeValueRecord(VOID *Record, UINT32 Kind);
