// The wizard window in a setup session on the sample board: the tuning
// wizard's pages with the board's tuning driver, and the RAID tab over the
// board's RAID driver (two SATA disks and one PCIe disk), its dialogs
// answered from inside their modal loops.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "frontend/FrontEndTest.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/StringFormat.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/compose/Compositor.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/controls/ListBox.h"
#include "gui/widget/Widget.h"
#include "guid/BoardVariables.h"
#include "host/board/BoardPlatformDrivers.h"
#include "host/board/RaidDriver.h"
#include "host/board/SampleForms.h"
#include "host/rt/Variables.h"
#include "protocol/BoardVariableAccess.h"
#include "protocol/TuningEstimate.h"
#include "resources/strings/SetupStrings.h"
#include "tools/wizard/RaidWizard.h"
#include "tools/wizard/TuningWizard.h"
#include "tools/wizard/WizardWindow.h"

namespace frontend_tests {
namespace {

// The message boxes of the session (PostMessageProtocol's slot), answered
// in turn (Yes/Ok when the answers run out).
std::vector<std::string> gBoxes;
// Kept outside any class because RecordBox is a plain function in a protocol slot and can't
// capture anything. The answers are used from the front: 0 is Yes or Ok, 1 is No.
std::vector<UINT8> gBoxAnswers;
// Stands in for the GUI box and returns at once, so no modal loop runs for it. Each call adds one
// "Title: Message" entry, and the box type plays no part in the record or the answer.
EFI_STATUS EFIAPI RecordBox(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result) {
  gBoxes.push_back(host::ToAscii(Title) + ": " + host::ToAscii(Message));
  UINT8 Answer = 0;
  if (!gBoxAnswers.empty()) {
    Answer = gBoxAnswers.front();
    gBoxAnswers.erase(gBoxAnswers.begin());
  }
  // The queued answer is used up even when the caller passes no Result, so answers and boxes stay
  // in step.
  if (Result != nullptr) {
    *Result = Answer;
  }
  return EFI_SUCCESS;
}

// Reads one of the engine's own strings as it stands at this moment and frees the returned text,
// so the caller holds a plain copy. A missing string gives "(none)". It also works after a session
// has ended, which many of the expectations below rely on.
std::string Own(EFI_STRING_ID Id) {
  CHAR16 *Text = GetHiiString(EngineHiiHandle, Id, nullptr);
  std::string Ascii = Text != nullptr ? host::ToAscii(Text) : "(none)";
  DxeFreePool(Text);
  return Ascii;
}

// Hands the event straight to the front end's handler instead of moving the pointer. Nothing here
// looks at whether the control is visible or greyed, so a test can press a button on a wizard page
// that isn't showing. A failed ASSERT leaves only this function; the calling test goes on.
VOID Activate(GUI_NODE *Node) {
  ASSERT_TRUE(GuiNodeHasItem(Node));
  CONTROL_EVENT Event = {CONTROL_EVENT_ACTIVATED, 0, 0, 0};
  OnWidgetEvent((UINT64)(UINTN)Node->Item, &Event, nullptr);
}
VOID Press(UINT32 Id) { Activate(WizardNode(Id)); }

// A node without a widget counts as not visible.
bool Visible(UINT32 Id) {
  CWidget *Widget = GuiNodeWidget(WizardNode(Id));
  return Widget != nullptr && Widget->IsVisible();
}
// Gives 99 for a node without a control. The tests start their state variables at the same number,
// so a value that was never read doesn't pass for an expected state.
UINT32 State(UINT32 Id) {
  CInteractiveControl *Control = GuiNodeControl(WizardNode(Id));
  return Control != nullptr ? Control->GetState() : 99;
}

// The RAID tab opened by the setup entry, on to the storage page in SATA
// mode.
VOID OpenSataStorage() {
  // The mode is pressed before Next, because the storage page that Next leads to lists the disks
  // of the chosen mode.
  OpenWizardRaidTab();
  Press(WIZARD_ID_RAID_SATA_MODE);
  Press(WIZARD_ID_RAID_PORT_NEXT);
}

// The own strings that the text nodes of a subtree show, in tree order.
std::vector<EFI_STRING_ID> ShownStrings(GUI_NODE *Root, EFI_STRING_ID First, EFI_STRING_ID End) {
  // The range is half open: a call with First = row 0 and End = row 0 + 6 accepts the six ids from
  // row 0 to row 5. Root itself is looked at too, and visibility isn't checked.
  std::vector<EFI_STRING_ID> Ids;
  for (GUI_NODE *Node = Root; Node != nullptr; Node = GuiNodeNext(Node, Root, FALSE)) {
    if (GuiNodeHasItem(Node) && Node->Item->Data != nullptr) {
      EFI_STRING_ID Id = ((LAYOUT_ITEM_DATA *)Node->Item->Data)->StringId;
      if (Id >= First && Id < End) {
        Ids.push_back(Id);
      }
    }
  }
  return Ids;
}

// Answers the modal dialogs of the RAID tab from inside their loops: on a
// turn while a dialog is modal, the button showing the next string id of
// the script is pressed, after noting what the dialog shows.
class DialogScript : public CPeriodicClient {
 public:
  // These are copies taken before the button is pressed, because successive dialogs reuse own
  // strings 518 and 525 and overwrite the earlier text.
  struct Seen {
    std::string Question;             // own string 518, the confirmation's question
    std::string Volume;               // own string 525, a volume's description
    std::vector<EFI_STRING_ID> Rows;  // the disk rows listed
  };
  // String ids of the buttons to press, first one first. Each tick that finds a dialog takes one.
  std::vector<EFI_STRING_ID> Presses;
  // One entry per press, not per dialog: pressing a volume button and then Ok leaves two entries.
  std::vector<Seen> Dialogs;

