// Small routines that read or change the board's hardware directly: the
// platform type from the board's register driver, a reference clock kept in
// CMOS, the core clock, the legacy-region DRAM window, a flag of the second
// CMOS bank and the PCI locations of the processor dies' root buses and of
// the chipset's SATA controller.  PCI configuration space is read through
// the memory-mapped window (PciExpressAddress).  Everything goes through
// the hardware seam.
#pragma once

#include "Uefi.h"

// PCI location as the legacy device names use it: byte 0 is not written.
struct CHIPSET_CONTROLLER_ADDRESS {
  UINT8 Unused;
  UINT8 Bus;
  UINT8 Device;
  UINT8 Function;
};

// The platform types the callers tell apart.
#define PLATFORM_TYPE_1 1
#define PLATFORM_TYPE_2 2
#define PLATFORM_TYPE_5 5

// Type (low 4 bits) and flag (bit 7) of the board's platform register; either
// output may be NULL.  Answers the status of locating the board's register
// driver; the outputs are written only when it is there.
EFI_STATUS ReadPlatformType(UINT8 *Type, UINT8 *Flag);
// CMOS 0x65 and 0x66 into the two bytes; on platform types 2 and 5 the
// reference clock becomes 0x66 x 200 / 0x65 (0 when 0x65 is 0), otherwise it
// is left as it was.  EFI_SUCCESS.
EFI_STATUS ReadCmosRatio(UINT32 *ReferenceClock, UINT8 *Cmos65, UINT8 *Cmos66);
// The core clock in MHz from the current P-state: frequency id x 200 /
// divisor id; 0 when the divisor id reads 0 (callers show "N/A").
UINT32 CpuCoreFrequencyGet(VOID);
// Open (TRUE): the fixed-range MTRRs of the legacy region are saved and set
// to read and write DRAM.  Close (FALSE): the saved values are put back; a
// close without an open changes nothing.
VOID SetLegacyRegionDramAccess(BOOLEAN Open);
// Clears bit 1 of extended CMOS register 0x84.
VOID ClearCmosBank2Flag(VOID);
// The first bus number of a processor die, from its data-fabric function;
// 0xFFFFFFFF when that function is not the processor vendor's.
UINT32 DieRootBus(UINT8 Die);
// The die the chipset is attached to (0x7F when it cannot be told).
UINT8 ChipsetDie(VOID);
// The chipset's SATA controller; EFI_UNSUPPORTED when the chipset's die has
// no root bus.
EFI_STATUS GetChipsetControllerAddress(CHIPSET_CONTROLLER_ADDRESS *Address);

// The board's three storage controllers: A behind the bridge at 0:8.1
// (device 0, function 2), B the chipset's SATA controller, C behind the
// bridge at 0:1.1 (device 0, function 1).
struct BOARD_STORAGE_CONTROLLERS {
  CHIPSET_CONTROLLER_ADDRESS A;
  CHIPSET_CONTROLLER_ADDRESS B;
  CHIPSET_CONTROLLER_ADDRESS C;
};
#define BOARD_STORAGE_OTHER 0
#define BOARD_STORAGE_A 1
#define BOARD_STORAGE_B 2
#define BOARD_STORAGE_C 3
// Their locations; EFI_UNSUPPORTED (nothing written) when B cannot be found.
EFI_STATUS GetBoardStorageControllers(BOARD_STORAGE_CONTROLLERS *Controllers);
// Which of them sits at Bus/Device/Function (BOARD_STORAGE_OTHER: none).
UINT8 WhichBoardStorageController(const BOARD_STORAGE_CONTROLLERS *Controllers, UINTN Bus, UINTN Device,
                                  UINTN Function);

// Address of a PCI configuration register in the memory-mapped window, and
// the number of buses the board's window spans.
UINTN PciExpressAddress(UINTN Bus, UINTN Device, UINTN Function, UINTN Register);
#define PCI_EXPRESS_BUSES 128

// The processor's SMN registers behind the index and data pair (0xB8, 0xBC)
// of the root complex {Bus, 0, 0}, through the memory-mapped window.
// Nothing is checked; an absent root complex reads all ones.
VOID ReadSmnRegister(UINT32 Bus, UINT32 Address, UINT32 *Value);
VOID WriteSmnRegister(UINT32 Bus, UINT32 Address, const UINT32 *Value);
