// The controls that edit no value of their own: LABEL_CONTROL (a label the
// engine makes), RESET_BUTTON_CONTROL, ACTION_CONTROL, TEXT_CONTROL (a TEXT
// statement) and SUBMENU_CONTROL (a REF).
#include "browser/callbacks/Callbacks.h"
#include "browser/conditions/Conditions.h"
#include "browser/controls/ControlData.h"
#include "browser/ui/TextControls.h"
#include "engine/boot/BootForms.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "resources/strings/SetupStrings.h"
#include "uefi/HiiIfr.h"

// A prompt-only row is cut at the value column.
static EFI_STATUS DrawPromptToValueColumn(UI_OBJECT *Object) {
  IFR_CONTROL *Control = (IFR_CONTROL *)Object;
  return DrawPromptRow(Control, Control->ValueColumn);
}

static BOOLEAN IsEnter(IFR_CONTROL *Control, ACTION_DATA *Action) {
  return ControlActionNavigation(Control, Action) == NavSelect;
}

// ---- LABEL_CONTROL -------------------------------------------------------------------------------

static EFI_STATUS LabelCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(IFR_CONTROL), &gControlMethods, &gLabelMethods);
}

// The prompt (or nothing) over the whole width.
static EFI_STATUS LabelDraw(UI_OBJECT *Object) {
  IFR_CONTROL *Control = (IFR_CONTROL *)Object;
  return DrawPromptRow(Control, Control->Width);
}

// Enter calls the callback without a record.
static EFI_STATUS LabelHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  IFR_CONTROL *Control = (IFR_CONTROL *)Object;
  if (!IsEnter(Control, Action)) {
    return EFI_UNSUPPORTED;
  }
  ReportToOwner(Control, NULL);
  return EFI_SUCCESS;
}

CONTROL_METHODS gLabelMethods = {
    {LabelCreate, PasswordDestroy, IfrControlInitialize, LabelDraw, LabelHandleAction, ControlInheritSetCallback},
    ControlSetFocus,
    ControlInheritSetPosition,
    ControlInheritSetDimensions,
    ControlInheritSetAttributes,
    ControlGetHeightOne,
};

// ---- RESET_BUTTON_CONTROL ------------------------------------------------------------------------------

static EFI_STATUS ResetButtonCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(IFR_CONTROL), &gControlMethods, &gResetButtonMethods);
}

// Enter or a click: the page's controls take the defaults of the store the
// RESET_BUTTON names (its DefaultId at byte 6).
static EFI_STATUS ResetButtonHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  IFR_CONTROL *Control = (IFR_CONTROL *)Object;
  if (!IsEnter(Control, Action)) {
    return EFI_UNSUPPORTED;
  }
  UINT16 DefaultId = IfrField16(Control->ControlInfo.QuestionOpcode, 6);
  ApplyDefaultsForDefaultId(&Control->ControlInfo, DefaultId);
  return EFI_SUCCESS;
}

CONTROL_METHODS gResetButtonMethods = {
    {ResetButtonCreate, PasswordDestroy, IfrControlInitialize, DrawPromptToValueColumn, ResetButtonHandleAction,
     ControlInheritSetCallback},
    ControlSetFocus,
    ControlInheritSetPosition,
    ControlInheritSetDimensions,
    ControlInheritSetAttributes,
    ControlGetHeightOne,
};

// ---- ACTION_CONTROL -------------------------------------------------------------------------------------

// The SUPPRESS_IF test value of the actions that are refreshed.
#define REFRESHED_ACTION_TEST_VALUE 11

static EFI_STATUS ActionCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(IFR_CONTROL), &gControlMethods, &gActionControlMethods);
}

/**
  Enter or a click: the reset-required flag for a question that asks for
  it, the action's configuration string sent, and the driver's callback of
  an interactive question.  A refresh tick that runs the countdown out
  refreshes an interactive ACTION whose SUPPRESS_IF tests value 11.
**/
static EFI_STATUS ActionHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  IFR_CONTROL *Control = (IFR_CONTROL *)Object;
  CONTROL_INFO *Info = &Control->ControlInfo;
  if (Action != NULL && Action->Kind == ACTION_KIND_TICKS) {
    UINT8 Reload = ControlRefreshCount(Info);
    if (Reload == 0) {
      return EFI_UNSUPPORTED;
    }
    if (Control->RefreshCountdown > 1) {
      Control->RefreshCountdown--;
      return EFI_UNSUPPORTED;
    }
    Control->RefreshCountdown = Reload;
    if ((Info->Flags & CONTROL_FLAG_INTERACTIVE) != 0 &&
        GetSuppressIfTestValue(Info->ConditionOpener, Info->QuestionOpcode) == REFRESHED_ACTION_TEST_VALUE) {
      RunActionRefreshCallback(Info, Info->QuestionId);
    }
    return EFI_SUCCESS;
  }
  if (!IsEnter(Control, Action)) {
    return EFI_UNSUPPORTED;
  }
  if ((Info->Flags & CONTROL_FLAG_RESET_REQUIRED) != 0) {
    ResetRequiredFlag = 1;
  }
  RunActionConfig(Info);
  RunInteractiveCallback(Info);
  return EFI_SUCCESS;
}

