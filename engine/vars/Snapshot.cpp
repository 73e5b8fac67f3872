// The variable snapshot (see Snapshot.h).
#include "engine/vars/Snapshot.h"

#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/hooks/Hooks.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"

#define SNAPSHOT_COUNT_SIZE 4
#define SNAPSHOT_OFFSET_SIZE 4
#define SNAPSHOT_OFFSET_GUID 6
#define SNAPSHOT_OFFSET_NAME 22
#define SNAPSHOT_MAX_ENTRY_SIZE 0xFFFF

// Variables the snapshot never carries: the snapshot itself, BootOrder and
// LegacyDevOrder, and the secrets; and the counts the boot manager derives
// from its records (boot options, boot-manager entries, the current legacy
// group's devices, driver options), which a restored old value would make
// disagree with the records the forms list.  DriverOrder is carried.
static BOOLEAN IsNeverPacked(UINT32 Index) {
  switch (Index) {
    case VARIABLE_INDEX_SNAPSHOT:
    case 4:
    case VARIABLE_INDEX_HDD_SECURITY:
    case VARIABLE_INDEX_BOOT_ORDER:
    case VARIABLE_INDEX_LEGACY_DEV_ORDER:
    case VARIABLE_INDEX_BOOT_OPTION_COUNT:
    case VARIABLE_INDEX_BOOT_MANAGER_COUNT:
    case VARIABLE_INDEX_LEGACY_GROUP_COUNT:
    case VARIABLE_INDEX_DRIVER_OPTION_COUNT:
      return TRUE;
    default:
      return FALSE;
  }
}

static BOOLEAN IsPacked(UINT32 Index) {
  return !IsNeverPacked(Index) && gVariableCache[Index].Size <= SNAPSHOT_MAX_ENTRY_SIZE;
}

/**
  Packs every cached variable but those never packed (and those too large
  for the entry's u16 size) into a new snapshot in cache entry 3, in list
  order, and writes it with WriteVariableByIndex.  The password bytes of the
  engine store are packed as zeros.  When the buffer cannot be allocated,
  entry 3 is left empty.
**/
VOID SaveVariableSnapshot(VOID) {
  UINTN Count = TableVariableCount();
  if (gVariableCache == NULL || Count <= VARIABLE_INDEX_SNAPSHOT || gVariableCacheCount < Count) {
    return;
  }
  VARIABLE_CACHE_ENTRY *Snapshot = &gVariableCache[VARIABLE_INDEX_SNAPSHOT];
  DxeFreePool(Snapshot->Buffer);
  Snapshot->Buffer = NULL;
  Snapshot->Size = 0;

  UINT64 Total = SNAPSHOT_COUNT_SIZE;
  UINT32 Packed = 0;
  for (UINT32 Index = 0; Index < Count; Index++) {
    if (IsPacked(Index)) {
      Total += SNAPSHOT_ENTRY_HEADER_SIZE + gVariableCache[Index].Size;
      Packed++;
    }
  }
  UINT8 *Buffer = (UINT8 *)DxeAllocateZeroPool((UINTN)Total);
  if (Buffer == NULL) {
    return;
  }
  CopyMem(Buffer, &Packed, sizeof(Packed));
  UINT8 *Entry = Buffer + SNAPSHOT_COUNT_SIZE;
  for (UINT32 Index = 0; Index < Count; Index++) {
    if (!IsPacked(Index)) {
      continue;
    }
    const VARIABLE_INFO *Variable = TableVariable(Index);
    const VARIABLE_CACHE_ENTRY *Cached = &gVariableCache[Index];
    UINT16 Size = (UINT16)Cached->Size;
    CopyMem(Entry, &Index, sizeof(Index));
    CopyMem(Entry + SNAPSHOT_OFFSET_SIZE, &Size, sizeof(Size));
    CopyMem(Entry + SNAPSHOT_OFFSET_GUID, &Variable->Guid, sizeof(EFI_GUID));
    // At most 39 characters: the terminator always fits.
    for (UINTN Char = 0; Char < VARIABLE_NAME_CHARS - 1 && Variable->Name[Char] != 0; Char++) {
      CopyMem(Entry + SNAPSHOT_OFFSET_NAME + 2 * Char, &Variable->Name[Char], sizeof(CHAR16));
    }
    if (Size != 0 && Cached->Buffer != NULL) {
      CopyMem(Entry + SNAPSHOT_ENTRY_HEADER_SIZE, Cached->Buffer, Size);
      if (Index == VARIABLE_INDEX_ENGINE_STORE) {
        ZeroMem(Entry + SNAPSHOT_ENTRY_HEADER_SIZE, Size < ENGINE_STORE_PASSWORD_BYTES ? Size
                                                                                       : ENGINE_STORE_PASSWORD_BYTES);
      }
    }
    Entry += SNAPSHOT_ENTRY_HEADER_SIZE + Size;
  }
  Snapshot->Buffer = Buffer;
  Snapshot->Size = Total;
  WriteVariableByIndex(VARIABLE_INDEX_SNAPSHOT, Buffer, Total);
}

