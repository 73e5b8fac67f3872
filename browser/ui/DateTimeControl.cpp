// DATE_CONTROL and TIME_CONTROL: a DATE or TIME question shown as three
// fields, one of them selected; plus and minus step it (wrapping), digits
// type it, and every change is written at once (to the real-time clock, the
// wake-up time or the varstore, as the question keeps it).
#include "browser/callbacks/Callbacks.h"
#include "browser/controls/BootFlowPage.h"
#include "browser/controls/ControlData.h"
#include "browser/conditions/Conditions.h"
#include "browser/ui/TextControls.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "resources/strings/SetupStrings.h"
#include "uefi/HiiIfr.h"

#define DATE_FIELDS 3

static BOOLEAN IsTime(const DATE_CONTROL *Control) { return Control->ControlInfo.ControlType == CONTROL_TYPE_TIME; }

// The question keeps its value in a variable (not in the clock).
static BOOLEAN StoredInVariable(const CONTROL_INFO *Info) {
  const UINT8 *Opcode = Info->QuestionOpcode;
  return Opcode != NULL && IfrLength(Opcode) > 13 && (Opcode[13] & EFI_QF_DATE_STORAGE) == QF_DATE_STORAGE_NORMAL;
}

// Each field's value, its range and how many digits typing keeps.
struct FIELD_RULE {
  UINT32 Minimum;
  UINT32 Maximum;
  UINT32 Keep;  // 100: two digits, 10000: four
};
static const FIELD_RULE mDateRules[DATE_FIELDS] = {{1, 12, 100}, {1, 31, 100}, {0, 9999, 10000}};
static const FIELD_RULE mTimeRules[DATE_FIELDS] = {{0, 23, 100}, {0, 59, 100}, {0, 59, 100}};

static const FIELD_RULE *Rule(const DATE_CONTROL *Control) {
  return &(IsTime(Control) ? mTimeRules : mDateRules)[Control->Field];
}

static UINT32 GetField(const DATE_CONTROL *Control, const EFI_TIME *Time, UINT8 Field) {
  if (IsTime(Control)) {
    return Field == TIME_FIELD_HOUR ? Time->Hour : Field == TIME_FIELD_MINUTE ? Time->Minute : Time->Second;
  }
  return Field == DATE_FIELD_MONTH ? Time->Month : Field == DATE_FIELD_DAY ? Time->Day : Time->Year;
}

static VOID SetField(const DATE_CONTROL *Control, EFI_TIME *Time, UINT8 Field, UINT32 Value) {
  if (IsTime(Control)) {
    UINT8 *Target = Field == TIME_FIELD_HOUR ? &Time->Hour : Field == TIME_FIELD_MINUTE ? &Time->Minute : &Time->Second;
    *Target = (UINT8)Value;
  } else if (Field == DATE_FIELD_YEAR) {
    Time->Year = (UINT16)Value;
  } else {
    *(Field == DATE_FIELD_MONTH ? &Time->Month : &Time->Day) = (UINT8)Value;
  }
}

// The value as it stands: a time control reads it into its own buffer.
static EFI_STATUS ReadValue(DATE_CONTROL *Control, EFI_TIME *Time) {
  ZeroMem(Time, sizeof(*Time));
  EFI_STATUS Status = ReadDateTimeValue(&Control->ControlInfo, Time);
  if (IsTime(Control) && ((TIME_CONTROL *)Control)->Time != NULL) {
    CopyMem(((TIME_CONTROL *)Control)->Time, Time, sizeof(*Time));
  }
  return Status;
}

// After a change of an interactive question kept in a variable, the
// driver's callback.
static VOID AfterChange(DATE_CONTROL *Control) {
  if (StoredInVariable(&Control->ControlInfo)) {
    RunInteractiveCallback(&Control->ControlInfo);
  }
}

/**
  Writes a date or time.  A date the store refuses (a clock refuses days
  that do not exist) is tried again: stepping down with the day lowered one
  at a time while it is 29 or more, stepping up with the day 1.  When that
  fails too nothing changes.
**/
static EFI_STATUS WriteValue(DATE_CONTROL *Control, EFI_TIME *Time, BOOLEAN Down) {
  SaveControlPreviousValue(&Control->ControlInfo);
  EFI_STATUS Status = WriteDateTimeValue(&Control->ControlInfo, Time);
  if (EFI_ERROR(Status) && !IsTime(Control)) {
    if (Down) {
      while (EFI_ERROR(Status) && Time->Day >= 29) {
        Time->Day--;
        Status = WriteDateTimeValue(&Control->ControlInfo, Time);
      }
    } else {
      Time->Day = 1;
      Status = WriteDateTimeValue(&Control->ControlInfo, Time);
    }
  }
  if (!EFI_ERROR(Status)) {
    AfterChange(Control);
  }
  return Status;
}

