// INLINE_EDIT, a value typed in place in the value column, and on it
// NUMERIC_CONTROL: a NUMERIC question shown in its display base, typed from
// scratch, stepped with plus and minus and checked against its range.
#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/controls/ControlData.h"
#include "browser/conditions/Conditions.h"
#include "browser/ui/TextControls.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "uefi/HiiIfr.h"

#define MASK_CHARACTER u'*'

// ---- INLINE_EDIT ------------------------------------------------------------------------------------

static EFI_STATUS InlineEditCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(INLINE_EDIT), &gControlMethods, &gInlineEditMethods);
}

static VOID WipeText(CHAR16 **Text, UINTN Characters) {
  if (*Text != NULL) {
    ZeroMem(*Text, Characters * sizeof(CHAR16));
    FreePoolAndNull(Text);
  }
}

static EFI_STATUS InlineEditDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object == NULL) {
    return EFI_SUCCESS;
  }
  INLINE_EDIT *Edit = (INLINE_EDIT *)Object;
  WipeText(&Edit->Text, (UINTN)Edit->MaxLength + 1);
  WipeText(&Edit->Backup, (UINTN)Edit->MaxLength + 1);
  return PasswordDestroy(Object, FreeRecord);
}

/**
  The text buffers for the maximum length (set by the class before; the
  question's maximum otherwise) and '*' as mask for a PASSWORD opcode.
**/
static EFI_STATUS InlineEditInitialize(UI_OBJECT *Object, VOID *Data) {
  EFI_STATUS Status = IfrControlInitialize(Object, Data);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  INLINE_EDIT *Edit = (INLINE_EDIT *)Object;
  const UINT8 *Opcode = Edit->ControlInfo.QuestionOpcode;
  if (Edit->MaxLength == 0) {
    UINT64 Maximum = IfrGetMaximum(Opcode);
    Edit->MaxLength = (UINT16)(Maximum > 0xFFFE ? 0xFFFE : Maximum);
  }
  Edit->MaskChar = Opcode[0] == EFI_IFR_PASSWORD_OP ? MASK_CHARACTER : 0;
  WipeText(&Edit->Text, (UINTN)Edit->MaxLength + 1);
  WipeText(&Edit->Backup, (UINTN)Edit->MaxLength + 1);
  Edit->Text = (CHAR16 *)DxeAllocateZeroPool(((UINTN)Edit->MaxLength + 1) * sizeof(CHAR16));
  Edit->Backup = (CHAR16 *)DxeAllocateZeroPool(((UINTN)Edit->MaxLength + 1) * sizeof(CHAR16));
  return (Edit->Text == NULL || Edit->Backup == NULL) ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

// The columns the value takes: the maximum length, or the room left.
static UINT16 ShownLength(const INLINE_EDIT *Edit) {
  UINTN Room = Edit->Width > (UINTN)Edit->ValueColumn + 2 ? Edit->Width - Edit->ValueColumn - 2 : 0;
  return (UINT16)(Edit->MaxLength < Room ? Edit->MaxLength : Room);
}

/**
  The prompt in the normal (focused: selected) colours, the value area
  blanked over the shown length and the text (or a mask character per
  character) in the edit colours.
**/
static EFI_STATUS InlineEditDraw(UI_OBJECT *Object) {
  INLINE_EDIT *Edit = (INLINE_EDIT *)Object;
  UINT8 Condition;
  if (!ControlDrawable(Edit, &Condition)) {
    return EFI_UNSUPPORTED;
  }
  CHAR16 *Prompt = ControlPromptText(Edit);
  DrawControlPrompt(Edit, Prompt, Edit->ValueColumn, IfrControlAttribute(Edit, Condition));
  DxeFreePool(Prompt);
  Edit->ShownLength = ShownLength(Edit);
  UINT8 Attribute = Condition == CONDITION_GRAYED
                        ? (UINT8)(GRAYED_FOREGROUND | (Edit->EditBackground & 0x70))
                        : (UINT8)((Edit->EditForeground & 0x0F) | (Edit->EditBackground & 0x70));
  UINTN Column = (UINTN)Edit->Column + Edit->ValueColumn;
  FillTextRectangle(Column, Edit->Row, Edit->ShownLength, 1, Attribute);
  if (Edit->Text != NULL) {
    CHAR16 *Shown = StrDuplicate(Edit->Text);
    if (Shown == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    for (CHAR16 *Char = Shown; Edit->MaskChar != 0 && *Char != 0; Char++) {
      *Char = Edit->MaskChar;
    }
    Shown[TextIndexAtColumns(Shown, Edit->ShownLength)] = 0;
    DrawTextString(Column, Edit->Row, Shown, Attribute);
    DxeFreePool(Shown);
  }
  return ControlDrawResult(Condition);
}

// The first change of an edit keeps the text and starts from an empty one.
static VOID BeginEdit(INLINE_EDIT *Edit, BOOLEAN Empty) {
  if (Edit->EditOpen || Edit->Text == NULL || Edit->Backup == NULL) {
    return;
  }
  CopyMem(Edit->Backup, Edit->Text, ((UINTN)Edit->MaxLength + 1) * sizeof(CHAR16));
  if (Empty) {
    ZeroMem(Edit->Text, ((UINTN)Edit->MaxLength + 1) * sizeof(CHAR16));
  }
  Edit->EditOpen = 1;
}

static VOID CancelEdit(INLINE_EDIT *Edit) {
  if (Edit->EditOpen && Edit->Text != NULL && Edit->Backup != NULL) {
    CopyMem(Edit->Text, Edit->Backup, ((UINTN)Edit->MaxLength + 1) * sizeof(CHAR16));
  }
  Edit->EditOpen = 0;
}

static VOID AppendCharacter(INLINE_EDIT *Edit, CHAR16 Char) {
  UINTN Length = Edit->Text != NULL ? StrLen(Edit->Text) : 0;
  if (Edit->Text != NULL && Length < Edit->MaxLength) {
    Edit->Text[Length] = Char;
    Edit->Text[Length + 1] = 0;
  }
}

static VOID RemoveCharacter(INLINE_EDIT *Edit) {
  UINTN Length = Edit->Text != NULL ? StrLen(Edit->Text) : 0;
  if (Length != 0) {
    Edit->Text[Length - 1] = 0;
  }
}

/**
  Typing in place: printable characters replace the text on the first
  change and are appended up to the maximum, Backspace removes one, Esc
  puts the text back, Enter ends the edit.  Read-only questions take none.
**/
static EFI_STATUS InlineEditHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  INLINE_EDIT *Edit = (INLINE_EDIT *)Object;
  if ((Edit->ControlInfo.Flags & CONTROL_FLAG_READ_ONLY) != 0 || Action == NULL || Action->Kind != ACTION_KIND_KEY) {
    return EFI_UNSUPPORTED;
  }
  CHAR16 Char = Action->Payload.Key.Key.Key.UnicodeChar;
  switch (ActionKeyNavigation(Action)) {
    case NavBackspace:
      BeginEdit(Edit, FALSE);
      RemoveCharacter(Edit);
      return EFI_SUCCESS;
    case NavExit:
      if (!Edit->EditOpen) {
        return EFI_UNSUPPORTED;
      }
      CancelEdit(Edit);
      return EFI_SUCCESS;
    case NavSelect:
      if (!Edit->EditOpen) {
        return EFI_UNSUPPORTED;
      }
      Edit->EditOpen = 0;
      return EFI_SUCCESS;
    default:
      if (Char < 0x20 || Char > 0x7E) {
        return EFI_UNSUPPORTED;
      }
      BeginEdit(Edit, TRUE);
      AppendCharacter(Edit, Char);
      return EFI_SUCCESS;
  }
}

// Losing the focus drops an edit in progress.
static EFI_STATUS InlineEditSetFocus(UI_OBJECT *Object, BOOLEAN Focus) {
  EFI_STATUS Status = ControlSetFocus(Object, Focus);
  if (!EFI_ERROR(Status) && !Focus) {
    CancelEdit((INLINE_EDIT *)Object);
  }
  return Status;
}

CONTROL_METHODS gInlineEditMethods = {
    {InlineEditCreate, InlineEditDestroy, InlineEditInitialize, InlineEditDraw, InlineEditHandleAction,
     ControlInheritSetCallback},
    InlineEditSetFocus,
    ControlInheritSetPosition,
    ControlInheritSetDimensions,
    ControlInheritSetAttributes,
    NoOpUnsupported,
};

// ---- NUMERIC_CONTROL ----------------------------------------------------------------------------------

UINT16 NumericTextLength(UINT8 ValueWidth) { return (UINT16)(ValueWidth == 1 ? 4 : (UINTN)ValueWidth * 3); }

static UINT64 WidthMask(UINT8 Width) { return Width >= 8 ? ~(UINT64)0 : (((UINT64)1 << (Width * 8)) - 1); }

static INT64 SignExtend(UINT64 Value, UINT8 Width) {
  if (Width >= 8) {
    return (INT64)Value;
  }
  UINT64 Sign = (UINT64)1 << (Width * 8 - 1);
  Value &= WidthMask(Width);
  return (INT64)((Value ^ Sign) - Sign);
}

// A < B in the control's base (signed by width for the signed base).
static BOOLEAN Below(const NUMERIC_CONTROL *Numeric, UINT64 A, UINT64 B) {
  if (Numeric->Base == NUMERIC_BASE_SIGNED) {
    return SignExtend(A, Numeric->ValueWidth) < SignExtend(B, Numeric->ValueWidth);
  }
  return (A & WidthMask(Numeric->ValueWidth)) < (B & WidthMask(Numeric->ValueWidth));
}

static BOOLEAN InRange(const NUMERIC_CONTROL *Numeric, UINT64 Value) {
  return !Below(Numeric, Value, Numeric->Minimum) && !Below(Numeric, Numeric->Maximum, Value);
}

static UINT64 Clamp(const NUMERIC_CONTROL *Numeric, UINT64 Value) {
  if (Below(Numeric, Value, Numeric->Minimum)) {
    return Numeric->Minimum;
  }
  return Below(Numeric, Numeric->Maximum, Value) ? Numeric->Maximum : Value;
}

// The text of a value in the control's base: hexadecimal, unsigned decimal
// (every 64-bit value) or signed decimal after sign extension.
static VOID FormatValue(NUMERIC_CONTROL *Numeric) {
  if (Numeric->Text == NULL) {
    return;
  }
  UINTN Size = (UINTN)Numeric->MaxLength + 1;
  UINT64 Value = Numeric->Value & WidthMask(Numeric->ValueWidth);
  CHAR16 Digits[24];
  if (Numeric->Base == NUMERIC_BASE_HEX) {
    UnicodeSPrint(Digits, 24, u"%lx", Value);
  } else if (Numeric->Base == NUMERIC_BASE_UNSIGNED) {
    CHAR16 Reversed[24];
    UINTN Count = 0;
    do {
      Reversed[Count++] = (CHAR16)(u'0' + Value % 10);
      Value /= 10;
    } while (Value != 0);
    for (UINTN Index = 0; Index < Count; Index++) {
      Digits[Index] = Reversed[Count - 1 - Index];
    }
    Digits[Count] = 0;
  } else {
    UnicodeSPrint(Digits, 24, u"%ld", SignExtend(Value, Numeric->ValueWidth));
  }
  ZeroMem(Numeric->Text, Size * sizeof(CHAR16));
  UINTN Length = StrLen(Digits);
  CopyMem(Numeric->Text, Digits, (Length < Size ? Length : Size - 1) * sizeof(CHAR16));
}

static BOOLEAN DigitValue(CHAR16 Char, UINT8 Base, UINT32 *Digit) {
  if (Char >= u'0' && Char <= u'9') {
    *Digit = Char - u'0';
    return TRUE;
  }
  if (Base == NUMERIC_BASE_HEX && ((Char >= u'a' && Char <= u'f') || (Char >= u'A' && Char <= u'F'))) {
    *Digit = (UINT32)((Char | 0x20) - u'a' + 10);
    return TRUE;
  }
  return FALSE;
}

/**
  The text as a number of the control's base.  A number that does not fit
  the value's width comes back FALSE (it is out of any range).
**/
static BOOLEAN ParseText(const NUMERIC_CONTROL *Numeric, const CHAR16 *Text, UINT64 *Value) {
  BOOLEAN Negative = Numeric->Base == NUMERIC_BASE_SIGNED && Text[0] == u'-';
  const CHAR16 *Char = Negative ? Text + 1 : Text;
  UINT64 Radix = Numeric->Base == NUMERIC_BASE_HEX ? 16 : 10;
  UINT64 Magnitude = 0;
  UINT64 Limit = WidthMask(Numeric->ValueWidth);
  if (Numeric->Base == NUMERIC_BASE_SIGNED) {
    Limit = (Limit >> 1) + (Negative ? 1 : 0);
  }
  if (*Char == 0) {
    return FALSE;
  }
  for (; *Char != 0; Char++) {
    UINT32 Digit;
    if (!DigitValue(*Char, Numeric->Base, &Digit) || Magnitude > (Limit - Digit) / Radix) {
      return FALSE;
    }
    Magnitude = Magnitude * Radix + Digit;
  }
  *Value = (Negative ? (UINT64)0 - Magnitude : Magnitude) & WidthMask(Numeric->ValueWidth);
  return TRUE;
}

// The cached value, from the standard defaults when it lies outside the
// range, clamped into it.
static VOID ReadValue(NUMERIC_CONTROL *Numeric) {
  CONTROL_INFO *Info = &Numeric->ControlInfo;
  UINT32 Offset = ControlVarOffset(Info);
  UINT64 Value = 0;
  GetVariableValue(Info->VariableIndex, Offset, Numeric->ValueWidth, &Value, FALSE);
  if (!InRange(Numeric, Value)) {
    Value = 0;
    GetVariableValue(Info->VariableIndex, Offset, Numeric->ValueWidth, &Value, TRUE);
  }
  Numeric->Value = Clamp(Numeric, Value & WidthMask(Numeric->ValueWidth));
}

static EFI_STATUS NumericCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(NUMERIC_CONTROL), &gInlineEditMethods, &gNumericMethods);
}

