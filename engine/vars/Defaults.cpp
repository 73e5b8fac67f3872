// The defaults caches (see Defaults.h).
#include "engine/vars/Defaults.h"

#include "browser/access/IfrAccess.h"
#include "browser/records/Tables.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hooks/Hooks.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "protocol/DevicePath.h"

UINT8 *SavedLanguageCopy;
UINT64 SavedLanguageSize;
EFI_STATUS StdDefaultsStatus = EFI_NOT_FOUND;
EFI_STATUS MfgDefaultsStatus = EFI_NOT_FOUND;

VOID FreeDefaultCaches(VOID) {
  FreeVariableCacheArray(&gStdDefaultsCache, gVariableCacheCount);
  FreeVariableCacheArray(&gMfgDefaultsCache, gVariableCacheCount);
  FreePoolAndNull(&SavedLanguageCopy);
  SavedLanguageSize = 0;
}

static VOID EmptyEntry(VARIABLE_CACHE_ENTRY *Entry) {
  FreePoolAndNull(&Entry->Buffer);
  Entry->Size = 0;
}

/**
  Overlays a defaults entry with the variable's data in a store.  The two
  passwords of the engine store (its bytes 0-79) never come from a store:
  they keep the entry's bytes, or zeros where the entry has none.  A longer
  entry keeps its tail; a shorter one is replaced.  A variable that the
  store does not hold, or cannot give, leaves the entry alone.
**/
VOID ApplyStoreDefault(UINT32 Index, const NVAR_STORE_READER *Reader, VARIABLE_CACHE_ENTRY *Entry) {
  VARIABLE_INFO *Variable = TableVariable(Index);
  if (Variable == NULL || Variable->Name[0] == 0) {
    return;
  }
  // One look-up gives the size and the bytes.
  UINTN NameLength;
  UINTN Size;
  UINT8 *Record = FindNvarVariable(Variable->Name, &Variable->Guid, &NameLength, Reader);
  const UINT8 *Stored = Record != NULL ? GetNvarData(Record, NameLength, &Size, Reader) : NULL;
  if (Stored == NULL || Size == 0) {
    return;
  }
  UINT8 *Data = (UINT8 *)DxeAllocatePool(Size);
  if (Data == NULL) {
    return;
  }
  CopyMem(Data, Stored, Size);
  if (Index == VARIABLE_INDEX_ENGINE_STORE) {
    for (UINTN Byte = 0; Byte < Size && Byte < ENGINE_STORE_PASSWORD_BYTES; Byte++) {
      Data[Byte] = (Entry->Buffer != NULL && Byte < Entry->Size) ? Entry->Buffer[Byte] : 0;
    }
  }
  if (Entry->Size < Size) {
    DxeFreePool(Entry->Buffer);
    Entry->Buffer = Data;
    Entry->Size = Size;
    return;
  }
  CopyMem(Entry->Buffer, Data, Size);
  DxeFreePool(Data);
}

// Overlays every variable's entry of Cache with the store image in the
// variable Name of the defaults namespace, read once into an index; answers
// how the image read (see StdDefaultsStatus).
static EFI_STATUS ApplyDefaultsImage(const CHAR16 *Name, VARIABLE_CACHE_ENTRY *Cache) {
  UINTN Size = 0;
  UINT8 *Image = (UINT8 *)GetVariableAlloc(Name, &gDefaultsVariableGuid, NULL, &Size);
  EFI_STATUS Status = EFI_NOT_FOUND;
  if (Image != NULL && Size != 0) {
    NVAR_STORE_READER Reader;
    InitNvarStoreReader(&Reader, Image, Size, 0);
    Status = CheckNvarStore(&Reader);
    IndexNvarStore(&Reader);
    for (UINTN Index = 0; Index < TableVariableCount(); Index++) {
      ApplyStoreDefault((UINT32)Index, &Reader, &Cache[Index]);
    }
    FreeNvarStoreIndex(&Reader);
  }
  DxeFreePool(Image);
  return Status;
}

static VOID WriteFormDefaults(CONTROL_INFO *Control, VOID *Context) {
  UINT32 Offset;
  WriteControlFormDefaults(Control, &Offset);
}