  // A press that opens a modal dialog doesn't return to the test body until the dialog is
  // answered, so the answers have to come from this periodic call inside the loop. A press made
  // here may open the next dialog and tick this client again before Activate returns, so the
  // script and the notes are brought up to date first.
  VOID Tick() override {
    // All of this must hold before a press is taken: a dialog is modal, the script has something
    // left, and the page showing is the dialog and not the wizard behind it. Otherwise a press
    // would be used up on the wrong page.
    if (!ModalDialogActive || Presses.empty() || ShownPage == nullptr || ShownPage == WizardWindow) {
      return;
    }
    Seen S;
    S.Question = Own(STR_RAID_CONFIRM_TEXT);
    S.Volume = Own(STR_RAID_VOLUME_TEXT);
    // Disk rows come from two id ranges, one for the confirmations and the creation result, one
    // for the volume information. Rows holds the hits of the first range, then those of the
    // second.
    S.Rows = ShownStrings(ShownPage, STR_RAID_DISK_ROW_0, STR_RAID_DISK_ROW_0 + 6);
    std::vector<EFI_STRING_ID> More =
        ShownStrings(ShownPage, STR_RAID_VOLUME_DISK_ROW_0, STR_RAID_VOLUME_DISK_ROW_0 + 6);
    S.Rows.insert(S.Rows.end(), More.begin(), More.end());
    Dialogs.push_back(S);
    EFI_STRING_ID Wanted = Presses.front();
    // Removed before the press, so that a nested tick finds the next id and doesn't press this one
    // again.
    Presses.erase(Presses.begin());
    for (GUI_NODE *Node = ShownPage; Node != nullptr; Node = GuiNodeNext(Node, ShownPage, FALSE)) {
      // Only buttons count; another kind of node showing the same string is passed over.
      if (Node->NodeType == NODE_TYPE_BUTTON && GuiNodeHasItem(Node) &&
          ((LAYOUT_ITEM_DATA *)Node->Item->Data)->StringId == Wanted) {
        // The walk ends here because the press may have closed or replaced the page that Node
        // belongs to.
        Activate(Node);
        return;
      }
    }
    // The id has already left the script, so a missing button is reported once and the next tick
    // goes on with the next id.
    ADD_FAILURE() << "no button " << Wanted << " in the dialog";
  }
};

class WizardWindowTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    // The recorder's lists are globals that outlast a test, so they are emptied for each one.
    gBoxes.clear();
    gBoxAnswers.clear();
  }
  // Runs Body inside a session with the message boxes recorded and the
  // dialog script ticking.
  EFI_STATUS InSession(const std::function<void()> &Body) {
    // The slot is replaced inside the session because the session puts its own message box there
    // when it starts; a recorder set earlier would be overwritten. A failed ASSERT in Body returns
    // only from Body, so the steps after it still run.
    return RunSessionOnce([&] {
      POST_MESSAGE_BOX Kept = gPostMessageProtocol.MessageBox;
      gPostMessageProtocol.MessageBox = RecordBox;
      CGuiApplication *App = CGuiApplication::GetInstance();
      INT32 Slot = App->RegisterPeriodicClient(&Script, 1);
      Body();
      // Script is a member of the fixture, so the application must not keep a pointer to it after
      // the body. A negative slot means the registration failed and there is nothing to clear.
      if (Slot >= 0) {
        App->PeriodicClients[Slot].Client = nullptr;
      }
      gPostMessageProtocol.MessageBox = Kept;
    });
  }
  host::RaidDriver &Raid() { return Board().Forms()->Raid(); }
  DialogScript Script;
};

