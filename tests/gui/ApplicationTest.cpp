// The GUI application: key intake from both key sources, the pointer
// button state machine, periodic catch-up, the order of a loop turn, the
// modal loop and the reset of the pointer listeners.
#include "engine/post/PostKeys.h"
#include "gui/app/GuiStatus.h"
#include "host/statuscode/StatusCodes.h"
#include "tests/gui/ToolkitTest.h"

namespace gui_tests {
namespace {

// A key listener that logs the actions it gets.
class CActionLog : public CKeyListener {
 public:
  VOID DispatchKey(UINT32 Action) override { Actions.push_back(Action); }
  std::vector<UINT32> Actions;
};

class ApplicationTest : public ToolkitTest {};

// With the key-code input taken away, PollKeys has to fall back on the extended text input. The
// options start from the base fixture's, so the rest of the platform stays the same.
class FallbackKeysTest : public ToolkitTest {
 protected:
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options = ToolkitTest::DeviceOptions();
    Options.KeyCodeInput = false;
    return Options;
  }
};

// Both the key-code input and the extended text input are missing here, which leaves PollKeys the
// simple text input as its source.
class SimpleKeysTest : public ToolkitTest {
 protected:
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options = ToolkitTest::DeviceOptions();
    Options.KeyCodeInput = false;
    Options.TextInputEx = false;
    return Options;
  }
};

TEST_F(SimpleKeysTest, AConsoleWithOnlyTheSimpleInputStillDrivesTheGui) {
  CActionLog Log;
  App()->AddKeyListener(&Log);
  Fw().console().Input().Press(host::KeyStroke::Esc());
  // PollKeys gives 0 when a key reached the listeners and -1 when there was none to pass on; the
  // tests below count on both.
  EXPECT_EQ(App()->PollKeys(), 0);
  EXPECT_EQ(Log.Actions, std::vector<UINT32>{NavExit});
}

TEST_F(ApplicationTest, KeyCodeInputTakesOneKeyAndDropsTheKeysQueuedBehindIt) {
  CActionLog Log;
  ASSERT_TRUE(App()->HasKeyCodeInput());
  App()->AddKeyListener(&Log);
  host::KeyInput &Keys = Fw().console().Input();
  Keys.Press(host::KeyStroke::Scan(SCAN_DOWN));
  Keys.Press(host::KeyStroke::Scan(SCAN_UP));
  Keys.Press(host::KeyStroke::Esc());
  EXPECT_EQ(App()->PollKeys(), 0);
  EXPECT_EQ(Log.Actions, std::vector<UINT32>{NavDown});
  EXPECT_EQ(Keys.Pending(), 0u) << "the two keys behind the first are read and dropped";
  EXPECT_EQ(App()->PollKeys(), -1);
}

TEST_F(ApplicationTest, AnExposedToggleRecordIsNoKey) {
  CActionLog Log;
  App()->AddKeyListener(&Log);
  Fw().console().Input().Press(host::KeyStroke::Bare(0, EFI_CAPS_LOCK_ACTIVE));
  EXPECT_EQ(App()->PollKeys(), -1);
  EXPECT_TRUE(Log.Actions.empty());
}

TEST_F(FallbackKeysTest, TheExtendedInputLeavesQueuedKeysForLaterTurns) {
  CActionLog Log;
  ASSERT_FALSE(App()->HasKeyCodeInput());
  App()->AddKeyListener(&Log);
  host::KeyInput &Keys = Fw().console().Input();
  Keys.Press(host::KeyStroke::Scan(SCAN_DOWN));
  Keys.Press(host::KeyStroke::Scan(SCAN_UP));
  // Unlike the key-code path, one poll here reads one record: Down is delivered and Up stays
  // queued. The two keys need two polls, and the third gives -1.
  EXPECT_EQ(App()->PollKeys(), 0);
  EXPECT_EQ(Keys.Pending(), 1u);
  EXPECT_EQ(App()->PollKeys(), 0);
  EXPECT_EQ(App()->PollKeys(), -1);
  EXPECT_EQ(Log.Actions, (std::vector<UINT32>{NavDown, NavUp}));
}