// One step of the selected field, wrapping at its ends.
static EFI_STATUS StepField(DATE_CONTROL *Control, BOOLEAN Up) {
  EFI_TIME Time;
  EFI_STATUS Status = ReadValue(Control, &Time);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  const FIELD_RULE *Limits = Rule(Control);
  UINT32 Value = GetField(Control, &Time, Control->Field);
  if (Up) {
    Value = Value >= Limits->Maximum ? Limits->Minimum : Value + 1;
  } else {
    Value = Value <= Limits->Minimum ? Limits->Maximum : Value - 1;
  }
  SetField(Control, &Time, Control->Field, Value);
  return WriteValue(Control, &Time, !Up);
}

EFI_STATUS DateFieldIncrement(DATE_CONTROL *Date) { return StepField(Date, TRUE); }
EFI_STATUS DateFieldDecrement(DATE_CONTROL *Date) { return StepField(Date, FALSE); }
EFI_STATUS TimeFieldIncrement(TIME_CONTROL *Time) { return StepField(Time, TRUE); }
EFI_STATUS TimeFieldDecrement(TIME_CONTROL *Time) { return StepField(Time, FALSE); }

// The digits typed go into the selected field and are written.
EFI_STATUS TimeCommitField(DATE_CONTROL *Control) {
  if (!Control->Typing) {
    return EFI_SUCCESS;
  }
  Control->Typing = 0;
  Control->EditOpen = 0;
  EFI_TIME Time;
  EFI_STATUS Status = ReadValue(Control, &Time);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  SetField(Control, &Time, Control->Field, Control->Typed);
  return WriteValue(Control, &Time, FALSE);
}

static VOID DropTyping(DATE_CONTROL *Control) {
  Control->Typing = 0;
  Control->Typed = 0;
  Control->EditOpen = 0;
}

// ---- Class slots ------------------------------------------------------------------------------------

static EFI_STATUS DateCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(DATE_CONTROL), &gControlMethods, &gDateMethods);
}
static EFI_STATUS TimeCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(TIME_CONTROL), &gControlMethods, &gTimeMethods);
}

static EFI_STATUS DateDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object != NULL && ((UI_CONTROL *)Object)->ControlInfo.ControlType == CONTROL_TYPE_TIME) {
    FreePoolAndNull(&((TIME_CONTROL *)Object)->Time);
  }
  return PasswordDestroy(Object, FreeRecord);
}

