// The boot handshake: the boot phase's entry into POST, setup and boot.
#pragma once

#include "Uefi.h"

EFI_STATUS EFIAPI RunPostAndBoot(VOID);