// Each row scripts pointer steps, one per poll, and names the listener calls
// they give and the buttons held afterwards.
struct PointerCase {
  const char *Name;
  // The coordinates count for 'm' alone. A button step carries {0, 0}, yet its call reports the
  // last moved position, as in p.ldown(5,6) after a move to 5,6.
  std::vector<std::pair<char, std::pair<int, int>>> Steps;  // 'm' move, 'L'/'l' left down/up, 'R'/'r', 'T'/'t'
  const char *Calls;
  UINT8 Left, Right, Third;
};

TEST_F(ApplicationTest, PointerButtonStates) {
  // The rows differ in what follows a release. With no other button down, p.lup is followed by a
  // p.move at the same point; with the right button still held, p.lup comes alone.
  const PointerCase Cases[] = {
      {"press then hold", {{'m', {5, 6}}, {'L', {0, 0}}, {'m', {7, 6}}}, "p.move(5,6) p.ldown(5,6) p.move(7,6)", 1, 0, 0},
      {"press and release", {{'m', {5, 6}}, {'L', {0, 0}}, {'l', {0, 0}}}, "p.move(5,6) p.ldown(5,6) p.lup(5,6) p.move(5,6)",
       0, 0, 0},
      {"right while left held", {{'m', {3, 3}}, {'L', {0, 0}}, {'R', {0, 0}}, {'l', {0, 0}}},
       "p.move(3,3) p.ldown(3,3) p.rdown(3,3) p.lup(3,3)", 0, 1, 0},
      {"third while left held releases the left", {{'m', {2, 2}}, {'L', {0, 0}}, {'T', {0, 0}}, {'l', {0, 0}}},
       "p.move(2,2) p.ldown(2,2) p.third(2,2) p.lup(2,2)", 0, 0, 1},
  };
  for (const PointerCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    FreeGuiToolkit();
    Pointer().Clear();
    MakeScreen(64, 48);
    CallLog Log;
    CRecordingListener Listener("p", &Log);
    // Slot 0 is written directly. It is the slot where the reset test below finds the pointer
    // dispatcher, so the recorder takes that place rather than being added behind it.
    App()->PointerListeners[0] = &Listener;
    for (const auto &Step : Case.Steps) {
      switch (Step.first) {
        case 'm': Pointer().MoveTo(Step.second.first, Step.second.second); break;
        case 'L': Pointer().Down(host::PointerButton::Left); break;
        case 'l': Pointer().Up(host::PointerButton::Left); break;
        case 'R': Pointer().Down(host::PointerButton::Right); break;
        case 'T': Pointer().Down(host::PointerButton::Third); break;
      }
      App()->PollPointer();
    }
    EXPECT_EQ(Joined(Log), Case.Calls);
    EXPECT_EQ(App()->LeftHeld, Case.Left);
    EXPECT_EQ(App()->RightHeld, Case.Right);
    EXPECT_EQ(App()->ThirdHeld, Case.Third);
    App()->PointerListeners[0] = nullptr;
    Screen->Release();
    Screen = nullptr;
    // Some rows end with a button still down, such as the right one in the third row. The device's
    // buttons are let go here so that the next row starts with none held.
    for (host::PointerButton Button : {host::PointerButton::Left, host::PointerButton::Right, host::PointerButton::Third}) {
      Pointer().Up(Button);
      Pointer().Refresh();
    }
  }
}

TEST_F(ApplicationTest, AWheelNotchIsOneKeyAndLeavesThePointerWhereItWas) {
  MakeScreen(64, 48);
  CActionLog Keys;
  App()->AddKeyListener(&Keys);
  CallLog Log;
  CRecordingListener Listener("p", &Log);
  App()->AddPointerListener(&Listener);
  Pointer().MoveTo(10, 20);
  App()->PollPointer();
  Log.clear();
  Pointer().Wheel(+1);
  EXPECT_EQ(App()->PollPointer(), 0);
  EXPECT_EQ(Keys.Actions, std::vector<UINT32>{NavUp});
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(App()->PointerX, 10);
  EXPECT_EQ(App()->PointerY, 20);
  Pointer().Wheel(-1);
  App()->PollPointer();
  App()->PollPointer();  // the notch is over: a reading without buttons
  EXPECT_EQ(Keys.Actions, (std::vector<UINT32>{NavUp, NavDown}));
  EXPECT_EQ(App()->PollPointer(), -1) << "nothing changed since";
}

