// The cache of the NVRAM variables behind the forms, indexed like the
// variable list, with its manufacturing and standard defaults.
#pragma once

#include "Uefi.h"
#include "protocol/BoardVariableAccess.h"

extern VARIABLE_CACHE_ENTRY *gVariableCache;
extern VARIABLE_CACHE_ENTRY *gMfgDefaultsCache;
extern VARIABLE_CACHE_ENTRY *gStdDefaultsCache;
extern VARIABLE_CACHE_ENTRY *gNvramVariableCopy;
extern UINTN gVariableCacheCount;

// Builds the cache from NVRAM; Defaults (or NULL) seeds it.
EFI_STATUS BuildVariableCache(VARIABLE_CACHE_ENTRY *Defaults);
// Frees every entry's data and the array of a cache; clears the holder.
VOID FreeVariableCacheArray(VARIABLE_CACHE_ENTRY **Cache, UINTN Count);
