// The boot menu popup of the graphical setup (F8 and the dashboard's
// button): it lists the boot-manager entries and boots the one chosen, and
// when that boot comes back the setup screen returns as it was, in the same
// mode, with the pointer device restarted.
//
// The list's requests follow the front end's list convention: all ones asks
// for the items, all ones less one is the user leaving the list (Esc); any
// other value's low 16 bits are the chosen entry, which boots only when it
// lies below the count taken when the popup opened.
#pragma once

#include "Uefi.h"

#define BOOT_MENU_REQUEST_FILL 0xFFFFFFFFU
#define BOOT_MENU_REQUEST_CANCEL 0xFFFFFFFEU

// The entries counted when the popup last opened.
extern UINT16 BootMenuEntryCount;

// Counts the entries afresh; without any, the "no bootable device" message
// and EFI_NOT_FOUND.  Otherwise the popup is shown.
EFI_STATUS BootMenuOpen(VOID);
// The names of entries 0 .. BootMenuEntryCount - 1 (borrowed from the boot
// records) in a new pool array; NULL without entries or memory.
const CHAR16 **BootMenuEntryNames(VOID);
// A request of the popup's list (above).
VOID BootMenuListRequest(UINT32 Request);
// The session's end: the popup's tree goes.
VOID BootMenuFreePopup(VOID);
// Boots entry Entry with the screen saved around it and the pointer device
// stopped meanwhile.
VOID BootMenuBootEntry(UINTN Entry);
