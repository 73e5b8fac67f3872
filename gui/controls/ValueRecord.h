// Value records: the limits behind a control's bound value, as the front
// end's binding builds them and the controls read them.  The first 32-bit
// field of every record is its kind.
//
// Choices fixed here for the whole toolkit:
// - Numeric records come in four layouts by the value's width, with natural
//   alignment (so the display base lies at byte 7, 9, 14 or 28).  The step
//   field of the 2-, 4- and 8-byte layouts is narrower than the value; the
//   binding also stores the step at the value's width in FullStep, which
//   readers prefer, so a wide step is never cut (a step of 256 in a 2-byte
//   question stays 256, not 0).
// - A record is read only when its kind names the layout the display
//   format's width asks for; any other record gives no limits, so a reader
//   never reads past a record of another layout.
// - Values are read into 64 bits, sign-extended for the signed display
//   formats (110-113) and zero-extended for the others.
#pragma once

#include "Uefi.h"

// Numeric kinds by width 1, 2, 4, 8: signed 204-207, unsigned 208-211.
#define VALUE_KIND_SIGNED_8 204
#define VALUE_KIND_UNSIGNED_8 208
#define VALUE_KIND_OPTION_ITEM 203

struct NUMERIC_VALUE_RECORD8 {
  UINT32 Kind;
  UINT8 Minimum;
  UINT8 Maximum;
  UINT8 Step;
  UINT8 Base;
};
struct NUMERIC_VALUE_RECORD16 {
  UINT32 Kind;
  UINT16 Minimum;
  UINT16 Maximum;
  UINT8 Step;
  UINT8 Base;
  UINT16 FullStep;
};
struct NUMERIC_VALUE_RECORD32 {
  UINT32 Kind;
  UINT32 Minimum;
  UINT32 Maximum;
  UINT16 Step;
  UINT8 Base;
  UINT32 FullStep;
};
struct NUMERIC_VALUE_RECORD64 {
  UINT32 Kind;
  UINT64 Minimum;
  UINT64 Maximum;
  UINT32 Step;
  UINT8 Base;
  UINT64 FullStep;
};
static_assert(offsetof(NUMERIC_VALUE_RECORD8, Base) == 7, "numeric record layout");
static_assert(offsetof(NUMERIC_VALUE_RECORD16, Base) == 9, "numeric record layout");
static_assert(offsetof(NUMERIC_VALUE_RECORD32, Maximum) == 8, "numeric record layout");
static_assert(offsetof(NUMERIC_VALUE_RECORD32, Base) == 14, "numeric record layout");
static_assert(offsetof(NUMERIC_VALUE_RECORD64, Minimum) == 8, "numeric record layout");
static_assert(offsetof(NUMERIC_VALUE_RECORD64, Base) == 28, "numeric record layout");

// The string and password record (kind 201).
struct STRING_VALUE_RECORD {
  UINT32 Kind;
  UINT16 MinimumLength;
  UINT16 MaximumLength;
};
static_assert(sizeof(STRING_VALUE_RECORD) == 8, "string record layout");

// One option of an option list (value kind 202): kind 203, a flag byte, the
// display format of its text (105) and the text.
struct VALUE_OPTION_ITEM {
  UINT32 Kind;
  UINT8 Flag;
  UINT32 Format;
  CHAR16 *Text;
};
static_assert(sizeof(VALUE_OPTION_ITEM) == 24, "option item layout");
static_assert(offsetof(VALUE_OPTION_ITEM, Text) == 16, "option item layout");

// A numeric record's limits in 64 bits.
struct NUMERIC_LIMITS {
  UINT64 Minimum;
  UINT64 Maximum;
  UINT64 Step;
  UINT8 Base;
  BOOLEAN Signed;
};

// The value width of a number display format (1, 2, 4 or 8), 0 for others.
UINT32 NumberFormatWidth(UINT32 Format);
// TRUE for the signed number formats 110-113.
BOOLEAN IsSignedNumberFormat(UINT32 Format);
// The limits of Record for a number of Format; FALSE (nothing written) when
// there is no record or its kind is not the layout of Format's width.
BOOLEAN ReadNumericLimits(const VOID *Record, UINT32 Format, NUMERIC_LIMITS *Limits);
