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

BOOT_OPTION_RECORD *FindBootManagerEntry(UINTN N, BOOLEAN InBootOrder, UINT16 *Device) {
  UINTN Count = (UINTN)gBootOptions.Count;
  UINT16 *Order = NULL;
  if (InBootOrder) {
    Order = GetBootManagerOrder(&Count);
  }
  BOOT_OPTION_RECORD *Found = NULL;
  UINTN First = 0;
  for (UINTN Index = 0; Index < Count && Found == NULL; Index++) {
    BOOT_OPTION_RECORD *Record = InBootOrder ? FindBootOption(Order[Index]) : &gBootOptions.Records[Index];
    if (Record == NULL) {
      break;
    }
    UINTN Entries = EntryCount(Record);
    if (N < First + Entries) {
      Found = Record;
      *Device = (UINT16)(N - First);
    }
    First += Entries;
  }
  DxeFreePool(Order);
  return Found;
}

const CHAR16 *GetBootEntryName(UINTN N, BOOLEAN InBootOrder) {
  UINT16 Device = 0;
  BOOT_OPTION_RECORD *Record = FindBootManagerEntry(N, InBootOrder, &Device);
  if (Record == NULL || IsHiddenOption(Record)) {
    return NULL;
  }
  if (IsLegacyBootOption(Record)) {
    return Record->LegacyDevices != NULL ? Record->LegacyDevices[Device].Name : NULL;
  }
  return Record->Description;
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
