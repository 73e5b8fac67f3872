// The engine's side of the confirm box's actions: the saves, the discards,
// the defaults, the user defaults and the resets that end a graphical setup
// session or change its values, each apart from the pages it then shows.
//
// Choices fixed here:
// - The saved mark is the engine's ValuesSavedFlag: a save sets it, a
//   discard clears it, and a discard keeps ResetRequiredFlag only while it
//   is set.
// - A refused or failed save never ends the session: nothing is reset and
//   the main loop goes on, with the cache and its changes as they were; the
//   caller tells the user.
// - A hard reset through the reset-control port is followed by the
//   platform's ResetSystem when the port did not reset the machine within a
//   second, so that no path waits for ever.
#pragma once

#include "Uefi.h"
#include "engine/post/Handshake.h"

// The confirm box's actions (Yes runs the first, No the second button's
// part).
#define CONFIRM_SAVE_AND_EXIT 1
#define CONFIRM_DISCARD_AND_EXIT 2
#define CONFIRM_SAVE 3
#define CONFIRM_PREVIOUS_VALUES 4
#define CONFIRM_OPTIMIZED_DEFAULTS 5
#define CONFIRM_SAVE_USER_DEFAULTS 6
#define CONFIRM_RESTORE_USER_DEFAULTS 7
#define CONFIRM_SAVE_AND_RESET 9
#define CONFIRM_RESET_WITHOUT_SAVING 10
#define CONFIRM_WRITE_BOOT_ORDER 15
#define CONFIRM_LEAVE_WITHOUT_SAVING 16
#define CONFIRM_STORE_DISK_PASSWORD 18
#define CONFIRM_CLEAR_DISK_PASSWORD 19
#define CONFIRM_MESSAGE 20
#define CONFIRM_MESSAGE_EMPTY_LIST 21
#define CONFIRM_MESSAGE_RESULT 22
#define CONFIRM_MESSAGE_OTHER 23
#define CONFIRM_SAVE_AND_EXIT_FRONT 24
#define CONFIRM_SECURE_ERASE_PAGE 31
#define CONFIRM_SECURE_ERASE_START 32
#define CONFIRM_SECURE_ERASE_START_LOCKED 33
#define CONFIRM_SECURE_ERASE_RUN 34
#define CONFIRM_HARD_RESET 35
#define CONFIRM_SECURE_ERASE_RESUME 36
// The built-in shell, started only by this id (never by an unknown one).
#define CONFIRM_BOOT_SHELL 37

// The reset-control port and its hard-reset value.
#define RESET_CONTROL_PORT 0xCF9
#define RESET_CONTROL_HARD 0x0E

// The built-in shell's firmware-volume file and the removable-media path
// tried after it.
#define SHELL_FALLBACK_PATH u"\\EFI\\BOOT\\BOOTX64.EFI"

// Actions 1 and 9: every changed value saved (SaveAllVariables), then the
// main loop ends, with a reset for Reset.  A refused save (its status) ends
// nothing and sets no reset.
EFI_STATUS SessionSaveAndExit(BOOLEAN Reset);
// Action 3: the values saved and the saved mark set; the session goes on.
// The save's status (nothing marked on failure).
EFI_STATUS SessionSave(VOID);
// The discard of actions 2 and 16: ResetRequiredFlag kept only after a save
// of the session, the cache rebuilt from NVRAM without a question, the
// saved mark cleared.
VOID SessionDiscard(VOID);
// Action 2: SessionDiscard, then the main loop ends.
VOID SessionDiscardAndExit(VOID);
// Action 10: a reset required, the saved mark cleared, the main loop ends.
VOID SessionResetWithoutSaving(VOID);
// Action 4: the cache rebuilt from NVRAM.
VOID SessionLoadPreviousValues(VOID);
// Action 5: HOOK_LOAD_DEFAULTS with the standard-defaults cache.
VOID SessionLoadOptimizedDefaults(VOID);
// Actions 6 and 7: the user defaults packed, or copied back.
VOID SessionSaveUserDefaults(VOID);
VOID SessionRestoreUserDefaults(VOID);
// Action 35: the reset-control port told to reset; does not return.
VOID HardResetAndWait(VOID);
// Action 36: "SecureErase" = 1 (non-volatile, boot service and runtime),
// then the hard reset; does not return.
VOID MarkSecureEraseAndReset(VOID);
// The built-in shell's firmware-volume file, else SHELL_FALLBACK_PATH on the
// file systems.  The last attempt's status (when the shell returned or
// neither could be started).
EFI_STATUS BootBuiltInShell(VOID);
