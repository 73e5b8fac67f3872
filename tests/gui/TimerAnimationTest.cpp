// The millisecond clock, the timer service and the animation manager, on the
// platform's virtual clock.
#include <cstdio>

#include "gui/anim/Animation.h"
#include "gui/anim/TimerService.h"
#include "host/hw/Hardware.h"
#include "tests/gui/ToolkitTest.h"

namespace gui_tests {
namespace {

// Moves a virtual clock by hand and checks what the tick conversion, the timer service and the
// animation manager make of it. Timer tests call OnTick directly or let the application's periodic
// clients catch up, and read the recorded calls. The animation tests start slots, set the clock to
// a time within the pass and tick the manager, then compare the listener's log, in which the order
// of calls matters as much as the progress values.
class TimerAnimationTest : public ToolkitTest {};

TEST_F(TimerAnimationTest, MillisecondsAgreeWithAWideReference) {
  const UINT64 Frequencies[] = {1000000000ull, 2999999000ull, 3000000000ull, 5000000000ull};
  const UINT64 Ticks[] = {0, 1, 999999999, 3000000000ull, 5000000001ull, 123456789012345ull, ~0ull - 7, ~0ull};
  for (UINT64 Frequency : Frequencies) {
    Fw().hardware().SetTscFrequency(Frequency);
    // Drops the measured frequency, so that GetTscFrequency measures the one just set. The four
    // values are whole multiples of 1000, so a count over one millisecond scales back to them
    // exactly.
    ResetTscFrequency();
    ASSERT_EQ(GetTscFrequency(), Frequency) << "measured across a 1 ms stall";
    for (UINT64 Value : Ticks) {
      // Takes each value, the start of its second and the last tick of that second, where a
      // rounding slip would show. Near the top of the range the last one wraps around to a small
      // number, which is still a valid input as Expected is worked out from the wrapped T.
      for (UINT64 T : {Value, Value - Value % Frequency, Value - Value % Frequency + Frequency - 1}) {
        // T * 1000 does not fit 64 bits for the large values, hence the wider type.
        unsigned __int128 Expected = (unsigned __int128)T * 1000 / Frequency;
        UINT64 Got = TicksToMilliseconds(T);
        // The scaled remainder may lose less than a millisecond.
        EXPECT_LE((unsigned __int128)Got, Expected) << T << " at " << Frequency;
        EXPECT_GE((unsigned __int128)Got + 1, Expected) << T << " at " << Frequency;
      }
    }
  }
  ResetTscFrequency();
}

class CTimerLog : public CTimerClient {
 public:
  VOID OnTimerTick() override { Ticks++; }
  int Ticks = 0;
};

TEST_F(TimerAnimationTest, WidgetTimersFireEveryPeriodTicksAndCallbackIdsNameTheirTable) {
  CallLog Log;
  CWidget *Page = CRecordingControl::Make(nullptr, "page", &Log);
  CTimerService *Timers = CTimerService::GetInstance();
  ASSERT_EQ(Timers->PeriodicIndex, 0);
  // Returns the entry's index in the widget table. The last argument is the id the widget gets
  // back, seen in the log as "timer0".
  UINT32 PageTimer = Timers->AddWidgetTimer(Page, 10, 0);
  EXPECT_EQ(PageTimer, 0u);
  Timers->AddWidgetTimer(Page, 0, 5);  // never fires
  CTimerLog Client;
  UINT32 Callback = Timers->AddCallbackTimer(&Client, 3);
  // Callback timers carry the top bit over their own index, so StopTimer can tell which table an
  // id belongs to.
  EXPECT_EQ(Callback, 0x80000000u);
  for (int Tick = 1; Tick <= 9; Tick++) Timers->OnTick();
  EXPECT_TRUE(Log.empty());
  // A period of 3 fires on ticks 3, 6 and 9; by tick 20 it has fired six times.
  EXPECT_EQ(Client.Ticks, 3);
  Timers->OnTick();
  EXPECT_EQ(Joined(Log), "page.timer0") << "the tenth tick";
  for (int Tick = 11; Tick <= 20; Tick++) Timers->OnTick();
  EXPECT_EQ(Log.size(), 2u);
  Timers->StopTimer(Callback);
  Timers->StopTimer(PageTimer);
  for (int Tick = 0; Tick < 30; Tick++) Timers->OnTick();
  EXPECT_EQ(Log.size(), 2u);
  EXPECT_EQ(Client.Ticks, 6);
  // Stopping the callback gave its entry back, so the numbering starts at 0 again. The table can
  // be filled completely although a widget timer is still registered, as the two kinds do not
  // share entries.
  for (int Index = 0; Index < TIMER_SERVICE_ENTRIES; Index++) {
    EXPECT_EQ(Timers->AddCallbackTimer(&Client, 1), 0x80000000u + Index);
  }
  EXPECT_EQ(Timers->AddCallbackTimer(&Client, 1), TIMER_ID_NONE);
  Page->Release();
}

TEST_F(TimerAnimationTest, TheServiceTicksEvery100MsThroughTheApplication) {
  CallLog Log;
  CWidget *Page = CRecordingControl::Make(nullptr, "page", &Log);
  CTimerService::GetInstance()->AddWidgetTimer(Page, 2, 9);
  // 250 ms hold two whole periods of 100, enough for one firing of a timer with period 2.
  AdvanceMs(250);
  App()->RunPeriodicClients();
  EXPECT_EQ(Joined(Log), "page.timer9") << "two ticks caught up in one turn";
  Page->Release();
}

// Logs the listener calls of a slot with its progress.
class CSlotLog : public CAnimationListener {
 public:
  VOID OnStarted(ANIMATION_SLOT *Slot) override { Log.push_back("start"); }
  VOID OnFinished(ANIMATION_SLOT *Slot) override { Log.push_back("finish"); }
  VOID OnRestarted(ANIMATION_SLOT *Slot) override { Log.push_back("restart"); }
  VOID OnProgress(ANIMATION_SLOT *Slot) override {
    char Text[32];
    // Three significant digits keep the log short: 0.25, 0.5, and a plain 1 at the end.
    std::snprintf(Text, sizeof(Text), "%.3g", Slot->Progress);
    Log.push_back(Text);
  }
  VOID OnKeyframe(ANIMATION_SLOT *Slot, UINT32 Index) override { Log.push_back("key" + std::to_string(Index)); }
  CallLog Log;
};

class AnimationTest : public TimerAnimationTest {
 protected:
  // InitAnimationSlot comes first because it resets the fields set after it.
  void Start(UINT32 Duration) {
    InitAnimationSlot(&Slot);
    Slot.Duration = Duration;
    Slot.Listener = &Listener;
    StartAnimation(&Slot);
  }
  // Ms counts from the start of the current pass, not from the last tick, and a restart moves
  // Slot.Start. The time asked for must not lie before the present clock, as the difference is
  // unsigned.
  void TickAt(UINT64 Ms) {
    AdvanceMs(Slot.Start + Ms - GuiClockMs());
    CAnimationManager::GetInstance()->OnTick();
  }
  void TearDown() override {
    // The slot lives inside the fixture, so it is taken from the manager before the fixture goes
    // away.
    ReleaseAnimationSlot(&Slot);
    TimerAnimationTest::TearDown();
  }
  ANIMATION_SLOT Slot;
  CSlotLog Listener;
};

TEST_F(AnimationTest, ProgressRunsOverTheDurationAndReversedRunsBack) {
  Start(400);
  EXPECT_EQ(Slot.ManagerIndex, 0);
  EXPECT_EQ(App()->AnimationRequest, 1);
  TickAt(200);
  TickAt(400);
  EXPECT_EQ(Joined(Listener.Log), "start 0.5 1 finish");
  EXPECT_EQ(Slot.Running, 0);
  EXPECT_EQ(CAnimationManager::GetInstance()->FrameRequested, 0) << "no frames after the last slot ended";
  Listener.Log.clear();
  InitAnimationSlot(&Slot);
  Slot.Duration = 400;
  Slot.Reversed = 1;
  Slot.Listener = &Listener;
  StartAnimation(&Slot);
  // Reversed progress is one minus the elapsed share: 1 - 100 / 400 = 0.75. The tick at 450 is
  // past the end and is held at 0.
  TickAt(100);
  TickAt(200);
  TickAt(450);
  EXPECT_EQ(Joined(Listener.Log), "start 0.75 0.5 0 finish") << "a reversed pass ends at its start value";
}

TEST_F(AnimationTest, PingPongFlipsAndRepeatRestartsSilently) {
  Start(100);
  Slot.PingPong = 1;
  TickAt(100);
  EXPECT_EQ(Joined(Listener.Log), "start 1 finish restart");
  EXPECT_EQ(Slot.Reversed, 1u);
  EXPECT_EQ(Slot.Running, 1);
  Listener.Log.clear();
  // The pass has begun anew and runs backwards, so 25 of 100 ms give 0.75.
  TickAt(25);
  EXPECT_EQ(Joined(Listener.Log), "0.75");
  Slot.PingPong = 0;
  Slot.Reversed = 0;
  Slot.Repeat = 1;
  Listener.Log.clear();
  // Repeat ends a pass with "finish" but without "restart"; the next tick is then measured from
  // the new start, 50 / 100 = 0.5.
  TickAt(100);
  TickAt(50);
  EXPECT_EQ(Joined(Listener.Log), "1 finish 0.5");
  EXPECT_EQ(CAnimationManager::GetInstance()->FrameRequested, 1);
}

TEST_F(AnimationTest, APauseDoesNotCount) {
  Start(400);
  TickAt(100);
  Slot.Running = 0;
  CAnimationManager::GetInstance()->OnTick();  // the manager sees the pause now
  // If the pause counted, 400 of 400 ms would have gone by and the log would show 1 and "finish".
  AdvanceMs(300);
  Slot.Running = 1;
  CAnimationManager::GetInstance()->OnTick();
  EXPECT_EQ(Joined(Listener.Log), "start 0.25 0.25") << "it goes on where it stopped";
}

TEST_F(AnimationTest, DelayAndZeroDurationAreSafe) {
  InitAnimationSlot(&Slot);
  Slot.Duration = 100;
  Slot.Delay = 50;
  Slot.Listener = &Listener;
  StartAnimation(&Slot);
  TickAt(20);
  // The delay is taken off the time since the start: (100 - 50) / 100 = 0.5.
  TickAt(100);
  EXPECT_EQ(Joined(Listener.Log), "start 0 0.5") << "inside the delay the start value";
  Listener.Log.clear();
  Start(0);
  // With no duration the first tick goes straight to 1 and ends the slot.
  TickAt(0);
  EXPECT_EQ(Joined(Listener.Log), "start 1 finish");
}

TEST_F(AnimationTest, KeyframesFireOnceOnReachingTheirTime) {
  Start(400);
  // The keyframe is passed between the ticks at 100 and 160, so it is reported at 160, ahead of
  // that tick's progress, and not again at 200.
  Slot.Keyframes[2] = 150;
  TickAt(100);
  TickAt(160);
  TickAt(200);
  EXPECT_EQ(Joined(Listener.Log), "start 0.25 key2 0.4 0.5");
}

TEST_F(AnimationTest, ARestartKeepsTheEntryAndAFullTableIsReported) {
  Start(400);
  TickAt(200);
  StartAnimation(&Slot);
  EXPECT_EQ(Slot.ManagerIndex, 0);
  EXPECT_EQ(Slot.Start, GuiClockMs());
  // Sized once and never grown, so the addresses given to the manager stay good. The fixture's
  // slot has entry 0 and the others take 1 onwards, which leaves none for the last: its index is
  // -1.
  std::vector<ANIMATION_SLOT> Others(ANIMATION_MANAGER_ENTRIES);
  for (ANIMATION_SLOT &Other : Others) {
    InitAnimationSlot(&Other);
    StartAnimation(&Other);
  }
  EXPECT_EQ(Others[ANIMATION_MANAGER_ENTRIES - 2].ManagerIndex, ANIMATION_MANAGER_ENTRIES - 1);
  EXPECT_EQ(Others.back().ManagerIndex, -1);
  for (ANIMATION_SLOT &Other : Others) ReleaseAnimationSlot(&Other);
}

// A client animation that frees itself when it finishes.
class CSelfEnding : public CAnimationClient {
 public:
  VOID OnAnimationStep(UINT32 Id, double Progress) override { Steps.push_back(Progress); }
  // Destroys the animation from within its own end call, so the manager must not touch the slot
  // after making that call.
  VOID OnAnimationEnd(UINT32 Id) override {
    Animation->Destroy();
    Animation = nullptr;
  }
  CClientAnimation *Animation = nullptr;
  std::vector<double> Steps;
};

TEST_F(AnimationTest, AClientAnimationEasesAndMayEndItselfWhenFinished) {
  CSelfEnding Client;
  Client.Animation = CClientAnimation::Create(&Client, 0, 100);
  Client.Animation->Easing = EaseInCubic;
  StartAnimation(&Client.Animation->Slot);
  UINT64 Begin = GuiClockMs();
  AdvanceMs(50);
  CAnimationManager::GetInstance()->OnTick();
  AdvanceMs(Begin + 100 - GuiClockMs());
  CAnimationManager::GetInstance()->OnTick();
  ASSERT_EQ(Client.Steps.size(), 2u);
  // The client is given the eased value: 0.5 cubed is 0.125.
  EXPECT_DOUBLE_EQ(Client.Steps[0], 0.125);
  EXPECT_DOUBLE_EQ(Client.Steps[1], 1.0);
  EXPECT_EQ(Client.Animation, nullptr);
  CAnimationManager::GetInstance()->OnTick();  // the freed slot left its entry
  // The easing functions take a slot and not a number; this one is never started and merely
  // carries the progress.
  ANIMATION_SLOT Probe;
  InitAnimationSlot(&Probe);
  Probe.Progress = 0.5;
  EXPECT_DOUBLE_EQ(EaseOutQuad(&Probe), 0.75);
  EXPECT_DOUBLE_EQ(EaseLinear(&Probe), 0.5);
}

}  // namespace
}  // namespace gui_tests