static EFI_STATUS NumericDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  return gInlineEditMethods.Destroy(Object, FreeRecord);
}

/**
  Width, text length, range, step and base from the NUMERIC opcode, then
  the inline edit's buffers and the value with its text.
**/
static EFI_STATUS NumericInitialize(UI_OBJECT *Object, VOID *Data) {
  NUMERIC_CONTROL *Numeric = (NUMERIC_CONTROL *)Object;
  const CONTROL_INFO *Info = (const CONTROL_INFO *)Data;
  const UINT8 *Opcode = Info != NULL ? Info->QuestionOpcode : NULL;
  if (Opcode == NULL || Opcode[0] != EFI_IFR_NUMERIC_OP || IfrLength(Opcode) < 14) {
    return EFI_UNSUPPORTED;
  }
  UINT8 Flags = Opcode[13];
  Numeric->ValueWidth = (UINT8)(1 << (Flags & EFI_IFR_NUMERIC_SIZE));
  Numeric->MaxLength = NumericTextLength(Numeric->ValueWidth);
  Numeric->Base = (UINT8)(Flags & 0x30);
  Numeric->Minimum = IfrGetMinimum(Opcode);
  Numeric->Maximum = IfrGetMaximum(Opcode);
  Numeric->Step = IfrGetStep(Opcode);
  EFI_STATUS Status = gInlineEditMethods.Initialize(Object, Data);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  ReadValue(Numeric);
  FormatValue(Numeric);
  return EFI_SUCCESS;
}

