// The legacy device order rebuilt from the BBS table at every load of the
// boot options: each legacy option of BootOrder takes the stored group of
// its device type that matches it, with its devices named.  LegacyDevOrder
// and DisabledDevs are outside input: every group and path is read within
// its variable, and every BBS index against the table's size.
#include "engine/boot/LegacyOrder.h"

#include "browser/access/IfrAccess.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "protocol/DevicePath.h"
#include "tools/board/HardwareHelpers.h"

#define MAX_DEVICE_PATH_NODES 256
#define INDEX_DISABLED_HIGH 0xFF00
// A taken group's type: 32 bits no 16-bit BBS device type can equal (0xFF
// alone is the unknown type, which a crafted option could carry and so take
// the same group twice, past the new order's end).
#define GROUP_TAKEN 0xFFFFFFFFu

static const UINT32 mOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// The size of the device path at Path within Limit bytes (end node
// included); 0 for a path that does not end inside them.
static UINTN BoundedPathSize(const UINT8 *Path, UINTN Limit) {
  UINTN Size = 0;
  for (UINTN Step = 0; Step < MAX_DEVICE_PATH_NODES && Limit - Size >= sizeof(EFI_DEVICE_PATH_PROTOCOL); Step++) {
    const EFI_DEVICE_PATH_PROTOCOL *Node = (const EFI_DEVICE_PATH_PROTOCOL *)(Path + Size);
    UINTN Length = DevicePathNodeLength(Node);
    if (Length < sizeof(*Node) || Length > Limit - Size) {
      return 0;
    }
    Size += Length;
    if (IsDevicePathEnd(Node)) {
      return Size;
    }
  }
  return 0;
}

// The device path of a handle, with its size; NULL without one.
static const UINT8 *HandlePath(EFI_HANDLE Handle, UINTN *Size) {
  EFI_DEVICE_PATH_PROTOCOL *Path = NULL;
  if (Handle == NULL || EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiDevicePathProtocolGuid, (VOID **)&Path)) ||
      Path == NULL) {
    return NULL;
  }
  *Size = DxeGetDevicePathSize(Path);
  return (const UINT8 *)Path;
}

/**
  An option whose file path is its BBS node alone matches any group of its
  type.  Behind the BBS node an option may carry the path of its device:
  the group's first device matches when it has no path or the same one, or
  when the type of its path's first node equals the group's type or the
  option's BBS device type.
**/
BOOLEAN MatchLegacyGroup(const BOOT_OPTION_RECORD *Option, UINT32 GroupType, EFI_HANDLE Device) {
  const UINT8 *FilePath = (const UINT8 *)Option->FilePath;
  UINTN First = BoundedPathSize(FilePath, (UINTN)Option->FilePathSize);
  if (First == 0 || First == Option->FilePathSize) {
    return TRUE;
  }
  UINTN DeviceSize = 0;
  const UINT8 *DevicePath = HandlePath(Device, &DeviceSize);
  UINTN Second = (UINTN)Option->FilePathSize - First;
  if (DevicePath == NULL || (DeviceSize == Second && DxeCompareMem(DevicePath, FilePath + First, Second) == 0)) {
    return TRUE;
  }
  UINT16 DeviceType = ((const BBS_BBS_DEVICE_PATH *)Option->FilePath)->DeviceType;
  return DevicePath[0] == GroupType || DevicePath[0] == DeviceType ? TRUE : FALSE;
}

BOOLEAN IsDeviceInDisabledDevs(const BBS_TABLE *Entry, const UINT8 *Disabled, UINTN Size) {
  UINTN PathSize = 0;
  const UINT8 *Path = HandlePath(BbsEntryHandle(Entry), &PathSize);
  if (Path == NULL) {
    return TRUE;
  }
  for (UINTN Offset = 0; Disabled != NULL && Offset < Size;) {
    UINTN Listed = BoundedPathSize(Disabled + Offset, Size - Offset);
    if (Listed == 0) {
      return FALSE;
    }
    if (Listed == PathSize && DxeCompareMem(Disabled + Offset, Path, PathSize) == 0) {
      return TRUE;
    }
    Offset += Listed;
  }
  return FALSE;
}

// The entry of a group's index, or NULL for an index beyond the table.
static const BBS_TABLE *EntryOf(const LEGACY_BBS_INFO *Bbs, UINT16 Index) {
  UINT16 Low = Index & 0xFF;
  return Low < Bbs->BbsCount ? &Bbs->Table[Low] : NULL;
}

