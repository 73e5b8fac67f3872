#include "tools/board/HardwareHelpers.h"

#include "engine/rtl/Rtl.h"
#include "hw/HardwareAccess.h"
#include "protocol/BoardPlatform.h"

#define PCI_EXPRESS_BASE 0xF0000000ULL
#define AMD_VENDOR_ID 0x1022
#define DATA_FABRIC_DEVICE 0x18

#define CMOS_INDEX 0x70
#define CMOS_DATA 0x71
#define EXTENDED_CMOS_INDEX 0x72
#define EXTENDED_CMOS_DATA 0x73

#define MSR_PSTATE_STATUS 0xC0010293
#define MSR_SYSCFG 0xC0010010
// SYSCFG bits 18 and 19: the fixed-range MTRRs' DRAM attributes may be
// changed.
#define SYSCFG_MTRR_FIXED_DRAM_ENABLES 0xC0000ULL
// Read and write to DRAM, uncached, for all eight ranges of a fixed MTRR.
#define MTRR_FIXED_DRAM_READ_WRITE 0x1818181818181818ULL

UINTN PciExpressAddress(UINTN Bus, UINTN Device, UINTN Function, UINTN Register) {
  return PCI_EXPRESS_BASE | (Bus << 20) | (Device << 15) | (Function << 12) | Register;
}

#define SMN_INDEX_REGISTER 0xB8
#define SMN_DATA_REGISTER 0xBC

VOID ReadSmnRegister(UINT32 Bus, UINT32 Address, UINT32 *Value) {
  MmioWrite32(PciExpressAddress(Bus, 0, 0, SMN_INDEX_REGISTER), Address);
  *Value = MmioRead32(PciExpressAddress(Bus, 0, 0, SMN_DATA_REGISTER));
}

VOID WriteSmnRegister(UINT32 Bus, UINT32 Address, const UINT32 *Value) {
  MmioWrite32(PciExpressAddress(Bus, 0, 0, SMN_INDEX_REGISTER), Address);
  MmioWrite32(PciExpressAddress(Bus, 0, 0, SMN_DATA_REGISTER), *Value);
}

EFI_STATUS ReadPlatformType(UINT8 *Type, UINT8 *Flag) {
  BOARD_PLATFORM_INFO_PROTOCOL *Info = NULL;
  EFI_STATUS Status = gBS->LocateProtocol(&gBoardPlatformInfoProtocolGuid, NULL, (VOID **)&Info);
  if (EFI_ERROR(Status) || Info == NULL) {
    return EFI_ERROR(Status) ? Status : EFI_NOT_FOUND;
  }
  UINT8 Value = 0;
  Info->ReadRegister(Info, BOARD_PLATFORM_TYPE_REGISTER, &Value);
  if (Type != NULL) {
    *Type = Value & 0x0F;
  }
  if (Flag != NULL) {
    *Flag = (Value >> 7) & 1;
  }
  return Status;
}

static UINT8 ReadCmos(UINT8 Index) {
  IoWrite8(CMOS_INDEX, Index);
  return IoRead8(CMOS_DATA);
}

EFI_STATUS ReadCmosRatio(UINT32 *ReferenceClock, UINT8 *Cmos65, UINT8 *Cmos66) {
  UINT8 Divisor = ReadCmos(0x65);
  UINT8 Multiplier = ReadCmos(0x66);
  *Cmos65 = Divisor;
  *Cmos66 = Multiplier;
  UINT8 Type = 0;
  if (!EFI_ERROR(ReadPlatformType(&Type, NULL)) && (Type == PLATFORM_TYPE_2 || Type == PLATFORM_TYPE_5)) {
    *ReferenceClock = Divisor == 0 ? 0 : (UINT32)Multiplier * 200 / Divisor;
  }
  return EFI_SUCCESS;
}

UINT32 CpuCoreFrequencyGet(VOID) {
  UINT64 PState = AsmReadMsr64(MSR_PSTATE_STATUS);
  UINT32 FrequencyId = (UINT32)(PState & 0xFF);
  UINT32 DivisorId = (UINT32)((PState >> 8) & 0x3F);
  return DivisorId == 0 ? 0 : FrequencyId * 200 / DivisorId;
}

