// Driver callbacks: the value a question's driver is called with, its
// answer written back, the callback context and the kept previous values.
#include "browser/callbacks/Callbacks.h"

#include "browser/access/ConfigAccess.h"
#include "browser/access/IfrAccess.h"
#include "browser/controls/ControlData.h"
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/password/Password.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "uefi/HiiIfr.h"

UINT8 InCallbackFlag;
UINT8 InConfigCallFlag;
UINT8 SuppressValueWriteBack;
EFI_HII_HANDLE CurrentCallbackHandle;
UINT32 CurrentCallbackVariable;

struct CALLBACK_CONTEXT {
  EFI_HII_HANDLE HiiHandle;
  UINT32 VariableIndex;
};
static CALLBACK_CONTEXT mCallbackContext[CALLBACK_CONTEXT_DEPTH];
static UINTN mCallbackContextDepth;

// The old value of the question being changed, taken by the front end
// before it wrote the new one; consumed by the next callback.
static UINT8 *mSavedValue;
static UINT32 mSavedValueSize;
static CHAR16 *mSavedText;
static UINTN mSavedTextSize;

// ---- Callback context -------------------------------------------------------------------------

static VOID UpdateCurrentContext(VOID) {
  if (mCallbackContextDepth == 0) {
    CurrentCallbackHandle = NULL;
    CurrentCallbackVariable = 0;
    return;
  }
  CurrentCallbackHandle = mCallbackContext[mCallbackContextDepth - 1].HiiHandle;
  CurrentCallbackVariable = mCallbackContext[mCallbackContextDepth - 1].VariableIndex;
}

/**
  Pushes the callback context {HII handle, variable index}; a NULL handle
  pops instead.

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES when ten contexts are stacked
          already (nothing pushed: the caller skips its call).
**/
EFI_STATUS PushCallbackContext(EFI_HII_HANDLE HiiHandle, UINT32 VariableIndex) {
  if (HiiHandle == NULL) {
    if (mCallbackContextDepth > 0) {
      mCallbackContextDepth--;
    }
  } else if (mCallbackContextDepth < CALLBACK_CONTEXT_DEPTH) {
    mCallbackContext[mCallbackContextDepth++] = {HiiHandle, VariableIndex};
  } else {
    return EFI_OUT_OF_RESOURCES;
  }
  UpdateCurrentContext();
  return EFI_SUCCESS;
}

VOID PopCallbackContext(VOID) { PushCallbackContext(NULL, 0); }

// ---- Kept previous values ----------------------------------------------------------------------

static VOID ForgetSavedValue(VOID) {
  FreePoolAndNull(&mSavedValue);
  mSavedValueSize = 0;
}

static VOID ForgetSavedText(VOID) {
  if (mSavedText != NULL) {
    ZeroMem(mSavedText, mSavedTextSize);
  }
  FreePoolAndNull(&mSavedText);
  mSavedTextSize = 0;
}

// Where a question's value lies in its variable: its offset and the bytes
// a callback passes (an ORDERED_LIST: its element width times its options).
static UINT32 CallbackWidth(const CONTROL_INFO *Control) {
  const UINT8 *Opcode = Control->QuestionOpcode;
  if (Opcode == NULL) {
    return 0;
  }
  return Opcode[0] == EFI_IFR_ORDERED_LIST_OP ? OrderedListWidth(Control, FALSE) : IfrGetStorageWidth(Opcode);
}

VOID SaveControlPreviousValue(const CONTROL_INFO *Control) {
  ForgetSavedValue();
  if (Control == NULL || (Control->Flags & CONTROL_FLAG_INTERACTIVE) == 0) {
    return;
  }
  UINT32 Width = CallbackWidth(Control);
  mSavedValue = Width == 0 ? NULL : (UINT8 *)DxeAllocateZeroPool(Width);
  if (mSavedValue == NULL) {
    return;
  }
  if (EFI_ERROR(GetVariableValue(Control->VariableIndex, ControlVarOffset(Control), Width, mSavedValue, FALSE))) {
    ForgetSavedValue();
    return;
  }
  mSavedValueSize = Width;
}

