// DiskDeviceListProtocol: the platform ATA driver's list of its disks, with
// the function that sends a disk an ATA command, and each disk's command
// interface with the controller's PCI I/O and the PIO data and non-data
// command functions.  Only the fields below are relied on; everything else
// about the records is the driver's.
#pragma once

#include "uefi/UefiBaseType.h"

#include "protocol/PciIo.h"

struct DISK_DEVICE_RECORD;

// The command block the command functions take, 49 bytes.  The data
// commands move ByteCount bytes at Buffer.
#pragma pack(push, 1)
struct ATA_COMMAND_BLOCK {
  VOID *Buffer;        // 0
  UINT32 ByteCount;    // 8
  UINT8 Feature;       // 12
  UINT8 Reserved13;
  UINT16 SectorCount;  // 14
  UINT8 Reserved16[7];
  UINT8 Command;       // 23
  UINT8 Reserved24[25];
};
#pragma pack(pop)
static_assert(sizeof(ATA_COMMAND_BLOCK) == 49, "ata command block layout");
static_assert(offsetof(ATA_COMMAND_BLOCK, ByteCount) == 8, "ata command block layout");
static_assert(offsetof(ATA_COMMAND_BLOCK, SectorCount) == 14, "ata command block layout");
static_assert(offsetof(ATA_COMMAND_BLOCK, Command) == 23, "ata command block layout");

#define ATA_IDENTIFY_BYTES 512
// The list is another driver's: a walk stops after this many records even
// when a corrupt link would lead on for ever.
#define DISK_LIST_LIMIT 64

// Direction of a PIO data command.
#define ATA_DATA_IN 0
#define ATA_DATA_OUT 1

typedef EFI_STATUS(EFIAPI *DISK_PIO_DATA_COMMAND)(DISK_DEVICE_RECORD *Disk, ATA_COMMAND_BLOCK *Block,
                                                  UINT8 Direction);
typedef EFI_STATUS(EFIAPI *DISK_NON_DATA_COMMAND)(DISK_DEVICE_RECORD *Disk, ATA_COMMAND_BLOCK *Block);

// The controller side of a disk.
#pragma pack(push, 1)
struct DISK_COMMAND_INTERFACE {
  UINT8 Reserved0[120];
  EFI_PCI_IO_PROTOCOL *PciIo;             // 120: the SATA controller
  UINT8 Reserved128[32];
  DISK_PIO_DATA_COMMAND PioDataCommand;   // 160
  UINT8 Reserved168[8];
  DISK_NON_DATA_COMMAND NonDataCommand;   // 176
};
#pragma pack(pop)
static_assert(offsetof(DISK_COMMAND_INTERFACE, PciIo) == 120, "command interface layout");
static_assert(offsetof(DISK_COMMAND_INTERFACE, PioDataCommand) == 160, "command interface layout");
static_assert(offsetof(DISK_COMMAND_INTERFACE, NonDataCommand) == 176, "command interface layout");

#define DISK_TYPE_ATA 4

// One disk of the list.
#pragma pack(push, 1)
struct DISK_DEVICE_RECORD {
  UINT8 Reserved0[8];
  UINT8 Port;                          // 8: the controller port
  UINT8 Reserved9[2];
  UINT8 DeviceType;                    // 11: DISK_TYPE_ATA for a disk
  UINT8 Reserved12[12];
  UINT32 SubDevice;                    // 24: 0 for a drive on the port itself
  UINT8 Reserved28[0x23 - 28];
  UINT8 Identify[ATA_IDENTIFY_BYTES];  // 0x23: the disk's IDENTIFY data
  UINT8 Reserved223[0x350 - 0x223];
  DISK_COMMAND_INTERFACE *CommandInterface;  // 0x350 (848)
  UINT8 Reserved358[0x398 - 0x358];
  DISK_DEVICE_RECORD *Next;           // 0x398: NULL ends the list
};
#pragma pack(pop)
static_assert(offsetof(DISK_DEVICE_RECORD, Port) == 8, "disk record layout");
static_assert(offsetof(DISK_DEVICE_RECORD, DeviceType) == 11, "disk record layout");
static_assert(offsetof(DISK_DEVICE_RECORD, SubDevice) == 24, "disk record layout");
static_assert(offsetof(DISK_DEVICE_RECORD, Identify) == 0x23, "disk record layout");
static_assert(offsetof(DISK_DEVICE_RECORD, CommandInterface) == 848, "disk record layout");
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