// Unless an edit is in progress the value is read (and formatted) again.
static EFI_STATUS NumericDraw(UI_OBJECT *Object) {
  NUMERIC_CONTROL *Numeric = (NUMERIC_CONTROL *)Object;
  if (!Numeric->EditOpen) {
    ReadValue(Numeric);
    FormatValue(Numeric);
  }
  return gInlineEditMethods.Draw(Object);
}

/**
  Enter: an empty text (or a lone minus) stands for the minimum; a value in
  range is reported (kind 2) and the driver's callback of an interactive
  question runs; one out of range shows "Invalid Input Range" and the edit
  is dropped.

  @return FALSE when the control is gone from the page after the callback.
**/
static BOOLEAN CommitNumber(NUMERIC_CONTROL *Numeric) {
  UINT64 Value = Numeric->Minimum;
  BOOLEAN Parsed = TRUE;
  if (Numeric->Text != NULL && Numeric->Text[0] != 0 && StrCmp(Numeric->Text, u"-") != 0) {
    Parsed = ParseText(Numeric, Numeric->Text, &Value);
  }
  if (!Parsed || !InRange(Numeric, Value)) {
    ShowEngineMessageBox(&MessageTextTable[MESSAGE_INVALID_INPUT_RANGE], MESSAGE_BOX_OK);
    CancelEdit(Numeric);
    return TRUE;
  }
  Numeric->EditOpen = 0;
  CONTROL_INFO *Info = &Numeric->ControlInfo;
  SaveControlPreviousValue(Info);
  Numeric->Value = Value;
  ReportValueChange(Numeric, ControlVarOffset(Info), Numeric->ValueWidth, &Numeric->Value);
  if ((Info->Flags & CONTROL_FLAG_INTERACTIVE) != 0) {
    RunInteractiveCallback(Info);
    if (!ControlStillOnPage(Numeric)) {
      return FALSE;
    }
  }
  FormatValue(Numeric);
  return TRUE;
}

