// Vendor GUIDs of the variables the engine keeps or reads besides the UEFI
// global ones.
#pragma once

#include "uefi/UefiBaseType.h"

// BootFlow: the platform's boot-flow request (UINT32, boot-service access).
inline constexpr EFI_GUID gBootFlowVariableGuid = {
    0xEF152FB4, 0x7B2F, 0x427D, {0xBD, 0xB4, 0x7E, 0x0A, 0x05, 0x82, 0x6E, 0x64}};
// TPMBootFlow: replaces BootFlow when present and non-zero.
inline constexpr EFI_GUID gTpmBootFlowVariableGuid = {
    0xB6460A49, 0x0AC1, 0x484F, {0xAE, 0x58, 0xF1, 0x6E, 0xB2, 0x39, 0xDB, 0x3D}};
// LastBoot and BbsPopupCalled.
inline constexpr EFI_GUID gLastBootVariableGuid = {
    0xB540A530, 0x6978, 0x4DA7, {0x91, 0xCB, 0x72, 0x07, 0xD7, 0x64, 0xD2, 0x62}};
// IDESecDev: the disk-security status record.
inline constexpr EFI_GUID gIdeSecDevVariableGuid = {
    0x3DD0DE67, 0x02D7, 0x4129, {0x91, 0x4A, 0x9F, 0x37, 0x7C, 0xC3, 0x4B, 0x0D}};
