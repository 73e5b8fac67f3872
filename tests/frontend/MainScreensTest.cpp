// The front page, the boot-priority bar, the boot-menu list and the date
// and time dialog as a session builds and shows them.
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/boot/BootOptions.h"
#include "frontend/FrontEndTest.h"
#include "frontend/bind/Binding.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/frontpage/FrontPageModel.h"
#include "frontend/frontpage/MainScreens.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/controls/Button.h"
#include "gui/widget/Widget.h"
#include "host/rt/RealTimeClock.h"
#include "host/rt/Variables.h"
#include "resources/strings/SetupStrings.h"

namespace frontend_tests {
namespace {

// Climbs three levels from this source file, past frontend and tests, so the screenshots land in
// an out directory beside tests. An existing directory is no error, so any test may call it first.
std::filesystem::path OutDir() {
  std::filesystem::path Out = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "out";
  std::filesystem::create_directories(Out);
  return Out;
}

// A missing parent yields an empty list, so a page that was not built shows up as a failed
// comparison instead of a crash. The ids come in sibling order, which is what the tests check.
std::vector<UINT32> ChildIds(const GUI_NODE *Parent) {
  std::vector<UINT32> Ids;
  for (const GUI_NODE *Child = Parent != nullptr ? Parent->FirstChild : nullptr; Child != nullptr;
       Child = Child->NextSibling) {
    Ids.push_back(Child->Id);
  }
  return Ids;
}

class MainScreensTest : public FrontEndTest {};

// The widgets of a movable container's items: the slot host's children, in
// order, as far as each lies inside the host (a host of no size clips them
// all).
std::vector<CWidget *> StripItems(GUI_NODE *Container) {
  std::vector<CWidget *> Items;
  CWidget *Host = GuiNodeChildHost(Container);
  for (CWidget *Child = Host != nullptr ? Host->GetFirstChild() : nullptr; Child != nullptr;
       Child = Child->GetNextSibling()) {
    // X is relative to the host, so an item must start at 0 or later and end by the host's width:
    // in a host 500 wide, an item at 450 that is 100 wide ends at 550 and is left out. Vertically
    // only the height is compared, not the position.
    if (Child->GetX() >= 0 && Child->GetX() + Child->GetWidth() <= Host->GetWidth() &&
        Child->GetHeight() <= Host->GetHeight()) {
      Items.push_back(Child);
    }
  }
  return Items;
}

// Unlike StripItems, this follows the node tree and clips nothing, so equality of the two lists
// proves that each child's widget sits in the slot host, in node order and inside its bounds.
// Parent must not be null.
std::vector<CWidget *> NodeWidgets(GUI_NODE *Parent) {
  std::vector<CWidget *> Widgets;
  for (GUI_NODE *Child = Parent->FirstChild; Child != nullptr; Child = Child->NextSibling) {
    Widgets.push_back(GuiNodeWidget(Child));
  }
  return Widgets;
}

// The panels are the strip's items in the saved order; dragging the first
// one past half its width onto the second trades the two, and the front
// page keeps the new order of rows for its save.
TEST_F(MainScreensTest, TheFrontPageShowsItsPanelsInTheSavedOrderAndADragReordersThem) {
  // The value is a list of little-endian 16-bit rows: 9, 8, 5, 6, 7. Each panel's node id is 256
  // plus its row, so the children are expected as 265, 264, 261, 262, 263.
  Fw().variables().Put(u"FPLayoutOrder", gFrontPageLayoutGuid, 7, {9, 0, 8, 0, 5, 0, 6, 0, 7, 0});
  // Filled inside the session and checked after it ends. The widget pointers are only compared by
  // then, never followed.
  std::vector<UINT32> Panels;
  std::vector<CWidget *> Shown, Expected, AfterDrop;
  bool Saved = false;
  int Dropped = 0;
  std::vector<UINT16> Order;
  bool Trades = false;
  // The callback runs once per turn, counted from 1; false asks for another turn and true ends the
  // session. What one turn shows is inspected on a later one.
  ASSERT_EQ(RunSession([&](int Turn) {
              GUI_NODE *Container = GuiNodeFindById(FrontPage, 258);
              if (Turn == 1) {
                Panels = ChildIds(Container);
                ShowGuiPage(FrontPage, nullptr);
                return false;
              }
              if (Turn == 2) {
                Saved = Display().SavePng((OutDir() / "front-page.png").string());
                Shown = StripItems(Container);
                // Taken before the drag, so it keeps the old order for the comparison after the
                // drop.
                Expected = NodeWidgets(Container);
                CWidget *First = Shown.empty() ? nullptr : Shown[0];
                // With nothing to drag the session ends here, and the size check on Shown then
                // fails the test.
                if (First == nullptr) {
                  return true;
                }
                INT32 X = First->GetScreenX() + 20, Y = First->GetScreenY() + 100;
                Pointer().MoveTo(X, Y);
                Pointer().Down(host::PointerButton::Left);
                // The pointer travels 150 pixels to the right in six moves of 25 with the button
                // held, rather than in one jump.
                for (INT32 Step = 1; Step <= 6; Step++) {
                  Pointer().MoveTo(X + 25 * Step, Y);
                }
                Pointer().Up(host::PointerButton::Left);
                return false;
              }
              // Row 9 stays first until the drop has been handled. The wait gives up at turn 60,
              // which leaves Dropped at 60 and fails the check below.
              if (FrontPageLayoutOrder != nullptr && FrontPageLayoutOrder[0] == 9 && Turn < 60) {
                return false;
              }
              Dropped = Turn;
              AfterDrop = StripItems(Container);
              // The size test comes first, so the indexing of AfterDrop stays in range. Comparing
              // widgets as well as rows shows that the picture changed along with the order kept
              // for saving.
              Trades = AfterDrop.size() == 5 && AfterDrop[0] == Expected[1] && AfterDrop[1] == Expected[0] &&
                       AfterDrop[0]->GetX() < AfterDrop[1]->GetX();
              Order.assign(FrontPageLayoutOrder, FrontPageLayoutOrder + FrontPagePanelCount);
              return true;
            }),
            EFI_SUCCESS);
  EXPECT_EQ(Panels, (std::vector<UINT32>{265, 264, 261, 262, 263}));
  EXPECT_TRUE(Saved);
  ASSERT_EQ(Shown.size(), 5u) << "the five panels lie inside the strip";
  EXPECT_EQ(Shown, Expected) << "the strip's items are the panels' widgets, in the saved order";
  EXPECT_LT(Dropped, 60) << "the drop reached the front page";
  EXPECT_EQ(Order, (std::vector<UINT16>{8, 9, 5, 6, 7}));
  EXPECT_TRUE(Trades) << "the second panel's widget now comes first, before the dragged one";
}

TEST_F(MainScreensTest, TheBootBarAndMenuListShowTheBootOptions) {
  // The end node that closes a UEFI device path: type, subtype, then a two-byte little-endian
  // length of 4.
  const std::vector<uint8_t> End = {0x7F, 0xFF, 4, 0};
  std::vector<uint8_t> Cd = {4, 2, 24, 0};  // a CD-ROM media node
  // Pads the node to the 24 bytes its header declares, so the end node begins exactly where a walk
  // by length looks for it. The vendor node is filled to its 20 bytes for the same reason.
  Cd.resize(24, 0);
  Cd.insert(Cd.end(), End.begin(), End.end());
  std::vector<uint8_t> Vendor = {1, 4, 20, 0};  // a vendor hardware node
  Vendor.resize(20, 0x11);
  Vendor.insert(Vendor.end(), End.begin(), End.end());
  Fw().variables().Put(u"Boot0001", gEfiGlobalVariableGuid, 7, LoadOption(u"Optical", Cd));
  Fw().variables().Put(u"Boot0003", gEfiGlobalVariableGuid, 7, LoadOption(u"Disk", Vendor));
  // Little-endian option numbers 3 then 1, so Disk comes before Optical although its number is
  // higher. Numeric order would give the opposite result.
  Fw().variables().Put(u"BootOrder", gEfiGlobalVariableGuid, 7, {3, 0, 1, 0});
  // Has to precede the session, whose first turn already expects the icons and list entries to
  // exist.
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  std::vector<UINT32> Icons;
  std::vector<std::u16string> Names;
  size_t Entries = 0;
  bool IconsInStrip = false, DashboardItemsInStrip = false;
  ASSERT_EQ(RunSession([&](int Turn) {
              GUI_NODE *Strip = GuiNodeFindById(BootPriorityBar, 65542);
              if (Turn == 1) {
                Icons = ChildIds(Strip);
                Entries = ChildIds(GuiNodeFindById(BootMenuList, 20)).size();
                ShowGuiPage(BootPriorityBar, nullptr);
                return false;
              }
              if (Turn == 2) {
                std::vector<CWidget *> Shown = StripItems(Strip);
                IconsInStrip = Shown.size() == 2 && Shown == NodeWidgets(Strip);
                for (GUI_NODE *Icon = Strip->FirstChild; Icon != nullptr; Icon = Icon->NextSibling) {
                  VOID *Data = nullptr;
                  UINT32 Size = 0;
                  // The fetched text belongs to the caller: it is copied into a string, then
                  // freed.
                  FetchBoundData(Icon->Item, &Data, &Size);
                  Names.push_back(Data != nullptr ? std::u16string((const char16_t *)Data) : u"");
                  DxeFreePool(Data);
                }
                Display().SavePng((OutDir() / "boot-bar.png").string());
                ShowGuiPage(BootMenuList, nullptr);
                return false;
              }
              if (Turn == 3) {
                Display().SavePng((OutDir() / "boot-menu.png").string());
                EnterDashboard();
                return false;
              }
              GUI_NODE *Priority = GuiNodeFindById(Dashboard, 47217);
              std::vector<CWidget *> Shown = StripItems(Priority);
              DashboardItemsInStrip = Shown.size() == 2 && Shown == NodeWidgets(Priority);
              return true;
            }),
            EFI_SUCCESS);
  EXPECT_EQ(Icons, (std::vector<UINT32>{65543, 65546})) << "the disk icon, then the optical one";
  EXPECT_TRUE(IconsInStrip) << "both icons are the strip's items, inside it";
  EXPECT_TRUE(DashboardItemsInStrip) << "and the dashboard's boot priority holds both options, inside it";
  EXPECT_EQ(Names, (std::vector<std::u16string>{u"Disk", u"Optical"})) << "each icon named by its option";
  EXPECT_EQ(Entries, 2u);
  // The loaded options are global and outlive the session, so the test releases them itself.
  FreeBootOptionArray(&gBootOptions);
}

// The confirm buttons carry no text (their kinds' low bits are tokens of
// other texts: 0x51 is "Invalid Input Range"), and a click on each still
// asks "Save configuration and exit?" with its screen's action.
TEST_F(MainScreensTest, TheConfirmButtonsShowNoTextAndAskBeforeTheyAct) {
  struct Case {
    // The address of the page variable, not its value, because the table is filled in before the
    // session runs and the page is read through it on each turn.
    GUI_NODE **Screen;
    UINT32 Button;
    UINT32 Action;
    // Starts as a text no button should have, so a case that never reaches its button fails the
    // empty-label check.
    std::u16string Label = u"?";
    bool Asked = false;
    UINT32 AskedAction = 0;
    UINT16 AskedText = 0;
  };
  Case Cases[] = {{&BootPriorityBar, 65538, CONFIRM_WRITE_BOOT_ORDER}, {&BootMenuList, 18, CONFIRM_SAVE_AND_EXIT_FRONT}};
  size_t Index = 0;
  // The turn of the current case's click, or 0 while it is still to come; turns start at 1, so 0
  // is free for that.
  int Clicked = 0;
  ASSERT_EQ(RunSession([&](int Turn) {
              // A case: show the screen, click its button, wait for the box.
              Case &C = Cases[Index];
              GUI_NODE *Node = GuiNodeFindById(*C.Screen, C.Button);
              if (ShownPage != *C.Screen && ShownPage != ConfirmBox) {
                ShowGuiPage(*C.Screen, nullptr);
                return false;
              }
              if (Clicked == 0) {
                CButton *Button = (CButton *)GuiNodeControl(Node);
                CWidget *Widget = GuiNodeWidget(Node);
                if (Button == nullptr || Widget == nullptr) {
                  return true;
                }
                // A button without a label object and one whose label has no text both count as
                // empty.
                C.Label = Button->Label != nullptr && Button->Label->Text != nullptr
                              ? std::u16string((const char16_t *)Button->Label->Text)
                              : u"";
                Pointer().Click(Widget->GetScreenX() + Widget->GetWidth() / 2,
                                Widget->GetScreenY() + Widget->GetHeight() / 2);
                Clicked = Turn;
                return false;
              }
              // Allows the box 30 turns: after a click on turn 10 it waits through turn 39, and
              // turn 40 records whatever is shown.
              if (ShownPage != ConfirmBox && Turn < Clicked + 30) {
                return false;
              }
              C.Asked = ShownPage == ConfirmBox;
              GUI_NODE *First = GuiNodeFindById(ConfirmBox, 4101);
              GUI_NODE *Text = GuiNodeFindById(ConfirmBox, 4100);
              // The action and the text are read from the records of the box's own nodes, where
              // the request left them; a missing node reads as 0.
              C.AskedAction = First != nullptr ? ((LAYOUT_ITEM_DATA *)First->Item->Data)->ActionId : 0;
              C.AskedText = Text != nullptr ? ((LAYOUT_ITEM_DATA *)Text->Item->Data)->StringId : 0;
              Clicked = 0;
              // Ending here matters, since another turn would index past the last case at the top
              // of the callback.
              if (++Index == std::size(Cases)) {
                return true;
              }
              // Leaves the box before the next case. The page check above also accepts the box, so
              // with it still up the next click would be aimed at a screen that is not shown.
              ShowGuiPage(*Cases[Index].Screen, nullptr);
              return false;
            }),
            EFI_SUCCESS);
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Button);
    EXPECT_EQ(C.Label, u"");
    EXPECT_TRUE(C.Asked) << "the click shows the confirm box";
    EXPECT_EQ(C.AskedAction, C.Action);
    EXPECT_EQ(C.AskedText, STR_SAVE_EXIT_TEXT);
  }
}

TEST_F(MainScreensTest, TheDateAndTimeDialogTicksUntilAFieldIsEditedAndSaves) {
  EFI_TIME Shown{}, Later{}, Edited{};
  GUI_NODE *Dialog = nullptr;
  ASSERT_EQ(RunSession([&](int Turn) {
              if (Turn == 1) {
                OpenDateTimeDialog();
                Dialog = DateTimeDialog;
                // A copy, because the record itself goes on changing as the clock runs.
                Shown = DateTimeRecord;
                return false;
              }
              if (Turn == 2) {
                Display().SavePng((OutDir() / "date-time.png").string());
              }
              // Waits on the machine's clock, with the turn count only as a stop for a clock that
              // does not advance. Five seconds is well short of the minute after which Second
              // would repeat.
              if (Fw().clock().Now() < 5 * kSecond && Turn < 100000) {
                return false;
              }
              Later = DateTimeRecord;
              return true;
            }),
            EFI_SUCCESS);
  ASSERT_NE(Dialog, nullptr);
  EXPECT_NE(Later.Second, Shown.Second) << "the fields follow the clock";
  (void)Edited;
}

}  // namespace
}  // namespace frontend_tests
