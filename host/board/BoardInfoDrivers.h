// The board's information drivers, simulated: CPU information, CPU values
// by sensor code, the dashboard record with the CPU name, the memory
// modules, the six voltage sensors and the memory overclocking profiles,
// each published while the object lives.  Readings move with the
// platform's clock (temperatures drift, fans and pumps wobble around their
// speeds, rails ripple by a few millivolts), so that a page refreshing
// every second shows them change; a test pins any reading by its code.
//
// The hardware the board texts read is set up in the register model too:
// the P-state MSR 0xC0010293 (a 3700 MHz core clock), the data fabric's
// channel registers behind its instance select (channels A and B), and the
// memory controllers' SMN registers on both dies (channels A and B
// populated, timings of a DDR4-3200 module).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Uefi.h"
#include "host/board/BoardPlatformDrivers.h"
#include "protocol/BoardInfo.h"

namespace host {

class Firmware;

// The drivers published and whether the register model is set up.
struct BoardInfoOptions {
  bool CpuInfo = true;
  bool CpuValue = true;
  bool Dashboard = true;
  bool Memory = true;
  bool VoltageSensors = true;
  bool OcSettings = true;
  bool Hardware = true;  // the MSR, data fabric and memory controllers
};

class BoardInfoDrivers {
 public:
  explicit BoardInfoDrivers(Firmware &Platform, const BoardInfoOptions &Settings = BoardInfoOptions());
  ~BoardInfoDrivers();
  BoardInfoDrivers(const BoardInfoDrivers &) = delete;
  BoardInfoDrivers &operator=(const BoardInfoDrivers &) = delete;

  // CpuInfoProtocol's record (reference clock in 100 Hz units).
  CPU_INFO_PROTOCOL &CpuInfo() { return CpuInfo_; }
  // Pinned readings by sensor code: the tenths reader (temperatures) and
  // the value readers (millivolts, speeds); a code not pinned reads the
  // simulated value (0 for codes the board has no sensor of).
  std::map<uint16_t, uint64_t> Tenths;
  std::map<uint16_t, uint64_t> Values;
  // The CPU name the dashboard record points to (empty: a NULL pointer).
  std::string CpuName = "KOVO Ryzen 9 5950X 16-Core Processor";
  // The module in each DIMM slot (none: the query fails).
  struct Module {
    std::u16string Text;  // cut to the record's 52 characters, unterminated at 52
    uint64_t SizeMb;
    uint64_t SpeedMhz;
  };
  std::array<std::optional<Module>, 8> Modules;
  // Pinned millivolts of VoltageSensorProtocol1 to 6 (index 0 to 5).
  std::array<std::optional<uint64_t>, 6> Millivolts;
  // The memory profiles: availability (0 to 3), current (255 none), the
  // description of each choice, the indexes set so far.
  uint8_t Profiles = 3;
  uint8_t CurrentProfile = OC_PROFILE_NONE;
  std::vector<uint8_t> ProfileSets;

  // The simulated readings at the platform's current time.
  uint64_t SimulatedTenths(uint16_t Code) const;
  uint64_t SimulatedValue(uint16_t Code) const;
  uint64_t SimulatedMillivolts(unsigned Sensor) const;

  static BoardInfoDrivers *Current;

  struct CpuValueInterface {
    CPU_VALUE_PROTOCOL Protocol;
    BoardInfoDrivers *Owner;
  };
  struct DashboardInterface {
    DASHBOARD_INFO_PROTOCOL Protocol;
    BoardInfoDrivers *Owner;
  };
  struct OcInterface {
    OC_SETTINGS_PROTOCOL Protocol;
    BoardInfoDrivers *Owner;
  };
  void UpdateDescription();

 private:
  double Seconds() const;
  Firmware &Platform_;
  CPU_INFO_PROTOCOL CpuInfo_{};
  CpuValueInterface CpuValue_{};
  DashboardInterface Dashboard_{};
  MEMORY_INFO_PROTOCOL Memory_{};
  std::array<VOLTAGE_SENSOR_PROTOCOL, 6> Sensors_{};
  OcInterface Oc_{};
  std::u16string Description_;
  std::vector<std::unique_ptr<PublishedDriver>> Published_;
};

}  // namespace host
