// SSD Secure Erase: the session's drive list, the choice of a drive with
// its confirmations, the erase run and its outcome, and the restart that a
// frozen drive needs.
//
// The confirmations and messages carry the action the confirm box runs on
// its buttons (SECURE_ERASE_ACTION_*); SecureEraseConfirmed and
// SecureEraseCancelled are those actions.
//
// The state code (SECURE_ERASE_* of EraseDrives.h) is set when a drive is
// chosen (cleared first, then 7 for a drive that cannot be erased), when a
// frozen drive is started (1) and by each erase run.  Clearing it at each
// choice keeps the page usable after a failed run.
#pragma once

#include "Uefi.h"
#include "tools/erase/EraseDrives.h"

// Actions of the confirm box.
#define SECURE_ERASE_ACTION_PAGE 31     // show the erase page again
#define SECURE_ERASE_ACTION_START 32    // a frozen or locked SATA drive
#define SECURE_ERASE_ACTION_START_READY 33
#define SECURE_ERASE_ACTION_RUN 34
#define SECURE_ERASE_ACTION_RESTART 36  // "SecureErase" = 1, then a hard reset

// "Setup" byte that is non-zero while the SATA controller runs in RAID mode.
#define SETUP_SATA_RAID_MODE_OFFSET 232
#define SETUP_VARIABLE_BYTES 674

extern ERASABLE_DRIVE_LIST SecureEraseDrives;
extern ERASABLE_DRIVE *SecureEraseSelected;
extern UINT64 SecureEraseState;

// Sets the engine's setup request when SecureErase asks for the erase page.
VOID SecureEraseCheckRequest(VOID);
// TRUE when "Setup" cannot be read or puts the SATA controller in RAID
// mode: then there is no erase page.
BOOLEAN SecureEraseRaidMode(VOID);
// At the first front-end entry of a session: the drive list made afresh
// (empty in RAID mode: EFI_UNSUPPORTED).  SecureEraseOpen (the front end's
// call, frontend/main/MainPages.h) runs it and builds the page.
EFI_STATUS SecureEraseSessionDrives(VOID);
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
