// The legacy device order: group reads, the edit of the current group, the
// default groups put in BootOrder order, and the Legacy BIOS look-ups.
#include "engine/boot/LegacyOrder.h"

#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"

BOOT_OPTION_RECORD *CurrentLegacyOption;

// Nodes of a device path looked at before the walk gives up.
#define DEVICE_PATH_NODE_LIMIT 64

BOOLEAN ReadLegacyGroup(const UINT8 *Order, UINT64 Size, UINT64 Offset, UINT32 *Type, UINT16 *Count) {
  if (Order == NULL || Offset > Size || Size - Offset < LEGACY_GROUP_HEADER_SIZE) {
    return FALSE;
  }
  UINT16 Length;
  CopyMem(&Length, Order + Offset + 4, sizeof(Length));
  if (Length < 2 || (Length & 1) != 0 || (UINT64)Length + 4 > Size - Offset) {
    return FALSE;
  }
  if (Type != NULL) {
    CopyMem(Type, Order + Offset, sizeof(*Type));
  }
  *Count = (UINT16)((Length - 2) / 2);
  return TRUE;
}

UINT16 GetLegacyIndex(const UINT8 *Order, UINT64 Offset, UINT64 Position) {
  UINT16 Value;
  CopyMem(&Value, Order + Offset + LEGACY_GROUP_HEADER_SIZE + 2 * Position, sizeof(Value));
  return Value;
}

VOID SetLegacyIndex(UINT8 *Order, UINT64 Offset, UINT64 Position, UINT16 Value) {
  CopyMem(Order + Offset + LEGACY_GROUP_HEADER_SIZE + 2 * Position, &Value, sizeof(Value));
}

// Located again on every call: the protocol may come and go while the
// driver lives.
EFI_STATUS LocateLegacyBios(EFI_LEGACY_BIOS_PROTOCOL **LegacyBios) {
  return gBS->LocateProtocol(&gEfiLegacyBiosProtocolGuid, NULL, (VOID **)LegacyBios);
}

EFI_STATUS GetBbsInfo(LEGACY_BBS_INFO *Info) {
  EFI_LEGACY_BIOS_PROTOCOL *LegacyBios;
  ZeroMem(Info, sizeof(*Info));
  EFI_STATUS Status = LocateLegacyBios(&LegacyBios);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  HDD_INFO *HddInfo = NULL;
  Status = LegacyBios->GetBbsInfo(LegacyBios, &Info->HddCount, &HddInfo, &Info->BbsCount, &Info->Table);
  Info->HddInfo = (const UINT8 *)HddInfo;
  if (EFI_ERROR(Status) || Info->Table == NULL) {
    Info->BbsCount = 0;
    Info->Table = NULL;
  }
  if (EFI_ERROR(Status) || Info->HddInfo == NULL) {
    Info->HddCount = 0;
    Info->HddInfo = NULL;
  }
  return Status;
}

EFI_STATUS GetBbsTable(BBS_TABLE **Table, UINT16 *Count) {
  LEGACY_BBS_INFO Info;
  EFI_STATUS Status = GetBbsInfo(&Info);
  *Table = Info.Table;
  *Count = Info.BbsCount;
  return Status;
}

const CHAR16 *GetLegacyGroupName(BOOT_OPTION_RECORD *Option) {
  UINT64 Size = 0;
  UINT8 *Order = (UINT8 *)ReadCachedOrderVariable(VARIABLE_INDEX_LEGACY_DEV_ORDER, u"LegacyDevOrder",
                                                  &gLegacyDevOrderGuid, &Size);
  UINT16 Count = 0;
  if (Option == NULL || !ReadLegacyGroup(Order, Size, Option->LegacyGroupOffset, NULL, &Count)) {
    DxeFreePool(Order);
    return NULL;
  }
  UINT16 First = Count != 0 ? GetLegacyIndex(Order, Option->LegacyGroupOffset, 0) : 0xFFFF;
  DxeFreePool(Order);
  if (Count != 0 && First == DisabledOptionMarker) {
    return u"Disabled in BBS Order";
  }
  for (UINT16 Device = 0; Count != 0 && Option->LegacyDevices != NULL && Device < Option->LegacyDeviceCount;
       Device++) {
    if (Option->LegacyDevices[Device].BbsIndex == First) {
      return Option->LegacyDevices[Device].Name;
    }
  }
  return Option->Description;
}

BOOLEAN IsUsbDevicePath(const EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  const EFI_DEVICE_PATH_PROTOCOL *Node = DevicePath;
  for (UINTN Step = 0; Node != NULL && Step < DEVICE_PATH_NODE_LIMIT; Step++) {
    if (IsDevicePathEnd(Node) || DevicePathNodeLength(Node) < sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
      return FALSE;
    }
    if (DevicePathType(Node) == MESSAGING_DEVICE_PATH) {
      UINT8 SubType = DevicePathSubType(Node);
      if (SubType == MSG_USB_DP || SubType == 0x0F || SubType == 0x10) {
        return TRUE;
      }
    }
    Node = NextDevicePathNode(Node);
  }
  return FALSE;
}

