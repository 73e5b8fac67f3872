// Setup and boot passwords and the entry login.
#pragma once

#include "Uefi.h"

BOOLEAN CheckBootPassword(VOID);
BOOLEAN CheckBootPasswordIfPending(VOID);
VOID CheckSetupPassword(VOID);
// Encodes a password text in place in its stored form.
VOID EncodePassword(VOID *Buffer, UINTN Size);

// A pool copy of the engine's own store (BRXWIQSetup): the cached one when
// the variable list holds it and it is 81 bytes long, else the one in
// NVRAM.  NULL when there is none; the caller frees it.
VOID *GetEngineStore(UINTN *Size);

// Which of the two stored passwords are set.
#define PASSWORD_FIRST_SET 0x1   // asked for at boot
#define PASSWORD_SECOND_SET 0x2  // asked for at setup entry
// Bit 0 for a first password that is not all zero, bit 1 for the second; 0
// when the store is not 81 bytes long.
UINT32 PasswordsSet(VOID);
