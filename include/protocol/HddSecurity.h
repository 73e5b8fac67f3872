// HddSecurityProtocol: the platform's ATA security driver, one instance per
// drive handle.  It sends the security commands (status, set, unlock,
// disable, freeze lock) to its drive; the engine keeps the list of drives
// and asks for their passwords.  Members and fields are at fixed byte
// offsets; only those below are relied on.
//
// Passwords cross this interface as 33 bytes: the low bytes of an
// upper-cased text, at most 32 characters, zero-filled (the terminator
// among them).
#pragma once

#include "uefi/UefiBaseType.h"

struct HDD_SECURITY_PROTOCOL;
struct HDD_SECURITY_DEVICE;

// Status bits (function 0).
#define HDD_SECURITY_SUPPORTED 0x0001
#define HDD_SECURITY_ENABLED 0x0002
#define HDD_SECURITY_LOCKED 0x0004
#define HDD_SECURITY_FROZEN 0x0008
#define HDD_SECURITY_COUNT_EXPIRED 0x0010
// Password flag bits (function 6).
#define HDD_PASSWORD_FLAG_MASTER_SET 0x00010000U  // bit 16
#define HDD_PASSWORD_FLAG_USER_SET 0x00020000U    // bit 17

// "Which" password of functions 1 to 3.
#define HDD_USER_PASSWORD 0
#define HDD_MASTER_PASSWORD 1

#define HDD_PASSWORD_CHARACTERS 32
#define HDD_PASSWORD_BYTES 33

// Bus kinds (field at 64).
#define HDD_BUS_KIND_OTHER 0
#define HDD_BUS_KIND_ATA 1       // behind EFI_DISK_INFO_PROTOCOL, named with its port
#define HDD_BUS_KIND_NO_PORT 2   // named without a port

typedef EFI_STATUS(EFIAPI *HDD_SECURITY_GET_STATUS)(HDD_SECURITY_PROTOCOL *This, UINT16 *Status);
typedef EFI_STATUS(EFIAPI *HDD_SECURITY_SET_PASSWORD)(HDD_SECURITY_PROTOCOL *This, UINTN Which,
                                                      const UINT8 *Password, UINTN Reserved);
typedef EFI_STATUS(EFIAPI *HDD_SECURITY_UNLOCK)(HDD_SECURITY_PROTOCOL *This, UINTN Which, const UINT8 *Password);
typedef EFI_STATUS(EFIAPI *HDD_SECURITY_DISABLE)(HDD_SECURITY_PROTOCOL *This, UINTN Which, const UINT8 *Password);
typedef EFI_STATUS(EFIAPI *HDD_SECURITY_FREEZE_LOCK)(HDD_SECURITY_PROTOCOL *This);
typedef EFI_STATUS(EFIAPI *HDD_SECURITY_GET_FLAGS)(HDD_SECURITY_PROTOCOL *This, UINT32 *Flags);

struct HDD_SECURITY_PROTOCOL {
  HDD_SECURITY_GET_STATUS GetStatus;      // 0x00 function 0
  HDD_SECURITY_SET_PASSWORD SetPassword;  // 0x08 function 1
  HDD_SECURITY_UNLOCK Unlock;             // 0x10 function 2
  HDD_SECURITY_DISABLE Disable;           // 0x18 function 3
  HDD_SECURITY_FREEZE_LOCK FreezeLock;    // 0x20 function 4
  VOID *Reserved5;                        // 0x28
  HDD_SECURITY_GET_FLAGS GetFlags;        // 0x30 function 6
  VOID *DeviceObject;                     // 0x38 the bus driver's record of the drive
  UINT32 BusKind;                         // 0x40
  UINT32 Reserved44;
  // Written by the engine when it takes the drive into its list: where its
  // drive count and its list pointer live.
  UINT16 *DriveCount;                     // 0x48
  HDD_SECURITY_DEVICE **DriveList;        // 0x50
};
static_assert(offsetof(HDD_SECURITY_PROTOCOL, FreezeLock) == 0x20, "hdd security layout");
static_assert(offsetof(HDD_SECURITY_PROTOCOL, GetFlags) == 0x30, "hdd security layout");
static_assert(offsetof(HDD_SECURITY_PROTOCOL, DeviceObject) == 56, "hdd security layout");
static_assert(offsetof(HDD_SECURITY_PROTOCOL, BusKind) == 64, "hdd security layout");
static_assert(offsetof(HDD_SECURITY_PROTOCOL, DriveCount) == 72, "hdd security layout");
static_assert(offsetof(HDD_SECURITY_PROTOCOL, DriveList) == 80, "hdd security layout");

