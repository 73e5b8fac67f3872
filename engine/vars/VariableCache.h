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

// ---- Access by variable index --------------------------------------------------
// A new pool buffer with the variable's stored value (NULL when there is
// none); Size receives its size.
VOID *ReadVariableByIndex(UINT32 Index, UINT64 *Size);
// Raw read or write of Width bytes at Offset of entry Index of a cache
// array; a read past the stored size yields zeros, a write past it grows
// the entry.
EFI_STATUS AccessCacheValue(BOOLEAN Write, VARIABLE_CACHE_ENTRY *Cache, UINT32 Index, UINT32 Offset, UINT32 Width,
                            VOID *Buffer);
// Width bytes at Offset of variable Index from the current cache, or from
// the standard defaults when UseStandardDefaults is set or no current cache
// exists.
EFI_STATUS GetVariableValue(UINT32 Index, UINT32 Offset, UINT32 Width, VOID *Buffer, BOOLEAN UseStandardDefaults);
// Writes Width bytes at Offset of variable Index into the current cache.
EFI_STATUS SetVariableValue(UINT32 Index, UINT32 Offset, UINT32 Width, const VOID *Data);
