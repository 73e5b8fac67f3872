// The Advanced Mode screen on the sample board: its tabs and form pages,
// the rows of a page, navigation with its history, the hardware monitor,
// the save review with the change log written, the favourites tab, the
// ZiViruvaze page and the "Last Modified" list; each screen saved to out/
// for a person to look at.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "browser/access/IfrAccess.h"
#include "engine/boot/BootOptions.h"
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
#include "frontend/board/BoardInfo.h"
#include "frontend/dashboard/DashboardModel.h"
#include "frontend/frontpage/FrontPageModel.h"
#include "gui/app/Application.h"
#include "gui/containers/PageContainer.h"
#include "gui/controls/Button.h"
#include "gui/controls/ImageControl.h"
#include "host/board/SampleBoard.h"
#include "host/board/SampleForms.h"
#include "host/core/Firmware.h"
#include "host/hii/ConfigAccessDriver.h"
#include "host/ifr/IfrBuilder.h"
#include "host/rt/Variables.h"

namespace frontend_tests {
namespace {

// Runs the Advanced Mode screen in a setup session on the simulated sample board and checks the
// node tree, engine records, stored variables and some pixels it leaves. A test passes lambdas
// that run inside the session, mostly through RunSteps, copies what it sees into locals and
// compares them once the session has ended. The screen's state lives in engine globals such as
// AdvancedModeRoot, ShownPage and CurrentFormPage, so the order of calls within a step matters.
// Tests that swap callbacks or end in a reset put the globals they touched back themselves.
class AdvancedModeTest : public FrontEndTest {
 protected:
  void Shot(const std::string &Name) {
    // Three parent_path calls strip the file name, frontend and tests, which puts out/ beside the
    // tests directory. Moving this file to another depth moves the pictures too.
    std::filesystem::path Out = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "out";
    std::filesystem::create_directories(Out);
    EXPECT_TRUE(Display().SavePng((Out / ("advanced-" + Name + ".png")).string()));
  }
  // The page ids of the tabs, in tab order.
  std::vector<UINT16> TabForms() {
    // The tab bar's children carry a TAB_RECORD as their item data. Without a bar the result is
    // empty, which the first test reports as a failure.
    std::vector<UINT16> Forms;
    GUI_NODE *Bar = GuiNodeFindById(AdvancedModeRoot, 30745);
    for (GUI_NODE *Tab = Bar != nullptr ? Bar->FirstChild : nullptr; Tab != nullptr; Tab = Tab->NextSibling) {
      Forms.push_back(((TAB_RECORD *)Tab->Item->Data)->OwnFormId);
    }
    return Forms;
  }
  // 0 stands for a form without a main page, so callers must check for it before entering the
  // page.
  static UINT16 PageOfForm(UINT16 FormId) {
    PAGE_INFO *Page = FindMainPageOfForm(FormId);
    return Page != nullptr ? Page->PageId : 0;
  }
  // Ids come in display order, so an index into the result is the row's position in the list. A
  // page without a list gives an empty vector.
  static std::vector<UINT32> RowIds(GUI_NODE *PageNode) {
    std::vector<UINT32> Ids;
    GUI_NODE *List = GetPageListNode(PageNode);
    for (GUI_NODE *Row = List != nullptr ? List->FirstChild : nullptr; Row != nullptr; Row = Row->NextSibling) {
      Ids.push_back(Row->Id);
    }
    return Ids;
  }
  static UINT16 ShownForm() { return GuiNodeHasItem(CurrentFormPage) ? CurrentFormPage->Item->FormId : 0; }
  // Activates a button of the screen's own rows (its handler, no event).
  static void PressScreenButton(UINT32 NodeId) {
    // A failed ASSERT here leaves just this helper; the step that called it carries on.
    GUI_NODE *Button = GuiNodeFindById(AdvancedModeRoot, NodeId);
    ASSERT_TRUE(Button != nullptr && GuiNodeHasItem(Button));
    const LAYOUT_ITEM_DATA *Data = (const LAYOUT_ITEM_DATA *)Button->Item->Data;
    // Only the first handler set is run, looked up in the order CallbackC, CallbackB, Callback.
    GUI_ITEM_CALLBACK Handler = Data->CallbackC != nullptr   ? Data->CallbackC
                                : Data->CallbackB != nullptr ? Data->CallbackB
                                                             : Data->Callback;
    ASSERT_NE(Handler, nullptr);
    Handler(Button->Item, nullptr);
  }
  // The item of the list box of the choice popup shown.
  static GUI_NODE_ITEM *ChoiceListItem() {
    // NULL when no page is shown or the shown page has no such list, so callers assert on it
    // before reading the list data.
    GUI_NODE *List = ShownPage != nullptr ? GuiNodeFindById(ShownPage, 3) : nullptr;
    return List != nullptr && GuiNodeHasItem(List) ? List->Item : nullptr;
  }
  // A session whose main loop runs one step a turn, so that each step sees
  // the screen the previous one left painted; then the session ends.
  EFI_STATUS RunSteps(const std::vector<std::function<void()>> &Steps) {
    // Turns count from 1. With two steps, turn 1 runs Steps[0] and goes on, turn 2 runs Steps[1]
    // and ends the session, so a step that needs another step's painted result has to come after
    // it. A failed ASSERT inside a step ends that step alone; the later ones still run.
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
  // The one-of's combo field: its inside column from top to bottom and its
  // top border, as drawn.
  std::vector<UINT32> ComboColumn;
  UINT32 ComboBorder = 0;
  ASSERT_EQ(RunSteps({[&] {
                        Tabs = TabForms();
                        Shown = ShownForm();
                        MenuBuilt = FindFormPageNodeByForm(FORM_MENU) != nullptr;
                        GUI_NODE *Advanced = FindFormPageNodeByForm(FORM_FAVORITES);
                        MenuRows = RowIds(Advanced);
                        GUI_NODE *List = GetPageListNode(Advanced);
                        // States is filled in the same row order as MenuRows, so index 3 means the
                        // same row in both.
                        for (GUI_NODE *Row = List->FirstChild; Row != nullptr; Row = Row->NextSibling) {
                          States.push_back(Row->Item->State);
                        }
                      },
                      [&] {
                        // The picture and the pixel checks wait for the second step, when the page
                        // entered at the start has been painted.
                        Shot("screen");
                        GUI_NODE *Combo = GuiNodeFindById(FindFormPageNodeByForm(FORM_FAVORITES), NODE_ID_ONE_OF);
                        CWidget *Field = Combo != nullptr ? GuiNodeWidget(Combo) : nullptr;
                        if (Field != nullptr) {
                          // The column runs 10 pixels inside the field's left edge and leaves out
                          // 4 rows at the top and bottom, which belong to the frame. The border is
                          // sampled 2 rows down. The mask keeps the three colour bytes and drops
                          // the top one.
                          INT32 X = Field->GetScreenX() + 10, Y = Field->GetScreenY();
                          for (INT32 Row = 4; Row < Field->GetHeight() - 4; Row++) {
                            ComboColumn.push_back(Display().Pixel(X, Y + Row) & 0xFFFFFF);
                          }
                          ComboBorder = Display().Pixel(X, Y + 2) & 0xFFFFFF;
                        }
                        PressScreenButton(30774);
                      },
                      [&] { Shot("faq"); }}),
            EFI_SUCCESS);
  EXPECT_FALSE(Tabs.empty());
  EXPECT_FALSE(MenuBuilt) << "form 10001 only gives the menu page id";
  EXPECT_NE(Shown, 0);
  // Checked with ASSERT because States[3] is read next and would lie outside a shorter list.
  ASSERT_GE(MenuRows.size(), 4u);
  EXPECT_EQ(MenuRows[1], (UINT32)NODE_ID_CONTROL_ROW) << "a one-of's row";
  EXPECT_EQ(States[3], 1) << "the fan level behind its gray-out rule is grayed";
  EXPECT_EQ(States[1], 0);
  // The focused combo is one field inside its amber frame: its label does
  // not cover the frame and leave a strip below the text.
  ASSERT_GT(ComboColumn.size(), 10u);
  // A label that covered only part of the field would leave a second colour in the column, and the
  // count of the first colour would then fall short of the column's length.
  EXPECT_EQ(std::count(ComboColumn.begin(), ComboColumn.end(), ComboColumn[0]), (long)ComboColumn.size());
  EXPECT_NE(ComboBorder, ComboColumn[0]);
}

TEST_F(AdvancedModeTest, SubmenusBackAndTheHistory) {
  std::vector<UINT16> Visited;
  ASSERT_EQ(RunSteps({[&] {
              UINT16 Security = PageOfForm(FORM_SECURITY_PAGE);
              UINT16 Advanced = PageOfForm(FORM_FAVORITES);
              ASSERT_NE(Security, 0);
              ASSERT_NE(Advanced, 0);
              // Advanced -> Security by a submenu, then Back.
              EnterFormPage(Advanced);
              // Entering a page by itself does not say where Back leads; the history entry from
              // Advanced to Security has to be pushed for LeavePageBackwards to return to
              // Advanced.
              PushPageHistory(Advanced, Security);
              EnterFormPage(Security);
              Visited.push_back(ShownForm());
              LeavePageBackwards(Security, FALSE);
              Visited.push_back(ShownForm());
              // Security is entered once more so that the next step has the subpage on screen for
              // its picture.
              EnterFormPage(Security);
            },
            [&] { Shot("subpage"); }}),
            EFI_SUCCESS);
  EXPECT_EQ(Visited, (std::vector<UINT16>{FORM_SECURITY_PAGE, FORM_FAVORITES}));
}

TEST_F(AdvancedModeTest, TheHardwareMonitorFetchesOneValuePerTickAndRepaintsEachCycle) {
  std::vector<UINTN> Indexes;
  ASSERT_EQ(RunSessionOnce([&] {
              // The thirteen ticks run within one turn of the main loop. The index is read after a
              // tick: the twelfth gives 12 and the thirteenth wraps to 1, so a cycle has twelve
              // values. The numbers hold only if the index starts at 0.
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
// The popup offers OFF and ON with the stored choice selected.
TEST_F(AdvancedModeTest, TheResizeBarChoiceSetsTheCachedSetupBytes) {
  std::vector<std::vector<UINT8>> Seen;
  std::vector<std::u16string> Offered;
  // 99 cannot be a choice of a two-line list, so a popup that never opened is not mistaken for a
  // selection.
  UINT16 Selected = 99;
  ASSERT_EQ(RunSteps({[&] {
                        UINT8 *Setup = nullptr;
                        // Passing (UINTN)-1 as the choice is used here to get the pointer to the
                        // cached Setup bytes. Writes through that pointer change the cache itself,
                        // not a copy.
                        ASSERT_EQ(ApplyResizeBarChoice((UINTN)-1, &Setup), EFI_SUCCESS);
                        // The byte is cleared first so that ON can be seen setting it. ON then
                        // gives {1, 2, 1}; OFF after it gives {0, 1, 1}, whose last 1 is what ON
                        // left. Running OFF first would not show that.
                        Setup[SETUP_ABOVE_4G] = 0;
                        for (UINTN Choice : {1, 0}) {
                          ASSERT_EQ(ApplyResizeBarChoice(Choice, nullptr), EFI_SUCCESS);
                          Seen.push_back({Setup[SETUP_RESIZE_BAR], Setup[SETUP_RESIZE_BAR_MODE], Setup[SETUP_ABOVE_4G]});
                        }
                        // OFF was applied last, so ON is put back into the cache before the popup
                        // opens; the selected line must then be 1.
                        Setup[SETUP_RESIZE_BAR] = 1;
                        PressScreenButton(30743);
                        GUI_NODE_ITEM *Item = ChoiceListItem();
                        ASSERT_NE(Item, nullptr);
                        const LAYOUT_LIST_DATA *List = (const LAYOUT_LIST_DATA *)Item->Data;
                        for (UINTN Index = 0; Index < List->Count; Index++) {
                          Offered.push_back((const char16_t *)List->Texts[Index]);
                        }
                        Selected = List->Selected;
                      },
                      [&] { Shot("resize-bar"); }}),
            EFI_SUCCESS);
  EXPECT_EQ(Seen, (std::vector<std::vector<UINT8>>{{1, 2, 1}, {0, 1, 1}}));
  EXPECT_EQ(Offered, (std::vector<std::u16string>{u"OFF", u"ON"}));
  EXPECT_EQ(Selected, 1);
}

// On a 1024 by 768 screen a tooltip goes 32 below the point. At x 950 it does not fit: it moves to
// 1024 - 125 = 899 if it may, and is hidden if it may not. Near the bottom edge, at y 720, it also
// goes to x 899, even from x 100.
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
    // A hidden tooltip's position is not compared, so the wanted coordinates of the third case
    // carry no meaning.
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
  // The numeric lies at offset 0 of the four-byte store, takes 0 to 100 in steps of 1 and is one
  // byte wide, the size the save review test writes.
  host::IfrQuestion Q;
  Q.Prompt = 2;
  Q.Help = 1;
  Q.QuestionId = 0x7001;
  Q.VarStoreId = 1;
  Q.VarStoreInfo = 0;
  B.Numeric(Q, EFI_IFR_TYPE_NUM_SIZE_8, 0, 100, 1);
  // Numeric needs no Close of its own: the first Close ends the form and the second the formset.
  B.Close();
  B.Close();
  // The store is filled with zeros before the forms are published; this is the old value 0 the
  // review shows.
  Driver.Buffer(kStore, u"LogTest").assign(4, 0);
  // The prompt has a space at both ends on purpose: the review and the log must show it as "Log
  // Level", trimmed.
  Driver.Publish(host::IfrBuilder::PackageList(
      gChangeLogFormsetGuid, {B.FormPackage(), host::IfrBuilder::StringPackage("en-US", {{1, u"Log"}, {2, u" Log Level "}})}));
}

TEST_F(AdvancedModeTest, TheSaveReviewListsTheChangeAndOkWritesTheLog) {
  // The form has to be published before the session starts, since the step looks for its page in
  // the tables straight away.
  PublishChangeLogForm(Board().Forms()->MainDriver());
  std::vector<std::u16string> Listed;
  std::vector<std::u16string> Reviewed;
  // Confirming the review resets the machine, so the session runs inside a scenario that catches
  // the reset and reports it. The status of RunSteps is therefore not checked, and what the steps
  // saw is kept in locals outside the scenario.
  host::ScenarioResult Result = Fw().RunScenario([&] {
    RunSteps({[&] {
      PAGE_INFO *Page = FindPageByFormsetAndId(CHANGE_LOG_FORM, &gChangeLogFormsetGuid);
      ASSERT_NE(Page, nullptr);
      CONTROL_INFO *Level = TablePageControl(Page, 0);
      UINT8 Value = 5;
      // Writes one byte at index 0 of the setting's variable, turning 0 into 5. It must come
      // before OpenSaveReview, whose list is built from the changes present at that moment.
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
  // The session ended in a reset instead of a normal exit, so these two globals are cleared by
  // hand and do not reach the next test.
  ResetRequiredFlag = 0;
  SetupSessionActive = 0;
  EXPECT_EQ(Reviewed, (std::vector<std::u16string>{u"Log Level [0]->[5]"}));
  std::vector<uint8_t> Log(256);
  UINTN Size = Log.size();
  ASSERT_EQ(Fw().variables().Get(u"BiosEventLog", &gBoardFlagsVariableGuid, nullptr, &Size, Log.data()), EFI_SUCCESS)
      << "the confirmed review wrote the log";
  // Size is now the stored length in bytes, so half of it is the number of characters. The
  // terminator is part of what is stored, which the last check relies on.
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
              // The loop stops at the first date control of the page, which serves as the
              // favourite to add.
              for (UINT32 Index = 0; Page != nullptr && Index < Page->ControlCount && First == nullptr; Index++) {
                CONTROL_INFO *Control = TablePageControl(Page, Index);
                if (Control->ControlType == CONTROL_TYPE_DATE) {
                  First = Control;
                }
              }
              ASSERT_NE(First, nullptr);
              ASSERT_EQ(AddFavoriteControl(First), EFI_SUCCESS);
              TAB_RECORD *Tab = FindTabRecordByForm(FORM_FAVORITES);
              // The tab's handler gets a made-up item that holds just the tab record. The
              // favourite is added before this call, because the rows counted below are the ones
              // the handler leaves.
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
              // The screen's root page is shown again before the next view opens, so that "Last
              // Modified" starts from Advanced Mode and not from the ZiViruvaze page.
              ShowGuiPage(AdvancedModeRoot, nullptr);
              OpenLastModified();
            },
            [&] { Shot("last-modified"); }}),
            EFI_SUCCESS);
  // Compared with the engine's own count and not with 1, so favourites that were there before do
  // not break the test.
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
                        // There is no break, so the last numeric of the page is taken.
                        for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
                          if (TablePageControl(Page, Index)->ControlType == CONTROL_TYPE_NUMERIC) {
                            Setting = TablePageControl(Page, Index);
                          }
                        }
                        ASSERT_NE(Setting, nullptr);
                        // Has to be read before the jump, which builds the page; afterwards the
                        // node would exist in either case.
                        BuiltBefore = FindFormPageNode(Page->PageId) != nullptr;
                        OpenZiViruvaze(nullptr, nullptr, nullptr);
                        // The record and item live on the step's stack, which is enough because
                        // the handler is called directly, in the same step. The record has the
                        // shape of a tree entry: text token, setting, handler.
                        TREE_ITEM_RECORD Record = {TreeItemTextToken(Setting), Setting, FavoriteEntryHandler, 0};
                        GUI_NODE_ITEM Item = {};
                        Item.Data = &Record;
                        UINT32 Jump = 3;
                        FavoriteEntryHandler(&Item, &Jump);
                        Shown = ShownForm();
                        GUI_NODE *PageNode = FindFormPageNode(Page->PageId);
                        // Walks the subtree below the page node and looks for the value item whose
                        // data is this setting. If no such node with a widget turns up,
                        // ValueFocused stays FALSE and the test fails.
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
              // Read one step after the click, when the main loop has had a turn to bring the
              // dialog up.
              Shown = ShownPage;
              Dialog = DateTimeDialog;
            }}),
            EFI_SUCCESS);
  ASSERT_NE(Dialog, nullptr);
  EXPECT_EQ(Shown, Dialog);
}

// ---- Board readouts beside the questions of a board page ---------------------------------------

// A board page (form 10008) of its own formset: one-of and string
// questions the board is asked about by prompt, a numeric it is not, and
// the same one-of on a form without readouts.
constexpr EFI_GUID kPictureFormset = {0x3F0E5B21, 0x7C44, 0x4D1A, {0x9E, 0x2B, 0x61, 0x0C, 0xA7, 0x54, 0x18, 0xD3}};
constexpr UINT16 kPictureForm = 10008;
constexpr UINT16 kPlainForm = 0x7101;
// The first seven prompts run from 0x20 to 0x26. pVoltage has a fixed number because it is asked
// of the real board, which must answer for item 1018.
enum : EFI_STRING_ID { pTimings = 0x20, pLive, pWide, pSingle, pNone, pNumeric, pString, pVoltage = 1018 };

void PublishPictureForms(host::ConfigAccessDriver &Driver) {
  static const EFI_GUID kStore = {0x3F0E5B22, 0x7C44, 0x4D1A, {0x9E, 0x2B, 0x61, 0x0C, 0xA7, 0x54, 0x18, 0xD3}};
  host::IfrBuilder B;
  B.FormSet(kPictureFormset, 1, 1);
  B.Varstore(kStore, 1, 32, "Pictures");
  UINT16 Offset = 0, Id = 0x7200;
  // Ids and offsets advance with each question across both forms, two bytes apart, so the order of
  // calls fixes them: pNone, the fifth, gets id 0x7204 and offset 8.
  auto Question = [&](EFI_STRING_ID Prompt) {
    host::IfrQuestion Q;
    Q.Prompt = Prompt;
    Q.Help = 1;
    Q.QuestionId = Id++;
    Q.VarStoreId = 1;
    Q.VarStoreInfo = Offset;
    Offset += 2;
    return Q;
  };
  // Ends with its own Close, so the callers below close only forms and the formset. Value 0,
  // "Auto", is the default.
  auto OneOf = [&](EFI_STRING_ID Prompt) {
    B.OneOf(Question(Prompt), EFI_IFR_TYPE_NUM_SIZE_8);
    B.OneOfOption(2, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, 0);
    B.OneOfOption(3, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1);
    B.Close();
  };
  B.Form(kPictureForm, 1);
  // The test compares rows by position, so these calls must keep the order of its expected list:
  // five one-ofs, the numeric, the string and pVoltage as row 7.
  for (EFI_STRING_ID Prompt : {pTimings, pLive, pWide, pSingle, pNone}) {
    OneOf(Prompt);
  }
  B.Numeric(Question(pNumeric), EFI_IFR_TYPE_NUM_SIZE_8, 0, 100, 1);
  B.String(Question(pString), 0, 8);
  OneOf(pVoltage);
  B.Close();
  B.Form(kPlainForm, 1);
  // The same prompt as the first question of the other form. A missing picture here can only come
  // from the form, not from the prompt.
  OneOf(pTimings);
  B.Close();
  B.Close();
  Driver.Buffer(kStore, u"Pictures").assign(32, 0);
  std::map<EFI_STRING_ID, std::u16string> Strings = {{1, u"Board"}, {2, u"Auto"}, {3, u"Manual"}};
  for (EFI_STRING_ID Prompt : {pTimings, pLive, pWide, pSingle, pNone, pNumeric, pString, pVoltage}) {
    // The letter comes from the prompt number modulo 26: pTimings is 32, 32 % 26 is 6, which gives
    // G.
    Strings[Prompt] = u"Setting " + std::u16string(1, (char16_t)(u'A' + Prompt % 26));
  }
  Driver.Publish(host::IfrBuilder::PackageList(kPictureFormset,
                                               {B.FormPackage(), host::IfrBuilder::StringPackage("en-US", Strings)}));
}

// The board of this test: how many readouts each prompt has.
UINT8 FakeReadouts(UINT16 Item, UINT8 *Kind) {
  switch (Item) {
    case pTimings: *Kind = 3; return 1;
    case pLive: *Kind = 255; return 1;
    case pWide: *Kind = 5; return 1;
    case pSingle: *Kind = 0; return 1;
    case pNumeric: *Kind = 3; return 1;
    case pString: *Kind = 1; return 1;
    default: return 0;
  }
}

// What a row shows: its label's id and its pictures' {id, item, column}.
struct PictureRow {
  UINT32 LabelId = 0;
  std::vector<std::vector<UINT32>> Pictures;
  // Lets gtest compare whole vectors of rows; the operator below prints them when they differ.
  bool operator==(const PictureRow &Other) const { return LabelId == Other.LabelId && Pictures == Other.Pictures; }
};
std::ostream &operator<<(std::ostream &Out, const PictureRow &Row) {
  Out << std::hex << Row.LabelId << std::dec << " [";
  for (const auto &Picture : Row.Pictures) {
    Out << " {" << Picture[0] << "," << Picture[1] << "," << Picture[2] << "}";
  }
  return Out << " ]";
}

// Turns a page's list into comparable rows and, on the way, checks that a picture points at the
// question of its own row and at the form of its page.
std::vector<PictureRow> PictureRowsOf(GUI_NODE *PageNode) {
  std::vector<PictureRow> Rows;
  GUI_NODE *List = GetPageListNode(PageNode);
  for (GUI_NODE *Row = List != nullptr ? List->FirstChild : nullptr; Row != nullptr; Row = Row->NextSibling) {
    // The back row is no question; skipping it keeps the row indexes equal to the question
    // numbers.
    if (Row->Id == NODE_ID_BACK_ROW) {
      continue;
    }
    PictureRow Shown;
    for (GUI_NODE *Child = Row->FirstChild; Child != nullptr; Child = Child->NextSibling) {
      if (Child->Item->ItemKind == ITEM_KIND_LABEL) {
        Shown.LabelId = Child->Id;
      } else if (Child->Item->ItemKind == ITEM_KIND_BOARD_SUBTITLE) {
        const BOARD_SUBTITLE_RECORD *Data = (const BOARD_SUBTITLE_RECORD *)Child->Item->Data;
        EXPECT_EQ(Data->Control, Row->Item->Data) << "the picture names the question it stands beside";
        EXPECT_EQ(Data->FormId, PageNode->Item->FormId);
        EXPECT_EQ(Child->Item->RefreshCountdown, 3);
        Shown.Pictures.push_back({Child->Id, Data->Prompt, Data->Column});
      }
    }
    Rows.push_back(Shown);
  }
  return Rows;
}

// The board's text of a readout: its item's letter and its column.
VOID FakeReadoutText(UINT16 Item, UINT8 Column, CHAR16 **Text) {
  DxeFreePool(*Text);
  *Text = (CHAR16 *)DxeAllocateZeroPool(8 * sizeof(CHAR16));
  if (*Text != nullptr) {
    (*Text)[0] = (CHAR16)(u'A' + Item % 26);
    (*Text)[1] = (CHAR16)(u'0' + Column % 10);
  }
}

// The text a picture node's widget shows.
std::u16string PictureText(GUI_NODE *Node) {
  CLabeledImage *Image = (CLabeledImage *)GuiNodeControl(Node);
  return Image != nullptr && Image->Label != nullptr && Image->Label->Text != nullptr
             ? std::u16string((const char16_t *)Image->Label->Text)
             : std::u16string();
}

TEST_F(AdvancedModeTest, BoardPagesShowTheBoardsReadoutsBesideTheirQuestions) {
  PublishPictureForms(Board().Forms()->MainDriver());
  std::vector<PictureRow> Faked, Real, Plain;
  std::vector<std::u16string> Texts;
  // Saves both board callbacks before they are replaced and puts them back on any way out of the
  // test, including the early return of a failed ASSERT.
  struct Restore {
    BOARD_ITEM_READOUT_CALLBACK Saved = BoardItemReadoutCallback;
    BOARD_ITEM_TEXT_CALLBACK SavedText = BoardItemTextCallback;
    ~Restore() {
      BoardItemReadoutCallback = Saved;
      BoardItemTextCallback = SavedText;
    }
  } Restored;
  UINT16 PageId = 0;
  uint64_t Start = 0;
  ASSERT_EQ(RunSession([&](int Turn) {
              if (Turn == 1) {
                PAGE_INFO *Page = FindPageByFormsetAndId(kPictureForm, &kPictureFormset);
                PAGE_INFO *Other = FindPageByFormsetAndId(kPlainForm, &kPictureFormset);
                // EXPECT and a plain return are used because this lambda returns a value, and a
                // failing ASSERT can only return void.
                EXPECT_TRUE(Page != nullptr && Other != nullptr);
                if (Page == nullptr || Other == nullptr) {
                  return true;
                }
                PageId = Page->PageId;
                // The fakes go in before either page is entered, since the pictures are decided
                // when a page's rows are built. The plain form is opened with them in place as
                // well, so its empty result is not due to a silent board.
                BoardItemReadoutCallback = FakeReadouts;
                BoardItemTextCallback = FakeReadoutText;
                EnterFormPage(Other->PageId);
                Plain = PictureRowsOf(FindFormPageNode(Other->PageId));
                EnterFormPage(PageId);
                Faked = PictureRowsOf(FindFormPageNode(PageId));
                Start = Fw().clock().Now();
                return false;
              }
              // The readouts are drawn by the refresh tick while their form is shown.
              if (Fw().clock().Now() - Start < 4 * kSecond && Turn < 200000) {
                return false;
              }
              Shot("board-readouts");
              // The first row is pTimings, whose four columns should read G0 to G3.
              GUI_NODE *Row = GetPageListNode(FindFormPageNode(PageId))->FirstChild;
              for (GUI_NODE *Child = Row->FirstChild; Child != nullptr; Child = Child->NextSibling) {
                if (Child->Item->ItemKind == ITEM_KIND_BOARD_SUBTITLE) {
                  Texts.push_back(PictureText(Child));
                }
              }
              // The board's own answer: a live voltage item.
              BoardItemReadoutCallback = Restored.Saved;
              RebuildFormPageRows(FindFormPageNode(PageId));
              Real = PictureRowsOf(FindFormPageNode(PageId));
              return true;
            }),
            EFI_SUCCESS);
  EXPECT_EQ(Texts, (std::vector<std::u16string>{u"G0", u"G1", u"G2", u"G3"})) << "the board's text per column";
  using Pictures = std::vector<std::vector<UINT32>>;
  // The label's id depends on the question's kind and on the pictures beside it: a one-of without
  // any has 0x1000B, with four 0x1001B. The picture ids of columns 0 to 3 count up from 30784,
  // while columns 5 and 255 have ids of their own.
  std::vector<PictureRow> Expected = {
      {0x1001B, Pictures{{30784, pTimings, 0}, {30785, pTimings, 1}, {30786, pTimings, 2}, {30787, pTimings, 3}}},
      {0x1001C, Pictures{{30789, pLive, 255}}},
      {0x1001C, Pictures{{30788, pWide, 5}}},
      {0x10018, Pictures{{30784, pSingle, 0}}},
      {0x1000B, {}},  // the board has none for it
      {0x10001, {}},  // a numeric is not asked
      {0x10014, Pictures{{30784, pString, 0}, {30785, pString, 1}}},
      {0x1000B, {}},
  };
  EXPECT_EQ(Faked, Expected);
  EXPECT_EQ(Plain, (std::vector<PictureRow>{{0x1000B, {}}})) << "only the board pages ask";
  ASSERT_EQ(Real.size(), Expected.size());
  EXPECT_EQ(Real[7], (PictureRow{0x1001C, Pictures{{30789, pVoltage, 255}}})) << "the board's live voltage item";
  EXPECT_EQ(Real[0], (PictureRow{0x1000B, {}}));
}

// ---- Page transitions -------------------------------------------------------------------------

// A tab opened by the user slides its page in while Setup byte 647 is 0;
// not when the byte is set, nor while the program selects the tab.
TEST_F(AdvancedModeTest, ATabSlidesItsPageInOnlyWhileTheBoardHasTransitionsOn) {
  struct Case {
    UINT8 Byte647;
    UINT8 Selecting;
    bool Slides;
  } Cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}};
  std::vector<bool> Slid;
  ASSERT_EQ(RunSessionOnce([&] {
              UINT8 *Setup = nullptr;
              ASSERT_EQ(ApplyResizeBarChoice((UINTN)-1, &Setup), EFI_SUCCESS);
              GUI_NODE *Bar = GuiNodeFindById(AdvancedModeRoot, 30745);
              ASSERT_TRUE(Bar != nullptr && Bar->FirstChild != nullptr && Bar->FirstChild->NextSibling != nullptr);
              GUI_NODE_ITEM *First = Bar->FirstChild->Item, *Second = Bar->FirstChild->NextSibling->Item;
              for (const Case &C : Cases) {
                // Every case starts from the first tab, with its slide finished, so that opening
                // the second tab is a real change and a running transition can only be its own.
                OpenTabPage(First, nullptr);
                FinishPageTransitions();
                Setup[647] = C.Byte647;
                TabSelecting = C.Selecting;
                OpenTabPage(Second, nullptr);
                // Cleared straight after the call; otherwise the next case would open its first
                // tab as if the program were selecting it.
                TabSelecting = 0;
                CPageContainer *Page = (CPageContainer *)GuiNodeControl(CurrentFormPage);
                ASSERT_NE(Page, nullptr);
                // Read in the same turn as the opening, before anything can finish the slide, and
                // then completed so that the next case starts from a page at rest.
                Slid.push_back(Page->TransitionRunning != 0);
                FinishPageTransitions();
              }
            }),
            EFI_SUCCESS);
  EXPECT_EQ(Slid, (std::vector<bool>{true, false, false}));
}

