// SSD Secure Erase in a setup session on the sample board with simulated
// drives: the page lists the drives, a chosen drive's confirmations and
// outcomes come in the confirm box (answered by pressing its buttons, as a
// page or from inside a modal loop), the erase runs under the progress box,
// and Esc and Exit ask to leave.  The page is left in out/secure-erase.png.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "frontend/FrontEndTest.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/anim/Clock.h"
#include "gui/app/Application.h"
#include "guid/BoardVariables.h"
#include "host/hw/Hardware.h"
#include "host/rt/Variables.h"
#include "resources/strings/SetupStrings.h"
#include "support/EraseDrives.h"
#include "tools/erase/SecureErase.h"

namespace frontend_tests {
namespace {

std::string OwnText(EFI_STRING_ID Token) {
  CHAR16 *Text = GetHiiString(OWN_HII_HANDLE, Token, nullptr);
  std::string Ascii = Text != nullptr ? host::ToAscii(Text) : "";
  DxeFreePool(Text);
  return Ascii;
}

LAYOUT_ITEM_DATA *Data(GUI_NODE *Node) { return (LAYOUT_ITEM_DATA *)Node->Item->Data; }
std::string NodeText(GUI_NODE *Node) { return Node != nullptr ? OwnText(Data(Node)->StringId) : "(none)"; }

void Event(GUI_NODE *Node, UINT32 Code) {
  CONTROL_EVENT Record = {Code, 0, 0, 0};
  OnWidgetEvent((UINT64)(UINTN)Node->Item, &Record, nullptr);
}
void Press(GUI_NODE *Node) { Event(Node, CONTROL_EVENT_ACTIVATED); }

// The drive rows of the page, in list order.
std::vector<GUI_NODE *> DriveRows() {
  std::vector<GUI_NODE *> Rows;
  GUI_NODE *List = SecureErasePage != nullptr ? GuiNodeFindById(SecureErasePage, SECURE_ERASE_NODE_LIST) : nullptr;
  for (GUI_NODE *Row = List != nullptr ? List->FirstChild : nullptr; Row != nullptr; Row = Row->NextSibling) {
    Rows.push_back(Row);
  }
  return Rows;
}
GUI_NODE *RowPart(GUI_NODE *Row, UINT32 Id) { return GuiNodeFindById(Row, Id); }

// A confirm box as the user saw it.
struct BoxSeen {
  std::string Title, Text;
  UINT16 First;  // the first button's label
  UINT32 Action;
  bool Modal;
};

// What the session's selection list and progress box were asked, recorded
// on their way to the GUI's dialogs.
struct SelectionSeen {
  UINT32 TitleToken, HelpToken;
  std::vector<UINT16> Tokens;
  UINT16 Initial;
};
std::vector<SelectionSeen> gSelections;
std::vector<UINTN> gProgress;  // the percentages drawn
POST_SELECTION_LIST gGuiSelectionList;
POST_PROGRESS_BOX gGuiProgressBox;

EFI_STATUS EFIAPI RecordSelection(EFI_HII_HANDLE Handle, UINT32 Title, UINT32 Help, POST_SELECTION_ITEM *Items,
                                  UINT32 Count, UINT16 *Selection) {
  SelectionSeen Seen{Title, Help, {}, *Selection};
  for (UINT32 Index = 0; Index < Count; Index++) {
    Seen.Tokens.push_back(Items[Index].Token);
  }
  gSelections.push_back(Seen);
  return gGuiSelectionList(Handle, Title, Help, Items, Count, Selection);
}

EFI_STATUS EFIAPI RecordProgress(INT32 Action, const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Legend,
                                 UINTN Percent, VOID **Handle, POST_KEY_RECORD *Key) {
  if (Action == 2 || Action == 3) {
    gProgress.push_back(Percent);
  }
  return gGuiProgressBox(Action, Title, Message, Legend, Percent, Handle, Key);
}

class SecureErasePageTest : public FrontEndTest, public testing_support::EraseDriveBench, public CPeriodicClient {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    AddEraseBridges(Fw());
    SetRaid(0);
    gSelections.clear();
    gProgress.clear();
  }
  void TearDown() override {
    Forget();
    SecureEraseForgetPassword();
    RemoveEraseDrives();
    FrontEndTest::TearDown();
  }

