// The boot menu of the engine: the text popup and the boot of a choice.
#pragma once

#include "Uefi.h"

VOID ShowTextBootMenu(VOID);
VOID ShowBootMenuPopup(VOID);
VOID BootFromBootMenu(VOID);
