#include "host/bs/Events.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "host/bs/Clock.h"
#include "host/bs/Pool.h"
#include "host/core/Firmware.h"

namespace host {

namespace {

// Event handles are tokens that cannot be dereferenced (non-canonical
// addresses) and are never reused, so a stale handle is always recognised.
constexpr uintptr_t kEventTokenBase = 0x00E7000000000000ULL;
constexpr uintptr_t kEventTokenStep = 0x10;

constexpr UINT32 kKnownTypeBits = EVT_TIMER | EVT_RUNTIME | 0x20000000U | EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL | 0x3U;

uint64_t AddSaturated(uint64_t A, uint64_t B) { return A > UINT64_MAX - B ? UINT64_MAX : A + B; }

struct EventRecord {
  EFI_EVENT Token;
  UINT32 Type;
  EFI_TPL NotifyTpl;
  EFI_EVENT_NOTIFY Notify;
  const void *Context;
  bool InGroup;
  EFI_GUID Group;
  bool Signaled = false;
  bool Queued = false;  // notification waiting in the pending queue
  bool Armed = false;
  uint64_t Trigger = 0;
  uint64_t Period = 0;
  uint64_t ArmOrder = 0;
  int NotifyCount = 0;
};

}  // namespace

struct Events::Impl {
  // Token order is creation order.
  std::map<EFI_EVENT, std::unique_ptr<EventRecord>> Live;
  uintptr_t Created = 0;
  // Armed timers by (trigger time, arming order): ties fire in arming order.
  std::map<std::pair<uint64_t, uint64_t>, EFI_EVENT> Timers;
  uint64_t ArmCount = 0;
  // Pending notifications per TPL, FIFO within a level.
  std::deque<EFI_EVENT> Pending[TPL_HIGH_LEVEL + 1];
  std::map<int, CloseObserver> Observers;
  int NextObserver = 1;

  UINT64 Monotonic = 0;
  UINTN WatchdogTimeout = 0;
  UINT64 WatchdogCode = 0;
  int WatchdogCalls = 0;
  int ExitCalls = 0;
  bool Exited = false;

  EventRecord *Find(EFI_EVENT Event) const {
    auto It = Live.find(Event);
    return It == Live.end() ? nullptr : It->second.get();
  }

  void Disarm(EventRecord &R) {
    if (R.Armed) {
      Timers.erase({R.Trigger, R.ArmOrder});
      R.Armed = false;
    }
  }

  void Arm(EventRecord &R, uint64_t Trigger, uint64_t Period) {
    Disarm(R);
    R.Armed = true;
    R.Trigger = Trigger;
    R.Period = Period;
    R.ArmOrder = ++ArmCount;
    Timers[{Trigger, R.ArmOrder}] = R.Token;
  }

  void Queue(EventRecord &R) {
    if (!R.Queued) {
      R.Queued = true;
      Pending[R.NotifyTpl].push_back(R.Token);
    }
  }

  // Sets the signalled state; a notify-signal event's notification is queued
  // once until it has run.
  void SignalOne(EventRecord &R) {
    if (!R.Signaled) {
      R.Signaled = true;
      if ((R.Type & EVT_NOTIFY_SIGNAL) != 0) {
        Queue(R);
      }
    }
  }

  void SignalMembers(const EFI_GUID &Group) {
    for (auto &Entry : Live) {
      EventRecord &R = *Entry.second;
      if (R.InGroup && CompareGuid(&R.Group, &Group)) {
        SignalOne(R);
      }
    }
  }

  // Highest TPL above Base with a pending notification; 0 when none.
  EFI_TPL HighestPending(EFI_TPL Base) const {
    for (EFI_TPL Level = TPL_HIGH_LEVEL; Level > Base; Level--) {
      if (!Pending[Level].empty()) {
        return Level;
      }
    }
    return 0;
  }

  void Unqueue(EFI_EVENT Event, EFI_TPL Level) {
    std::deque<EFI_EVENT> &Queue = Pending[Level];
    for (auto It = Queue.begin(); It != Queue.end(); ++It) {
      if (*It == Event) {
        Queue.erase(It);
        return;
      }
    }
  }

