// Driver callbacks, action requests and refresh events.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"

// Engine actions of a control callback.
#define ENGINE_ACTION_CHANGE 1
#define ENGINE_ACTION_RETRIEVE 2
#define ENGINE_ACTION_FORM_OPEN 3
#define ENGINE_ACTION_FORM_CLOSE 4
#define ENGINE_ACTION_DEFAULT_STANDARD 0x1000
#define ENGINE_ACTION_DEFAULT_MANUFACTURING 0x1001

// One refresh event per control with a refresh interval: the event and a
// copy of the control's 64-byte head.
struct REFRESH_EVENT_ENTRY {
  EFI_EVENT Event;
  VOID *Data;
};
extern REFRESH_EVENT_ENTRY *RefreshEventTable;
extern UINTN RefreshEventCount;

extern UINT8 InCallbackFlag;
extern UINT8 InConfigCallFlag;

// Runs the action for every interactive control of every page.
VOID SendActionToAllControls(UINTN Action);

// The context that BrowserCallback reads while a driver is inside its
// callback or a configuration call: a stack of up to 10 {HII handle,
// variable index}; the top entry is current.
#define CALLBACK_CONTEXT_DEPTH 10
extern EFI_HII_HANDLE CurrentCallbackHandle;
extern UINT32 CurrentCallbackVariable;
// Pushes a context; a NULL handle pops the top one instead.
VOID PushCallbackContext(EFI_HII_HANDLE HiiHandle, UINT32 VariableIndex);
VOID PopCallbackContext(VOID);

// The GUID of the last REFRESH_ID the parser met.
extern EFI_GUID RefreshEventGroup;
// Subscribes a control with a REFRESH_ID to its event group.
EFI_STATUS CreateRefreshEvent(const CONTROL_INFO *Control);
// Closes the refresh event of a control (the entry whose record has its
// handle, question opcode and condition opener) and frees its record.
VOID CloseRefreshEvent(const CONTROL_INFO *Control);
// Closes every refresh event and frees the table (the end of a session).
VOID CloseRefreshEvents(VOID);

// Runs the owning driver's callback for an interactive question.
EFI_STATUS RunControlCallback(const CONTROL_INFO *Control, UINT16 QuestionId, UINTN Action);
