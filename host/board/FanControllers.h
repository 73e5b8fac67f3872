// The board's fan controllers and the platform's fan-optimising driver.
//
// The main controller (FanControlProtocol) is a register file of banks 0
// and 2 for six channels, with the two header-mode line registers at
// 0xFEC30000 and 0xFEC30008 on the board's memory bus.  The extension
// controller (BoardRegisterAccessProtocol) is bank 5 of the board's
// registers: writing 0 to 0xFF and a selector (10, 11, 12) to 0x43 selects
// a channel, and 0x4A to 0x4F and 0x86 then reach that channel's own
// registers.  Both log every access in order and run their channels' fans:
// the duty a channel's registers give at a temperature, and the speed its
// fan turns at that duty (none below the fan's stall point).
//
// The optimiser listens for KFanApplyProtocol and, inside the install that
// announces it, measures the lowest speed at which each calibrated fan
// still turns and writes it to FanCalibrateData (percent, one byte per
// channel: 0 to 3 for fans 14 to 17, 5 to 7 for fans 20 to 22).
//
// Register-access functions carry no interface pointer, so there is one of
// each controller per platform (the last one made answers).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Uefi.h"
#include "host/board/BoardPlatformDrivers.h"
#include "protocol/FanControl.h"

namespace host {

class Firmware;

struct FanRegisterAccess {
  uint8_t Bank;
  uint8_t Register;
  uint8_t Value;
  bool Write;
  bool operator==(const FanRegisterAccess &Other) const {
    return Bank == Other.Bank && Register == Other.Register && Value == Other.Value && Write == Other.Write;
  }
};

// The accesses a controller received, in order.
class FanRegisterLog {
 public:
  const std::vector<FanRegisterAccess> &Log() const { return Log_; }
  std::vector<FanRegisterAccess> Writes() const;
  void ClearLog() { Log_.clear(); }

 protected:
  std::vector<FanRegisterAccess> Log_;
};

// A fan on a header: it stands still below StallPercent of full duty and
// turns proportionally to the duty above it.
struct SimulatedFan {
  unsigned StallPercent = 20;
  unsigned MaxRpm = 2000;
  unsigned Rpm(unsigned Duty) const;
};

class MainFanController : public FanRegisterLog {
 public:
  explicit MainFanController(Firmware &Platform);
  ~MainFanController();
  static MainFanController *Current;
  static constexpr uint64_t kHeaderLineFirst = 0xFEC30000ULL;
  static constexpr uint64_t kHeaderLineSecond = 0xFEC30008ULL;

  // The controller's own register state (not logged).
  uint8_t Register(uint8_t Bank, uint8_t Index) const { return Banks_[Bank][Index]; }
  void SetRegister(uint8_t Bank, uint8_t Index, uint8_t Value) { Banks_[Bank][Index] = Value; }
  uint32_t HeaderLine(int Which) const { return (*Lines_)[Which]; }
  void SetHeaderLine(int Which, uint32_t Value) { (*Lines_)[Which] = Value; }

  // Channel 1..6: the duty its registers give at Temperature, and its fan.
  unsigned DutyAt(int Channel, int Temperature) const;
  SimulatedFan &Fan(int Channel) { return Fans_[Channel - 1]; }
  unsigned Rpm(int Channel, int Temperature) const { return Fans_[Channel - 1].Rpm(DutyAt(Channel, Temperature)); }

 private:
  friend struct FanControllerAccess;
  std::array<std::array<uint8_t, 256>, 3> Banks_{};
  std::shared_ptr<std::array<uint32_t, 2>> Lines_;
  std::array<SimulatedFan, 6> Fans_{};
  FAN_CONTROL_PROTOCOL Protocol_{};
  PublishedDriver Published_;
};

class ExtFanController : public FanRegisterLog {
 public:
  explicit ExtFanController(Firmware &Platform);
  ~ExtFanController();
  static ExtFanController *Current;
  static constexpr uint8_t kBank = 5;

  // Index 0..2 for the channel registers (0x4A..0x4F, 0x86), -1 for the
  // shared ones.
  uint8_t Register(int Channel, uint8_t Index) const;
  void SetRegister(int Channel, uint8_t Index, uint8_t Value);

  unsigned DutyAt(int Channel, int Temperature) const;
  SimulatedFan &Fan(int Channel) { return Fans_[Channel]; }

 private:
  friend struct FanControllerAccess;
  static bool IsChannelRegister(uint8_t Index);
  int SelectedChannel() const;
  uint8_t &Cell(uint8_t Bank, uint8_t Index);
  std::map<uint8_t, std::array<uint8_t, 256>> Banks_;  // bank 5 and any other bank asked for
  std::array<std::array<uint8_t, 256>, 3> Channels_{};
  std::array<SimulatedFan, 3> Fans_{};
  BOARD_REGISTER_ACCESS_PROTOCOL Protocol_{};
  PublishedDriver Published_;
};

class FanOptimiser {
 public:
  FanOptimiser(Firmware &Platform, MainFanController &Main, ExtFanController &Ext);
  ~FanOptimiser();
  int Runs() const { return Runs_; }
  // The measurement, as it would be written.
  std::vector<uint8_t> Measure() const;

 private:
  static VOID EFIAPI OnApply(EFI_EVENT Event, VOID *Context);
  Firmware &Platform_;
  MainFanController &Main_;
  ExtFanController &Ext_;
  EFI_EVENT Event_ = nullptr;
  int Runs_ = 0;
};

// The platform's fan settings as its form packages leave them in NVRAM:
// KFan, KFanConfig and SetupHWMFeatures (a variable already there is kept).
void InstallSampleFanSettings(Firmware &Platform);
std::vector<uint8_t> SampleKFan();
std::vector<uint8_t> SampleKFanConfig();

}  // namespace host
