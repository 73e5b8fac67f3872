// Disk passwords: the list of drives with the ATA security feature set that
// the platform's HddSecurityProtocol serves, the POST prompt for the user
// password of every locked drive, the disk-security page's status, checks
// and writes, and the freeze of every drive's security state before an
// operating system starts.
//
// A drive's plain password is kept in its record only while setup may still
// clear it: it is wiped once the drives are frozen, when the record is
// dropped and after a clear.
#pragma once

#include "Uefi.h"
#include "protocol/HddSecurity.h"

// Freezes the security state of every drive, once: every HddSecurityProtocol
// instance gets its freeze lock; the freeze counts as done when any of them
// succeeded.  Run by every boot launch and by PostHotKeyStateProtocol.
EFI_STATUS EFIAPI FreezeHddSecurity(VOID);
// Set once a freeze succeeded: no drive is prompted for after it.
extern BOOLEAN HddFreezeDone;
