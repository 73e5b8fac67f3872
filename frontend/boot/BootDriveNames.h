// Boot-device display names: where a boot option's disk hangs.
#pragma once

#include "Uefi.h"
#include "uefi/DevicePath.h"

// HOOK_SETUP_ENTRY_CHECK: decorates the names of hard-disk boot options in
// the engine's records (never in Boot####).
VOID DecorateBootDriveNames(VOID);

// The decorated name of a boot option whose short-form path begins with a
// hard-drive node: " (Drive not present)" without a file system there, else
// its port or M.2 slot and the disk's model.  A new pool text, or NULL when
// the name stays.
CHAR16 *BootDriveNameSuffix(EFI_DEVICE_PATH_PROTOCOL *Path, const CHAR16 *Name);

// The whole-disk handle of a partition's Block I/O handle; any other handle,
// or a failed look-up, gives the handle back.
EFI_HANDLE GetWholeDiskHandle(EFI_HANDLE Handle);

// The disk's model as its drivers name it, in Buffer (100 characters with
// the terminator, trailing blanks removed); its length, 0 for none.
#define DISK_MODEL_CHARS 100
UINTN GetDiskModelText(EFI_HANDLE Handle, CHAR16 *Buffer);

// The storage port of a disk (0xFF when unknown), the kind of its
// controller (2 and 3 the board's M.2 controllers, 0 the SATA ports, 1 any
// other, 255 without Disk Info, 0xFFFF when the chipset's controller cannot
// be found) and its Disk Info channel.
#define STORAGE_PORT_UNKNOWN 0xFF
UINT8 GetStoragePortNumber(EFI_HANDLE Handle, UINT16 *Kind, UINT32 *Channel);
UINT16 ClassifyStorageController(EFI_DEVICE_PATH_PROTOCOL *PciNode, EFI_DEVICE_PATH_PROTOCOL *DevicePath);
