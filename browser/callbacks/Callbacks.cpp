#include "browser/callbacks/Callbacks.h"

#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "protocol/HiiConfigAccess.h"
#include "uefi/HiiIfr.h"

REFRESH_EVENT_ENTRY *RefreshEventTable;
UINTN RefreshEventCount;
UINT8 InCallbackFlag;
UINT8 InConfigCallFlag;

// Minimal body until the control callbacks land: no controls are loaded yet.
VOID SendActionToAllControls(UINTN Action) {
  InCallbackFlag = 1;
  InCallbackFlag = 0;
}

EFI_HII_HANDLE CurrentCallbackHandle;
UINT32 CurrentCallbackVariable;
EFI_GUID RefreshEventGroup;

struct CALLBACK_CONTEXT {
  EFI_HII_HANDLE HiiHandle;
  UINT32 VariableIndex;
};
static CALLBACK_CONTEXT mCallbackContext[CALLBACK_CONTEXT_DEPTH];
static UINTN mCallbackContextDepth;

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
  pops instead.  A push beyond 10 entries is dropped (the current context
  stays the tenth).
**/
VOID PushCallbackContext(EFI_HII_HANDLE HiiHandle, UINT32 VariableIndex) {
  if (HiiHandle == NULL) {
    if (mCallbackContextDepth > 0) {
      mCallbackContextDepth--;
    }
  } else if (mCallbackContextDepth < CALLBACK_CONTEXT_DEPTH) {
    mCallbackContext[mCallbackContextDepth++] = {HiiHandle, VariableIndex};
  }
  UpdateCurrentContext();
}

VOID PopCallbackContext(VOID) { PushCallbackContext(NULL, 0); }

// Minimal body until the control callbacks land: no refresh events are
// created yet.
EFI_STATUS CreateRefreshEvent(const CONTROL_INFO *Control) { return EFI_SUCCESS; }

// The entry is dropped when its event closes; the last entry takes its
// place.
static VOID CloseRefreshEntry(UINTN Index) {
  REFRESH_EVENT_ENTRY *Entry = &RefreshEventTable[Index];
  if (Entry->Event != NULL && !EFI_ERROR(gBS->CloseEvent(Entry->Event))) {
    Entry->Event = NULL;
  }
  DxeFreePool(Entry->Data);
  Entry->Data = NULL;
  if (Entry->Event == NULL) {
    *Entry = RefreshEventTable[--RefreshEventCount];
    RefreshEventTable[RefreshEventCount] = {};
  }
}

VOID CloseRefreshEvent(const CONTROL_INFO *Control) {
  for (UINTN Index = 0; Index < RefreshEventCount; Index++) {
    const CONTROL_INFO *Record = (const CONTROL_INFO *)RefreshEventTable[Index].Data;
    if (Record != NULL && Record->HiiHandle == Control->HiiHandle && Record->QuestionOpcode == Control->QuestionOpcode &&
        Record->ConditionOpener == Control->ConditionOpener) {
      CloseRefreshEntry(Index);
      return;
    }
  }
}

VOID CloseRefreshEvents(VOID) {
  while (RefreshEventCount > 0) {
    UINTN Before = RefreshEventCount;
    CloseRefreshEntry(RefreshEventCount - 1);
    if (RefreshEventCount == Before) {
      RefreshEventCount--;  // an event that does not close is left to the platform
    }
  }
  FreePoolAndNull(&RefreshEventTable);
  RefreshEventCount = 0;
}

// Minimal body until the control callbacks land: RETRIEVE, FORM_OPEN,
// FORM_CLOSE and the two default actions reach the owning driver's
// ConfigAccess callback with the question's id and an empty value; nothing
// is written back.
EFI_STATUS RunControlCallback(const CONTROL_INFO *Control, UINT16 QuestionId, UINTN Action) {
  EFI_BROWSER_ACTION BrowserAction;
  switch (Action) {
    case ENGINE_ACTION_RETRIEVE: BrowserAction = EFI_BROWSER_ACTION_RETRIEVE; break;
    case ENGINE_ACTION_FORM_OPEN: BrowserAction = EFI_BROWSER_ACTION_FORM_OPEN; break;
    case ENGINE_ACTION_FORM_CLOSE: BrowserAction = EFI_BROWSER_ACTION_FORM_CLOSE; break;
    case ENGINE_ACTION_DEFAULT_STANDARD: BrowserAction = EFI_BROWSER_ACTION_DEFAULT_STANDARD; break;
    case ENGINE_ACTION_DEFAULT_MANUFACTURING: BrowserAction = EFI_BROWSER_ACTION_DEFAULT_MANUFACTURING; break;
    default: return EFI_UNSUPPORTED;
  }
  if (Control->HiiHandle == CONTROL_HANDLE_NONE) {
    return EFI_SUCCESS;
  }
  if (gHiiDatabase == NULL && EFI_ERROR(LocateHiiProtocols())) {
    return EFI_NOT_FOUND;
  }
  EFI_HANDLE Driver;
  EFI_HII_CONFIG_ACCESS_PROTOCOL *Access;
  EFI_STATUS Status = gHiiDatabase->GetPackageListHandle(gHiiDatabase, Control->HiiHandle, &Driver);
  if (!EFI_ERROR(Status)) {
    Status = gBS->HandleProtocol(Driver, &gEfiHiiConfigAccessProtocolGuid, (VOID **)&Access);
  }
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_IFR_TYPE_VALUE Value = {};
  EFI_BROWSER_ACTION_REQUEST Request = EFI_BROWSER_ACTION_REQUEST_NONE;
  PushCallbackContext(Control->HiiHandle, Control->VariableIndex);
  UINT8 SavedFlag = InCallbackFlag;
  InCallbackFlag = 1;
  Status = Access->Callback(Access, BrowserAction, QuestionId, EFI_IFR_TYPE_UNDEFINED, &Value, &Request);
  InCallbackFlag = SavedFlag;
  PopCallbackContext();
  return Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
}
