// The board's overrides of the engine's text-mode control methods.
#pragma once

#include "Uefi.h"

// HOOK_PAGE_FIXUPS: writes the board's handlers into the control method tables.
VOID PatchEngineControlMethods(VOID);
