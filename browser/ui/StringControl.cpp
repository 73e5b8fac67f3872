// STRING_CONTROL and PASSWORD_CONTROL with their edit dialogs: a STRING
// question edited in a text box, and the current, new and confirm password
// flow of a PASSWORD question.  Every buffer that held a typed password is
// wiped before it is freed.
#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/controls/ControlData.h"
#include "browser/conditions/Conditions.h"
#include "browser/ui/TextControls.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/password/HddSecurity.h"
#include "engine/password/Password.h"
#include "engine/password/Secrets.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "protocol/SimpleTextOut.h"
#include "resources/strings/SetupStrings.h"

// ---- The modal edit box ------------------------------------------------------------------------------

struct EDIT_RUN {
  BOOLEAN Done;
  BOOLEAN Accepted;
};

static VOID OnEditDone(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  EDIT_RUN *Run = (EDIT_RUN *)Owner;
  Run->Done = TRUE;
  Run->Accepted = Record != NULL;
}

/**
  The edit box of a STRING or PASSWORD question, run on the shared action
  reader until Enter or Esc, with the console cursor shown at the box's
  cursor cell.  TitleToken (of the engine's package) replaces the prompt as
  title when not 0.

  @param Result  receives a new pool copy of the accepted text; the caller
                 wipes and frees it.
  @return EFI_SUCCESS; EFI_ABORTED for Esc; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS RunTextEdit(const CONTROL_INFO *Control, EFI_STRING_ID TitleToken, const CHAR16 *Text, BOOLEAN Masked,
                       CHAR16 **Result) {
  *Result = NULL;
  BOOLEAN MadeReader = FALSE;
  if (SharedActionReader == NULL) {
    if (EFI_ERROR(gActionReaderMethods.Create(&SharedActionReader))) {
      return EFI_OUT_OF_RESOURCES;
    }
    MadeReader = TRUE;
  }
  UI_OBJECT *Object = NULL;
  EFI_STATUS Status = gPopupEditMethods.Create(&Object);
  POPUP_EDIT *Edit = (POPUP_EDIT *)Object;
  if (!EFI_ERROR(Status)) {
    Status = gPopupEditMethods.SetText(Edit, Text);
  }
  if (!EFI_ERROR(Status)) {
    Status = Edit->Methods->Initialize(Edit, (VOID *)Control);
  }
  if (!EFI_ERROR(Status) && TitleToken != 0) {
    CHAR16 *Title = GetHiiString(EngineHiiHandle, TitleToken, NULL);
    if (Title != NULL) {
      FreePoolAndNull(&Edit->Title);
      Edit->Title = Title;
      UINTN Wanted = TextColumns(Title) + 4;
      UINTN Widest = TextScreenColumns > 10 ? TextScreenColumns - 10 : TextScreenColumns;
      if (Wanted > Edit->Width && Wanted <= Widest) {
        gPopupEditMethods.SetDimensions(Edit, (UINT16)Wanted, Edit->Height);
      }
    }
  }
  EDIT_RUN Run = {FALSE, FALSE};
  CONTROL_CALLBACK_DATA Record;
  ZeroMem(&Record, sizeof(Record));
  if (!EFI_ERROR(Status)) {
    gPopupEditMethods.SetMasked(Edit, Masked);
    Edit->Methods->SetCallback(Edit, &Run, OnEditDone, &Record);
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out = gST != NULL ? gST->ConOut : NULL;
    ACTION_READER *Reader = SharedActionReader;
    while (!Run.Done) {
      Reader->Methods->ClearAction(Reader);
      Edit->Methods->Draw(Edit);
      FlushScreenBuffer();
      if (Out != NULL) {
        Out->SetCursorPosition(Out, Edit->CursorColumn, Edit->CursorRow);
        Out->EnableCursor(Out, TRUE);
      }
      if (!EFI_ERROR(Reader->Methods->GetAction(Reader))) {
        Edit->Methods->HandleAction(Edit, Reader);
      }
    }
    Reader->Methods->ClearAction(Reader);
    if (Out != NULL) {
      Out->EnableCursor(Out, FALSE);
    }
    if (Run.Accepted) {
      *Result = StrDuplicate(Edit->Text != NULL ? Edit->Text : u"");
      Status = *Result == NULL ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
    } else {
      Status = EFI_ABORTED;
    }
  }
  if (Edit != NULL) {
    Edit->Methods->Destroy(Edit, TRUE);
  }
  if (MadeReader) {
    SharedActionReader->Methods->Destroy(SharedActionReader, TRUE);
    SharedActionReader = NULL;
  }
  MarkAllTextRowsDirty();
  return Status;
}

static VOID ShowMessage(UINTN Record, UINT8 Type) { ShowEngineMessageBox(&MessageTextTable[Record], Type); }

// ---- STRING_CONTROL --------------------------------------------------------------------------------------

static UINT32 TextWidth(const IFR_CONTROL *Control) { return IfrGetStorageWidth(Control->ControlInfo.QuestionOpcode); }

static EFI_STATUS StringCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(STRING_CONTROL), &gControlMethods, &gStringMethods);
}

static EFI_STATUS StringDestroy(UI_OBJECT *Object, BOOLEAN FreeRecord) {
  if (Object != NULL) {
    ZeroAndFreeString(&((STRING_CONTROL *)Object)->Copy);
  }
  return PasswordDestroy(Object, FreeRecord);
}

static EFI_STATUS StringInitialize(UI_OBJECT *Object, VOID *Data) {
  EFI_STATUS Status = IfrControlInitialize(Object, Data);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  STRING_CONTROL *Control = (STRING_CONTROL *)Object;
  UINT64 Maximum = IfrGetMaximum(Control->ControlInfo.QuestionOpcode);
  Control->MaxLength = (UINT16)(Maximum > 0xFFFE ? 0xFFFE : Maximum);
  return EFI_SUCCESS;
}

// The value text as the cache holds it (a new pool string).
static CHAR16 *ReadText(STRING_CONTROL *Control) {
  UINT32 Width = TextWidth(Control);
  CHAR16 *Text = (CHAR16 *)DxeAllocateZeroPool(Width + sizeof(CHAR16));
  if (Text != NULL && Width != 0) {
    GetVariableValue(Control->ControlInfo.VariableIndex, ControlVarOffset(&Control->ControlInfo), Width, Text, FALSE);
  }
  return Text;
}

// The prompt up to the value column, the text from there.
static EFI_STATUS StringDraw(UI_OBJECT *Object) {
  STRING_CONTROL *Control = (STRING_CONTROL *)Object;
  UINT8 Condition;
  if (!ControlDrawable(Control, &Condition)) {
    return EFI_UNSUPPORTED;
  }
  UINT8 Attribute = IfrControlAttribute(Control, Condition);
  CHAR16 *Prompt = ControlPromptText(Control);
  DrawControlPrompt(Control, Prompt, Control->ValueColumn, Attribute);
  DxeFreePool(Prompt);
  ZeroAndFreeString(&Control->OwnedText);
  Control->OwnedText = ReadText(Control);
  DrawControlValue(Control, Control->OwnedText, Attribute);
  return ControlDrawResult(Condition);
}

/**
  Enter or a click edits the text in a box titled by the prompt.  A text
  whose length lies outside the question's minimum and maximum shows
  "Invalid Input Range" and changes nothing; an accepted one is written
  and an interactive question's driver decides (a refusal leaves the old
  text).  Ticks refresh the value.
**/
static EFI_STATUS StringHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  STRING_CONTROL *Control = (STRING_CONTROL *)Object;
  if (Action != NULL && Action->Kind == ACTION_KIND_TICKS) {
    return ControlTickRefresh(Control, Action) ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }
  if ((Control->ControlInfo.Flags & CONTROL_FLAG_READ_ONLY) != 0 ||
      ControlActionNavigation(Control, Action) != NavSelect) {
    return EFI_UNSUPPORTED;
  }
  CONTROL_INFO *Info = &Control->ControlInfo;
  ZeroAndFreeString(&Control->Copy);
  Control->Copy = ReadText(Control);
  CHAR16 *Typed = NULL;
  Control->EditOpen = 1;
  EFI_STATUS Status = RunTextEdit(Info, 0, Control->Copy, FALSE, &Typed);
  Control->EditOpen = 0;
  if (EFI_ERROR(Status)) {
    return EFI_SUCCESS;
  }
  UINTN Length = StrLen(Typed);
  if (Length < IfrGetMinimum(Info->QuestionOpcode) || Length > IfrGetMaximum(Info->QuestionOpcode)) {
    ShowMessage(MESSAGE_INVALID_INPUT_RANGE, MESSAGE_BOX_OK);
    ZeroAndFreeString(&Typed);
    return EFI_SUCCESS;
  }
  UINT32 Width = TextWidth(Control);
  UINT8 *Bytes = (UINT8 *)DxeAllocateZeroPool(Width != 0 ? Width : 1);
  if (Bytes != NULL) {
    UINTN Size = Length * sizeof(CHAR16);
    CopyMem(Bytes, Typed, Size < Width ? Size : Width);
    SaveControlPreviousValue(Info);
    ReportValueChange(Control, ControlVarOffset(Info), Width, Bytes);
    RunInteractiveCallback(Info);
    DxeFreePool(Bytes);
  }
  ZeroAndFreeString(&Typed);
  return EFI_SUCCESS;
}