  // Drives whose erase takes two seconds: the progress box draws the
  // screen at every second of it.
  host::DiskDeviceList &AddSata(std::vector<host::SecurityDriveConfig> Configs) {
    for (host::SecurityDriveConfig &Config : Configs) {
      Config.EraseSeconds = 2;
    }
    return EraseDriveBench::AddSata(Configs);
  }
  host::NvmeController &AddNvme(host::NvmeControllerConfig Config) {
    Config.FormatSeconds = 2;
    return EraseDriveBench::AddNvme(Config);
  }

  // "Setup" byte 232 (the SATA controller's RAID mode).
  void SetRaid(UINT8 Raid) {
    std::vector<uint8_t> Setup(4096);
    UINTN Size = Setup.size();
    UINT32 Attributes = 7;
    if (Fw().variables().Get(u"Setup", &gSetupVariableGuid, &Attributes, &Size, Setup.data()) != EFI_SUCCESS) {
      Size = SETUP_VARIABLE_BYTES;
    }
    Setup.resize(Size < SETUP_VARIABLE_BYTES ? SETUP_VARIABLE_BYTES : Size);
    Setup[SETUP_SATA_RAID_MODE_OFFSET] = Raid;
    Fw().variables().Put(u"Setup", gSetupVariableGuid, Attributes, Setup);
  }

  // Inside a session: the confirm boxes of modal loops and the selection
  // list are answered from this turn on, the slots recorded.
  void Watch() {
    CGuiApplication *App = CGuiApplication::GetInstance();
    if (Slot_ < 0) {
      Slot_ = App->RegisterPeriodicClient(this, 1);
    }
    POST_MESSAGE_PROTOCOL *Post = &gPostMessageProtocol;
    if (Post->SelectionList != RecordSelection) {
      gGuiSelectionList = Post->SelectionList;
      Post->SelectionList = RecordSelection;
    }
    if (Post->ProgressBox != RecordProgress) {
      gGuiProgressBox = Post->ProgressBox;
      Post->ProgressBox = RecordProgress;
    }
  }
  void Forget() {
    if (Slot_ >= 0 && CGuiApplication::Existing() != nullptr) {
      CGuiApplication::Existing()->PeriodicClients[Slot_].Client = nullptr;
    }
    Slot_ = -1;
  }

  // The confirm box shown now: seen, and its first (answer 0) or second
  // button pressed (the first once the answers ran out).
  void AnswerBox(bool Modal) {
    GUI_NODE *First = GuiNodeFindById(ConfirmBox, 4101);
    Boxes.push_back({NodeText(GuiNodeFindById(ConfirmBox, 4099)), NodeText(GuiNodeFindById(ConfirmBox, 4100)),
                     Data(First)->StringId, Data(First)->ActionId, Modal});
    UINT8 Answer = 0;
    if (!Answers.empty()) {
      Answer = Answers.front();
      Answers.erase(Answers.begin());
    }
    Press(Answer == 0 ? First : GuiNodeFindById(ConfirmBox, 4102));
  }

  // Each turn of a modal loop: its confirm box or the selection list.
  VOID Tick() override {
    CGuiApplication *App = CGuiApplication::GetInstance();
    if (Slot_ >= 0) {
      App->PeriodicClients[Slot_].LastRunMs = GuiClockMs() - 1;  // due on every turn
    }
    if (!ModalDialogActive || App->LeaveModal) {
      return;
    }
    if (ShownPage == ConfirmBox) {
      AnswerBox(true);
    } else if (ShownPage == SelectionListDialog) {
      if (SelectionRow < 0) {
        Event(SelectionListDialog, CONTROL_EVENT_DISMISSED);
      } else {
        SelectionIndex = (UINT16)SelectionRow;
        SelectionMade = 1;
        App->LeaveModal = 1;
      }
    }
  }

