// The drives SSD Secure Erase lists and erases: NVMe namespaces found
// through each controller's pass-thru, and SATA solid-state drives found in
// the ATA driver's disk list.  Discovery sends only IDENTIFY commands; the
// erase commands go to one drive, the one the user chose, and only after
// its own security state was read again.
//
// The SATA erase sets a temporary user password, which a successful ERASE
// UNIT removes.  Every failure after the password was set sends SECURITY
// DISABLE PASSWORD before it is reported, so that no drive is left to lock
// at the next power-on; when even that fails, the state says so and the
// password is kept for the message that tells the user, then wiped.  The
// password is a build setting (SETUP_SECURE_ERASE_TEMP_PASSWORD); without
// one, each erase makes its own from the platform's random source.  It is
// never written anywhere but into the command's data block.
#pragma once

#include "Uefi.h"
#include "protocol/DiskDeviceList.h"
#include "protocol/NvmExpressPassThru.h"

#define ERASE_PORT_LABEL_CHARACTERS 20
#define ERASE_MODEL_CHARACTERS 40
#define ERASE_CAPACITY_CHARACTERS 24
#define ERASE_LBA_FORMATS 16
#define ERASE_TEMP_PASSWORD_CHARACTERS 7

// State codes of a choice, a start and an erase run.
#define SECURE_ERASE_OK 0
#define SECURE_ERASE_FROZEN 1
#define SECURE_ERASE_PASSWORD_NOT_SET 2
// The drive's own security is enabled (locked or not): its owner's
// password guards it, and nothing is sent.
#define SECURE_ERASE_LOCKED 3
#define SECURE_ERASE_IDENTIFY_FAILED 4
#define SECURE_ERASE_UNIT_FAILED 5
#define SECURE_ERASE_PREPARE_FAILED 6
#define SECURE_ERASE_NOT_SUPPORTED 7
// The temporary password is still set after a failure: the drive will lock
// at the next power-on unless the user removes it.
#define SECURE_ERASE_PASSWORD_LEFT 8

// NVMe Secure Erase Settings.
#define ERASE_TYPE_NONE 0
#define ERASE_TYPE_USER_DATA 1
#define ERASE_TYPE_CRYPTOGRAPHIC 2

// NVMe Format NVM Attributes: bit 0, a format applies to every namespace of
// the controller; bit 2, cryptographic erase is supported.
#define NVME_FNA_ALL_NAMESPACES 0x01
#define NVME_FNA_CRYPTO_ERASE 0x04

struct ERASABLE_DRIVE {
  DISK_DEVICE_RECORD *Disk;  // SATA only
  CHAR16 PortLabel[ERASE_PORT_LABEL_CHARACTERS + 1];
  CHAR16 Model[ERASE_MODEL_CHARACTERS + 1];
  const CHAR16 *Status;  // "Ready", "Frozen", "Locked", "Not Supported"
  CHAR16 Capacity[ERASE_CAPACITY_CHARACTERS];
  UINT32 Gigabytes;
  UINT32 Tenths;
  // ATA IDENTIFY word 128.
  UINT8 EnhancedEraseSupported;
  UINT8 CountExpired;
  UINT8 Frozen;
  UINT8 Locked;
  UINT8 Enabled;
  UINT8 Supported;
  UINT16 EraseTime;  // ATA IDENTIFY word 89
  UINT8 Nvme;
  UINT8 FormatAttributes;  // FNA
  UINT16 AdminCommands;    // OACS
  UINT32 EraseType;
  UINT32 NamespaceId;
  UINT32 ControllerNamespaces;  // namespaces of the same controller
  UINT8 LbaFormatCount;         // formats listed, 1..16
  UINT16 LbaDataSize[ERASE_LBA_FORMATS];  // LBADS exponents
  UINT8 ChosenLbaFormat;
  EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL *PassThru;
  ERASABLE_DRIVE *Next;
  ERASABLE_DRIVE *Previous;
};

struct ERASABLE_DRIVE_LIST {
  UINT64 Count;
  ERASABLE_DRIVE *First;
  ERASABLE_DRIVE *Last;
};

// Appends every NVMe namespace, then every SATA solid-state drive, that
// identifies itself.  A namespace or drive that fails is left out and the
// discovery goes on.  EFI_OUT_OF_RESOURCES when a record cannot be had.
EFI_STATUS SecureEraseDiscover(ERASABLE_DRIVE_LIST *List);
// Frees every record; the list is empty afterwards.
VOID SecureEraseFreeDrives(ERASABLE_DRIVE_LIST *List);

// Identify (CNS 0 namespace, 1 controller) into a 4096-byte buffer.
EFI_STATUS NvmeIdentify(EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL *PassThru, UINT32 NamespaceId, UINT32 Cns,
                        VOID *Buffer);
// Reads a SATA drive's IDENTIFY data into the record (port, model,
// security, erase time, capacity).  EFI_UNSUPPORTED for a rotating disk.
EFI_STATUS SataDriveInfo(ERASABLE_DRIVE *Drive);

// One ATA command with a 512-byte data block through the disk's PIO
// data-command function.
EFI_STATUS SataPioCommand(DISK_DEVICE_RECORD *Disk, UINT8 Command, VOID *Block, UINT8 Direction);

// Erases the drive with its own command and answers a state code.
UINT64 SecureEraseDrive(ERASABLE_DRIVE *Drive);
// The temporary password left on the drive by the last erase
// (SECURE_ERASE_PASSWORD_LEFT), ASCII, or NULL; SecureEraseForgetPassword
// wipes it.
const CHAR8 *SecureEraseLeftPassword(VOID);
VOID SecureEraseForgetPassword(VOID);

// The drive's own estimate of the erase in seconds: IDENTIFY word 89's
// low byte x 2 minutes, 480 when that is 0 and always for NVMe.
UINT64 SecureEraseSeconds(const ERASABLE_DRIVE *Drive);
// The progress shown while the erase runs: the elapsed share of the
// estimate, at most 99 until the command returns.
UINTN SecureEraseProgress(UINT64 Total, UINT64 Remaining);
// Erases the drive under PostMessageProtocol's progress box (when there is
// one), counting down the drive's estimate once a second, and answers the
// erase's state code; the box shows 100 percent and closes when the
// command returns.
UINT64 SecureEraseWithProgress(ERASABLE_DRIVE *Drive);
// The size of an LBA format (2^Lbads bytes) as "%d B", "%d KB", "%d MB" or
// "%d GB"; 4 KB carries the RAID-mode note.
VOID SecureEraseLbaFormatText(UINT16 Lbads, CHAR16 *Buffer, UINTN Size);