/**
  Keeps the old text of a password or string question in a zeroed buffer
  of its storage width: at most the text and its terminator, never more
  characters than the width holds.
**/
VOID SaveControlPreviousString(const CONTROL_INFO *Control, const CHAR16 *Text) {
  ForgetSavedText();
  if (Control == NULL || (Control->Flags & CONTROL_FLAG_INTERACTIVE) == 0) {
    return;
  }
  UINTN Width = IfrGetStorageWidth(Control->QuestionOpcode);
  mSavedText = Width == 0 ? NULL : (CHAR16 *)DxeAllocateZeroPool(Width);
  if (mSavedText == NULL) {
    return;
  }
  mSavedTextSize = Width;
  UINTN Characters = Text == NULL ? 0 : StrLen(Text) + 1;
  if (Characters > Width / sizeof(CHAR16)) {
    Characters = Width / sizeof(CHAR16);
  }
  if (Characters != 0) {
    CopyMem(mSavedText, Text, Characters * sizeof(CHAR16));
  }
}

// ---- Calling the driver ------------------------------------------------------------------------------

/**
  Calls the Callback of the driver that registered the package list, with
  both re-entrancy flags set, then completes a formset the driver changed
  meanwhile and carries out its action request.

  @return the look-up's status; the driver's error as it is; EFI_SUCCESS.
**/
EFI_STATUS CallConfigAccessCallback(EFI_HII_HANDLE HiiHandle, UINT16 QuestionId, UINT8 Type,
                                    EFI_IFR_TYPE_VALUE *Value, EFI_BROWSER_ACTION BrowserAction) {
  EFI_HII_CONFIG_ACCESS_PROTOCOL *Access;
  EFI_STATUS Status = GetDriverConfigAccess(HiiHandle, &Access);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_BROWSER_ACTION_REQUEST Request = EFI_BROWSER_ACTION_REQUEST_NONE;
  UINT8 SavedConfigFlag = InConfigCallFlag;
  InConfigCallFlag = 1;
  InCallbackFlag = 1;
  Status = Access->Callback(Access, BrowserAction, QuestionId, Type, Value, &Request);
  InCallbackFlag = 0;
  InConfigCallFlag = SavedConfigFlag;
  if (EFI_ERROR(Status)) {
    return Status;
  }
  // A formset the driver removed and added again is completed now.
  FinishFormsetUpdate();
  return Request != EFI_BROWSER_ACTION_REQUEST_NONE ? ActionRequestDispatch(Request) : EFI_SUCCESS;
}

static BOOLEAN MapEngineAction(UINTN Action, EFI_BROWSER_ACTION *BrowserAction) {
  static const struct {
    UINTN Engine;
    EFI_BROWSER_ACTION Browser;
  } Map[] = {
      {ENGINE_ACTION_CHANGE, EFI_BROWSER_ACTION_CHANGING},
      {ENGINE_ACTION_RETRIEVE, EFI_BROWSER_ACTION_RETRIEVE},
      {ENGINE_ACTION_FORM_OPEN, EFI_BROWSER_ACTION_FORM_OPEN},
      {ENGINE_ACTION_FORM_CLOSE, EFI_BROWSER_ACTION_FORM_CLOSE},
      {ENGINE_ACTION_DEFAULT_STANDARD, EFI_BROWSER_ACTION_DEFAULT_STANDARD},
      {ENGINE_ACTION_DEFAULT_MANUFACTURING, EFI_BROWSER_ACTION_DEFAULT_MANUFACTURING},
  };
  for (UINTN Index = 0; Index < ARRAY_SIZE(Map); Index++) {
    if (Map[Index].Engine == Action) {
      *BrowserAction = Map[Index].Browser;
      return TRUE;
    }
  }
  return FALSE;
}

