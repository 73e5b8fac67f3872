// Events, timers, groups and TPL through the boot-services table: creation
// rules, notification order and deferral, timer delivery inside Stall and
// WaitForEvent, CheckEvent and WaitForEvent rules, closing, and the loud end
// of a wait that can never return.
#include <chrono>
#include <string>
#include <vector>

#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

constexpr EFI_GUID kGroup = {0x5E1F0001, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

// What the notifications saw, in order.
struct Record {
  // The name comes from the probe, so the log can be compared with a plain list of strings.
  std::string Name;
  EFI_TPL Tpl;  // TPL during the call
  uint64_t Now;
};

struct Observer;

// Context of a notification: where it logs and what it does besides.
struct Probe {
  // Must be set before the event is signalled, since Notify reaches the services, the clock and
  // the log through it.
  Observer *Owner = nullptr;
  std::string Name;
  EFI_EVENT SignalAlso = nullptr;  // signalled from inside the notification
  int SignalSelfTimes = 0;         // signals its own event this many times
  bool CloseSelf = false;
  bool SignalWaitEvent = false;    // a notify-wait probe signals its own event
  // Depth counts the Notify calls in progress for this probe. MaxDepth keeps its peak, so a value
  // above 1 would mean that the notification was entered again before it returned.
  int Depth = 0;
  int MaxDepth = 0;
};

struct Observer {
  EFI_BOOT_SERVICES *Bs = nullptr;
  host::Firmware *Fw = nullptr;
  std::vector<Record> Log;

  std::vector<std::string> Names() const {
    std::vector<std::string> Out;
    for (const Record &R : Log) {
      Out.push_back(R.Name);
    }
    return Out;
  }
};

// One function serves all probes; the context decides what it does. It logs before it signals
// anything, so a notification that preempts this one appears after it in the log.
VOID EFIAPI Notify(EFI_EVENT Event, VOID *Context) {
  Probe *P = static_cast<Probe *>(Context);
  Observer *O = P->Owner;
  P->Depth++;
  P->MaxDepth = P->Depth > P->MaxDepth ? P->Depth : P->MaxDepth;
  // The current TPL is what RaiseTPL to the highest level answers.
  EFI_TPL Tpl = O->Bs->RaiseTPL(TPL_HIGH_LEVEL);
  // The level goes back at once, because staying at the highest level would hold back the
  // notifications signalled further down.
  O->Bs->RestoreTPL(Tpl);
  O->Log.push_back(Record{P->Name, Tpl, O->Fw->clock().Now()});
  if (P->SignalSelfTimes > 0) {
    // Counted down before signalling, so even a nested run would see the reduced number and the
    // chain ends.
    P->SignalSelfTimes--;
    O->Bs->SignalEvent(Event);
  }
  if (P->SignalAlso != nullptr) {
    O->Bs->SignalEvent(P->SignalAlso);
  }
  if (P->SignalWaitEvent) {
    O->Bs->SignalEvent(Event);
  }
  // Closing comes last because the handle is no longer valid for SignalEvent afterwards.
  if (P->CloseSelf) {
    O->Bs->CloseEvent(Event);
  }
  // This still works after CloseSelf, since the probe belongs to the fixture and not to the event.
  P->Depth--;
}

// Fixture that pairs events with probes: Make creates both, Notify writes to the shared Obs, and
// tests compare its log with the expected order.
class EventsTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Obs.Bs = Bs();
    Obs.Fw = &Fw();
  }
  // Tests may have closed some events themselves, so each handle is checked first. This runs
  // before the base teardown because it still needs Bs() and Fw().
  void TearDown() override {
    for (EFI_EVENT Event : Made) {
      if (Fw().events().IsValid(Event)) {
        Bs()->CloseEvent(Event);
      }
    }
    PlatformTest::TearDown();
  }

  Probe &NewProbe(const std::string &Name) {
    // Each probe is allocated separately, so its address stays the same when the vector grows.
    // Events hold that address as their context.
    Probes.push_back(std::make_unique<Probe>());
    Probes.back()->Owner = &Obs;
    Probes.back()->Name = Name;
    return *Probes.back();
  }

  // Creates an event with its own probe as context and records it for TearDown. A plain event or
  // bare timer gets no function. EVT_SIGNAL_EXIT_BOOT_SERVICES contains the notify-signal bit, so
  // it does get one. A failure is reported with EXPECT, as ASSERT cannot be used in a function
  // that returns a value.
  EFI_EVENT Make(UINT32 Type, EFI_TPL Tpl, const std::string &Name, const EFI_GUID *Group = nullptr) {
    Probe &P = NewProbe(Name);
    EFI_EVENT Event = nullptr;
    EXPECT_EQ(Bs()->CreateEventEx(Type, Tpl, (Type & (EVT_NOTIFY_SIGNAL | EVT_NOTIFY_WAIT)) ? Notify : nullptr, &P,
                                  Group, &Event),
              EFI_SUCCESS)
        << Name;
    Made.push_back(Event);
    return Event;
  }
  // Finds the probe through the context pointer that the firmware lists for the event, so the
  // event must still be open. The const_cast is valid because the probes were created non-const.
  Probe &ProbeOf(EFI_EVENT Event) {
    for (const auto &Info : Fw().events().List()) {
      if (Info.Event == Event) {
        return *const_cast<Probe *>(static_cast<const Probe *>(Info.Context));
      }
    }
    ADD_FAILURE() << "no such event";
    // A reference has to be returned even after the failure was reported.
    return *Probes.front();
  }
  uint64_t Now() { return Fw().clock().Now(); }

  Observer Obs;
  std::vector<std::unique_ptr<Probe>> Probes;
  // Handles stay in here after a test closes them, which is why TearDown filters with IsValid.
  std::vector<EFI_EVENT> Made;
};

