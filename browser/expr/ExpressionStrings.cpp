// The string opcodes of the evaluator, and the strings they make.
#include "browser/expr/Expression.h"

#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "protocol/UnicodeCollation.h"

#define TO_STRING_BUFFER_CHARS 30

static EFI_UNICODE_COLLATION_PROTOCOL *mCollation;

// ---- Strings of the evaluations ---------------------------------------------------------

// Tokens that evaluations made, per package.  A token is in use from the
// moment an evaluation makes it until the outermost evaluation ends; then
// later evaluations write their texts into it instead of adding a string.
struct SCRATCH_STRING {
  EFI_HII_HANDLE HiiHandle;
  EFI_STRING_ID Token;
  BOOLEAN InUse;
};
#define SCRATCH_STRING_COUNT 64
static SCRATCH_STRING mScratch[SCRATCH_STRING_COUNT];
static UINTN mScratchCount;

CHAR16 *ExprGetString(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token) {
  if (Token == 0 || Token == 0xFFFF) {
    return NULL;
  }
  return GetHiiString(HiiHandle, Token, NULL);
}

// SetString of the text in every language of the package.
static EFI_STATUS SetStringEveryLanguage(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Token, const CHAR16 *Text) {
  if (gHiiString == NULL && EFI_ERROR(LocateHiiProtocols())) {
    return EFI_NOT_FOUND;
  }
  UINTN Size = 0;
  CHAR8 Probe[2];
  EFI_STATUS Status = gHiiString->GetLanguages(gHiiString, HiiHandle, Probe, &Size);
  if (Status != EFI_BUFFER_TOO_SMALL || Size == 0) {
    return EFI_NOT_FOUND;
  }
  CHAR8 *Languages = (CHAR8 *)DxeAllocateZeroPool(Size + 1);
  if (Languages == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Status = gHiiString->GetLanguages(gHiiString, HiiHandle, Languages, &Size);
  for (CHAR8 *Language = Languages; !EFI_ERROR(Status) && *Language != 0;) {
    CHAR8 *Next = Language;
    while (*Next != 0 && *Next != ';') {
      Next++;
    }
    CHAR8 Separator = *Next;
    *Next = 0;
    Status = gHiiString->SetString(gHiiString, HiiHandle, Token, Language, Text, NULL);
    Language = Separator != 0 ? Next + 1 : Next;
  }
  DxeFreePool(Languages);
  return Status;
}

/**
  A string token holding Text for the running evaluation: a free token that
  an earlier evaluation made in the same package, rewritten, or a new one.

  @return the token; 0xFFFF when none could be made.
**/
EFI_STRING_ID ExprNewString(EFI_HII_HANDLE HiiHandle, const CHAR16 *Text) {
  for (UINTN Index = 0; Index < mScratchCount; Index++) {
    SCRATCH_STRING *Entry = &mScratch[Index];
    if (!Entry->InUse && Entry->HiiHandle == HiiHandle &&
        !EFI_ERROR(SetStringEveryLanguage(HiiHandle, Entry->Token, Text))) {
      Entry->InUse = TRUE;
      return Entry->Token;
    }
  }
  EFI_STRING_ID Token = AddStringAllLanguages(HiiHandle, Text);
  if (Token != 0xFFFF && Token != 0 && mScratchCount < SCRATCH_STRING_COUNT) {
    mScratch[mScratchCount++] = {HiiHandle, Token, TRUE};
  }
  return Token;
}

VOID ExprReleaseStrings(VOID) {
  for (UINTN Index = 0; Index < mScratchCount; Index++) {
    mScratch[Index].InUse = FALSE;
  }
}

VOID ExprForgetStrings(VOID) { mScratchCount = 0; }

// ---- Operands -----------------------------------------------------------------------------

static EFI_STRING_ID CellToken(const VALUE_CELL *Cell) { return (EFI_STRING_ID)(Cell->Value[0] | (Cell->Value[1] << 8)); }
static bool IsNumber(const VALUE_CELL *Cell) { return Cell->Type <= EFI_IFR_TYPE_NUM_SIZE_64; }

// Pops a STRING operand and fetches its text: EFI_UNSUPPORTED for another
// type, MissingStatus when the package has no such string.
static EFI_STATUS PopString(EFI_HII_HANDLE HiiHandle, EFI_STATUS MissingStatus, CHAR16 **Text) {
  *Text = NULL;
  VALUE_CELL Cell;
  EFI_STATUS Status = PopValue(&Cell);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (Cell.Type != EFI_IFR_TYPE_STRING) {
    return EFI_UNSUPPORTED;
  }
  *Text = ExprGetString(HiiHandle, CellToken(&Cell));
  return *Text == NULL ? MissingStatus : EFI_SUCCESS;
}

static EFI_STATUS PopNumber(UINT64 *Value) {
  VALUE_CELL Cell;
  EFI_STATUS Status = PopValue(&Cell);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (!IsNumber(&Cell)) {
    return EFI_UNSUPPORTED;
  }
  *Value = CellNumber(&Cell);
  return EFI_SUCCESS;
}

// The result cell of a string made from Text.
static EFI_STATUS ResultString(EFI_HII_HANDLE HiiHandle, const CHAR16 *Text, VALUE_CELL *Result) {
  EFI_STRING_ID Token = ExprNewString(HiiHandle, Text);
  if (Token == 0xFFFF) {
    return EFI_OUT_OF_RESOURCES;
  }
  SetCellNumber(Result, EFI_IFR_TYPE_STRING, Token);
  return EFI_SUCCESS;
}

static EFI_STATUS LocateCollation(VOID) {
  if (mCollation != NULL) {
    return EFI_SUCCESS;
  }
  return gBS->LocateProtocol(&gEfiUnicodeCollation2ProtocolGuid, NULL, (VOID **)&mCollation);
}

static CHAR16 UpperAscii(CHAR16 Char) { return (Char >= u'a' && Char <= u'z') ? (CHAR16)(Char - u'a' + u'A') : Char; }

// ---- The opcodes --------------------------------------------------------------------------------

/**
  TO_STRING: a number printed in decimal (formats 0 and 1, signed), lower-
  or upper-case hexadecimal (2, 3); a BOOLEAN as "True" or "False"; a
  STRING unchanged.

  @return EFI_UNSUPPORTED for another format with a number, and for TIME,
          DATE and undefined values.
**/
EFI_STATUS ExprToString(EFI_HII_HANDLE HiiHandle, UINT8 Format, VALUE_CELL *Result) {
  VALUE_CELL Value;
  EFI_STATUS Status = PopValue(&Value);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (Value.Type == EFI_IFR_TYPE_STRING) {
    *Result = Value;
    return EFI_SUCCESS;
  }
  if (Value.Type == EFI_IFR_TYPE_BOOLEAN) {
    return ResultString(HiiHandle, Value.Value[0] ? u"True" : u"False", Result);
  }
  if (!IsNumber(&Value)) {
    return EFI_UNSUPPORTED;
  }
  const CHAR16 *Pattern;
  switch (Format) {
    case 0:
    case 1: Pattern = u"%ld"; break;
    case 2: Pattern = u"%lx"; break;
    case 3: Pattern = u"%lX"; break;
    default: return EFI_UNSUPPORTED;
  }
  CHAR16 Buffer[TO_STRING_BUFFER_CHARS];
  UnicodeSPrint(Buffer, TO_STRING_BUFFER_CHARS, Pattern, CellNumber(&Value));
  return ResultString(HiiHandle, Buffer, Result);
}

/**
  TO_UINT: numbers, BOOLEAN, TIME and DATE keep their 64-bit value; a string
  is upper-cased and the hexadecimal digits after its first "0X" are its
  value (0 without "0X").

  @return EFI_UNSUPPORTED for another type; EFI_NOT_FOUND for a missing
          string; the hex conversion's status (more than 16 digits).
**/
EFI_STATUS ExprToUint(EFI_HII_HANDLE HiiHandle, VALUE_CELL *Result) {
  VALUE_CELL Value;
  EFI_STATUS Status = PopValue(&Value);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (Value.Type <= EFI_IFR_TYPE_DATE) {
    SetCellNumber(Result, EFI_IFR_TYPE_NUM_SIZE_64, CellNumber(&Value));
    return EFI_SUCCESS;
  }
  if (Value.Type != EFI_IFR_TYPE_STRING) {
    return EFI_UNSUPPORTED;
  }
  CHAR16 *Text = ExprGetString(HiiHandle, CellToken(&Value));
  if (Text == NULL) {
    return EFI_NOT_FOUND;
  }
  for (CHAR16 *Char = Text; *Char != 0; Char++) {
    *Char = UpperAscii(*Char);
  }
  UINT8 Bytes[8] = {};
  CHAR16 *Prefix = StrStr(Text, u"0X");
  if (Prefix != NULL) {
    UINTN Size = sizeof(Bytes);
    Status = HexStringToBuffer(Bytes, &Size, Prefix + 2, NULL);
  }
  DxeFreePool(Text);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINT64 Number = 0;
  for (UINTN Index = 0; Index < 8; Index++) {
    Number |= (UINT64)Bytes[Index] << (8 * Index);
  }
  SetCellNumber(Result, EFI_IFR_TYPE_NUM_SIZE_64, Number);
  return EFI_SUCCESS;
}

/**
  TO_BOOLEAN: a number, BOOLEAN, TIME or DATE is TRUE when not 0; the texts
  "true" and "false" exactly; any other text, and an undefined value, give
  undefined.

  @return EFI_INVALID_PARAMETER for a missing string.
**/
EFI_STATUS ExprToBoolean(EFI_HII_HANDLE HiiHandle, VALUE_CELL *Result) {
  VALUE_CELL Value;
  EFI_STATUS Status = PopValue(&Value);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (Value.Type <= EFI_IFR_TYPE_DATE) {
    SetCellNumber(Result, EFI_IFR_TYPE_BOOLEAN, CellNumber(&Value) != 0 ? 1 : 0);
    return EFI_SUCCESS;
  }
  SetCellNumber(Result, VALUE_TYPE_UNDEFINED, 0);
  if (Value.Type != EFI_IFR_TYPE_STRING) {
    return EFI_SUCCESS;
  }
  CHAR16 *Text = ExprGetString(HiiHandle, CellToken(&Value));
  if (Text == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (StrCmp(Text, u"true") == 0) {
    SetCellNumber(Result, EFI_IFR_TYPE_BOOLEAN, 1);
  } else if (StrCmp(Text, u"false") == 0) {
    SetCellNumber(Result, EFI_IFR_TYPE_BOOLEAN, 0);
  }
  DxeFreePool(Text);
  return EFI_SUCCESS;
}

// LENGTH: the number of characters of a string.
EFI_STATUS ExprLength(EFI_HII_HANDLE HiiHandle, VALUE_CELL *Result) {
  CHAR16 *Text;
  EFI_STATUS Status = PopString(HiiHandle, EFI_INVALID_PARAMETER, &Text);
  if (Status == EFI_UNSUPPORTED) {
    Status = EFI_INVALID_PARAMETER;
  }
  if (!EFI_ERROR(Status)) {
    SetCellNumber(Result, EFI_IFR_TYPE_NUM_SIZE_64, StrLen(Text));
  }
  DxeFreePool(Text);
  return Status;
}

// CATENATE: the left operand followed by the right one (popped first).
EFI_STATUS ExprCatenate(EFI_HII_HANDLE HiiHandle, VALUE_CELL *Result) {
  CHAR16 *Right;
  CHAR16 *Left = NULL;
  EFI_STATUS Status = PopString(HiiHandle, EFI_NOT_FOUND, &Right);
  if (!EFI_ERROR(Status)) {
    Status = PopString(HiiHandle, EFI_NOT_FOUND, &Left);
  }
  if (!EFI_ERROR(Status)) {
    UINTN Length = StrLen(Left) + StrLen(Right);
    CHAR16 *Joined = (CHAR16 *)DxeAllocateZeroPool((Length + 1) * sizeof(CHAR16));
    if (Joined == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
    } else {
      StrCat(StrCat(Joined, Left), Right);
      Status = ResultString(HiiHandle, Joined, Result);
      DxeFreePool(Joined);
    }
  }
  DxeFreePool(Left);
  DxeFreePool(Right);
  return Status;
}

// MATCH: the string (popped first) against the pattern, with the platform's
// Unicode collation.
EFI_STATUS ExprMatch(EFI_HII_HANDLE HiiHandle, VALUE_CELL *Result) {
  CHAR16 *String;
  CHAR16 *Pattern = NULL;
  EFI_STATUS Status = PopString(HiiHandle, EFI_NOT_FOUND, &String);
  if (!EFI_ERROR(Status)) {
    Status = PopString(HiiHandle, EFI_NOT_FOUND, &Pattern);
  }
  if (!EFI_ERROR(Status)) {
    Status = LocateCollation();
  }
  if (!EFI_ERROR(Status)) {
    SetCellNumber(Result, EFI_IFR_TYPE_BOOLEAN, mCollation->MetaiMatch(mCollation, String, Pattern) ? 1 : 0);
  }
  DxeFreePool(String);
  DxeFreePool(Pattern);
  return Status;
}

// TO_LOWER and TO_UPPER through the platform's Unicode collation.
EFI_STATUS ExprChangeCase(EFI_HII_HANDLE HiiHandle, BOOLEAN Upper, VALUE_CELL *Result) {
  CHAR16 *Text;
  EFI_STATUS Status = PopString(HiiHandle, EFI_NOT_FOUND, &Text);
  if (!EFI_ERROR(Status)) {
    Status = LocateCollation();
  }
  if (!EFI_ERROR(Status)) {
    if (Upper) {
      mCollation->StrUpr(mCollation, Text);
    } else {
      mCollation->StrLwr(mCollation, Text);
    }
    Status = ResultString(HiiHandle, Text, Result);
  }
  DxeFreePool(Text);
  return Status;
}

/**
  MID: the characters of a string from a position, at most a length of them;
  empty when the length is 0, the string is empty or the position is not
  below its length.  Operands in pop order: length, position, string.
**/
EFI_STATUS ExprMid(EFI_HII_HANDLE HiiHandle, VALUE_CELL *Result) {
  UINT64 Length;
  UINT64 Position;
  CHAR16 *Text = NULL;
  EFI_STATUS Status = PopNumber(&Length);
  if (!EFI_ERROR(Status)) {
    Status = PopNumber(&Position);
  }
  if (!EFI_ERROR(Status)) {
    Status = PopString(HiiHandle, EFI_NOT_FOUND, &Text);
  }
  if (!EFI_ERROR(Status)) {
    UINTN TextLength = StrLen(Text);
    if (Length == 0 || Position >= TextLength) {
      Text[0] = 0;
    } else {
      CHAR16 *Start = Text + Position;
      if (Length < TextLength - Position) {
        Start[Length] = 0;
      }
      CopyMem(Text, Start, (StrLen(Start) + 1) * sizeof(CHAR16));
    }
    Status = ResultString(HiiHandle, Text, Result);
  }
  DxeFreePool(Text);
  return Status;
}

/**
  FIND: the position of the first occurrence of a substring at or after a
  start; all ones when there is none, when the string is empty or the start
  is not below its length.  Format 1 compares with a to z upper-cased.
  Operands in pop order: start, substring, string.
**/
EFI_STATUS ExprFind(EFI_HII_HANDLE HiiHandle, UINT8 Format, VALUE_CELL *Result) {
  if (Format > 1) {
    return EFI_UNSUPPORTED;
  }
  UINT64 Start;
  CHAR16 *Substring = NULL;
  CHAR16 *Text = NULL;
  EFI_STATUS Status = PopNumber(&Start);
  if (!EFI_ERROR(Status)) {
    Status = PopString(HiiHandle, EFI_NOT_FOUND, &Substring);
  }
  if (!EFI_ERROR(Status)) {
    Status = PopString(HiiHandle, EFI_NOT_FOUND, &Text);
  }
  if (!EFI_ERROR(Status)) {
    if (Format == 1) {
      for (CHAR16 *Char = Text; *Char != 0; Char++) {
        *Char = UpperAscii(*Char);
      }
      for (CHAR16 *Char = Substring; *Char != 0; Char++) {
        *Char = UpperAscii(*Char);
      }
    }
    UINT64 Found = ~0ULL;
    if (Start < StrLen(Text)) {
      CHAR16 *Hit = StrStr(Text + Start, Substring);
      if (Hit != NULL) {
        Found = (UINT64)(Hit - Text);
      }
    }
    SetCellNumber(Result, EFI_IFR_TYPE_NUM_SIZE_64, Found);
  }
  DxeFreePool(Substring);
  DxeFreePool(Text);
  return Status;
}

/**
  TOKEN: the piece number index (from 0) of a string cut at every whole
  occurrence of a delimiter; empty when there are fewer pieces.  Operands in
  pop order: index, delimiter, string.
**/
EFI_STATUS ExprToken(EFI_HII_HANDLE HiiHandle, VALUE_CELL *Result) {
  UINT64 Wanted;
  CHAR16 *Delimiter = NULL;
  CHAR16 *Text = NULL;
  EFI_STATUS Status = PopNumber(&Wanted);
  if (!EFI_ERROR(Status)) {
    Status = PopString(HiiHandle, EFI_NOT_FOUND, &Delimiter);
  }
  if (!EFI_ERROR(Status)) {
    Status = PopString(HiiHandle, EFI_NOT_FOUND, &Text);
  }
  if (!EFI_ERROR(Status)) {
    UINTN DelimiterLength = StrLen(Delimiter);
    CHAR16 *Piece = Text;
    for (UINT64 Index = 0; Piece != NULL && Index < Wanted; Index++) {
      CHAR16 *Next = DelimiterLength == 0 ? NULL : StrStr(Piece, Delimiter);
      Piece = Next == NULL ? NULL : Next + DelimiterLength;
    }
    if (Piece == NULL) {
      Text[0] = 0;
      Piece = Text;
    } else if (DelimiterLength != 0) {
      CHAR16 *End = StrStr(Piece, Delimiter);
      if (End != NULL) {
        *End = 0;
      }
    }
    Status = ResultString(HiiHandle, Piece, Result);
  }
  DxeFreePool(Delimiter);
  DxeFreePool(Text);
  return Status;
}

/**
  SPAN: the position of the first character at or after a start that lies in
  one of the ranges (flags 0), or in none of them (flags 1); the ranges are
  the character pairs low, high of a text.  The string's length when no
  character qualifies.  Operands in pop order: start, ranges, string.

  @return EFI_UNSUPPORTED for wrong types, an empty string or a start not
          below its length.
**/
EFI_STATUS ExprSpan(EFI_HII_HANDLE HiiHandle, UINT8 Flags, VALUE_CELL *Result) {
  UINT64 Start;
  CHAR16 *Ranges = NULL;
  CHAR16 *Text = NULL;
  EFI_STATUS Status = PopNumber(&Start);
  if (!EFI_ERROR(Status)) {
    Status = PopString(HiiHandle, EFI_NOT_FOUND, &Ranges);
  }
  if (!EFI_ERROR(Status)) {
    Status = PopString(HiiHandle, EFI_NOT_FOUND, &Text);
  }
  UINTN Length = Text == NULL ? 0 : StrLen(Text);
  if (!EFI_ERROR(Status) && (Length == 0 || Start >= Length)) {
    Status = EFI_UNSUPPORTED;
  }
  if (!EFI_ERROR(Status)) {
    UINTN RangeLength = StrLen(Ranges);
    UINT64 Found = Length;
    for (UINT64 Index = Start; Index < Length && Found == Length; Index++) {
      bool InRange = false;
      for (UINTN Pair = 0; Pair + 1 < RangeLength && !InRange; Pair += 2) {
        InRange = Text[Index] >= Ranges[Pair] && Text[Index] <= Ranges[Pair + 1];
      }
      if (InRange == ((Flags & 1) == 0)) {
        Found = Index;
      }
    }
    SetCellNumber(Result, EFI_IFR_TYPE_NUM_SIZE_64, Found);
  }
  DxeFreePool(Ranges);
  DxeFreePool(Text);
  return Status;
}