TEST_F(WizardWindowTest, OpeningAgainStartsOnPageOneWithoutANewSummary) {
  std::string Summary;
  // Each flag starts at the opposite of the expected value, so a body that never ran can't pass.
  bool IntroFirst = false, IntroAgain = true, SummaryHidden = false;
  ASSERT_EQ(InSession([&] {
              TuningWizardOpen(nullptr, nullptr);
              ASSERT_EQ(ShownPage, WizardWindow);
              EXPECT_TRUE(Visible(WIZARD_ID_TUNING_CONTAINER));
              EXPECT_FALSE(Visible(WIZARD_ID_RAID_CONTAINER));
              EXPECT_TRUE(Visible(WIZARD_ID_TUNING_PAGE_1));
              EXPECT_FALSE(Visible(WIZARD_ID_TUNING_PAGE_2));
              IntroFirst = Visible(WIZARD_ID_INTRO);
              SummaryHidden = !Visible(WIZARD_ID_CPU_SUMMARY);
              Summary = Own(STR_TUNING_CPU_SUMMARY);
              // A marker: if the second opening made the summary again, "kept" would be gone. The
              // real text was copied just before for the checks at the end.
              SetHiiStringFormatted(EngineHiiHandle, STR_TUNING_CPU_SUMMARY, u"kept");
              Press(WIZARD_ID_PAGE_1_NEXT);
              EXPECT_TRUE(Visible(WIZARD_ID_TUNING_PAGE_2));
              EXPECT_FALSE(Visible(WIZARD_ID_TUNING_PAGE_1));
              Press(WIZARD_ID_PAGE_2_CANCEL);
              EXPECT_EQ(ShownPage, CurrentMainPage);

              TuningWizardOpen(nullptr, nullptr);
              EXPECT_TRUE(Visible(WIZARD_ID_TUNING_PAGE_1));
              EXPECT_FALSE(Visible(WIZARD_ID_TUNING_PAGE_2));
              IntroAgain = Visible(WIZARD_ID_INTRO);
            }),
            EFI_SUCCESS);
  // rfind with position 0 matches only at the start of the text, so this checks a prefix.
  EXPECT_EQ(Summary.rfind("CPU\n    Freq: ", 0), 0u) << Summary;
  EXPECT_NE(Summary.find("\n    Ratio: "), std::string::npos);
  EXPECT_EQ(Own(STR_TUNING_CPU_SUMMARY), "kept") << "the summary is made once per driver life";
  EXPECT_EQ(Own(STR_TUNING_DRAM_SUMMARY).rfind("DRAM\n    Freq: ", 0), 0u);
  EXPECT_TRUE(IntroFirst);
  EXPECT_TRUE(SummaryHidden) << "during the introduction";
  EXPECT_FALSE(IntroAgain);
}

// The introduction ends after its run of passes and gives way to the
// summaries.
TEST_F(WizardWindowTest, TheIntroductionGivesWayToTheSummaries) {
  bool Ended = false;
  // The introduction needs passes of the main loop, so the check is repeated turn by turn instead
  // of running in one body. Returning true ends the session. The limit ends it on turn 2001 at the
  // latest, so an introduction that never finished would fail the test and not hang it.
  ASSERT_EQ(RunSession([&](int Turn) {
              if (Turn == 1) {
                TuningWizardOpen(nullptr, nullptr);
                return false;
              }
              Ended = !Visible(WIZARD_ID_INTRO) && Visible(WIZARD_ID_CPU_SUMMARY) && Visible(WIZARD_ID_DRAM_SUMMARY);
              return Ended || Turn > 2000;
            }),
            EFI_SUCCESS);
  EXPECT_TRUE(Ended);
}

// The cached "Setup" bytes 649 and 650.
std::vector<uint8_t> TuningBytes() {
  // Returns the scenario byte, then the cooler byte, or an empty vector when the protocol or the
  // variable can't be had or the variable is too short. With the cooler at byte 650, a size of 650
  // is one short and 651 is enough.
  BOARD_VARIABLE_ACCESS_PROTOCOL *Access = nullptr;
  UINT8 *Setup = nullptr;
  UINT64 Size = 0;
  if (gBS->LocateProtocol(&gBoardVariableAccessProtocolGuid, nullptr, (VOID **)&Access) != EFI_SUCCESS ||
      Access->GetCachedVariable(u"Setup", &gSetupVariableGuid, &Setup, &Size) != EFI_SUCCESS ||
      Size <= SETUP_TUNING_COOLER_BYTE) {
    return {};
  }
  return {Setup[SETUP_TUNING_SCENARIO_BYTE], Setup[SETUP_TUNING_COOLER_BYTE]};
}

