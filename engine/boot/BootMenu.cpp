// Minimal bodies until the boot-option launch lands.
#include "engine/boot/BootMenu.h"

VOID ShowTextBootMenu(VOID) {}
VOID ShowBootMenuPopup(VOID) {}
VOID BootFromBootMenu(VOID) {}