CONTROL_METHODS gActionControlMethods = {
    {ActionCreate, PasswordDestroy, IfrControlInitialize, DrawPromptToValueColumn, ActionHandleAction,
     ControlInheritSetCallback},
    ControlSetFocus,
    ControlInheritSetPosition,
    ControlInheritSetDimensions,
    ControlInheritSetAttributes,
    ControlGetHeightOne,
};

// ---- TEXT_CONTROL ------------------------------------------------------------------------------------------

static TEXT_METHODS *TextMethods(UI_OBJECT *Object) { return (TEXT_METHODS *)Object->Methods; }

static EFI_STATUS TextCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(TEXT_CONTROL), &gControlMethods, &gTextMethods);
}

static EFI_STATUS TextDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object == NULL) {
    return EFI_SUCCESS;
  }
  FreePoolAndNull(&((TEXT_CONTROL *)Object)->Prompt);
  return PasswordDestroy(Object, FreeRecord);
}

static EFI_STATUS TextSetStrings(UI_OBJECT *Object, const CHAR16 *Prompt, const CHAR16 *Second) {
  TEXT_CONTROL *Text = (TEXT_CONTROL *)Object;
  if (Text == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status = EFI_SUCCESS;
  if (Prompt != NULL) {
    FreePoolAndNull(&Text->Prompt);
    Text->Prompt = StrDuplicate(Prompt);
    Status = Text->Prompt == NULL ? EFI_OUT_OF_RESOURCES : Status;
  }
  if (Second != NULL) {
    FreePoolAndNull(&Text->OwnedText);
    Text->OwnedText = StrDuplicate(Second);
    Status = Text->OwnedText == NULL ? EFI_OUT_OF_RESOURCES : Status;
  }
  return Status;
}

// The TEXT statement's prompt (byte 2) and second text (byte 6), read again.
static EFI_STATUS TakeTextStrings(TEXT_CONTROL *Text) {
  const UINT8 *Opcode = Text->ControlInfo.QuestionOpcode;
  CHAR16 *Prompt = GetHiiString(Text->ControlInfo.HiiHandle, IfrField16(Opcode, 2), NULL);
  CHAR16 *Second = GetHiiString(Text->ControlInfo.HiiHandle, IfrField16(Opcode, 6), NULL);
  EFI_STATUS Status = TextMethods(Text)->SetStrings(Text, Prompt != NULL ? Prompt : u"", Second != NULL ? Second : u"");
  DxeFreePool(Prompt);
  DxeFreePool(Second);
  return Status;
}

static EFI_STATUS TextInitialize(UI_OBJECT *Object, VOID *Data) {
  EFI_STATUS Status = IfrControlInitialize(Object, Data);
  return EFI_ERROR(Status) ? Status : TakeTextStrings((TEXT_CONTROL *)Object);
}

// The prompt in grey up to the value column, the second text from there.
static EFI_STATUS TextDraw(UI_OBJECT *Object) {
  TEXT_CONTROL *Text = (TEXT_CONTROL *)Object;
  UINT8 Condition;
  if (!ControlDrawable(Text, &Condition)) {
    return EFI_UNSUPPORTED;
  }
  EFI_STATUS Status = TakeTextStrings(Text);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINT8 Grey = (UINT8)(GRAYED_FOREGROUND | (Text->NormalBackground & 0x70));
  DrawControlPrompt(Text, Text->Prompt, Text->ValueColumn, Grey);
  if (Text->OwnedText != NULL && Text->Width > Text->ValueColumn + 2) {
    CHAR16 *Second = StrDuplicate(Text->OwnedText);
    if (Second != NULL) {
      Second[TextIndexAtColumns(Second, (UINTN)Text->Width - Text->ValueColumn - 2)] = 0;
      DrawTextString((UINTN)Text->Column + Text->ValueColumn, Text->Row, Second,
                     Condition == CONDITION_GRAYED ? Grey : IfrControlAttribute(Text, Condition));
      DxeFreePool(Second);
    }
  }
  return ControlDrawResult(Condition);
}

// No keys; the tick that runs the refresh countdown out answers success so
// that the frame draws the control again.
static EFI_STATUS TextHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  return ControlTickRefresh((IFR_CONTROL *)Object, Action) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

TEXT_METHODS gTextMethods = {
    {{TextCreate, TextDestroy, TextInitialize, TextDraw, TextHandleAction, ControlInheritSetCallback},
     NoOpUnsupported,
     ControlInheritSetPosition,
     ControlInheritSetDimensions,
     ControlInheritSetAttributes,
     ControlGetHeightOne},
    TextSetStrings,
};

// ---- SUBMENU_CONTROL ------------------------------------------------------------------------------------------

static EFI_STATUS SubmenuCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(SUBMENU_CONTROL), &gControlMethods, &gSubmenuMethods);
}

