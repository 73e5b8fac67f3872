// Setup and boot passwords and the entry login.
#pragma once

#include "Uefi.h"

BOOLEAN CheckBootPassword(VOID);
BOOLEAN CheckBootPasswordIfPending(VOID);
VOID CheckSetupPassword(VOID);
// Encodes a password text in place in its stored form.
VOID EncodePassword(VOID *Buffer, UINTN Size);
