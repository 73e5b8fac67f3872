// The legacy device order: LegacyDevOrder groups, one per legacy boot option,
// each ordering the BBS entries of one device type.  In the variable cache a
// disabled device stands as DisabledOptionMarker; in NVRAM as its index with
// 0xFF00 set.
#pragma once

#include "Uefi.h"
#include "engine/boot/BootOptions.h"
#include "protocol/BoardVariableAccess.h"
#include "EngineRecords.h"
#include "protocol/LegacyBios.h"

// A group: u32 BBS device type, u16 length (2 + 2 per index), u16 indexes.
#define LEGACY_GROUP_HEADER_SIZE 6
#define LEGACY_INDEX_DISABLED 0xFF00

// The legacy option whose group the legacy order page shows and edits.
extern BOOT_OPTION_RECORD *CurrentLegacyOption;

// The group at Offset of an order of Size bytes: TRUE with its type and
// index count when the whole group lies inside the order and its length is
// at least 2.
BOOLEAN ReadLegacyGroup(const UINT8 *Order, UINT64 Size, UINT64 Offset, UINT32 *Type, UINT16 *Count);
// Index Position of the group at Offset (the caller checked the group).
UINT16 GetLegacyIndex(const UINT8 *Order, UINT64 Offset, UINT64 Position);
VOID SetLegacyIndex(UINT8 *Order, UINT64 Offset, UINT64 Position, UINT16 Value);
inline UINT64 LegacyGroupSize(UINT16 Count) { return LEGACY_GROUP_HEADER_SIZE + 2 * (UINT64)Count; }

EFI_STATUS LocateLegacyBios(EFI_LEGACY_BIOS_PROTOCOL **LegacyBios);
// Rebuilds LegacyDevOrder, the legacy fields of the boot records and
// BootOrder from the BBS table (run by the BootOrder normalisation).
VOID BuildLegacyDevOrder(VOID);
// Whether Group of the stored order is the option's: by its second device
// path when the option has one, against the device of the group's first
// index (Device, NULL for none).
BOOLEAN MatchLegacyGroup(const BOOT_OPTION_RECORD *Option, UINT32 GroupType, EFI_HANDLE Device);
// Whether the entry's device is listed in DisabledDevs (Disabled, Size
// bytes of it; NULL when the variable is absent).  A device without a
// handle or path counts as listed.
BOOLEAN IsDeviceInDisabledDevs(const BBS_TABLE *Entry, const UINT8 *Disabled, UINTN Size);
// The N-th legacy option among the boot records that are not hidden becomes
// CurrentLegacyOption (unchanged without one).
VOID SetCurrentLegacyOption(UINTN N);
// The BBS index beside the device at the control's position of the current
// group (the position's own value at an end or on the marker).
EFI_STATUS GetAdjacentLegacyDevice(const CONTROL_INFO *Control, BOOLEAN Upward, UINT16 *Value);

// ---- Device names -------------------------------------------------------------------
struct CHIPSET_CONTROLLER_ADDRESS;
// The plain name: the option ROM's description, else BuildBbsDeviceDescription.
VOID GetBbsDeviceName(CHAR16 *Name, const BBS_TABLE *Entry, UINT16 BbsIndex, const UINT8 *HddInfo, UINT16 HddCount);
VOID BuildBbsDeviceDescription(CHAR16 *Name, const BBS_TABLE *Entry, UINT16 BbsIndex, const UINT8 *HddInfo,
                               UINT16 HddCount);
CHAR16 *GetMessagingNodeName(EFI_HANDLE Device, UINT16 BbsIndex, const UINT8 *HddInfo, UINT16 HddCount);
EFI_STATUS DecorateLegacyDeviceName(LEGACY_DEVICE_ENTRY *Device, const BBS_TABLE *Entry, UINT16 BbsIndex,
                                    const UINT8 *HddInfo, UINT16 HddCount,
                                    const CHIPSET_CONTROLLER_ADDRESS *ControllerB);
// The display name of a legacy option: "Disabled in BBS Order" when its
// group's first device is disabled in the cached order, else the name of
// that device, else the description; NULL for a group that cannot be read.
const CHAR16 *GetLegacyGroupName(BOOT_OPTION_RECORD *Option);
// What GetBbsInfo hands out (owned by the compatibility module): the HDD
// information, one 1045-byte record per IDE channel, and the BBS table.
struct LEGACY_BBS_INFO {
  UINT16 HddCount;
  UINT16 BbsCount;
  const UINT8 *HddInfo;
  BBS_TABLE *Table;
};
#define HDD_INFO_SIZE 1045
#define HDD_INFO_MASTER_IDENTIFY 21
#define HDD_INFO_SLAVE_IDENTIFY 533
EFI_STATUS GetBbsInfo(LEGACY_BBS_INFO *Info);
EFI_STATUS GetBbsTable(BBS_TABLE **Table, UINT16 *Count);
// TRUE when a node of the path is a USB messaging node.
BOOLEAN IsUsbDevicePath(const EFI_DEVICE_PATH_PROTOCOL *DevicePath);

// The option number of CurrentLegacyOption (LEGACY_OPTION_NONE when it names
// no current record), and the record found again by that number.
#define LEGACY_OPTION_NONE 0x10000U
UINT32 RememberCurrentLegacyOption(VOID);
BOOT_OPTION_RECORD *RefindCurrentLegacyOption(UINT32 Remembered);

// BBS boot priorities before a legacy boot (the Legacy BIOS's status when it
// is missing or its table cannot be read).  PrepareLegacyPriorities: the
// groups of the option, or of the legacy options among the Count BootOrder
// entries from Position on, in turn; PrioritizeLegacyDevice: device Device
// of the option first, then every group in BootOrder order.
EFI_STATUS PrepareLegacyPriorities(BOOT_OPTION_RECORD *Option, const UINT16 *Position, UINTN Count);
EFI_STATUS PrioritizeLegacyDevice(BOOT_OPTION_RECORD *Option, UINT16 Device);
EFI_STATUS AssignAllLegacyPriorities(UINT16 First);
VOID AssignGroupPriorities(BBS_TABLE *Table, UINT16 BbsCount, UINT16 *Next, const BOOT_OPTION_RECORD *Option);

// Applies a value written at one position of the current group to a copy of
// the cached LegacyDevOrder; the copy comes back whole with *Offset 0.
EFI_STATUS EditLegacyGroupOrder(UINT16 NewValue, UINT32 *Offset, UINT32 *Size, UINT8 **Buffer);
// Rebuilds the cached LegacyDevOrder from the default groups, in BootOrder
// order (loading defaults).
VOID ReorderDefaultLegacyDevOrder(VARIABLE_CACHE_ENTRY *Current, const VARIABLE_CACHE_ENTRY *Defaults);