  // A choice of a drive: its row, the answers to its confirm boxes in
  // turn, and a check run in the session once the page is back.
  struct Choice {
    size_t Row;
    std::vector<UINT8> Answers;
    std::function<void()> Then = [] {};
  };
  // A session in which the exit menu's item opens the page and each choice's
  // port button is pressed in turn, its confirm boxes answered until the
  // page is back.  Inside a scenario that a reset ends.
  host::ScenarioResult Choose(std::vector<Choice> Choices) {
    size_t Next = 0;
    host::ScenarioResult Result = Fw().RunScenario([&] {
      RunSession([&](int Turn) {
        if (Turn == 1) {
          Watch();
          SecureEraseMenuOpen();
        }
        if (!ModalDialogActive && ShownPage == ConfirmBox) {
          AnswerBox(false);
          return false;
        }
        if (ShownPage != SecureErasePage || SecureErasePage == nullptr) {
          ADD_FAILURE() << "not back on the page";
          return true;
        }
        if (Next > 0) {
          Choices[Next - 1].Then();
        }
        if (Next == Choices.size()) {
          return true;
        }
        std::vector<GUI_NODE *> Rows = DriveRows();
        const Choice &Now = Choices[Next++];
        if (Now.Row >= Rows.size()) {
          ADD_FAILURE() << "no row " << Now.Row;
          return true;
        }
        Answers = Now.Answers;
        Press(RowPart(Rows[Now.Row], SECURE_ERASE_NODE_PORT));
        return false;
      });
    });
    Forget();
    return Result;
  }
  std::vector<uint8_t> Stored(const std::u16string &Name) {
    std::vector<uint8_t> Data;
    Fw().variables().Read(Name, gSecureEraseGuid, &Data);
    return Data;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> All;
    for (const BoxSeen &Box : Boxes) {
      All.push_back(Box.Text);
    }
    return All;
  }

  std::vector<BoxSeen> Boxes;
  std::vector<UINT8> Answers;
  int SelectionRow = -1;  // the row the selection list's answer chooses; -1 Esc

