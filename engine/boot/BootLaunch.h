// Starting what the user or the boot flow chose: a Boot#### option by
// number, a boot-manager entry, a file path on every file system, a
// firmware-volume file.  Every launch brackets the image with the
// ready-to-boot group, the status codes, the disk freeze, the hooks and
// the named events; a UEFI image that cannot be loaded falls back on a
// repair of its device and on the removable-media path.
#pragma once

#include "Uefi.h"
#include "engine/boot/BootOptions.h"
#include "uefi/DevicePath.h"

// Named events around a launched option.
inline constexpr EFI_GUID gBeforeBootOptionEventGuid = {
    0x3677770F, 0xEFB2, 0x43B2, {0xB8, 0xAE, 0xB3, 0x02, 0xE9, 0x60, 0x48, 0x82}};
inline constexpr EFI_GUID gAfterBootOptionEventGuid = {
    0x8C12A959, 0x70BC, 0x4362, {0xB4, 0x37, 0xB8, 0x05, 0x14, 0xA1, 0x91, 0x6E}};
// The shell protocols whose arrival means a started image is a shell.
inline constexpr EFI_GUID gEfiShellInterfaceGuid = {
    0x47C7B223, 0xC42A, 0x11D2, {0x8E, 0x57, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
inline constexpr EFI_GUID gEfiShellProtocolGuid = {
    0x6302D008, 0x7F9B, 0x4F30, {0x87, 0xAC, 0x60, 0xC9, 0xFE, 0xF5, 0xDA, 0x4E}};

// BootLaunchProtocol: in boot flow 7 its first function loads and starts
// the option in place of the engine; only that function and its status are
// relied on.
struct BOOT_LAUNCH_PROTOCOL {
  EFI_STATUS(EFIAPI *Launch)(VOID);
};
inline constexpr EFI_GUID gBootLaunchProtocolGuid = {
    0x30CB7768, 0xECDE, 0x445A, {0xBA, 0xAC, 0x66, 0x54, 0x45, 0x09, 0x55, 0x22}};

// Status codes of the launch.
#define STATUS_CODE_READY_TO_BOOT 0x03051001U
#define STATUS_CODE_BOOT_LOAD_ERROR 0x03051002U
#define STATUS_CODE_BOOT_FAILED 0x03051003U
#define STATUS_CODE_TYPE_PROGRESS 0x1U
#define STATUS_CODE_TYPE_MAJOR_ERROR 0x80000002U

// The removable-media file every fallback looks for.
#define REMOVABLE_MEDIA_FILE u"\\EFI\\BOOT\\BOOTX64.EFI"

// Loads and starts a UEFI path, or hands a BBS path to the Legacy BIOS.
// Report enables the error status codes.  The launch's status.
EFI_STATUS LaunchBootOption(EFI_DEVICE_PATH_PROTOCOL *DevicePath, VOID *OptionalData, UINT64 OptionalDataSize,
                            BOOLEAN Report);
// The full path of a short-form path that begins with a hard-drive node:
// the partition with that number and signature, then the rest of the path.
// A new pool path, or NULL when no partition matches.
EFI_DEVICE_PATH_PROTOCOL *ExpandHardDriveDevicePath(const EFI_DEVICE_PATH_PROTOCOL *DevicePath);
// The file-system handle of a USB device that a USB Class or USB WWID path
// names and that holds the removable-media file; NULL when none does.
EFI_HANDLE FindUsbBootHandle(const EFI_DEVICE_PATH_PROTOCOL *DevicePath);
// Boots Boot#### Number; Position is the entry in the caller's copy of
// BootOrder (NULL: none) and Remaining the active entries from there.
// EFI_NOT_FOUND without a record.
EFI_STATUS BootByOptionNumber(UINT16 Number, UINT16 *Position, UINTN Remaining);
// Boots the N-th boot-manager entry in the boot-manager order.
EFI_STATUS BootBootManagerEntry(UINTN N);
// Boots Path from the first simple file system where it starts.
EFI_STATUS BootFileOnFileSystems(const CHAR16 *Path);
// Boots the file File from the first firmware volume where it starts.
EFI_STATUS BootFirmwareVolumeFile(const EFI_GUID *File);

// The screen clean-up when a started image turns out to be a shell.
EFI_STATUS RegisterShellStartNotify(VOID);
VOID EFIAPI ShellStartedNotify(EFI_EVENT Event, VOID *Context);
VOID CloseShellStartNotify(VOID);