// The estimate shows the driver's gains for the choices and leaves the
// cached bytes as they were; the driver saw the choices during its calls.
TEST_F(WizardWindowTest, TheEstimateLeavesTheSetupBytesAsTheyWere) {
  host::TuningEstimateDriver *Driver = Board().Tuning();
  ASSERT_NE(Driver, nullptr);
  std::vector<uint8_t> Before, After;
  bool OnPage4 = false;
  ASSERT_EQ(InSession([&] {
              TuningWizardOpen(nullptr, nullptr);
              Press(WIZARD_ID_PAGE_1_NEXT);
              Press(WIZARD_ID_GAMING);
              Press(WIZARD_ID_PAGE_2_NEXT);
              Press(WIZARD_ID_WATER_COOLER);
              // Taken after both choices are pressed, so the comparison covers only the step to
              // page 4, where the estimate is made.
              Before = TuningBytes();
              Press(WIZARD_ID_PAGE_3_NEXT);
              After = TuningBytes();
              OnPage4 = Visible(WIZARD_ID_TUNING_PAGE_4) && !Visible(WIZARD_ID_TUNING_PAGE_3);
            }),
            EFI_SUCCESS);
  // Checked first because two empty vectors would also be equal, and the comparison below would
  // then prove nothing.
  ASSERT_EQ(Before.size(), 2u) << "the board's Setup holds the bytes";
  EXPECT_EQ(After, Before);
  EXPECT_TRUE(OnPage4);
  ASSERT_EQ(Driver->Calls.size(), 2u);
  EXPECT_EQ(Driver->Calls[0].Scenario, TUNING_SCENARIO_GAMING);
  EXPECT_EQ(Driver->Calls[0].Cooler, TUNING_COOLER_WATER);
  EXPECT_EQ(Own(STR_TUNING_CPU_GAIN), "19% up\n");
  EXPECT_EQ(Own(STR_TUNING_DRAM_GAIN), "6% up\n");
  EXPECT_TRUE(gBoxes.empty());
}

// Page 4's Next: No closes the wizard; Yes applies, saves and restarts.
TEST_F(WizardWindowTest, TheApplyAsksAndThenSavesAndRestarts) {
  host::TuningEstimateDriver *Driver = Board().Tuning();
  // Answer 1 is No.
  gBoxAnswers = {1};
  GUI_NODE *Shown = nullptr;
  ASSERT_EQ(InSession([&] {
              TuningWizardOpen(nullptr, nullptr);
              // Page 4's Next is pressed while page 1 is showing, with no choice made. The driver
              // must see no call, since the question is answered with No.
              Press(WIZARD_ID_PAGE_4_NEXT);
              Shown = ShownPage;
            }),
            EFI_SUCCESS);
  EXPECT_EQ(gBoxes, (std::vector<std::string>{"Notice: " + Own(STR_TUNING_APPLY_QUESTION)}));
  EXPECT_NE(Shown, WizardWindow) << "No closes the wizard";
  EXPECT_TRUE(Driver->Calls.empty());

  gBoxes.clear();
  gBoxAnswers = {0};
  // The session ends in a reset, so it runs in a scenario that records the reset, and the outcome
  // is read from Result instead of a session status.
  host::ScenarioResult Result = Fw().RunScenario([&] {
    InSession([&] {
      TuningWizardOpen(nullptr, nullptr);
      Press(WIZARD_ID_DAILY);
      Press(WIZARD_ID_BOX_COOLER);
      Press(WIZARD_ID_PAGE_4_NEXT);
      EXPECT_EQ(CGuiApplication::GetInstance()->LeaveMain, 1) << "the main loop ends";
    });
  });
  EXPECT_TRUE(Result.Reset) << "the system restarts with the tuning";
  // Applying makes a single driver call, where the estimate makes two.
  ASSERT_EQ(Driver->Calls.size(), 1u);
  EXPECT_EQ(Driver->Calls[0].Kind, -1);
  // The flag is global and makes a session end in a reset, so it is cleared before another test
  // starts one.
  ResetRequiredFlag = 0;
}

// F11 opens the window only over the Advanced Mode screen or the dashboard.
TEST_F(WizardWindowTest, TheHotKeyWorksOnlyOnTheMainScreens) {
  ASSERT_EQ(InSession([&] {
              // The refused case comes first, while the wizard is not yet the page showing; after
              // a successful hot key ShownPage couldn't tell the two apart.
              ShowGuiPage(&BlankPage, nullptr);
              TuningWizardHotKey(nullptr, nullptr, nullptr);
              EXPECT_EQ(ShownPage, &BlankPage);
              ShowGuiPage(AdvancedModeRoot, nullptr);
              TuningWizardHotKey(nullptr, nullptr, nullptr);
              EXPECT_EQ(ShownPage, WizardWindow);
            }),
            EFI_SUCCESS);
}

