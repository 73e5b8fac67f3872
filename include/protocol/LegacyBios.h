// EFI_LEGACY_BIOS_PROTOCOL: the compatibility-support module's services.
// The engine reads the BBS table (GetBbsInfo) and launches legacy options
// (LegacyBoot); the other slots keep their places in the table.
#pragma once

#include "uefi/UefiBaseType.h"
#include "uefi/DevicePath.h"

// One BBS table entry as the compatibility module hands it out, 69 bytes.
#pragma pack(push, 1)
struct BBS_TABLE {
  UINT16 BootPriority;
  UINT32 Bus;
  UINT32 Device;
  UINT32 Function;
  UINT8 Class;
  UINT8 SubClass;
  UINT16 MfgStringOffset;
  UINT16 MfgStringSegment;
  UINT16 DeviceType;
  UINT16 StatusFlags;
  UINT16 BootHandlerOffset;
  UINT16 BootHandlerSegment;
  UINT16 DescStringOffset;
  UINT16 DescStringSegment;
  UINT32 InitPerReserved;
  UINT32 AdditionalIrq13Handler;
  UINT32 AdditionalIrq18Handler;
  UINT32 AdditionalIrq19Handler;
  UINT32 AdditionalIrq40Handler;
  UINT8 AssignedDriveNumber;
  UINT32 AdditionalIrq41Handler;
  UINT32 AdditionalIrq46Handler;
  UINT32 IBV1;  // IBV1 and IBV2 hold the device's EFI handle
  UINT32 IBV2;
};
#pragma pack(pop)
static_assert(sizeof(BBS_TABLE) == 69, "BBS entry layout");
static_assert(offsetof(BBS_TABLE, DeviceType) == 20, "BBS entry layout");
static_assert(offsetof(BBS_TABLE, DescStringOffset) == 28, "BBS entry layout");
static_assert(offsetof(BBS_TABLE, AssignedDriveNumber) == 52, "BBS entry layout");
static_assert(offsetof(BBS_TABLE, IBV1) == 61, "BBS entry layout");

// The EFI handle kept in an entry's two vendor words.
inline EFI_HANDLE BbsEntryHandle(const BBS_TABLE *Entry) {
  UINT64 Value = (UINT64)Entry->IBV1 | ((UINT64)Entry->IBV2 << 32);
  return (EFI_HANDLE)(UINTN)Value;
}

// BBS device types.
#define BBS_TYPE_FLOPPY 0x01
#define BBS_TYPE_HARDDRIVE 0x02
#define BBS_TYPE_CDROM 0x03
#define BBS_TYPE_USB 0x05
#define BBS_TYPE_EMBEDDED_NETWORK 0x06
#define BBS_TYPE_BEV 0x80

// Boot priorities.
#define BBS_DO_NOT_BOOT_FROM 0xFFFC
#define BBS_LOWEST_PRIORITY 0xFFFD
#define BBS_UNPRIORITIZED_ENTRY 0xFFFE
#define BBS_IGNORE_ENTRY 0xFFFF

// An IDE channel's record of GetBbsInfo (1045 bytes each); read as bytes.
struct HDD_INFO;

struct EFI_LEGACY_BIOS_PROTOCOL;
typedef EFI_STATUS(EFIAPI *EFI_LEGACY_BIOS_GET_BBS_INFO)(EFI_LEGACY_BIOS_PROTOCOL *This, UINT16 *HddCount,
                                                         HDD_INFO **HddInfo, UINT16 *BbsCount, BBS_TABLE **BbsTable);
typedef EFI_STATUS(EFIAPI *EFI_LEGACY_BIOS_BOOT)(EFI_LEGACY_BIOS_PROTOCOL *This, BBS_BBS_DEVICE_PATH *BootOption,
                                                 UINT32 LoadOptionsSize, VOID *LoadOptions);

struct EFI_LEGACY_BIOS_PROTOCOL {
  VOID *Int86;
  VOID *FarCall86;
  VOID *CheckPciRom;
  VOID *InstallPciRom;
  EFI_LEGACY_BIOS_BOOT LegacyBoot;
  VOID *UpdateKeyboardLedStatus;
  EFI_LEGACY_BIOS_GET_BBS_INFO GetBbsInfo;
  VOID *ShadowAllLegacyOproms;
  VOID *PrepareToBootEfi;
  VOID *GetLegacyRegion;
  VOID *CopyLegacyRegion;
  VOID *BootUnconventionalDevice;
};
static_assert(offsetof(EFI_LEGACY_BIOS_PROTOCOL, GetBbsInfo) == 6 * 8, "slot order");

inline constexpr EFI_GUID gEfiLegacyBiosProtocolGuid = {
    0xDB9A1E3D, 0x45CB, 0x4ABB, {0x85, 0x3B, 0xE5, 0x38, 0x7F, 0xDB, 0x2E, 0x2D}};
