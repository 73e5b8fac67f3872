// The GuiNode model: trees from layout tables, look-ups, the dirty pass and
// ShowGuiPage with its focus order and the page tick.
#include <string>
#include <vector>

#include "frontend/FrontEndTest.h"
#include "frontend/bind/Binding.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/node/GuiNode.h"
#include "gui/anim/TimerService.h"
#include "gui/app/Application.h"
#include "gui/controls/TextControl.h"
#include "gui/input/FocusManager.h"
#include "gui/input/PointerDispatcher.h"
#include "gui/widget/Control.h"
#include "gui/widget/Widget.h"

namespace frontend_tests {
namespace {

VOID RowCallback(GUI_NODE_ITEM *, VOID *) {}

class GuiNodeTest : public FrontEndTest {};

// Own ids link the rows: a row whose parent comes later is still linked,
// the first of three rows with one own id takes the children, a row whose
// parent id names no row stays out, and rows with a callback are active.
TEST_F(GuiNodeTest, ALayoutTableBecomesATreeByOwnIds) {
  const LAYOUT_TABLE_ROW Rows[] = {
      {nullptr, 0, 0, NODE_TYPE_TEXT, 5, 6, 106},        // a child of a later row
      {nullptr, 0, 0, NODE_TYPE_PAGE, 0, 1, 101},        // the root
      {RowCallback, 7, 105, NODE_TYPE_TEXT, 1, 2, 102},  // active, string 7
      {nullptr, 0, 0, NODE_TYPE_PAGE, 1, 5, 105},
      {nullptr, 0, 0, NODE_TYPE_TEXT, 99, 3, 103},       // its parent is missing
      {nullptr, 0, 0, NODE_TYPE_PAGE, 1, 28717, 110},
      {nullptr, 0, 0, NODE_TYPE_PAGE, 1, 28717, 111},
      {nullptr, 0, 0, NODE_TYPE_TEXT, 28717, 8, 112},
  };
  GUI_NODE *Block = nullptr;
  GUI_NODE *Root = GuiNodeBuildTree(Rows, ARRAY_SIZE(Rows), nullptr, &Block);
  ASSERT_NE(Root, nullptr);
  EXPECT_EQ(Root, &Block[1]);
  auto Shape = [](GUI_NODE *Node) {
    std::string Text;
    for (GUI_NODE *Child = Node->FirstChild; Child != nullptr; Child = Child->NextSibling) {
      Text += std::to_string(Child->Id) + " ";
    }
    return Text;
  };
  EXPECT_EQ(Shape(Root), "102 105 110 111 ");
  EXPECT_EQ(Shape(&Block[3]), "106 ");
  EXPECT_EQ(Shape(&Block[5]), "112 ") << "the first row of a shared own id";
  EXPECT_EQ(Block[4].Parent, nullptr) << "no row has own id 99";
  EXPECT_EQ(Block[2].Active, 1);
  EXPECT_EQ(((LAYOUT_ITEM_DATA *)Block[2].Item->Data)->StringId, 7);
  EXPECT_EQ(((LAYOUT_ITEM_DATA *)Block[2].Item->Data)->Callback, RowCallback);
  EXPECT_EQ(Block[3].Active, 0);
  EXPECT_EQ(Block[2].DirtyLevel, GUI_DIRTY_ALL);

  EXPECT_EQ(GuiNodeFindById(Root, 112), &Block[7]);
  EXPECT_EQ(GuiNodeFindById(Root, 101), nullptr) << "the start itself is not compared";
  EXPECT_EQ(GuiNodeFindByRecord(Root->Item, Root), Root) << "the record search compares it";
  EXPECT_EQ(GuiNodeFindById(Root, 103), nullptr);
  GuiNodeFreeBlock(Block, ARRAY_SIZE(Rows));
}

// A page of two texts and a sub-page holding a third; the texts show own
// string literals of their item kind ("Setup", "Boot Order").
struct SmallPage {
  GUI_NODE *Block = nullptr;
  GUI_NODE *Root = nullptr;
  GUI_NODE *Text = nullptr, *Sub = nullptr, *Inner = nullptr;
  explicit SmallPage(UINT32 BaseId) {
    const LAYOUT_TABLE_ROW Rows[] = {
        {RowCallback, 0, 0, NODE_TYPE_PAGE, 0, 1, BaseId},
        {RowCallback, 0, 105, NODE_TYPE_TEXT, 1, 2, BaseId + 1},
        {nullptr, 0, 0, NODE_TYPE_PAGE, 1, 3, BaseId + 2},
        {RowCallback, 0, 105, NODE_TYPE_TEXT, 3, 4, BaseId + 3},
    };
    Root = GuiNodeBuildTree(Rows, ARRAY_SIZE(Rows), nullptr, &Block);
    Text = &Block[1];
    Sub = &Block[2];
    Inner = &Block[3];
    Text->Item->ItemKind = 0x10080;
    Inner->Item->ItemKind = 0x10082;
  }
  ~SmallPage() {
    GuiNodeDestroyWidgets(Root);
    GuiNodeFreeBlock(Block, 4);
  }
  static std::u16string Shown(GUI_NODE *Node) {
    CTextControl *Control = (CTextControl *)GuiNodeControl(Node);
    return Control != nullptr && Control->Text != nullptr ? std::u16string((const char16_t *)Control->Text) : u"";
  }
};

// Each level does what it names and is cleared; a rebuilt node gets fresh
// controls, and its children are not visited in the same pass.
TEST_F(GuiNodeTest, TheDirtyPassActsOnEachLevel) {
  struct Case {
    UINT8 Level;
    bool TextFetched;
    bool Rebuilt;
  };
  const Case Cases[] = {{1, false, false}, {2, true, false}, {3, false, false}, {4, true, false}, {8, true, true}};
  ASSERT_EQ(RunSessionOnce([&] {
              for (const Case &C : Cases) {
                SmallPage Page(500);
                GuiNodeCreateWidgets(Page.Root);
                CControl *Before = Page.Text->Control;
                Page.Root->DirtyLevel = 0;
                Page.Text->DirtyLevel = C.Level;
                Page.Sub->DirtyLevel = 0;
                Page.Inner->DirtyLevel = 0;
                GuiNodeApplyDirty(Page.Root);
                EXPECT_EQ(Page.Text->DirtyLevel, 0) << (int)C.Level;
                EXPECT_EQ(SmallPage::Shown(Page.Text) == u"Setup", C.TextFetched) << (int)C.Level;
                EXPECT_EQ(Page.Text->Control != Before, C.Rebuilt) << (int)C.Level;

                // A rebuilt parent: its child keeps its level for the next pass.
                Page.Sub->DirtyLevel = GUI_DIRTY_REBUILD;
                Page.Inner->DirtyLevel = GUI_DIRTY_TEXT;
                CControl *Inner = Page.Inner->Control;
                GuiNodeApplyDirty(Page.Root);
                EXPECT_NE(Page.Inner->Control, Inner) << "made anew with its parent";
                EXPECT_EQ(SmallPage::Shown(Page.Inner), u"Boot Order");
                EXPECT_EQ(Page.Inner->DirtyLevel, GUI_DIRTY_TEXT) << "not visited below a rebuild";
              }
            }),
            EFI_SUCCESS);
}

static CWidget *Focused() { return CPointerDispatcher::GetInstance()->FocusManager->FocusedWidget(); }

// A new page is made and bound; the page shown again keeps its focus; a
// page brought back from behind another gets its focus order anew.  The
// page tick follows the page shown.
TEST_F(GuiNodeTest, ShowGuiPageMakesBindsAndRaisesPages) {
  ASSERT_EQ(RunSessionOnce([&] {
              SmallPage First(600), Second(700);
              CTimerService *Timers = CTimerService::GetInstance();
              ShowGuiPage(First.Root, nullptr);
              CWidget *FirstWidget = GuiNodeWidget(First.Root);
              ASSERT_NE(FirstWidget, nullptr);
              EXPECT_EQ(FirstWidget->GetId(), First.Root->Item->PageKey);
              EXPECT_EQ(GuiNodeControl(First.Text)->EventHandler, OnWidgetEvent) << "an active node reports";
              EXPECT_EQ(GuiNodeControl(First.Sub)->EventHandler, nullptr);
              EXPECT_EQ(ShownPage, First.Root);
              ASSERT_GE(PageTimerSlot, 0);
              EXPECT_EQ(Timers->WidgetTimers[PageTimerSlot].Widget, FirstWidget);

              // The text is focusable (a layout text row is not): give the
              // focus to the page's inner text by hand.
              GuiNodeControl(First.Inner)->SetFocusable(TRUE);
              GuiNodeControl(First.Inner)->RegisterFocus();
              CGuiApplication::GetInstance()->SetKeyFocus(GuiNodeWidget(First.Inner));
              CWidget *Kept = Focused();
              ASSERT_EQ(Kept, GuiNodeWidget(First.Inner));
              CControl *Text = First.Text->Control;
              ShowGuiPage(First.Root, nullptr);
              EXPECT_EQ(Focused(), Kept) << "the same page again keeps the focus order";
              EXPECT_EQ(First.Text->Control, Text) << "and its widgets";

              ShowGuiPage(Second.Root, nullptr);
              EXPECT_EQ(Timers->WidgetTimers[PageTimerSlot].Widget, GuiNodeWidget(Second.Root))
                  << "one slot, given to the page shown";
              ShowGuiPage(First.Root, First.Inner->Item);
              CWidget *Desktop = CRootControl::GetInstance()->GetWidget();
              EXPECT_EQ(Desktop->GetLastChild(), FirstWidget) << "brought to the front";
              EXPECT_EQ(First.Text->Control, Text) << "not made again";
              EXPECT_EQ(Focused(), GuiNodeWidget(First.Inner)) << "the focus item given";
            }),
            EFI_SUCCESS);
}

// With every widget timer taken the pages have no tick.
TEST_F(GuiNodeTest, APageHasNoTickWhenNoWidgetTimerIsFree) {
  CWidget *Holder = CWidget::Create(nullptr);
  CTimerService *Timers = CTimerService::GetInstance();
  for (UINT32 Index = 0; Index < TIMER_SERVICE_ENTRIES; Index++) {
    Timers->AddWidgetTimer(Holder, 100, 0);
  }
  INT32 Slot = 0;
  UINT8 Taken = 0;
  ASSERT_EQ(RunSessionOnce([&] {
              Slot = PageTimerSlot;
              Taken = PageTimerTaken;
            }),
            EFI_SUCCESS);
  EXPECT_EQ(Taken, 1);
  EXPECT_EQ(Slot, -1);
  Holder->Release();
}

}  // namespace
}  // namespace frontend_tests