// The tooltip shows only where 115 x 25 fits below the pointer.
TEST_F(WizardWindowTest, TheTooltipShowsOnlyWhereItFits) {
  struct Case {
    INT32 X, Y;
    // The tooltip sits 32 below the pointer and must end short of the screen edge. At X = 909 it
    // would end at 909 + 115 = 1024, so it stays hidden; at 908 it ends at 1023 and shows. At Y =
    // 711 it would end at 711 + 32 + 25 = 768, so it stays hidden.
    bool Shown;
  } Cases[] = {{100, 100, true}, {1024 - 115, 100, false}, {1024 - 116, 100, true}, {100, 768 - 57, false}};
  ASSERT_EQ(InSession([&] {
              CScreenCompositor *Compositor = CScreenCompositor::GetInstance();
              ASSERT_NE(Compositor->Tooltip, nullptr);
              for (const Case &C : Cases) {
                // Hidden before each case, so a tooltip left from the case before can't count as
                // shown.
                Compositor->Tooltip->SetVisible(FALSE);
                Compositor->Cursor->SetX(C.X);
                Compositor->Cursor->SetY(C.Y);
                // The second argument decides what the call does: null opens the wizard, a pointer
                // to 0 is the pointer entering and a pointer to 1 is it leaving.
                UINT16 Enter = 0;
                TuningWizardOpen(nullptr, &Enter);
                EXPECT_EQ(Compositor->Tooltip->IsVisible() != 0, C.Shown) << C.X << "," << C.Y;
                if (C.Shown) {
                  EXPECT_EQ(Compositor->Tooltip->GetX(), C.X);
                  EXPECT_EQ(Compositor->Tooltip->GetY(), C.Y + 32);
                }
                UINT16 Leave = 1;
                TuningWizardOpen(nullptr, &Leave);
              }
            }),
            EFI_SUCCESS);
}

// ---- The RAID tab -----------------------------------------------------------------------------------

// With the RAID driver running the tab begins on port selection; the
// storage page lists the disks of the mode, and the type pages grey what
// the usable disks cannot make.
TEST_F(WizardWindowTest, TheStoragePageListsTheDisksOfThePortMode) {
  std::vector<EFI_STRING_ID> SataRows, PcieRows;
  std::string Welcome;
  UINT32 SataNext = 99, PcieNext = 99, VolumeInfo = 99, Raid10 = 99, Raid5 = 99, Raid1 = 99;
  ASSERT_EQ(InSession([&] {
              OpenWizardRaidTab();
              EXPECT_TRUE(Visible(WIZARD_ID_RAID_CONTAINER));
              EXPECT_FALSE(Visible(WIZARD_ID_TUNING_CONTAINER));
              EXPECT_TRUE(Visible(WIZARD_ID_RAID_PORT));
              Press(WIZARD_ID_RAID_SATA_MODE);
              Press(WIZARD_ID_RAID_PORT_NEXT);
              EXPECT_TRUE(Visible(WIZARD_ID_RAID_STORAGE));
              EXPECT_FALSE(Visible(WIZARD_ID_RAID_PORT));
              // Read while the SATA list is up, because the same page is filled again for PCIe
              // further down.
              SataRows = ShownStrings(WizardNode(WIZARD_ID_RAID_STORAGE), STR_RAID_DISK_ROW_0, STR_RAID_DISK_ROW_0 + 6);
              SataNext = State(WIZARD_ID_RAID_STORAGE_NEXT);
              VolumeInfo = State(WIZARD_ID_RAID_VOLUME_INFO);
              Welcome = Own(STR_RAID_WELCOME_TEXT);
              Press(WIZARD_ID_RAID_STORAGE_NEXT);
              Press(WIZARD_ID_RAID_EASY_BACKUP);
              Press(WIZARD_ID_RAID_FUNCTION_NEXT);
              EXPECT_TRUE(Visible(WIZARD_ID_RAID_EASY_TYPE));
              // Two disks are usable here. RAID 10 needs four and RAID 5 needs three, so both are
              // greyed, while RAID 1 needs two and stays normal.
              Raid10 = State(WIZARD_ID_RAID_LEVEL_10);
              Raid1 = State(WIZARD_ID_RAID_LEVEL_1);
              Press(WIZARD_ID_RAID_EASY_BACK);
              Press(WIZARD_ID_RAID_SUPER_SPEED);
              Press(WIZARD_ID_RAID_FUNCTION_NEXT);
              EXPECT_TRUE(Visible(WIZARD_ID_RAID_SPEED_TYPE));
              Raid5 = State(WIZARD_ID_RAID_LEVEL_5);

              // Goes straight back to port selection without pressing Back through the pages.
              RaidWizardShowPage(RAID_STEP_PORT);
              Press(WIZARD_ID_RAID_PCIE_MODE);
              Press(WIZARD_ID_RAID_PORT_NEXT);
              PcieRows = ShownStrings(WizardNode(WIZARD_ID_RAID_STORAGE), STR_RAID_DISK_ROW_0, STR_RAID_DISK_ROW_0 + 6);
              PcieNext = State(WIZARD_ID_RAID_STORAGE_NEXT);
            }),
            EFI_SUCCESS);
  EXPECT_EQ(SataRows, (std::vector<EFI_STRING_ID>{STR_RAID_DISK_ROW_0, STR_RAID_DISK_ROW_0 + 1}));
  EXPECT_EQ(SataNext, (UINT32)CONTROL_STATE_NORMAL);
  EXPECT_EQ(VolumeInfo, (UINT32)CONTROL_STATE_SUPPRESSED) << "no volume yet";
  EXPECT_EQ(Welcome, Own(STR_RAID_WELCOME_DISKS));
  EXPECT_EQ(Raid10, (UINT32)CONTROL_STATE_GRAYED);
  EXPECT_EQ(Raid1, (UINT32)CONTROL_STATE_NORMAL);
  EXPECT_EQ(Raid5, (UINT32)CONTROL_STATE_GRAYED);
  // A disk keeps its row id in either mode: the SATA disks have rows 0 and 1, and the PCIe disk is
  // row 2 even when it is listed alone. One disk is too few for a volume, so Next is greyed.
  EXPECT_EQ(PcieRows, (std::vector<EFI_STRING_ID>{STR_RAID_DISK_ROW_0 + 2}));
  EXPECT_EQ(PcieNext, (UINT32)CONTROL_STATE_GRAYED);
  EXPECT_EQ(Own(STR_RAID_DISK_ROW_0 + 2), "M.2 Slot 1 Sample NVMe 1000\n931GB, PCIe");
}

