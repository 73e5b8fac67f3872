// Widgets and controls: reference counts through create, reparent and
// destroy; geometry, anchors and fitting; hit testing; observers; focus
// search and marks; event forwarding; class tags; what a destroyed widget
// leaves behind.
#include "gui/anim/TimerService.h"
#include "gui/anim/UpdateList.h"
#include "gui/widget/Layout.h"
#include "tests/gui/ToolkitTest.h"

namespace gui_tests {
namespace {

// Adds nothing to the base fixture. Its SetUp makes the update list before it marks what is
// resident, so a test that releases its own objects can check the pool balance at its end.
class WidgetTest : public ToolkitTest {};

// An update node that counts its runs and its end.
class CCountingNode : public CUpdateNode {
 public:
  // The caller owns the reference returned. The counters live in the test, so they can still be
  // read once the node is gone; Ended may be null when its end is of no interest.
  static CCountingNode *Create(int *Runs, int *Ended = nullptr) {
    CCountingNode *Node = new (RtlNoThrow) CCountingNode();
    Node->Runs = Runs;
    Node->Ended = Ended;
    return Node;
  }
  VOID OnUpdate() override {
    (*Runs)++;
    // Marks the node again from inside its own run, once for each count in Again. With Again at 1,
    // a single mark leads to two runs.
    if (Again > 0) {
      Again--;
      MarkPending();
    }
  }
  ~CCountingNode() override {
    if (Ended != nullptr) (*Ended)++;
  }
  int *Runs;
  int *Ended;
  int Again = 0;
};

// A layout that logs what it hears.
class CLoggingLayout : public CLayout {
 public:
  // The caller owns the reference returned and drops it after SetLayout, which leaves the widget
  // as the only holder.
  static CLoggingLayout *Create(CallLog *Log, int *Ended) {
    CLoggingLayout *Layout = new (RtlNoThrow) CLoggingLayout();
    Layout->Log = Log;
    Layout->Ended = Ended;
    return Layout;
  }
  // Only logs and leaves the children where they are, so in these tests positions come from
  // anchors and setters.
  VOID Arrange(CWidget *Host) override { Log->push_back("arrange"); }
  VOID ItemAdded(CWidget *Host, CWidget *Item) override { Log->push_back("added"); }
  VOID ItemRemoved(CWidget *Host, CWidget *Item) override {
    Log->push_back("removed");
    // By this call the parent link is already cut, yet the item can still be read. If the parent
    // dropped its reference first, this would read freed memory.
    EXPECT_EQ(Item->GetParent(), nullptr) << "the removed item is still alive for the layout";
  }
  ~CLoggingLayout() override { (*Ended)++; }
  CallLog *Log;
  int *Ended;
};

TEST_F(WidgetTest, AParentHoldsTheOnlyReferenceOfItsChildren) {
  CWidget *Root = CWidget::Create(nullptr);
  CWidget *Child = CWidget::Create(Root);
  // Root's one reference belongs to the test, which must release it. Child's belongs to Root, so
  // Child is a borrowed pointer and is not released here.
  EXPECT_EQ(Root->ReferenceCount(), 1);
  EXPECT_EQ(Child->ReferenceCount(), 1);
  EXPECT_EQ(Child->GetParent(), Root);
  CWidget *Kept = CWidget::Create(Root);
  // Raises the count to 2, so that the removal drops Root's share and leaves the test's.
  Kept->AddRef();
  Root->RemoveChild(Kept);
  EXPECT_EQ(Kept->GetParent(), nullptr) << "a widget held elsewhere survives its removal";
  // Reparenting: the new parent takes its own reference.
  CWidget *Other = CWidget::Create(nullptr);
  Other->AddChild(Kept);
  // Other already holds its own reference, so giving up the test's one leaves a count of 1.
  Kept->Release();
  EXPECT_EQ(Kept->ReferenceCount(), 1);
  Root->RemoveChild(Child);  // destroyed here
  Root->Release();
  Other->Release();  // and Kept with it
  ExpectPoolBalanced();
}

TEST_F(WidgetTest, DestroyingAWidgetReleasesChildrenControlLayoutAndObservers) {
  CallLog Log;
  int ControlsEnded = 0, LayoutsEnded = 0, NodesEnded = 0, Runs = 0;
  CWidget *Root = CWidget::Create(nullptr);
  CRecordingControl *Control = CRecordingControl::Create(Root, "c", &Log);
  Control->Destroyed = &ControlsEnded;
  CWidget *Item = Control->GetWidget();
  Control->Release();  // the creator's reference: the widget holds the other
  EXPECT_EQ(Control->ReferenceCount(), 1);
  // The grandchild sits below Item, so it ends only if destruction goes down through the whole
  // subtree.
  CRecordingControl *Grandchild = CRecordingControl::Create(Item, "g", &Log);
  Grandchild->Destroyed = &ControlsEnded;
  Grandchild->Release();
  CLoggingLayout *Layout = CLoggingLayout::Create(&Log, &LayoutsEnded);
  Item->SetLayout(Layout);
  Layout->Release();
  CCountingNode *Node = CCountingNode::Create(&Runs, &NodesEnded);
  // The widget takes a reference to the observer; without one, the Release on the next line would
  // already end the node.
  Item->AddObserver(Node, WIDGET_CHANGED_X);
  Node->Release();
  // Item's last reference goes here. The counters are checked before Root is released, so they
  // show the effect of this removal alone.
  Root->RemoveChild(Item);
  EXPECT_EQ(ControlsEnded, 2);
  EXPECT_EQ(LayoutsEnded, 1);
  EXPECT_EQ(NodesEnded, 1);
  Root->Release();
  ExpectPoolBalanced();
}

TEST_F(WidgetTest, RemovingAChildTellsTheLayoutWithTheChildStillAlive) {
  CallLog Log;
  int Ended = 0;
  CWidget *Root = CWidget::Create(nullptr);
  CLoggingLayout *Layout = CLoggingLayout::Create(&Log, &Ended);
  Root->SetLayout(Layout);
  Layout->Release();
  CWidget *Child = CWidget::Create(Root);
  Root->OnChildAdded(Child);
  Root->RemoveChild(Child);
  // The removal is reported as "removed" and is not followed by another "arrange".
  EXPECT_EQ(Joined(Log), "arrange added removed");
  CLoggingLayout *Other = CLoggingLayout::Create(&Log, &Ended);
  // Both layouts share the counter Ended: it reaches 1 when the first is replaced and 2 when Root,
  // holding the second, ends.
  Root->SetLayout(Other);
  Other->Release();
  EXPECT_EQ(Ended, 1) << "a replaced layout is released";
  Root->Release();
  EXPECT_EQ(Ended, 2);
}

TEST_F(WidgetTest, MovingChildrenToTheEndsKeepsTheLinksWhole) {
  CWidget *Root = CWidget::Create(nullptr);
  CWidget *A = CWidget::Create(Root);
  CWidget *B = CWidget::Create(Root);
  CWidget *C = CWidget::Create(Root);
  // Reads the children from back to front by the next links and again by the previous links,
  // putting each letter in front the second time. A move that mends only one direction makes the
  // two strings differ.
  auto Order = [&] {
    std::string Text;
    for (CWidget *W = Root->GetFirstChild(); W != nullptr; W = W->GetNextSibling()) Text += W == A ? "A" : W == B ? "B" : "C";
    std::string Back;
    for (CWidget *W = Root->GetLastChild(); W != nullptr; W = W->GetPrevSibling()) Back = (W == A ? "A" : W == B ? "B" : "C") + Back;
    EXPECT_EQ(Text, Back);
    return Text;
  };
  // C is the last child already, so the order must stay as it is; the same goes for B at the
  // bottom below.
  Root->MoveChildToTop(C);
  EXPECT_EQ(Order(), "ABC");
  // Takes the first child away, so the head of the list has to move on to B.
  A->BringToFront();
  EXPECT_EQ(Order(), "BCA");
  Root->MoveChildToBottom(B);
  EXPECT_EQ(Order(), "BCA");
  // Takes the last child away, so the tail has to move back to C.
  A->SendToBack();
  EXPECT_EQ(Order(), "ABC");
  // B has a neighbour on both sides, and these two must be joined to each other.
  B->BringToFront();
  EXPECT_EQ(Order(), "ACB");
  Root->Release();
}

TEST_F(WidgetTest, ScreenPositionsFollowCoordinateParentsAndTheChildOrigin) {
  MakeScreen(1024, 768);
  CWidget *Page = Box(Screen, 100, 50, 400, 300);
  CWidget *Content = Box(Page, 10, 20, 200, 200);
  // From here on the page's new children take their coordinates from Content; Content itself was
  // added earlier and stays relative to Page.
  Page->SetChildOrigin(Content);
  CWidget *Item = Box(Page, 5, 5, 10, 10);
  EXPECT_EQ(Item->GetCoordinateParent(), Content) << "a new child of the page is placed in its content";
  // Adds up Page 100, Content 10 and Item 5. Vertically it is 50 + 20 + 5 = 75.
  EXPECT_EQ(Item->GetScreenX(), 115);
  EXPECT_EQ(Item->GetScreenY(), 75);
  Page->SetX(0);
  EXPECT_EQ(Content->GetScreenX(), 10);
  EXPECT_EQ(Item->GetScreenX(), 15) << "children of the page follow their own coordinate parent";
  CWidget *Pinned = CWidget::Create(nullptr);
  // The flag must be set before the widget is added, because adding is what picks the coordinate
  // parent. That is why Pinned is created without a parent.
  Pinned->SetKeepCoordinateParent(TRUE);
  Page->AddChild(Pinned);
  Pinned->Release();
  EXPECT_EQ(Pinned->GetCoordinateParent(), Page);
}

// One anchor setting with its margins and size; X and Y are the position expected in a parent of
// 1024 by 768.
struct AnchorCase {
  INT32 Horizontal, Vertical, MarginX, MarginY, Width, Height;
  INT32 X, Y;
};

TEST_F(WidgetTest, AnchorsPlaceTheWidgetInItsParent) {
  // Centring rounds down: (1024 - 101) / 2 gives 461 and (768 - 51) / 2 gives 358. The far anchor
  // takes off size and margin: 1024 - 20 - 4 = 1000 and 768 - 30 - 6 = 732. The absolute case
  // keeps the widget's own position and ignores the margins.
  const AnchorCase Cases[] = {
      {WIDGET_ANCHOR_CENTER, WIDGET_ANCHOR_CENTER, 0, 0, 101, 51, 461, 358},
      {WIDGET_ANCHOR_NEAR, WIDGET_ANCHOR_NEAR, 7, 9, 10, 10, 7, 9},
      {WIDGET_ANCHOR_FAR, WIDGET_ANCHOR_FAR, 4, 6, 20, 30, 1000, 732},
      {WIDGET_ANCHOR_ABSOLUTE, WIDGET_ANCHOR_ABSOLUTE, 4, 6, 20, 30, 33, 44},
  };
  CWidget *Parent = CWidget::Create(nullptr);
  Parent->SetWidth(1024);
  Parent->SetHeight(768);
  for (const AnchorCase &Case : Cases) {
    // The start at 33, 44 matches no anchored result in the table, so a setter without effect
    // would show.
    CWidget *Widget = Box(Parent, 33, 44, Case.Width, Case.Height);
    Widget->SetMarginX(Case.MarginX);
    Widget->SetMarginY(Case.MarginY);
    Widget->SetHorizontalAnchor(Case.Horizontal);
    Widget->SetVerticalAnchor(Case.Vertical);
    // Read without a loop turn in between: the anchor is applied at once and not by a later
    // update.
    EXPECT_EQ(Widget->GetX(), Case.X);
    EXPECT_EQ(Widget->GetY(), Case.Y);
    // Destroys the widget, as Parent holds its only reference; each case starts with an empty
    // parent.
    Parent->RemoveChild(Widget);
  }
  CWidget *Orphan = CWidget::Create(nullptr);
  Orphan->SetX(5);
  Orphan->SetHorizontalAnchor(WIDGET_ANCHOR_CENTER);
  EXPECT_EQ(Orphan->GetX(), 5) << "centring needs a parent";
  Orphan->Release();
  Parent->Release();
}

TEST_F(WidgetTest, AnUnchangedWidthReanchorsAndRepaintsButDoesNotRelayoutTheParent) {
  MakeScreen(200, 200);
  CallLog Log;
  int Ended = 0;
  CWidget *Parent = Box(Screen, 0, 0, 200, 200);
  CLoggingLayout *Layout = CLoggingLayout::Create(&Log, &Ended);
  Parent->SetLayout(Layout);
  Layout->Release();
  CWidget *Child = Box(Parent, 0, 0, 50, 20);
  // Puts the child against the right edge: 200 - 50 = 150.
  Child->SetHorizontalAnchor(WIDGET_ANCHOR_FAR);
  // Cleared so that the mark checked below can only come from the SetWidth call; the log is
  // emptied for the same reason.
  Child->SetDirty(FALSE);
  Log.clear();
  Child->SetWidth(50);
  EXPECT_EQ(Joined(Log), "arrange") << "only LayoutChildren: no Relayout for the same width";
  EXPECT_TRUE(Child->IsDirty());
  EXPECT_EQ(Child->GetX(), 150);
  Log.clear();
  Child->SetWidth(60);
  EXPECT_EQ(Joined(Log), "arrange arrange arrange") << "the child moves too: a new width re-runs the parent's layout";
  // The right edge stays at 200, so the wider child starts at 200 - 60 = 140.
  EXPECT_EQ(Child->GetX(), 140);
}

TEST_F(WidgetTest, FitToChildrenCountsVisibleChildrenAndBothPaddingsOnce) {
  CallLog Log;
  int Ended = 0;
  CWidget *Box1 = CWidget::Create(nullptr);
  CWidget *Child = Box(Box1, 10, 0, 50, 20);
  // Far larger than its sibling, so the fitted width would jump to 500 if hidden children counted.
  CWidget *Hidden = Box(Box1, 0, 0, 500, 500);
  Hidden->SetVisible(FALSE);
  Box1->SetFitWidth(TRUE);
  Box1->FitToChildren();
  // The child's offset counts as well as its width: 10 + 50 = 60.
  EXPECT_EQ(Box1->GetWidth(), 60);
  EXPECT_EQ(Box1->GetHeight(), 0) << "fit width only";
  Box1->SetFitPaddingA(3);
  Box1->SetFitPaddingB(4);
  Box1->FitToChildren();
  // Each padding is added once to the children's 60: 60 + 3 + 4 = 67.
  EXPECT_EQ(Box1->GetWidth(), 67);
  CLoggingLayout *Layout = CLoggingLayout::Create(&Log, &Ended);
  Box1->SetLayout(Layout);
  Layout->Release();
  // Drops whatever setting the layout logged, so an empty log means that the second fit changed
  // nothing.
  Log.clear();
  Box1->FitToChildren();
  // The fit must compare the width with the padded 67; compared with the bare 60 it would look
  // changed on every call and run the layout again.
  EXPECT_TRUE(Log.empty()) << "a fitted width with paddings is not set again";
  Child->SetY(5);
  Box1->Release();
}

TEST_F(WidgetTest, KeepInsideClipAncestorShiftsTheWidgetBack) {
  MakeScreen(300, 300);
  CWidget *Clip = Box(Screen, 100, 100, 100, 100);
  Clip->SetClip(TRUE);
  CWidget *Popup = Box(Clip, 80, -10, 40, 30);
  Popup->KeepInsideClipAncestor();
  // The popup reaches from 80 to 120 in a clip of 100, so it moves left by the 20 that stick out;
  // vertically it moves down from -10 to 0.
  EXPECT_EQ(Popup->GetX(), 60);
  EXPECT_EQ(Popup->GetY(), 0);
  // With this flag the widget corrects itself, so KeepInsideClipAncestor is not called again. At x
  // 60, a width of 60 would end at 120, which gives 40.
  Popup->SetKeepInsideClip(TRUE);
  Popup->SetWidth(60);
  EXPECT_EQ(Popup->GetX(), 40) << "a size change keeps it inside";
}

TEST_F(WidgetTest, OffScreenEdges) {
  MakeScreen(100, 80);
  // The edges are strict: a widget that merely touches the screen's border is not off screen. The
  // row at y -5 with height 4 ends at -1 and is off; the one at y 81 starts past the height of 80.
  struct Case {
    INT32 X, Y, Width, Height;
    bool Off;
  } Cases[] = {
      {-10, 0, 10, 10, false},   // right edge exactly at 0
      {-11, 0, 10, 10, true},    // entirely left
      {100, 0, 10, 10, false},   // starts exactly at the right edge
      {101, 0, 10, 10, true},
      {0, -5, 10, 4, true},      // entirely above
      {0, 81, 10, 10, true},
      {50, 40, 10, 10, false},
  };
  for (const Case &C : Cases) {
    CWidget *Widget = Box(Screen, C.X, C.Y, C.Width, C.Height);
    // Asks for the pixels first, so that a missing surface afterwards means it was given back.
    Widget->GetPixels();
    // Must come before the surface check, since it is this call that releases the surface of a
    // widget found off screen.
    EXPECT_EQ(Widget->IsOffScreen() != 0, C.Off) << C.X << "," << C.Y;
    EXPECT_EQ(Widget->GetSurface() == nullptr, C.Off) << "off screen gives back the surface";
    Screen->RemoveChild(Widget);
  }
  CWidget *Hidden = Box(Screen, 0, 0, 10, 10);
  // Its position is well within the screen; being invisible is enough.
  Hidden->SetVisible(FALSE);
  EXPECT_TRUE(Hidden->IsOffScreen());
}

TEST_F(WidgetTest, HitTestFindsTheTopmostPointerTarget) {
  MakeScreen(200, 200);
  CWidget *Button = Box(Screen, 10, 10, 100, 40);
  Button->SetPointerTarget(TRUE);
  CWidget *Label = Box(Button, 5, 5, 50, 20);
  CWidget *Above = Box(Screen, 80, 10, 50, 40);
  Above->SetPointerTarget(TRUE);
  // The point lies in Label too, which spans 15 to 65 across and 15 to 35 down. With the flag, a
  // widget that is no target lets the hit fall to its parent.
  EXPECT_EQ(Screen->HitTest(20, 20, WIDGET_HIT_POINTER_TARGETS), Button) << "the label is no target";
  EXPECT_EQ(Screen->HitTest(20, 20, 0), Label);
  // Button ends at 110 and Above starts at 80, so both contain x 90. The later child wins.
  EXPECT_EQ(Screen->HitTest(90, 20, WIDGET_HIT_POINTER_TARGETS), Above) << "last child first";
  // Screen was not made a pointer target, so the root is returned without meeting the flag's
  // condition.
  EXPECT_EQ(Screen->HitTest(150, 150, WIDGET_HIT_POINTER_TARGETS), Screen) << "the root when nothing qualifies";
  // Outside the root itself there is no fallback, even with no flag set.
  EXPECT_EQ(Screen->HitTest(500, 500, 0), nullptr);
  // A child outside its parent is found unless the parent clips.
  CWidget *Outside = Box(Button, 150, 100, 20, 20);
  Outside->SetPointerTarget(TRUE);
  // Relative to Button's 10, 10 the child starts at 160, 110 on the screen, so the point is inside
  // it though well outside Button.
  EXPECT_EQ(Screen->HitTest(165, 115, WIDGET_HIT_POINTER_TARGETS), Outside);
  Button->SetClip(TRUE);
  // Once Button clips, the part of a child beyond its bounds cannot be hit, and the search falls
  // back to the root.
  EXPECT_EQ(Screen->HitTest(165, 115, WIDGET_HIT_POINTER_TARGETS), Screen);
  Above->SetVisible(FALSE);
  EXPECT_EQ(Screen->HitTest(90, 20, WIDGET_HIT_POINTER_TARGETS), Button) << "invisible widgets are passed";
}

TEST_F(WidgetTest, ObserversHearTheirMaskAndSurviveHolesAndGrowth) {
  CWidget *Widget = CWidget::Create(nullptr);
  int RunsX = 0, RunsRepaint = 0, RunsLate = 0;
  CCountingNode *X = CCountingNode::Create(&RunsX);
  CCountingNode *Repaint = CCountingNode::Create(&RunsRepaint);
  // X is registered first, so that removing it later leaves a hole in front of all other entries.
  Widget->AddObserver(X, WIDGET_CHANGED_X);
  Widget->AddObserver(Repaint, WIDGET_REPAINT_REQUESTED);
  // Fill past the first 100 entries.
  std::vector<CCountingNode *> Fillers;
  int Unused = 0;
  for (int Index = 0; Index < 120; Index++) {
    Fillers.push_back(CCountingNode::Create(&Unused));
    // A mask of 0 asks for no change; these nodes only take up entries, so that Late lands beyond
    // the first 100.
    Widget->AddObserver(Fillers.back(), 0);
  }
  CCountingNode *Late = CCountingNode::Create(&RunsLate);
  Widget->AddObserver(Late, WIDGET_LAID_OUT);
  // X and Repaint, 120 fillers and Late.
  EXPECT_EQ(Widget->GetObserverCount(), 123);
  Widget->RemoveObserver(X);
  Widget->RemoveObserver(X);  // not registered any more: nothing
  EXPECT_EQ(Widget->GetObserverCount(), 122);
  Widget->NotifyObservers(WIDGET_BROUGHT_TO_FRONT);  // 17 = 16 | 1
  // Notifying only marks the nodes as pending; the counters move when the list runs.
  CUpdateList::GetInstance()->RunPending();
  EXPECT_EQ(RunsX, 0);
  EXPECT_EQ(RunsRepaint, 1) << "a mask of 16 hears 17";
  EXPECT_EQ(RunsLate, 1) << "the entry after the hole and beyond the first table is reached";
  // Gives up the test's own references. The widget still holds the registered nodes and drops them
  // when it is destroyed, which the balance check at the end relies on.
  for (CCountingNode *Node : Fillers) Node->Release();
  X->Release();
  Repaint->Release();
  Late->Release();
  Widget->Release();
  ExpectPoolBalanced();
}

TEST_F(WidgetTest, UpdatesCoalesceAndAMarkDuringARunGetsASecondPass) {
  int Runs = 0;
  CCountingNode *Node = CCountingNode::Create(&Runs);
  CWidget *Widget = CWidget::Create(nullptr);
  Widget->AddObserver(Node, WIDGET_CHANGED_X | WIDGET_CHANGED_Y);
  Widget->SetX(1);
  Widget->SetY(2);
  Widget->SetX(3);
  CUpdateList::GetInstance()->RunPending();
  // Three changes, each matching the mask, but the node was already pending after the first, so it
  // runs once.
  EXPECT_EQ(Runs, 1);
  Node->Again = 1;
  Node->MarkPending();
  CUpdateList::GetInstance()->RunPending();
  // One run from before, one for the mark, and one for the mark the node sets on itself during
  // that run. The last happens within the same RunPending call.
  EXPECT_EQ(Runs, 3);
  Node->Release();
  Widget->Release();
}

TEST_F(WidgetTest, FocusSearchFollowsFocusLinksThenChildren) {
  CallLog Log;
  CWidget *Root = CWidget::Create(nullptr);
  CWidget *ListA = CWidget::Create(Root);
  CWidget *A1 = CRecordingControl::Make(ListA, "a1", &Log);
  CWidget *A2 = CRecordingControl::Make(ListA, "a2", &Log);
  CWidget *ListB = CWidget::Create(Root);
  CWidget *B1 = CRecordingControl::Make(ListB, "b1", &Log);
  // These are the widgets the search may return, so each is made interactive and enabled; the two
  // lists are plain containers and are only passed through.
  for (CWidget *W : {A1, A2, B1}) {
    W->SetInteractive(TRUE);
    W->SetEnabled(TRUE);
  }
  EXPECT_EQ(CWidget::FindFocusableForward(ListA), A1);
  ListA->SetFocusLink(A2);
  EXPECT_EQ(CWidget::FindFocusableForward(ListA), A2) << "the container's current item first";
  EXPECT_EQ(CWidget::FindFocusableBackward(ListB), B1);
  A2->SetEnabled(FALSE);
  // The disabled A2 is the last child of its list, and the search does not climb out of ListA to
  // reach ListB.
  EXPECT_EQ(CWidget::FindFocusableForward(A2), nullptr);
  ListA->SetVisible(FALSE);
  // Starting from the container itself, the search goes on to its next sibling, ListB, and down
  // into it.
  EXPECT_EQ(CWidget::FindFocusableForward(ListA), B1) << "an invisible container is passed";
  Root->Release();
}

TEST_F(WidgetTest, UpdateMarkMovesTheMarkToTheDeepestCurrentItem) {
  CallLog Log;
  CWidget *Page = CWidget::Create(nullptr);
  Page->SetMarksCurrent(TRUE);
  CWidget *List = CWidget::Create(Page);
  CWidget *First = CRecordingControl::Make(List, "first", &Log);
  CWidget *Second = CRecordingControl::Make(List, "second", &Log);
  Page->SetFocusLink(List);
  List->SetFocusLink(First);
  // Follows the focus links from Page over List to First and marks the end of that chain.
  Page->UpdateMark();
  EXPECT_EQ(Page->GetMarkedWidget(), First);
  EXPECT_TRUE(First->IsMarked());
  List->SetFocusLink(Second);
  Page->UpdateMark();
  EXPECT_FALSE(First->IsMarked());
  EXPECT_TRUE(Second->IsMarked());
  // The first sync comes with the mark on First; the move then syncs the old item, which loses the
  // mark, before the new one.
  EXPECT_EQ(Joined(Log), "first.sync first.sync second.sync");
  // Removing the marked item clears the links that named it.
  List->RemoveChild(Second);
  EXPECT_EQ(List->GetFocusLink(), nullptr);
  EXPECT_EQ(Page->GetMarkedWidget(), nullptr);
  // Runs with List's link empty, where the chain has no item left at its end.
  Page->UpdateMark();
  Page->Release();
}

TEST_F(WidgetTest, EventsOfABareWidgetReachTheFirstAncestorWithAControl) {
  CallLog Log;
  CWidget *Root = CWidget::Create(nullptr);
  CWidget *Owner = CRecordingControl::Make(Root, "owner", &Log);
  CWidget *Bare = CWidget::Create(Owner);
  CWidget *Bare2 = CWidget::Create(Bare);
  // Two bare widgets lie between the event and the owner. The coordinates arrive as they were
  // given, not converted to the owner's.
  Bare2->OnPointerDown(3, 4, 0, Bare2);
  Bare2->OnPointerHover(5, 6, 0, Bare2);
  Bare2->OnClick(1, 1, 0, Bare2);  // clicks reach the widget's own control only
  EXPECT_EQ(Joined(Log), "owner.down(3,4) owner.hover(5,6)");
  Bare2->BubbleNotify(0x10001);
  // 0x10001 is 65537 in decimal, so the code passes through with its upper half intact.
  EXPECT_EQ(Log.back(), "owner.notify65537");
  EXPECT_FALSE(Bare2->OnKey(9)) << "no control: not consumed";
  Root->Release();
}

// A control without handlers: its defaults pass events to the widget's
// parent.
class CPlainControl : public CControl {
 public:
  static CPlainControl *Create(CWidget *Parent) { return new (RtlNoThrow) CPlainControl(Parent); }
  explicit CPlainControl(CWidget *Parent) : CControl(Parent) {}
};

TEST_F(WidgetTest, AControlPassesUnhandledClicksToTheNearestAncestorControl) {
  CallLog Log;
  CWidget *Root = CWidget::Create(nullptr);
  CWidget *Owner = CRecordingControl::Make(Root, "owner", &Log);
  CWidget *Between = CWidget::Create(Owner);
  CPlainControl *Plain = CPlainControl::Create(Between);
  // Plain can still be used on the next line, because its widget holds the other reference.
  Plain->Release();
  // Here the widget has a control, and that control's default handler passes the click on. A bare
  // widget's own click, as in the test before, is not forwarded.
  Plain->GetWidget()->OnClick(7, 8, 0, Plain->GetWidget());
  EXPECT_EQ(Joined(Log), "owner.click(7,8)") << "the bare widget between only passes it up, unchanged";
  Root->Release();
}

TEST_F(WidgetTest, ClassTagsCompareAddresses) {
  // A class is known by the address of its record and not by the text in it, so each class needs
  // one record with a fixed address.
  static const CONTROL_CLASS_TAG Parent = {"parent"};
  static const CONTROL_CLASS_TAG Own = {"own"};
  CWidget *Root = CWidget::Create(nullptr);
  CPlainControl *Tagless = CPlainControl::Create(Root);
  CPlainControl *Inherits = CPlainControl::Create(Root);
  CPlainControl *Mine = CPlainControl::Create(Root);
  Inherits->SetClassTag(&Parent);
  Mine->SetClassTag(&Own);
  // A control without a tag must not match a null tag, which a plain comparison of the two
  // pointers would allow.
  EXPECT_FALSE(Tagless->IsKindOf(nullptr));
  EXPECT_FALSE(Tagless->IsKindOf(&Parent));
  EXPECT_TRUE(Inherits->IsKindOf(&Parent));
  EXPECT_FALSE(Mine->IsKindOf(&Parent)) << "a class with its own record is not of its parent's kind";
  EXPECT_TRUE(Mine->IsKindOf(&Own));
  for (CPlainControl *Control : {Tagless, Inherits, Mine}) Control->Release();
  Root->Release();
}

TEST_F(WidgetTest, TheRootControlTearsDownTheWholeTree) {
  CallLog Log;
  int Ended = 0;
  CRootControl *Root = CRootControl::GetInstance();
  EXPECT_EQ(Root->ReferenceCount(), 1);
  // Kept in a local and not in the fixture's Screen: the root control takes over this reference
  // and gives it up in Destroy, whereas TearDown would release Screen once more.
  CWidget *ScreenWidget = CWidget::Create(nullptr);
  CWidget *Desktop = CWidget::Create(ScreenWidget);
  // Ties the two together in both directions: the desktop holds the root as its control, and the
  // root reports the desktop as its widget.
  Desktop->SetControl(Root);
  Root->ScreenWidget = ScreenWidget;
  CRecordingControl *Page = CRecordingControl::Create(Desktop, "page", &Log);
  Page->Destroyed = &Ended;
  Page->Release();
  CRecordingControl *Cursor = CRecordingControl::Create(ScreenWidget, "cursor", &Log);
  Cursor->Destroyed = &Ended;
  Root->CursorControl = Cursor;
  Cursor->Release();
  EXPECT_EQ(Root->GetWidget(), Desktop);
  // The test releases none of the tree itself, so this call has to end Page under the desktop as
  // well as Cursor under the screen widget.
  CRootControl::Destroy();
  EXPECT_EQ(Ended, 2);
  EXPECT_EQ(CRootControl::Existing(), nullptr);
  ExpectPoolBalanced();
}

TEST_F(WidgetTest, ADestroyedWidgetLeavesNothingPointingAtIt) {
  MakeScreen(200, 200);
  CallLog Log;
  CPointerDispatcher *Dispatcher = CPointerDispatcher::GetInstance();
  Dispatcher->SetRoot(Screen);
  CFocusManager *Focus = Dispatcher->FocusManager;
  CWidget *Page = Box(Screen, 0, 0, 200, 200);
  Page->SetPointerTarget(TRUE);
  CWidget *Row = CRecordingControl::Make(Page, "row", &Log);
  Row->SetWidth(100);
  Row->SetHeight(30);
  Row->SetPointerTarget(TRUE);
  // From here the row is entered everywhere a widget pointer is kept: the focus order, the focus,
  // the last focused widget, the default key target and a timer. The pointer calls below add hover
  // and capture.
  Focus->AddWidget(Row, TRUE);
  Focus->SetFocus(Row);
  LastFocusedWidget = Row;
  Compositor()->DefaultKeyTarget = Row;
  CTimerService::GetInstance()->AddWidgetTimer(Row, 1, 7);
  Dispatcher->Move(10, 10, 0);
  Dispatcher->LeftDown(10, 10, 0);
  // Asserted, not merely expected: if the row had not been captured and hovered, the null checks
  // after its removal would prove nothing.
  ASSERT_EQ(Dispatcher->Captured, Row);
  ASSERT_EQ(Dispatcher->Hovered, Row);
  // Make left the tree with the row's only reference, so this destroys it. Row may not be
  // dereferenced afterwards.
  Page->RemoveChild(Row);
  EXPECT_EQ(Dispatcher->Captured, nullptr);
  EXPECT_EQ(Dispatcher->Hovered, nullptr);
  EXPECT_EQ(Focus->FocusedWidget(), nullptr);
  // The row was the only widget added to the focus order, so the order must now be empty.
  EXPECT_EQ(Focus->First, nullptr);
  EXPECT_EQ(LastFocusedWidget, nullptr);
  EXPECT_EQ(Compositor()->DefaultKeyTarget, nullptr);
  // None of these may reach the freed row (the sanitizer would tell).
  CTimerService::GetInstance()->OnTick();
  // The release of a button whose captured widget is gone; the move after it lands on Page, now
  // the only target at that point.
  Dispatcher->LeftUp(10, 10, 0);
  Dispatcher->Move(12, 12, 0);
  Focus->DispatchKey(9);
}

TEST_F(WidgetTest, AHandlerThatDestroysItsWidgetDoesNotCrashTheDispatcher) {
  MakeScreen(200, 200);
  CallLog Log;
  CPointerDispatcher *Dispatcher = CPointerDispatcher::GetInstance();
  Dispatcher->SetRoot(Screen);
  CWidget *Dialog = Box(Screen, 0, 0, 200, 200);
  CRecordingControl *Close = CRecordingControl::Create(Dialog, "close", &Log);
  CWidget *Button = Close->GetWidget();
  // The tree now holds the control alone, so removing the dialog also ends the control whose
  // handler is running.
  Close->Release();
  Button->SetWidth(50);
  Button->SetHeight(50);
  Button->SetPointerTarget(TRUE);
  // The click closes the whole dialog.
  Close->OnClickHook = [](CRecordingControl *Self) {
    // The dialog is fetched before anything is removed. After the next line Self, its widget and
    // the dialog are gone, so the hook has to end there.
    CWidget *Top = Self->GetWidget()->GetParent();
    Top->GetParent()->RemoveChild(Top);
  };
  // Both points lie in the 50 by 50 button, so the press and the release count as a click on it.
  Dispatcher->LeftDown(5, 5, 0);
  Dispatcher->LeftUp(5, 5, 0);
  // The release is reported before the click, and the control logs the click before it calls the
  // hook, so all three lines are there although the control did not survive.
  EXPECT_EQ(Joined(Log), "close.down(5,5) close.up(5,5) close.click(5,5)");
  EXPECT_EQ(Screen->GetFirstChild(), nullptr);
}

}  // namespace
}  // namespace gui_tests