// Where the bus drivers keep a drive's name (a UCS-2 text of up to 40
// characters, blank-padded) in the record DeviceObject points to: bus
// kind 1 through the pointer at 0x228, bus kind 0 through 0x2A0, each to a
// record whose pointer at 8 is the name; bus kind 2 through the pointer at
// 0x28, then that record's pointer at 0x178, then the pointer at 8.
#define HDD_NAME_LINK_ATA 0x228
#define HDD_NAME_LINK_OTHER 0x2A0
#define HDD_NAME_LINK_NO_PORT 0x28
#define HDD_NAME_LINK_NO_PORT_INNER 0x178
#define HDD_NAME_TEXT 0x8
#define HDD_NAME_CHARACTERS 40

// One drive of the engine's list, 64 bytes.  The platform's driver reaches
// the list through DriveList, so the layout is fixed.
#pragma pack(push, 1)
struct HDD_SECURITY_DEVICE {
  HDD_SECURITY_PROTOCOL *Instance;
  VOID *HiiHandle;       // the engine's own package, which holds the two tokens
  UINT16 ModelToken;     // the drive's name
  UINT16 LabelToken;     // "P<port>:name", "HDD<n>:name" or the name
  UINT8 Locked;          // status bit 2 at scan time; cleared by an unlock
  UINT8 UnlockedWithMaster;
  UINT8 Prompted;        // the POST prompt ran for this drive
  UINT8 Password[HDD_PASSWORD_BYTES];  // the unlocking password while setup may need it; else zero
  EFI_HANDLE DeviceHandle;
};
#pragma pack(pop)
static_assert(sizeof(HDD_SECURITY_DEVICE) == 64, "hdd record layout");
static_assert(offsetof(HDD_SECURITY_DEVICE, Locked) == 20, "hdd record layout");
static_assert(offsetof(HDD_SECURITY_DEVICE, Password) == 23, "hdd record layout");
static_assert(offsetof(HDD_SECURITY_DEVICE, DeviceHandle) == 56, "hdd record layout");

// The disk-security record of the forms (variable index 6) and of the
// IDESecDev variable, 144 bytes.
#pragma pack(push, 1)
struct HDD_SECURITY_VARIABLE {
  UINT16 DriveCount;      // IDESecDev only
  UINT16 Supported;       // status bit 0
  UINT16 Enabled;         // status bit 1
  UINT16 Locked;          // status bit 2
  UINT16 Frozen;          // status bit 3
  UINT16 UserPasswordSet;    // flags bit 17
  UINT16 MasterPasswordSet;  // flags bit 16
  // 1 when the drive is locked, was unlocked with the master password, or
  // has no user password.
  UINT16 NeedsUserPassword;
  UINT8 Questions[128];   // the page's password questions; the user password at offset 16
};
#pragma pack(pop)
static_assert(sizeof(HDD_SECURITY_VARIABLE) == 144, "hdd variable layout");
static_assert(offsetof(HDD_SECURITY_VARIABLE, NeedsUserPassword) == 14, "hdd variable layout");
#define HDD_USER_PASSWORD_QUESTION_OFFSET 16

inline constexpr EFI_GUID gHddSecurityProtocolGuid = {
    0xF4F63529, 0x281E, 0x4040, {0xA3, 0x13, 0xC1, 0xD6, 0x76, 0x63, 0x84, 0xBE}};
// Installed by the platform's disk-security driver once it is ready: the
// engine then asks for the disk passwords.
inline constexpr EFI_GUID gIdeSecurityInitProtocolGuid = {
    0xAD77AE29, 0x4C20, 0x4FDD, {0x85, 0x04, 0x81, 0x76, 0x61, 0x9B, 0x67, 0x6A}};
// Markers without an interface: installed on each disk-security handle once
// its passwords were asked for, and (re)installed once per notification.
inline constexpr EFI_GUID gHddSecurityDataReadyProtocolGuid = {
    0x1FD29BE6, 0x70D0, 0x42A4, {0xA6, 0xE7, 0xE5, 0xD1, 0x0E, 0x6A, 0xC3, 0x76}};
inline constexpr EFI_GUID gHddSecurityNotifyProtocolGuid = {
    0x6DE538E4, 0xE391, 0x4881, {0x80, 0x6C, 0xC8, 0xF9, 0x66, 0xFB, 0xEE, 0x35}};
