// The boot-manager entries over the boot records: the list the boot menus
// and the setup's boot-override items show.  A UEFI option is one entry; a
// legacy option is one entry per device of its group.
#include "engine/boot/BootOptions.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"

const CHAR16 *GetBootOptionName(BOOT_OPTION_RECORD *Record) {
  if (Record == NULL) {
    return NULL;
  }
  return IsLegacyBootOption(Record) ? GetLegacyGroupName(Record) : Record->Description;
}

static UINT16 EntryCount(const BOOT_OPTION_RECORD *Record) {
  return IsLegacyBootOption(Record) ? Record->LegacyDeviceCount : 1;
}

UINT16 CountBootManagerEntries(VOID) {
  UINT32 Count = 0;
  for (UINT64 Index = 0; Index < gBootOptions.Count; Index++) {
    Count += EntryCount(&gBootOptions.Records[Index]);
  }
  return Count > 0xFFFF ? 0xFFFF : (UINT16)Count;
}

/**
  A copy of the cached order variable Index (NVRAM's when the cache holds
  none).  The caller frees it.
**/
VOID *ReadCachedOrderVariable(UINT32 Index, const CHAR16 *Name, const EFI_GUID *Guid, UINT64 *Size) {
  *Size = 0;
  VOID *Copy = GetCachedVariableCopy(Index, Size);
  if (Copy != NULL) {
    return Copy;
  }
  UINTN Stored = 0;
  Copy = GetVariableAlloc(Name, Guid, NULL, &Stored);
  *Size = Copy != NULL ? Stored : 0;
  return Copy;
}

UINT16 *GetBootManagerOrder(UINTN *Count) {
  UINT64 Size = 0;
  UINT16 *Order = (UINT16 *)ReadCachedOrderVariable(VARIABLE_INDEX_BOOT_ORDER, u"BootOrder", &gEfiGlobalVariableGuid,
                                                    &Size);
  *Count = (UINTN)(Size / sizeof(UINT16));
  if (Order == NULL || *Count == 0) {
    DxeFreePool(Order);
    *Count = 0;
    return NULL;
  }
  UINTN FirstMarker = *Count;
  for (UINTN Index = 0; Index < *Count && FirstMarker == *Count; Index++) {
    FirstMarker = Order[Index] == DisabledOptionMarker ? Index : *Count;
  }
  UINT8 *Listed = FirstMarker < *Count ? (UINT8 *)DxeAllocateZeroPool((UINTN)gBootOptions.Count + 1) : NULL;
  if (Listed == NULL) {
    return Order;
  }
  for (UINTN Index = 0; Index < *Count; Index++) {
    BOOT_OPTION_RECORD *Record = FindBootOption(Order[Index]);
    if (Record != NULL && Order[Index] != DisabledOptionMarker) {
      Listed[Record - gBootOptions.Records] = 1;
    }
  }
  UINTN Write = FirstMarker;
  for (UINT64 Index = 0; Index < gBootOptions.Count && Write < *Count; Index++) {
    if (!Listed[Index]) {
      Order[Write++] = gBootOptions.Records[Index].OptionNumber;
    }
  }
  DxeFreePool(Listed);
  return Order;
}

// The records in array order, or in the boot-manager order up to the first
// number without a record.
struct ENTRY_WALK {
  BOOLEAN InBootOrder;
  UINT16 *Order;
  UINTN Count;
  UINTN Next;
};

static VOID BeginEntryWalk(ENTRY_WALK *Walk, BOOLEAN InBootOrder) {
  Walk->InBootOrder = InBootOrder;
  Walk->Order = NULL;
  Walk->Count = (UINTN)gBootOptions.Count;
  Walk->Next = 0;
  if (InBootOrder) {
    Walk->Order = GetBootManagerOrder(&Walk->Count);
  }
}

static BOOT_OPTION_RECORD *NextEntryRecord(ENTRY_WALK *Walk) {
  if (Walk->Next >= Walk->Count) {
    return NULL;
  }
  UINTN Index = Walk->Next++;
  return Walk->InBootOrder ? FindBootOption(Walk->Order[Index]) : &gBootOptions.Records[Index];
}

static const CHAR16 *EntryName(const BOOT_OPTION_RECORD *Record, UINT16 Device) {
  if (IsHiddenOption(Record)) {
    return NULL;
  }
  if (IsLegacyBootOption(Record)) {
    return Record->LegacyDevices != NULL ? Record->LegacyDevices[Device].Name : NULL;
  }
  return Record->Description;
}

BOOT_OPTION_RECORD *FindBootManagerEntry(UINTN N, BOOLEAN InBootOrder, UINT16 *Device) {
  ENTRY_WALK Walk;
  BeginEntryWalk(&Walk, InBootOrder);
  BOOT_OPTION_RECORD *Found = NULL;
  UINTN First = 0;
  for (BOOT_OPTION_RECORD *Record = NextEntryRecord(&Walk); Record != NULL && Found == NULL;
       Record = NextEntryRecord(&Walk)) {
    UINTN Entries = EntryCount(Record);
    if (N < First + Entries) {
      Found = Record;
      *Device = (UINT16)(N - First);
    }
    First += Entries;
  }
  DxeFreePool(Walk.Order);
  return Found;
}

const CHAR16 *GetBootEntryName(UINTN N, BOOLEAN InBootOrder) {
  UINT16 Device = 0;
  BOOT_OPTION_RECORD *Record = FindBootManagerEntry(N, InBootOrder, &Device);
  return Record != NULL ? EntryName(Record, Device) : NULL;
}

VOID GetBootEntryNames(BOOLEAN InBootOrder, const CHAR16 **Names, UINTN Count) {
  ENTRY_WALK Walk;
  BeginEntryWalk(&Walk, InBootOrder);
  UINTN Filled = 0;
  for (BOOT_OPTION_RECORD *Record = NextEntryRecord(&Walk); Record != NULL && Filled < Count;
       Record = NextEntryRecord(&Walk)) {
    for (UINT16 Device = 0; Device < EntryCount(Record) && Filled < Count; Device++) {
      Names[Filled++] = EntryName(Record, Device);
    }
  }
  for (; Filled < Count; Filled++) {
    Names[Filled] = NULL;
  }
  DxeFreePool(Walk.Order);
}

/**
  A UEFI entry is disabled when its option is inactive; a legacy device
  also when its option's group in the cached LegacyDevOrder holds the marker
  at the device's place, or when that group cannot be read.
**/
BOOLEAN IsBootEntryDisabled(UINTN N, BOOLEAN InBootOrder) {
  UINT16 Device = 0;
  BOOT_OPTION_RECORD *Record = FindBootManagerEntry(N, InBootOrder, &Device);
  if (Record == NULL) {
    return FALSE;
  }
  if ((Record->Attributes & LOAD_OPTION_ACTIVE) == 0) {
    return TRUE;
  }
  if (!IsLegacyBootOption(Record)) {
    return FALSE;
  }
  UINT64 Size = 0;
  UINT8 *Order = (UINT8 *)ReadCachedOrderVariable(VARIABLE_INDEX_LEGACY_DEV_ORDER, u"LegacyDevOrder",
                                                  &gLegacyDevOrderGuid, &Size);
  UINT16 Count = 0;
  BOOLEAN Disabled = TRUE;
  if (ReadLegacyGroup(Order, Size, Record->LegacyGroupOffset, NULL, &Count) && Device < Count) {
    Disabled = GetLegacyIndex(Order, Record->LegacyGroupOffset, Device) == DisabledOptionMarker ? TRUE : FALSE;
  }
  DxeFreePool(Order);
  return Disabled;
}
