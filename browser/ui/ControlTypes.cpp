// CONTROL_TYPE_TABLE: the class of each control type of the text-mode
// browser and the callback that carries out what the control reports: a
// page to open, a menu-bar switch, a changed value, a new password.
#include "browser/controls/ControlData.h"
#include "browser/records/Tables.h"
#include "browser/ui/TextControls.h"
#include "engine/core/EngineState.h"
#include "engine/password/HddSecurity.h"
#include "engine/password/Password.h"
#include "engine/password/Secrets.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "uefi/HiiIfr.h"

VOID EmptyControlCallback(VOID *Owner, UI_OBJECT *Control, VOID *Record) {}

// The records the controls fill before they call back.
static CONTROL_CALLBACK_DATA mMenuBarRecord = {CONTROL_CALLBACK_MENU_BAR, CONTROL_CALLBACK_PAGE_LENGTH, {}};
static CONTROL_CALLBACK_DATA mSubmenuRecord = {CONTROL_CALLBACK_OPEN_PAGE, CONTROL_CALLBACK_PAGE_LENGTH, {}};
static CONTROL_CALLBACK_DATA mStringRecord = {CONTROL_CALLBACK_VALUE, CONTROL_CALLBACK_VALUE_LENGTH, {}};
static CONTROL_CALLBACK_DATA mOneOfRecord = {CONTROL_CALLBACK_VALUE, CONTROL_CALLBACK_VALUE_LENGTH, {}};
static CONTROL_CALLBACK_DATA mNumericRecord = {CONTROL_CALLBACK_VALUE, CONTROL_CALLBACK_VALUE_LENGTH, {}};
static CONTROL_CALLBACK_DATA mOrderedListRecord = {CONTROL_CALLBACK_VALUE, CONTROL_CALLBACK_VALUE_LENGTH, {}};
static CONTROL_CALLBACK_DATA mPasswordRecord = {CONTROL_CALLBACK_PASSWORD, CONTROL_CALLBACK_PASSWORD_LENGTH, {}};

const CONTROL_TYPE_ROW ControlTypeTable[] = {
    {CONTROL_TYPE_MENU_BAR, &gMenuBarMethods, 1, MenuBarCallback, &mMenuBarRecord},
    {CONTROL_TYPE_REF, &gSubmenuMethods, 1, SubmenuCallback, &mSubmenuRecord},
    {CONTROL_TYPE_LABEL, &gLabelMethods, 1, EmptyControlCallback, NULL},
    {CONTROL_TYPE_TEXT, &gTextMethods, 0, NULL, NULL},
    {CONTROL_TYPE_STRING, &gStringMethods, 1, ValueChangeCallback, &mStringRecord},
    {CONTROL_TYPE_DATE, &gDateMethods, 0, NULL, NULL},
    {CONTROL_TYPE_TIME, &gTimeMethods, 0, NULL, NULL},
    {CONTROL_TYPE_ONE_OF, &gOneOfMethods, 1, ValueChangeCallback, &mOneOfRecord},
    {CONTROL_TYPE_CHECKBOX, &gOneOfMethods, 1, ValueChangeCallback, &mOneOfRecord},
    // The checkbox that carries the front end's control extension is a
    // checkbox in text mode.
    {CONTROL_TYPE_CHECKBOX_WIDGET, &gOneOfMethods, 1, ValueChangeCallback, &mOneOfRecord},
    {CONTROL_TYPE_SUBTITLE, &gMemoMethods, 0, NULL, NULL},
    {CONTROL_TYPE_NUMERIC, &gNumericMethods, 1, ValueChangeCallback, &mNumericRecord},
    {CONTROL_TYPE_ORDERED_LIST, &gOrderedListMethods, 1, ValueChangeCallback, &mOrderedListRecord},
    {CONTROL_TYPE_PASSWORD, &gPasswordMethods, 1, PasswordChangeCallback, &mPasswordRecord},
    {CONTROL_TYPE_ACTION, &gActionControlMethods, 1, EmptyControlCallback, NULL},
    {CONTROL_TYPE_RESET_BUTTON, &gResetButtonMethods, 1, EmptyControlCallback, NULL},
    {0, NULL, 0, NULL, NULL},
};

const CONTROL_TYPE_ROW *FindControlTypeRow(UINT16 ControlType) {
  for (const CONTROL_TYPE_ROW *Row = ControlTypeTable; Row->ControlType != 0; Row++) {
    if (Row->ControlType == ControlType) {
      return Row;
    }
  }
  return NULL;
}

// The REF2 and later forms of a REF name the question to focus on the page
// they open.
static UINT16 RefTargetQuestion(const UINT8 *Opcode) {
  return (Opcode != NULL && Opcode[0] == EFI_IFR_REF_OP && IfrLength(Opcode) >= 17) ? IfrRead16(Opcode + 15) : 0;
}

