// The platform's time base, in 100 ns units since power-on.  Time moves only
// when something waits (Stall, WaitForEvent, polling calls, a test's Advance);
// in real-time mode those waits also take wall time, so the runner can be
// watched.
#pragma once

#include <cstdint>

namespace host {

class Clock {
 public:
  explicit Clock(bool RealTime) : RealTime_(RealTime) {}

  uint64_t Now() const { return Now_; }
  uint64_t NowMs() const { return Now_ / 10000; }
  bool RealTime() const { return RealTime_; }

  // Moves time forward; only Events advances the clock, so that timers that
  // fall due on the way fire in order.
  void SetNow(uint64_t Now);

  // Time that each polling service (CheckEvent, ReadKeyStroke, ...) lets pass,
  // so that busy loops make progress on the virtual clock.
  uint64_t PollStep() const { return PollStep_; }
  void SetPollStep(uint64_t Step) { PollStep_ = Step; }

 private:
  bool RealTime_;
  uint64_t Now_ = 0;
  uint64_t PollStep_ = 10000;  // 1 ms
};

// UEFI timer tick: relative and periodic timers of 0 fire on the next tick.
constexpr uint64_t kTimerTick = 100000;  // 10 ms

}  // namespace host
