// Driver callbacks, action requests and refresh events.
#pragma once

#include "Uefi.h"

// Engine actions of a control callback.
#define ENGINE_ACTION_CHANGE 1
#define ENGINE_ACTION_RETRIEVE 2
#define ENGINE_ACTION_FORM_OPEN 3
#define ENGINE_ACTION_FORM_CLOSE 4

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