// SetTimer and the clock count in these units while Stall takes microseconds: 20 * kMs is 200000
// units, the same span as Stall(20000).
constexpr uint64_t kMs = 10000;  // 100 ns units

TEST_F(EventsTest, CreateEventAcceptsOnlyConsistentTypesAndNotifications) {
  Probe &P = NewProbe("p");
  struct Case {
    const char *Name;
    UINT32 Type;
    EFI_TPL Tpl;
    // Kept apart from Type so that a case can ask for a notification type and yet pass no
    // function.
    bool WithNotify;
    const EFI_GUID *Group;
    EFI_STATUS Expected;
  } Cases[] = {
      {"plain event", 0, 0, false, nullptr, EFI_SUCCESS},
      {"timer without notification", EVT_TIMER, 0, false, nullptr, EFI_SUCCESS},
      {"signal at callback", EVT_NOTIFY_SIGNAL, TPL_CALLBACK, true, nullptr, EFI_SUCCESS},
      {"wait at high level", EVT_NOTIFY_WAIT, TPL_HIGH_LEVEL, true, nullptr, EFI_SUCCESS},
      {"timer with signal", EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, true, nullptr, EFI_SUCCESS},
      {"group member", EVT_NOTIFY_SIGNAL, TPL_CALLBACK, true, &kGroup, EFI_SUCCESS},
      {"exit-boot-services type", EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_CALLBACK, true, nullptr, EFI_SUCCESS},
      {"wait and signal together", EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, true, nullptr,
       EFI_INVALID_PARAMETER},
      {"signal without function", EVT_NOTIFY_SIGNAL, TPL_CALLBACK, false, nullptr, EFI_INVALID_PARAMETER},
      {"wait without function", EVT_NOTIFY_WAIT, TPL_CALLBACK, false, nullptr, EFI_INVALID_PARAMETER},
      {"notify at application level", EVT_NOTIFY_SIGNAL, TPL_APPLICATION, true, nullptr, EFI_INVALID_PARAMETER},
      {"notify above high level", EVT_NOTIFY_WAIT, TPL_HIGH_LEVEL + 1, true, nullptr, EFI_INVALID_PARAMETER},
      {"unknown type bit", 0x00010000, 0, false, nullptr, EFI_INVALID_PARAMETER},
      {"exit-boot-services type with a group", EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_CALLBACK, true, &kGroup,
       EFI_INVALID_PARAMETER},
  };
  for (const Case &C : Cases) {
    EFI_EVENT Event = nullptr;
    EXPECT_EQ(Bs()->CreateEventEx(C.Type, C.Tpl, C.WithNotify ? Notify : nullptr, &P, C.Group, &Event), C.Expected)
        << C.Name;
    // A refused creation must leave the handle null, and a successful one must set it.
    EXPECT_EQ(Event != nullptr, C.Expected == EFI_SUCCESS) << C.Name;
    if (Event != nullptr) {
      EXPECT_EQ(Bs()->CloseEvent(Event), EFI_SUCCESS) << C.Name;
    }
  }
  // Everything but the missing output pointer is valid here, so that alone causes the refusal.
  EXPECT_EQ(Bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Notify, &P, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F(EventsTest, NotificationsWaitForTheTplAndRunHighestFirstInSignalOrder) {
  EFI_EVENT Callback1 = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "callback-1");
  EFI_EVENT Callback2 = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "callback-2");
  EFI_EVENT Notify1 = Make(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, "notify-1");
  EFI_EVENT High = Make(EVT_NOTIFY_SIGNAL, TPL_HIGH_LEVEL, "high");

  // At application level a signal runs the notification before it returns.
  ASSERT_EQ(Bs()->SignalEvent(Callback1), EFI_SUCCESS);
  EXPECT_EQ(Obs.Names(), (std::vector<std::string>{"callback-1"}));
  EXPECT_EQ(Obs.Log[0].Tpl, TPL_CALLBACK);
  EXPECT_FALSE(Fw().events().IsSignaled(Callback1)) << "the state clears when the notification runs";
  Obs.Log.clear();

  // Level 16 holds back notifications at 16 and 8, while those at 31 still get through.
  EFI_TPL Old = Bs()->RaiseTPL(TPL_NOTIFY);
  EXPECT_EQ(Old, TPL_APPLICATION);
  Bs()->SignalEvent(Callback2);
  Bs()->SignalEvent(Callback1);
  Bs()->SignalEvent(Callback2);  // already queued: not queued twice
  Bs()->SignalEvent(Notify1);
  Bs()->SignalEvent(High);  // above the current level: runs at once
  EXPECT_EQ(Obs.Names(), (std::vector<std::string>{"high"}));
  // The signalled state lasts as long as the notification is queued; it clears when the
  // notification runs.
  EXPECT_TRUE(Fw().events().IsSignaled(Callback2));
  // Dropping to application level drains the queue before RestoreTPL returns: first level 16, then
  // level 8 in order of first signal, so callback-2 comes before callback-1.
  Bs()->RestoreTPL(Old);

  EXPECT_EQ(Obs.Names(), (std::vector<std::string>{"high", "notify-1", "callback-2", "callback-1"}));
  EXPECT_EQ(Obs.Log[1].Tpl, TPL_NOTIFY);
  EXPECT_EQ(Obs.Log[2].Tpl, TPL_CALLBACK);
  // Two signals while queued make one run.
  EXPECT_EQ(Fw().events().NotifyCount(Callback2), 1);
  EXPECT_EQ(Fw().events().CurrentTpl(), TPL_APPLICATION);
}

