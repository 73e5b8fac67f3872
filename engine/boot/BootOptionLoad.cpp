// Loading the boot and driver option records from NVRAM, and the
// normalisation of BootOrder and DriverOrder that follows.
#include "engine/boot/BootOptions.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/BootFlow.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"

#define OPTION_ARRAY_GROWTH 10
#define VARIABLE_NAME_FIRST_SIZE 80
// Name sizes in bytes, terminator included.
#define BOOT_NAME_SIZE 18
#define DRIVER_NAME_SIZE 22

static const UINT32 mOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

/**
  Walks the variable names with GetNextVariableName: the name buffer starts
  at 80 bytes and grows to the size the call reports.

  @return EFI_SUCCESS after the last name; EFI_OUT_OF_RESOURCES; another
          failure of the service.
**/
EFI_STATUS ForEachVariableName(VARIABLE_NAME_VISITOR Visit, VOID *Context) {
  UINTN BufferSize = VARIABLE_NAME_FIRST_SIZE;
  CHAR16 *Name = (CHAR16 *)DxeAllocateZeroPool(BufferSize);
  if (Name == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_GUID Guid;
  ZeroMem(&Guid, sizeof(Guid));
  EFI_STATUS Status;
  for (;;) {
    UINTN NameSize = BufferSize;
    Status = gRT->GetNextVariableName(&NameSize, Name, &Guid);
    if (Status == EFI_BUFFER_TOO_SMALL) {
      CHAR16 *Larger = NameSize > BufferSize ? (CHAR16 *)ReallocateZeroPool(Name, BufferSize, NameSize) : NULL;
      if (Larger == NULL) {
        Status = EFI_OUT_OF_RESOURCES;
        break;
      }
      Name = Larger;
      BufferSize = NameSize;
      continue;
    }
    if (EFI_ERROR(Status)) {
      break;
    }
    Visit(Name, &Guid, Context);
  }
  DxeFreePool(Name);
  return Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
}

static INTN HexDigit(CHAR16 Char) {
  if (Char >= u'0' && Char <= u'9') return Char - u'0';
  if (Char >= u'a' && Char <= u'f') return Char - u'a' + 10;
  if (Char >= u'A' && Char <= u'F') return Char - u'A' + 10;
  return -1;
}

// The number of the four hex digits at Digits (the caller matched them).
static UINT16 OptionNumberOf(const CHAR16 *Digits) {
  UINT16 Number = 0;
  for (UINTN Index = 0; Index < 4; Index++) {
    Number = (UINT16)(Number << 4 | (UINT16)HexDigit(Digits[Index]));
  }
  return Number;
}

static EFI_STATUS GrowOptionArray(BOOT_OPTION_ARRAY *Array) {
  if (Array->Count < Array->Capacity) {
    return EFI_SUCCESS;
  }
  BOOT_OPTION_RECORD *Grown = (BOOT_OPTION_RECORD *)ReallocateZeroPool(
      Array->Records, (UINTN)(Array->Capacity * sizeof(BOOT_OPTION_RECORD)),
      (UINTN)((Array->Capacity + OPTION_ARRAY_GROWTH) * sizeof(BOOT_OPTION_RECORD)));
  if (Grown == NULL) {
    return EFI_UNSUPPORTED;
  }
  Array->Records = Grown;
  Array->Capacity += OPTION_ARRAY_GROWTH;
  return EFI_SUCCESS;
}

static VOID ShrinkOptionArray(BOOT_OPTION_ARRAY *Array) {
  if (Array->Count == 0) {
    FreeBootOptionArray(Array);
    return;
  }
  if (Array->Count < Array->Capacity) {
    BOOT_OPTION_RECORD *Shrunk = (BOOT_OPTION_RECORD *)ReallocateZeroPool(
        Array->Records, (UINTN)(Array->Capacity * sizeof(BOOT_OPTION_RECORD)),
        (UINTN)(Array->Count * sizeof(BOOT_OPTION_RECORD)));
    if (Shrunk != NULL) {
      Array->Records = Shrunk;
      Array->Capacity = Array->Count;
    }
  }
  IndexBootOptionArray(Array);
}

// Removes trailing blanks, then appends Suffix; the description is
// reallocated to hold both.
static VOID AppendSizeSuffix(BOOT_OPTION_RECORD *Record, const CHAR16 *Suffix) {
  UINTN Length = StrLen(Record->Description);
  while (Length > 0 && Record->Description[Length - 1] == u' ') {
    Length--;
  }
  UINTN SuffixLength = StrLen(Suffix);
  CHAR16 *Joined = (CHAR16 *)DxeAllocateZeroPool((Length + SuffixLength + 1) * sizeof(CHAR16));
  if (Joined == NULL) {
    return;
  }
  CopyMem(Joined, Record->Description, Length * sizeof(CHAR16));
  CopyMem(Joined + Length, Suffix, SuffixLength * sizeof(CHAR16));
  DxeFreePool(Record->Description);
  Record->Description = Joined;
}

/**
  Appends the record of one load option read whole.

  @return EFI_SUCCESS; EFI_INVALID_PARAMETER for a malformed option (not
          added); EFI_UNSUPPORTED when the array cannot grow;
          EFI_OUT_OF_RESOURCES for the record's copies.
**/
static EFI_STATUS AppendOptionRecord(BOOT_OPTION_ARRAY *Array, UINT16 Number, const UINT8 *Data, UINTN Size,
                                     BOOLEAN BootOption) {
  LOAD_OPTION_VIEW View;
  EFI_STATUS Status = ParseLoadOption(Data, Size, &View);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Status = GrowOptionArray(Array);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  BOOT_OPTION_RECORD *Record = &Array->Records[Array->Count];
  ZeroMem(Record, sizeof(*Record));
  Record->OptionNumber = Number;
  Record->Attributes = View.Attributes;
  Record->Description = (CHAR16 *)DxeAllocateZeroPool(View.DescriptionSize);
  Record->FilePath = (EFI_DEVICE_PATH_PROTOCOL *)DxeAllocatePool(View.FilePathSize);
  Record->FilePathSize = View.FilePathSize;
  if (View.OptionalDataSize != 0) {
    Record->OptionalData = (UINT8 *)DxeAllocatePool(View.OptionalDataSize);
    Record->OptionalDataSize = View.OptionalDataSize;
  }
  if (Record->Description == NULL || Record->FilePath == NULL ||
      (Record->OptionalDataSize != 0 && Record->OptionalData == NULL)) {
    DxeFreePool(Record->Description);
    DxeFreePool(Record->FilePath);
    DxeFreePool(Record->OptionalData);
    ZeroMem(Record, sizeof(*Record));
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Record->Description, View.Description, View.DescriptionSize);
  CopyMem(Record->FilePath, View.FilePath, View.FilePathSize);
  if (Record->OptionalData != NULL) {
    CopyMem(Record->OptionalData, View.OptionalData, View.OptionalDataSize);
  }
  Array->Count++;
  if (BootOption) {
    CHAR16 *Suffix = FindDeviceSizeText(Record->FilePath);
    if (Suffix != NULL) {
      AppendSizeSuffix(Record, Suffix);
      DxeFreePool(Suffix);
    }
  }
  return EFI_SUCCESS;
}

struct OPTION_NAME_SCAN {
  EFI_UNICODE_COLLATION_PROTOCOL *Collation;
  UINT8 *SeenBoot;    // a bit per option number, so that a number
  UINT8 *SeenDriver;  // named twice (in two cases) loads once
  EFI_STATUS Status;
};

static BOOLEAN FirstSighting(UINT8 *Seen, UINT16 Number) {
  UINT8 Bit = (UINT8)(1U << (Number & 7));
  if ((Seen[Number >> 3] & Bit) != 0) {
    return FALSE;
  }
  Seen[Number >> 3] |= Bit;
  return TRUE;
}

// Reads and appends the option Name (Number) into Array.
static VOID LoadNamedOption(OPTION_NAME_SCAN *Scan, BOOT_OPTION_ARRAY *Array, const CHAR16 *Name, UINT16 Number,
                            BOOLEAN BootOption) {
  UINTN Size = 0;
  UINT8 *Data = (UINT8 *)GetVariableAlloc(Name, &gEfiGlobalVariableGuid, NULL, &Size);
  if (Data == NULL) {
    return;
  }
  EFI_STATUS Status = AppendOptionRecord(Array, Number, Data, Size, BootOption);
  DxeFreePool(Data);
  if (Status == EFI_UNSUPPORTED) {
    Scan->Status = Status;
  }
}

/**
  One variable name: a global Boot####, Driver#### or Key#### (digits of
  either case) is loaded; names under other GUIDs are not the options.
**/
static VOID VisitOptionName(const CHAR16 *Name, const EFI_GUID *Guid, VOID *Context) {
  OPTION_NAME_SCAN *Scan = (OPTION_NAME_SCAN *)Context;
  if (EFI_ERROR(Scan->Status) || DxeCompareMem(Guid, &gEfiGlobalVariableGuid, sizeof(EFI_GUID)) != 0) {
    return;
  }
  EFI_UNICODE_COLLATION_PROTOCOL *Collation = Scan->Collation;
  UINTN Size = StrSize(Name);
  if (Size == BOOT_NAME_SIZE || Size == DRIVER_NAME_SIZE) {
    if (Collation->MetaiMatch(Collation, (CHAR16 *)Name, (CHAR16 *)u"boot[0-9a-f][0-9a-f][0-9a-f][0-9a-f]")) {
      UINT16 Number = OptionNumberOf(Name + 4);
      if (FirstSighting(Scan->SeenBoot, Number)) {
        LoadNamedOption(Scan, &gBootOptions, Name, Number, TRUE);
      }
    } else if (Collation->MetaiMatch(Collation, (CHAR16 *)Name,
                                     (CHAR16 *)u"Driver[0-9a-f][0-9a-f][0-9a-f][0-9a-f]")) {
      UINT16 Number = OptionNumberOf(Name + 6);
      if (FirstSighting(Scan->SeenDriver, Number)) {
        LoadNamedOption(Scan, &gDriverOptions, Name, Number, FALSE);
      }
    }
  } else if (Size == 16 &&
             Collation->MetaiMatch(Collation, (CHAR16 *)Name, (CHAR16 *)u"Key[0-9a-f][0-9a-f][0-9a-f][0-9a-f]")) {
    LoadKeyOption(Name);
  }
}

// BootFlow 7: only the first entry of the cached BootOrder is loaded.
static BOOLEAN SingleOptionMode(VOID) {
  UINT32 Flow = 0;
  UINTN Size = sizeof(Flow);
  return !EFI_ERROR(gRT->GetVariable(u"BootFlow", &gBootFlowVariableGuid, NULL, &Size, &Flow)) &&
                 Size == sizeof(Flow) && Flow == BOOT_FLOW_STOP
             ? TRUE
             : FALSE;
}

static VOID LoadFirstOrderedOption(OPTION_NAME_SCAN *Scan) {
  UINT64 Size = 0;
  UINT16 *Order = (UINT16 *)ReadCachedOrderVariable(VARIABLE_INDEX_BOOT_ORDER, u"BootOrder", &gEfiGlobalVariableGuid,
                                                    &Size);
  if (Order != NULL && Size >= sizeof(UINT16)) {
    UINT16 First;
    CopyMem(&First, Order, sizeof(First));
    CHAR16 Name[9];
    UnicodeSPrint(Name, ARRAY_SIZE(Name), u"Boot%04X", (UINTN)First);
    LoadNamedOption(Scan, &gBootOptions, Name, First, TRUE);
  }
  DxeFreePool(Order);
}

/**
  Builds the boot and driver records and the hot-key list from NVRAM (see
  the header), computes the markers and, outside single-option mode,
  normalises both order variables.

  @return EFI_SUCCESS; the collation protocol's absence (nothing loaded);
          EFI_UNSUPPORTED when an array could not grow (the records loaded
          so far stay); EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS LoadBootOptions(VOID) {
  FreeBootOptionArray(&gBootOptions);
  FreeBootOptionArray(&gDriverOptions);
  DisabledOptionMarker = 0xFFFF;
  DisabledDriverMarker = 0xFFFF;
  FreeKeyOptions();
  OPTION_NAME_SCAN Scan;
  Scan.Status = LocateUnicodeCollation(&Scan.Collation);
  if (EFI_ERROR(Scan.Status)) {
    return Scan.Status;
  }
  Scan.SeenBoot = (UINT8 *)DxeAllocateZeroPool(2 * 0x10000 / 8);
  if (Scan.SeenBoot == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Scan.SeenDriver = Scan.SeenBoot + 0x10000 / 8;
  BOOLEAN Single = SingleOptionMode();
  EFI_STATUS Status = EFI_SUCCESS;
  if (Single) {
    LoadFirstOrderedOption(&Scan);
  } else {
    Status = ForEachVariableName(VisitOptionName, &Scan);
  }
  DxeFreePool(Scan.SeenBoot);
  if (Scan.Status == EFI_UNSUPPORTED) {
    IndexBootOptionArray(&gBootOptions);
    IndexBootOptionArray(&gDriverOptions);
    ComputeDisabledMarkers();
    return EFI_UNSUPPORTED;
  }
  ShrinkOptionArray(&gBootOptions);
  ShrinkOptionArray(&gDriverOptions);
  ShrinkKeyOptions();
  ComputeDisabledMarkers();
  if (!Single) {
    NormalizeBootOrder();
    NormalizeDriverOrder();
  }
  return EFI_ERROR(Status) ? Status : EFI_SUCCESS;
}

// ---- Normalisation ----------------------------------------------------------------------

/**
  Hidden options behind the visible ones: each hidden entry (but the last)
  swaps with the first visible entry behind it.  The entries between the
  two are hidden, so the search for the next visible entry never goes back.
**/
VOID MoveHiddenOptionsLast(const BOOT_OPTION_ARRAY *Array, UINT16 *Order, UINTN Count) {
  UINTN Visible = 0;
  for (UINTN Index = 0; Index + 1 < Count; Index++) {
    if (!IsHiddenOption(FindOptionRecord(Array, Order[Index]))) {
      continue;
    }
    if (Visible <= Index) {
      Visible = Index + 1;
    }
    while (Visible < Count && IsHiddenOption(FindOptionRecord(Array, Order[Visible]))) {
      Visible++;
    }
    if (Visible == Count) {
      break;
    }
    UINT16 Swap = Order[Index];
    Order[Index] = Order[Visible];
    Order[Visible] = Swap;
  }
}

/**
  The normalised order of an array: the stored order's active options (each
  once), the other active records, then the inactive ones, all in array
  order; hidden options moved last.  A new pool list of one number per
  record, NULL without records or memory.
**/
static UINT16 *BuildNormalOrder(const BOOT_OPTION_ARRAY *Array, const CHAR16 *OrderName) {
  UINTN Count = (UINTN)Array->Count;
  if (Count == 0) {
    return NULL;
  }
  UINT16 *Order = (UINT16 *)DxeAllocateZeroPool(Count * sizeof(UINT16));
  UINT8 *Placed = (UINT8 *)DxeAllocateZeroPool(Count);
  if (Order == NULL || Placed == NULL) {
    DxeFreePool(Order);
    DxeFreePool(Placed);
    return NULL;
  }
  UINTN Filled = 0;
  UINTN StoredSize = 0;
  UINT16 *Stored = (UINT16 *)GetVariableAlloc(OrderName, &gEfiGlobalVariableGuid, NULL, &StoredSize);
  for (UINTN Index = 0; Stored != NULL && Index < StoredSize / sizeof(UINT16); Index++) {
    UINT16 Number;
    CopyMem(&Number, (UINT8 *)Stored + Index * sizeof(UINT16), sizeof(Number));
    BOOT_OPTION_RECORD *Record = FindOptionRecord(Array, Number);
    if (Record == NULL || (Record->Attributes & LOAD_OPTION_ACTIVE) == 0) {
      continue;
    }
    UINTN Position = (UINTN)(Record - Array->Records);
    if (!Placed[Position]) {
      Placed[Position] = 1;
      Order[Filled++] = Number;
    }
  }
  DxeFreePool(Stored);
  for (UINTN Pass = 0; Pass < 2; Pass++) {
    for (UINTN Index = 0; Index < Count; Index++) {
      BOOLEAN Active = (Array->Records[Index].Attributes & LOAD_OPTION_ACTIVE) != 0 ? TRUE : FALSE;
      if (!Placed[Index] && Active == (Pass == 0)) {
        Placed[Index] = 1;
        Order[Filled++] = Array->Records[Index].OptionNumber;
      }
    }
  }
  DxeFreePool(Placed);
  MoveHiddenOptionsLast(Array, Order, Count);
  return Order;
}

static VOID WriteCount(const CHAR16 *Name, const EFI_GUID *Guid, UINT16 Value) {
  gRT->SetVariable(Name, Guid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(Value), &Value);
}

// The order variable from the records (one number each; deleted without
// records).  A list that cannot be made leaves the variable as it is.
static VOID WriteNormalOrder(const BOOT_OPTION_ARRAY *Array, const CHAR16 *OrderName) {
  UINT16 *Order = BuildNormalOrder(Array, OrderName);
  if (Order != NULL || Array->Count == 0) {
    gRT->SetVariable(OrderName, &gEfiGlobalVariableGuid, mOrderAttributes,
                     (UINTN)(Order != NULL ? Array->Count * sizeof(UINT16) : 0), Order);
  }
  DxeFreePool(Order);
}

/**
  BootOrder from the records, then the legacy device order, which may
  rewrite it, the cached BootOrder and LegacyDevOrder, and the counts
  BootManager and BootNowCount.
**/
VOID NormalizeBootOrder(VOID) {
  WriteNormalOrder(&gBootOptions, u"BootOrder");
  BuildLegacyDevOrder();
  ReloadCachedVariable(VARIABLE_INDEX_BOOT_ORDER);
  ReloadCachedVariable(VARIABLE_INDEX_LEGACY_DEV_ORDER);
  WriteCount(u"BootManager", &gBootManagerVariableGuid, (UINT16)gBootOptions.Count);
  WriteCount(u"BootNowCount", &gBootNowCountVariableGuid, CountBootManagerEntries());
}

// DriverOrder likewise, with DriverManager and the cached DriverOrder.
VOID NormalizeDriverOrder(VOID) {
  WriteNormalOrder(&gDriverOptions, u"DriverOrder");
  WriteCount(u"DriverManager", &gDriverManagerVariableGuid, (UINT16)gDriverOptions.Count);
  ReloadCachedVariable(VARIABLE_INDEX_DRIVER_ORDER);
}