 private:
  INT32 Slot_ = -1;
};

const char kConfirm[] = "Secure Erase will delete all partitions in your\r\nselected SSD. Do you want to continue?";
const char kDone[] = "Secure Erase process is completed successfully. \r\nYour computer will now restart.";
const char kStopped[] =
    "Secure Erase process stopped as the specified \r\ndrive is currently locked. You may need to run \r\nSecure "
    "Erase again.";
const char kNotSupported[] = "Your SSD does not support Secure Erase.";

std::filesystem::path OutDir() {
  std::filesystem::path Out = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "out";
  std::filesystem::create_directories(Out);
  return Out;
}

TEST_F(SecureErasePageTest, ThePageListsTheDrivesAndAChosenDriveAsksInTheConfirmBox) {
  host::NvmeControllerConfig M2;
  M2.Bus = kBusM2;
  M2.Model = "SIM NVME SSD";
  M2.Namespaces = {{1, 250000000, {9}, 0}};  // 128 GB
  AddNvme(M2);
  host::SecurityDriveConfig Frozen = Ssd(u"SIM SATA FROZEN", 1);
  Frozen.Frozen = true;
  AddSata({Ssd(u"SIM SATA READY", 0), Frozen});
  struct RowSeen {
    std::string Port, Model, Status, Capacity;
  };
  std::vector<RowSeen> Rows;
  std::vector<std::string> Heads;
  GUI_NODE *Page = nullptr, *Before = nullptr, *MainWhileOpen = nullptr, *Back = nullptr;
  GUI_NODE_ITEM *FocusBack = nullptr, *ChosenItem = nullptr;
  bool Saved = false;
  ASSERT_EQ(RunSession([&](int Turn) {
              if (Turn == 1) {
                Watch();
                Before = CurrentMainPage;
                SecureEraseMenuOpen();
                Page = SecureErasePage;
                MainWhileOpen = CurrentMainPage;
                for (GUI_NODE *Row : DriveRows()) {
                  Rows.push_back({NodeText(RowPart(Row, SECURE_ERASE_NODE_PORT)),
                                  NodeText(RowPart(Row, SECURE_ERASE_NODE_MODEL)),
                                  NodeText(RowPart(Row, SECURE_ERASE_NODE_STATUS)),
                                  NodeText(RowPart(Row, SECURE_ERASE_NODE_CAPACITY))});
                }
                for (UINT32 Id = 0x52409; Id <= 0x5240C; Id++) {
                  Heads.push_back(NodeText(GuiNodeFindById(SecureErasePage, Id)));
                }
                return false;
              }
              if (Turn == 3) {
                Saved = Display().SavePng((OutDir() / "secure-erase.png").string());
                std::vector<GUI_NODE *> Shown = DriveRows();
                if (Shown.size() < 2) {
                  return true;
                }
                ChosenItem = RowPart(Shown[1], SECURE_ERASE_NODE_PORT)->Item;
                Answers = {1};  // Cancel
                Press(RowPart(Shown[1], SECURE_ERASE_NODE_PORT));
                return false;
              }
              if (!ModalDialogActive && ShownPage == ConfirmBox) {
                AnswerBox(false);
                return false;
              }
              if (Turn > 3) {
                Back = ShownPage;
                FocusBack = MainPageFocusItem;
                return true;
              }
              return false;
            }),
            EFI_SUCCESS);
  EXPECT_TRUE(Saved);
  ASSERT_EQ(Rows.size(), 3u) << "the namespace first, then the SATA drives";
  EXPECT_EQ(Rows[0].Port, "KORVEL_M.2_1:");
  EXPECT_EQ(Rows[0].Model.substr(0, 12), "SIM NVME SSD");
  EXPECT_EQ(Rows[0].Status, "Ready");
  EXPECT_EQ(Rows[0].Capacity, "128.0GB");
  EXPECT_EQ(Rows[1].Port, "SATA6G_1 ");
  EXPECT_EQ(Rows[1].Model.substr(0, 14), "SIM SATA READY");
  EXPECT_EQ(Rows[1].Status, "Ready");
  EXPECT_EQ(Rows[2].Port, "SATA6G_2 ");
  EXPECT_EQ(Rows[2].Status, "Frozen");
  EXPECT_EQ(Heads, (std::vector<std::string>{"Port #", "SSD Name", "Status", "Total Capacity"}));
  ASSERT_NE(Page, nullptr);
  EXPECT_EQ(MainWhileOpen, Page);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, kConfirm);
  EXPECT_EQ(Boxes[0].Title, "");
  EXPECT_EQ(Boxes[0].First, STR_OK);
  EXPECT_EQ(Boxes[0].Action, (UINT32)SECURE_ERASE_ACTION_START_READY);
  EXPECT_FALSE(Boxes[0].Modal) << "the confirm box is shown as a page";
  EXPECT_EQ(Back, Page) << "Cancel shows the page again";
  EXPECT_EQ(FocusBack, ChosenItem) << "on the chosen row";
  EXPECT_NE(Before, Page);
  EXPECT_TRUE(SecurityCommands(*Lists[0], 0).empty());
}

TEST_F(SecureErasePageTest, AReadyDriveIsErasedAfterTwoConfirmationsAndTheSystemRestarts) {
  AddSata({Ssd(u"KEEP", 1), Ssd(u"WIPE", 2)});
  host::ScenarioResult Result = Choose({{1, {0, 0, 0}}});
  EXPECT_TRUE(Result.Reset);
  EXPECT_EQ(Result.ResetType, EfiResetCold);
  EXPECT_EQ(Drives[1]->Erases(), 1);
  EXPECT_EQ(Drives[0]->Erases(), 0);
  EXPECT_FALSE(Drives[1]->Enabled());
  std::vector<std::string> Shown = Texts();
  ASSERT_EQ(Shown.size(), 3u);
  EXPECT_EQ(Shown[0], kConfirm);
  EXPECT_NE(Shown[1].find("All data on the SSD will be deleted"), std::string::npos);
  EXPECT_EQ(Boxes[1].Action, (UINT32)SECURE_ERASE_ACTION_RUN);
  EXPECT_EQ(Shown[2], kDone);
  EXPECT_TRUE(Boxes[2].Modal) << "the outcome waits for its Ok before the restart";
  ASSERT_FALSE(gProgress.empty());
  EXPECT_EQ(gProgress.back(), 100u);
  SkipPoolCheck();  // the restart ends the session where it stands
}

