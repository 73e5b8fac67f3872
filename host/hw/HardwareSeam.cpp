// The hardware seam of the host build: every access goes to the simulated
// board of the live platform.
#include "hw/HardwareAccess.h"

#include "host/bs/Events.h"
#include "host/core/Firmware.h"
#include "host/hw/Hardware.h"

namespace {

host::Hardware &Board() { return host::Firmware::Current().hardware(); }

}  // namespace

UINT8 IoRead8(UINT16 Port) { return (UINT8)Board().IoRead(Port, 1); }
UINT16 IoRead16(UINT16 Port) { return (UINT16)Board().IoRead(Port, 2); }
UINT32 IoRead32(UINT16 Port) { return Board().IoRead(Port, 4); }
VOID IoWrite8(UINT16 Port, UINT8 Value) { Board().IoWrite(Port, 1, Value); }
VOID IoWrite16(UINT16 Port, UINT16 Value) { Board().IoWrite(Port, 2, Value); }
VOID IoWrite32(UINT16 Port, UINT32 Value) { Board().IoWrite(Port, 4, Value); }

UINT8 MmioRead8(UINTN Address) { return (UINT8)Board().MmioReadValue(Address, 1); }
UINT16 MmioRead16(UINTN Address) { return (UINT16)Board().MmioReadValue(Address, 2); }
UINT32 MmioRead32(UINTN Address) { return (UINT32)Board().MmioReadValue(Address, 4); }
UINT64 MmioRead64(UINTN Address) { return Board().MmioReadValue(Address, 8); }
VOID MmioWrite8(UINTN Address, UINT8 Value) { Board().MmioWriteValue(Address, 1, Value); }
VOID MmioWrite16(UINTN Address, UINT16 Value) { Board().MmioWriteValue(Address, 2, Value); }
VOID MmioWrite32(UINTN Address, UINT32 Value) { Board().MmioWriteValue(Address, 4, Value); }
VOID MmioWrite64(UINTN Address, UINT64 Value) { Board().MmioWriteValue(Address, 8, Value); }

UINT64 AsmReadMsr64(UINT32 Index) { return Board().ReadMsr(Index); }
VOID AsmWriteMsr64(UINT32 Index, UINT64 Value) { Board().WriteMsr(Index, Value); }

// Any of the four outputs may be NULL when the caller does not want it.
VOID AsmCpuid(UINT32 Leaf, UINT32 SubLeaf, UINT32 *Eax, UINT32 *Ebx, UINT32 *Ecx, UINT32 *Edx) {
  std::array<uint32_t, 4> Registers = Board().Cpuid(Leaf, SubLeaf);
  UINT32 *Outputs[4] = {Eax, Ebx, Ecx, Edx};
  for (int Index = 0; Index < 4; Index++) {
    if (Outputs[Index] != nullptr) {
      *Outputs[Index] = Registers[Index];
    }
  }
}

UINT64 AsmReadTsc() { return Board().ReadTsc(); }

// A spin loop's pause lets the poll step pass on the platform clock, so that
// a loop waiting on the time-stamp counter or a timer comes to an end.
VOID CpuPause() { host::Firmware::Current().events().PollStep(); }