/**
  A link was chosen (kind 1): its page becomes current, the question a
  REF2 names is focused there, and the history remembers where it came from.
**/
VOID SubmenuCallback(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  CONTROL_CALLBACK_DATA *Data = (CONTROL_CALLBACK_DATA *)Record;
  UI_APPLICATION *Application = gApplication;
  if (Data == NULL || Data->Kind != CONTROL_CALLBACK_OPEN_PAGE || Application == NULL ||
      Data->PageId >= Application->PageCount || Application->Pages[Data->PageId] == NULL) {
    return;
  }
  UINT16 From = (UINT16)Application->CurrentPage;
  UI_CONTROL *Control = (UI_CONTROL *)Object;
  UINT16 Question = Control != NULL ? RefTargetQuestion(Control->ControlInfo.QuestionOpcode) : 0;
  ApplicationSelectPage(Application, Data->PageId, REDRAW_MOVED);
  if (Data->PageId != From) {
    PageHistoryPush(Data->PageId, From);
  }
  UI_FRAME *Frame = ((UI_PAGE *)Application->Pages[Data->PageId])->Frames[FRAME_KIND_CONTROLS];
  for (UINT32 Index = 0; Question != 0 && Frame != NULL && Index < Frame->ControlCount; Index++) {
    UI_CONTROL *Target = Frame->Controls[Index];
    if (Target != NULL && Target->ControlInfo.QuestionId == Question && FrameFocusControl(Frame, Index)) {
      break;
    }
  }
}

// A menu-bar entry was chosen (kind 8): its page becomes current and the
// history starts afresh.
VOID MenuBarCallback(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  CONTROL_CALLBACK_DATA *Data = (CONTROL_CALLBACK_DATA *)Record;
  if (Data == NULL || Data->Kind != CONTROL_CALLBACK_MENU_BAR || gApplication == NULL) {
    return;
  }
  ApplicationSelectPage(gApplication, Data->PageId, REDRAW_MENU_BAR);
  PageHistoryClear();
}

static VOID NoteResetRequired(UI_OBJECT *Object) {
  if (Object != NULL && (((UI_CONTROL *)Object)->ControlInfo.Flags & CONTROL_FLAG_RESET_REQUIRED) != 0) {
    ResetRequiredFlag = 1;
  }
}

// A value was changed (kind 2): its bytes go into the cache.
VOID ValueChangeCallback(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  CONTROL_CALLBACK_DATA *Data = (CONTROL_CALLBACK_DATA *)Record;
  if (Data == NULL || Data->Kind != CONTROL_CALLBACK_VALUE) {
    return;
  }
  if (Data->Change.VariableIndex < TableVariableCount() && Data->Change.Value != NULL) {
    SetVariableValue(Data->Change.VariableIndex, Data->Change.Offset, Data->Change.Width, Data->Change.Value);
  }
  NoteResetRequired(Object);
}

/**
  A password was changed (kind 7): a disk password goes to the drive (and
  not into the cache); any other is written at the question's place,
  encoded first when the question keeps it encoded.  Every copy is wiped.
**/
VOID PasswordChangeCallback(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  CONTROL_CALLBACK_DATA *Data = (CONTROL_CALLBACK_DATA *)Record;
  UI_CONTROL *Control = (UI_CONTROL *)Object;
  if (Data == NULL || Control == NULL || Data->Kind != CONTROL_CALLBACK_PASSWORD) {
    return;
  }
  const CHAR16 *Text = (const CHAR16 *)Data->Change.Value;
  if (!EFI_ERROR(SetHddPassword(&Control->ControlInfo, Text))) {
    NoteResetRequired(Object);
    return;
  }
  if (Data->Change.VariableIndex >= TableVariableCount() || Data->Change.Width == 0) {
    return;
  }
  UINTN Width = Data->Change.Width;
  UINT8 *Bytes;
  if (IsPasswordEncoded(&Control->ControlInfo)) {
    Bytes = (UINT8 *)CopyAndEncodePassword(Text, Width);
  } else {
    Bytes = (UINT8 *)DxeAllocateZeroPool(Width);
    UINTN Length = Text != NULL ? StrLen(Text) * sizeof(CHAR16) : 0;
    if (Bytes != NULL && Length != 0) {
      CopyMem(Bytes, Text, Length < Width ? Length : Width);
    }
  }
  if (Bytes != NULL) {
    SetVariableValue(Data->Change.VariableIndex, Data->Change.Offset, (UINT32)Width, Bytes);
    WipeAndFreePool(&Bytes, Width);
  }
  NoteResetRequired(Object);
}
