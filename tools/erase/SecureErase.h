// SSD Secure Erase: the session's drive list and its page, the choice of a
// drive with its confirmations, the erase run and its outcome, and the
// restart that a frozen drive needs.
//
// The confirmations and outcomes are shown in the confirm box with the
// action its buttons run (SECURE_ERASE_ACTION_*); its dispatcher runs them
// through SecureEraseConfirmed and SecureEraseCancelled.  The page is the
// session's CurrentMainPage while it is open; leaving it returns to the
// page and item that were current when it opened.
//
// The state code (SECURE_ERASE_* of EraseDrives.h) is set when a drive is
// chosen (cleared first, then 7 for a drive that cannot be erased), when a
// frozen drive is started (1) and by each erase run.  Clearing it at each
// choice keeps the page usable after a failed run.
#pragma once

#include "Uefi.h"
#include "gui/props/PropertyTable.h"
#include "tools/erase/EraseDrives.h"

// Actions of the confirm box.
#define SECURE_ERASE_ACTION_PAGE 31     // show the erase page again
#define SECURE_ERASE_ACTION_START 32    // a frozen or locked SATA drive
#define SECURE_ERASE_ACTION_START_READY 33
#define SECURE_ERASE_ACTION_RUN 34
#define SECURE_ERASE_ACTION_RESTART 36  // "SecureErase" = 1, then a hard reset

// Node ids of the page: the drive list, the Exit button, and in each drive
// row the port button and the model, status and capacity texts.
#define SECURE_ERASE_NODE_LIST 0x5240D
#define SECURE_ERASE_NODE_EXIT 0x52411
#define SECURE_ERASE_NODE_PORT 0x52421
#define SECURE_ERASE_NODE_MODEL 0x52422
#define SECURE_ERASE_NODE_STATUS 0x52423
#define SECURE_ERASE_NODE_CAPACITY 0x52424

// "Setup" byte that is non-zero while the SATA controller runs in RAID mode.
#define SETUP_SATA_RAID_MODE_OFFSET 232
#define SETUP_VARIABLE_BYTES 674

extern ERASABLE_DRIVE_LIST SecureEraseDrives;
extern ERASABLE_DRIVE *SecureEraseSelected;
extern UINT64 SecureEraseState;
// The page (NULL until SecureEraseOpen built it, and in RAID mode).
extern GUI_NODE *SecureErasePage;

// Sets the engine's setup request when SecureErase asks for the erase page.
VOID SecureEraseCheckRequest(VOID);
// TRUE when "Setup" cannot be read or puts the SATA controller in RAID
// mode: then there is no erase page.
BOOLEAN SecureEraseRaidMode(VOID);
// At the first front-end entry of a session: the drive list made afresh
// (empty in RAID mode: EFI_UNSUPPORTED).  SecureEraseOpen (the front end's
// call, frontend/main/MainPages.h) runs it and builds the page with its
// widgets; SecureEraseShowPage shows it.
EFI_STATUS SecureEraseSessionDrives(VOID);
// The page's tree of 18 layout rows (a tree built before is freed first).
VOID SecureErasePageBuild(VOID);
// One row of the page's list per drive, in list order: the port button,
// which chooses the drive, and its model, status and capacity.
VOID SecureEraseDriveRows(VOID);
// The page root's key handler: Esc asks to leave.
VOID SecureEraseKey(GUI_NODE_ITEM *Item, VOID *Value);
// The session's end: the page's nodes (its widgets first while they are
// alive, so before the root control goes) and the drive list.
VOID SecureEraseFreePage(VOID);
// The exit menu's item in RAID mode: message 287, TRUE (no page).  FALSE
// otherwise.
BOOLEAN SecureEraseMenuRefused(VOID);
// The exit menu's item (action 0x28): the main page and its item kept to
// return to; in RAID mode message 287 and back to them, else the page.
VOID SecureEraseMenuOpen(VOID);
// The Exit button and Esc: Yes returns to the kept page, No stays.
VOID SecureEraseLeave(VOID);
// The drive of the row (list order) chosen on the page.
VOID SecureEraseDriveSelected(UINTN Row);
VOID SecureEraseStart(VOID);
VOID SecureEraseShowResult(VOID);
VOID SecureEraseRun(VOID);
// The confirm box's buttons for the actions above.
VOID SecureEraseConfirmed(UINT32 Action);
VOID SecureEraseCancelled(UINT32 Action);