// Plus and minus by the step, kept inside the range and committed at once
// when the value changed.
static VOID StepValue(NUMERIC_CONTROL *Numeric, BOOLEAN Up) {
  UINT64 Value = Numeric->Value;
  if (Numeric->Text != NULL && !ParseText(Numeric, Numeric->Text, &Value)) {
    Value = Numeric->Value;
  }
  UINT8 Width = Numeric->ValueWidth;
  UINT64 Next = (Up ? Value + Numeric->Step : Value - Numeric->Step) & WidthMask(Width);
  // The step must move the value the way asked (no wrap past the width) and
  // stay inside the range.
  BOOLEAN Moves = Up ? Below(Numeric, Value, Next) : Below(Numeric, Next, Value);
  BOOLEAN AtEnd = Value == (Up ? Numeric->Maximum : Numeric->Minimum);
  if (AtEnd || !Moves || !InRange(Numeric, Next)) {
    return;
  }
  Numeric->Value = Next;
  FormatValue(Numeric);
  CommitNumber(Numeric);
}

static BOOLEAN TakesCharacter(const NUMERIC_CONTROL *Numeric, CHAR16 Char) {
  UINT32 Digit;
  return DigitValue(Char, Numeric->Base, &Digit);
}

/**
  The keys of a NUMERIC: digits (and a-f for hexadecimal) typed from
  scratch, Backspace, plus and minus (by the step; with a zero step only
  while typing, where minus types the sign of a signed number), Enter and
  clicks commit, Esc drops the edit.  A navigation key or another key with
  a scan code while typing commits and is left to the frame.  Ticks refresh
  the value.
**/
static EFI_STATUS NumericHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  NUMERIC_CONTROL *Numeric = (NUMERIC_CONTROL *)Object;
  if (Action == NULL) {
    return EFI_UNSUPPORTED;
  }
  if (Action->Kind == ACTION_KIND_TICKS) {
    if (!Numeric->EditOpen && ControlTickRefresh(Numeric, Action)) {
      return EFI_SUCCESS;
    }
    return EFI_UNSUPPORTED;
  }
  UINT32 Navigation = ControlActionNavigation(Numeric, Action);
  BOOLEAN ReadOnly = (Numeric->ControlInfo.Flags & CONTROL_FLAG_READ_ONLY) != 0;
  CHAR16 Char = Action->Kind == ACTION_KIND_KEY ? Action->Payload.Key.Key.Key.UnicodeChar : 0;
  switch (Navigation) {
    case NavLetter:
    case NavDigit:
      if (ReadOnly || !TakesCharacter(Numeric, Char)) {
        return EFI_UNSUPPORTED;
      }
      BeginEdit(Numeric, TRUE);
      AppendCharacter(Numeric, Char);
      return EFI_SUCCESS;
    case NavBackspace:
      if (ReadOnly) {
        return EFI_UNSUPPORTED;
      }
      BeginEdit(Numeric, FALSE);
      RemoveCharacter(Numeric);
      return EFI_SUCCESS;
    case NavPlus:
    case NavMinus:
      if (ReadOnly) {
        return EFI_UNSUPPORTED;
      }
      if (Numeric->Step == 0) {
        if (!Numeric->EditOpen) {
          return EFI_UNSUPPORTED;
        }
        if (Navigation == NavMinus && Numeric->Base == NUMERIC_BASE_SIGNED && Numeric->Text != NULL &&
            Numeric->Text[0] == 0) {
          AppendCharacter(Numeric, u'-');
        }
        return EFI_SUCCESS;
      }
      if (Numeric->EditOpen) {
        CommitNumber(Numeric);
        return EFI_SUCCESS;
      }
      StepValue(Numeric, Navigation == NavPlus);
      return EFI_SUCCESS;
    case NavSelect:
      if (Numeric->EditOpen) {
        CommitNumber(Numeric);
      }
      return EFI_SUCCESS;
    case NavExit:
      if (!Numeric->EditOpen) {
        return EFI_UNSUPPORTED;
      }
      CancelEdit(Numeric);
      FormatValue(Numeric);
      return EFI_SUCCESS;
    default:
      if (!Numeric->EditOpen) {
        return EFI_UNSUPPORTED;
      }
      if (!CommitNumber(Numeric)) {
        return EFI_SUCCESS;
      }
      // Navigation keys and keys with a scan code go on to the frame.
      if (Action->Kind == ACTION_KIND_KEY && Action->Payload.Key.Key.Key.ScanCode != SCAN_NULL) {
        return EFI_UNSUPPORTED;
      }
      return EFI_SUCCESS;
  }
}

