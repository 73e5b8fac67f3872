// Events, timers, event groups and task priority levels.
//
// Notifications run only while the current TPL is below their own: a signal
// at a higher level queues them, and lowering the level (RestoreTPL) runs the
// queue, highest level first.  Timers fire as the clock passes their trigger
// time, in time order, each one a signal like any other.
//
// The module also keeps the boot-time services that are about time and the
// end of boot: the monotonic count, the watchdog and ExitBootServices (which
// signals the exit-boot-services group).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Uefi.h"

namespace host {

class Firmware;

struct EventInfo {
  EFI_EVENT Event;
  UINT32 Type;
  EFI_TPL NotifyTpl;
  EFI_EVENT_NOTIFY Notify;
  const void *Context;
  bool InGroup;
  EFI_GUID Group;
  bool TimerArmed;
  uint64_t TriggerTime;  // next firing, when armed
  uint64_t Period;       // 0 for a one-shot timer
};

class Events {
 public:
  explicit Events(Firmware &Platform);
  ~Events();

  // Boot services.
  EFI_STATUS Create(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify, const void *Context,
                    const EFI_GUID *Group, EFI_EVENT *Event);
  EFI_STATUS SetTimer(EFI_EVENT Event, EFI_TIMER_DELAY Type, UINT64 TriggerTime);
  EFI_STATUS Signal(EFI_EVENT Event);
  EFI_STATUS Close(EFI_EVENT Event);
  EFI_STATUS Check(EFI_EVENT Event);
  EFI_STATUS WaitFor(UINTN NumberOfEvents, EFI_EVENT *Event, UINTN *Index);
  EFI_TPL RaiseTpl(EFI_TPL NewTpl);
  VOID RestoreTpl(EFI_TPL OldTpl);
  EFI_TPL CurrentTpl() const { return Tpl_; }

  // Signals every event of a group (as SignalEvent of a member would).
  void SignalGroup(const EFI_GUID &Group);

  // Time.  Advance moves the clock by Delta (100 ns units), firing the timers
  // that fall due on the way; Stall is the boot service; PollStep lets the
  // clock's poll step pass (called by polling services).
  void Advance(uint64_t Delta);
  void Stall(uint64_t Microseconds);
  void PollStep();

  // Advances time until Done answers true, or until Limit (100 ns units) has
  // passed; answers whether Done became true.
  bool RunUntil(const std::function<bool()> &Done, uint64_t Limit);

  // Called when a wait finds nothing due now or later.  Answer true when
  // progress may still come from outside (the runner's window input); false
  // makes the wait a deadlock, which aborts with a description.
  void SetIdleHook(std::function<bool()> Hook) { IdleHook_ = std::move(Hook); }

  // Called with every event that CloseEvent removes (the protocol database
  // drops the event's notify registrations).  Answers an id for removal.
  using CloseObserver = std::function<void(EFI_EVENT)>;
  int AddCloseObserver(CloseObserver Observer);
  void RemoveCloseObserver(int Id);

  // GetNextMonotonicCount, SetWatchdogTimer and ExitBootServices.
  UINT64 NextMonotonicCount();
  void SetWatchdog(UINTN Timeout, UINT64 Code);
  UINTN WatchdogTimeout() const;
  UINT64 WatchdogCode() const;
  int WatchdogCalls() const;
  EFI_STATUS ExitBootServices(EFI_HANDLE ImageHandle, UINTN MapKey);
  int ExitBootServicesCalls() const;
  bool BootServicesExited() const;

  // A wait in which no event is signalled for this long (platform time, not
  // in real-time mode) is reported and aborted like a deadlock.
  static constexpr uint64_t kWaitLimit = 24ULL * 3600 * 10000000;

  // Inspection.
  bool IsValid(EFI_EVENT Event) const;
  size_t OpenCount() const;
  std::vector<EventInfo> List() const;
  bool IsSignaled(EFI_EVENT Event) const;
  // Notification functions run so far, per event.
  int NotifyCount(EFI_EVENT Event) const;

 private:
  struct Impl;
  [[noreturn]] void CallerFault(const char *What, EFI_TPL Tpl) const;
  [[noreturn]] void ReportStuckWait(const char *Why, UINTN NumberOfEvents, const EFI_EVENT *Event) const;
  bool StepForWait(uint64_t WaitStart);

  Impl *P_;
  Firmware &Platform_;
  EFI_TPL Tpl_ = TPL_APPLICATION;
  std::function<bool()> IdleHook_;
};

}  // namespace host