/**
  The stored group of the option: the first of its BBS device type with a
  device that MatchLegacyGroup accepts, not taken by an option before it.

  @return EFI_SUCCESS with *Offset; EFI_NOT_FOUND; EFI_VOLUME_CORRUPTED when
          a group does not lie whole inside the variable (the build stops).
**/
static EFI_STATUS FindOptionGroup(const BOOT_OPTION_RECORD *Option, const UINT8 *Order, UINTN Size,
                                  const LEGACY_BBS_INFO *Bbs, UINT64 *Offset) {
  UINT16 DeviceType = ((const BBS_BBS_DEVICE_PATH *)Option->FilePath)->DeviceType;
  for (UINT64 Group = 0; Group < Size;) {
    UINT32 Type;
    UINT16 Count;
    if (!ReadLegacyGroup(Order, Size, Group, &Type, &Count)) {
      return EFI_VOLUME_CORRUPTED;
    }
    if (Count != 0 && Type == DeviceType) {
      const BBS_TABLE *First = EntryOf(Bbs, GetLegacyIndex(Order, Group, 0));
      if (MatchLegacyGroup(Option, Type, First != NULL ? BbsEntryHandle(First) : NULL)) {
        *Offset = Group;
        return EFI_SUCCESS;
      }
    }
    Group += LegacyGroupSize(Count);
  }
  return EFI_NOT_FOUND;
}

static BOOLEAN IsDisabledIndex(UINT16 Index) { return (Index & INDEX_DISABLED_HIGH) == INDEX_DISABLED_HIGH; }

/**
  A group copied for its option: devices disabled in the stored order stay
  disabled only when DisabledDevs lists them (never in an embedded-network
  group), and the disabled ones move behind the enabled ones.
**/
static VOID SettleDisabledDevices(UINT8 *Order, UINT64 Group, UINT32 Type, UINT16 Count,
                                  const LEGACY_BBS_INFO *Bbs, const UINT8 *Disabled, UINTN DisabledSize) {
  for (UINT16 Slot = 0; Slot < Count; Slot++) {
    UINT16 Index = GetLegacyIndex(Order, Group, Slot);
    if (!IsDisabledIndex(Index)) {
      continue;
    }
    const BBS_TABLE *Entry = EntryOf(Bbs, Index);
    if (Type == BBS_TYPE_EMBEDDED_NETWORK || Entry == NULL ||
        !IsDeviceInDisabledDevs(Entry, Disabled, DisabledSize)) {
      SetLegacyIndex(Order, Group, Slot, Index & 0xFF);
    }
  }
  // Each disabled index swaps with the first enabled one behind it; the
  // ones between are disabled, so that search never goes back.
  UINT16 Enabled = 0;
  for (UINT16 Slot = 0; Slot + 1 < Count; Slot++) {
    UINT16 Index = GetLegacyIndex(Order, Group, Slot);
    if (!IsDisabledIndex(Index)) {
      continue;
    }
    Enabled = Enabled > Slot ? Enabled : (UINT16)(Slot + 1);
    while (Enabled < Count && IsDisabledIndex(GetLegacyIndex(Order, Group, Enabled))) {
      Enabled++;
    }
    if (Enabled == Count) {
      break;
    }
    SetLegacyIndex(Order, Group, Slot, GetLegacyIndex(Order, Group, Enabled));
    SetLegacyIndex(Order, Group, Enabled, Index);
  }
}

// The option's device list from its group: BBS index and name of each.
static EFI_STATUS BuildDeviceList(BOOT_OPTION_RECORD *Option, const UINT8 *Order, UINT64 Group, UINT16 Count,
                                  const LEGACY_BBS_INFO *Bbs, const CHIPSET_CONTROLLER_ADDRESS *ControllerB) {
  DxeFreePool(Option->LegacyDevices);
  Option->LegacyDevices = NULL;
  Option->LegacyDeviceCount = 0;
  if (Count == 0) {
    return EFI_SUCCESS;
  }
  LEGACY_DEVICE_ENTRY *Devices = (LEGACY_DEVICE_ENTRY *)DxeAllocateZeroPool(Count * sizeof(LEGACY_DEVICE_ENTRY));
  if (Devices == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINT16 Slot = 0; Slot < Count; Slot++) {
    UINT16 Index = GetLegacyIndex(Order, Group, Slot) & 0xFF;
    Devices[Slot].BbsIndex = Index;
    const BBS_TABLE *Entry = EntryOf(Bbs, Index);
    if (Entry == NULL) {
      continue;
    }
    GetBbsDeviceName(Devices[Slot].Name, Entry, Index, Bbs->HddInfo, Bbs->HddCount);
    EFI_STATUS Status = DecorateLegacyDeviceName(&Devices[Slot], Entry, Index, Bbs->HddInfo, Bbs->HddCount,
                                                 ControllerB);
    if (EFI_ERROR(Status)) {
      DxeFreePool(Devices);
      return Status;
    }
  }
  Option->LegacyDevices = Devices;
  Option->LegacyDeviceCount = Count;
  return EFI_SUCCESS;
}

