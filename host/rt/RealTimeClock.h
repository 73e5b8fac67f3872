// The board's real-time clock and wake-up alarm.  It runs with the platform
// clock from a settable start time and refuses dates that do not exist.
#pragma once

#include "Uefi.h"

namespace host {

class Clock;

class RealTimeClock {
 public:
  explicit RealTimeClock(Clock &Time);

  EFI_STATUS GetTime(EFI_TIME *Time, EFI_TIME_CAPABILITIES *Capabilities);
  EFI_STATUS SetTime(const EFI_TIME *Time);
  EFI_STATUS GetWakeupTime(BOOLEAN *Enabled, BOOLEAN *Pending, EFI_TIME *Time);
  EFI_STATUS SetWakeupTime(BOOLEAN Enable, const EFI_TIME *Time);

  static bool IsValid(const EFI_TIME &Time);

  // The start time when nothing set one: 2024-01-01 00:00:00, or the host's
  // local time in real-time mode.
  static constexpr UINT16 kDefaultYear = 2024;

 private:
  Clock &Time_;
  // Seconds since 2000-01-01 00:00:00 at platform time 0.
  int64_t BaseSeconds_;
  EFI_TIME Template_;
  bool WakeEnabled_ = false;
  EFI_TIME Wake_{};
};

}  // namespace host
