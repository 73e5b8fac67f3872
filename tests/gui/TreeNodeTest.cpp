// The tree node container and the tree layout: arrangement and height,
// visibility by state, the walks through shown nodes, pointer zones, keys
// and pages of the enclosing list.
#include "gui/containers/TreeNodeContainer.h"
#include "gui/containers/VerticalListContainer.h"
#include "tests/gui/ContainerTest.h"

namespace gui_tests {
namespace {

// Each test starts with an empty vertical list, 200 wide and 100 high, inside a holder whose calls
// go to the log. The page and scroll numbers below follow from that 100-pixel view and from rows
// of 23 pixels.
class TreeTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    Holder = MakeHolder();
    List = CVerticalListContainer::Create(Holder);
    // Drops the creator's reference; the widget tree keeps the list alive, so List is a borrowed
    // pointer from here on.
    List->Release();
    Place(List, 0, 0, 200, 100);
  }

  // A node as the factory makes it: fits its height, a 23-pixel title.
  CTreeNodeContainer *Node(CWidget *Host, bool Expandable, UINT32 State = CONTROL_STATE_NORMAL) {
    CTreeNodeContainer *Made = CTreeNodeContainer::Create(Host);
    Made->Release();
    // The attribute list is shared by all Node calls, so it is emptied first; otherwise a node
    // would also receive the previous node's attributes. On the first call the head is still null.
    FreeAttributeList(&List_);
    Append(&List_, 330, 1);
    // This attribute is the one that varies between nodes: 1 lets the node expand, 0 makes it a
    // leaf.
    Append(&List_, 348, Expandable ? 1 : 0);
    Append(&List_, 310, 20);
    Append(&List_, 303, 180);
    Made->ApplyAttributes(List_);
    Made->GetWidget()->SetInteractive(TRUE);
    Made->SetState(State);
    Made->RegisterFocus();
    return Made;
  }
  // The size 4 is that of the UINT32 whose address is passed.
  void Append(ATTRIBUTE_RECORD **Head, UINT32 Id, UINT32 Value) { AttributeListAppend(Head, Id, 4, &Value); }
  void TearDown() override {
    // Node leaves the last attribute list in place, so the fixture frees it here, before the base
    // class ends the test.
    FreeAttributeList(&List_);
    ContainerTest::TearDown();
  }

  CWidget *Holder = nullptr;
  CVerticalListContainer *List = nullptr;
  ATTRIBUTE_RECORD *List_ = nullptr;
};

TEST_F(TreeTest, TheTreeLayoutStacksShownChildrenIndented) {
  CWidget *Host = Box(Screen, 0, 0, 200, 200);
  CTreeLayout *Layout = CTreeLayout::Create();
  Layout->SetIndent(10);
  Layout->SetTopMargin(4);
  Layout->SetSpacing(2);
  Host->SetLayout(Layout);
  Layout->Release();
  // Checked before any child exists: the margin of 4 alone must not give the host a height.
  EXPECT_EQ(Layout->ComputedHeight, 0) << "no children take no room";
  CWidget *A = Box(Host, 0, 0, 50, 23);
  Host->OnChildAdded(A);
  CWidget *Hidden = Box(Host, 0, 0, 50, 40);
  Host->OnChildAdded(Hidden);
  Hidden->SetVisible(FALSE);
  CWidget *B = Box(Host, 0, 0, 50, 30);
  Host->OnChildAdded(B);
  EXPECT_EQ(A->GetX(), 30);
  EXPECT_EQ(A->GetY(), 4);
  // Top margin 4, A's height 23 and one spacing of 2 make 29. Counting the hidden child would add
  // its 40 pixels and a second spacing.
  EXPECT_EQ(B->GetY(), 29) << "the hidden child takes no room";
  // The shown rows take 23 + 2 + 30 = 55, and the 8 is twice the top margin of 4, so the layout
  // reports 63.
  EXPECT_EQ(Layout->ComputedHeight, 55 + 8);
  // The count includes the hidden child, unlike the height; only its removal below lowers it to 2.
  EXPECT_EQ(Layout->ChildCount, 3);
  Host->RemoveChild(Hidden);
  EXPECT_EQ(Layout->ChildCount, 2);
  A->SetVisible(FALSE);
  B->SetVisible(FALSE);
  // With every child hidden the margins go as well, so the height is 0 and not 8.
  Layout->Arrange(Host);
  EXPECT_EQ(Layout->ComputedHeight, 0);
}

