// The BBS table's boot priorities, set from the legacy device order before
// a legacy option is launched.  Every index read from LegacyDevOrder is
// checked against the table's size before it is used.
#include "engine/boot/LegacyOrder.h"

#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "guid/EngineVariables.h"

// Every entry but those marked "do not boot", "lowest" and "ignore" becomes
// unprioritised.
static VOID ResetPriorities(BBS_TABLE *Table, UINT16 Count) {
  for (UINT16 Index = 0; Index < Count; Index++) {
    UINT16 Priority = Table[Index].BootPriority;
    if (Priority != BBS_DO_NOT_BOOT_FROM && Priority != BBS_LOWEST_PRIORITY && Priority != BBS_IGNORE_ENTRY) {
      Table[Index].BootPriority = BBS_UNPRIORITIZED_ENTRY;
    }
  }
}

// The devices of the option's list that its group does not hold (the first
// Limit indexes of it) are not to be booted from.
static VOID ExcludeMissingDevices(BBS_TABLE *Table, UINT16 BbsCount, const BOOT_OPTION_RECORD *Option,
                                  const UINT8 *Order, UINT64 Group, UINT16 Limit) {
  for (UINT16 Device = 0; Option->LegacyDevices != NULL && Device < Option->LegacyDeviceCount; Device++) {
    UINT16 BbsIndex = Option->LegacyDevices[Device].BbsIndex;
    BOOLEAN Held = FALSE;
    for (UINT16 Slot = 0; Slot < Limit && !Held; Slot++) {
      Held = GetLegacyIndex(Order, Group, Slot) == BbsIndex ? TRUE : FALSE;
    }
    if (!Held && BbsIndex < BbsCount) {
      Table[BbsIndex].BootPriority = BBS_DO_NOT_BOOT_FROM;
    }
  }
}

static EFI_STATUS ReadBbsTable(BBS_TABLE **Table, UINT16 *Count) {
  EFI_STATUS Status = GetBbsTable(Table, Count);
  if (!EFI_ERROR(Status) && *Table == NULL) {
    *Count = 0;
  }
  return Status;
}

// The table with its priorities reset, before they are handed out anew.
static EFI_STATUS ReadResetBbsTable(BBS_TABLE **Table, UINT16 *Count) {
  EFI_STATUS Status = ReadBbsTable(Table, Count);
  if (!EFI_ERROR(Status)) {
    ResetPriorities(*Table, *Count);
  }
  return Status;
}

/**
  The option's group of the stored LegacyDevOrder: the option's devices that
  it does not hold are not booted; its enabled indexes (those below 256),
  in order, take the next priorities unless they are first already or not
  to be booted.
**/
VOID AssignGroupPriorities(BBS_TABLE *Table, UINT16 BbsCount, UINT16 *Next, const BOOT_OPTION_RECORD *Option) {
  UINTN Size = 0;
  UINT8 *Order = (UINT8 *)GetVariableAlloc(u"LegacyDevOrder", &gLegacyDevOrderGuid, NULL, &Size);
  UINT64 Group = Option->LegacyGroupOffset;
  UINT16 Count = 0;
  if (ReadLegacyGroup(Order, Size, Group, NULL, &Count)) {
    UINT16 Limit = Count < Option->LegacyDeviceCount ? Count : Option->LegacyDeviceCount;
    ExcludeMissingDevices(Table, BbsCount, Option, Order, Group, Limit);
    for (UINT16 Slot = 0; Slot < Limit; Slot++) {
      UINT16 BbsIndex = GetLegacyIndex(Order, Group, Slot);
      if (BbsIndex >= 0x100 || BbsIndex >= BbsCount) {
        continue;
      }
      UINT16 Priority = Table[BbsIndex].BootPriority;
      if (Priority != 0 && Priority != BBS_DO_NOT_BOOT_FROM) {
        Table[BbsIndex].BootPriority = (*Next)++;
      }
    }
  }
  DxeFreePool(Order);
}

EFI_STATUS PrepareLegacyPriorities(BOOT_OPTION_RECORD *Option, const UINT16 *Position, UINTN Count) {
  BBS_TABLE *Table = NULL;
  UINT16 BbsCount = 0;
  EFI_STATUS Status = ReadResetBbsTable(&Table, &BbsCount);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINT16 Next = 0;
  if (Position == NULL) {
    if (IsLegacyBootOption(Option)) {
      AssignGroupPriorities(Table, BbsCount, &Next, Option);
    }
    return EFI_SUCCESS;
  }
  for (UINTN Entry = 0; Entry < Count; Entry++) {
    BOOT_OPTION_RECORD *Record = FindBootOption(Position[Entry]);
    if (IsLegacyBootOption(Record)) {
      AssignGroupPriorities(Table, BbsCount, &Next, Record);
    }
  }
  return EFI_SUCCESS;
}

/**
  Every legacy option of the stored BootOrder in turn: the devices its group
  does not hold are not booted; the group's enabled indexes still
  unprioritised take the next priorities from First.  A group that cannot
  be read ends the walk.
**/
EFI_STATUS AssignAllLegacyPriorities(UINT16 First) {
  BBS_TABLE *Table = NULL;
  UINT16 BbsCount = 0;
  EFI_STATUS Status = ReadBbsTable(&Table, &BbsCount);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINTN OrderSize = 0;
  UINTN LegacySize = 0;
  UINT16 *BootOrder = (UINT16 *)GetVariableAlloc(u"BootOrder", &gEfiGlobalVariableGuid, NULL, &OrderSize);
  UINT8 *Legacy = (UINT8 *)GetVariableAlloc(u"LegacyDevOrder", &gLegacyDevOrderGuid, NULL, &LegacySize);
  UINT16 Next = First;
  for (UINTN Entry = 0; BootOrder != NULL && Legacy != NULL && Entry < OrderSize / sizeof(UINT16); Entry++) {
    BOOT_OPTION_RECORD *Option = FindBootOption(BootOrder[Entry]);
    if (!IsLegacyBootOption(Option)) {
      continue;
    }
    UINT16 Count = 0;
    if (!ReadLegacyGroup(Legacy, LegacySize, Option->LegacyGroupOffset, NULL, &Count)) {
      break;
    }
    ExcludeMissingDevices(Table, BbsCount, Option, Legacy, Option->LegacyGroupOffset, Count);
    for (UINT16 Slot = 0; Slot < Count; Slot++) {
      UINT16 BbsIndex = GetLegacyIndex(Legacy, Option->LegacyGroupOffset, Slot);
      if (BbsIndex < 0x100 && BbsIndex < BbsCount && Table[BbsIndex].BootPriority == BBS_UNPRIORITIZED_ENTRY) {
        Table[BbsIndex].BootPriority = Next++;
      }
    }
  }
  DxeFreePool(BootOrder);
  DxeFreePool(Legacy);
  return EFI_SUCCESS;
}

EFI_STATUS PrioritizeLegacyDevice(BOOT_OPTION_RECORD *Option, UINT16 Device) {
  BBS_TABLE *Table = NULL;
  UINT16 BbsCount = 0;
  EFI_STATUS Status = ReadResetBbsTable(&Table, &BbsCount);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (Option != NULL && Option->LegacyDevices != NULL && Device < Option->LegacyDeviceCount &&
      Option->LegacyDevices[Device].BbsIndex < BbsCount) {
    Table[Option->LegacyDevices[Device].BbsIndex].BootPriority = 0;
  }
  return AssignAllLegacyPriorities(1);
}