// ---- The review's Ok on the dashboard ------------------------------------------------------------

// Ok of the review shown over the dashboard saves, besides the settings,
// what the dashboard and the front page hold as the confirm box's save
// does: the chosen tuning mode, the dragged boot priority and the front
// page's panel order.
// Boot options 1 to 3 (active, a vendor path each) in that order.
void PutBootOptions(host::Variables &Variables) {
  for (UINT16 Number = 1; Number <= 3; Number++) {
    // A vendor hardware node of its own and the end node.
    std::vector<uint8_t> Path = {0x01, 0x04, 20, 0, (uint8_t)Number, 0x5A, 0x1E, 0x0E, 0x34, 0x12, 0x21, 0x43,
                                 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x7F, 0xFF, 0x04, 0x00};
    // One digit is appended to "Boot000", so this works for numbers 1 to 9. Name.substr(7) is that
    // digit, which makes the description "Disk 1" for Boot0001.
    std::u16string Name = u"Boot000" + std::u16string(1, (char16_t)(u'0' + Number));
    Variables.Put(Name, gEfiGlobalVariableGuid, 7, LoadOption(u"Disk " + Name.substr(7), Path));
  }
  // BootOrder is an array of 16-bit numbers with the low byte first: 1, 2, 3.
  Variables.Put(u"BootOrder", gEfiGlobalVariableGuid, 7, {1, 0, 2, 0, 3, 0});
}

