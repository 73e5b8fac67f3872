// Starting what the user or the boot flow chose: a Boot#### option by
// number, a file path on every file system, a firmware-volume file.
#pragma once

#include "Uefi.h"
#include "uefi/DevicePath.h"

// Named events around a launched option.
inline constexpr EFI_GUID gBeforeBootOptionEventGuid = {
    0x3677770F, 0xEFB2, 0x43B2, {0xB8, 0xAE, 0xB3, 0x02, 0xE9, 0x60, 0x48, 0x82}};
inline constexpr EFI_GUID gAfterBootOptionEventGuid = {
    0x8C12A959, 0x70BC, 0x4362, {0xB4, 0x37, 0xB8, 0x05, 0x14, 0xA1, 0x91, 0x6E}};

// Loads and starts a UEFI path, or hands a BBS path to the Legacy BIOS.
// Report enables the error status codes.  The launch's status.
EFI_STATUS LaunchBootOption(EFI_DEVICE_PATH_PROTOCOL *DevicePath, VOID *OptionalData, UINT64 OptionalDataSize,
                            BOOLEAN Report);
// Boots Boot#### Number; Position is the entry in the caller's copy of
// BootOrder (NULL: none) and Remaining the active entries from there.
// EFI_NOT_FOUND without a record.
EFI_STATUS BootByOptionNumber(UINT16 Number, UINT16 *Position, UINTN Remaining);
// Boots Path from the first simple file system where it starts.
EFI_STATUS BootFileOnFileSystems(const CHAR16 *Path);
// Boots the file File from the first firmware volume where it starts.
EFI_STATUS BootFirmwareVolumeFile(const EFI_GUID *File);