CONTROL_METHODS gStringMethods = {
    {StringCreate, StringDestroy, StringInitialize, StringDraw, StringHandleAction, ControlInheritSetCallback},
    ControlSetFocus,
    ControlInheritSetPosition,
    ControlInheritSetDimensions,
    ControlInheritSetAttributes,
    ControlGetHeightOne,
};

// ---- PASSWORD_CONTROL ---------------------------------------------------------------------------------------

static EFI_STATUS PasswordCreate(UI_OBJECT **Object) {
  return CreateObjectOfClass(Object, sizeof(PASSWORD_CONTROL), &gControlMethods, &gPasswordMethods);
}

static EFI_STATUS PasswordDraw(UI_OBJECT *Object) {
  PASSWORD_CONTROL *Control = (PASSWORD_CONTROL *)Object;
  return DrawPromptRow(Control, Control->Width);
}

static BOOLEAN IsDiskPassword(const CONTROL_INFO *Info) { return Info->VariableIndex == VARIABLE_INDEX_HDD_SECURITY; }

/**
  Whether a typed text is the stored password: both in the form the
  question keeps (encoded, or upper-cased for the engine's store and the
  disk record), over the whole stored width, compared in constant time.
**/
static BOOLEAN MatchesStoredPassword(const CONTROL_INFO *Info, const CHAR16 *Typed) {
  UINT32 Width = IfrGetStorageWidth(Info->QuestionOpcode);
  if (Width == 0) {
    return FALSE;
  }
  UINT8 *Stored = (UINT8 *)DxeAllocateZeroPool(Width);
  UINT8 *Candidate = NULL;
  if (IsPasswordEncoded(Info)) {
    Candidate = (UINT8 *)CopyAndEncodePassword(Typed, Width);
  } else {
    Candidate = (UINT8 *)DxeAllocateZeroPool(Width);
    if (Candidate != NULL) {
      UINTN Size = StrLen(Typed) * sizeof(CHAR16);
      CopyMem(Candidate, Typed, Size < Width ? Size : Width);
    }
  }
  BOOLEAN Equal = FALSE;
  if (Stored != NULL && Candidate != NULL &&
      !EFI_ERROR(GetVariableValue(Info->VariableIndex, ControlVarOffset(Info), Width, Stored, FALSE))) {
    if (!IsPasswordEncoded(Info) &&
        (Info->VariableIndex == VARIABLE_INDEX_ENGINE_STORE || Info->VariableIndex == VARIABLE_INDEX_HDD_SECURITY)) {
      UpcasePasswordText((CHAR16 *)Stored, Width / sizeof(CHAR16));
      UpcasePasswordText((CHAR16 *)Candidate, Width / sizeof(CHAR16));
    }
    Equal = SecretsEqual(Stored, Candidate, Width);
  }
  WipeAndFreePool(&Stored, Width);
  WipeAndFreePool(&Candidate, Width);
  return Equal;
}