TEST_F(EventsTest, ANotificationThatSignalsItselfRunsAgainAfterItReturnsNotInside) {
  EFI_EVENT Event = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "self");
  // Two signals from inside plus the one from the test make three runs in all.
  ProbeOf(Event).SignalSelfTimes = 2;
  EFI_EVENT Higher = Make(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, "higher");
  EFI_EVENT Lower = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "lower");
  ProbeOf(Event).SignalAlso = Higher;
  ProbeOf(Higher).SignalAlso = Lower;

  // The first run queues self again, then higher preempts it and queues lower behind self. The
  // second run queues self behind lower, and higher's signal to lower changes nothing because
  // lower is already queued. So lower goes next, then the third self, which brings in higher and a
  // last lower.
  Bs()->SignalEvent(Event);
  EXPECT_EQ(ProbeOf(Event).MaxDepth, 1);
  EXPECT_EQ(Fw().events().NotifyCount(Event), 3);
  // A higher notification preempts the callback that signals it; a lower or
  // equal one waits its turn in FIFO order.
  EXPECT_EQ(Obs.Names(), (std::vector<std::string>{"self", "higher", "self", "higher", "lower", "self", "higher", "lower"}));
}

TEST_F(EventsTest, SignallingAGroupMemberSignalsEveryMemberAndClosedOnesLeave) {
  EFI_EVENT A = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "a", &kGroup);
  EFI_EVENT B = Make(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, "b", &kGroup);
  EFI_EVENT C = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "c", &kGroup);
  Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "outsider");
  EFI_EVENT ReadyToBoot = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "ready", &gEfiEventReadyToBootGuid);

  // All members are queued before any of them runs. That is why b, at the higher level, comes
  // first, and why a precedes c although c was the one signalled.
  Bs()->SignalEvent(C);
  EXPECT_EQ(Obs.Names(), (std::vector<std::string>{"b", "a", "c"}));
  Obs.Log.clear();

  ASSERT_EQ(Bs()->CloseEvent(A), EFI_SUCCESS);
  // Signals by GUID, with no member event at hand; a has left the group by being closed.
  Fw().events().SignalGroup(kGroup);
  EXPECT_EQ(Obs.Names(), (std::vector<std::string>{"b", "c"}));
  Obs.Log.clear();

  Fw().events().SignalGroup(gEfiEventReadyToBootGuid);
  EXPECT_EQ(Obs.Names(), (std::vector<std::string>{"ready"}));
  // A count of 1 shows that the two signals to kGroup did not reach this other group.
  EXPECT_EQ(Fw().events().NotifyCount(ReadyToBoot), 1);
  EXPECT_EQ(Fw().events().NotifyCount(B), 2);
}

