/*
 * Composes the configuration bytes of PCI functions and registers them with the hardware model,
 * and simulates the slot-presence pins through register handlers. The builders fill a zeroed byte
 * vector at fixed register offsets and hand it to the board. PresencePins stores the chipset pins'
 * registers itself, while the processor pins' control dwords live in the board's SMN store and are
 * adjusted as they are read. Both kinds compute the status bit in View. The handlers capture the
 * PresencePins object, so it must outlive any access to those registers.
 */
#include "host/pci/PciTopology.h"

#include <cstring>

#include "host/core/Firmware.h"
#include "host/hw/Hardware.h"

namespace host {

namespace pci {

namespace {

constexpr uint16_t kProcessorVendor = 0x1022;
constexpr uint8_t kStatusCapabilityList = 0x10;
constexpr uint8_t kPcieCapabilityId = 0x10;

// The bytes are copied in host order, which on a little-endian host is the order PCI registers
// use. Offset + 2 must lie within Config.
void Put16(std::vector<uint8_t> &Config, size_t Offset, uint16_t Value) {
  std::memcpy(Config.data() + Offset, &Value, sizeof(Value));
}

void Put32(std::vector<uint8_t> &Config, size_t Offset, uint32_t Value) {
  std::memcpy(Config.data() + Offset, &Value, sizeof(Value));
}

std::vector<uint8_t> Header(uint16_t Vendor, uint16_t DeviceId, uint8_t BaseClass, uint8_t SubClass,
                            uint8_t Type) {
  // Whatever is not set reads as zero, including the status register, so a function has no
  // capability list unless AddBridge adds one.
  std::vector<uint8_t> Config(0x100, 0);
  Put16(Config, 0x00, Vendor);
  Put16(Config, 0x02, DeviceId);
  Config[0x0A] = SubClass;
  Config[0x0B] = BaseClass;
  Config[0x0E] = Type;
  return Config;
}

}  // namespace

void AddEndpoint(Hardware &Board, uint8_t Bus, uint8_t Device, uint8_t Function, uint16_t Vendor,
                 uint16_t DeviceId, uint8_t BaseClass, uint8_t SubClass) {
  Board.AddPciFunction(Bus, Device, Function, Header(Vendor, DeviceId, BaseClass, SubClass, 0));
}

void AddBridge(Hardware &Board, uint8_t Bus, uint8_t Device, uint8_t Function, uint8_t Secondary,
               uint8_t Subordinate, bool Capability, uint32_t LinkCapabilities, uint16_t LinkStatus) {
  std::vector<uint8_t> Config = Header(kProcessorVendor, 0x1483, kBridgeClass, 0x04, 1);
  Config[0x18] = Bus;
  Config[0x19] = Secondary;
  Config[0x1A] = Subordinate;
  if (Capability) {
    // Readers follow the pointer at 0x34 only when this status bit is set.
    Config[0x06] = kStatusCapabilityList;
    Config[0x34] = kPcieCapabilityOffset;
    Config[kPcieCapabilityOffset] = kPcieCapabilityId;
    Config[kPcieCapabilityOffset + 1] = 0;  // the list ends here
    Put32(Config, kPcieCapabilityOffset + 0x0C, LinkCapabilities);
    Put16(Config, kPcieCapabilityOffset + 0x12, LinkStatus);
  }
  Board.AddPciFunction(Bus, Device, Function, Config);
}

void SetSubsystem(Hardware &Board, uint8_t Bus, uint8_t Device, uint8_t Function, uint16_t Vendor, uint16_t Id) {
  // Patches the registered bytes in place, so the function must have been added first; for an
  // absent one nothing happens.
  uint8_t *Space = Board.PciConfig(Bus, Device, Function);
  if (Space != nullptr) {
    std::memcpy(Space + 0x2C, &Vendor, sizeof(Vendor));
    std::memcpy(Space + 0x2E, &Id, sizeof(Id));
  }
}

void AddDataFabric(Hardware &Board, uint8_t Die, uint8_t RootBus, uint8_t DieConfiguration) {
  // Larger than the 0x100 bytes of Header so that register 0x204 fits. Die 1 becomes device 0x19.
  std::vector<uint8_t> Function0(0x210, 0);
  Put16(Function0, 0, kProcessorVendor);
  Function0[0x84] = RootBus;
  Board.AddPciFunction(0, (uint8_t)(0x18 + Die), 0, Function0);
  std::vector<uint8_t> Function1(0x210, 0);
  Put16(Function1, 0, kProcessorVendor);
  Function1[0x204] = DieConfiguration;
  Board.AddPciFunction(0, (uint8_t)(0x18 + Die), 1, Function1);
}

void AddRootComplex(Hardware &Board, uint8_t Bus) {
  // A function already at this address is kept, so repeated calls do no harm.
  if (Board.PciConfig(Bus, 0, 0) == nullptr) {
    Board.AddPciFunction(Bus, 0, 0, Header(kProcessorVendor, 0x1480, kBridgeClass, 0x00, 0));
  }
}

}  // namespace pci

namespace {

constexpr uint32_t kOutputEnable = 1u << 23;
constexpr uint32_t kOutputValue = 1u << 22;
constexpr uint32_t kPinStatus = 1u << 16;
constexpr uint32_t kFreshControl = kOutputEnable | kOutputValue;

}  // namespace

// A fresh dword 0x00C00000 reads as 0x00C10000 whatever the level. With bit 23 cleared, 0x00400000
// reads as 0x00410000 for a high pin and unchanged for a low one. Any stored bit 16 is ignored.
uint32_t PresencePins::View(uint32_t Stored, bool High) {
  bool Status = (Stored & kOutputEnable) != 0 ? (Stored & kOutputValue) != 0 : High;
  return (Stored & ~kPinStatus) | (Status ? kPinStatus : 0);
}

PresencePins::PresencePins(Firmware &Platform) : Board_(Platform.hardware()) {
  std::memset(Functions_, 0xFF, sizeof(Functions_));
  for (uint32_t &Control : Controls_) {
    Control = kFreshControl;
  }
  Board_.MapMmio(
      kChipsetFunctionBase, 0x100, [this](uint64_t Address, int Width) {
        uint64_t Value = 0;
        for (int Lane = 0; Lane < Width; Lane++) {
          // Byte lanes are assembled lowest address first; the mask wraps an access that runs past
          // the last pin.
          Value |= (uint64_t)Functions_[(Address - kChipsetFunctionBase + Lane) & 0xFF] << (8 * Lane);
        }
        return Value;
      },
      [this](uint64_t Address, int Width, uint64_t Value) {
        for (int Lane = 0; Lane < Width; Lane++) {
          Functions_[(Address - kChipsetFunctionBase + Lane) & 0xFF] = (uint8_t)(Value >> (8 * Lane));
        }
      });
  Board_.MapMmio(
      kChipsetControlBase, 0x400,
      [this](uint64_t Address, int Width) {
        uint64_t Value = 0;
        for (int Lane = 0; Lane < Width; Lane++) {
          uint64_t Byte = Address - kChipsetControlBase + Lane;
          uint8_t Pin = (uint8_t)(Byte / 4);
          auto Level = Chipset_.find(Pin);
          // A pin whose level was never set counts as high, that is, without a card. The dword is
          // rebuilt for each byte, so narrow reads work: offset 0x2A is pin 10, byte 2, which
          // holds bit 16.
          uint32_t Dword = View(Controls_[Pin], Level == Chipset_.end() || Level->second);
          Value |= (uint64_t)((Dword >> (8 * (Byte % 4))) & 0xFF) << (8 * Lane);
        }
        return Value;
      },
      [this](uint64_t Address, int Width, uint64_t Value) {
        for (int Lane = 0; Lane < Width; Lane++) {
          uint64_t Byte = Address - kChipsetControlBase + Lane;
          uint32_t &Dword = Controls_[(Byte / 4) & 0xFF];
          unsigned Shift = (unsigned)(8 * (Byte % 4));
          // Replaces only the addressed byte, so a one-byte write to byte 2 can clear bit 23 and
          // leave the rest of the dword alone.
          Dword = (Dword & ~(0xFFu << Shift)) | (uint32_t)((Value >> (8 * Lane)) & 0xFF) << Shift;
        }
      });
  Board_.SetSmnView([this](uint8_t Bus, uint32_t Address, uint32_t Stored) {
    // Addresses below the base wrap to large values, so the single comparison below rejects both
    // sides of the range.
    uint32_t Offset = Address - kSmnControlBase;
    if (Offset >= 0x400 || Offset % 4 != 0) {
      return Stored;
    }
    auto Level = Processor_.find({Bus, (uint8_t)(Offset / 4)});
    // Pins without a level set through SetProcessorLevel show their stored value untouched.
    if (Level == Processor_.end()) {
      return Stored;
    }
    return View(Stored, Level->second);
  });
}

void PresencePins::SetProcessorLevel(uint8_t Bus, uint8_t Pin, bool High) {
  // The control dword is seeded only the first time. Later calls change just the level and keep
  // what was written to the register since, such as a cleared bit 23. The test must come before
  // the assignment below, which creates the entry.
  if (Processor_.find({Bus, Pin}) == Processor_.end()) {
    Board_.SetSmn(Bus, kSmnControlBase + 4u * Pin, kFreshControl);
  }
  Processor_[{Bus, Pin}] = High;
}

}  // namespace host
