// The board's registers behind the driver's hardware seam: I/O ports,
// memory-mapped registers, MSRs, CPUID and the time-stamp counter.
//
// Built in: CMOS with its extended bank (0x70/0x71, 0x72/0x73), the POST-code
// port 0x80, the keyboard controller status 0x64, the delay port 0xEB, the
// reset-control port 0xCF9 (a reset ends the scenario), PCI configuration
// space through 0xCF8/0xCFC and the PCI Express window, the processor's SMN
// registers behind the index and data pair of each root complex, and the
// TPM's access register once a TPM is fitted.  Anything else reads as all
// ones unless a board or test maps a handler; every access is logged but
// the delay port's reads, each of which lets a microsecond of platform time
// pass (firing the timers that fall due), so that spin loops progress.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "Uefi.h"

namespace host {

class Firmware;

struct HwAccess {
  char Space;  // 'i' port, 'm' memory, 'r' MSR
  uint64_t Address;
  int Width;  // bytes
  uint64_t Value;
  bool Write;
};

class Hardware {
 public:
  explicit Hardware(Firmware &Platform);

  // Ports (widths 1, 2, 4).  A mapped handler takes the whole access and
  // wins over the built-in devices; the last mapping of a port wins.  Wider
  // accesses to built-in devices go to consecutive byte ports, low byte
  // first, as the bus splits them.
  using PortRead = std::function<uint32_t(uint16_t Port, int Width)>;
  using PortWrite = std::function<void(uint16_t Port, int Width, uint32_t Value)>;
  void MapPorts(uint16_t First, uint16_t Count, PortRead Read, PortWrite Write);
  uint32_t IoRead(uint16_t Port, int Width);
  void IoWrite(uint16_t Port, int Width, uint32_t Value);

  // Memory-mapped registers (widths 1, 2, 4, 8); unmapped addresses are
  // plain memory, whose bytes read all ones until written.  The PCI Express
  // window is configuration space.
  using MmioRead = std::function<uint64_t(uint64_t Address, int Width)>;
  using MmioWrite = std::function<void(uint64_t Address, int Width, uint64_t Value)>;
  void MapMmio(uint64_t Base, uint64_t Size, MmioRead Read, MmioWrite Write);
  uint64_t MmioReadValue(uint64_t Address, int Width);
  void MmioWriteValue(uint64_t Address, int Width, uint64_t Value);

  // MSRs (an unknown MSR reads 0) and CPUID.  CPUID answers the registers
  // set for (Leaf, SubLeaf), else those set for (Leaf, 0), else zeros; the
  // defaults describe a family 0x19 "AuthenticAMD" processor with the SSE
  // extensions of the processor the host runs on.
  void SetMsr(uint32_t Index, uint64_t Value) { Msrs_[Index] = Value; }
  uint64_t ReadMsr(uint32_t Index);
  void WriteMsr(uint32_t Index, uint64_t Value);
  void SetCpuid(uint32_t Leaf, uint32_t SubLeaf, std::array<uint32_t, 4> Registers);
  std::array<uint32_t, 4> Cpuid(uint32_t Leaf, uint32_t SubLeaf) const;

  // The time-stamp counter runs with the platform clock.
  void SetTscFrequency(uint64_t Hz) { TscHz_ = Hz; }
  uint64_t TscFrequency() const { return TscHz_; }
  uint64_t ReadTsc() const;