// The welcome text follows what there is: listed disks (480), volumes and
// no listed disk (482, the volume information shown), neither (481).
TEST_F(WizardWindowTest, TheWelcomeTextFollowsTheDisksAndVolumes) {
  struct Seen {
    std::string Welcome;
    UINT32 VolumeInfo;
  };
  // Runs a whole session for each reading, so the wizard meets the driver's disks and volumes as
  // they were set just before. Mode is the id of the mode button to press.
  auto StoragePage = [&](UINT32 Mode) {
    Seen S{"", 99};
    EXPECT_EQ(InSession([&] {
                OpenWizardRaidTab();
                Press(Mode);
                Press(WIZARD_ID_RAID_PORT_NEXT);
                S = {Own(STR_RAID_WELCOME_TEXT), State(WIZARD_ID_RAID_VOLUME_INFO)};
              }),
              EFI_SUCCESS);
    return S;
  };
  Raid().SetDisks({{u"SATA Port 0", u"Disk A", 100, u"SATA"}, {u"SATA Port 1", u"Disk B", 100, u"SATA"}});
  // The third value is a mask of disk indexes: 0x03 has bits 0 and 1 set, which are Disk A and
  // Disk B. Both are SATA, so PCIe mode lists no disk but still has the volume to show.
  Raid().AddVolume({u"", RAID_LEVEL_VALUE_1, 0x03, 0x80});
  Seen Listed = StoragePage(WIZARD_ID_RAID_SATA_MODE);
  Seen VolumesOnly = StoragePage(WIZARD_ID_RAID_PCIE_MODE);
  // With this disk list the volume no longer counts, so PCIe mode is left with neither a disk nor
  // a volume.
  Raid().SetDisks({{u"SATA Port 0", u"Disk A", 100, u"SATA"}});
  Seen Nothing = StoragePage(WIZARD_ID_RAID_PCIE_MODE);
  EXPECT_EQ(Listed.Welcome, Own(STR_RAID_WELCOME_DISKS)) << "the disks of a volume are still listed";
  EXPECT_EQ(Listed.VolumeInfo, (UINT32)CONTROL_STATE_NORMAL);
  EXPECT_EQ(VolumesOnly.Welcome, Own(STR_RAID_WELCOME_VOLUMES));
  EXPECT_EQ(VolumesOnly.VolumeInfo, (UINT32)CONTROL_STATE_NORMAL);
  EXPECT_EQ(Nothing.Welcome, Own(STR_RAID_WELCOME_NO_DISKS));
  EXPECT_EQ(Nothing.VolumeInfo, (UINT32)CONTROL_STATE_SUPPRESSED);
}

