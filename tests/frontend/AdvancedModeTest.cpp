// The Advanced Mode screen on the sample board: its tabs and form pages,
// the rows of a page, navigation with its history, the hardware monitor,
// the save review with the change log written, the favourites tab, the
// ZiViruvaze page and the "Last Modified" list; each screen saved to out/
// for a person to look at.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "browser/access/IfrAccess.h"
#include "engine/vars/VariableCache.h"
#include "frontend/FrontEndTest.h"
#include "frontend/advanced/AdvancedForms.h"
#include "frontend/advanced/AdvancedScreen.h"
#include "frontend/advanced/ChangeLog.h"
#include "frontend/advanced/Favorites.h"
#include "frontend/advanced/SaveReview.h"
#include "frontend/advanced/ZiViruvaze.h"
#include "frontend/bind/Binding.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/FormPages.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/setup/SetupSession.h"
#include "frontend/advanced/TreeMap.h"
#include "gui/input/FocusManager.h"
#include "gui/widget/Widget.h"
#include "guid/BoardVariables.h"
#include "frontend/bind/Binding.h"
#include "host/board/SampleBoard.h"
#include "host/board/SampleForms.h"
#include "host/core/Firmware.h"
#include "host/hii/ConfigAccessDriver.h"
#include "host/ifr/IfrBuilder.h"
#include "host/rt/Variables.h"