  // Runs the pending notifications whose TPL is above Base, highest first and
  // in signal order within a level, each at its own TPL; ends at Base.  A
  // notification may signal, close or create events, or wait in turn.
  void Dispatch(EFI_TPL &Tpl, EFI_TPL Base) {
    for (;;) {
      EFI_TPL Level = HighestPending(Base);
      if (Level == 0) {
        break;
      }
      EFI_EVENT Event = Pending[Level].front();
      Pending[Level].pop_front();
      EventRecord *R = Find(Event);
      if (R == nullptr) {
        continue;
      }
      R->Queued = false;
      if ((R->Type & EVT_NOTIFY_SIGNAL) != 0) {
        R->Signaled = false;
      }
      R->NotifyCount++;
      EFI_EVENT_NOTIFY Notify = R->Notify;
      VOID *Context = (VOID *)R->Context;
      Tpl = Level;
      try {
        Notify(Event, Context);
      } catch (...) {
        // A platform reset unwinds through the notification.
        Tpl = Base;
        throw;
      }
    }
    Tpl = Base;
  }

  // One check of CheckEvent without the poll step (WaitForEvent's loop uses
  // it too).  EFI_SUCCESS clears the signalled state.
  EFI_STATUS CheckOnce(EFI_TPL &Tpl, EFI_EVENT Event) {
    EventRecord *R = Find(Event);
    if (R == nullptr || (R->Type & EVT_NOTIFY_SIGNAL) != 0) {
      return EFI_INVALID_PARAMETER;
    }
    if (!R->Signaled && (R->Type & EVT_NOTIFY_WAIT) != 0) {
      Queue(*R);
      Dispatch(Tpl, Tpl);
      R = Find(Event);
      if (R == nullptr) {
        return EFI_NOT_READY;
      }
    }
    if (R->Signaled) {
      R->Signaled = false;
      return EFI_SUCCESS;
    }
    return EFI_NOT_READY;
  }
};

Events::Events(Firmware &Platform) : P_(new Impl), Platform_(Platform) {}

Events::~Events() { delete P_; }

// CreateEvent and CreateEventEx.  Type: EVT_* bits; NotifyTpl and Notify:
// the notification of a notify-wait or notify-signal event; Context: its
// argument; Group: the event group to join (NULL: none); *Event receives the
// new event.  EFI_INVALID_PARAMETER for a NULL Event, unknown type bits,
// notify-wait with notify-signal, a notification without a function or with
// a TPL outside (TPL_APPLICATION, TPL_HIGH_LEVEL], or a group given with the
// exit-boot-services or address-change types (those join their group
// themselves).
EFI_STATUS Events::Create(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify, const void *Context,
                          const EFI_GUID *Group, EFI_EVENT *Event) {
  if (Event == nullptr || (Type & ~kKnownTypeBits) != 0) {
    return EFI_INVALID_PARAMETER;
  }
  if ((Type & (EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL)) == (EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL)) {
    return EFI_INVALID_PARAMETER;
  }
  if (Type == EVT_SIGNAL_EXIT_BOOT_SERVICES || Type == EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE) {
    if (Group != nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    Group = Type == EVT_SIGNAL_EXIT_BOOT_SERVICES ? &gEfiEventExitBootServicesGuid
                                                  : &gEfiEventVirtualAddressChangeGuid;
  }
  bool Notifies = (Type & (EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL)) != 0;
  if (Notifies && (Notify == nullptr || NotifyTpl <= TPL_APPLICATION || NotifyTpl > TPL_HIGH_LEVEL)) {
    return EFI_INVALID_PARAMETER;
  }
  auto Record = std::make_unique<EventRecord>();
  Record->Token = (EFI_EVENT)(kEventTokenBase + ++P_->Created * kEventTokenStep);
  Record->Type = Type;
  Record->NotifyTpl = Notifies ? NotifyTpl : 0;
  Record->Notify = Notifies ? Notify : nullptr;
  Record->Context = Notifies ? Context : nullptr;
  Record->InGroup = Group != nullptr;
  Record->Group = Group != nullptr ? *Group : EFI_GUID{};
  EFI_EVENT Token = Record->Token;
  P_->Live[Token] = std::move(Record);
  *Event = Token;
  return EFI_SUCCESS;
}

// SetTimer.  Type: cancel, periodic or relative; TriggerTime: the delay or
// period in 100 ns units, 0 meaning the next tick.  Arming again replaces
// the earlier setting.  EFI_INVALID_PARAMETER for an event that is not a
// timer or a bad type.
EFI_STATUS Events::SetTimer(EFI_EVENT Event, EFI_TIMER_DELAY Type, UINT64 TriggerTime) {
  EventRecord *R = P_->Find(Event);
  if (R == nullptr || (R->Type & EVT_TIMER) == 0 || (UINT32)Type > (UINT32)TimerRelative) {
    return EFI_INVALID_PARAMETER;
  }
  if (Type == TimerCancel) {
    P_->Disarm(*R);
    return EFI_SUCCESS;
  }
  uint64_t Delay = TriggerTime == 0 ? kTimerTick : TriggerTime;
  uint64_t Trigger = AddSaturated(Platform_.clock().Now(), Delay);
  P_->Arm(*R, Trigger, Type == TimerPeriodic ? Delay : 0);
  return EFI_SUCCESS;
}

// SignalEvent: signals the event, or every member of its group, and runs the
// notifications the current TPL allows.  EFI_INVALID_PARAMETER for an event
// that does not exist.
EFI_STATUS Events::Signal(EFI_EVENT Event) {
  EventRecord *R = P_->Find(Event);
  if (R == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (R->InGroup) {
    EFI_GUID Group = R->Group;
    P_->SignalMembers(Group);
  } else {
    P_->SignalOne(*R);
  }
  P_->Dispatch(Tpl_, Tpl_);
  return EFI_SUCCESS;
}

void Events::SignalGroup(const EFI_GUID &Group) {
  P_->SignalMembers(Group);
  P_->Dispatch(Tpl_, Tpl_);
}

// CloseEvent: removes the event from its group, the timers and the pending
// queue, and tells the observers.  EFI_INVALID_PARAMETER for an event that
// does not exist.
EFI_STATUS Events::Close(EFI_EVENT Event) {
  auto It = P_->Live.find(Event);
  if (It == P_->Live.end()) {
    return EFI_INVALID_PARAMETER;
  }
  EventRecord &R = *It->second;
  P_->Disarm(R);
  if (R.Queued) {
    P_->Unqueue(Event, R.NotifyTpl);
  }
  P_->Live.erase(It);
  std::vector<CloseObserver> Observers;
  for (auto &Entry : P_->Observers) {
    Observers.push_back(Entry.second);
  }
  for (auto &Observer : Observers) {
    Observer(Event);
  }
  return EFI_SUCCESS;
}

// CheckEvent.  EFI_SUCCESS when the event was signalled (the state is
// cleared); a notify-wait event that is not gets its notification first;
// EFI_NOT_READY when it still is not; EFI_INVALID_PARAMETER for a
// notify-signal event or one that does not exist.  The poll step passes.
EFI_STATUS Events::Check(EFI_EVENT Event) {
  EFI_STATUS Status = P_->CheckOnce(Tpl_, Event);
  if (Status != EFI_INVALID_PARAMETER) {
    PollStep();
  }
  return Status;
}

// WaitForEvent.  Checks the events in order until one is signalled (*Index
// receives its position), moving the clock to the next timer due between
// rounds.  EFI_UNSUPPORTED unless at TPL_APPLICATION; EFI_INVALID_PARAMETER
// for no events, NULL pointers, or an event that cannot be waited on (its
// position in *Index).  A wait that can never end aborts with a description.
EFI_STATUS Events::WaitFor(UINTN NumberOfEvents, EFI_EVENT *Event, UINTN *Index) {
  if (Tpl_ != TPL_APPLICATION) {
    return EFI_UNSUPPORTED;
  }
  if (NumberOfEvents == 0 || Event == nullptr || Index == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  uint64_t Start = Platform_.clock().Now();
  for (;;) {
    for (UINTN I = 0; I < NumberOfEvents; I++) {
      EFI_STATUS Status = P_->CheckOnce(Tpl_, Event[I]);
      if (Status != EFI_NOT_READY) {
        *Index = I;
        return Status;
      }
    }
    if (!StepForWait(Start)) {
      ReportStuckWait(P_->Timers.empty() ? "no timer is armed and nothing outside can signal"
                                         : "no event was signalled within the wait limit",
                      NumberOfEvents, Event);
    }
  }
}

// Lets time pass in a wait that found nothing signalled: to the next timer,
// or by the poll step while the idle hook expects outside input; in
// real-time mode in slices of at most one tick, calling the idle hook
// between them.  False when nothing can ever end the wait.
bool Events::StepForWait(uint64_t WaitStart) {
  Clock &C = Platform_.clock();
  bool HasTimer = !P_->Timers.empty();
  uint64_t Now = C.Now();
  uint64_t Due = HasTimer ? P_->Timers.begin()->first.first : UINT64_MAX;
  uint64_t ToDue = Due > Now ? Due - Now : 0;
  bool Outside = IdleHook_ && IdleHook_();
  if (C.RealTime()) {
    if (!HasTimer && !Outside) {
      return false;
    }
    Advance(ToDue < kTimerTick ? ToDue : kTimerTick);
    return true;
  }
  if (Outside) {
    uint64_t Step = C.PollStep() == 0 ? 1 : C.PollStep();
    Advance(ToDue < Step ? ToDue : Step);
    return true;
  }
  if (!HasTimer || Now - WaitStart > kWaitLimit) {
    return false;
  }
  Advance(ToDue);
  return true;
}

// RaiseTPL.  Raising to a lower level than the current one is a fault of
// the caller: reported and aborted.
EFI_TPL Events::RaiseTpl(EFI_TPL NewTpl) {
  if (NewTpl < Tpl_ || NewTpl > TPL_HIGH_LEVEL) {
    CallerFault("RaiseTPL", NewTpl);
  }
  EFI_TPL Old = Tpl_;
  Tpl_ = NewTpl;
  return Old;
}

// RestoreTPL.  Runs the notifications that the lower level allows.
// Restoring to a higher level than the current one is a fault of the caller.
VOID Events::RestoreTpl(EFI_TPL OldTpl) {
  if (OldTpl > Tpl_) {
    CallerFault("RestoreTPL", OldTpl);
  }
  P_->Dispatch(Tpl_, OldTpl);
}

void Events::CallerFault(const char *What, EFI_TPL Tpl) const {
  std::fprintf(stderr, "host: %s(%llu) called at TPL %llu: the caller's fault\n", What, (unsigned long long)Tpl,
               (unsigned long long)Tpl_);
  std::abort();
}

// Describes a wait that cannot end (the events waited on, the timers armed)
// and aborts: a deadlock in a test must be loud.
void Events::ReportStuckWait(const char *Why, UINTN NumberOfEvents, const EFI_EVENT *Event) const {
  std::fprintf(stderr, "host: WaitForEvent can never return (%s); platform time %llu x 100 ns\n", Why,
               (unsigned long long)Platform_.clock().Now());
  std::fprintf(stderr, "  waiting on %llu event(s):\n", (unsigned long long)NumberOfEvents);
  for (UINTN I = 0; I < NumberOfEvents; I++) {
    const EventRecord *R = P_->Find(Event[I]);
    if (R == nullptr) {
      std::fprintf(stderr, "    [%llu] %p (not an event)\n", (unsigned long long)I, Event[I]);
      continue;
    }
    std::fprintf(stderr, "    [%llu] %p type 0x%08X notify TPL %llu function %p%s%s\n", (unsigned long long)I,
                 Event[I], R->Type, (unsigned long long)R->NotifyTpl, (void *)R->Notify,
                 R->Signaled ? " signalled" : "", R->Armed ? " timer armed" : "");
  }
  std::fprintf(stderr, "  timers armed: %zu\n", P_->Timers.size());
  for (const auto &Entry : P_->Timers) {
    const EventRecord *R = P_->Find(Entry.second);
    std::fprintf(stderr, "    %p due at %llu, period %llu\n", Entry.second, (unsigned long long)Entry.first.first,
                 (unsigned long long)(R != nullptr ? R->Period : 0));
  }
  std::abort();
}

// Moves the clock forward by Delta, firing the timers due on the way in time
// order: the clock stands at each one's trigger time while it is signalled,
// and a periodic timer re-arms at trigger + period.  In real-time mode the
// wall time passes as well.
void Events::Advance(uint64_t Delta) {
  Clock &C = Platform_.clock();
  uint64_t Target = AddSaturated(C.Now(), Delta);
  auto PassTo = [&C](uint64_t Time) {
    if (Time <= C.Now()) {
      return;
    }
    if (C.RealTime()) {
      std::this_thread::sleep_for(std::chrono::nanoseconds((Time - C.Now()) * 100));
    }
    C.SetNow(Time);
  };
  while (!P_->Timers.empty()) {
    auto It = P_->Timers.begin();
    uint64_t Due = It->first.first;
    if (Due > Target) {
      break;
    }
    EFI_EVENT Event = It->second;
    EventRecord *R = P_->Find(Event);
    PassTo(Due);
    if (R->Period != 0 && Due <= UINT64_MAX - R->Period) {
      P_->Arm(*R, Due + R->Period, R->Period);
    } else {
      P_->Disarm(*R);
    }
    Signal(Event);
  }
  PassTo(Target);
}

void Events::Stall(uint64_t Microseconds) {
  Advance(Microseconds > UINT64_MAX / 10 ? UINT64_MAX : Microseconds * 10);
}

void Events::PollStep() { Advance(Platform_.clock().PollStep()); }

// Advances the clock a poll step at a time until Done answers true or Limit
// (100 ns units) has passed.
bool Events::RunUntil(const std::function<bool()> &Done, uint64_t Limit) {
  Clock &C = Platform_.clock();
  uint64_t Start = C.Now();
  for (;;) {
    if (Done()) {
      return true;
    }
    uint64_t Elapsed = C.Now() - Start;
    if (Elapsed >= Limit) {
      return false;
    }
    uint64_t Step = C.PollStep() == 0 ? 1 : C.PollStep();
    Advance(Step < Limit - Elapsed ? Step : Limit - Elapsed);
  }
}

int Events::AddCloseObserver(CloseObserver Observer) {
  int Id = P_->NextObserver++;
  P_->Observers[Id] = std::move(Observer);
  return Id;
}

void Events::RemoveCloseObserver(int Id) { P_->Observers.erase(Id); }

// GetNextMonotonicCount: each call answers one more than the last.
UINT64 Events::NextMonotonicCount() { return P_->Monotonic++; }

void Events::SetWatchdog(UINTN Timeout, UINT64 Code) {
  P_->WatchdogTimeout = Timeout;
  P_->WatchdogCode = Code;
  P_->WatchdogCalls++;
}

UINTN Events::WatchdogTimeout() const { return P_->WatchdogTimeout; }
UINT64 Events::WatchdogCode() const { return P_->WatchdogCode; }
int Events::WatchdogCalls() const { return P_->WatchdogCalls; }

// ExitBootServices.  MapKey must be the key of the current memory map;
// then the exit-boot-services group is signalled.  EFI_INVALID_PARAMETER for
// another key (the map changed since the caller read it).
EFI_STATUS Events::ExitBootServices(EFI_HANDLE ImageHandle, UINTN MapKey) {
  P_->ExitCalls++;
  if (MapKey != Platform_.pool().MapKey()) {
    return EFI_INVALID_PARAMETER;
  }
  P_->Exited = true;
  SignalGroup(gEfiEventExitBootServicesGuid);
  return EFI_SUCCESS;
}

int Events::ExitBootServicesCalls() const { return P_->ExitCalls; }
bool Events::BootServicesExited() const { return P_->Exited; }

bool Events::IsValid(EFI_EVENT Event) const { return P_->Find(Event) != nullptr; }

size_t Events::OpenCount() const { return P_->Live.size(); }

std::vector<EventInfo> Events::List() const {
  std::vector<EventInfo> Out;
  for (const auto &Entry : P_->Live) {
    const EventRecord &R = *Entry.second;
    Out.push_back(EventInfo{R.Token, R.Type, R.NotifyTpl, R.Notify, R.Context, R.InGroup, R.Group, R.Armed,
                            R.Armed ? R.Trigger : 0, R.Armed ? R.Period : 0});
  }
  return Out;
}

bool Events::IsSignaled(EFI_EVENT Event) const {
  const EventRecord *R = P_->Find(Event);
  return R != nullptr && R->Signaled;
}

int Events::NotifyCount(EFI_EVENT Event) const {
  const EventRecord *R = P_->Find(Event);
  return R == nullptr ? 0 : R->NotifyCount;
}

}  // namespace host