// The IFR value type a question's value is passed with.
static UINT8 CallbackValueType(const UINT8 *Opcode) {
  switch (Opcode[0]) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      return IfrLength(Opcode) > 13 ? (UINT8)(Opcode[13] & EFI_IFR_NUMERIC_SIZE) : EFI_IFR_TYPE_NUM_SIZE_8;
    case EFI_IFR_CHECKBOX_OP: return EFI_IFR_TYPE_BOOLEAN;
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP: return EFI_IFR_TYPE_STRING;
    case EFI_IFR_ACTION_OP: return EFI_IFR_TYPE_OTHER;
    case EFI_IFR_REF_OP: return EFI_IFR_TYPE_REF;
    case EFI_IFR_DATE_OP: return EFI_IFR_TYPE_DATE;
    case EFI_IFR_TIME_OP: return EFI_IFR_TYPE_TIME;
    case EFI_IFR_ORDERED_LIST_OP: return EFI_IFR_TYPE_BUFFER;
    default: return EFI_IFR_TYPE_UNDEFINED;
  }
}

// The questions that hear CHANGED after a CHANGING the driver accepted.
static BOOLEAN TakesChanged(UINT8 Opcode) {
  switch (Opcode) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_ACTION_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_ORDERED_LIST_OP:
      return TRUE;
    default:
      return FALSE;
  }
}

static EFI_STATUS CallWithContext(const CONTROL_INFO *Control, UINT16 QuestionId, UINT8 Type,
                                  EFI_IFR_TYPE_VALUE *Value, EFI_BROWSER_ACTION BrowserAction) {
  EFI_STATUS Status = PushCallbackContext(Control->HiiHandle, Control->VariableIndex);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Status = CallConfigAccessCallback(Control->HiiHandle, QuestionId, Type, Value, BrowserAction);
  PopCallbackContext();
  return Status;
}

