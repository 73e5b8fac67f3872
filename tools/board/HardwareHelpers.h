// Small routines that read or change the board's hardware directly.
#pragma once

#include "Uefi.h"

// PCI location as the legacy device names use it: byte 0 is not written.
struct CHIPSET_CONTROLLER_ADDRESS {
  UINT8 Unused;
  UINT8 Bus;
  UINT8 Device;
  UINT8 Function;
};

VOID ClearCmosBank2Flag(VOID);
UINT32 DieRootBus(UINT8 Die);
UINT8 ChipsetDie(VOID);
EFI_STATUS GetChipsetControllerAddress(CHIPSET_CONTROLLER_ADDRESS *Address);

// Address of a PCI configuration register in the memory-mapped window.
UINTN PciExpressAddress(UINTN Bus, UINTN Device, UINTN Function, UINTN Register);