TEST_F(SecureErasePageTest, CancelAtEitherConfirmationErasesNothing) {
  AddSata({Ssd(u"KEEP")});
  EXPECT_FALSE(Choose({{0, {1}}, {0, {0, 1}}}).Reset);
  EXPECT_EQ(Texts().size(), 3u);
  EXPECT_EQ(Drives[0]->Erases(), 0);
  EXPECT_TRUE(SecurityCommands(*Lists[0], 0).empty());
}

TEST_F(SecureErasePageTest, UnsupportedDrivesOpenNoConfirmation) {
  host::SecurityDriveConfig Plain = Ssd(u"PLAIN");
  Plain.Supported = false;
  AddSata({Plain});
  host::NvmeControllerConfig NoFormat;
  NoFormat.Oacs = 0;
  AddNvme(NoFormat);
  std::vector<UINT64> States;
  auto Keep = [&] { States.push_back(SecureEraseState); };
  EXPECT_FALSE(Choose({{0, {}, Keep}, {1, {}, Keep}}).Reset);
  EXPECT_EQ(States, (std::vector<UINT64>{SECURE_ERASE_NOT_SUPPORTED, SECURE_ERASE_NOT_SUPPORTED}));
  EXPECT_TRUE(Boxes.empty());
  EXPECT_TRUE(gSelections.empty());
}

// A frozen drive: the warning, then the frozen message, whose Ok asks for
// the page after a hard reset (its Cancel stays).
TEST_F(SecureErasePageTest, AFrozenDriveRestartsIntoThePage) {
  host::SecurityDriveConfig Frozen = Ssd(u"ICE");
  Frozen.Frozen = true;
  AddSata({Frozen});
  std::vector<uint8_t> AfterCancel;
  host::ScenarioResult Result =
      Choose({{0, {0, 1}, [&] { AfterCancel = Stored(u"SecureErase"); }}, {0, {0, 0}}});
  EXPECT_TRUE(Result.Reset);
  EXPECT_EQ(Result.ResetType, EfiResetCold);
  EXPECT_NE(AfterCancel, std::vector<uint8_t>{1}) << "Cancel on the frozen message stays";
  std::vector<std::string> Shown = Texts();
  ASSERT_EQ(Shown.size(), 4u);
  EXPECT_NE(Shown[2].find("back up"), std::string::npos);
  EXPECT_EQ(Boxes[2].Action, (UINT32)SECURE_ERASE_ACTION_START);
  EXPECT_NE(Shown[3].find("frozen"), std::string::npos);
  EXPECT_EQ(Boxes[3].Action, (UINT32)SECURE_ERASE_ACTION_RESTART);
  EXPECT_EQ(Stored(u"SecureErase"), std::vector<uint8_t>{1});
  EXPECT_TRUE(SecurityCommands(*Lists[0], 0).empty());
  const host::HwAccess &Last = Fw().hardware().Log().back();
  EXPECT_TRUE(Last.Space == 'i' && Last.Address == 0xCF9 && Last.Write && Last.Value == 0x0E);
  SkipPoolCheck();  // the restart ends the session where it stands
}

// After that restart: the setup entry clears the request and opens the
// page.
TEST_F(SecureErasePageTest, TheRequestOpensThePageAtEntry) {
  AddSata({Ssd(u"ICE")});
  Fw().variables().Put(u"SecureErase", gSecureEraseGuid, 7, {1});
  GUI_NODE *Shown = nullptr, *Page = nullptr;
  ASSERT_EQ(RunSessionOnce([&] {
              Shown = ShownPage;
              Page = SecureErasePage;
            }),
            EFI_SUCCESS);
  EXPECT_NE(Page, nullptr);
  EXPECT_EQ(Shown, Page);
  EXPECT_EQ(Stored(u"SecureErase"), std::vector<uint8_t>{0});
}

