// Vendor GUIDs of board variables that the engine and the front end read.
#pragma once

#include "uefi/UefiBaseType.h"

// The board flags namespace; WizardRaidFlag: a non-zero first byte opens the
// RAID setup wizard.
inline constexpr EFI_GUID gBoardFlagsVariableGuid = {
    0x4034591C, 0x48EA, 0x4CDC, {0x86, 0x4F, 0xE7, 0xCB, 0x61, 0xCF, 0xD0, 0xF2}};
// EnterJxUpdate: 1 opens the firmware update at setup entry.
inline constexpr EFI_GUID gEnterJxUpdateGuid = {
    0x96569704, 0xFCF8, 0x4D11, {0x99, 0x72, 0x95, 0xC0, 0xE1, 0xFF, 0x65, 0xB7}};
// SecureErase: a non-zero first byte opens SSD Secure Erase.
inline constexpr EFI_GUID gSecureEraseGuid = {
    0x97FF3BFE, 0x6AB4, 0x47A6, {0xB6, 0x64, 0xE1, 0x59, 0x6C, 0x18, 0x1E, 0x78}};
// Setup: the platform's own setup store (674 bytes); the handshake reads
// its bytes 38, 539, 540 and 661, the POST hooks byte 667.
inline constexpr EFI_GUID gSetupVariableGuid = {
    0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};
#define SETUP_VARIABLE_SIZE 674
