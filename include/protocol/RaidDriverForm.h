// The RAID driver's HII form as the RAID setup wizard drives it without
// showing it: the driver's handle carries EFI_HII_CONFIG_ACCESS_PROTOCOL and
// a device path that begins with a hardware vendor node of
// gRaidDriverDevicePathGuid; its package list (gRaidDriverPackageListGuid)
// holds the form with the buffer store "RstHiiConfig" (vendor GUID
// gRaidConfigStoreGuid) and the strings the driver rewrites for the disk or
// volume last asked about.  Only the question ids, store offsets and string
// ids below are relied on; the rest is the driver's.
#pragma once

#include "uefi/UefiBaseType.h"

inline constexpr EFI_GUID gRaidDriverPackageListGuid = {
    0xD37BCD57, 0xABA1, 0x44E6, {0xA9, 0x2C, 0x89, 0x8B, 0x15, 0x8F, 0x2F, 0x59}};
inline constexpr EFI_GUID gRaidConfigStoreGuid = gRaidDriverPackageListGuid;
inline constexpr EFI_GUID gRaidDriverDevicePathGuid = {
    0x6AFD57F7, 0xED36, 0x4BAD, {0x9B, 0x8A, 0xBA, 0x54, 0x15, 0x20, 0xEF, 0x51}};
#define RAID_CONFIG_STORE_NAME u"RstHiiConfig"

// Disks 0..5 and volumes 0..3 (the volume questions exist for these four).
#define RAID_DISK_COUNT 6
#define RAID_VOLUME_COUNT 4
#define RAID_DISK_MASK 0x3F
#define RAID_VOLUME_MASK 0x0F

// Offsets in "RstHiiConfig".
#define RAID_STORE_LEVEL 0x23         // the level of the volume being made: 1, 2, 4 or 8
#define RAID_STORE_PICK_MASK 0x29     // the disks a new volume may use
#define RAID_STORE_DISK_SELECT 0x2D   // + disk: 2 selects the disk for the new volume
#define RAID_STORE_STRIP 0x44         // 0x40 for a level-0 volume
#define RAID_STORE_DISKS_PRESENT 0x5E
#define RAID_STORE_VOLUME_DISKS 0x66  // after a volume question: the disks that volume uses
#define RAID_STORE_VOLUMES 0x6A       // the volumes that exist
#define RAID_STORE_MIN_SIZE 0x6B

#define RAID_LEVEL_VALUE_1 2
#define RAID_LEVEL_VALUE_5 4
#define RAID_LEVEL_VALUE_10 8
#define RAID_STRIP_LEVEL_0 0x40
#define RAID_DISK_SELECTED 2

// Question ids; the per-disk and per-volume ones step by 0x100.
#define RAID_QUESTION_CREATE_OPEN 0x8009
#define RAID_QUESTION_LEVEL 0x800A
#define RAID_QUESTION_STRIP 0x8012
#define RAID_QUESTION_CREATE 0x8124
#define RAID_QUESTION_VOLUME 0x8011
#define RAID_QUESTION_DISK 0x8019
#define RAID_QUESTION_DISK_VIEW 0x8021
#define RAID_QUESTION_DISK_SELECT 0x8032
#define RAID_QUESTION_STEP 0x100

// Strings of the driver's package: the disk last asked about (its port,
// model, size and interface, u"SATA" or u"PCIe") and the volume last asked
// about (name, level, size, status).
#define RAID_STRING_DISK_PORT 242
#define RAID_STRING_DISK_MODEL 249
#define RAID_STRING_DISK_SIZE 252
#define RAID_STRING_DISK_INTERFACE 261
#define RAID_STRING_VOLUME_NAME 156
#define RAID_STRING_VOLUME_LEVEL 159
#define RAID_STRING_VOLUME_SIZE 164
#define RAID_STRING_VOLUME_STATUS 167
