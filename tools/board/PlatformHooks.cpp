// Minimal bodies until the platform setup hooks land.
#include "tools/board/PlatformHooks.h"

VOID ConInReadySignal(VOID) {}
VOID CallConsoleHook(VOID *Object, UINTN Value) {}
VOID CheckPlatformFlagHob(VOID *Object, UINTN Value) {}
VOID CountSettingsUpdate(VOID) {}
VOID SecureBootKeyStatus(VOID) {}
VOID TpmSetupStatus(VOID) {}
VOID SaveValuesListenerInstall(VOID) {}
