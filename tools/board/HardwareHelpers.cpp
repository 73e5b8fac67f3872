#include "tools/board/HardwareHelpers.h"

#include "hw/HardwareAccess.h"

#define PCI_EXPRESS_BASE 0xF0000000ULL
#define AMD_VENDOR_ID 0x1022
#define DATA_FABRIC_DEVICE 0x18

UINTN PciExpressAddress(UINTN Bus, UINTN Device, UINTN Function, UINTN Register) {
  return PCI_EXPRESS_BASE | (Bus << 20) | (Device << 15) | (Function << 12) | Register;
}

// Extended CMOS register 0x84, bit 1.
VOID ClearCmosBank2Flag(VOID) {
  IoWrite8(0x72, 0x84);
  UINT8 Value = IoRead8(0x73);
  IoWrite8(0x72, 0x84);
  IoWrite8(0x73, Value & 0xFD);
}

// The first bus number of a processor die, from its data-fabric function;
// all ones when the function is not there.
UINT32 DieRootBus(UINT8 Die) {
  UINTN Base = PciExpressAddress(0, DATA_FABRIC_DEVICE + Die, 0, 0);
  if (MmioRead16(Base) != AMD_VENDOR_ID) {
    return 0xFFFFFFFF;
  }
  return MmioRead8(Base + 0x84);
}

// The die the chipset hangs on.
UINT8 ChipsetDie(VOID) {
  UINT32 Eax, Ebx, Ecx, Edx;
  AsmCpuid(0x80000001, 0, &Eax, &Ebx, &Ecx, &Edx);
  UINT32 Family = ((Eax >> 8) & 0xF) + ((Eax >> 20) & 0xFF);
  UINT32 ExtendedModel = (Eax >> 16) & 0xF;
  UINT32 PackageType = (Ebx >> 28) & 0xF;
  UINT32 BaseModel = (Eax >> 4) & 0xF;
  if (Family == 0x17 && ExtendedModel == 0 && PackageType == 7 && BaseModel != 8) {
    return 1;
  }
  UINTN Base = PciExpressAddress(0, DATA_FABRIC_DEVICE, 1, 0);
  if (MmioRead16(Base) != AMD_VENDOR_ID) {
    return 0x7F;
  }
  return MmioRead8(Base + 0x204) >> 1;
}

/**
  The chipset's SATA controller: behind the bridge at {root bus of the
  chipset's die, device 8, function 1}, device 0, function 2.

  @return EFI_SUCCESS, or EFI_UNSUPPORTED when the die has no root bus.
**/
EFI_STATUS GetChipsetControllerAddress(CHIPSET_CONTROLLER_ADDRESS *Address) {
  UINT32 RootBus = DieRootBus(ChipsetDie());
  if (RootBus == 0xFFFFFFFF) {
    return EFI_UNSUPPORTED;
  }
  Address->Bus = MmioRead8(PciExpressAddress(RootBus, 8, 1, 0x19));
  Address->Device = 0;
  Address->Function = 2;
  return EFI_SUCCESS;
}