TEST_F(EventsTest, TimersFireInTimeOrderInsideStallAtTheirTriggerTimes) {
  uint64_t Start = Now();
  EFI_EVENT Periodic = Make(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "periodic-20");
  EFI_EVENT Relative = Make(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "relative-30");
  ASSERT_EQ(Bs()->SetTimer(Periodic, TimerPeriodic, 20 * kMs), EFI_SUCCESS);
  ASSERT_EQ(Bs()->SetTimer(Relative, TimerRelative, 30 * kMs), EFI_SUCCESS);

  // One microsecond short of the 20 ms period, so nothing may fire yet.
  Bs()->Stall(19999);
  EXPECT_TRUE(Obs.Log.empty());
  Bs()->Stall(50001);  // to 70 ms
  // The periodic timer is due at 20, 40 and 60 ms, and its next time, 80, lies past the end of the
  // stall. The one-shot fits in between at 30.
  ASSERT_EQ(Obs.Names(), (std::vector<std::string>{"periodic-20", "relative-30", "periodic-20", "periodic-20"}));
  // Notifications must see the clock at their own trigger time, not at the end of the stall that
  // delivers them.
  EXPECT_EQ(Obs.Log[0].Now - Start, 20 * kMs);
  EXPECT_EQ(Obs.Log[1].Now - Start, 30 * kMs);
  EXPECT_EQ(Obs.Log[2].Now - Start, 40 * kMs);
  EXPECT_EQ(Obs.Log[3].Now - Start, 60 * kMs);
  EXPECT_EQ(Now() - Start, 70 * kMs);

  // A long stall fires the periodic timer once per period; the one-shot
  // timer stays quiet.
  Obs.Log.clear();
  Bs()->Stall(1000000);  // 1 s
  // The stall runs from 70 to 1070 ms, so the timer fires at 80, 100 and so on up to 1060, which
  // makes 50 times.
  EXPECT_EQ(Obs.Log.size(), 50u);
  EXPECT_EQ(Fw().events().NotifyCount(Relative), 1);

  // Cancelling leaves the event open but disarms it, so five further periods pass in silence.
  ASSERT_EQ(Bs()->SetTimer(Periodic, TimerCancel, 0), EFI_SUCCESS);
  Obs.Log.clear();
  Bs()->Stall(100000);
  EXPECT_TRUE(Obs.Log.empty());
}

TEST_F(EventsTest, SetTimerTakesZeroAsTheNextTickAndRefusesNonTimers) {
  EFI_EVENT Timer = Make(EVT_TIMER, 0, "timer");
  EFI_EVENT NotTimer = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "not-a-timer");
  uint64_t Start = Now();
  ASSERT_EQ(Bs()->SetTimer(Timer, TimerRelative, 0), EFI_SUCCESS);
  auto Info = Fw().events().List();
  for (const auto &I : Info) {
    if (I.Event == Timer) {
      EXPECT_TRUE(I.TimerArmed);
      // A delay of zero is not due at once: the trigger lies one full timer tick ahead.
      EXPECT_EQ(I.TriggerTime, Start + host::kTimerTick);
    }
  }
  // Advance counts in clock units. Stopping one unit early and then adding it pins the trigger to
  // the exact unit.
  Fw().events().Advance(host::kTimerTick - 1);
  EXPECT_FALSE(Fw().events().IsSignaled(Timer));
  Fw().events().Advance(1);
  // The timer has no notification, so its state stays signalled and can be read here.
  EXPECT_TRUE(Fw().events().IsSignaled(Timer));

  // This event lacks EVT_TIMER, and that alone makes it unfit for SetTimer.
  EXPECT_EQ(Bs()->SetTimer(NotTimer, TimerRelative, 10), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->SetTimer(nullptr, TimerRelative, 10), EFI_INVALID_PARAMETER);
}

