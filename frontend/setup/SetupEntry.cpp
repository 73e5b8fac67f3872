#include "frontend/setup/SetupEntry.h"

#include "engine/core/EngineState.h"

// Minimal bodies until the graphical front end lands: no session is shown.
EFI_STATUS EnterGraphicalSetup(VOID) { return EFI_UNSUPPORTED; }
VOID NotifySetupEntry(VOID) {}
