// The board's platform setup hooks and security status items.
#pragma once

#include "Uefi.h"

VOID ConInReadySignal(VOID);
VOID CallConsoleHook(VOID *Object, UINTN Value);
VOID CheckPlatformFlagHob(VOID *Object, UINTN Value);
VOID CountSettingsUpdate(VOID);
VOID SecureBootKeyStatus(VOID);
VOID TpmSetupStatus(VOID);
VOID SaveValuesListenerInstall(VOID);