// The driver's text answer into the cache: at most Width - 2 bytes of it and
// a terminator, encoded where the engine keeps the password encoded.  Every
// copy of the text is wiped.
static EFI_STATUS WriteBackText(const CONTROL_INFO *Control, UINT32 Offset, UINT32 Width, EFI_STRING_ID Token) {
  UINT8 *Buffer = (UINT8 *)DxeAllocateZeroPool(Width);
  if (Buffer == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  CHAR16 *Answer = Token == INVALID_STRING_TOKEN ? NULL : GetHiiString(Control->HiiHandle, Token, NULL);
  UINTN Bytes = Answer == NULL ? 0 : StrLen(Answer) * sizeof(CHAR16);
  UINTN Room = Width >= sizeof(CHAR16) ? Width - sizeof(CHAR16) : 0;
  CopyMem(Buffer, Answer, Bytes < Room ? Bytes : Room);
  ZeroAndFreeString(&Answer);
  if (Control->QuestionOpcode[0] == EFI_IFR_PASSWORD_OP && IsPasswordEncoded(Control)) {
    EncodePassword(Buffer, Width);
  }
  EFI_STATUS Status = SetVariableValue(Control->VariableIndex, Offset, Width, Buffer);
  ZeroMem(Buffer, Width);
  DxeFreePool(Buffer);
  return Status;
}

/**
  Runs the owning driver's callback for a question (see Callbacks.h): the
  value is taken from the cache (a password from its kept text), the kept
  old value goes back into the cache while the driver decides, the answer
  is written back on EFI_SUCCESS or EFI_NOT_FOUND unless a discard request
  suppressed it, and an accepted CHANGING is followed by CHANGED.  A text
  passes as a temporary string token, emptied in every language again; the
  kept values and the value buffers are wiped on every path.

  @param Control     the question's record.
  @param QuestionId  the id the driver is called with.
  @param Action      ENGINE_ACTION_*.
  @return EFI_SUCCESS (also after CHANGED); EFI_UNSUPPORTED for an unknown
          action; the driver's status (EFI_NOT_FOUND among them); the
          cache's or the look-up's failure; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS RunControlCallback(const CONTROL_INFO *Control, UINT16 QuestionId, UINTN Action) {
  EFI_BROWSER_ACTION BrowserAction;
  if (!MapEngineAction(Action, &BrowserAction)) {
    return EFI_UNSUPPORTED;
  }
  if (Control->HiiHandle == CONTROL_HANDLE_NONE) {
    return EFI_SUCCESS;
  }
  const UINT8 *Opcode = Control->QuestionOpcode;
  UINT8 Code = Opcode != NULL ? Opcode[0] : 0;
  BOOLEAN Textual = Code == EFI_IFR_PASSWORD_OP || Code == EFI_IFR_STRING_OP;
  BOOLEAN HasValue = BrowserAction != EFI_BROWSER_ACTION_FORM_OPEN && Opcode != NULL && Code != EFI_IFR_ACTION_OP &&
                     Code != EFI_IFR_REF_OP;
  UINT32 Offset = 0;
  UINT32 Width = 0;
  if (HasValue) {
    Offset = ControlVarOffset(Control);
    Width = CallbackWidth(Control);
  }
  // An ordered list passes its whole buffer: the value may be longer than
  // the 22-byte union.
  UINTN ValueSize = sizeof(EFI_IFR_TYPE_VALUE) > (UINTN)Width + 2 ? sizeof(EFI_IFR_TYPE_VALUE) : (UINTN)Width + 2;
  UINT8 *Value = (UINT8 *)DxeAllocateZeroPool(ValueSize);
  UINT8 *Text = NULL;
  if (Value == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_IFR_TYPE_VALUE *Union = (EFI_IFR_TYPE_VALUE *)Value;
  EFI_STRING_ID Token = 0;
  UINT8 Type = EFI_IFR_TYPE_UNDEFINED;
  EFI_STATUS Status = EFI_SUCCESS;

  if (HasValue && Width != 0) {
    UINT8 *Current = Value;
    if (Textual) {
      Current = Text = (UINT8 *)DxeAllocateZeroPool((UINTN)Width + 2);
      Status = Text == NULL ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
    }
    if (!EFI_ERROR(Status)) {
      if (Code == EFI_IFR_PASSWORD_OP && mSavedText != NULL) {
        CopyMem(Current, mSavedText, mSavedTextSize < Width ? mSavedTextSize : Width);
      } else {
        Status = GetVariableValue(Control->VariableIndex, Offset, Width, Current, FALSE);
      }
    }
    if (!EFI_ERROR(Status) && mSavedValue != NULL) {
      // The cache holds the old value while the driver decides.
      Status = SetVariableValue(Control->VariableIndex, Offset, mSavedValueSize, mSavedValue);
    }
  }
  if (!EFI_ERROR(Status) && Opcode != NULL && BrowserAction != EFI_BROWSER_ACTION_FORM_OPEN) {
    Type = CallbackValueType(Opcode);
    if (Textual) {
      Token = AddStringAllLanguages(Control->HiiHandle, Text != NULL ? (const CHAR16 *)Text : u"");
      Union->string = Token;
    } else if (Code == EFI_IFR_ACTION_OP) {
      Union->string = IfrField16(Opcode, 13);
    }
  }

  if (!EFI_ERROR(Status)) {
    SuppressValueWriteBack = 0;
    Status = CallWithContext(Control, QuestionId, Type, Union, BrowserAction);
  }
  if (Control->ControlType != CONTROL_TYPE_REF) {
    // A text whose token could not be made comes back as no text at all: it
    // is not written over the one the cache holds.
    BOOLEAN NoText = Textual && Token == INVALID_STRING_TOKEN && Union->string == INVALID_STRING_TOKEN;
    if ((Status == EFI_SUCCESS || Status == EFI_NOT_FOUND) && HasValue && Width != 0 && !SuppressValueWriteBack &&
        !NoText) {
      EFI_STATUS Written = Textual ? WriteBackText(Control, Offset, Width, Union->string)
                                   : SetVariableValue(Control->VariableIndex, Offset, Width, Value);
      if (Written == EFI_OUT_OF_RESOURCES) {
        Status = Written;
      }
    }
    SuppressValueWriteBack = 0;
    if (BrowserAction == EFI_BROWSER_ACTION_CHANGING && Status == EFI_SUCCESS && TakesChanged(Code) &&
        Control->HiiHandle != NULL) {
      CallWithContext(Control, QuestionId, Type, Union, EFI_BROWSER_ACTION_CHANGED);
      Status = EFI_SUCCESS;
    }
  }

  if (Textual && Token != 0 && Token != INVALID_STRING_TOKEN) {
    ClearStringAllLanguages(Control->HiiHandle, Token);
  }
  ForgetSavedValue();
  ForgetSavedText();
  if (Text != NULL) {
    ZeroMem(Text, (UINTN)Width + 2);
    DxeFreePool(Text);
  }
  ZeroMem(Value, ValueSize);
  DxeFreePool(Value);
  return Status;
}

EFI_STATUS CallDriverChangedCallback(EFI_HII_HANDLE HiiHandle, UINT16 QuestionId, UINT64 Value) {
  EFI_HII_CONFIG_ACCESS_PROTOCOL *Access;
  EFI_STATUS Status = GetDriverConfigAccess(HiiHandle, &Access);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_IFR_TYPE_VALUE Changed = {};
  Changed.u64 = Value;
  EFI_BROWSER_ACTION_REQUEST Request = EFI_BROWSER_ACTION_REQUEST_NONE;
  UINT8 SavedConfigFlag = InConfigCallFlag;
  InConfigCallFlag = 1;
  Access->Callback(Access, EFI_BROWSER_ACTION_CHANGED, QuestionId, EFI_IFR_TYPE_NUM_SIZE_64, &Changed, &Request);
  InConfigCallFlag = SavedConfigFlag;
  return FinishFormsetUpdate();
}

EFI_STATUS RunActionRefreshCallback(const CONTROL_INFO *Control, UINT16 QuestionId) {
  EFI_IFR_TYPE_VALUE Value = {};
  Value.u16 = Control->QuestionOpcode != NULL ? IfrField16(Control->QuestionOpcode, IFR_QUESTION_PROMPT) : 0;
  return CallWithContext(Control, QuestionId, EFI_IFR_TYPE_OTHER, &Value, EFI_BROWSER_ACTION_CHANGING);
}

/**
  Routes the QuestionConfig string of a 15-byte ACTION to its driver
  through Config Routing.

  @return RouteConfig's status; EFI_SUCCESS when there is nothing to route;
          EFI_UNSUPPORTED without a control or opcode; EFI_NOT_FOUND
          without Config Routing.
**/
EFI_STATUS RunActionConfig(const CONTROL_INFO *Control) {
  if (Control == NULL || Control->QuestionOpcode == NULL) {
    return EFI_UNSUPPORTED;
  }
  const UINT8 *Opcode = Control->QuestionOpcode;
  EFI_STRING_ID Token = IfrLength(Opcode) == 15 ? IfrRead16(Opcode + 13) : 0;
  CHAR16 *Configuration = Token == 0 ? NULL : GetHiiString(Control->HiiHandle, Token, NULL);
  if (Configuration == NULL || Configuration[0] == 0) {
    DxeFreePool(Configuration);
    return EFI_SUCCESS;
  }
  if (gHiiConfigRouting == NULL) {
    LocateHiiProtocols();
  }
  EFI_STATUS Status = RouteConfiguration(Configuration);
  DxeFreePool(Configuration);
  return Status;
}

/**
  Runs an engine action for every interactive control of every live page;
  RETRIEVE leaves out the board's RETRIEVE_SKIPPED_QUESTION_ID.  A previous
  value kept from an earlier change is dropped first.
**/
VOID SendActionToAllControls(UINTN Action) {
  InCallbackFlag = 1;
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (Page == NULL || Page->HiiHandle == NULL || Page->HiiHandle == PAGE_HANDLE_KEPT_SLOT) {
      continue;
    }
    for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
      CONTROL_INFO *Control = TablePageControl(Page, Index);
      if ((Control->Flags & CONTROL_FLAG_INTERACTIVE) == 0 ||
          (Action == ENGINE_ACTION_RETRIEVE && Control->QuestionId == RETRIEVE_SKIPPED_QUESTION_ID)) {
        continue;
      }
      ForgetSavedValue();
      RunControlCallback(Control, Control->QuestionId, Action);
    }
  }
  InCallbackFlag = 0;
}
