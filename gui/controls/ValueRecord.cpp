// Reading the value records.
#include "gui/controls/ValueRecord.h"

#include "gui/controls/ValueText.h"

// Turns a numeric record of 8, 16, 32 or 64 bits into one set of 64-bit limits. ReadNumericLimits
// gets the byte width here, where 0 means the format is not a plain number and the read is
// refused, and lets IsSignedNumberFormat choose between sign and zero extension. The width comes
// from the format's distance to the first of its run: the third unsigned format gives 1 << 2 = 4.
UINT32 NumberFormatWidth(UINT32 Format) {
  if (Format >= DISPLAY_FORMAT_U8 && Format <= DISPLAY_FORMAT_U64) {
    return 1u << (Format - DISPLAY_FORMAT_U8);
  }
  if (Format >= DISPLAY_FORMAT_I8 && Format <= DISPLAY_FORMAT_I64) {
    return 1u << (Format - DISPLAY_FORMAT_I8);
  }
  return 0;
}

BOOLEAN IsSignedNumberFormat(UINT32 Format) { return Format >= DISPLAY_FORMAT_I8 && Format <= DISPLAY_FORMAT_I64; }

/**
  Reads minimum, maximum, step (the full-width one when set) and display base
  of a numeric record whose kind is the layout of Format's width, each value
  extended to 64 bits by the format's signedness.
**/
BOOLEAN ReadNumericLimits(const VOID *Record, UINT32 Format, NUMERIC_LIMITS *Limits) {
  UINT32 Width = NumberFormatWidth(Format);
  if (Record == NULL || Width == 0) {
    return FALSE;
  }
  UINT32 Kind = *(const UINT32 *)Record;
  // Kinds follow each other by width, so width 4 gives shift 2. Either signedness of kind is
  // accepted, because the format alone decides how values are extended.
  UINT32 Shift = Width == 1 ? 0 : Width == 2 ? 1 : Width == 4 ? 2 : 3;
  if (Kind != VALUE_KIND_SIGNED_8 + Shift && Kind != VALUE_KIND_UNSIGNED_8 + Shift) {
    return FALSE;
  }
  BOOLEAN Signed = IsSignedNumberFormat(Format);
  NUMERIC_LIMITS Out;
  Out.Signed = Signed;
  switch (Width) {
    case 1: {
      const NUMERIC_VALUE_RECORD8 *R = (const NUMERIC_VALUE_RECORD8 *)Record;
      // A stored 0xFF becomes -1, all 64 bits set, for a signed format and 255 for an unsigned
      // one.
      Out.Minimum = Signed ? (UINT64)(INT64)(INT8)R->Minimum : R->Minimum;
      Out.Maximum = Signed ? (UINT64)(INT64)(INT8)R->Maximum : R->Maximum;
      Out.Step = R->Step;
      Out.Base = R->Base;
      break;
    }
    case 2: {
      const NUMERIC_VALUE_RECORD16 *R = (const NUMERIC_VALUE_RECORD16 *)Record;
      Out.Minimum = Signed ? (UINT64)(INT64)(INT16)R->Minimum : R->Minimum;
      Out.Maximum = Signed ? (UINT64)(INT64)(INT16)R->Maximum : R->Maximum;
      // A full-width step of 0 counts as unset and falls back to the short one.
      Out.Step = R->FullStep != 0 ? R->FullStep : R->Step;
      Out.Base = R->Base;
      break;
    }
    case 4: {
      const NUMERIC_VALUE_RECORD32 *R = (const NUMERIC_VALUE_RECORD32 *)Record;
      Out.Minimum = Signed ? (UINT64)(INT64)(INT32)R->Minimum : R->Minimum;
      Out.Maximum = Signed ? (UINT64)(INT64)(INT32)R->Maximum : R->Maximum;
      Out.Step = R->FullStep != 0 ? R->FullStep : R->Step;
      Out.Base = R->Base;
      break;
    }
    default: {
      const NUMERIC_VALUE_RECORD64 *R = (const NUMERIC_VALUE_RECORD64 *)Record;
      // Already 64 bits wide, so signed and unsigned values are copied alike.
      Out.Minimum = R->Minimum;
      Out.Maximum = R->Maximum;
      Out.Step = R->FullStep != 0 ? R->FullStep : R->Step;
      Out.Base = R->Base;
      break;
    }
  }
  *Limits = Out;
  return TRUE;
}
