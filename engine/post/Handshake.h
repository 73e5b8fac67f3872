// The boot handshake: the boot phase's entry into POST, setup and boot.
#pragma once

#include "Uefi.h"

// Named events of the handshake.
inline constexpr EFI_GUID gPostHandshakeEventGuid = {
    0xFEF8E123, 0x4A35, 0x404C, {0x94, 0x95, 0xDC, 0xCE, 0x76, 0x37, 0x11, 0xEF}};
inline constexpr EFI_GUID gBootWaitStartEventGuid = {
    0x1CBFC9B6, 0x7F1E, 0x4E9E, {0x80, 0x1F, 0xFB, 0xCE, 0x4D, 0x92, 0xA7, 0x6D}};
inline constexpr EFI_GUID gBootWaitEndEventGuid = {
    0xCAD40D6E, 0xC871, 0x4398, {0x91, 0x0D, 0x2D, 0x74, 0xEE, 0x94, 0x71, 0x1A}};
inline constexpr EFI_GUID gAfterFirstBootOptionEventGuid = {
    0xC48D651C, 0x9D0E, 0x4CE7, {0xAD, 0x39, 0xED, 0xD1, 0xAB, 0x83, 0x6B, 0x30}};
inline constexpr EFI_GUID gBeforeShellBootEventGuid = {
    0x06449BC5, 0x4494, 0x4F8C, {0x87, 0x73, 0x1D, 0x24, 0x64, 0xC0, 0xE7, 0xEC}};
// The built-in shell's firmware-volume file.
inline constexpr EFI_GUID gBuiltInShellFileGuid = {
    0xC57AD6B7, 0x0515, 0x40A8, {0x9D, 0x21, 0x55, 0x16, 0x52, 0x85, 0x4E, 0x37}};
// CMOSfailflag: 2 bytes; byte 1 set after a CMOS failure.
inline constexpr EFI_GUID gCmosFailFlagGuid = {
    0xC89DC9C7, 0x5105, 0x472C, {0xA7, 0x43, 0xB1, 0x62, 0x1E, 0x14, 0x2B, 0x41}};

// Boot time-out ticks of 100 ms: for ever, and the longest finite wait.
#define BOOT_TIMEOUT_FOREVER 0xFFFF
#define BOOT_TIMEOUT_MAX_TICKS 0xFFFE
#define BOOT_TIMEOUT_DEFAULT_SECONDS 10

// Slot 0 of PostMessageProtocol.
EFI_STATUS EFIAPI RunPostAndBoot(VOID);

// The setup session the handshake starts (the front end's entry); a test
// may put a session of its own here.
extern EFI_STATUS (*HandshakeSetupEntry)(VOID);