// The fixed-range MTRRs of the legacy region, in the order they are saved
// and restored.
static const UINT32 mLegacyRegionMtrrs[] = {0x26E, 0x26F, 0x26C, 0x26D};
static UINT64 mSavedMtrrs[ARRAY_SIZE(mLegacyRegionMtrrs)];
static BOOLEAN mMtrrsSaved = FALSE;

VOID SetLegacyRegionDramAccess(BOOLEAN Open) {
  if (!Open && !mMtrrsSaved) {
    return;  // nothing saved: there is nothing to put back
  }
  UINT64 SysCfg = AsmReadMsr64(MSR_SYSCFG);
  AsmWriteMsr64(MSR_SYSCFG, SysCfg | SYSCFG_MTRR_FIXED_DRAM_ENABLES);
  for (UINTN Index = 0; Index < ARRAY_SIZE(mLegacyRegionMtrrs); Index++) {
    if (Open) {
      // A second open keeps the values of the first, which a close restores.
      if (!mMtrrsSaved) {
        mSavedMtrrs[Index] = AsmReadMsr64(mLegacyRegionMtrrs[Index]);
      }
      AsmWriteMsr64(mLegacyRegionMtrrs[Index], MTRR_FIXED_DRAM_READ_WRITE);
    } else {
      AsmWriteMsr64(mLegacyRegionMtrrs[Index], mSavedMtrrs[Index]);
    }
  }
  mMtrrsSaved = Open;
  AsmWriteMsr64(MSR_SYSCFG, SysCfg);
}

VOID ClearCmosBank2Flag(VOID) {
  IoWrite8(EXTENDED_CMOS_INDEX, 0x84);
  UINT8 Value = IoRead8(EXTENDED_CMOS_DATA);
  IoWrite8(EXTENDED_CMOS_INDEX, 0x84);
  IoWrite8(EXTENDED_CMOS_DATA, Value & 0xFD);
}

UINT32 DieRootBus(UINT8 Die) {
  UINTN Base = PciExpressAddress(0, DATA_FABRIC_DEVICE + Die, 0, 0);
  if (MmioRead16(Base) != AMD_VENDOR_ID) {
    return 0xFFFFFFFF;
  }
  return MmioRead8(Base + 0x84);
}

// Family 0x17 parts of package type 7 other than model 8 carry the chipset on
// die 1; otherwise the data fabric tells (register 0x204 >> 1).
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

EFI_STATUS GetBoardStorageControllers(BOARD_STORAGE_CONTROLLERS *Controllers) {
  CHIPSET_CONTROLLER_ADDRESS B;
  if (EFI_ERROR(GetChipsetControllerAddress(&B))) {
    return EFI_UNSUPPORTED;
  }
  Controllers->B = B;
  Controllers->A.Bus = MmioRead8(PciExpressAddress(0, 8, 1, 0x19));
  Controllers->A.Device = 0;
  Controllers->A.Function = 2;
  Controllers->C.Bus = MmioRead8(PciExpressAddress(0, 1, 1, 0x19));
  Controllers->C.Device = 0;
  Controllers->C.Function = 1;
  return EFI_SUCCESS;
}

static BOOLEAN IsAt(const CHIPSET_CONTROLLER_ADDRESS *Address, UINTN Bus, UINTN Device, UINTN Function) {
  return Address->Bus == Bus && Address->Device == Device && Address->Function == Function;
}

UINT8 WhichBoardStorageController(const BOARD_STORAGE_CONTROLLERS *Controllers, UINTN Bus, UINTN Device,
                                  UINTN Function) {
  if (IsAt(&Controllers->A, Bus, Device, Function)) {
    return BOARD_STORAGE_A;
  }
  if (IsAt(&Controllers->B, Bus, Device, Function)) {
    return BOARD_STORAGE_B;
  }
  if (IsAt(&Controllers->C, Bus, Device, Function)) {
    return BOARD_STORAGE_C;
  }
  return BOARD_STORAGE_OTHER;
}
