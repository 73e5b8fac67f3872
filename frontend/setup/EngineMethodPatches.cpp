#include "frontend/setup/EngineMethodPatches.h"

// Minimal body until the control classes land: no method table exists yet.
VOID PatchEngineControlMethods(VOID) {}
