#include "host/hw/Hardware.h"

#include <cpuid.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/bs/Clock.h"
#include "host/bs/Events.h"
#include "host/core/Firmware.h"

namespace host {

namespace {

// Built-in ports.
constexpr uint16_t kCmosIndex = 0x70;
constexpr uint16_t kCmosData = 0x71;
constexpr uint16_t kExtendedCmosIndex = 0x72;
constexpr uint16_t kExtendedCmosData = 0x73;
constexpr uint16_t kPostCode = 0x80;
constexpr uint16_t kKeyboardStatus = 0x64;
constexpr uint16_t kDelayPort = 0xEB;
constexpr uint16_t kPciAddress = 0xCF8;
constexpr uint16_t kResetControl = 0xCF9;
constexpr uint16_t kPciData = 0xCFC;

// Leaf 1's ECX bits of the SSE family beyond SSE2 (SSE3, SSSE3, SSE4.1,
// SSE4.2): the driver runs on this machine's processor and chooses its code
// by them, so the simulated processor reports them as this one has them.
constexpr uint32_t kSimdFeatures = 1u << 0 | 1u << 9 | 1u << 19 | 1u << 20;

uint32_t HostSimdFeatures() {
  unsigned Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
  return __get_cpuid(1, &Eax, &Ebx, &Ecx, &Edx) ? (Ecx & kSimdFeatures) : 0;
}

// Reset-control bits: bit 2 starts the reset; bit 1 (hard reset) or bit 3
// (full reset) make it cold, without them it is warm.
constexpr uint8_t kResetStart = 0x04;
constexpr uint8_t kResetColdBits = 0x0A;

constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kDelayPortRead = 10;  // 1 us
constexpr size_t kPciConfigSize = 4096;

// The SMN index and data dwords in the root complex's configuration space.
constexpr uint16_t kSmnIndex = 0xB8;
constexpr uint16_t kSmnData = 0xBC;

// TPM access register bits, one register per locality.
constexpr unsigned kTpmLocalities = 5;
constexpr uint8_t kTpmAccessValid = 0x80;
constexpr uint8_t kTpmAccessActive = 0x20;
constexpr uint8_t kTpmAccessRequestUse = 0x02;

// The host's callers are tests and the seam: a width other than those the
// bus has is a fault of the caller.
void CheckWidth(int Width, bool Memory) {
  if (Width == 1 || Width == 2 || Width == 4 || (Memory && Width == 8)) {
    return;
  }
  std::fprintf(stderr, "host: %s access of width %d\n", Memory ? "memory" : "port", Width);
  std::abort();
}

uint64_t WidthMask(int Width) { return Width == 8 ? ~0ULL : (1ULL << (8 * Width)) - 1; }

// The range mapped last that covers At; NULL when none does.
template <typename Range, typename Address>
const Range *LastCovering(const std::vector<Range> &Ranges, Address At) {
  for (auto It = Ranges.rbegin(); It != Ranges.rend(); ++It) {
    if (It->Covers(At)) {
      return &*It;
    }
  }
  return nullptr;
}

// A wide access split into byte lanes, low byte first: Read(Lane) answers
// one byte.
template <typename ByteRead>
uint64_t JoinLanes(int Width, ByteRead Read) {
  uint64_t Value = 0;
  for (int Lane = 0; Lane < Width; Lane++) {
    Value |= (uint64_t)Read(Lane) << (8 * Lane);
  }
  return Value;
}

template <typename ByteWrite>
void SplitLanes(int Width, uint64_t Value, ByteWrite Write) {
  for (int Lane = 0; Lane < Width; Lane++) {
    Write(Lane, (uint8_t)(Value >> (8 * Lane)));
  }
}

uint32_t Text4(const char *Text) {
  uint32_t Value;
  std::memcpy(&Value, Text, 4);
  return Value;
}

}  // namespace

// A fresh board: CMOS cleared, no PCI functions, the CPUID defaults.
Hardware::Hardware(Firmware &Platform) : Platform_(Platform) {
  const uint32_t Vendor[3] = {Text4("Auth"), Text4("enti"), Text4("cAMD")};
  const uint32_t Signature = 0x00A20F12;  // family 0xF + 0xA = 0x19, model 0x21, stepping 2
  SetCpuid(0x00000000, 0, {0x00000010, Vendor[0], Vendor[2], Vendor[1]});
  SetCpuid(0x00000001, 0, {Signature, 0x00100800, (0x7ED8320B & ~kSimdFeatures) | HostSimdFeatures(), 0x178BFBFF});
  SetCpuid(0x80000000, 0, {0x80000008, Vendor[0], Vendor[2], Vendor[1]});
  SetCpuid(0x80000001, 0, {Signature, 0x20000000, 0x75C237FF, 0x2FD3FBFF});
  char Brand[48] = "Host Simulated Processor";
  for (uint32_t Leaf = 0; Leaf < 3; Leaf++) {
    std::array<uint32_t, 4> Registers;
    std::memcpy(Registers.data(), Brand + Leaf * 16, 16);
    SetCpuid(0x80000002 + Leaf, 0, Registers);
  }
  SetCpuid(0x80000008, 0, {0x00003030, 0, 0x0000700F, 0});
}

void Hardware::MapPorts(uint16_t First, uint16_t Count, PortRead Read, PortWrite Write) {
  Ports_.push_back(PortRange{First, Count, std::move(Read), std::move(Write)});
  DelayPortMapped_ = DelayPortMapped_ || Ports_.back().Covers(kDelayPort);
}

// A port read: a mapped handler, the PCI address register, or the built-in
// byte ports; all ones where nothing answers.
uint32_t Hardware::IoRead(uint16_t Port, int Width) {
  CheckWidth(Width, false);
  if (Port == kDelayPort && !DelayPortMapped_) {
    // A read of the delay port takes its microsecond on the bus: a spin
    // of such reads is a safe point at which time passes and the timers
    // that fall due fire.  Not logged (waits read it millions of times).
    Platform_.events().Advance(kDelayPortRead);
    return (uint32_t)WidthMask(Width);
  }
  uint64_t Value;
  if (const PortRange *Range = LastCovering(Ports_, Port)) {
    Value = Range->Read ? Range->Read(Port, Width) : ~0U;
  } else if (Port == kPciAddress && Width == 4) {
    Value = PciAddress_;
  } else {
    Value = JoinLanes(Width, [&](int Lane) { return BuiltinRead8((uint16_t)(Port + Lane)); });
  }
  Value &= WidthMask(Width);
  Log_.push_back(HwAccess{'i', Port, Width, Value, false});
  return (uint32_t)Value;
}

// A port write, logged before it takes effect (a write to the reset port
// does not come back).
void Hardware::IoWrite(uint16_t Port, int Width, uint32_t Value) {
  CheckWidth(Width, false);
  Value &= (uint32_t)WidthMask(Width);
  Log_.push_back(HwAccess{'i', Port, Width, Value, true});
  if (const PortRange *Range = LastCovering(Ports_, Port)) {
    if (Range->Write) {
      Range->Write(Port, Width, Value);
    }
  } else if (Port == kPciAddress && Width == 4) {
    PciAddress_ = Value;
  } else {
    SplitLanes(Width, Value, [&](int Lane, uint8_t Byte) { BuiltinWrite8((uint16_t)(Port + Lane), Byte); });
  }
}

uint8_t Hardware::BuiltinRead8(uint16_t Port) {
  uint8_t Bus, Device, Function;
  uint16_t Offset;
  switch (Port) {
    case kCmosIndex:
      return CmosIndex_[0];
    case kCmosData:
      return Cmos_[0][CmosIndex_[0]];
    case kExtendedCmosIndex:
      return CmosIndex_[1];
    case kExtendedCmosData:
      return Cmos_[1][CmosIndex_[1]];
    case kPostCode:
      return PostCodes_.empty() ? 0xFF : PostCodes_.back();
    case kKeyboardStatus:
      return 0x00;  // input and output buffers empty
    case kResetControl:
      return ResetControl_;
    default:
      if (PciPortTarget(Port, &Bus, &Device, &Function, &Offset)) {
        return PciRead8(Bus, Device, Function, Offset);
      }
      return 0xFF;
  }
}

void Hardware::BuiltinWrite8(uint16_t Port, uint8_t Value) {
  uint8_t Bus, Device, Function;
  uint16_t Offset;
  switch (Port) {
    case kCmosIndex:
      CmosIndex_[0] = Value & 0x7F;  // bit 7 masks the NMI
      return;
    case kCmosData:
      Cmos_[0][CmosIndex_[0]] = Value;
      return;
    case kExtendedCmosIndex:
      CmosIndex_[1] = Value;
      return;
    case kExtendedCmosData:
      Cmos_[1][CmosIndex_[1]] = Value;
      return;
    case kPostCode:
      PostCodes_.push_back(Value);
      return;
    case kResetControl:
      ResetControl_ = Value & ~kResetStart;
      if ((Value & kResetStart) != 0) {
        Platform_.RequestReset((Value & kResetColdBits) != 0 ? EfiResetCold : EfiResetWarm, EFI_SUCCESS);
      }
      return;
    case kKeyboardStatus:  // controller commands are accepted and ignored
    case kDelayPort:
      return;
    default:
      if (PciPortTarget(Port, &Bus, &Device, &Function, &Offset)) {
        PciWrite8(Bus, Device, Function, Offset, Value);
      }
      return;
  }
}

// The configuration register that a byte of the data ports 0xCFC..0xCFF
// reaches under the current address register; false when the address is not
// enabled (bit 31) or Port is not a data port.
bool Hardware::PciPortTarget(uint16_t Port, uint8_t *Bus, uint8_t *Device, uint8_t *Function, uint16_t *Offset) const {
  if (Port < kPciData || Port > kPciData + 3 || (PciAddress_ & 0x80000000U) == 0) {
    return false;
  }
  *Bus = (uint8_t)(PciAddress_ >> 16);
  *Device = (uint8_t)((PciAddress_ >> 11) & 0x1F);
  *Function = (uint8_t)((PciAddress_ >> 8) & 0x07);
  *Offset = (uint16_t)(((PciAddress_ >> 16) & 0xF00) | (PciAddress_ & 0xFC) | (Port - kPciData));
  return true;
}

void Hardware::MapMmio(uint64_t Base, uint64_t Size, MmioRead Read, MmioWrite Write) {
  Mmio_.push_back(MmioRange{Base, Size, std::move(Read), std::move(Write)});
}

// A memory read: a mapped range takes the whole access; otherwise byte by
// byte from the PCI Express window or plain memory.
uint64_t Hardware::MmioReadValue(uint64_t Address, int Width) {
  CheckWidth(Width, true);
  uint64_t Value;
  if (const MmioRange *Range = LastCovering(Mmio_, Address)) {
    Value = Range->Read ? Range->Read(Address, Width) : ~0ULL;
  } else {
    Value = JoinLanes(Width, [&](int Lane) { return MemoryRead8(Address + Lane); });
  }
  Value &= WidthMask(Width);
  Log_.push_back(HwAccess{'m', Address, Width, Value, false});
  return Value;
}

void Hardware::MmioWriteValue(uint64_t Address, int Width, uint64_t Value) {
  CheckWidth(Width, true);
  Value &= WidthMask(Width);
  Log_.push_back(HwAccess{'m', Address, Width, Value, true});
  if (const MmioRange *Range = LastCovering(Mmio_, Address)) {
    if (Range->Write) {
      Range->Write(Address, Width, Value);
    }
  } else {
    SplitLanes(Width, Value, [&](int Lane, uint8_t Byte) { MemoryWrite8(Address + Lane, Byte); });
  }
}

// One byte of unmapped memory: configuration space inside the PCI Express
// window (bus, device, function and register from the offset), else the
// sparse plain memory.
uint8_t Hardware::MemoryRead8(uint64_t Address) {
  uint64_t Offset = Address - PcieBase_;
  if (Offset < PciExpressSize()) {
    return PciRead8((uint8_t)(Offset >> 20), (uint8_t)((Offset >> 15) & 0x1F), (uint8_t)((Offset >> 12) & 0x07),
                    (uint16_t)(Offset & 0xFFF));
  }
  unsigned Locality;
  if (TpmAccessTarget(Address, &Locality)) {
    return kTpmAccessValid | (TpmActiveLocality_ == Locality ? kTpmAccessActive : 0);
  }
  auto It = Memory_.find(Address);
  return It == Memory_.end() ? 0xFF : It->second;
}

void Hardware::MemoryWrite8(uint64_t Address, uint8_t Value) {
  uint64_t Offset = Address - PcieBase_;
  if (Offset < PciExpressSize()) {
    PciWrite8((uint8_t)(Offset >> 20), (uint8_t)((Offset >> 15) & 0x1F), (uint8_t)((Offset >> 12) & 0x07),
              (uint16_t)(Offset & 0xFFF), Value);
    return;
  }
  unsigned Locality;
  if (TpmAccessTarget(Address, &Locality)) {
    if ((Value & kTpmAccessActive) != 0 && TpmActiveLocality_ == Locality) {
      TpmActiveLocality_ = 0xFF;
    } else if ((Value & kTpmAccessRequestUse) != 0 && TpmActiveLocality_ == 0xFF) {
      TpmActiveLocality_ = (uint8_t)Locality;
    }
    return;
  }
  Memory_[Address] = Value;
}

// The access register of a locality of a fitted TPM (the other registers of
// its pages are plain memory).
bool Hardware::TpmAccessTarget(uint64_t Address, unsigned *Locality) const {
  uint64_t Offset = Address - kTpmBase;
  if (!TpmPresent_ || Offset >= kTpmLocalities * 0x1000ULL || (Offset & 0xFFF) != 0) {
    return false;
  }
  *Locality = (unsigned)(Offset >> 12);
  return true;
}

uint64_t Hardware::ReadMsr(uint32_t Index) {
  auto It = Msrs_.find(Index);
  uint64_t Value = It == Msrs_.end() ? 0 : It->second;
  Log_.push_back(HwAccess{'r', Index, 8, Value, false});
  return Value;
}

void Hardware::WriteMsr(uint32_t Index, uint64_t Value) {
  Log_.push_back(HwAccess{'r', Index, 8, Value, true});
  Msrs_[Index] = Value;
}

void Hardware::SetCpuid(uint32_t Leaf, uint32_t SubLeaf, std::array<uint32_t, 4> Registers) {
  Cpuid_[{Leaf, SubLeaf}] = Registers;
}

std::array<uint32_t, 4> Hardware::Cpuid(uint32_t Leaf, uint32_t SubLeaf) const {
  auto It = Cpuid_.find({Leaf, SubLeaf});
  if (It == Cpuid_.end()) {
    It = Cpuid_.find({Leaf, 0});
  }
  return It == Cpuid_.end() ? std::array<uint32_t, 4>{0, 0, 0, 0} : It->second;
}

// Ticks of the platform clock (100 ns) scaled to the counter's frequency, in
// 128 bits so that long runs at GHz rates do not wrap.
uint64_t Hardware::ReadTsc() const {
  unsigned __int128 Ticks = (unsigned __int128)Platform_.clock().Now() * TscHz_;
  return (uint64_t)(Ticks / kTicksPerSecond);
}

void Hardware::AddPciFunction(uint8_t Bus, uint8_t Device, uint8_t Function, const std::vector<uint8_t> &Config) {
  std::vector<uint8_t> Space(kPciConfigSize, 0);
  if (!Config.empty()) {
    std::memcpy(Space.data(), Config.data(), Config.size() < kPciConfigSize ? Config.size() : kPciConfigSize);
  }
  Pci_[{Bus, (uint8_t)(Device & 0x1F), (uint8_t)(Function & 0x07)}] = std::move(Space);
}

uint8_t *Hardware::PciConfig(uint8_t Bus, uint8_t Device, uint8_t Function) {
  auto It = Pci_.find({Bus, Device, Function});
  return It == Pci_.end() ? nullptr : It->second.data();
}

uint8_t Hardware::PciRead8(uint8_t Bus, uint8_t Device, uint8_t Function, uint16_t Offset) {
  const uint8_t *Space = PciConfig(Bus, Device, Function);
  if (Space == nullptr) {
    return 0xFF;
  }
  if (IsSmnData(Device, Function, Offset)) {
    uint32_t Address = SmnIndex(Space);
    uint32_t Value = SmnView_ ? SmnView_(Bus, Address, Smn(Bus, Address)) : Smn(Bus, Address);
    return (uint8_t)(Value >> (8 * (Offset - kSmnData)));
  }
  return Space[Offset & 0xFFF];
}

// Writes to an absent function go nowhere, as on the bus.
void Hardware::PciWrite8(uint8_t Bus, uint8_t Device, uint8_t Function, uint16_t Offset, uint8_t Value) {
  uint8_t *Space = PciConfig(Bus, Device, Function);
  if (Space == nullptr) {
    return;
  }
  if (IsSmnData(Device, Function, Offset)) {
    uint32_t Address = SmnIndex(Space);
    int Shift = 8 * (Offset - kSmnData);
    uint32_t Register = Smn(Bus, Address);
    Smn_[{Bus, Address}] = (Register & ~(0xFFu << Shift)) | (uint32_t)Value << Shift;
    return;
  }
  Space[Offset & 0xFFF] = Value;
}

bool Hardware::IsSmnData(uint8_t Device, uint8_t Function, uint16_t Offset) {
  return Device == 0 && Function == 0 && Offset >= kSmnData && Offset < kSmnData + 4;
}

uint32_t Hardware::SmnIndex(const uint8_t *Space) const {
  uint32_t Address;
  std::memcpy(&Address, Space + kSmnIndex, sizeof(Address));
  return Address;
}

uint32_t Hardware::Smn(uint8_t Bus, uint32_t Address) const {
  auto It = Smn_.find({Bus, Address});
  return It == Smn_.end() ? 0 : It->second;
}

}  // namespace host
