#include "frontend/setup/ExitRequests.h"

UINT8 GuiExitRequest;

// The page node of the engine's current page would come from the front
// end's page-node list, which this system never fills: a driver's request
// to leave its form changes nothing.
EFI_STATUS ExitCurrentForm(UINTN Ignored) { return EFI_UNSUPPORTED; }

// Minimal bodies until the exit menu lands: no confirmation is shown; the
// request is kept for the session loop.
VOID RequestSaveAndExit(VOID) { GuiExitRequest = GUI_EXIT_SAVE; }
VOID RequestExitWithoutSaving(VOID) { GuiExitRequest = GUI_EXIT_DISCARD; }
VOID RequestResetWithoutSaving(VOID) { GuiExitRequest = GUI_EXIT_RESET; }