static EFI_STATUS NumericSetCallback(UI_OBJECT *Object, VOID *Owner, UI_OBJECT_CALLBACK Callback, VOID *Record) {
  return gInlineEditMethods.SetCallback(Object, Owner, Callback, Record);
}
static EFI_STATUS NumericSetPosition(UI_OBJECT *Object, UINT16 Column, UINT16 Row) {
  return gInlineEditMethods.SetPosition(Object, Column, Row);
}
static EFI_STATUS NumericSetDimensions(UI_OBJECT *Object, UINT16 Width, UINT16 Height) {
  return gInlineEditMethods.SetDimensions(Object, Width, Height);
}
static EFI_STATUS NumericSetAttributes(UI_OBJECT *Object, UINT8 Foreground, UINT8 Background) {
  return gInlineEditMethods.SetAttributes(Object, Foreground, Background);
}
static EFI_STATUS NumericSetFocus(UI_OBJECT *Object, BOOLEAN Focus) { return gInlineEditMethods.SetFocus(Object, Focus); }

CONTROL_METHODS gNumericMethods = {
    {NumericCreate, NumericDestroy, NumericInitialize, NumericDraw, NumericHandleAction, NumericSetCallback},
    NumericSetFocus,
    NumericSetPosition,
    NumericSetDimensions,
    NumericSetAttributes,
    ControlGetHeightOne,
};