TEST_F(ApplicationTest, TheCursorFollowsThePointer) {
  MakeScreen(64, 48);
  CWidget *Cursor = Box(Screen, 0, 0, 4, 4);
  Compositor()->Cursor = Cursor;
  Pointer().MoveTo(30, 12);
  App()->PollPointer();
  EXPECT_EQ(Cursor->GetX(), 30);
  EXPECT_EQ(Cursor->GetY(), 12);
}

class CTickCounter : public CPeriodicClient {
 public:
  VOID Tick() override { Ticks++; }
  int Ticks = 0;
};

TEST_F(ApplicationTest, APeriodicClientCatchesUpAndKeepsItsPhase) {
  CTickCounter Client;
  INT32 Index = App()->RegisterPeriodicClient(&Client, 100);
  ASSERT_GE(Index, 0);
  UINT64 Start = App()->PeriodicClients[Index].LastRunMs;
  // 350 ms hold three whole periods of 100, so one call makes three ticks and moves LastRunMs on
  // by 300, not to the present. The 50 ms left over count towards the next tick: 49 more make 99,
  // and one more completes the fourth period.
  AdvanceMs(350);
  App()->RunPeriodicClients();
  EXPECT_EQ(Client.Ticks, 3);
  EXPECT_EQ(App()->PeriodicClients[Index].LastRunMs, Start + 300);
  AdvanceMs(49);
  App()->RunPeriodicClients();
  EXPECT_EQ(Client.Ticks, 3) << "399 ms: the phase is kept";
  AdvanceMs(1);
  App()->RunPeriodicClients();
  EXPECT_EQ(Client.Ticks, 4);
}

TEST_F(ApplicationTest, ElapsedTimeIsTakenOnTheLow32Bits) {
  CTickCounter Client;
  INT32 Index = App()->RegisterPeriodicClient(&Client, 100);
  // A last run whose low 32 bits lie 250 ms back while its high bits differ.
  App()->PeriodicClients[Index].LastRunMs = GuiClockMs() - 250 + (1ull << 32);
  // The full 64-bit difference would be 250 minus 2^32, which wraps to a huge unsigned count. Its
  // low 32 bits are 250, good for two periods of 100.
  App()->RunPeriodicClients();
  EXPECT_EQ(Client.Ticks, 2);
}

TEST_F(ApplicationTest, FullTablesAreReported) {
  class CIdle : public CNotifyClient {
    VOID OnNotify(UINT32, UINT32) override {}
  } Idle;
  // The same client may fill the whole table: each registration takes the next slot and returns
  // its index, and duplicates are not refused. One more gives -1 and reports a status code.
  for (int Index = 0; Index < GUI_NOTIFY_CLIENTS; Index++) {
    ASSERT_EQ(App()->RegisterNotifyClient(&Idle, 9, 0), Index);
  }
  EXPECT_EQ(App()->RegisterNotifyClient(&Idle, 9, 0), -1);
  EXPECT_TRUE(Fw().statusCodes().Reported(GUI_STATUS_TYPE, GUI_STATUS_NOTIFY_TABLE_FULL));
}

// Records the kinds it is notified of; the compose client raises a paint
// request once.
class CTurnRecorder : public CNotifyClient {
 public:
  VOID OnNotify(UINT32 Kind, UINT32 Value) override {
    Log->push_back("n" + std::to_string(Kind));
    if (Kind == GUI_NOTIFY_COMPOSE && RaisePaint) {
      // Cleared before the request is raised, so later compositions do not ask for another paint.
      RaisePaint = false;
      CGuiApplication::GetInstance()->PaintRequest = 1;
    }
  }
  CallLog *Log;
  bool RaisePaint = false;
};