TEST_F(EventsTest, TriggerTimesNearTheEndOfTimeSaturateInsteadOfWrapping) {
  EFI_EVENT Far = Make(EVT_TIMER, 0, "far");
  EFI_EVENT Huge = Make(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "huge-period");
  // The clock has to be past zero, otherwise adding UINT64_MAX to it would not overflow.
  Bs()->Stall(1000);
  ASSERT_EQ(Bs()->SetTimer(Far, TimerRelative, UINT64_MAX), EFI_SUCCESS);
  // The first trigger, at now plus 2^63, still fits in 64 bits; the next one, another 2^63 later,
  // does not.
  ASSERT_EQ(Bs()->SetTimer(Huge, TimerPeriodic, 1ULL << 63), EFI_SUCCESS);
  // A wrapped trigger for Far would be now minus 1, already in the past, and would fire during
  // these ten seconds.
  Bs()->Stall(10000000);
  EXPECT_FALSE(Fw().events().IsSignaled(Far));
  EXPECT_TRUE(Obs.Log.empty());
  for (const auto &I : Fw().events().List()) {
    if (I.Event == Far) {
      EXPECT_EQ(I.TriggerTime, UINT64_MAX);
    }
  }
  // To the end of time: the periodic timer fires once and cannot re-arm.
  Fw().events().Advance(UINT64_MAX);
  // The step is larger than the time that is left, so the clock has to saturate as well.
  EXPECT_EQ(Now(), UINT64_MAX);
  EXPECT_EQ(Fw().events().NotifyCount(Huge), 1);
  EXPECT_TRUE(Fw().events().IsSignaled(Far));
}

TEST_F(EventsTest, CheckEventFollowsTheEventKind) {
  EFI_EVENT Signal = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "signal");
  EFI_EVENT Plain = Make(0, 0, "plain");
  EFI_EVENT Wait = Make(EVT_NOTIFY_WAIT, TPL_CALLBACK, "wait");
  EFI_EVENT WaitSelf = Make(EVT_NOTIFY_WAIT, TPL_CALLBACK, "wait-self");
  ProbeOf(WaitSelf).SignalWaitEvent = true;

  // A notify-signal event cannot be polled, whatever its state.
  EXPECT_EQ(Bs()->CheckEvent(Signal), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->CheckEvent(Plain), EFI_NOT_READY);
  Bs()->SignalEvent(Plain);
  EXPECT_EQ(Bs()->CheckEvent(Plain), EFI_SUCCESS);
  EXPECT_EQ(Bs()->CheckEvent(Plain), EFI_NOT_READY) << "a successful check clears the state";

  // A notify-wait event's notification runs on each check that finds it
  // unsignalled; one that signals the event makes the check succeed.
  EXPECT_EQ(Bs()->CheckEvent(Wait), EFI_NOT_READY);
  EXPECT_EQ(Bs()->CheckEvent(Wait), EFI_NOT_READY);
  // Both checks found the event unsignalled, so each one ran the notification once.
  EXPECT_EQ(Fw().events().NotifyCount(Wait), 2);
  // The notification signals its own event during the check, and the check looks at the state
  // again after it ran.
  EXPECT_EQ(Bs()->CheckEvent(WaitSelf), EFI_SUCCESS);

  // Raised to the notification's level, it is not run (it waits in the
  // queue until the level drops).
  EFI_TPL Old = Bs()->RaiseTPL(TPL_CALLBACK);
  // At level 8 the level 8 notification cannot run, so the count stays at 2 until RestoreTPL
  // releases it and makes it 3.
  EXPECT_EQ(Bs()->CheckEvent(Wait), EFI_NOT_READY);
  EXPECT_EQ(Fw().events().NotifyCount(Wait), 2);
  Bs()->RestoreTPL(Old);
  EXPECT_EQ(Fw().events().NotifyCount(Wait), 3);

  // Every check lets the poll step pass, so polling loops make progress.
  uint64_t Before = Now();
  Bs()->CheckEvent(Plain);
  EXPECT_EQ(Now() - Before, Fw().clock().PollStep());
}