TEST_F(AdvancedModeTest, TheReviewsOkOnTheDashboardSavesItsModeBootPriorityAndPanelOrder) {
  // The variables must be there before LoadBootOptions reads them, and both come before the
  // session, whose dashboard shows these entries. The loaded array is freed at the end of the
  // test.
  PutBootOptions(Fw().variables());
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  UINT8 Chosen = 0;
  std::vector<UINT16> Expected;
  const std::vector<UINT16> Panels = {9, 7, 5, 8, 6};
  host::ScenarioResult Result = Fw().RunScenario([&] {
    RunSteps({[&] {
                EnterDashboard();
                ASSERT_EQ(CurrentMainPage, Dashboard);
                UINT8 Stored = 0, Modes = 0;
                ASSERT_EQ(GetTuningModeSetting(&Stored, &Modes), EFI_SUCCESS);
                // Picks a mode that differs from the stored one, 0 if that is 2 and 2 otherwise,
                // so that the byte found afterwards proves a write.
                Chosen = Stored == 2 ? 0 : 2;  // never the customized mode
                TuningMode = ChosenTuningMode = Chosen;
                // The boot priority dragged into reverse; the entries it
                // does not show keep their places.
                UINTN Count = 0;
                UINT16 *Shown = DashboardBootPriorityEntries(&Count);
                UINT64 Size = 0;
                UINT16 *Cached = (UINT16 *)GetCachedVariableCopy(VARIABLE_INDEX_BOOT_ORDER, &Size);
                ASSERT_TRUE(Shown != nullptr && Cached != nullptr);
                ASSERT_GE(Count, 2u);
                // Reverses a copy, because the original list is still needed below to tell shown
                // entries from hidden ones.
                std::vector<UINT16> Dragged(Shown, Shown + Count);
                std::reverse(Dragged.begin(), Dragged.end());
                KeepDashboardBootOrder(Dragged.data(), Count);
                // Works out the order the save should write. Places that held a shown entry take
                // the next dragged one, the others keep theirs: with 1, 2, 3, 4 cached and 2 not
                // shown, the drag is 4, 3, 1 and the result 4, 2, 3, 1.
                size_t Next = 0;
                for (UINTN Index = 0; Index < Size / sizeof(UINT16); Index++) {
                  bool IsShown = std::find(Shown, Shown + Count, Cached[Index]) != Shown + Count;
                  Expected.push_back(IsShown ? Dragged[Next++] : Cached[Index]);
                }
                // Both lists are pool copies owned by the caller and are freed only after the loop
                // above has finished searching them.
                DxeFreePool(Shown);
                DxeFreePool(Cached);
                KeepFrontPageOrder(Panels.data(), Panels.size());
                OpenSaveReview();
              },
              [&] { ConfirmSaveWithLog(nullptr, nullptr); }});
  });
  EXPECT_TRUE(Result.Reset);
  ResetRequiredFlag = 0;
  SetupSessionActive = 0;
  // Uses EXPECT since the lambda returns a value. The buffer is cut to the stored size, so the
  // comparisons below also catch entries too many or too few.
  auto Stored = [&](const char16_t *Name, const EFI_GUID &Guid) {
    std::vector<uint8_t> Data(1024);
    UINTN Size = Data.size();
    EXPECT_EQ(Fw().variables().Get((const CHAR16 *)Name, &Guid, nullptr, &Size, Data.data()), EFI_SUCCESS) << Name;
    Data.resize(Size);
    return Data;
  };
  // Setup is the board driver's own store, written through its
  // configuration routing.
  const auto &Setup = Board().Forms()->MainDriver().Buffer(host::SampleForms::kSetupStoreGuid, u"Setup");
  // ASSERT guards the index 646 read on the next line.
  ASSERT_GT(Setup.size(), 646u);
  EXPECT_EQ(Setup[646], Chosen) << "the chosen tuning mode";
  std::vector<uint8_t> Order = Stored(u"BootOrder", gEfiGlobalVariableGuid);
  EXPECT_EQ(std::vector<UINT16>((const UINT16 *)Order.data(), (const UINT16 *)(Order.data() + Order.size())),
            Expected);
  std::vector<uint8_t> Layout = Stored(u"FPLayoutOrder", gFrontPageLayoutGuid);
  EXPECT_EQ(std::vector<UINT16>((const UINT16 *)Layout.data(), (const UINT16 *)(Layout.data() + Layout.size())),
            Panels);
  FreeBootOptionArray(&gBootOptions);
}

