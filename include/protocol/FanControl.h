// The register-access interfaces of the board's two fan controllers, which
// other drivers install.  Each call passes a bank, a register and a value
// (or the address of one); callers do not examine the returned status.
// Only the slots named here are relied on; the others are the platform's.
#pragma once

#include "uefi/UefiBaseType.h"

typedef EFI_STATUS(EFIAPI *FAN_REGISTER_READ)(UINT8 Bank, UINT8 Register, UINT8 *Value);
typedef EFI_STATUS(EFIAPI *FAN_REGISTER_WRITE)(UINT8 Bank, UINT8 Register, UINT8 Value);

// FanControlProtocol: the main fan controller (banks 0 and 2); the fifth
// slot reads a register, the sixth writes one.
struct FAN_CONTROL_PROTOCOL {
  VOID *Reserved[4];
  FAN_REGISTER_READ ReadRegister;
  FAN_REGISTER_WRITE WriteRegister;
};
static_assert(offsetof(FAN_CONTROL_PROTOCOL, ReadRegister) == 32, "fan control layout");
static_assert(offsetof(FAN_CONTROL_PROTOCOL, WriteRegister) == 40, "fan control layout");

inline constexpr EFI_GUID gFanControlProtocolGuid = {
    0x6903637D, 0xEDB3, 0x4B98, {0xA0, 0xC3, 0xD4, 0xAC, 0x7E, 0x87, 0x8B, 0xC3}};

// BoardRegisterAccessProtocol: the board's register banks (the extension
// fan controller is bank 5); the first slot reads, the third writes.
struct BOARD_REGISTER_ACCESS_PROTOCOL {
  FAN_REGISTER_READ ReadRegister;
  VOID *Reserved;
  FAN_REGISTER_WRITE WriteRegister;
};
static_assert(offsetof(BOARD_REGISTER_ACCESS_PROTOCOL, WriteRegister) == 16, "register access layout");

inline constexpr EFI_GUID gBoardRegisterAccessProtocolGuid = {
    0x4058B109, 0xBA63, 0x4F6A, {0x84, 0x6C, 0x64, 0xA7, 0xDC, 0xC4, 0x4F, 0xD9}};