TEST_F(EventsTest, WaitForEventMovesTimeToTheTimerAndAnswersTheFirstSignalled) {
  EFI_EVENT Key = Make(0, 0, "key");
  EFI_EVENT Timeout = Make(EVT_TIMER, 0, "timeout");
  EFI_EVENT Ticker = Make(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "ticker");
  ASSERT_EQ(Bs()->SetTimer(Timeout, TimerRelative, 250 * kMs), EFI_SUCCESS);
  ASSERT_EQ(Bs()->SetTimer(Ticker, TimerPeriodic, 100 * kMs), EFI_SUCCESS);
  uint64_t Start = Now();

  EFI_EVENT List[] = {Key, Timeout};
  // A value outside the list, so that an index written by the call can be told from one left
  // alone.
  UINTN Index = 99;
  ASSERT_EQ(Bs()->WaitForEvent(2, List, &Index), EFI_SUCCESS);
  EXPECT_EQ(Index, 1u);
  // Nothing but the wait moves the clock here, and it must land exactly on the timer's trigger.
  EXPECT_EQ(Now() - Start, 250 * kMs);
  // The ticker was due at 100 and 200 ms; 300 lies past the end of the wait.
  EXPECT_EQ(Fw().events().NotifyCount(Ticker), 2) << "timers due on the way fired";

  // Both signalled: the first in the list wins, the other stays signalled.
  Bs()->SignalEvent(Key);
  Bs()->SignalEvent(Timeout);
  ASSERT_EQ(Bs()->WaitForEvent(2, List, &Index), EFI_SUCCESS);
  EXPECT_EQ(Index, 0u);
  // The wait clears the event it answers with and no other, so a later wait could still pick up
  // the timeout.
  EXPECT_TRUE(Fw().events().IsSignaled(Timeout));
}

TEST_F(EventsTest, WaitForEventRefusesRaisedTplAndNotifySignalEvents) {
  EFI_EVENT Plain = Make(0, 0, "plain");
  EFI_EVENT Signal = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "signal");
  EFI_EVENT List[] = {Plain, Signal};
  UINTN Index = 99;
  // The plain event comes first and is not signalled, so the call goes on to the second entry and
  // reports its index as the one it cannot wait for.
  EXPECT_EQ(Bs()->WaitForEvent(2, List, &Index), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Index, 1u);
  EXPECT_EQ(Bs()->WaitForEvent(0, List, &Index), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->WaitForEvent(1, List, nullptr), EFI_INVALID_PARAMETER);

  // Signalled beforehand, so the refusal below can come only from the raised level. The success
  // after RestoreTPL shows that the refused call did not use up the signal.
  Bs()->SignalEvent(Plain);
  EFI_TPL Old = Bs()->RaiseTPL(TPL_CALLBACK);
  EXPECT_EQ(Bs()->WaitForEvent(1, List, &Index), EFI_UNSUPPORTED);
  Bs()->RestoreTPL(Old);
  EXPECT_EQ(Bs()->WaitForEvent(1, List, &Index), EFI_SUCCESS);
}

TEST_F(EventsTest, WaitForEventUsesTheIdleHookWhenNoTimerIsArmed) {
  EFI_EVENT Input = Make(0, 0, "input");
  int Calls = 0;
  // The wait calls the hook once per pass, and the fifth call supplies the signal that ends it.
  // Answering true keeps the wait going; with no timer armed, false would abort it.
  Fw().events().SetIdleHook([&] {
    if (++Calls == 5) {
      Bs()->SignalEvent(Input);
    }
    return true;
  });
  uint64_t Start = Now();
  UINTN Index = 99;
  ASSERT_EQ(Bs()->WaitForEvent(1, &Input, &Index), EFI_SUCCESS);
  EXPECT_EQ(Calls, 5);
  // Each pass of the wait costs one poll step, so five calls take five steps.
  EXPECT_EQ(Now() - Start, 5 * Fw().clock().PollStep());
  // The hook refers to locals of this test and must be gone before they are.
  Fw().events().SetIdleHook(nullptr);
}

