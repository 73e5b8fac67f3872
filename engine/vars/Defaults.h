// The defaults caches: gMfgDefaultsCache and gStdDefaultsCache, each a copy
// of the variables as stored, overlaid with the forms' defaults and then
// with the platform's defaults images (StdDefaults, MfgDefaults).  The
// standard cache also takes the default boot, driver and legacy orders.
#pragma once

#include "Uefi.h"
#include "engine/vars/NvarStore.h"
#include "protocol/BoardVariableAccess.h"

// The language variable as read when the defaults were loaded; a discard
// writes it back.
extern UINT8 *SavedLanguageCopy;
extern UINT64 SavedLanguageSize;
// How the last fill read each defaults image: EFI_SUCCESS, EFI_NOT_FOUND
// (absent or empty), EFI_VOLUME_CORRUPTED (damaged: what could be read was
// applied, the rest was skipped).
extern EFI_STATUS StdDefaultsStatus;
extern EFI_STATUS MfgDefaultsStatus;

// Fills both caches and the default orders, then runs
// HOOK_DEFAULT_ORDERS_LOADED.
EFI_STATUS LoadDefaultCaches(VOID);
// The copy of NVRAM, the forms' defaults and the two images.
EFI_STATUS FillDefaultCaches(VOID);
// Overlays one defaults entry with the variable's data in a store.
VOID ApplyStoreDefault(UINT32 Index, const NVAR_STORE_READER *Reader, VARIABLE_CACHE_ENTRY *Entry);
// Frees both defaults arrays and the saved language copy.
VOID FreeDefaultCaches(VOID);
// The groups of a default LegacyDevOrder image that fit the current order,
// in its order (a new buffer of Size bytes), or NULL.
UINT8 *FilterDefaultLegacyDevOrder(const UINT8 *Default, UINT64 Size);