/**
  Style 0: the mark and the prompt from two columns left of the control's
  column; style 2 the same with a blank for the mark; style 1 the prompt at
  the column and "[Press Enter]" in the value column.
**/
static EFI_STATUS SubmenuDraw(UI_OBJECT *Object) {
  SUBMENU_CONTROL *Submenu = (SUBMENU_CONTROL *)Object;
  UINT8 Condition;
  if (!ControlDrawable(Submenu, &Condition)) {
    return EFI_UNSUPPORTED;
  }
  UINT8 Attribute = IfrControlAttribute(Submenu, Condition);
  CHAR16 *Prompt = ControlPromptText(Submenu);
  if (Submenu->MarkStyle == 1) {
    DrawControlPrompt(Submenu, Prompt, Submenu->ValueColumn, Attribute);
    CHAR16 *Enter = GetHiiString(EngineHiiHandle, STR_PRESS_ENTER, NULL);
    CHAR16 Value[64];
    UnicodeSPrint(Value, sizeof(Value) / sizeof(CHAR16), u"[%s]", Enter != NULL ? Enter : u"");
    DxeFreePool(Enter);
    DrawControlValue(Submenu, Value, Attribute);
  } else {
    DrawControlPrompt(Submenu, NULL, 0, Attribute);
    UINTN Columns = (UINTN)Submenu->Width + 2;
    CHAR16 *Line = (CHAR16 *)DxeAllocateZeroPool((StrLen(Prompt) + 4) * sizeof(CHAR16));
    if (Line != NULL) {
      UnicodeSPrint(Line, StrLen(Prompt) + 4, u"%c %s", Submenu->MarkStyle == 2 ? u' ' : (CHAR16)SUBMENU_MARK, Prompt);
      Line[TextIndexAtColumns(Line, Columns)] = 0;
      DrawTextString(Submenu->Column >= 2 ? Submenu->Column - 2 : 0, Submenu->Row, Line, Attribute);
      DxeFreePool(Line);
    }
  }
  DxeFreePool(Prompt);
  return ControlDrawResult(Condition);
}

/**
  Enter or a click: a special control of the boot manager's forms runs its
  action (one that ends the page's work opens nothing); then the link's page
  opens (kind-1 callback).  An interactive REF asks its driver first and
  opens its own page instead when the driver answers anything but success
  or EFI_UNSUPPORTED.
**/
static EFI_STATUS SubmenuHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  SUBMENU_CONTROL *Submenu = (SUBMENU_CONTROL *)Object;
  if (!IsEnter(Submenu, Action)) {
    return EFI_UNSUPPORTED;
  }
  CONTROL_INFO *Info = &Submenu->ControlInfo;
  if (RunSpecialControlAction(Info)) {
    return EFI_SUCCESS;
  }
  UINT16 Page = Info->DestinationPage;
  if ((Info->Flags & CONTROL_FLAG_INTERACTIVE) != 0) {
    EFI_STATUS Status = RunControlCallback(Info, Info->QuestionId, ENGINE_ACTION_CHANGE);
    if (Status != EFI_SUCCESS && Status != EFI_UNSUPPORTED) {
      Page = Info->PageId;
    }
    if (!ControlStillOnPage(Submenu)) {
      return EFI_SUCCESS;
    }
  }
  CONTROL_CALLBACK_DATA *Record = (CONTROL_CALLBACK_DATA *)Submenu->CallbackRecord;
  if (Record != NULL && Page != CONTROL_NO_DESTINATION) {
    Record->Kind = CONTROL_CALLBACK_OPEN_PAGE;
    Record->Length = CONTROL_CALLBACK_PAGE_LENGTH;
    Record->PageId = Page;
    ReportToOwner(Submenu, Record);
  }
  return EFI_SUCCESS;
}

CONTROL_METHODS gSubmenuMethods = {
    {SubmenuCreate, PasswordDestroy, IfrControlInitialize, SubmenuDraw, SubmenuHandleAction,
     ControlInheritSetCallback},
    ControlSetFocus,
    ControlInheritSetPosition,
    ControlInheritSetDimensions,
    ControlInheritSetAttributes,
    ControlGetHeightOne,
};