TEST_F(TreeTest, NestedNodesStartHiddenAndSuppressedOnesStayHidden) {
  CTreeNodeContainer *Top = Node(List->GetChildHost(), true);
  CTreeNodeContainer *Child = Node(Top->GetChildHost(), false);
  CTreeNodeContainer *Suppressed = Node(Top->GetChildHost(), false, CONTROL_STATE_SUPPRESSED);
  EXPECT_TRUE(Top->GetWidget()->IsVisible());
  EXPECT_FALSE(Child->GetWidget()->IsVisible()) << "a nested node starts collapsed under its parent";
  EXPECT_TRUE(Child->GetWidget()->GetNoRelayout());
  EXPECT_EQ(Child->Suppressed, 0);
  EXPECT_EQ(Suppressed->Suppressed, 1);
  // Heights are read after a turn, which lets the pending updates run.
  Turns();
  EXPECT_EQ(Top->GetWidget()->GetHeight(), 23);
  Top->Expand();
  Turns();
  EXPECT_TRUE(Child->GetWidget()->IsVisible());
  EXPECT_FALSE(Suppressed->GetWidget()->IsVisible()) << "Expand skips a suppressed child";
  // The node's own 23-pixel title and the one shown child of 23 make 46; the suppressed child adds
  // nothing.
  EXPECT_EQ(Top->GetWidget()->GetHeight(), 46) << "the node follows its child host's height";
  Top->Collapse();
  Turns();
  EXPECT_TRUE(Child->GetWidget()->GetNoRelayout());
  EXPECT_EQ(Top->GetWidget()->GetHeight(), 23);
  Top->Expand();
  // The node is open at this point, so the 0 below can only come from SetState.
  Top->SetState(CONTROL_STATE_NORMAL);
  EXPECT_EQ(Top->Expanded, 0) << "a new state starts collapsed";
}

TEST_F(TreeTest, WalksVisitTheShownNodesInTreeOrder) {
  CTreeNodeContainer *A = Node(List->GetChildHost(), true);
  CTreeNodeContainer *A1 = Node(A->GetChildHost(), false);
  CTreeNodeContainer *A2 = Node(A->GetChildHost(), true);
  CTreeNodeContainer *A2a = Node(A2->GetChildHost(), false);
  CTreeNodeContainer *A3 = Node(A->GetChildHost(), false, CONTROL_STATE_SUPPRESSED);
  CTreeNodeContainer *B = Node(List->GetChildHost(), true);
  Node(B->GetChildHost(), false);
  CTreeNodeContainer *Flat = Node(List->GetChildHost(), false);
  CTreeNodeContainer *D = Node(List->GetChildHost(), false);
  A->Expand();
  A2->Expand();
  Turns();
  // Flat stays visible but has no height, which the walks must treat as not shown. This comes
  // after the turn that settles the other heights.
  Flat->GetWidget()->SetHeight(0);
  (void)A3;
  // The rows on show are A, A1, A2, A2a, B and D, in that order. Each step names a start, a
  // direction and the neighbour expected; a null Want marks either end of the list.
  struct Step {
    CTreeNodeContainer *From;
    bool Down;
    CTreeNodeContainer *Want;
  } Steps[] = {
      {A1, false, A},     // up from a first child: the parent
      {A, true, A1},      // down into an open node
      {A1, true, A2},
      {A2, true, A2a},
      {A2a, true, B},     // past the suppressed A3 and out of A
      {B, true, D},       // a collapsed node is one row; the flat node is skipped
      {D, false, B},
      {B, false, A2a},    // the deepest last shown descendant of A
      {A, false, nullptr},
      {D, true, nullptr},
  };
  for (const Step &S : Steps) {
    CWidget *Got = S.Down ? S.From->FindNextVisible() : S.From->FindPreviousVisible();
    EXPECT_EQ(Got, S.Want != nullptr ? S.Want->GetWidget() : nullptr);
  }
}