static EFI_STATUS DateInitialize(UI_OBJECT *Object, VOID *Data) {
  EFI_STATUS Status = IfrControlInitialize(Object, Data);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  DATE_CONTROL *Control = (DATE_CONTROL *)Object;
  Control->Field = 0;
  DropTyping(Control);
  if (IsTime(Control) && ((TIME_CONTROL *)Control)->Time == NULL) {
    ((TIME_CONTROL *)Control)->Time = (EFI_TIME *)DxeAllocateZeroPool(sizeof(EFI_TIME));
    if (((TIME_CONTROL *)Control)->Time == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  return EFI_SUCCESS;
}

/**
  The prompt, then "[Day MM/DD/YYYY]" or "[HH:MM:SS]", the selected field in
  the selected colours while focused (showing the digits being typed).
**/
static EFI_STATUS DateDraw(UI_OBJECT *Object) {
  DATE_CONTROL *Control = (DATE_CONTROL *)Object;
  UINT8 Condition;
  if (!ControlDrawable(Control, &Condition)) {
    return EFI_UNSUPPORTED;
  }
  UINT8 Attribute = IfrControlAttribute(Control, Condition);
  UINT8 Value = Condition == CONDITION_GRAYED ? Attribute
                                              : (UINT8)((Control->NormalForeground & 0x0F) |
                                                        (Control->NormalBackground & 0x70));
  UINT8 Selected = (UINT8)((Control->SelectedForeground & 0x0F) | (Control->SelectedBackground & 0x70));
  CHAR16 *Prompt = ControlPromptText(Control);
  DrawControlPrompt(Control, Prompt, Control->ValueColumn, Attribute);
  DxeFreePool(Prompt);
  EFI_TIME Time;
  ReadValue(Control, &Time);

  CHAR16 Text[48];
  UINTN FieldColumn[DATE_FIELDS];
  UINTN FieldWidth[DATE_FIELDS];
  if (IsTime(Control)) {
    UnicodeSPrint(Text, 48, u"[  :  :  ]");
    for (UINTN Field = 0; Field < DATE_FIELDS; Field++) {
      FieldColumn[Field] = 1 + 3 * Field;
      FieldWidth[Field] = 2;
    }
  } else {
    CHAR16 *Day = GetHiiString(EngineHiiHandle, (EFI_STRING_ID)(STR_SUNDAY + GetDayOfWeek(&Time) % 7), NULL);
    UnicodeSPrint(Text, 36, u"[%s ", Day != NULL ? Day : u"");
    DxeFreePool(Day);
    UINTN Start = StrLen(Text);
    StrCatS(Text, 48, u"XX/XX/XXXX]");
    FieldColumn[DATE_FIELD_MONTH] = Start;
    FieldColumn[DATE_FIELD_DAY] = Start + 3;
    FieldColumn[DATE_FIELD_YEAR] = Start + 6;
    FieldWidth[DATE_FIELD_MONTH] = FieldWidth[DATE_FIELD_DAY] = 2;
    FieldWidth[DATE_FIELD_YEAR] = 4;
  }
  for (UINT8 Field = 0; Field < DATE_FIELDS; Field++) {
    UINT32 Number = (Control->Typing && Field == Control->Field) ? Control->Typed : GetField(Control, &Time, Field);
    CHAR16 Digits[12];
    UnicodeSPrint(Digits, 12, FieldWidth[Field] == 4 ? u"%04d" : u"%02d", Number);
    CopyMem(&Text[FieldColumn[Field]], Digits, FieldWidth[Field] * sizeof(CHAR16));
  }
  DrawControlValue(Control, Text, Value);
  if (Control->Focus && Condition == CONDITION_NORMAL) {
    UINTN Column = (UINTN)Control->Column + Control->ValueColumn + FieldColumn[Control->Field];
    CHAR16 Field[6] = {};
    CopyMem(Field, &Text[FieldColumn[Control->Field]], FieldWidth[Control->Field] * sizeof(CHAR16));
    if (Column + FieldWidth[Control->Field] <= (UINTN)Control->Column + Control->Width) {
      DrawTextString(Column, Control->Row, Field, Selected);
    }
  }
  return ControlDrawResult(Condition);
}

/**
  Tab and Shift+Tab (and Enter) select the next or previous field,
  wrapping; plus and minus step the field; digits type it (the last two, or
  four for the year, count); Esc drops what was typed.  Each of them first
  writes digits being typed; any other action does that and goes on to the
  frame.  Ticks refresh.
**/
static EFI_STATUS DateHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  DATE_CONTROL *Control = (DATE_CONTROL *)Object;
  if (Action == NULL) {
    return EFI_UNSUPPORTED;
  }
  if (Action->Kind == ACTION_KIND_TICKS) {
    return (!Control->Typing && ControlTickRefresh(Control, Action)) ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }
  if ((Control->ControlInfo.Flags & CONTROL_FLAG_READ_ONLY) != 0) {
    return EFI_UNSUPPORTED;
  }
  UINT32 Navigation = ControlActionNavigation(Control, Action);
  switch (Navigation) {
    case NavPrevious:
      TimeCommitField(Control);
      Control->Field = (UINT8)(Control->Field == 0 ? DATE_FIELDS - 1 : Control->Field - 1);
      return EFI_SUCCESS;
    case NavNext:
    case NavSelect:
      TimeCommitField(Control);
      Control->Field = (UINT8)((Control->Field + 1) % DATE_FIELDS);
      return EFI_SUCCESS;
    case NavPlus:
    case NavMinus:
      TimeCommitField(Control);
      StepField(Control, Navigation == NavPlus);
      return EFI_SUCCESS;
    case NavExit:
      if (!Control->Typing) {
        return EFI_UNSUPPORTED;
      }
      DropTyping(Control);
      return EFI_SUCCESS;
    case NavDigit: {
      UINT32 Digit = (UINT32)(Action->Payload.Key.Key.Key.UnicodeChar - u'0');
      if (!Control->Typing) {
        Control->Typing = 1;
        Control->EditOpen = 1;
        Control->Typed = 0;
      }
      Control->Typed = (Control->Typed * 10 + Digit) % Rule(Control)->Keep;
      return EFI_SUCCESS;
    }
    default:
      TimeCommitField(Control);
      return EFI_UNSUPPORTED;
  }
}

// The focus starts on the first field with nothing typed.
static EFI_STATUS DateSetFocus(UI_OBJECT *Object, BOOLEAN Focus) {
  DATE_CONTROL *Control = (DATE_CONTROL *)Object;
  if (Control == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  Control->Field = 0;
  DropTyping(Control);
  return ControlSetFocus(Object, Focus);
}

CONTROL_METHODS gDateMethods = {
    {DateCreate, DateDestroy, DateInitialize, DateDraw, DateHandleAction, NoOpUnsupported},
    DateSetFocus,
    ControlInheritSetPosition,
    ControlInheritSetDimensions,
    ControlInheritSetAttributes,
    ControlGetHeightOne,
};

CONTROL_METHODS gTimeMethods = {
    {TimeCreate, DateDestroy, DateInitialize, DateDraw, DateHandleAction, NoOpUnsupported},
    DateSetFocus,
    ControlInheritSetPosition,
    ControlInheritSetDimensions,
    ControlInheritSetAttributes,
    ControlGetHeightOne,
};