namespace frontend_tests {
namespace {

class AdvancedModeTest : public FrontEndTest {
 protected:
  void Shot(const std::string &Name) {
    std::filesystem::path Out = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "out";
    std::filesystem::create_directories(Out);
    EXPECT_TRUE(Display().SavePng((Out / ("advanced-" + Name + ".png")).string()));
  }
  // The page ids of the tabs, in tab order.
  std::vector<UINT16> TabForms() {
    std::vector<UINT16> Forms;
    GUI_NODE *Bar = GuiNodeFindById(AdvancedModeRoot, 30745);
    for (GUI_NODE *Tab = Bar != nullptr ? Bar->FirstChild : nullptr; Tab != nullptr; Tab = Tab->NextSibling) {
      Forms.push_back(((TAB_RECORD *)Tab->Item->Data)->OwnFormId);
    }
    return Forms;
  }
  static UINT16 PageOfForm(UINT16 FormId) {
    PAGE_INFO *Page = FindMainPageOfForm(FormId);
    return Page != nullptr ? Page->PageId : 0;
  }
  static std::vector<UINT32> RowIds(GUI_NODE *PageNode) {
    std::vector<UINT32> Ids;
    GUI_NODE *List = GetPageListNode(PageNode);
    for (GUI_NODE *Row = List != nullptr ? List->FirstChild : nullptr; Row != nullptr; Row = Row->NextSibling) {
      Ids.push_back(Row->Id);
    }
    return Ids;
  }
  static UINT16 ShownForm() { return GuiNodeHasItem(CurrentFormPage) ? CurrentFormPage->Item->FormId : 0; }
  // A session whose main loop runs one step a turn, so that each step sees
  // the screen the previous one left painted; then the session ends.
  EFI_STATUS RunSteps(const std::vector<std::function<void()>> &Steps) {
    return RunSession([&](int Turn) {
      if ((size_t)Turn <= Steps.size()) {
        Steps[Turn - 1]();
      }
      return (size_t)Turn >= Steps.size();
    });
  }
};

TEST_F(AdvancedModeTest, TabsPagesAndRowsOfTheSampleBoard) {
  std::vector<UINT16> Tabs;
  std::vector<UINT32> MenuRows;
  std::vector<UINT8> States;
  UINT16 Shown = 0;
  BOOLEAN MenuBuilt = TRUE;
  ASSERT_EQ(RunSteps({[&] {
                        Tabs = TabForms();
                        Shown = ShownForm();
                        MenuBuilt = FindFormPageNodeByForm(FORM_MENU) != nullptr;
                        GUI_NODE *Advanced = FindFormPageNodeByForm(FORM_FAVORITES);
                        MenuRows = RowIds(Advanced);
                        GUI_NODE *List = GetPageListNode(Advanced);
                        for (GUI_NODE *Row = List->FirstChild; Row != nullptr; Row = Row->NextSibling) {
                          States.push_back(Row->Item->State);
                        }
                      },
                      [&] { Shot("screen"); }}),
            EFI_SUCCESS);
  EXPECT_FALSE(Tabs.empty());
  EXPECT_FALSE(MenuBuilt) << "form 10001 only gives the menu page id";
  EXPECT_NE(Shown, 0);
  ASSERT_GE(MenuRows.size(), 4u);
  EXPECT_EQ(MenuRows[1], (UINT32)NODE_ID_CONTROL_ROW) << "a one-of's row";
  EXPECT_EQ(States[3], 1) << "the fan level behind its gray-out rule is grayed";
  EXPECT_EQ(States[1], 0);
}

TEST_F(AdvancedModeTest, SubmenusBackAndTheHistory) {
  std::vector<UINT16> Visited;
  ASSERT_EQ(RunSessionOnce([&] {
              UINT16 Security = PageOfForm(FORM_SECURITY_PAGE);
              UINT16 Advanced = PageOfForm(FORM_FAVORITES);
              ASSERT_NE(Security, 0);
              ASSERT_NE(Advanced, 0);
              // Advanced -> Security by a submenu, then Back.
              EnterFormPage(Advanced);
              PushPageHistory(Advanced, Security);
              EnterFormPage(Security);
              Visited.push_back(ShownForm());
              LeavePageBackwards(Security, FALSE);
              Visited.push_back(ShownForm());
              EnterFormPage(Security);
            }),
            EFI_SUCCESS);
  EXPECT_EQ(Visited, (std::vector<UINT16>{FORM_SECURITY_PAGE, FORM_FAVORITES}));
}

TEST_F(AdvancedModeTest, TheHardwareMonitorFetchesOneValuePerTickAndRepaintsEachCycle) {
  std::vector<UINTN> Indexes;
  ASSERT_EQ(RunSessionOnce([&] {
              for (int Tick = 0; Tick < 13; Tick++) {
                RefreshHardwareMonitor();
                Indexes.push_back(HardwareMonitorRefreshIndex());
              }
            }),
            EFI_SUCCESS);
  ASSERT_EQ(Indexes.size(), 13u);
  EXPECT_EQ(Indexes[11], 12u);
  EXPECT_EQ(Indexes[12], 1u) << "the thirteenth tick starts a new cycle";
}

// ON sets bytes 587, 630 and 586 of the cached Setup store; OFF sets 587
// and 630 and leaves 586.
TEST_F(AdvancedModeTest, TheResizeBarChoiceSetsTheCachedSetupBytes) {
  std::vector<std::vector<UINT8>> Seen;
  ASSERT_EQ(RunSessionOnce([&] {
              UINT8 *Setup = nullptr;
              ASSERT_EQ(ApplyResizeBarChoice((UINTN)-1, &Setup), EFI_SUCCESS);
              Setup[SETUP_ABOVE_4G] = 0;
              for (UINTN Choice : {1, 0}) {
                ASSERT_EQ(ApplyResizeBarChoice(Choice, nullptr), EFI_SUCCESS);
                Seen.push_back({Setup[SETUP_RESIZE_BAR], Setup[SETUP_RESIZE_BAR_MODE], Setup[SETUP_ABOVE_4G]});
              }
            }),
            EFI_SUCCESS);
  EXPECT_EQ(Seen, (std::vector<std::vector<UINT8>>{{1, 2, 1}, {0, 1, 1}}));
}

TEST_F(AdvancedModeTest, TooltipsNearTheEdge) {
  struct Case {
    INT32 X, Y;
    BOOLEAN Moves;
    INT32 WantX, WantY;
    BOOLEAN Shown;
  } Cases[] = {
      {100, 100, TRUE, 100, 132, TRUE},
      {950, 100, TRUE, 1024 - 125, 132, TRUE},
      {950, 100, FALSE, 950, 132, FALSE},
      {100, 720, TRUE, 1024 - 125, 752, TRUE},
  };
  for (const Case &C : Cases) {
    INT32 X = 0, Y = 0;
    BOOLEAN Shown = FALSE;
    PlaceTooltip(C.X, C.Y, 1024, 768, C.Moves, &X, &Y, &Shown);
    EXPECT_EQ(Shown, C.Shown) << C.X << "," << C.Y;
    if (Shown) {
      EXPECT_EQ(X, C.WantX);
      EXPECT_EQ(Y, C.WantY);
    }
  }
}

// A formset of the change log's own: form 0x7000 with one numeric.
void PublishChangeLogForm(host::ConfigAccessDriver &Driver) {
  static const EFI_GUID kStore = {0x5D1C7A20, 0x4E6B, 0x4F39, {0x8A, 0x11, 0x2C, 0x90, 0x6E, 0x3B, 0x77, 0x0D}};
  host::IfrBuilder B;
  B.FormSet(gChangeLogFormsetGuid, 1, 1);
  B.Varstore(kStore, 1, 4, "LogTest");
  B.Form(CHANGE_LOG_FORM, 1);
  host::IfrQuestion Q;
  Q.Prompt = 2;
  Q.Help = 1;
  Q.QuestionId = 0x7001;
  Q.VarStoreId = 1;
  Q.VarStoreInfo = 0;
  B.Numeric(Q, EFI_IFR_TYPE_NUM_SIZE_8, 0, 100, 1);
  B.Close();
  B.Close();
  Driver.Buffer(kStore, u"LogTest").assign(4, 0);
  Driver.Publish(host::IfrBuilder::PackageList(
      gChangeLogFormsetGuid, {B.FormPackage(), host::IfrBuilder::StringPackage("en-US", {{1, u"Log"}, {2, u" Log Level "}})}));
}

TEST_F(AdvancedModeTest, TheSaveReviewListsTheChangeAndOkWritesTheLog) {
  PublishChangeLogForm(Board().Forms()->MainDriver());
  std::vector<std::u16string> Listed;
  std::vector<std::u16string> Reviewed;
  host::ScenarioResult Result = Fw().RunScenario([&] {
    RunSteps({[&] {
      PAGE_INFO *Page = FindPageByFormsetAndId(CHANGE_LOG_FORM, &gChangeLogFormsetGuid);
      ASSERT_NE(Page, nullptr);
      CONTROL_INFO *Level = TablePageControl(Page, 0);
      UINT8 Value = 5;
      ASSERT_EQ(SetVariableValue(Level->VariableIndex, 0, 1, &Value), EFI_SUCCESS);
      OpenSaveReview();
      // The list box asked its handler for the lines.
      GUI_NODE *List = GuiNodeFindById(SaveReviewDialog, 40977);
      ASSERT_NE(List, nullptr);
      LAYOUT_LIST_DATA *Data = (LAYOUT_LIST_DATA *)List->Item->Data;
      for (UINTN Index = 0; Index < Data->Count; Index++) {
        Reviewed.push_back(Data->Texts[Index]);
      }
    },
    [&] { Shot("save-review"); },
    [&] { ConfirmSaveWithLog(nullptr, nullptr); }});
  });
  EXPECT_TRUE(Result.Reset) << "a confirmed review ends in a reset";
  ResetRequiredFlag = 0;
  SetupSessionActive = 0;
  EXPECT_EQ(Reviewed, (std::vector<std::u16string>{u"Log Level [0]->[5]"}));
  std::vector<uint8_t> Log(256);
  UINTN Size = Log.size();
  ASSERT_EQ(Fw().variables().Get(u"BiosEventLog", &gBoardFlagsVariableGuid, nullptr, &Size, Log.data()), EFI_SUCCESS)
      << "the confirmed review wrote the log";
  std::u16string Text((const char16_t *)Log.data(), Size / 2);
  EXPECT_NE(Text.find(u"Log Level [0]->[5]"), std::u16string::npos);
  EXPECT_EQ(Text.back(), u'\0');
}

TEST_F(AdvancedModeTest, FavouritesTabZiViruvazeAndLastModified) {
  std::vector<UINT32> FavoriteRows;
  size_t FavoriteCountSeen = 0;
  ASSERT_EQ(RunSteps({[&] {
              PAGE_INFO *Page = FindMainPageOfForm(FORM_MENU);
              CONTROL_INFO *First = nullptr;
              for (UINT32 Index = 0; Page != nullptr && Index < Page->ControlCount && First == nullptr; Index++) {
                CONTROL_INFO *Control = TablePageControl(Page, Index);
                if (Control->ControlType == CONTROL_TYPE_DATE) {
                  First = Control;
                }
              }
              ASSERT_NE(First, nullptr);
              ASSERT_EQ(AddFavoriteControl(First), EFI_SUCCESS);
              TAB_RECORD *Tab = FindTabRecordByForm(FORM_FAVORITES);
              GUI_NODE_ITEM Item = {};
              Item.Data = Tab;
              FavoritesTabHandler(Tab != nullptr ? &Item : nullptr, nullptr);
              FavoriteRows = RowIds(FindFormPageNodeByForm(FORM_FAVORITES));
              FavoriteCountSeen = FavoriteCount;
            },
            [&] {
              Shot("favourites-tab");
              LastTabItem = nullptr;
              OpenZiViruvaze(nullptr, nullptr, nullptr);
            },
            [&] {
              Shot("ziviruvaze");
              ShowGuiPage(AdvancedModeRoot, nullptr);
              OpenLastModified();
            },
            [&] { Shot("last-modified"); }}),
            EFI_SUCCESS);
  EXPECT_EQ(FavoriteRows.size(), FavoriteCountSeen) << "the tab shows a row per favourite";
}

// F4 on a favourite whose page was never opened builds the page, selects
// its tab and gives the setting's value the focus (when it takes one).
TEST_F(AdvancedModeTest, F4OnAFavouriteOpensItsPageAndFocusesTheValue) {
  BOOLEAN BuiltBefore = TRUE;
  UINT16 Shown = 0;
  BOOLEAN ValueFocused = FALSE;
  ASSERT_EQ(RunSteps({[&] {
                        PAGE_INFO *Page = FindMainPageOfForm(FORM_SECURITY_PAGE);
                        ASSERT_NE(Page, nullptr);
                        CONTROL_INFO *Setting = nullptr;
                        for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
                          if (TablePageControl(Page, Index)->ControlType == CONTROL_TYPE_NUMERIC) {
                            Setting = TablePageControl(Page, Index);
                          }
                        }
                        ASSERT_NE(Setting, nullptr);
                        BuiltBefore = FindFormPageNode(Page->PageId) != nullptr;
                        OpenZiViruvaze(nullptr, nullptr, nullptr);
                        TREE_ITEM_RECORD Record = {TreeItemTextToken(Setting), Setting, FavoriteEntryHandler, 0};
                        GUI_NODE_ITEM Item = {};
                        Item.Data = &Record;
                        UINT32 Jump = 3;
                        FavoriteEntryHandler(&Item, &Jump);
                        Shown = ShownForm();
                        GUI_NODE *PageNode = FindFormPageNode(Page->PageId);
                        for (GUI_NODE *Node = PageNode; Node != nullptr; Node = GuiNodeNext(Node, PageNode, FALSE)) {
                          if (GuiNodeHasItem(Node) && Node->Item->ItemKind == ITEM_KIND_VALUE &&
                              Node->Item->Data == Setting && GuiNodeWidget(Node) != nullptr) {
                            // The locked form's value takes no focus.
                            ValueFocused = !GuiNodeIsFocusable(Node) ||
                                           (LastFocusedWidget != nullptr &&
                                           (LastFocusedWidget == GuiNodeWidget(Node) ||
                                            GuiNodeWidget(Node)->Contains(LastFocusedWidget)));
                          }
                        }
                      },
                      [&] { Shot("jump"); }}),
            EFI_SUCCESS);
  EXPECT_FALSE(BuiltBefore);
  EXPECT_EQ(Shown, FORM_SECURITY_PAGE);
  EXPECT_TRUE(ValueFocused);
}

// The clock in the screen's corner opens the date and time dialog.
TEST_F(AdvancedModeTest, TheClockOpensTheDateAndTimeDialog) {
  GUI_NODE *Shown = nullptr, *Dialog = nullptr;
  ASSERT_EQ(RunSteps({[&] {
              GUI_NODE *Clock = GuiNodeFindById(AdvancedModeRoot, 30729);
              ASSERT_TRUE(Clock != nullptr && GuiNodeHasItem(Clock) && Clock->Item->Data != nullptr);
              const LAYOUT_ITEM_DATA *Data = (const LAYOUT_ITEM_DATA *)Clock->Item->Data;
              ASSERT_NE(Data->CallbackC, nullptr);
              Data->CallbackC(Clock->Item, nullptr);
            },
            [&] {
              Shown = ShownPage;
              Dialog = DateTimeDialog;
            }}),
            EFI_SUCCESS);
  ASSERT_NE(Dialog, nullptr);
  EXPECT_EQ(Shown, Dialog);
}

}  // namespace
}  // namespace frontend_tests
