// LogoStatusProtocol: clears the displayed flag of the boot graphics table.
#pragma once

#include "uefi/UefiBaseType.h"

struct LOGO_STATUS_PROTOCOL {
  EFI_STATUS(EFIAPI *ClearLogoDisplayedStatus)(VOID);
};

inline constexpr EFI_GUID gLogoStatusProtocolGuid = {
    0x73905351, 0xEB4D, 0x4637, {0xA8, 0x3B, 0xD1, 0xBF, 0x6C, 0x1C, 0x48, 0xEB}};
