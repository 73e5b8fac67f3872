// GUIDs of the platform's tables in the system configuration table: the
// ACPI root pointer (2.0 and 1.0) and the SMBIOS entry point.
#pragma once

#include "uefi/UefiBaseType.h"

inline constexpr EFI_GUID gEfiAcpi20TableGuid = {
    0x8868E871, 0xE4F1, 0x11D3, {0xBC, 0x22, 0x00, 0x80, 0xC7, 0x3C, 0x88, 0x81}};
inline constexpr EFI_GUID gEfiAcpi10TableGuid = {
    0xEB9D2D30, 0x2D88, 0x11D3, {0x9A, 0x16, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
inline constexpr EFI_GUID gEfiSmbiosTableGuid = {
    0xEB9D2D31, 0x2D88, 0x11D3, {0x9A, 0x16, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};

// Sizes of what the board copies into the legacy region: the ACPI 2.0 root
// pointer and the SMBIOS 2.x entry point.
#define ACPI_RSDP_SIZE 36
#define SMBIOS_ENTRY_POINT_SIZE 31