// TRUE when variable Index has the packed GUID and name.
static BOOLEAN SameVariable(UINT32 Index, const UINT8 *Entry) {
  const VARIABLE_INFO *Variable = TableVariable(Index);
  if (Variable == NULL || DxeCompareMem(&Variable->Guid, Entry + SNAPSHOT_OFFSET_GUID, sizeof(EFI_GUID)) != 0) {
    return FALSE;
  }
  for (UINTN Char = 0; Char < VARIABLE_NAME_CHARS; Char++) {
    CHAR16 Packed;
    CopyMem(&Packed, Entry + SNAPSHOT_OFFSET_NAME + 2 * Char, sizeof(Packed));
    if (Packed != Variable->Name[Char]) {
      return FALSE;
    }
    if (Packed == 0) {
      return TRUE;
    }
  }
  return TRUE;
}

// The variable a packed entry belongs to: its own index when that variable
// still has the GUID, name and size; else the first variable of that GUID
// and name whose record size is the packed size.  The list's count when
// none fits.
static UINT32 FindSnapshotTarget(const UINT8 *Entry, UINT32 Count) {
  UINT32 Stored;
  UINT16 Size;
  CopyMem(&Stored, Entry, sizeof(Stored));
  CopyMem(&Size, Entry + SNAPSHOT_OFFSET_SIZE, sizeof(Size));
  if (Stored < Count && gVariableCache[Stored].Size == Size && SameVariable(Stored, Entry)) {
    return Stored;
  }
  for (UINT32 Index = 0; Index < Count; Index++) {
    if (TableVariable(Index)->Size == Size && SameVariable(Index, Entry)) {
      return Index;
    }
  }
  return Count;
}

/**
  Applies the snapshot in cache entry 3: every entry whose variable is found
  (see FindSnapshotTarget) is copied into that variable's cached data, at
  most its cached size.  Variables never packed are not restored, nor the
  password bytes of the engine store, also from a snapshot made before
  they were left out.  The walk ends at an entry that reaches past the
  snapshot's end; then HOOK_SNAPSHOT_RESTORED runs and ResetRequiredFlag is
  set.
**/
VOID RestoreVariableSnapshot(VOID) {
  UINTN Count = TableVariableCount();
  if (gVariableCache == NULL || Count <= VARIABLE_INDEX_SNAPSHOT || gVariableCacheCount < Count) {
    return;
  }
  const VARIABLE_CACHE_ENTRY *Snapshot = &gVariableCache[VARIABLE_INDEX_SNAPSHOT];
  if (Snapshot->Buffer == NULL || Snapshot->Size == 0) {
    return;
  }
  UINT32 Entries = 0;
  if (Snapshot->Size >= SNAPSHOT_COUNT_SIZE) {
    CopyMem(&Entries, Snapshot->Buffer, sizeof(Entries));
  }
  UINT64 Position = SNAPSHOT_COUNT_SIZE;
  for (UINT32 Packed = 0; Packed < Entries; Packed++) {
    if (Position > Snapshot->Size || Snapshot->Size - Position < SNAPSHOT_ENTRY_HEADER_SIZE) {
      break;
    }
    const UINT8 *Entry = Snapshot->Buffer + Position;
    UINT16 Size;
    CopyMem(&Size, Entry + SNAPSHOT_OFFSET_SIZE, sizeof(Size));
    if (Snapshot->Size - Position - SNAPSHOT_ENTRY_HEADER_SIZE < Size) {
      break;
    }
    UINT32 Target = FindSnapshotTarget(Entry, (UINT32)Count);
    if (Target < Count && !IsNeverPacked(Target) && gVariableCache[Target].Buffer != NULL) {
      VARIABLE_CACHE_ENTRY *Cached = &gVariableCache[Target];
      UINT64 Copied = Size < Cached->Size ? Size : Cached->Size;
      UINT64 First = Target == VARIABLE_INDEX_ENGINE_STORE ? ENGINE_STORE_PASSWORD_BYTES : 0;
      if (Copied > First) {
        CopyMem(Cached->Buffer + First, Entry + SNAPSHOT_ENTRY_HEADER_SIZE + First, (UINTN)(Copied - First));
      }
    }
    Position += SNAPSHOT_ENTRY_HEADER_SIZE + Size;
  }
  CallHook(HOOK_SNAPSHOT_RESTORED, EmptyHook);
  ResetRequiredFlag = 1;
}