UINT32 RememberCurrentLegacyOption(VOID) {
  BOOT_OPTION_RECORD *Option = CurrentLegacyOption;
  if (Option == NULL || gBootOptions.Records == NULL || Option < gBootOptions.Records ||
      Option >= gBootOptions.Records + gBootOptions.Count) {
    CurrentLegacyOption = NULL;
    return LEGACY_OPTION_NONE;
  }
  return Option->OptionNumber;
}

BOOT_OPTION_RECORD *RefindCurrentLegacyOption(UINT32 Remembered) {
  CurrentLegacyOption = (Remembered == LEGACY_OPTION_NONE) ? NULL : FindBootOption((UINT16)Remembered);
  return CurrentLegacyOption;
}

// The first position of Value in a group of Count indexes other than Skip;
// Count when there is none.
static UINT64 FindLegacyIndex(const UINT8 *Order, UINT64 Group, UINT16 Count, UINT16 Value, UINT64 Skip) {
  for (UINT64 Index = 0; Index < Count; Index++) {
    if (Index != Skip && GetLegacyIndex(Order, Group, Index) == Value) {
      return Index;
    }
  }
  return Count;
}

/**
  Applies NewValue, written at byte Offset of the cached LegacyDevOrder, to
  the current group of a copy: the marker disables the device there (the
  devices behind it move up, the marker goes last); a device written over a
  marker is enabled (it moves to the end of the enabled ones, or replaces
  the first marker when the group does not hold it); any other value swaps
  two devices.

  @param Offset  in: the byte offset written; out: 0.
  @param Size    out: the size of the copy (the whole cached order).
  @param Buffer  out: the new copy; the caller frees it.
  @return EFI_SUCCESS; EFI_NOT_READY without a current legacy option or
          cached order; EFI_INVALID_PARAMETER for an offset outside the
          current group or a corrupt group; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS EditLegacyGroupOrder(UINT16 NewValue, UINT32 *Offset, UINT32 *Size, UINT8 **Buffer) {
  if (CurrentLegacyOption == NULL || gVariableCache == NULL || gVariableCacheCount <= VARIABLE_INDEX_LEGACY_DEV_ORDER) {
    return EFI_NOT_READY;
  }
  const VARIABLE_CACHE_ENTRY *Cached = &gVariableCache[VARIABLE_INDEX_LEGACY_DEV_ORDER];
  if (Cached->Buffer == NULL || Cached->Size == 0) {
    return EFI_NOT_READY;
  }
  UINT64 Group = CurrentLegacyOption->LegacyGroupOffset;
  UINT16 Count;
  if (!ReadLegacyGroup(Cached->Buffer, Cached->Size, Group, NULL, &Count) ||
      *Offset < Group + LEGACY_GROUP_HEADER_SIZE) {
    return EFI_INVALID_PARAMETER;
  }
  UINT64 Position = (*Offset - Group - LEGACY_GROUP_HEADER_SIZE) / 2;
  if (Position >= Count) {
    return EFI_INVALID_PARAMETER;
  }
  UINT8 *Copy = (UINT8 *)DxeAllocatePool(Cached->Size);
  if (Copy == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Copy, Cached->Buffer, Cached->Size);
  UINT16 Marker = DisabledOptionMarker;
  UINT16 Old = GetLegacyIndex(Copy, Group, Position);
  if (NewValue != Old) {
    if (NewValue == Marker) {
      for (UINT64 Index = Position; Index + 1 < Count; Index++) {
        SetLegacyIndex(Copy, Group, Index, GetLegacyIndex(Copy, Group, Index + 1));
      }
      SetLegacyIndex(Copy, Group, Count - 1, Marker);
    } else if (Old == Marker) {
      UINT64 Found = FindLegacyIndex(Copy, Group, Count, NewValue, Count);
      if (Found < Count) {
        UINT64 Index = Found;
        for (; Index + 1 < Count && GetLegacyIndex(Copy, Group, Index + 1) != Marker; Index++) {
          SetLegacyIndex(Copy, Group, Index, GetLegacyIndex(Copy, Group, Index + 1));
        }
        SetLegacyIndex(Copy, Group, Index, NewValue);
      } else {
        SetLegacyIndex(Copy, Group, FindLegacyIndex(Copy, Group, Count, Marker, Count), NewValue);
      }
    } else {
      UINT64 Other = FindLegacyIndex(Copy, Group, Count, NewValue, Position);
      if (Other < Count) {
        SetLegacyIndex(Copy, Group, Other, Old);
      }
      SetLegacyIndex(Copy, Group, Position, NewValue);
    }
  }
  *Offset = 0;
  *Size = (UINT32)Cached->Size;
  *Buffer = Copy;
  return EFI_SUCCESS;
}

/**
  Rebuilds the cached LegacyDevOrder from the default groups: for every
  legacy option of the stored BootOrder, in order, the first default group
  of its BBS type that holds the option's first device is copied to the
  output (of the defaults' size; a group that would not fit is no match),
  and the option's group offset becomes its place there.  The groups copied
  replace the cached data, the entry's size theirs; disabled indexes become
  DisabledOptionMarker as in every cached order.  A BootOrder number
  without a record leaves the cache alone; a corrupt default group ends the
  routine with nothing changed.  When the stored LegacyDevOrder differs from
  the output, BootOrderChangedEvent is signalled.
**/
VOID ReorderDefaultLegacyDevOrder(VARIABLE_CACHE_ENTRY *Current, const VARIABLE_CACHE_ENTRY *Defaults) {
  BBS_TABLE *Table;
  UINT16 BbsCount;
  if (Current == NULL || Defaults == NULL || Defaults->Buffer == NULL || Defaults->Size == 0 ||
      EFI_ERROR(GetBbsTable(&Table, &BbsCount))) {
    return;
  }
  UINTN OrderSize = 0;
  UINT16 *BootOrder = (UINT16 *)GetVariableAlloc(u"BootOrder", &gEfiGlobalVariableGuid, NULL, &OrderSize);
  UINT64 OutputSize = Defaults->Size;
  UINT8 *Output = BootOrder != NULL && OrderSize >= 2 ? (UINT8 *)DxeAllocateZeroPool((UINTN)OutputSize) : NULL;
  if (Output == NULL) {
    DxeFreePool(BootOrder);
    return;
  }
  BOOLEAN Install = TRUE;
  UINT64 Used = 0;
  for (UINTN Entry = 0; Entry < OrderSize / 2; Entry++) {
    BOOT_OPTION_RECORD *Option = FindBootOption(BootOrder[Entry]);
    if (Option == NULL) {
      Install = FALSE;
      break;
    }
    if (!IsLegacyBootOption(Option)) {
      continue;
    }
    UINT16 DeviceType = ((const BBS_BBS_DEVICE_PATH *)Option->FilePath)->DeviceType;
    BOOLEAN Matched = FALSE;
    for (UINT64 Group = 0; Group < Defaults->Size && !Matched;) {
      UINT32 Type;
      UINT16 Count;
      if (!ReadLegacyGroup(Defaults->Buffer, Defaults->Size, Group, &Type, &Count)) {
        DxeFreePool(Output);
        DxeFreePool(BootOrder);
        return;
      }
      UINT64 GroupSize = LegacyGroupSize(Count);
      if (Count != 0 && Type == DeviceType && Option->LegacyDeviceCount != 0 && Option->LegacyDevices != NULL &&
          Used + GroupSize <= OutputSize) {
        for (UINT16 Index = 0; Index < Count && !Matched; Index++) {
          if ((GetLegacyIndex(Defaults->Buffer, Group, Index) & 0xFF) == Option->LegacyDevices[0].BbsIndex) {
            CopyMem(Output + Used, Defaults->Buffer + Group, (UINTN)GroupSize);
            Option->LegacyGroupOffset = Used;
            Used += GroupSize;
            Matched = TRUE;
          }
        }
      }
      Group += GroupSize;
    }
    if (!Matched) {
      Option->LegacyGroupOffset = Used;
    }
  }
  DxeFreePool(BootOrder);

  UINTN StoredSize = 0;
  UINT8 *Stored = (UINT8 *)GetVariableAlloc(u"LegacyDevOrder", &gLegacyDevOrderGuid, NULL, &StoredSize);
  if (Stored != NULL && (StoredSize > OutputSize || DxeCompareMem(Stored, Output, StoredSize) != 0)) {
    SignalNamedEvent(&gBootOrderChangedEventGuid);
  }
  DxeFreePool(Stored);
  if (!Install) {
    DxeFreePool(Output);
    return;
  }
  for (UINT64 Group = 0; Group < Used;) {
    UINT16 Count;
    if (!ReadLegacyGroup(Output, Used, Group, NULL, &Count)) {
      break;
    }
    for (UINT16 Index = 0; Index < Count; Index++) {
      if ((GetLegacyIndex(Output, Group, Index) & LEGACY_INDEX_DISABLED) != 0) {
        SetLegacyIndex(Output, Group, Index, DisabledOptionMarker);
      }
    }
    Group += LegacyGroupSize(Count);
  }
  // The entry holds exactly the groups copied: readers never meet the
  // unused room, and the save stores no empty group behind them.
  DxeFreePool(Current->Buffer);
  Current->Buffer = Output;
  Current->Size = Used;
}
