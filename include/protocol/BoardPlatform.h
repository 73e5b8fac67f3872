// Other drivers of the board that the board tools call: the platform-type
// register, a reset requested by another driver, the copy of tables into
// the legacy region, the hooks around a UEFI boot, the console and TPM
// drivers and the signature hash service.  Only the members below are
// relied on; everything else about them is the platform's.
#pragma once

#include "uefi/UefiBaseType.h"

// BoardPlatformInfoProtocol: its first function answers a query by code
// into an 8-byte answer (callers look at its first byte), its second reads
// one byte of a board register.
struct BOARD_PLATFORM_INFO_PROTOCOL;
typedef EFI_STATUS(EFIAPI *BOARD_PLATFORM_QUERY)(BOARD_PLATFORM_INFO_PROTOCOL *This, UINT32 Code, UINT64 *Answer);
typedef EFI_STATUS(EFIAPI *BOARD_PLATFORM_READ_REGISTER)(BOARD_PLATFORM_INFO_PROTOCOL *This, UINT32 Register,
                                                         UINT8 *Value);
struct BOARD_PLATFORM_INFO_PROTOCOL {
  BOARD_PLATFORM_QUERY Query;
  BOARD_PLATFORM_READ_REGISTER ReadRegister;
};
static_assert(offsetof(BOARD_PLATFORM_INFO_PROTOCOL, ReadRegister) == 8, "platform info layout");

// The register that holds the platform type (low 4 bits) and a flag (bit 7).
#define BOARD_PLATFORM_TYPE_REGISTER 0x83B0
// The query whose answer 1 keeps the overclocking gain banner off the POST
// screen.
#define BOARD_PLATFORM_QUERY_HIDE_OC_GAIN 0x1278

// ResetRequestProtocol: another driver sets the pending byte when it wants
// the system reset with the type byte's reset type.
struct RESET_REQUEST_PROTOCOL {
  UINT8 ResetPending;
  UINT8 ResetType;
};
static_assert(offsetof(RESET_REQUEST_PROTOCOL, ResetType) == 1, "reset request layout");

// LegacyTableCopyProtocol: its second function copies Length bytes of
// Source into the legacy region (callers pass 16 as Alignment) and, when
// Copy is given, answers where the copy lies.
typedef EFI_STATUS(EFIAPI *LEGACY_TABLE_COPY)(VOID *Source, UINTN Alignment, UINTN Length, VOID **Copy);
struct LEGACY_TABLE_COPY_PROTOCOL {
  VOID *Reserved0;
  LEGACY_TABLE_COPY CopyTable;
};
static_assert(offsetof(LEGACY_TABLE_COPY_PROTOCOL, CopyTable) == 8, "legacy table copy layout");

// EfiBootHookProtocol: run before and after a UEFI boot option.
struct EFI_BOOT_HOOK_PROTOCOL {
  VOID(EFIAPI *BeforeBoot)(VOID);
  VOID(EFIAPI *AfterBoot)(VOID);
};

// ConsoleHookProtocol: its first function is called on every POST key poll
// with 0.
struct CONSOLE_HOOK_PROTOCOL;
struct CONSOLE_HOOK_PROTOCOL {
  EFI_STATUS(EFIAPI *Poll)(CONSOLE_HOOK_PROTOCOL *This, UINTN Value);
};

// TpmPlatformInfoProtocol: an interface of data; the setup items read bytes
// 3, 4, 8 to 14, 19 and 23 and the flags at 24.
struct TPM_PLATFORM_INFO_PROTOCOL {
  UINT8 Data[24];
  UINT32 Flags;
};
static_assert(offsetof(TPM_PLATFORM_INFO_PROTOCOL, Flags) == 24, "TPM platform info layout");

// SignatureHashProtocol: its third function hashes Count buffers, one after
// the other, into Digest with the algorithm named by its GUID.
struct SIGNATURE_HASH_PROTOCOL;
typedef EFI_STATUS(EFIAPI *SIGNATURE_HASH_BUFFERS)(SIGNATURE_HASH_PROTOCOL *This, const EFI_GUID *Algorithm,
                                                   UINTN Count, const UINT8 **Buffers, const UINTN *Lengths,
                                                   UINT8 *Digest);
struct SIGNATURE_HASH_PROTOCOL {
  VOID *Reserved0;
  VOID *Reserved1;
  SIGNATURE_HASH_BUFFERS HashBuffers;
};
static_assert(offsetof(SIGNATURE_HASH_PROTOCOL, HashBuffers) == 16, "signature hash layout");

inline constexpr EFI_GUID gBoardPlatformInfoProtocolGuid = {
    0x9851740C, 0x22E0, 0x440D, {0x90, 0x90, 0xEF, 0x2D, 0x71, 0xC2, 0x51, 0xC9}};
inline constexpr EFI_GUID gResetRequestProtocolGuid = {
    0x6CECD5BB, 0x28B5, 0x479A, {0x95, 0x32, 0x69, 0x9B, 0x9A, 0x09, 0x12, 0xDE}};
inline constexpr EFI_GUID gLegacyTableCopyProtocolGuid = {
    0x01FA319E, 0xC36C, 0x4F19, {0x9D, 0x9D, 0xD0, 0x29, 0x0D, 0xBE, 0xE9, 0x28}};
inline constexpr EFI_GUID gEfiBootHookProtocolGuid = {
    0xA33319B5, 0x8EE1, 0x45E0, {0x8C, 0x9F, 0x80, 0x9F, 0x5B, 0x09, 0x02, 0xCC}};
inline constexpr EFI_GUID gConsoleHookProtocolGuid = {
    0xC7D5F90C, 0x142D, 0x4378, {0x9C, 0xEA, 0x50, 0x99, 0x9C, 0x88, 0x39, 0x13}};
inline constexpr EFI_GUID gTpmPlatformInfoProtocolGuid = {
    0xBB6CBEFF, 0xE072, 0x40D2, {0xA6, 0xEB, 0xBA, 0xB7, 0x5B, 0xDE, 0x87, 0xE7}};
inline constexpr EFI_GUID gSignatureHashProtocolGuid = {
    0x5F87BA17, 0x957D, 0x433D, {0x9E, 0x15, 0xC0, 0xE7, 0xC8, 0x79, 0x88, 0x99}};