TEST_F(ApplicationTest, ARequestRaisedInATurnIsServedAtTheStartOfTheNext) {
  CallLog Log;
  CTurnRecorder Recorder;
  Recorder.Log = &Log;
  Recorder.RaisePaint = true;
  // Registered in the reverse of the serving order, so the log shows that the order comes from the
  // turn and not from the table.
  for (UINT32 Kind : {GUI_NOTIFY_ANIMATE, GUI_NOTIFY_COMPOSE, GUI_NOTIFY_PAINT}) {
    App()->RegisterNotifyClient(&Recorder, Kind, 0);
  }
  App()->PaintRequest = App()->ComposeRequest = App()->AnimationRequest = 1;
  Turns(1);
  EXPECT_EQ(Joined(Log), "n1 n2 n3") << "paint, compose, animate whatever the table order";
  Log.clear();
  // Composition alone is asked for here. The n1 in the result comes from the request raised during
  // the first turn's composition, after that turn had already served paint.
  App()->ComposeRequest = 1;
  Turns(1);
  EXPECT_EQ(Joined(Log), "n1 n2") << "the paint raised by the last composition comes first";
}

TEST_F(ApplicationTest, TheMainLoopRunsUntilAHandlerLeavesAndCallsThePointerDeviceEachTurn) {
  MakeScreen(32, 32);
  class CLeaveAfter : public CPeriodicClient {
   public:
    VOID Tick() override {
      if (++Ticks == 3) CGuiApplication::GetInstance()->LeaveMain = 1;
    }
    int Ticks = 0;
  } Client;
  App()->RegisterPeriodicClient(&Client, 1);
  // Set before the loop starts: RunMainLoop must clear a flag left over from earlier, or it would
  // end before the third tick.
  App()->LeaveMain = 1;
  int Before = Pointer().Calls(20);
  App()->RunMainLoop();
  EXPECT_EQ(Client.Ticks, 3);
  EXPECT_GT(Pointer().Calls(20), Before);
}

TEST_F(ApplicationTest, ASinglePassModalLoopReturnsAfterOneTurnWithoutThePointerDeviceCall) {
  MakeScreen(32, 32);
  CallLog Log;
  CTurnRecorder Recorder;
  Recorder.Log = &Log;
  App()->RegisterNotifyClient(&Recorder, GUI_NOTIFY_PAINT, 0);
  App()->PaintRequest = 1;
  int Before = Pointer().Calls(20);
  // This flag outlives the call, so it is put back right after it; left at 1 it would cut short
  // modal loops run later.
  ModalLoopSinglePass = 1;
  App()->RunModalLoop();
  ModalLoopSinglePass = 0;
  EXPECT_EQ(Joined(Log), "n1");
  EXPECT_EQ(Pointer().Calls(20), Before);
  EXPECT_EQ(App()->LeaveModal, 0) << "a nested loop's flag does not end the loop around it";
}

TEST_F(ApplicationTest, ResettingThePointerListenersEndsCapturesWithoutAClick) {
  MakeScreen(200, 200);
  CallLog Log;
  CPointerDispatcher *Dispatcher = CPointerDispatcher::GetInstance();
  Dispatcher->SetRoot(Screen);
  CWidget *Button = CRecordingControl::Make(Screen, "b", &Log);
  Button->SetWidth(50);
  Button->SetHeight(50);
  Button->SetPointerTarget(TRUE);
  CRecordingListener Drag("drag", &Log);
  INT32 Slot = App()->AddPointerListener(&Drag);
  ASSERT_EQ(Slot, 1);
  Dispatcher->LeftDown(10, 10, 0);
  Log.clear();
  App()->ResetPointerListeners();
  // The releases come at 0,0, not at the press point, and no click call follows for the button.
  // The dispatcher in slot 0 is served before the drag listener in slot 1.
  EXPECT_EQ(Joined(Log), "b.up(0,0) drag.lup(0,0)") << "no click, the drag listener released";
  EXPECT_EQ(App()->PointerListeners[1], nullptr);
  EXPECT_EQ(App()->PointerListeners[0], Dispatcher);
  EXPECT_EQ(Dispatcher->Captured, nullptr);
  EXPECT_EQ(Dispatcher->PressX, 10) << "the press point is restored";
}

}  // namespace
}  // namespace gui_tests
