#include "engine/vars/VariableCache.h"

#include "engine/rtl/Rtl.h"
#include "engine/vars/SetupData.h"

VARIABLE_CACHE_ENTRY *gVariableCache;
VARIABLE_CACHE_ENTRY *gMfgDefaultsCache;
VARIABLE_CACHE_ENTRY *gStdDefaultsCache;
VARIABLE_CACHE_ENTRY *gNvramVariableCopy;
UINTN gVariableCacheCount;

// Minimal body until the variable cache lands: one empty entry per variable
// of the list, nothing read from NVRAM yet.
EFI_STATUS BuildVariableCache(VARIABLE_CACHE_ENTRY *Defaults) {
  UINTN Count = (VariableList != NULL) ? VariableList->Count : 0;
  VARIABLE_CACHE_ENTRY *Cache =
      (VARIABLE_CACHE_ENTRY *)DxeAllocateZeroPool((Count != 0 ? Count : 1) * sizeof(VARIABLE_CACHE_ENTRY));
  if (Cache == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  gVariableCache = Cache;
  gVariableCacheCount = Count;
  return EFI_SUCCESS;
}

VOID FreeVariableCacheArray(VARIABLE_CACHE_ENTRY **Cache, UINTN Count) {
  if (*Cache == NULL) {
    return;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    DxeFreePool((*Cache)[Index].Buffer);
  }
  DxeFreePool(*Cache);
  *Cache = NULL;
}