/**
  Fills both defaults caches in three layers: a copy of every variable as
  stored; the manufacturing and standard default of every control of every
  page (with the page as the engine's current page, which name/value
  questions need); then the StdDefaults and MfgDefaults images (a damaged
  image gives what it can, and its status in StdDefaultsStatus or
  MfgDefaultsStatus).  The language, boot order and legacy order take no
  form defaults.

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES when the arrays cannot be made.
**/
EFI_STATUS FillDefaultCaches(VOID) {
  EFI_STATUS Status = AllocateDefaultsCaches();
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINTN Count = TableVariableCount();
  for (UINTN Index = 0; Index < Count; Index++) {
    VARIABLE_CACHE_ENTRY *Standard = &gStdDefaultsCache[Index];
    Standard->Buffer = (UINT8 *)ReadVariableByIndex((UINT32)Index, &Standard->Size);
    if (Standard->Size == 0) {
      continue;
    }
    if (Standard->Buffer == NULL) {
      Standard->Buffer = (UINT8 *)DxeAllocateZeroPool((UINTN)Standard->Size);
    }
    VARIABLE_CACHE_ENTRY *Manufacturing = &gMfgDefaultsCache[Index];
    Manufacturing->Buffer = (UINT8 *)DxeAllocatePool((UINTN)Standard->Size);
    if (Standard->Buffer == NULL || Manufacturing->Buffer == NULL) {
      EmptyEntry(Standard);
      EmptyEntry(Manufacturing);
      continue;
    }
    CopyMem(Manufacturing->Buffer, Standard->Buffer, (UINTN)Standard->Size);
    Manufacturing->Size = Standard->Size;
  }

  ReserveFormDefaults();
  VisitLiveControls(WriteFormDefaults, NULL);

  StdDefaultsStatus = ApplyDefaultsImage(u"StdDefaults", gStdDefaultsCache);
  MfgDefaultsStatus = ApplyDefaultsImage(u"MfgDefaults", gMfgDefaultsCache);
  return EFI_SUCCESS;
}

// The u16 list of a variable as a cache entry (empty when absent).
static VOID TakeVariable(VARIABLE_CACHE_ENTRY *Entry, const CHAR16 *Name, const EFI_GUID *Guid) {
  UINTN Size = 0;
  UINT8 *Data = (UINT8 *)GetVariableAlloc(Name, Guid, NULL, &Size);
  if (Data == NULL) {
    return;
  }
  EmptyEntry(Entry);
  Entry->Buffer = Data;
  Entry->Size = Size;
}

/**
  Loads the defaults caches for a session: FillDefaultCaches; the order
  lists are emptied in both caches (the manufacturing cache keeps none);
  the language is kept as the saved language copy; the standard cache takes
  DefaultBootOrder, DefaultDriverOrder and the default legacy groups that
  fit the current order; then HOOK_DEFAULT_ORDERS_LOADED runs, also after a
  failure.

  @return FillDefaultCaches's status.
**/
EFI_STATUS LoadDefaultCaches(VOID) {
  EFI_STATUS Status = FillDefaultCaches();
  UINTN Count = gVariableCacheCount;
  const UINT32 Orders[] = {VARIABLE_INDEX_BOOT_ORDER, VARIABLE_INDEX_LEGACY_DEV_ORDER, VARIABLE_INDEX_DRIVER_ORDER};
  for (UINT32 Index : Orders) {
    if (gStdDefaultsCache != NULL && Index < Count) {
      EmptyEntry(&gStdDefaultsCache[Index]);
    }
    if (gMfgDefaultsCache != NULL && Index < Count) {
      EmptyEntry(&gMfgDefaultsCache[Index]);
    }
  }
  FreePoolAndNull(&SavedLanguageCopy);
  SavedLanguageCopy = (UINT8 *)ReadVariableByIndex(VARIABLE_INDEX_LANGUAGE, &SavedLanguageSize);
  if (SavedLanguageCopy == NULL) {
    SavedLanguageSize = 0;
  }
  if (gStdDefaultsCache != NULL && Count > VARIABLE_INDEX_DRIVER_ORDER) {
    TakeVariable(&gStdDefaultsCache[VARIABLE_INDEX_BOOT_ORDER], u"DefaultBootOrder", &gDefaultBootOrderGuid);
    TakeVariable(&gStdDefaultsCache[VARIABLE_INDEX_DRIVER_ORDER], u"DefaultDriverOrder", &gDefaultDriverOrderGuid);
    UINTN Size = 0;
    UINT8 *Default = (UINT8 *)GetVariableAlloc(u"DefaultLegacyDevOrder", &gDefaultLegacyDevOrderGuid, NULL, &Size);
    if (Default != NULL) {
      VARIABLE_CACHE_ENTRY *Entry = &gStdDefaultsCache[VARIABLE_INDEX_LEGACY_DEV_ORDER];
      Entry->Buffer = FilterDefaultLegacyDevOrder(Default, Size);
      Entry->Size = Entry->Buffer != NULL ? Size : 0;
      DxeFreePool(Default);
    }
  }
  CallHook(HOOK_DEFAULT_ORDERS_LOADED, EmptyHook);
  return Status;
}

