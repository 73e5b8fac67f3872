// Reads and writes of the variable cache by variable index, offset and
// width.
#include "EngineRecords.h"
#include "browser/access/ConfigAccess.h"
#include "browser/controls/ControlData.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"

static VARIABLE_INFO *VariableRecord(UINT32 Index) {
  if (VariableList == NULL || Index >= VariableList->Count) {
    return NULL;
  }
  return (VARIABLE_INFO *)((UINT8 *)VariableList + VariableList->Offset[Index]);
}

/**
  Reads a variable as it is stored now.  A cache-only variable answers a
  copy of its current cache entry; an engine-kept variable is read with
  GetVariable (attributes 0 taken as 7 and written back into the record);
  a driver's varstore is read through its configuration string with the
  record's size.

  @param Index  the variable index.
  @param Size   receives the size; 0 when nothing was read.
  @return a new pool buffer the caller frees, or NULL.
**/
VOID *ReadVariableByIndex(UINT32 Index, UINT64 *Size) {
  *Size = 0;
  VARIABLE_INFO *Variable = VariableRecord(Index);
  if (Variable == NULL) {
    return NULL;
  }
  if ((Variable->Flags & VARIABLE_FLAG_CACHE_ONLY) != 0) {
    if (gVariableCache == NULL || Index >= gVariableCacheCount || gVariableCache[Index].Buffer == NULL) {
      return NULL;
    }
    UINT8 *Copy = (UINT8 *)DxeAllocatePool(gVariableCache[Index].Size);
    if (Copy != NULL) {
      CopyMem(Copy, gVariableCache[Index].Buffer, gVariableCache[Index].Size);
      *Size = gVariableCache[Index].Size;
    }
    return Copy;
  }
  if (IsSpecialVariable(Index, Variable)) {
    if (Variable->Attributes == 0) {
      Variable->Attributes = VARIABLE_DEFAULT_ATTRIBUTES;
    }
    VOID *Buffer = NULL;
    UINTN BufferSize = 0;
    UINT32 Attributes;
    if (EFI_ERROR(DxeGetVariable(Variable->Name, &Variable->Guid, &Attributes, &BufferSize, &Buffer))) {
      DxeFreePool(Buffer);
      return NULL;
    }
    *Size = BufferSize;
    return Buffer;
  }
  UINT8 *Data = NULL;
  if (Variable->Size == 0 || EFI_ERROR(ReadVarstoreByConfig(Variable, &Data, 0, Variable->Size))) {
    DxeFreePool(Data);
    return NULL;
  }
  *Size = Variable->Size;
  return Data;
}

/**
  The raw read or write of one cache entry.  A write to an entry without
  data allocates it; an entry of size 0 is first loaded from storage; a
  write past the end grows the entry; a read past the end gives zeros.

  @return EFI_SUCCESS; EFI_INVALID_PARAMETER for an index outside the list
          or the cache, a NULL buffer, a zero width, or an entry that could
          not be loaded; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS AccessCacheValue(BOOLEAN Write, VARIABLE_CACHE_ENTRY *Cache, UINT32 Index, UINT32 Offset, UINT32 Width,
                            VOID *Buffer) {
  if (Cache == NULL || VariableList == NULL || Index >= VariableList->Count || Index >= gVariableCacheCount ||
      Buffer == NULL || Width == 0) {
    return EFI_INVALID_PARAMETER;
  }
  VARIABLE_CACHE_ENTRY *Entry = &Cache[Index];
  UINT64 End = (UINT64)Offset + Width;
  if (Write && Entry->Buffer == NULL) {
    Entry->Buffer = (UINT8 *)DxeAllocateZeroPool(End);
    if (Entry->Buffer == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    Entry->Size = End;
  }
  if (Entry->Size == 0) {
    UINT64 Size;
    UINT8 *Loaded = (UINT8 *)ReadVariableByIndex(Index, &Size);
    if (Loaded == NULL || Size == 0) {
      DxeFreePool(Loaded);
      return EFI_INVALID_PARAMETER;
    }
    DxeFreePool(Entry->Buffer);
    Entry->Buffer = Loaded;
    Entry->Size = Size;
  }
  if (Write) {
    if (Entry->Size < End) {
      UINT8 *Grown = (UINT8 *)DxeAllocateZeroPool(End);
      if (Grown == NULL) {
        return EFI_OUT_OF_RESOURCES;
      }
      CopyMem(Grown, Entry->Buffer, Entry->Size);
      DxeFreePool(Entry->Buffer);
      Entry->Buffer = Grown;
      Entry->Size = End;
    }
    CopyMem(Entry->Buffer + Offset, Buffer, Width);
    return EFI_SUCCESS;
  }
  ZeroMem(Buffer, Width);
  if (Offset >= Entry->Size) {
    return EFI_SUCCESS;
  }
  UINT64 Count = (End > Entry->Size) ? Entry->Size - Offset : Width;
  CopyMem(Buffer, Entry->Buffer + Offset, Count);
  return EFI_SUCCESS;
}

// Minimal body until the variable cache lands: the raw read, without the
// language row lookup of index 1.
EFI_STATUS GetVariableValue(UINT32 Index, UINT32 Offset, UINT32 Width, VOID *Buffer, BOOLEAN UseStandardDefaults) {
  VARIABLE_CACHE_ENTRY *Cache = (UseStandardDefaults || gVariableCache == NULL) ? gStdDefaultsCache : gVariableCache;
  return AccessCacheValue(FALSE, Cache, Index, Offset, Width, Buffer);
}

// Minimal body until the variable cache lands: the raw write, without the
// conversions of the special indexes and the value-changed hook.
EFI_STATUS SetVariableValue(UINT32 Index, UINT32 Offset, UINT32 Width, const VOID *Data) {
  return AccessCacheValue(TRUE, gVariableCache, Index, Offset, Width, (VOID *)Data);
}
