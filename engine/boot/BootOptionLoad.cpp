// Loading the boot option records from NVRAM.
//
// Minimal body until the boot-option loading lands: the records of the
// Boot#### options that BootOrder names, in its order, and BootNext's,
// with their legacy groups taken in turn from the stored LegacyDevOrder,
// and the hot keys.
// No name enumeration, Driver#### options, size suffixes, order
// normalisation or count variables yet.
#include "engine/boot/BootOptions.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "guid/EngineVariables.h"

// Appends the record of one EFI_LOAD_OPTION read whole: every length is
// checked against the variable before it is copied.
static EFI_STATUS AppendBootOption(UINT16 Number, const UINT8 *Data, UINTN Size) {
  if (Size < 6) {
    return EFI_UNSUPPORTED;
  }
  UINT32 Attributes = (UINT32)Data[0] | (UINT32)Data[1] << 8 | (UINT32)Data[2] << 16 | (UINT32)Data[3] << 24;
  UINTN PathLength = (UINTN)(Data[4] | Data[5] << 8);
  UINTN Description = 6;
  UINTN End = Description;
  while (End + 1 < Size && (Data[End] != 0 || Data[End + 1] != 0)) {
    End += 2;
  }
  if (End + 1 >= Size || PathLength < sizeof(EFI_DEVICE_PATH_PROTOCOL) || End + 2 + PathLength > Size) {
    return EFI_UNSUPPORTED;
  }
  UINTN DescriptionSize = End + 2 - Description;
  UINTN Path = End + 2;
  UINTN Optional = Path + PathLength;
  if (gBootOptions.Count == gBootOptions.Capacity) {
    BOOT_OPTION_RECORD *Grown = (BOOT_OPTION_RECORD *)ReallocateZeroPool(
        gBootOptions.Records, (UINTN)(gBootOptions.Capacity * sizeof(BOOT_OPTION_RECORD)),
        (UINTN)((gBootOptions.Capacity + 10) * sizeof(BOOT_OPTION_RECORD)));
    if (Grown == NULL) {
      return EFI_UNSUPPORTED;
    }
    gBootOptions.Records = Grown;
    gBootOptions.Capacity += 10;
  }
  BOOT_OPTION_RECORD *Record = &gBootOptions.Records[gBootOptions.Count];
  ZeroMem(Record, sizeof(*Record));
  Record->OptionNumber = Number;
  Record->Attributes = Attributes;
  Record->Description = (CHAR16 *)DxeAllocateZeroPool(DescriptionSize);
  Record->FilePath = (EFI_DEVICE_PATH_PROTOCOL *)DxeAllocatePool(PathLength);
  if (Size > Optional) {
    Record->OptionalData = (UINT8 *)DxeAllocatePool(Size - Optional);
    Record->OptionalDataSize = Size - Optional;
  }
  if (Record->Description == NULL || Record->FilePath == NULL ||
      (Record->OptionalDataSize != 0 && Record->OptionalData == NULL)) {
    DxeFreePool(Record->Description);
    DxeFreePool(Record->FilePath);
    DxeFreePool(Record->OptionalData);
    ZeroMem(Record, sizeof(*Record));
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Record->Description, Data + Description, DescriptionSize);
  CopyMem(Record->FilePath, Data + Path, PathLength);
  if (Record->OptionalData != NULL) {
    CopyMem(Record->OptionalData, Data + Optional, Size - Optional);
  }
  gBootOptions.Count++;
  return EFI_SUCCESS;
}

EFI_STATUS LoadBootOptions(VOID) {
  FreeBootOptionArray(&gBootOptions);
  FreeBootOptionArray(&gDriverOptions);
  UINTN OrderSize = 0;
  UINT16 *Order = (UINT16 *)GetVariableAlloc(u"BootOrder", &gEfiGlobalVariableGuid, NULL, &OrderSize);
  for (UINTN Index = 0; Order != NULL && Index < OrderSize / sizeof(UINT16); Index++) {
    if (FindBootOption(Order[Index]) != NULL) {
      continue;
    }
    CHAR16 Name[9];
    UnicodeSPrint(Name, sizeof(Name), u"Boot%04X", (UINT64)Order[Index]);
    UINTN Size = 0;
    UINT8 *Data = (UINT8 *)GetVariableAlloc(Name, &gEfiGlobalVariableGuid, NULL, &Size);
    if (Data != NULL) {
      AppendBootOption(Order[Index], Data, Size);
      DxeFreePool(Data);
    }
  }
  DxeFreePool(Order);
  // BootNext may name an option outside the order.
  UINTN NextSize = 0;
  UINT16 *Next = (UINT16 *)GetVariableAlloc(u"BootNext", &gEfiGlobalVariableGuid, NULL, &NextSize);
  if (Next != NULL && NextSize == sizeof(UINT16) && FindBootOption(*Next) == NULL) {
    CHAR16 Name[9];
    UnicodeSPrint(Name, sizeof(Name), u"Boot%04X", (UINT64)*Next);
    UINTN Size = 0;
    UINT8 *Data = (UINT8 *)GetVariableAlloc(Name, &gEfiGlobalVariableGuid, NULL, &Size);
    if (Data != NULL) {
      AppendBootOption(*Next, Data, Size);
      DxeFreePool(Data);
    }
  }
  DxeFreePool(Next);

  // Legacy options take the stored groups one after the other.
  UINTN LegacySize = 0;
  UINT8 *Legacy = (UINT8 *)GetVariableAlloc(u"LegacyDevOrder", &gLegacyDevOrderGuid, NULL, &LegacySize);
  UINT64 Group = 0;
  for (UINT64 Index = 0; Index < gBootOptions.Count; Index++) {
    BOOT_OPTION_RECORD *Record = &gBootOptions.Records[Index];
    UINT16 Count = 0;
    if (!IsLegacyBootOption(Record) || Legacy == NULL || !ReadLegacyGroup(Legacy, LegacySize, Group, NULL, &Count)) {
      continue;
    }
    Record->LegacyGroupOffset = Group;
    Record->LegacyDeviceCount = Count;
    Group += LegacyGroupSize(Count);
  }
  DxeFreePool(Legacy);
  ComputeDisabledMarkers();
  LoadKeyOptions();
  return EFI_SUCCESS;
}