TEST_F(TreeTest, ClicksToggleOnTheLeftAndActivateOnTheRight) {
  CTreeNodeContainer *A = Node(List->GetChildHost(), true);
  // Gives A something to show, so that toggling it has a child to work on.
  Node(A->GetChildHost(), false);
  A->SetEventHandler(RecordEvents);
  A->SetEventContext(5);
  // The right zone is measured from the content's right edge, so the offsets below are taken from
  // the actual width.
  INT32 Width = A->ContentWidget->GetWidth();
  // The handlers are called directly, without the dispatcher's hit test, so the exact edges of the
  // zones can be tried.
  A->OnClick(20, 10, 0, nullptr);
  EXPECT_EQ(A->Expanded, 1) << "x 20 toggles";
  A->OnClick(21, 10, 0, nullptr);
  EXPECT_EQ(A->Expanded, 1) << "x 21 does nothing";
  EXPECT_TRUE(gRecordedEvents.empty());
  A->OnClick(Width - 23, 10, 0, nullptr);
  EXPECT_TRUE(gRecordedEvents.empty()) << "the right zone starts after width - 23";
  A->OnClick(Width - 22, 10, 0, nullptr);
  ASSERT_EQ(gRecordedEvents.size(), 1u);
  EXPECT_EQ(gRecordedEvents[0].Code, (UINT32)CONTROL_EVENT_ACTIVATED);
  EXPECT_EQ(gRecordedEvents[0].Word, 0u) << "value 0";
  // The x is the one that just activated the node; only y 24, past the 23-pixel title, makes the
  // difference.
  A->OnClick(Width - 22, 24, 0, nullptr);
  EXPECT_EQ(gRecordedEvents.size(), 1u) << "below the row";
  A->OnClick(10, 10, 0, nullptr);
  EXPECT_EQ(A->Expanded, 0);
  // The right icon's hover zone.
  A->OnPointerHover(Width - 10, 10, 0, nullptr);
  EXPECT_EQ(A->RightIconHover, 1);
  // Width - 16 lies inside the zone that activates on a click but outside the icon's hover zone,
  // so the two zones have different edges.
  A->OnPointerHover(Width - 16, 10, 0, nullptr);
  EXPECT_EQ(A->RightIconHover, 0);
  A->OnPointerLeave(0, 0, 0, nullptr);
  EXPECT_EQ(A->Hover, 0u);
}

TEST_F(TreeTest, KeysExpandWalkAndPassOn) {
  CTreeNodeContainer *A = Node(List->GetChildHost(), true);
  CTreeNodeContainer *A1 = Node(A->GetChildHost(), false);
  A->SetEventHandler(RecordEvents);
  A->SetEventContext(5);
  App()->SetKeyFocus(A->GetWidget());
  Key(NavRight);
  EXPECT_EQ(A->Expanded, 1);
  Key(NavDown);
  EXPECT_EQ(Focused(), A1->GetWidget());
  // The log is cleared so that the notice found below can only come from this key.
  Log.clear();
  Key(NavNext);
  EXPECT_NE(Joined(Log).find("holder.notify" + std::to_string(NOTICE_TAB)), std::string::npos) << Joined(Log);
  Key(NavUp);
  EXPECT_EQ(Focused(), A->GetWidget());
  Key(NavSelect);
  // Exactly one event: expanding with Right and walking with Down and Up reported nothing to the
  // handler.
  ASSERT_EQ(gRecordedEvents.size(), 1u);
  EXPECT_EQ(gRecordedEvents[0].Code, (UINT32)CONTROL_EVENT_ACTIVATED);
  Key(NavLeft);
  EXPECT_EQ(A->Expanded, 0);
  // Right on a node that does not expand goes to the ancestors.
  CTreeNodeContainer *Leaf = Node(List->GetChildHost(), false);
  App()->SetKeyFocus(Leaf->GetWidget());
  Log.clear();
  Key(NavRight);
  EXPECT_NE(Joined(Log).find("holder.notify" + std::to_string(NOTICE_RIGHT)), std::string::npos) << Joined(Log);
}

