// Platform drivers that the boot handshake consults: the POST connect
// service with its filter, the boot-logo source and the password-check
// state.  Only the members and bytes below are relied on; everything else
// about them is the platform's.
#pragma once

#include "Uefi.h"

// PostConnectProtocol: bytes 1 and 2 are flags (1: a device asks for the
// user before the boot); the function at 0x08 asks whether to enter setup
// (a status, and 1 in *Answer for yes); the function at 0x20 connects the
// devices.
struct POST_CONNECT_PROTOCOL {
  UINT8 Reserved0;
  UINT8 ConnectFlag;  // cleared by the handshake once consumed
  UINT8 PromptFlag;
  UINT8 Reserved3[5];
  EFI_STATUS(EFIAPI *QuerySetup)(UINT8 *Answer);
  UINT8 Reserved10[16];
  EFI_STATUS(EFIAPI *Connect)(VOID);
};
static_assert(offsetof(POST_CONNECT_PROTOCOL, ConnectFlag) == 1, "post connect layout");
static_assert(offsetof(POST_CONNECT_PROTOCOL, PromptFlag) == 2, "post connect layout");
static_assert(offsetof(POST_CONNECT_PROTOCOL, QuerySetup) == 0x08, "post connect layout");
static_assert(offsetof(POST_CONNECT_PROTOCOL, Connect) == 0x20, "post connect layout");

// The status of QuerySetup that also means "enter setup".
#define POST_CONNECT_ENTER_SETUP ((EFI_STATUS)0x0000000088000001ULL)

// PostConnectFilterProtocol: its first function answers 0 to let the
// connect service's setup question be asked.
struct POST_CONNECT_FILTER_PROTOCOL {
  UINTN(EFIAPI *Filter)(POST_CONNECT_PROTOCOL *PostConnect);
};

// BootLogoProtocol: GetImage (member at 8) hands out a logo image and where
// to draw it; Done (member at 0) is called once it is drawn.  No size comes
// with the image.
struct BOOT_LOGO_PROTOCOL {
  EFI_STATUS(EFIAPI *Done)(BOOT_LOGO_PROTOCOL *This);
  EFI_STATUS(EFIAPI *GetImage)(BOOT_LOGO_PROTOCOL *This, UINTN *X, UINTN *Y, VOID **Image);
};
static_assert(offsetof(BOOT_LOGO_PROTOCOL, GetImage) == 8, "boot logo layout");

// PasswordCheckStateProtocol: a record whose first byte is set once the
// boot password check ran, unless byte 70 is 1.
struct PASSWORD_CHECK_STATE_PROTOCOL {
  UINT8 CheckRan;
  UINT8 Reserved[69];
  UINT8 CheckAgain;
};
static_assert(offsetof(PASSWORD_CHECK_STATE_PROTOCOL, CheckAgain) == 70, "password check state layout");

inline constexpr EFI_GUID gPostConnectProtocolGuid = {
    0x3EBBF3E6, 0x455B, 0x4526, {0x86, 0x45, 0xAE, 0x5D, 0xF3, 0x27, 0xFB, 0xCD}};
inline constexpr EFI_GUID gPostConnectFilterProtocolGuid = {
    0xE9B69347, 0x0A01, 0x43BE, {0x99, 0xC1, 0x85, 0xC0, 0xE1, 0x46, 0xD4, 0xE0}};
inline constexpr EFI_GUID gBootLogoProtocolGuid = {
    0x8FE545E5, 0xDCA9, 0x4D52, {0xBF, 0xCD, 0x8F, 0x13, 0xE7, 0x17, 0x01, 0x5F}};
inline constexpr EFI_GUID gPasswordCheckStateProtocolGuid = {
    0x0302CB4F, 0xAF05, 0x4A16, {0x99, 0xA9, 0x31, 0xAD, 0xCF, 0x87, 0x08, 0x90}};
