// The K-Fan page in a setup session on the sample board: opened by F6 from
// the Advanced Mode screen only, fans chosen in the list, profiles applied
// at once to the board's fan controllers and the cached KFan bytes, a
// manual curve dragged, undone and applied, the header toggle, Optimize
// All, and the chassis group dialog of Apply All.  Screens of the page and
// the dialog are left in out/ for a person to look at.
#include <cstring>
#include <filesystem>

#include "frontend/FrontEndTest.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/controls/FanCurveChart.h"
#include "gui/controls/ImageControl.h"
#include "gui/input/FocusManager.h"
#include "gui/input/PointerDispatcher.h"
#include "gui/widget/Widget.h"
#include "guid/BoardVariables.h"
#include "host/board/FanControllers.h"
#include "protocol/BoardVariableAccess.h"
#include "resources/strings/SetupStrings.h"
#include "tools/kfan/KFan.h"
#include "tools/kfan/KFanPage.h"

namespace frontend_tests {
namespace {

// Plays the fan page inside a running setup session by handing made-up control events to
// OnWidgetEvent, the handler the page's active nodes report to. Helpers find a node by id, by fan
// or by string token and read its widget or control. Each step is then checked in up to four
// places: the controls on screen, FanCurveTable, the cached KFan bytes and the write log of the
// main fan controller. Work is split over turns of the session's loop, so a test keeps what it
// needs later in globals or in variables outside its lambda.
class KFanPageTest : public FrontEndTest {
 protected:
  static GUI_NODE *Node(UINT32 Id) { return KFanPageNode(Id); }
  static CWidget *Widget(UINT32 Id) { return GuiNodeWidget(Node(Id)); }
  static bool Visible(UINT32 Id) { return Widget(Id) != nullptr && Widget(Id)->IsVisible(); }
  static UINT32 State(GUI_NODE *Node) { return GuiNodeControl(Node)->GetState(); }
  // Identifies the node to the handler by the address of its item, and Value carries what the
  // control would report, such as the wished toggle position. A null node is recorded as a failure
  // and leaves only this helper; the calling test goes on.
  static void Event(GUI_NODE *Node, UINT32 Code, VOID *Value = nullptr) {
    ASSERT_NE(Node, nullptr);
    CONTROL_EVENT Record{};
    Record.Code = Code;
    OnWidgetEvent((UINT64)(UINTN)Node->Item, &Record, Value);
  }
  static void Activate(UINT32 Id) { Event(Node(Id), CONTROL_EVENT_ACTIVATED); }
  static CWidget *Focused() { return CPointerDispatcher::GetInstance()->FocusManager->FocusedWidget(); }
  // Goes by the button's string token because the buttons of the list share one node id, so a
  // look-up by id reaches just the first. Answers null when no button carries the token, which
  // Event then reports as a failure.
  static GUI_NODE *FanButton(UINT16 Token) {
    for (GUI_NODE *Button = Node(KFAN_NODE_FAN_LIST)->FirstChild; Button != nullptr; Button = Button->NextSibling) {
      if (((KFAN_ITEM_DATA *)Button->Item->Data)->Item.StringId == Token) {
        return Button;
      }
    }
    return nullptr;
  }
  // The cast is unchecked, so FanId must name a channel whose chart node holds a fan curve chart.
  static CFanCurveChart *Chart(UINT32 FanId) {
    return static_cast<CFanCurveChart *>(GuiNodeControl(KFanChartOf(FanId)));
  }
  // Follows KFanShownChart, so it tells which fan the right-hand side is showing, whatever holds
  // the focus.
  static UINT32 ShownFan() { return ((KFAN_ITEM_DATA *)KFanShownChart->Item->Data)->FanId; }
  // Asks the board's variable access protocol anew on each call, so a check sees the bytes as they
  // stand after the step before it. A channel's bytes start at 24 times its row in FanCurveTable:
  // row 2's profile is at 2 * 24 + KFAN_PROFILE_BYTE.
  static UINT8 *CachedKFan() {
    BOARD_VARIABLE_ACCESS_PROTOCOL *Access = nullptr;
    UINT8 *Bytes = nullptr;
    UINT64 Size = 0;
    EXPECT_EQ(gBS->LocateProtocol(&gBoardVariableAccessProtocolGuid, nullptr, (VOID **)&Access), EFI_SUCCESS);
    EXPECT_EQ(Access->GetCachedVariable(u"KFan", &gSetupVariableGuid, &Bytes, &Size), EFI_SUCCESS);
    EXPECT_GE(Size, (UINT64)KFAN_VARIABLE_SIZE);
    return Bytes;
  }
  void Screen(const char *Name) {
    // Three steps up from this source file: its own folder, tests, then the project root that
    // holds out.
    std::filesystem::path Out = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "out";
    std::filesystem::create_directories(Out);
    EXPECT_TRUE(Display().SavePng((Out / Name).string()));
  }
  host::MainFanController &MainFans() { return *Board().MainFans(); }
};

TEST_F(KFanPageTest, OpenChooseProfilesAndDragAManualCurve) {
  ASSERT_EQ(RunSession([&](int Turn) -> bool {
              if (Turn == 1) {
                // F6 only from the Advanced Mode screen or the dashboard.
                GUI_NODE *Before = ShownPage;
                // A page that is neither of the two allowed ones: the hot key must do nothing
                // here, which shows as KFanPageRoot staying null.
                ShownPage = &BlankPage;
                KFanHotKey(nullptr, nullptr, nullptr);
                EXPECT_EQ(KFanPageRoot, nullptr);
                ShownPage = AdvancedModeRoot;
                KFanHotKey(nullptr, nullptr, nullptr);
                // If the key opened nothing, ShownPage still holds the value forced above and the
                // real page is put back; otherwise the page the key showed is kept.
                ShownPage = ShownPage == AdvancedModeRoot ? Before : ShownPage;
                if (KFanPageRoot == nullptr) {
                  // The ASSERT macros return without a value and cannot be used in a lambda that
                  // answers bool, so the failure is added by hand and true ends the session.
                  ADD_FAILURE() << "no page";
                  return true;
                }
                EXPECT_EQ(ShownPage, KFanPageRoot);

                // Every channel has its button and chart; only CPU FAN's shows.
                UINTN Charts = 0;
                for (GUI_NODE *C = Node(KFAN_NODE_CHARTS)->FirstChild; C != nullptr; C = C->NextSibling) {
                  Charts++;
                  EXPECT_EQ(GuiNodeWidget(C)->IsVisible(), C == KFanShownChart);
                  // All the charts carry the same id, so an id cannot tell the channels apart;
                  // KFanChartOf and KFanShownChart do that.
                  EXPECT_EQ(C->Id, (UINT32)KFAN_NODE_CHART);
                }
                // Also catches an empty list, for which the loop above would have checked nothing.
                EXPECT_EQ(Charts, (UINTN)KFAN_CHANNEL_COUNT);
                EXPECT_EQ(ShownFan(), (UINT32)KFAN_FAN_CPU);
                EXPECT_FALSE(Visible(KFAN_NODE_APPLY_ALL));
                EXPECT_TRUE(Visible(KFAN_NODE_TOGGLE));
                // The focus starts on a profile button and not in the fan list, so the blurred
                // frame is the one on show.
                EXPECT_TRUE(Visible(KFAN_NODE_FRAME_BLURRED));
                EXPECT_FALSE(Visible(KFAN_NODE_FRAME_FOCUSED));
                UINT32 Profile = FanCurveTable[0].Profile;
                // Profile is about to index KFanProfileButtonIds, so a value from 5 up ends the
                // test here instead of reading past the buttons.
                if (Profile >= 5) {
                  ADD_FAILURE() << Profile;
                  return true;
                }
                EXPECT_EQ(Focused(), Widget(KFanProfileButtonIds[Profile]));
                EXPECT_EQ(Chart(KFAN_FAN_CPU)->EditMode, (INT32)Profile);
                return false;
              }
              // Turn 2 falls through to the final return, so the loop goes round once more between
              // opening the page and taking its picture.
              if (Turn == 3) {
                Screen("kfan-page.png");
                // Turbo applies at once: the controller is written and the
                // cached KFan holds the profile.
                MainFans().ClearLog();
                // The log was emptied just before, so any entry found afterwards comes from this
                // press.
                Activate(KFAN_NODE_TURBO);
                EXPECT_EQ(CachedKFan()[KFAN_PROFILE_BYTE], KFAN_PROFILE_TURBO);
                EXPECT_EQ(FanCurveTable[0].Profile, (UINT32)KFAN_PROFILE_TURBO);
                EXPECT_FALSE(MainFans().Log().empty());
                EXPECT_EQ(Chart(KFAN_FAN_CPU)->EditMode, KFAN_PROFILE_TURBO);
                EXPECT_EQ(State(Node(KFAN_NODE_UNDO)), (UINT32)CONTROL_STATE_GRAYED);
                EXPECT_FALSE(Visible(KFAN_NODE_APPLY_ALL)) << "never for CPU FAN";

                // Manual: the inner points show at the saved places, and
                // choosing it applies them.
                Activate(KFAN_NODE_MANUAL);
                CFanCurveChart *Cpu = Chart(KFAN_FAN_CPU);
                EXPECT_EQ(CachedKFan()[KFAN_PROFILE_BYTE], KFAN_PROFILE_MANUAL);
                // Point ids run on from KFAN_NODE_FIRST_POINT, so + 2 is the third point and
                // matches Manual.Y[2]. The search starts at the shown chart to get that chart's
                // own point.
                GUI_NODE *Point2 = GuiNodeFindById(KFanShownChart, KFAN_NODE_FIRST_POINT + 2);
                EXPECT_TRUE(GuiNodeWidget(Point2)->IsVisible());
                EXPECT_FALSE(GuiNodeWidget(GuiNodeFindById(KFanShownChart, KFAN_NODE_FIRST_POINT))->IsVisible());
                EXPECT_EQ(GuiNodeWidget(Point2)->GetY(), Cpu->Record.Manual.Y[2]);
                EXPECT_EQ(State(Node(KFAN_NODE_APPLY)), (UINT32)CONTROL_STATE_GRAYED);

                // A drag of the middle point upwards enables Undo and Apply;
                // Undo puts it back and grays both.
                INT32 SavedY = GuiNodeWidget(Point2)->GetY();
                // Imitates the end of a drag in three steps: move the point's widget, mark the
                // chart as changed, then let the chart report. Y grows downwards, so a point at
                // 150 would go to 110, which is higher on the chart and means a higher duty.
                GuiNodeWidget(Point2)->SetY(SavedY - 40);
                Cpu->Changed = 1;
                Event(KFanShownChart, CONTROL_EVENT_ACTIVATED);
                EXPECT_EQ(State(Node(KFAN_NODE_UNDO)), (UINT32)CONTROL_STATE_NORMAL);
                EXPECT_EQ(State(Node(KFAN_NODE_APPLY)), (UINT32)CONTROL_STATE_NORMAL);
                Activate(KFAN_NODE_UNDO);
                EXPECT_EQ(GuiNodeWidget(Point2)->GetY(), SavedY);
                EXPECT_EQ(State(Node(KFAN_NODE_UNDO)), (UINT32)CONTROL_STATE_GRAYED);
                EXPECT_EQ(State(Node(KFAN_NODE_APPLY)), (UINT32)CONTROL_STATE_GRAYED);

                // Dragged again and applied: the new duty reaches KFan and the
                // controller.
                UINT8 DutyBefore = CachedKFan()[KFAN_MANUAL_D2];
                GuiNodeWidget(Point2)->SetY(SavedY - 40);
                Cpu->Changed = 1;
                Event(KFanShownChart, CONTROL_EVENT_ACTIVATED);
                MainFans().ClearLog();
                Activate(KFAN_NODE_APPLY);
                EXPECT_GT(CachedKFan()[KFAN_MANUAL_D2], DutyBefore);
                EXPECT_FALSE(MainFans().Log().empty());
                EXPECT_EQ(Cpu->Record.Manual.Y[2], SavedY - 40) << "the applied points are the saved ones";
                EXPECT_EQ(State(Node(KFAN_NODE_APPLY)), (UINT32)CONTROL_STATE_GRAYED);
                return false;
              }
              if (Turn == 5) {
                Screen("kfan-manual.png");
                // COV FAN: no toggle, no profile buttons, no Apply All.
                Activate(KFAN_NODE_FAN_BUTTON);  // the first button: CPU FAN
                Event(FanButton(STR_KFAN_COV_FAN), CONTROL_EVENT_ACTIVATED);
                EXPECT_EQ(ShownFan(), (UINT32)KFAN_FAN_COV);
                EXPECT_FALSE(Visible(KFAN_NODE_TOGGLE));
                EXPECT_FALSE(Visible(KFAN_NODE_TOGGLE_FRAME));
                EXPECT_FALSE(Visible(KFAN_NODE_STANDARD));
                EXPECT_FALSE(Visible(KFAN_NODE_MANUAL));
                // CHA1 FAN: all of them.
                Event(FanButton(STR_KFAN_CHA1_FAN), CONTROL_EVENT_ACTIVATED);
                // The fan id is not the row in FanCurveTable: CHA1 FAN is fan 15 in row 1, fans 16
                // and 17 are in rows 2 and 3, and CPU FAN is in row 0.
                EXPECT_EQ(ShownFan(), 15u);
                EXPECT_TRUE(Visible(KFAN_NODE_TOGGLE));
                EXPECT_TRUE(Visible(KFAN_NODE_STANDARD));

                // The fan list's focus dims the right-hand side, its loss undims.
                UINT32 Gained = 1, Lost = 0;
                // The value goes with the event code: 1 for focus gained, 0 for focus lost.
                Event(FanButton(STR_KFAN_CHA1_FAN), CONTROL_EVENT_FOCUS_IN, &Gained);
                EXPECT_TRUE(Visible(KFAN_NODE_FRAME_FOCUSED));
                EXPECT_EQ(GuiNodeControl(Node(KFAN_NODE_STANDARD))->GrayedLook, 1);
                // Dimming is more than a look: the buttons also stop taking input while the list
                // has the focus.
                EXPECT_FALSE(Widget(KFAN_NODE_STANDARD)->IsInteractive());
                Event(FanButton(STR_KFAN_CHA1_FAN), CONTROL_EVENT_FOCUS_OUT, &Lost);
                EXPECT_FALSE(Visible(KFAN_NODE_FRAME_FOCUSED));
                EXPECT_EQ(GuiNodeControl(Node(KFAN_NODE_STANDARD))->GrayedLook, 0);

                // The header toggle switches CHA1 FAN to the other mode's
                // template and applies it.
                UINT32 ModeBefore = FanCurveTable[1].ModeFlag;
                EXPECT_NE(ModeBefore, (UINT32)FAN_RECORD_MODE_FIXED);
                // Picks the position the toggle is not in, so the press always asks for a change:
                // from mode 3 it sends 0 and expects mode 2, from mode 2 it sends 1 and expects
                // mode 3. A fixed-mode channel would fit neither, hence the check above.
                UINT8 Wished = ModeBefore == FAN_RECORD_MODE_3 ? 0 : 1;
                Event(Node(KFAN_NODE_TOGGLE), CONTROL_EVENT_ACTIVATED, &Wished);
                UINT32 ModeAfter = Wished == 0 ? FAN_RECORD_MODE_2 : FAN_RECORD_MODE_3;
                EXPECT_EQ(FanCurveTable[1].ModeFlag, ModeAfter);
                EXPECT_EQ(Chart(15)->Value8, ModeAfter);
                EXPECT_EQ(CachedKFan()[24 + KFAN_CONTROL_MODE], ModeAfter == FAN_RECORD_MODE_2 ? 2 : 3);

                // Optimize All: the platform's fan driver writes its results
                // inside the install, the page stays.
                UINT8 Calibration[FAN_CALIBRATE_DATA_SIZE] = {};
                UINTN Size = sizeof Calibration;
                // The variable must be absent first; only then does finding it after the press
                // show that Optimize All made it.
                EXPECT_EQ(gRT->GetVariable(u"FanCalibrateData", &gFanCalibrateDataGuid, nullptr, &Size, Calibration),
                          EFI_NOT_FOUND);
                Activate(KFAN_NODE_OPTIMIZE_ALL);
                // GetVariable uses the size both as input and as output, so it is set back to the
                // full buffer before the second call.
                Size = sizeof Calibration;
                EXPECT_EQ(gRT->GetVariable(u"FanCalibrateData", &gFanCalibrateDataGuid, nullptr, &Size, Calibration),
                          EFI_SUCCESS);
                EXPECT_EQ(ShownPage, KFanPageRoot);
                EXPECT_EQ(Chart(15)->EditMode, (INT32)FanCurveTable[1].Profile);

                // Exit returns to the main page.
                Activate(KFAN_NODE_EXIT);
                EXPECT_EQ(ShownPage, CurrentMainPage);
                return true;
              }
              return false;
            }),
            EFI_SUCCESS);
}

TEST_F(KFanPageTest, ChassisGroupDialog) {
  ASSERT_EQ(RunSession([&](int Turn) -> bool {
              if (Turn == 1) {
                // Opens the page directly, without the hot key and its test of the page being
                // shown.
                KFanOpen(nullptr, nullptr);
                if (KFanPageRoot == nullptr) {
                  ADD_FAILURE() << "no page";
                  return true;
                }
                Event(FanButton(STR_KFAN_CHA1_FAN), CONTROL_EVENT_ACTIVATED);
                Activate(KFAN_NODE_STANDARD);
                EXPECT_TRUE(Visible(KFAN_NODE_APPLY_ALL));
                // Chassis 2 and HAMP on other profiles, so that Ok shows.
                KFanApplyChannel(16, KFAN_PROFILE_SILENT, nullptr, Chart(16)->Value8, 0);
                KFanApplyChannel(17, KFAN_PROFILE_TURBO, nullptr, Chart(17)->Value8, 0);

                Activate(KFAN_NODE_APPLY_ALL);
                GUI_NODE *Dialog = KFanChassisDialog;
                if (Dialog == nullptr) {
                  ADD_FAILURE() << "no dialog";
                  return true;
                }
                EXPECT_EQ(ShownPage, Dialog);
                EXPECT_EQ(Dialog->Item->ItemKind, 0x1001Bu);
                // Layered is the check mark: 1 when checked, 0 when not. The rows are 43042 for
                // the shown CHA1 FAN, 43045 for Chassis 2 and 43048 for HAMP.
                auto Check = [&](UINT32 Id) { return static_cast<CImageButton *>(GuiNodeControl(KFanDialogNode(Dialog, Id))); };
                // The shown channel's row: checked and locked.
                EXPECT_EQ(Check(43042)->Layered, 1);
                EXPECT_EQ(Check(43042)->GetState(), (UINT32)CONTROL_STATE_GRAYED);
                EXPECT_EQ(KFanChassisGroup[0].Locked, 1);
                EXPECT_EQ(Check(43045)->Layered, 0);
                EXPECT_EQ(Check(43048)->Layered, 0);
                return false;
              }
              if (Turn == 3) {
                Screen("kfan-chassis-dialog.png");
                // Fetched again from the global, since the local of turn 1 ended with that call.
                GUI_NODE *Dialog = KFanChassisDialog;
                auto Check = [&](UINT32 Id) { return static_cast<CImageButton *>(GuiNodeControl(KFanDialogNode(Dialog, Id))); };
                auto Press = [&](UINT32 Id) { Event(KFanDialogNode(Dialog, Id), CONTROL_EVENT_ACTIVATED); };
                // Select-all checks and locks the others; again frees them but
                // keeps the shown one.
                Press(KFAN_NODE_CHASSIS_SELECT_ALL);
                EXPECT_EQ(Check(KFAN_NODE_CHASSIS_SELECT_ALL)->Layered, 1);
                for (UINT32 Id : {43042u, 43045u, 43048u}) {
                  EXPECT_EQ(Check(Id)->Layered, 1) << Id;
                }
                // These rows are locked by the grayed look and by refusing input, while the shown
                // channel's row is locked by its control state. The second press takes back the
                // former and leaves the latter.
                EXPECT_EQ(Check(43045)->GrayedLook, 1);
                EXPECT_FALSE(Check(43048)->GetWidget()->IsInteractive());
                Press(KFAN_NODE_CHASSIS_SELECT_ALL);
                EXPECT_EQ(Check(43042)->Layered, 1);
                EXPECT_EQ(Check(43045)->Layered, 0);
                EXPECT_EQ(Check(43048)->Layered, 0);
                EXPECT_EQ(Check(43045)->GrayedLook, 0);
                // One row by hand, then Ok: Chassis 2 takes the shown profile,
                // HAMP keeps its own; the page is built afresh on CPU FAN.
                Press(43045);
                EXPECT_EQ(Check(43045)->Layered, 1);
                // Kept to show that Ok hands over the profile alone: row 2 goes from Silent to
                // Standard while its mode stays as it was.
                UINT32 ModeOf16 = FanCurveTable[2].ModeFlag;
                Press(KFAN_NODE_CHASSIS_OK);
                EXPECT_EQ(FanCurveTable[2].Profile, (UINT32)KFAN_PROFILE_STANDARD);
                EXPECT_EQ(FanCurveTable[2].ModeFlag, ModeOf16);
                EXPECT_EQ(FanCurveTable[3].Profile, (UINT32)KFAN_PROFILE_TURBO);
                EXPECT_EQ(CachedKFan()[2 * 24 + KFAN_PROFILE_BYTE], KFAN_PROFILE_STANDARD);
                EXPECT_EQ(ShownPage, KFanPageRoot);
                EXPECT_EQ(ShownFan(), (UINT32)KFAN_FAN_CPU);
                EXPECT_FALSE(GuiNodeWidget(KFanChassisDialog)->IsVisible());

                // Cancel applies nothing.
                Event(FanButton(STR_KFAN_CHA1_FAN), CONTROL_EVENT_ACTIVATED);
                // Ok left CPU FAN on show, for which this button is hidden, so CHA1 FAN had to be
                // chosen again first.
                Activate(KFAN_NODE_APPLY_ALL);
                // Press and Check capture Dialog by reference, so this assignment points both at
                // the dialog just opened.
                Dialog = KFanChassisDialog;
                // Checks every row first so that Cancel has something to discard; had it been
                // applied, row 3 would go from Turbo to Standard.
                Press(KFAN_NODE_CHASSIS_SELECT_ALL);
                Press(KFAN_NODE_CHASSIS_CANCEL);
                EXPECT_EQ(FanCurveTable[3].Profile, (UINT32)KFAN_PROFILE_TURBO);
                EXPECT_EQ(ShownPage, KFanPageRoot);

                // Manual offers no dialog.
                Event(FanButton(STR_KFAN_CHA1_FAN), CONTROL_EVENT_ACTIVATED);
                Activate(KFAN_NODE_MANUAL);
                GUI_NODE *Shown = ShownPage;
                // Calls the button's handler itself, so the refusal is tested whether or not the
                // button can be pressed; an unchanged ShownPage means no dialog came up.
                KFanApplyAllButton(nullptr, nullptr);
                EXPECT_EQ(ShownPage, Shown);
                return true;
              }
              return false;
            }),
            EFI_SUCCESS);
}

TEST_F(KFanPageTest, APointDraggedWithThePointer) {
  // These live outside the lambda because the drag starts on one turn and its result is seen on a
  // later one.
  INT32 StartY = 0;
  UINT8 DutyBefore = 0;
  int Dropped = 0;
  ASSERT_EQ(RunSession([&](int Turn) -> bool {
              if (Turn == 1) {
                KFanOpen(nullptr, nullptr);
                // CPU FAN is the fan shown on opening, and Manual is what brings out its inner
                // points for dragging.
                Activate(KFAN_NODE_MANUAL);
                return false;
              }
              GUI_NODE *Point = GuiNodeFindById(KFanShownChart, KFAN_NODE_FIRST_POINT + 2);
              CWidget *Widget = GuiNodeWidget(Point);
              if (Turn == 2) {
                StartY = Widget->GetY();
                DutyBefore = CachedKFan()[KFAN_MANUAL_D2];
                // Takes hold 10 pixels in from the widget's corner, in screen coordinates, since
                // that is where the pointer moves.
                INT32 X = Widget->GetScreenX() + 10, Y = Widget->GetScreenY() + 10;
                Pointer().MoveTo(X, Y);
                Pointer().Down(host::PointerButton::Left);
                // Rises in four moves of 10 pixels, from Y - 10 to Y - 40, with the button held,
                // instead of one jump.
                for (INT32 Step = 1; Step <= 4; Step++) {
                  Pointer().MoveTo(X, Y - 10 * Step);
                }
                Pointer().Up(host::PointerButton::Left);
                return false;
              }
              // The loop handles the pointer input in its own time, so each turn looks whether
              // Apply has become enabled. Turn 60 is the limit: the step then goes on regardless,
              // Dropped becomes 60 and the check after the session fails instead of the test
              // running on.
              if (State(Node(KFAN_NODE_APPLY)) != CONTROL_STATE_NORMAL && Turn < 60) {
                return false;
              }
              if (Dropped == 0) {
                Dropped = Turn;
                EXPECT_LT(Widget->GetY(), StartY) << "the point went up with the pointer";
                EXPECT_EQ(State(Node(KFAN_NODE_UNDO)), (UINT32)CONTROL_STATE_NORMAL);
                Activate(KFAN_NODE_APPLY);
                EXPECT_GT(CachedKFan()[KFAN_MANUAL_D2], DutyBefore);
                EXPECT_EQ(State(Node(KFAN_NODE_APPLY)), (UINT32)CONTROL_STATE_GRAYED);
              }
              return true;
            }),
            EFI_SUCCESS);
  EXPECT_LT(Dropped, 60) << "the drop reached the page";
}

}  // namespace
}  // namespace frontend_tests
