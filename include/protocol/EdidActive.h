// EFI_EDID_ACTIVE_PROTOCOL: the EDID of the display a graphics output drives,
// on the graphics output's handle.
#pragma once

#include "Uefi.h"

struct EFI_EDID_ACTIVE_PROTOCOL {
  UINT32 SizeOfEdid;
  UINT8 *Edid;
};

inline constexpr EFI_GUID gEfiEdidActiveProtocolGuid = {
    0xBD8C1056, 0x9F36, 0x44EC, {0x92, 0xA8, 0xA6, 0x33, 0x7F, 0x81, 0x79, 0x86}};