// A level-1 volume through both confirmations: the confirmation lists the
// two disks, the driver makes the volume, the result describes it and the
// system restarts.
TEST_F(WizardWindowTest, AVolumeIsCreatedThroughBothConfirmations) {
  // One Yes for each of the two confirmations and one for the dialog that shows the result.
  Script.Presses = {STR_YES, STR_YES, STR_YES};
  host::ScenarioResult Result = Fw().RunScenario([&] {
    InSession([&] {
      OpenSataStorage();
      Press(WIZARD_ID_RAID_STORAGE_NEXT);
      Press(WIZARD_ID_RAID_EASY_BACKUP);
      Press(WIZARD_ID_RAID_FUNCTION_NEXT);
      Press(WIZARD_ID_RAID_LEVEL_1);
      // This press returns only after the script has answered the dialogs that follow from it.
      Press(WIZARD_ID_RAID_EASY_NEXT);
    });
  });
  EXPECT_TRUE(Result.Reset);
  ResetRequiredFlag = 0;
  ASSERT_EQ(Raid().Volumes().size(), 1u);
  EXPECT_EQ(Raid().Volumes()[0].Disks, 0x03);
  ASSERT_EQ(Script.Dialogs.size(), 3u);
  EXPECT_EQ(Script.Dialogs[0].Question, Own(STR_RAID_CONFIRM_FIRST));
  EXPECT_EQ(Script.Dialogs[1].Question, Own(STR_RAID_CONFIRM_SECOND));
  EXPECT_EQ(Script.Dialogs[0].Rows, (std::vector<EFI_STRING_ID>{STR_RAID_DISK_ROW_0, STR_RAID_DISK_ROW_0 + 1}));
  // The result has no status line, unlike the text in the volume information.
  EXPECT_EQ(Script.Dialogs[2].Volume, "Volume: Volume1\nRAID Level: RAID1\nSize: 1863GB");
  EXPECT_EQ(Script.Dialogs[2].Rows, (std::vector<EFI_STRING_ID>{STR_RAID_DISK_ROW_0, STR_RAID_DISK_ROW_0 + 1}));
  EXPECT_EQ(gBoxes, (std::vector<std::string>{"RAID: This setup is completed\nsystem will be reset"}));
}

// Cancel on the second question sends nothing to the driver; a creation the
// driver refuses is shown as a failure, without the result or a restart.
TEST_F(WizardWindowTest, NoVolumeMeansNoCongratulations) {
  // Two tries share the script: Yes and Cancel for the first, Yes and Yes for the second. A result
  // dialog would need a fifth press.
  Script.Presses = {STR_YES, STR_CANCEL, STR_YES, STR_YES};
  size_t CallsAfterCancel = 0, CallsBefore = 0;
  bool StillOnType = false;
  ASSERT_EQ(InSession([&] {
              OpenSataStorage();
              Press(WIZARD_ID_RAID_STORAGE_NEXT);
              Press(WIZARD_ID_RAID_SUPER_SPEED);
              Press(WIZARD_ID_RAID_FUNCTION_NEXT);
              Press(WIZARD_ID_RAID_LEVEL_0);
              // The two counts enclose the first try alone, so the callbacks of the refused
              // creation stay out of the check below.
              CallsBefore = Raid().Access().Callbacks.size();
              Press(WIZARD_ID_RAID_SPEED_NEXT);
              CallsAfterCancel = Raid().Access().Callbacks.size();
              Raid().RefuseCreate = true;
              Press(WIZARD_ID_RAID_SPEED_NEXT);
              StillOnType = ShownPage == WizardWindow && Visible(WIZARD_ID_RAID_SPEED_TYPE);
              EXPECT_EQ(CGuiApplication::GetInstance()->LeaveMain, 0);
            }),
            EFI_SUCCESS);
  EXPECT_EQ(ResetRequiredFlag, 0);
  EXPECT_TRUE(Raid().Volumes().empty());
  // Only the disk texts of the confirmations' lists reached the driver.
  for (size_t I = CallsBefore; I < CallsAfterCancel; I++) {
    // Only the low byte of the 16-bit question id is compared, so the high byte may differ between
    // callbacks.
    EFI_QUESTION_ID Id = Raid().Access().Callbacks[I].QuestionId;
    EXPECT_EQ((Id & 0xFF), 0x19) << std::hex << Id;
  }
  EXPECT_EQ(Script.Dialogs.size(), 4u) << "two questions, then two more; no result";
  EXPECT_EQ(gBoxes, (std::vector<std::string>{"RAID: " + Own(STR_RAID_CREATE_FAILED)}));
  EXPECT_TRUE(StillOnType);
}

