// Minimal bodies until the board hooks land.
#include "tools/board/BoardHooks.h"

VOID PendingResetCheck(VOID) {}
VOID ClearLegacyRsdpCopy(VOID) {}
VOID RetryLegacyGroupBoot(VOID) {}
VOID CopyTablesToLegacyRegion(VOID) {}
VOID CallEfiBootHookBefore(VOID) {}
VOID CallEfiBootHookAfter(VOID) {}
VOID AmdSetupResetCheck(VOID) {}
VOID TakeAmdSetupSnapshot(VOID) {}
VOID InstallBoardVariableAccess(VOID) {}