  // Built-in devices.
  uint8_t Cmos(int Bank, uint8_t Index) const { return Cmos_[Bank][Index]; }
  void SetCmos(int Bank, uint8_t Index, uint8_t Value) { Cmos_[Bank][Index] = Value; }
  const std::vector<uint8_t> &PostCodes() const { return PostCodes_; }
  // PCI configuration space of one function (4 KiB, all ones when absent).
  // Config gives its first bytes, the rest is zero.  PciConfig answers NULL
  // for an absent function.  Through 0xCF8/0xCFC, address bits 27:24 select
  // the extended registers (offsets 0x100..0xFFF).
  void AddPciFunction(uint8_t Bus, uint8_t Device, uint8_t Function, const std::vector<uint8_t> &Config);
  uint8_t *PciConfig(uint8_t Bus, uint8_t Device, uint8_t Function);
  // The PCI Express window: Buses x 32 devices x 8 functions x 4 KiB from
  // Base.  The default, 128 buses from 0xF0000000 (the second die's root
  // complex sits at bus 0x40), ends below the chipset and TPM registers at
  // 0xFEC00000 and up, as on the board; buses past the window are still
  // reached through 0xCF8/0xCFC.
  void SetPciExpressBase(uint64_t Base) { PcieBase_ = Base; }
  uint64_t PciExpressBase() const { return PcieBase_; }
  void SetPciExpressBuses(unsigned Buses) { PcieBuses_ = Buses > 256 ? 256 : Buses; }
  uint64_t PciExpressSize() const { return (uint64_t)PcieBuses_ << 20; }
  // The SMN space of the root complex at {Bus, 0, 0}: the dword at
  // configuration offset 0xB8 selects a register, the one at 0xBC reads and
  // writes it.  Registers never written read 0; the pair answers only while
  // that function exists.
  void SetSmn(uint8_t Bus, uint32_t Address, uint32_t Value) { Smn_[{Bus, Address}] = Value; }
  uint32_t Smn(uint8_t Bus, uint32_t Address) const;
  // Registers whose reads are not plain storage: the view answers a read of
  // the data dword from the stored value (a device model sets it; the last
  // one set serves).
  using SmnView = std::function<uint32_t(uint8_t Bus, uint32_t Address, uint32_t Stored)>;
  void SetSmnView(SmnView View) { SmnView_ = std::move(View); }
  // A TPM fitted at 0xFED40000: the access register of each locality
  // (0x1000 apart) reads valid (bit 7); a request (bit 1) makes the locality
  // active (bit 5), relinquishing (bit 5) ends it.  Without a TPM the
  // registers read all ones.
  void SetTpmPresent(bool Present) { TpmPresent_ = Present; }
  static constexpr uint64_t kTpmBase = 0xFED40000ULL;

  const std::vector<HwAccess> &Log() const { return Log_; }
  void ClearLog() { Log_.clear(); }

 private:
  struct PortRange {
    uint16_t First, Count;
    PortRead Read;
    PortWrite Write;
    bool Covers(uint16_t Port) const { return (uint16_t)(Port - First) < Count; }
  };
  struct MmioRange {
    uint64_t Base, Size;
    MmioRead Read;
    MmioWrite Write;
    bool Covers(uint64_t Address) const { return Address - Base < Size; }
  };
  uint8_t BuiltinRead8(uint16_t Port);
  void BuiltinWrite8(uint16_t Port, uint8_t Value);
  uint8_t MemoryRead8(uint64_t Address);
  void MemoryWrite8(uint64_t Address, uint8_t Value);
  uint8_t PciRead8(uint8_t Bus, uint8_t Device, uint8_t Function, uint16_t Offset);
  void PciWrite8(uint8_t Bus, uint8_t Device, uint8_t Function, uint16_t Offset, uint8_t Value);
  bool PciPortTarget(uint16_t Port, uint8_t *Bus, uint8_t *Device, uint8_t *Function, uint16_t *Offset) const;
  // The SMN register the index of {Bus, 0, 0} selects, and whether
  // (Device, Function, Offset) is a byte of the pair's data dword.
  uint32_t SmnIndex(const uint8_t *Space) const;
  static bool IsSmnData(uint8_t Device, uint8_t Function, uint16_t Offset);
  bool TpmAccessTarget(uint64_t Address, unsigned *Locality) const;

  Firmware &Platform_;
  std::vector<PortRange> Ports_;
  bool DelayPortMapped_ = false;  // a handler took the delay port
  std::vector<MmioRange> Mmio_;
  std::map<uint64_t, uint8_t> Memory_;
  std::map<uint32_t, uint64_t> Msrs_;
  std::map<std::pair<uint32_t, uint32_t>, std::array<uint32_t, 4>> Cpuid_;
  uint64_t TscHz_ = 3000000000ULL;
  std::array<std::array<uint8_t, 256>, 2> Cmos_{};
  uint8_t CmosIndex_[2] = {0, 0};
  std::vector<uint8_t> PostCodes_;
  std::map<std::tuple<uint8_t, uint8_t, uint8_t>, std::vector<uint8_t>> Pci_;
  uint32_t PciAddress_ = 0;
  uint8_t ResetControl_ = 0;
  uint64_t PcieBase_ = 0xF0000000ULL;
  unsigned PcieBuses_ = 128;
  std::map<std::pair<uint8_t, uint32_t>, uint32_t> Smn_;
  SmnView SmnView_;
  bool TpmPresent_ = false;
  uint8_t TpmActiveLocality_ = 0xFF;  // none
  std::vector<HwAccess> Log_;
};

}  // namespace host
