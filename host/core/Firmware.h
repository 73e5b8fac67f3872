// The simulated platform firmware that stands in for a real board on Linux.
//
// One Firmware object is the whole platform: boot and runtime services on a
// virtual clock, the protocol database, NVRAM, the configuration table with its
// hand-off blocks, consoles, firmware volumes, loaded images, HII and the
// board's registers.  The UEFI tables it hands out are real tables of EFIAPI
// functions; they reach this object through Firmware::Current(), of which
// there is exactly one while it lives.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Uefi.h"

namespace host {

class Clock;
class Pool;
class Events;
class ProtocolDatabase;
class Faults;
class Variables;
class RealTimeClock;
class Tables;
class HobList;
class StatusCodes;
class TextConsole;
class FirmwareVolumes;
class Images;
class Hardware;
class HiiDatabase;

struct FirmwareOptions {
  // Advance the clock with wall time (the runner) instead of only on demand.
  bool RealTime = false;
  // File that keeps non-volatile variables across simulated reboots; empty
  // keeps them in memory only.
  std::string NvramFile;
};

// How a scenario ended.
struct ScenarioResult {
  bool Reset = false;  // ResetSystem (or the reset port) ended it
  EFI_RESET_TYPE ResetType = EfiResetCold;
  EFI_STATUS ResetStatus = EFI_SUCCESS;
};

class Firmware {
 public:
  explicit Firmware(const FirmwareOptions &Options = {});
  ~Firmware();
  Firmware(const Firmware &) = delete;
  Firmware &operator=(const Firmware &) = delete;

  // The live platform; aborts when none exists.
  static Firmware &Current();
  static bool Exists();

  EFI_SYSTEM_TABLE *SystemTable();
  EFI_BOOT_SERVICES *BootServices();
  EFI_RUNTIME_SERVICES *RuntimeServices();

  Clock &clock() { return *Clock_; }
  Pool &pool() { return *Pool_; }
  Events &events() { return *Events_; }
  ProtocolDatabase &protocols() { return *Protocols_; }
  Faults &faults() { return *Faults_; }
  Variables &variables() { return *Variables_; }
  RealTimeClock &rtc() { return *Rtc_; }
  Tables &tables() { return *Tables_; }
  HobList &hobs() { return *Hobs_; }
  StatusCodes &statusCodes() { return *StatusCodes_; }
  TextConsole &console() { return *Console_; }
  FirmwareVolumes &volumes() { return *Volumes_; }
  Images &images() { return *Images_; }
  Hardware &hardware() { return *Hardware_; }
  HiiDatabase &hii() { return *Hii_; }

  const FirmwareOptions &options() const { return Options_; }

  // Runs Body until it returns or the platform resets.  A reset requested
  // outside a scenario is a fault of the caller and aborts the process.
  ScenarioResult RunScenario(const std::function<void()> &Body);

  // Called by ResetSystem and the reset port: ends the running scenario.
  [[noreturn]] void RequestReset(EFI_RESET_TYPE Type, EFI_STATUS Status);

  // Last reset requested, also outside RunScenario's result.
  int ResetCount() const { return ResetCount_; }

 private:
  FirmwareOptions Options_;
  std::unique_ptr<Clock> Clock_;
  std::unique_ptr<Pool> Pool_;
  std::unique_ptr<Faults> Faults_;
  std::unique_ptr<Events> Events_;
  std::unique_ptr<ProtocolDatabase> Protocols_;
  std::unique_ptr<Variables> Variables_;
  std::unique_ptr<RealTimeClock> Rtc_;
  std::unique_ptr<Tables> Tables_;
  std::unique_ptr<HobList> Hobs_;
  std::unique_ptr<StatusCodes> StatusCodes_;
  std::unique_ptr<TextConsole> Console_;
  std::unique_ptr<FirmwareVolumes> Volumes_;
  std::unique_ptr<Images> Images_;
  std::unique_ptr<Hardware> Hardware_;
  std::unique_ptr<HiiDatabase> Hii_;

  bool InScenario_ = false;
  ScenarioResult PendingResult_;
  int ResetCount_ = 0;
};

// Text helpers for host code and tests.
std::u16string ToU16(const std::string &Ascii);
std::string ToAscii(const CHAR16 *String);
std::string ToAscii(const std::u16string &String);
std::string GuidToString(const EFI_GUID &Guid);

}  // namespace host