TEST_F(TreeTest, PagesWalkNodeByNodeAndStopAtTheEnd) {
  std::vector<CTreeNodeContainer *> Rows;
  for (int Index = 0; Index < 10; Index++) Rows.push_back(Node(List->GetChildHost(), false));
  Turns();
  // Ten rows of 23 pixels; with a view of 100 the content can scroll by 130 at most.
  ASSERT_EQ(List->Content->GetHeight(), 230);
  App()->SetKeyFocus(Rows[0]->GetWidget());
  Key(NavPageDown);
  // Each focused row is scrolled just into view. Row 7 ends at 184, a scroll of 84, which is short
  // of a page; row 8 ends at 207, a scroll of 107, and the walk stops there.
  EXPECT_EQ(List->Content->GetY(), -107) << "node by node until the view's 100 pixels are passed";
  EXPECT_EQ(Focused(), Rows[8]->GetWidget());
  Key(NavPageDown);
  EXPECT_EQ(List->Content->GetY(), -130) << "less than a page left: only that far";
  EXPECT_EQ(Focused(), Rows[9]->GetWidget());
  Key(NavPageUp);
  // Upwards the row's top counts: from 130, row 2 at 46 is a move of 84, and row 1 at 23 is a move
  // of 107, the first past 100.
  EXPECT_EQ(List->Content->GetY(), -23);
  EXPECT_EQ(Focused(), Rows[1]->GetWidget());
}

TEST_F(TreeTest, ANodeThatCannotTakeTheFocusDoesNotHoldThePageWalk) {
  std::vector<CTreeNodeContainer *> Rows;
  for (int Index = 0; Index < 10; Index++) Rows.push_back(Node(List->GetChildHost(), false));
  Turns();
  // Rows 0 and 1 leave the focus order: focusing them does nothing.
  Focus->Clear();
  for (int Index = 2; Index < 10; Index++) Rows[Index]->RegisterFocus();
  // Leaves only 30 pixels above, less than a page, so the walk runs towards row 0. Row 3 spans 39
  // to 62 in the view, so focusing it does not scroll.
  List->Content->SetY(-30);
  App()->SetKeyFocus(Rows[3]->GetWidget());
  Key(NavPageUp);
  EXPECT_EQ(Focused(), Rows[2]->GetWidget()) << "the walk went on past the rows it could not focus, and ended";
}

TEST_F(TreeTest, FocusScrollsTheRowIntoViewAtOnce) {
  std::vector<CTreeNodeContainer *> Rows;
  for (int Index = 0; Index < 10; Index++) Rows.push_back(Node(List->GetChildHost(), false));
  Turns();
  App()->SetKeyFocus(Rows[5]->GetWidget());
  // Row 5 ends at 138, 38 past the view's bottom. No turn runs between the focus change and the
  // check.
  EXPECT_EQ(List->Content->GetY(), -(5 * 23 + 23 - 100));
  App()->SetKeyFocus(Rows[1]->GetWidget());
  // At scroll 38 the top of row 1, at 23, is above the view, so the content moves back just far
  // enough to show it.
  EXPECT_EQ(List->Content->GetY(), -23);
  EXPECT_EQ(List->GetWidget()->GetFocusLink(), Rows[1]->GetWidget());
}

}  // namespace
}  // namespace gui_tests