using EventsDeathTest = EventsTest;

// The suite name ends in DeathTest, which makes googletest run these tests ahead of the others.
// The alias keeps the EventsTest fixture.
TEST_F(EventsDeathTest, AWaitThatCanNeverEndAbortsWithADescription) {
  EFI_EVENT Never = Make(0, 0, "never");
  // The statement runs in a child process, so the abort leaves this process and its firmware
  // intact for the second check. No hook is set here and no timer is armed.
  EXPECT_DEATH(
      {
        UINTN Index;
        Bs()->WaitForEvent(1, &Never, &Index);
      },
      "timers armed: 0");
  // A hook that answers false, again with no timer armed, must end the wait in the same way.
  Fw().events().SetIdleHook([] { return false; });
  EXPECT_DEATH(
      {
        UINTN Index;
        Bs()->WaitForEvent(1, &Never, &Index);
      },
      "can never return");
}

TEST_F(EventsDeathTest, TplMovedTheWrongWayIsACallerFault) {
  // The message carries the numeric levels, 8 for callback and 16 for notify. The parentheses are
  // escaped because the expected text is a regular expression.
  EXPECT_DEATH(
      {
        Bs()->RaiseTPL(TPL_NOTIFY);
        Bs()->RaiseTPL(TPL_CALLBACK);
      },
      "RaiseTPL\\(8\\) called at TPL 16");
  // The level is still 4 here, since the raise above happened in the child process.
  EXPECT_DEATH(Bs()->RestoreTPL(TPL_CALLBACK), "RestoreTPL\\(8\\) called at TPL 4");
}

