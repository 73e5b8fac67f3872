// The boot-now list that the boot menus show, the boot of a boot-menu
// choice, and the engine's two text boot menus (no code of this system
// shows them: the front end's boot menu sets BootMenuChoice and boots
// through HOOK_BOOT_MENU_SELECTED).
#pragma once

#include "Uefi.h"

// One boot-now entry: its name (borrowed from the option records; NULL for
// a hidden entry) and its boot-manager entry index.
struct BOOT_NOW_RECORD {
  const CHAR16 *Name;
  UINT32 Index;
  UINT32 Pad;
};
static_assert(sizeof(BOOT_NOW_RECORD) == 16, "boot-now record layout");
extern BOOT_NOW_RECORD *gBootNowList;
extern UINTN gBootNowCount;
// The boot-now entry a boot menu chose; 0 is the first.
extern UINT16 BootMenuChoice;

// Counts the boot-manager entries into BootNowCount, rebuilds the variable
// cache (standard defaults for what NVRAM lacks) and makes the list.
EFI_STATUS BuildBootNowList(VOID);
VOID FreeBootNowList(VOID);
// Boots the choice, then every other boot-now entry in turn; nothing when
// setup was requested.
VOID BootFromBootMenu(VOID);

VOID ShowTextBootMenu(VOID);
VOID ShowBootMenuPopup(VOID);
