// The JX Mode dashboard's screen (frontend/main/MainPages.h declares its
// build, entry, leaving and refresh): the memory profile's choice and the
// session's end.
#pragma once

#include "Uefi.h"

// The K.T.R.V. combo's choice (an option index) to the profiles' driver.
VOID SelectMemoryProfile(UINT8 Index);
// The dashboard's nodes and kept texts (its widgets first while alive).
VOID FreeDashboardTree(BOOLEAN WidgetsAlive);
