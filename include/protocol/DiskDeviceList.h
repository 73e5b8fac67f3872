// DiskDeviceListProtocol: the platform ATA driver's list of its disks, with
// the function that sends a disk an ATA command.  Only the fields below are
// relied on; everything else about the records is the driver's.
#pragma once

#include "uefi/UefiBaseType.h"

struct DISK_DEVICE_RECORD;

// The command block the command function takes, 49 bytes.
#pragma pack(push, 1)
struct ATA_COMMAND_BLOCK {
  UINT8 Reserved0[12];
  UINT8 Feature;       // 12
  UINT8 Reserved13;
  UINT16 SectorCount;  // 14
  UINT8 Reserved16[7];
  UINT8 Command;       // 23
  UINT8 Reserved24[25];
};
#pragma pack(pop)
static_assert(sizeof(ATA_COMMAND_BLOCK) == 49, "ata command block layout");
static_assert(offsetof(ATA_COMMAND_BLOCK, SectorCount) == 14, "ata command block layout");
static_assert(offsetof(ATA_COMMAND_BLOCK, Command) == 23, "ata command block layout");

#define ATA_IDENTIFY_BYTES 512

// One disk of the list.
#pragma pack(push, 1)
struct DISK_DEVICE_RECORD {
  UINT8 Reserved0[0x23];
  UINT8 Identify[ATA_IDENTIFY_BYTES];  // 0x23: the disk's IDENTIFY data
  UINT8 Reserved223[0x398 - 0x223];
  DISK_DEVICE_RECORD *Next;           // 0x398: NULL ends the list
};
#pragma pack(pop)
static_assert(offsetof(DISK_DEVICE_RECORD, Identify) == 0x23, "disk record layout");
static_assert(offsetof(DISK_DEVICE_RECORD, Next) == 0x398, "disk record layout");

typedef EFI_STATUS(EFIAPI *DISK_DEVICE_SEND_COMMAND)(DISK_DEVICE_RECORD *Disk, ATA_COMMAND_BLOCK *Block);

struct DISK_DEVICE_LIST_PROTOCOL {
  UINT8 Reserved0[0x58];
  DISK_DEVICE_RECORD *Head;              // 0x58
  UINT8 Reserved60[0xB0 - 0x60];
  DISK_DEVICE_SEND_COMMAND SendCommand;  // 0xB0
};
static_assert(offsetof(DISK_DEVICE_LIST_PROTOCOL, Head) == 0x58, "disk list layout");
static_assert(offsetof(DISK_DEVICE_LIST_PROTOCOL, SendCommand) == 0xB0, "disk list layout");

inline constexpr EFI_GUID gDiskDeviceListProtocolGuid = {
    0xB2FA4764, 0x3B6E, 0x43D3, {0x91, 0xDF, 0x87, 0xD1, 0x5A, 0x3E, 0x56, 0x68}};