static VOID WriteLegacyCounts(UINT16 Groups) {
  UINT16 Zero = 0;
  gRT->SetVariable(u"LegacyDev", &gLegacyDevOrderGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(Groups), &Groups);
  gRT->SetVariable(u"LegacyGroup", &gLegacyDevOrderGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(Zero), &Zero);
}

/**
  Rebuilds the legacy device order (see the header): every number of the
  stored BootOrder in turn keeps its place when it is a UEFI option or a
  legacy option with a group, and a legacy option takes the first matching
  group of the stored LegacyDevOrder, copied behind the ones taken before.
  The options BootOrder no longer holds become hidden and inactive in
  memory.  Without the Legacy BIOS or either variable only the counts (0)
  are written; a damaged group leaves everything as it was.
**/
VOID BuildLegacyDevOrder(VOID) {
  LEGACY_BBS_INFO Bbs;
  UINT32 Attributes = 0;
  UINTN OldSize = 0;
  UINTN OrderSize = 0;
  UINT8 *Old = NULL;
  UINT16 *BootOrder = NULL;
  if (!EFI_ERROR(GetBbsInfo(&Bbs))) {
    Old = (UINT8 *)GetVariableAlloc(u"LegacyDevOrder", &gLegacyDevOrderGuid, &Attributes, &OldSize);
    BootOrder = (UINT16 *)GetVariableAlloc(u"BootOrder", &gEfiGlobalVariableGuid, NULL, &OrderSize);
  }
  UINT8 *New = Old != NULL && BootOrder != NULL ? (UINT8 *)DxeAllocateZeroPool(OldSize + 1) : NULL;
  UINT16 *Kept = New != NULL ? (UINT16 *)DxeAllocateZeroPool(OrderSize + 2) : NULL;
  UINT8 *InOrder = Kept != NULL ? (UINT8 *)DxeAllocateZeroPool((UINTN)gBootOptions.Count + 1) : NULL;
  UINTN DisabledSize = 0;
  UINT8 *Disabled = Kept != NULL ? (UINT8 *)GetVariableAlloc(u"DisabledDevs", &gBootManagerVariableGuid, NULL,
                                                            &DisabledSize)
                                 : NULL;
  if (InOrder == NULL) {
    DxeFreePool(Old);
    DxeFreePool(BootOrder);
    DxeFreePool(New);
    DxeFreePool(Kept);
    DxeFreePool(Disabled);
    WriteLegacyCounts(0);
    return;
  }
  // Probed once per build; a board without controller B still gets its
  // order, without that controller's labels.
  CHIPSET_CONTROLLER_ADDRESS ControllerB;
  BOOLEAN HaveControllerB = !EFI_ERROR(GetChipsetControllerAddress(&ControllerB)) ? TRUE : FALSE;

  EFI_STATUS Status = EFI_SUCCESS;
  UINT64 Used = 0;
  UINTN KeptCount = 0;
  UINT16 Groups = 0;
  for (UINTN Entry = 0; Entry < OrderSize / sizeof(UINT16) && !EFI_ERROR(Status); Entry++) {
    BOOT_OPTION_RECORD *Option = FindBootOption(BootOrder[Entry]);
    if (Option == NULL) {
      continue;
    }
    if (!IsLegacyBootOption(Option)) {
      Kept[KeptCount++] = BootOrder[Entry];
      InOrder[Option - gBootOptions.Records] = 1;
      continue;
    }
    UINT64 Group = 0;
    Status = FindOptionGroup(Option, Old, OldSize, &Bbs, &Group);
    if (Status == EFI_NOT_FOUND) {
      Status = EFI_SUCCESS;
      continue;
    }
    if (EFI_ERROR(Status)) {
      break;
    }
    UINT32 Type;
    UINT16 Count;
    ReadLegacyGroup(Old, OldSize, Group, &Type, &Count);
    UINT64 GroupSize = LegacyGroupSize(Count);
    if (GroupSize > OldSize - Used) {
      Status = EFI_VOLUME_CORRUPTED;
      break;
    }
    CopyMem(New + Used, Old + Group, (UINTN)GroupSize);
    SettleDisabledDevices(New, Used, Type, Count, &Bbs, Disabled, DisabledSize);
    Status = BuildDeviceList(Option, New, Used, Count, &Bbs, HaveControllerB ? &ControllerB : NULL);
    Option->LegacyGroupOffset = Used;
    Used += GroupSize;
    Groups++;
    Kept[KeptCount++] = BootOrder[Entry];
    InOrder[Option - gBootOptions.Records] = 1;
    // No later option takes the same group.
    UINT32 Taken = GROUP_TAKEN;
    CopyMem(Old + Group, &Taken, sizeof(Taken));
  }
  if (!EFI_ERROR(Status)) {
    gRT->SetVariable(u"LegacyDevOrder", &gLegacyDevOrderGuid, Attributes, (UINTN)Used, New);
    gRT->SetVariable(u"BootOrder", &gEfiGlobalVariableGuid, mOrderAttributes, KeptCount * sizeof(UINT16), Kept);
    for (UINT64 Index = 0; Index < gBootOptions.Count; Index++) {
      if (!InOrder[Index]) {
        gBootOptions.Records[Index].Attributes = LOAD_OPTION_HIDDEN;
      }
    }
    WriteLegacyCounts(Groups);
  }
  DxeFreePool(Old);
  DxeFreePool(BootOrder);
  DxeFreePool(New);
  DxeFreePool(Kept);
  DxeFreePool(InOrder);
  DxeFreePool(Disabled);
}