/**
  The password dialog: a disk password goes on only where the disk's
  security allows it.  With a password set, the current one is asked and
  must match ("Invalid Password" otherwise); then the new one, whose length
  must lie within the question's limits ("Invalid Input Range"); an empty
  new one clears a set password once "Clear Old Password" is answered Yes;
  a non-empty one must be typed again the same ("Invalid Password").  The
  accepted text is kept in the control and reported (kind 7), and an
  interactive question's driver is called.
**/
static VOID RunPasswordDialog(PASSWORD_CONTROL *Control) {
  CONTROL_INFO *Info = &Control->ControlInfo;
  BOOLEAN Disk = IsDiskPassword(Info);
  if (Disk && EFI_ERROR(ValidateHddPassword(Info, NULL, FALSE))) {
    return;
  }
  BOOLEAN Set = Disk ? TRUE : IsStringControlNonEmpty(Info);
  CHAR16 *Current = NULL;
  CHAR16 *New = NULL;
  CHAR16 *Confirm = NULL;
  if (Set) {
    if (EFI_ERROR(RunTextEdit(Info, STR_ENTER_CURRENT_PASSWORD, NULL, TRUE, &Current))) {
      return;
    }
    BOOLEAN Matches = Disk ? !EFI_ERROR(ValidateHddPassword(Info, Current, TRUE)) : MatchesStoredPassword(Info, Current);
    ZeroAndFreeString(&Current);
    if (!Matches) {
      ShowMessage(MESSAGE_INVALID_PASSWORD, MESSAGE_BOX_OK);
      return;
    }
  }
  if (EFI_ERROR(RunTextEdit(Info, STR_CREATE_NEW_PASSWORD, NULL, TRUE, &New))) {
    return;
  }
  UINTN Length = StrLen(New);
  if (Length == 0) {
    if (!Set || ShowEngineMessageBox(&MessageTextTable[MESSAGE_CLEAR_OLD_PASSWORD], MESSAGE_BOX_YES_NO) != 0) {
      ZeroAndFreeString(&New);
      return;
    }
  } else {
    if (Length < IfrGetMinimum(Info->QuestionOpcode) || Length > IfrGetMaximum(Info->QuestionOpcode)) {
      ShowMessage(MESSAGE_INVALID_INPUT_RANGE, MESSAGE_BOX_OK);
      ZeroAndFreeString(&New);
      return;
    }
    if (EFI_ERROR(RunTextEdit(Info, STR_CONFIRM_NEW_PASSWORD, NULL, TRUE, &Confirm))) {
      ZeroAndFreeString(&New);
      return;
    }
    BOOLEAN Same = StrLen(Confirm) == Length && SecretsEqual(Confirm, New, Length * sizeof(CHAR16));
    ZeroAndFreeString(&Confirm);
    if (!Same) {
      ShowMessage(MESSAGE_INVALID_PASSWORD, MESSAGE_BOX_OK);
      ZeroAndFreeString(&New);
      return;
    }
  }
  ZeroAndFreeString(&Control->OwnedText);
  Control->OwnedText = New;
  CONTROL_CALLBACK_DATA *Record = (CONTROL_CALLBACK_DATA *)Control->CallbackRecord;
  if (Record != NULL && Control->Callback != NULL) {
    Record->Kind = CONTROL_CALLBACK_PASSWORD;
    Record->Length = CONTROL_CALLBACK_PASSWORD_LENGTH;
    Record->Change.VariableIndex = Info->VariableIndex;
    Record->Change.Offset = ControlVarOffset(Info);
    Record->Change.Width = (UINT32)(2 * IfrGetMaximum(Info->QuestionOpcode));
    Record->Change.Value = Control->OwnedText;
    ReportToOwner(Control, Record);
    Record->Change.Value = NULL;
  }
  if ((Info->Flags & CONTROL_FLAG_INTERACTIVE) != 0) {
    SaveControlPreviousString(Info, Control->OwnedText);
    RunInteractiveCallback(Info);
  }
}

static EFI_STATUS PasswordHandleAction(UI_OBJECT *Object, ACTION_DATA *Action) {
  PASSWORD_CONTROL *Control = (PASSWORD_CONTROL *)Object;
  if ((Control->ControlInfo.Flags & CONTROL_FLAG_READ_ONLY) != 0 ||
      ControlActionNavigation(Control, Action) != NavSelect) {
    return EFI_UNSUPPORTED;
  }
  Control->EditOpen = 1;
  RunPasswordDialog(Control);
  Control->EditOpen = 0;
  return EFI_SUCCESS;
}

CONTROL_METHODS gPasswordMethods = {
    {PasswordCreate, PasswordDestroy, IfrControlInitialize, PasswordDraw, PasswordHandleAction,
     ControlInheritSetCallback},
    ControlSetFocus,
    ControlInheritSetPosition,
    ControlInheritSetDimensions,
    ControlInheritSetAttributes,
    ControlGetHeightOne,
};
