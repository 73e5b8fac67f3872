#include "browser/callbacks/Callbacks.h"

REFRESH_EVENT_ENTRY *RefreshEventTable;
UINTN RefreshEventCount;
UINT8 InCallbackFlag;
UINT8 InConfigCallFlag;

// Minimal body until the control callbacks land: no controls are loaded yet.
VOID SendActionToAllControls(UINTN Action) {
  InCallbackFlag = 1;
  InCallbackFlag = 0;
}