// A failed erase shows its message and back on the page the next choice
// starts afresh.
TEST_F(SecureErasePageTest, AFailedEraseShowsItsMessageAndLeavesNoPassword) {
  host::SecurityDriveConfig Failing = Ssd(u"FAIL");
  Failing.CommandFailures = {{0xF3, EFI_DEVICE_ERROR}};
  AddSata({Failing, Ssd(u"GOOD", 1)});
  UINT64 State = 0;
  bool Enabled = true;
  EXPECT_TRUE(Choose({{0, {0, 0, 0},
                       [&] {
                         State = SecureEraseState;
                         Enabled = Drives[0]->Enabled();
                       }},
                      {1, {0, 0, 0}}})
                  .Reset);
  EXPECT_EQ(State, (UINT64)SECURE_ERASE_PREPARE_FAILED);
  EXPECT_FALSE(Enabled);
  ASSERT_EQ(Texts().size(), 6u);
  EXPECT_EQ(Texts()[2], kStopped);
  EXPECT_EQ(Boxes[2].Action, (UINT32)SECURE_ERASE_ACTION_PAGE);
  EXPECT_EQ(Texts().back(), kDone);
  SkipPoolCheck();  // the restart ends the session where it stands
}

TEST_F(SecureErasePageTest, APasswordLeftOnTheDriveIsShownOnceThenWiped) {
  host::SecurityDriveConfig Stuck = Ssd(u"STUCK");
  Stuck.CommandFailures = {{0xF4, EFI_TIMEOUT}, {0xF6, EFI_DEVICE_ERROR}};
  AddSata({Stuck});
  EXPECT_FALSE(Choose({{0, {0, 0, 0, 0}}}).Reset);
  std::vector<std::string> Shown = Texts();
  ASSERT_EQ(Shown.size(), 4u);
  EXPECT_NE(Shown[2].find(Drives[0]->UserPassword()), std::string::npos) << Shown[2];
  EXPECT_TRUE(Boxes[2].Modal);
  EXPECT_EQ(Shown[3], kStopped);
  EXPECT_EQ(SecureEraseLeftPassword(), nullptr);
}

// The list's choice is the format of the Format NVM; leaving the list
// takes format 0.  A failed format says the drive cannot be erased.
TEST_F(SecureErasePageTest, NvmeOffersItsLbaFormatsAndFormatsWithTheChosenOne) {
  host::NvmeControllerConfig Failing;
  Failing.Namespaces = {{1, 1000000, {9, 12, 9}, 0}};
  Failing.FormatStatus = EFI_DEVICE_ERROR;
  host::NvmeController &First = AddNvme(Failing);
  host::NvmeControllerConfig Good;
  Good.Bus = 0x06;
  Good.Namespaces = {{1, 1000000, {9, 12}, 0}};
  host::NvmeController &Second = AddNvme(Good);

  SelectionRow = 1;
  std::string Chosen;
  EXPECT_TRUE(Choose({{0, {0, 0, 0},
                       [&] {
                         Chosen = OwnText(264);
                         SelectionRow = -1;  // Esc on the next list
                       }},
                      {1, {0, 0, 0}}})
                  .Reset);
  ASSERT_EQ(gSelections.size(), 2u);
  const SelectionSeen &List = gSelections[0];
  EXPECT_EQ(List.TitleToken, 261u);
  EXPECT_EQ(List.HelpToken, 262u);
  EXPECT_EQ(List.Initial, 16) << "none chosen yet";
  EXPECT_EQ(List.Tokens, (std::vector<UINT16>{263, 264, 265}));
  EXPECT_EQ(gSelections[1].Tokens, (std::vector<UINT16>{263, 264}));
  EXPECT_EQ(Chosen, "4 KB (RAID mode can not be supported)");
  EXPECT_EQ(First.Commands().back().Cdw10, (1u << 9) | 1);
  EXPECT_EQ(Second.Commands().back().Cdw10, 1u << 9);
  ASSERT_EQ(Texts().size(), 6u);
  EXPECT_EQ(Texts()[0], kConfirm);
  EXPECT_EQ(Texts()[2], kNotSupported);
  EXPECT_EQ(Texts().back(), kDone);
  SkipPoolCheck();  // the restart ends the session where it stands
}