// The volume information lists a button per volume; the third shows
// volume 2.
TEST_F(WizardWindowTest, TheThirdVolumeButtonShowsVolumeTwo) {
  Raid().SetDisks({{u"SATA Port 0", u"Disk A", 100, u"SATA"},
                   {u"SATA Port 1", u"Disk B", 100, u"SATA"},
                   {u"SATA Port 2", u"Disk C", 200, u"SATA"},
                   {u"SATA Port 3", u"Disk D", 200, u"SATA"},
                   {u"SATA Port 4", u"Disk E", 300, u"SATA"},
                   {u"SATA Port 5", u"Disk F", 300, u"SATA"}});
  // The masks pair the disks off: 0x03 is A and B, 0x0C (bits 2 and 3) is C and D, and 0x30 (bits
  // 4 and 5) is E and F.
  Raid().AddVolume({u"", RAID_LEVEL_VALUE_1, 0x03, 0x80});
  Raid().AddVolume({u"", RAID_LEVEL_VALUE_1, 0x0C, 0x80});
  // The level is the driver's own value and not the RAID number: 1 is shown as RAID0. This is the
  // one volume with a name; an empty name is shown as "Volume" and a number counted from 1.
  Raid().AddVolume({u"Data", 1, 0x30, 0x40});
  Script.Presses = {STR_RAID_VOLUME_1 + 2, STR_OK};
  ASSERT_EQ(InSession([&] {
              OpenSataStorage();
              Press(WIZARD_ID_RAID_VOLUME_INFO);
              EXPECT_EQ(ShownPage, WizardWindow) << "Ok goes back";
              EXPECT_TRUE(Visible(WIZARD_ID_RAID_STORAGE));
            }),
            EFI_SUCCESS);
  ASSERT_EQ(Script.Dialogs.size(), 2u);
  // Noted before the first press, so this is the volume the dialog opens with. RAID1 mirrors its
  // two 100GB disks, which leaves 100GB.
  EXPECT_EQ(Script.Dialogs[0].Volume, "Volume: Volume1\nRAID Level: RAID1\nSize: 100GB\nStatus: Normal");
  // RAID0 adds its disks up: 300GB + 300GB = 600GB.
  EXPECT_EQ(Script.Dialogs[1].Volume, "Volume: Data\nRAID Level: RAID0\nSize: 600GB\nStatus: Normal");
  EXPECT_EQ(Script.Dialogs[1].Rows,
            (std::vector<EFI_STRING_ID>{STR_RAID_VOLUME_DISK_ROW_0 + 4, STR_RAID_VOLUME_DISK_ROW_0 + 5}));
  EXPECT_EQ(Own(STR_RAID_VOLUME_1 + 2), "Data");
}

// Without the RAID driver's form (a board in AHCI mode) the tab begins on
// the enable page; Yes saves, marks the wizard for the next start and
// restarts.
TEST_F(WizardWindowTest, EnablingRaidSetsTheFlagAndRestarts) {
  // Done before the session starts, so the tab finds no RAID form when it opens.
  ASSERT_EQ(Raid().Access().Unpublish(Raid().HiiHandle()), EFI_SUCCESS);
  // The button is pressed twice: the first question gets No, the second Yes.
  gBoxAnswers = {1, 0};
  bool OnEnable = false, StayedAfterNo = false;
  host::ScenarioResult Result = Fw().RunScenario([&] {
    InSession([&] {
      OpenWizardRaidTab();
      OnEnable = Visible(WIZARD_ID_RAID_ENABLE) && !Visible(WIZARD_ID_RAID_PORT);
      // Remembered because enabling may change CurrentMainPage on the way; it must be the same
      // page again afterwards.
      GUI_NODE *Main = CurrentMainPage;
      Press(WIZARD_ID_RAID_ENABLE_YES);
      // After No, neither the main loop is told to end nor a reset asked for, so the same button
      // can be pressed again.
      StayedAfterNo = CGuiApplication::GetInstance()->LeaveMain == 0 && ResetRequiredFlag == 0;
      Press(WIZARD_ID_RAID_ENABLE_YES);
      EXPECT_EQ(CurrentMainPage, Main) << "put back";
    });
  });
  EXPECT_TRUE(OnEnable);
  EXPECT_TRUE(StayedAfterNo);
  EXPECT_TRUE(Result.Reset);
  ResetRequiredFlag = 0;
  // The count constructor makes two equal entries, one question for each press.
  EXPECT_EQ(gBoxes, (std::vector<std::string>(2, "RAID: Do you want enable RAID?")));
  UINT8 Flag = 0;
  UINT32 Attributes = 0;
  // Goes in as the buffer's capacity and comes back as the variable's real size, so the check for
  // 1 below shows that a single byte was stored.
  UINTN Size = sizeof(Flag);
  ASSERT_EQ(Fw().variables().Get(u"WizardRaidFlag", &gBoardFlagsVariableGuid, &Attributes, &Size, &Flag), EFI_SUCCESS);
  EXPECT_EQ(Flag, 1);
  EXPECT_EQ(Size, 1u);
  // Non-volatile, so the flag is still there after the restart. The two attributes make 1 + 2 = 3,
  // and a later session sets the flag back to 0 and keeps them.
  EXPECT_EQ(Attributes, (UINT32)(EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS));
}

}  // namespace
}  // namespace frontend_tests
