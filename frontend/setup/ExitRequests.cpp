#include "frontend/setup/ExitRequests.h"

// The page node of the engine's current page would come from the front
// end's page-node list, which this system never fills: a driver's request
// to leave its form changes nothing.
EFI_STATUS ExitCurrentForm(UINTN Ignored) { return EFI_UNSUPPORTED; }