TEST_F(EventsTest, CloseEventRemovesTimersAndPendingNotifications) {
  EFI_EVENT Pending = Make(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "pending");
  EFI_EVENT Timer = Make(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "timer");
  EFI_EVENT OneShot = Make(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, "closes-itself");
  ProbeOf(OneShot).CloseSelf = true;
  // Taken with all three events open; each of them is closed further down, one by its own
  // notification, hence the minus 3.
  size_t Open = Fw().events().OpenCount();
  ASSERT_EQ(Bs()->SetTimer(Timer, TimerPeriodic, kMs), EFI_SUCCESS);
  ASSERT_EQ(Bs()->SetTimer(OneShot, TimerPeriodic, kMs), EFI_SUCCESS);

  // The raised level keeps the notification in the queue, so closing has to remove it from there.
  // If it stayed queued, RestoreTPL would run it.
  EFI_TPL Old = Bs()->RaiseTPL(TPL_CALLBACK);
  Bs()->SignalEvent(Pending);
  EXPECT_EQ(Bs()->CloseEvent(Pending), EFI_SUCCESS);
  Bs()->RestoreTPL(Old);
  EXPECT_EQ(Bs()->CloseEvent(Timer), EFI_SUCCESS);
  // Ten periods of 1 ms pass, yet closes-itself appears once: its first notification closes the
  // event, and the periodic timer goes with it.
  Bs()->Stall(10000);
  EXPECT_EQ(Obs.Names(), (std::vector<std::string>{"closes-itself"}));
  EXPECT_EQ(Fw().events().OpenCount(), Open - 3);

  // Once closed, a handle is refused by CloseEvent and SignalEvent alike.
  EXPECT_EQ(Bs()->CloseEvent(Pending), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->CloseEvent(nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Bs()->SignalEvent(Timer), EFI_INVALID_PARAMETER);
  EXPECT_FALSE(Fw().events().IsValid(OneShot));
}

TEST_F(EventsTest, RunUntilStopsWhenDoneOrAtTheLimit) {
  EFI_EVENT Timer = Make(EVT_TIMER, 0, "timer");
  ASSERT_EQ(Bs()->SetTimer(Timer, TimerRelative, 35 * kMs), EFI_SUCCESS);
  uint64_t Start = Now();
  // The condition is tested once per poll step, so the run may overshoot the 35 ms by less than
  // one step.
  EXPECT_TRUE(Fw().events().RunUntil([&] { return Fw().events().IsSignaled(Timer); }, 100 * kMs));
  EXPECT_GE(Now() - Start, 35 * kMs);
  EXPECT_LT(Now() - Start, 35 * kMs + Fw().clock().PollStep());
  Start = Now();
  // This condition is never met, so the limit ends the run, and it has to stop exactly there, at
  // 70003 units, without rounding up to a whole step.
  EXPECT_FALSE(Fw().events().RunUntil([] { return false; }, 7 * kMs + 3));
  EXPECT_EQ(Now() - Start, 7 * kMs + 3);
}

TEST_F(EventsTest, MonotonicCountAndWatchdogAreKept) {
  UINT64 First = 0;
  UINT64 Second = 0;
  ASSERT_EQ(Bs()->GetNextMonotonicCount(&First), EFI_SUCCESS);
  ASSERT_EQ(Bs()->GetNextMonotonicCount(&Second), EFI_SUCCESS);
  // The counter moves by exactly one per call, with nothing else using it in between.
  EXPECT_EQ(Second, First + 1);
  EXPECT_EQ(Bs()->GetNextMonotonicCount(nullptr), EFI_INVALID_PARAMETER);

  EXPECT_EQ(Bs()->SetWatchdogTimer(300, 0x10000, 0, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Bs()->SetWatchdogTimer(0, 0, 0, nullptr), EFI_SUCCESS);
  // Both calls count, the disabling one too, and the timeout kept is that of the last call.
  EXPECT_EQ(Fw().events().WatchdogCalls(), 2);
  EXPECT_EQ(Fw().events().WatchdogTimeout(), 0u);
}

TEST_F(EventsTest, ExitBootServicesSignalsItsGroup) {
  EFI_EVENT ByType = Make(EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_CALLBACK, "by-type");
  EFI_EVENT ByGroup = Make(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, "by-group", &gEfiEventExitBootServicesGuid);
  UINTN Size = 0;
  UINTN Key = 0;
  UINTN DescriptorSize = 0;
  UINT32 Version = 0;
  // The first call has no buffer and serves to learn the size. The vector then comes from the
  // host's heap and not from AllocatePool, so allocating it does not change the memory map that
  // Key stands for.
  Bs()->GetMemoryMap(&Size, nullptr, &Key, &DescriptorSize, &Version);
  std::vector<uint8_t> Map(Size);
  ASSERT_EQ(Bs()->GetMemoryMap(&Size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR *>(Map.data()), &Key,
                               &DescriptorSize, &Version),
            EFI_SUCCESS);
  ASSERT_EQ(Bs()->ExitBootServices(nullptr, Key), EFI_SUCCESS);
  // One exit reaches both ways of joining the group. The higher level decides the order, although
  // by-group was created second.
  EXPECT_EQ(Obs.Names(), (std::vector<std::string>{"by-group", "by-type"}));
  EXPECT_EQ(Fw().events().NotifyCount(ByType), 1);
  EXPECT_EQ(Fw().events().NotifyCount(ByGroup), 1);
}

// With RealTime set, simulated time also takes wall time, so this suite really sleeps.
class RealTimeEventsTest : public PlatformTest {
 protected:
  host::FirmwareOptions PlatformOptions() override {
    host::FirmwareOptions Options;
    Options.RealTime = true;
    return Options;
  }
};

TEST_F(RealTimeEventsTest, StallAndWaitTakeWallTimeToo) {
  auto Start = std::chrono::steady_clock::now();
  Bs()->Stall(20000);
  // Only a lower bound is checked, because a busy host may take longer.
  EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(20));

  EFI_EVENT Timer = nullptr;
  ASSERT_EQ(Bs()->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &Timer), EFI_SUCCESS);
  ASSERT_EQ(Bs()->SetTimer(Timer, TimerRelative, 30 * kMs), EFI_SUCCESS);
  int Idle = 0;
  Fw().events().SetIdleHook([&] {
    Idle++;
    // With a timer armed, false does not abort the wait, unlike in the death test.
    return false;
  });
  Start = std::chrono::steady_clock::now();
  UINTN Index = 9;
  ASSERT_EQ(Bs()->WaitForEvent(1, &Timer, &Index), EFI_SUCCESS);
  EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(30));
  // Three or more calls within 30 ms mean that the wait sleeps in slices instead of once for the
  // whole time.
  EXPECT_GE(Idle, 3) << "the idle hook runs between sleeps";
  Fw().events().SetIdleHook(nullptr);
  // This event was not made through the EventsTest fixture, so the test closes it itself.
  Bs()->CloseEvent(Timer);
}

}  // namespace
