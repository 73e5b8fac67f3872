// The front end's answers to the session-level action requests of a
// driver: leave the form shown, save and exit, exit, reset.
#pragma once

#include "Uefi.h"

// A driver's request to leave the form shown: the front end keeps no
// page-node list to act on, so nothing changes; EFI_UNSUPPORTED.
EFI_STATUS ExitCurrentForm(UINTN Ignored);
// The confirmations "Save & Exit Setup", "Exit Without Saving" and "Reset
// Without Saving" in the confirm box, whose Yes runs the action
// (frontend/dialogs).
VOID RequestSaveAndExit(VOID);
VOID RequestExitWithoutSaving(VOID);
VOID RequestResetWithoutSaving(VOID);

// The exit the session was last asked for (GUI_EXIT_*), set by the
// requests above.
#define GUI_EXIT_NONE 0
#define GUI_EXIT_RESET 1
#define GUI_EXIT_SAVE 2
#define GUI_EXIT_DISCARD 3
extern UINT8 GuiExitRequest;
