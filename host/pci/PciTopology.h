// Builders of PCI functions in the board's register model (host/hw), and
// the board's slot-presence pins.
//
// A bridge is a type-1 function with its secondary and subordinate bus
// numbers and, after the list head at 0x34, a PCI Express capability whose
// Link Capabilities (+0x0C) and Link Status (+0x12) describe the link below
// it.  An endpoint is a type-0 function of a vendor and class.  The data
// fabric of a processor die is bus 0, device 0x18 + die, of the processor's
// vendor, with the die's first bus at register 0x84 of function 0 and the
// die configuration at register 0x204 of function 1.
//
// Presence pins are GPIO pins with a control dword each: while bit 23
// (output enable) is set, bit 16 reads the driven value (bit 22); once it
// is clear, bit 16 reads the pin's level.  A fresh pin drives high, so a
// reader that does not clear bit 23 never sees a card.  The chipset's pins
// are memory-mapped (function bytes at 0xFED80D00 + pin, control dwords at
// 0xFED81500 + 4 x pin); the processor's sit behind SMN (0x02D01D00 + pin
// and 0x02D02500 + 4 x pin) of a root complex.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace host {

class Firmware;
class Hardware;

namespace pci {

constexpr uint8_t kDisplayClass = 0x03;
constexpr uint8_t kMassStorageClass = 0x01;
constexpr uint8_t kBridgeClass = 0x06;
constexpr uint8_t kPcieCapabilityOffset = 0x40;

// A type-0 function.
void AddEndpoint(Hardware &Board, uint8_t Bus, uint8_t Device, uint8_t Function, uint16_t Vendor,
                 uint16_t DeviceId, uint8_t BaseClass, uint8_t SubClass = 0);
// A bridge with its buses; without Capability its status says "no list".
void AddBridge(Hardware &Board, uint8_t Bus, uint8_t Device, uint8_t Function, uint8_t Secondary,
               uint8_t Subordinate, bool Capability = true, uint32_t LinkCapabilities = 0, uint16_t LinkStatus = 0);
// Sets the subsystem ids of a type-0 function.
void SetSubsystem(Hardware &Board, uint8_t Bus, uint8_t Device, uint8_t Function, uint16_t Vendor, uint16_t Id);
// The data-fabric functions 0 and 1 of Die (processor vendor 0x1022).
void AddDataFabric(Hardware &Board, uint8_t Die, uint8_t RootBus, uint8_t DieConfiguration = 0);
// A root complex {Bus, 0, 0}: its SMN pair answers while it exists.
void AddRootComplex(Hardware &Board, uint8_t Bus);

}  // namespace pci

class PresencePins {
 public:
  explicit PresencePins(Firmware &Platform);
  PresencePins(const PresencePins &) = delete;
  PresencePins &operator=(const PresencePins &) = delete;

  static constexpr uint64_t kChipsetFunctionBase = 0xFED80D00ULL;
  static constexpr uint64_t kChipsetControlBase = 0xFED81500ULL;
  static constexpr uint32_t kSmnFunctionBase = 0x02D01D00;
  static constexpr uint32_t kSmnControlBase = 0x02D02500;

  // The pin's level as the hardware sees it (0 = a card pulls it low).
  void SetChipsetLevel(uint8_t Pin, bool High) { Chipset_[Pin] = High; }
  void SetProcessorLevel(uint8_t Bus, uint8_t Pin, bool High);
  // The chipset pin's function byte as last written (0xFF: never written).
  uint8_t ChipsetFunction(uint8_t Pin) const { return Functions_[Pin]; }

 private:
  static uint32_t View(uint32_t Stored, bool High);

  Hardware &Board_;
  std::map<uint8_t, bool> Chipset_;
  std::map<std::pair<uint8_t, uint8_t>, bool> Processor_;
  uint8_t Functions_[256];
  uint32_t Controls_[256];
};

}  // namespace host
