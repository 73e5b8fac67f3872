// The board's hook implementations around boot and reset, and the board
// variable-access protocol.
#pragma once

#include "Uefi.h"

VOID PendingResetCheck(VOID);
VOID ClearLegacyRsdpCopy(VOID);
VOID RetryLegacyGroupBoot(VOID);
VOID CopyTablesToLegacyRegion(VOID);
VOID CallEfiBootHookBefore(VOID);
VOID CallEfiBootHookAfter(VOID);
VOID AmdSetupResetCheck(VOID);
VOID TakeAmdSetupSnapshot(VOID);
VOID InstallBoardVariableAccess(VOID);