TEST_F(SecureErasePageTest, AFormatOfEveryNamespaceIsSaidSo) {
  host::NvmeControllerConfig Config;
  Config.Fna = 0x01;
  Config.Namespaces = {{1, 1000000, {9}, 0}, {2, 1000000, {9}, 0}};
  AddNvme(Config);
  SelectionRow = 0;
  EXPECT_FALSE(Choose({{0, {1}}}).Reset);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find("every namespace"), std::string::npos);
}

// Exit and Esc ask first; No stays on the page, Yes returns to the page and
// item the page was opened from.
TEST_F(SecureErasePageTest, ExitAndEscAskToLeave) {
  AddSata({Ssd(u"ANY")});
  GUI_NODE *Page = nullptr, *Before = nullptr, *AfterNo = nullptr, *AfterYes = nullptr;
  GUI_NODE_ITEM *ItemBefore = nullptr, *ItemAfter = nullptr;
  ASSERT_EQ(RunSession([&](int Turn) {
              if (Turn == 1) {
                Watch();
                Before = CurrentMainPage;
                ItemBefore = MainPageFocusItem;
                SecureEraseMenuOpen();
                Page = SecureErasePage;
                Answers = {1, 0};  // No, then Yes
                Press(GuiNodeFindById(SecureErasePage, SECURE_ERASE_NODE_EXIT));
                AfterNo = ShownPage;
                Keys().Press(host::KeyStroke::Esc(), kSecond / 2);
                return false;
              }
              if (Keys().Pending() == 0 && Boxes.size() == 2) {
                AfterYes = CurrentMainPage;
                ItemAfter = MainPageFocusItem;
                return true;
              }
              return Turn > 100000;
            }),
            EFI_SUCCESS);
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Title, "SSD Secure Erase");
  EXPECT_EQ(Boxes[0].Text, "Do you want to leave SSD Secure Erase?");
  EXPECT_EQ(Boxes[0].First, STR_YES);
  ASSERT_NE(Page, nullptr);
  EXPECT_EQ(AfterNo, Page);
  EXPECT_EQ(Boxes[1].Text, Boxes[0].Text) << "Esc asks the same";
  EXPECT_EQ(AfterYes, Before);
  EXPECT_EQ(ItemAfter, ItemBefore);
}

// The keyboard alone: Down moves to the next row, Enter chooses it.
TEST_F(SecureErasePageTest, DownAndEnterChooseTheNextRow) {
  AddSata({Ssd(u"FIRST", 0), Ssd(u"SECOND", 1)});
  std::string Chosen;
  ASSERT_EQ(RunSession([&](int Turn) {
              if (Turn == 1) {
                Watch();
                SecureEraseMenuOpen();
                Keys().Press(host::KeyStroke::Scan(SCAN_DOWN), kSecond / 2);
                Keys().Press(host::KeyStroke::Enter(), kSecond);
                return false;
              }
              if (!ModalDialogActive && ShownPage == ConfirmBox) {
                Chosen = SecureEraseSelected != nullptr ? host::ToAscii(SecureEraseSelected->Model) : "";
                Answers = {1};
                AnswerBox(false);
                return true;
              }
              return Turn > 100000 || (Keys().Pending() == 0 && Turn > 1000);
            }),
            EFI_SUCCESS);
  EXPECT_EQ(Chosen.substr(0, 6), "SECOND");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, kConfirm);
}

// RAID mode: no page, and the exit menu's item says why and stays.
TEST_F(SecureErasePageTest, InRaidModeThereIsNoPage) {
  AddSata({Ssd(u"ANY")});
  SetRaid(1);
  GUI_NODE *Page = nullptr, *Before = nullptr, *After = nullptr;
  ASSERT_EQ(RunSessionOnce([&] {
              Watch();
              Page = SecureErasePage;
              Before = CurrentMainPage;
              SecureEraseMenuOpen();
              After = ShownPage;
            }),
            EFI_SUCCESS);
  EXPECT_EQ(Page, nullptr);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].Text.find("AHCI"), std::string::npos);
  EXPECT_EQ(After, Before);
}

}  // namespace
}  // namespace frontend_tests