VOID SetCurrentLegacyOption(UINTN N) {
  for (UINT64 Index = 0; Index < gBootOptions.Count; Index++) {
    BOOT_OPTION_RECORD *Record = &gBootOptions.Records[Index];
    if (IsLegacyBootOption(Record) && !IsHiddenOption(Record) && N-- == 0) {
      CurrentLegacyOption = Record;
      return;
    }
  }
}

/**
  The control's position in the current group (its question offset from the
  group's index slots): upward the value before it, downward the value
  after it while that is not the marker; the position's own value at an
  end and for the marker itself.

  @return EFI_SUCCESS; EFI_NOT_READY without a current option or cached
          order; EFI_INVALID_PARAMETER for a position outside the group.
**/
EFI_STATUS GetAdjacentLegacyDevice(const CONTROL_INFO *Control, BOOLEAN Upward, UINT16 *Value) {
  if (Control == NULL || Control->QuestionOpcode == NULL || CurrentLegacyOption == NULL) {
    return EFI_NOT_READY;
  }
  UINT64 Size = 0;
  UINT8 *Order = (UINT8 *)GetCachedVariableCopy(VARIABLE_INDEX_LEGACY_DEV_ORDER, &Size);
  UINT64 Group = CurrentLegacyOption->LegacyGroupOffset;
  UINT16 Count = 0;
  UINT64 Offset = IfrGetVarOffset(Control->QuestionOpcode);
  EFI_STATUS Status = EFI_NOT_READY;
  if (ReadLegacyGroup(Order, Size, Group, NULL, &Count)) {
    UINT64 Position = Offset >= Group + LEGACY_GROUP_HEADER_SIZE ? (Offset - LEGACY_GROUP_HEADER_SIZE - Group) / 2
                                                                 : Count;
    Status = EFI_INVALID_PARAMETER;
    if (Position < Count) {
      UINT16 Own = GetLegacyIndex(Order, Group, Position);
      *Value = Own;
      if (Own != DisabledOptionMarker) {
        if (Upward && Position > 0) {
          *Value = GetLegacyIndex(Order, Group, Position - 1);
        } else if (!Upward && Position + 1 < Count &&
                   GetLegacyIndex(Order, Group, Position + 1) != DisabledOptionMarker) {
          *Value = GetLegacyIndex(Order, Group, Position + 1);
        }
      }
      Status = EFI_SUCCESS;
    }
  }
  DxeFreePool(Order);
  return Status;
}
