// The formset table built from the HII database, and the package
// notifications that keep it current.
#pragma once

#include "Uefi.h"

// Frees the tables built from HII, puts the blob's lists back and unregisters
// the package notifications.
VOID FreeFormsetTables(VOID);
