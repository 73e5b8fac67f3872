// The board's hook implementations around the POST screen, boots and the
// reset on leaving setup: a reset another driver requested, the copies of
// the ACPI and SMBIOS entry points in the legacy region, the retry of a
// legacy group's other devices, another driver's boot hooks and the reset
// that changed processor settings need.  Each takes no arguments and
// reports nothing: a missing outside driver or variable makes it do
// nothing.
#pragma once

#include "Uefi.h"

// The reset type the processor settings' changes need, passed to the
// platform as it stands.
#define AMD_SETUP_RESET_TYPE 0x80
// AmdSetup as NVRAM holds it, and the bytes the reset check compares.
#define AMD_SETUP_SIZE 445
#define AMD_SETUP_RESET_BYTE 118
#define AMD_SETUP_ENABLE_BYTE 119
// Setup byte 631: the CSM state (1 or 2); 1 clears the legacy RSDP copy.
#define SETUP_CSM_STATE_BYTE 631

VOID PendingResetCheck(VOID);
VOID ClearLegacyRsdpCopy(VOID);
VOID RetryLegacyGroupBoot(VOID);
VOID CopyTablesToLegacyRegion(VOID);
VOID CallEfiBootHookBefore(VOID);
VOID CallEfiBootHookAfter(VOID);
VOID AmdSetupResetCheck(VOID);
VOID TakeAmdSetupSnapshot(VOID);
VOID InstallBoardVariableAccess(VOID);
