#include "frontend/setup/ExitRequests.h"

UINT8 GuiExitRequest;

// Minimal body until the Advanced Mode pages land: no page node shows a page.
EFI_STATUS ExitCurrentForm(UINTN Ignored) { return EFI_UNSUPPORTED; }

// Minimal bodies until the exit menu lands: no confirmation is shown; the
// request is kept for the session loop.
VOID RequestSaveAndExit(VOID) { GuiExitRequest = GUI_EXIT_SAVE; }
VOID RequestExitWithoutSaving(VOID) { GuiExitRequest = GUI_EXIT_DISCARD; }
VOID RequestResetWithoutSaving(VOID) { GuiExitRequest = GUI_EXIT_RESET; }