// TRUE when the first device of the group is on USB; FALSE for a group
// without devices or whose first index is outside the BBS table.
static BOOLEAN GroupStartsOnUsb(const UINT8 *Order, UINT64 Group, UINT16 Count, const BBS_TABLE *Table,
                                UINT16 BbsCount, BOOLEAN *Known) {
  *Known = FALSE;
  if (Count == 0) {
    return FALSE;
  }
  UINT16 Index = GetLegacyIndex(Order, Group, 0) & 0xFF;
  if (Index >= BbsCount) {
    return FALSE;
  }
  *Known = TRUE;
  EFI_DEVICE_PATH_PROTOCOL *Path = NULL;
  EFI_HANDLE Handle = BbsEntryHandle(&Table[Index]);
  if (Handle == NULL || EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiDevicePathProtocolGuid, (VOID **)&Path))) {
    return FALSE;
  }
  return IsUsbDevicePath(Path);
}

/**
  Picks, for every group of the current LegacyDevOrder in its order, the
  first default group of the same BBS type (for hard disks also on the same
  side of USB), and joins them.  When the joined groups do not fill Size
  bytes exactly, the answer is a copy of the current order.

  @return a new buffer of Size bytes; NULL without the Legacy BIOS or the
          current order, when the current order's size is not Size, or when
          a group of either image is corrupt.
**/
UINT8 *FilterDefaultLegacyDevOrder(const UINT8 *Default, UINT64 Size) {
  BBS_TABLE *Table;
  UINT16 BbsCount;
  if (Default == NULL || Size == 0 || EFI_ERROR(GetBbsTable(&Table, &BbsCount))) {
    return NULL;
  }
  UINTN CurrentSize = 0;
  UINT8 *Current = (UINT8 *)GetVariableAlloc(u"LegacyDevOrder", &gLegacyDevOrderGuid, NULL, &CurrentSize);
  UINT8 *Result = (Current != NULL && CurrentSize == Size) ? (UINT8 *)DxeAllocateZeroPool((UINTN)Size) : NULL;
  if (Result == NULL) {
    DxeFreePool(Current);
    return NULL;
  }
  UINT64 Used = 0;
  BOOLEAN Fits = TRUE;
  for (UINT64 Group = 0; Group < Size;) {
    UINT32 Type;
    UINT16 Count;
    if (!ReadLegacyGroup(Current, Size, Group, &Type, &Count)) {
      Used = Size + 1;  // a corrupt current order
      break;
    }
    BOOLEAN UsbKnown;
    BOOLEAN Usb = GroupStartsOnUsb(Current, Group, Count, Table, BbsCount, &UsbKnown);
    for (UINT64 Candidate = 0; Candidate < Size;) {
      UINT32 DefaultType;
      UINT16 DefaultCount;
      if (!ReadLegacyGroup(Default, Size, Candidate, &DefaultType, &DefaultCount)) {
        FreePoolAndNull(&Result);
        break;
      }
      UINT64 CandidateSize = LegacyGroupSize(DefaultCount);
      BOOLEAN Match = DefaultType == Type;
      if (Match && Type == BBS_TYPE_HARDDRIVE) {
        BOOLEAN DefaultKnown;
        BOOLEAN DefaultUsb = GroupStartsOnUsb(Default, Candidate, DefaultCount, Table, BbsCount, &DefaultKnown);
        Match = UsbKnown && DefaultKnown && Usb == DefaultUsb;
      }
      if (Match) {
        if (Used + CandidateSize > Size) {
          Fits = FALSE;
        } else {
          CopyMem(Result + Used, Default + Candidate, (UINTN)CandidateSize);
          Used += CandidateSize;
        }
        break;
      }
      Candidate += CandidateSize;
    }
    if (Result == NULL || !Fits) {
      break;
    }
    Group += LegacyGroupSize(Count);
  }
  if (Result != NULL && Used == Size + 1) {
    FreePoolAndNull(&Result);
  } else if (Result != NULL && (!Fits || Used != Size)) {
    CopyMem(Result, Current, (UINTN)Size);
  }
  DxeFreePool(Current);
  return Result;
}