// ---- Language and the remembered row -------------------------------------------------------------

// The language chosen in the popup is stored at once, and the screen's
// texts are drawn again in it.
TEST_F(AdvancedModeTest, TheChosenLanguageRedrawsTheScreensTexts) {
  const char Codes[] = "en-US;fr-FR";
  // sizeof(Codes) counts the terminator, so 12 bytes are stored. The table is built from this
  // variable before the session starts and is freed at the end.
  Fw().variables().Put(u"PlatformLangCodes", gEfiGlobalVariableGuid, 6,
                       std::vector<uint8_t>(Codes, Codes + sizeof(Codes)));
  ASSERT_EQ(BuildLanguageTable(), EFI_SUCCESS);
  std::u16string Before, After;
  size_t Offered = 0;
  UINT16 Selected = 99;
  auto ButtonText = [] {
    CButton *Button = (CButton *)GuiNodeControl(GuiNodeFindById(AdvancedModeRoot, 30771));
    return Button != nullptr && Button->FormattedText != nullptr ? std::u16string((const char16_t *)Button->FormattedText)
                                                                 : std::u16string();
  };
  ASSERT_EQ(RunSteps({[&] {
                        // The English text is taken before the popup opens, as the reference for
                        // the change.
                        Before = ButtonText();
                        PressScreenButton(30738);
                      },
                      [&] {
                        Shot("language");
                        GUI_NODE_ITEM *Item = ChoiceListItem();
                        ASSERT_NE(Item, nullptr);
                        LAYOUT_LIST_DATA *List = (LAYOUT_LIST_DATA *)Item->Data;
                        Offered = List->Count;
                        Selected = List->Selected;
                        // Index 1 is the second code offered, fr-FR. The list's own callback is
                        // called with it, as a click on that line would do.
                        INT32 French = 1;
                        List->CallbackB(Item, &French);
                        // Read in the same step as the choice, so the text must already have
                        // changed when the callback returns, without another turn of the main
                        // loop.
                        After = ButtonText();
                      },
                      [&] { Shot("screen-french"); }}),
            EFI_SUCCESS);
  EXPECT_EQ(Offered, 2u);
  EXPECT_EQ(Selected, 0);
  EXPECT_EQ(Before, u"Last Modified");
  EXPECT_EQ(After, u"Dernière modification");
  char Lang[16] = {};
  UINTN Size = sizeof(Lang);
  // Lang is zero-filled and larger than the code, so the string comparison finds a terminator even
  // if the stored value has none.
  ASSERT_EQ(Fw().variables().Get(u"PlatformLang", &gEfiGlobalVariableGuid, nullptr, &Size, Lang), EFI_SUCCESS);
  EXPECT_STREQ(Lang, "fr-FR");
  FreeLanguageTable();
}

// The row that has the focus is remembered by its control's ordinal and
// extension key: when the page's rows are built anew (a driver changed its
// form), the focus goes back to that control's new row, not to the first.
TEST_F(AdvancedModeTest, TheFocusedRowKeepsTheFocusWhenThePagesRowsAreBuiltAnew) {
  CONTROL_INFO *Remembered = nullptr, *First = nullptr, *Focused = nullptr;
  ASSERT_EQ(RunSessionOnce([&] {
              UINT16 PageId = PageOfForm(FORM_FAVORITES);
              EnterFormPage(PageId);
              GUI_NODE *PageNode = FindFormPageNode(PageId);
              ASSERT_NE(PageNode, nullptr);
              // The focus manager is the first key listener.
              CFocusManager *Focus = (CFocusManager *)CGuiApplication::GetInstance()->KeyListeners[0];
              ASSERT_NE(Focus, nullptr);
              // Finds the row whose widget contains the focused one and returns its control.
              // Controls are compared and not row nodes, because a rebuild replaces the nodes. It
              // walks the current list on each call, so it works before and after the rebuild;
              // NULL means no row of this page has the focus.
              auto FocusedControl = [&]() -> CONTROL_INFO * {
                CWidget *Widget = Focus->FocusedWidget();
                for (GUI_NODE *Row = GetPageListNode(PageNode)->FirstChild; Row != nullptr; Row = Row->NextSibling) {
                  if (GuiNodeWidget(Row) != nullptr && Widget != nullptr && GuiNodeWidget(Row)->Contains(Widget)) {
                    return (CONTROL_INFO *)Row->Item->Data;
                  }
                }
                return nullptr;
              };
              First = FocusedControl();
              // The last row that takes the focus gets it.
              GUI_NODE *Row = nullptr;
              // No break: the last match wins. Only rows with ITEM_SOURCE_ENGINE that hold a
              // focusable widget count, as the focus could not be placed on others.
              for (GUI_NODE *Each = GetPageListNode(PageNode)->FirstChild; Each != nullptr; Each = Each->NextSibling) {
                CWidget *Widget = GuiNodeWidget(Each);
                if (Each->Item->Source == ITEM_SOURCE_ENGINE && Widget != nullptr &&
                    CWidget::FindFocusableForward(Widget->GetFirstChild()) != nullptr) {
                  Row = Each;
                }
              }
              ASSERT_NE(Row, nullptr);
              Remembered = (CONTROL_INFO *)Row->Item->Data;
              CGuiApplication::GetInstance()->SetKeyFocus(
                  CWidget::FindFocusableForward(GuiNodeWidget(Row)->GetFirstChild()));
              // The row's help handler is called by hand for the newly focused row, before the
              // rebuild, so the row is the remembered one when its node is replaced.
              UINT32 Gained = 0;
              ShowRowHelp(Row->Item, &Gained);
              RebuildFormPageRows(PageNode);
              Focused = FocusedControl();
            }),
            EFI_SUCCESS);
  // If the last focusable row were also the first, focus falling back to the first row would look
  // the same as a correct restore, so the test demands two different controls.
  ASSERT_NE(Remembered, First);
  EXPECT_EQ(Focused, Remembered);
}

}  // namespace
}  // namespace frontend_tests
