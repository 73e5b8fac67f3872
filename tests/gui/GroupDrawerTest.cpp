// The group and drawer containers, and the control frame under them: key
// routing by flow mode, focus events and highlight, a height that follows
// the flow layout, the drawer's corner and leave rules on the virtual
// clock, and frame pixels and pointer routing by behaviour.
#include "gui/containers/DrawerContainer.h"
#include "gui/containers/GroupContainer.h"
#include "tests/gui/ContainerTest.h"

namespace gui_tests {
namespace {

class GroupTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    Holder = MakeHolder();
    Group = CGroupContainer::Create(Holder);
    Group->Release();
  }
  void Build(INT32 Mode) {
    Append32(303, 100);
    Append32(304, 60);
    Append32(330, 1);  // fits its height
    Append32(336, 0xFF2233AA);  // focused background
    Append32(337, 0xFF445566);  // hover background
    Append32(407, (UINT32)Mode);
    Group->ApplyAttributes(List);
    Group->SetEventHandler(RecordEvents);
    for (int Index = 0; Index < 3; Index++) Items.push_back(CTestItem::Make(Group->GetChildHost(), 40, 20)->GetWidget());
    Other = CTestItem::Make(Holder, 40, 20)->GetWidget();
    Turns();
  }
  std::string Passed(UINT32 Notice) { return "holder.notify" + std::to_string(Notice); }

  CWidget *Holder = nullptr;
  CGroupContainer *Group = nullptr;
  std::vector<CWidget *> Items;
  CWidget *Other = nullptr;
};

TEST_F(GroupTest, FlowModesRouteArrowsAndTab) {
  struct Case {
    INT32 Mode;
    UINT32 Notice;
    int Want;  // the item focused after, from item 0
    bool PassedOn;
  } Cases[] = {
      {0, NOTICE_RIGHT, 0, true}, {0, NOTICE_LEFT, 0, true}, {0, NOTICE_TAB, 0, true},
      {1, NOTICE_TAB, 1, false},  {1, NOTICE_RIGHT, 1, false}, {2, NOTICE_RIGHT, 1, false},
      {2, NOTICE_LEFT, 2, false},  // wraps to the last item
      {2, NOTICE_TAB, 0, true},
  };
  Build(0);
  for (const Case &C : Cases) {
    Group->FlowMode = C.Mode;
    App()->SetKeyFocus(Items[0]);
    Log.clear();
    Group->OnNotify(C.Notice);
    EXPECT_EQ(Focused(), Items[C.Want]) << C.Mode << " " << C.Notice;
    EXPECT_EQ(Joined(Log).find(Passed(C.Notice)) != std::string::npos, C.PassedOn) << C.Mode << " " << Joined(Log);
  }
}

TEST_F(GroupTest, FocusInAndOutReachTheHandlerAndLightTheGroup) {
  Build(2);
  App()->SetKeyFocus(Items[1]);
  ASSERT_EQ(gRecordedEvents.size(), 1u);
  EXPECT_EQ(gRecordedEvents[0].Code, (UINT32)CONTROL_EVENT_GROUP_FOCUS);
  EXPECT_EQ(gRecordedEvents[0].Value, nullptr) << "focus in: no value";
  EXPECT_EQ(Group->FocusInside, 1);
  EXPECT_EQ(Group->Highlight->GetBackgroundColor(), 0xFF2233AAu);
  App()->SetKeyFocus(Items[2]);
  EXPECT_EQ(Group->FocusInside, 1) << "within the group";
  App()->SetKeyFocus(Other);
  ASSERT_GE(gRecordedEvents.size(), 2u);
  EXPECT_EQ(gRecordedEvents.back().Code, (UINT32)CONTROL_EVENT_GROUP_FOCUS);
  EXPECT_EQ(gRecordedEvents.back().Word, 3u) << "focus out: value 3";
  EXPECT_EQ(Group->FocusInside, 0);
  EXPECT_EQ(Group->Highlight->GetBackgroundColor(), 0u);
  // The pointer lights it in the hover colour while the focus is elsewhere.
  Group->OnNotify(NOTICE_POINTER_ENTERED);
  EXPECT_EQ(Group->Highlight->GetBackgroundColor(), 0xFF445566u);
  Group->OnNotify(NOTICE_POINTER_LEFT);
  EXPECT_EQ(Group->Highlight->GetBackgroundColor(), 0u);
}

TEST_F(GroupTest, TheHeightFollowsTheFlowThroughTheDeferredPass) {
  Build(2);
  // Three items 40 wide in 100: two in the first row, one in the second.
  EXPECT_EQ(Group->Layout->ContentHeight, 40);
  EXPECT_EQ(Group->ContentWidget->GetHeight(), 40);
  EXPECT_EQ(Group->Highlight->GetHeight(), 34);
  Items.push_back(CTestItem::Make(Group->GetChildHost(), 40, 20)->GetWidget());
  Items.push_back(CTestItem::Make(Group->GetChildHost(), 40, 20)->GetWidget());
  EXPECT_EQ(Group->ContentWidget->GetHeight(), 40) << "not before the update pass";
  Turns();
  EXPECT_EQ(Group->ContentWidget->GetHeight(), 60);
}

class DrawerTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    Drawer = CDrawerContainer::Create(Screen);
    Drawer->Release();
    Place(Drawer, 300, 50, 200, 100);
    for (int Index = 0; Index < 2; Index++) Items.push_back(CTestItem::Make(Drawer->GetChildHost(), 50, 20)->GetWidget());
  }
  CDrawerContainer *Drawer = nullptr;
  std::vector<CWidget *> Items;
};

TEST_F(DrawerTest, TheTopRightCornerOpensIt) {
  Drawer->OnPointerHover(179, 5, 0, nullptr);
  EXPECT_EQ(Drawer->Shown, 0) << "21 pixels from the right edge";
  Drawer->OnPointerHover(180, 21, 0, nullptr);
  EXPECT_EQ(Drawer->Shown, 0) << "21 pixels down";
  Drawer->OnPointerHover(180, 20, 0, nullptr);
  EXPECT_EQ(Drawer->Shown, 1);
  EXPECT_EQ(Drawer->HomeX, 300);
  Turns();
  EXPECT_EQ(Drawer->GetWidget()->GetX(), 500) << "it starts one width to the right";
  Run(350);
  EXPECT_GT(Drawer->GetWidget()->GetX(), 300);
  EXPECT_LT(Drawer->GetWidget()->GetX(), 500);
  Run(400);
  EXPECT_EQ(Drawer->GetWidget()->GetX(), 300);
  EXPECT_EQ(Drawer->Animating, 0);
  EXPECT_TRUE(Drawer->ItemHost->IsVisible());
  EXPECT_TRUE(Focus->FindEntry(Items[0])->Focusable) << "its items join the focus order";
}

TEST_F(DrawerTest, OnlyLeavingToTheLeftClosesIt) {
  Drawer->OnPointerHover(190, 10, 0, nullptr);
  Run(800);
  Drawer->OnPointerLeave(210, 50, 0, nullptr);  // to the right
  Drawer->OnPointerLeave(100, 120, 0, nullptr);  // below
  EXPECT_EQ(Drawer->Shown, 1);
  Drawer->OnPointerLeave(-5, 50, 0, nullptr);  // screen x 295, left of home
  EXPECT_EQ(Drawer->Shown, 0);
  EXPECT_FALSE(Focus->FindEntry(Items[0])->Focusable);
  Run(800);
  EXPECT_FALSE(Drawer->GetWidget()->IsVisible()) << "put away until the page shows it again";
  EXPECT_EQ(Drawer->GetWidget()->GetX(), 300) << "back home";
  // Shown again and moved, it still opens from its first home.
  Drawer->GetWidget()->SetVisible(TRUE);
  Drawer->GetWidget()->SetX(250);
  Drawer->OnPointerHover(190, 10, 0, nullptr);
  EXPECT_EQ(Drawer->HomeX, 300);
}

TEST_F(DrawerTest, UpAndDownMoveAmongTheItems) {
  Drawer->OnPointerHover(190, 10, 0, nullptr);
  Run(800);
  App()->SetKeyFocus(Items[0]);
  EXPECT_TRUE(Drawer->OnKey(NavDown));
  EXPECT_EQ(Focused(), Items[1]);
  EXPECT_FALSE(Drawer->OnKey(NavDown)) << "nothing after the last item";
  Drawer->OnNotify(NOTICE_UP);
  EXPECT_EQ(Focused(), Items[0]);
  EXPECT_FALSE(Drawer->OnKey(NavLeft));
}

// The frame's pieces by flag, and the pointer behaviours by switch.
class CFramed : public CInteractiveControl {
 public:
  static CFramed *Make(CWidget *Parent) {
    CFramed *Control = new (RtlNoThrow) CFramed(Parent);
    Control->Release();
    return Control;
  }
  explicit CFramed(CWidget *Parent) : CInteractiveControl(Parent) {}
};

TEST_F(ContainerTest, TheFrameIsRoundedAndItsShadowUnblurredWithAThinPadding) {
  CFramed *Framed = CFramed::Make(Screen);
  CWidget *Widget = Framed->GetWidget();
  Widget->SetWidth(40);
  Widget->SetHeight(40);
  Framed->Padding = 2;
  Framed->CornerRadius = 8;
  Framed->FillColor = 0x80FFFFFF;
  Framed->ShadowColor = 0xFF000000;
  Widget->SetFrameFill(TRUE);
  CGfxBitmap *Target = NewBitmap(40, 40);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
  Framed->DrawContent(Canvas);
  UINT32 FillOnly = Target->GetPixel(20, 20);
  EXPECT_EQ(Target->GetPixel(3, 3), 0u) << "a rounded corner stays clear";
  EXPECT_EQ(Target->GetPixel(1, 20), 0u) << "the padding stays clear";
  Canvas->DrawColor(0, GFX_MODE_CLEAR);
  Widget->SetFrameShadow(TRUE);
  Framed->DrawContent(Canvas);
  EXPECT_EQ(Target->GetPixel(20, 20) >> 24, 0xFFu) << "the shadow shape lies under the fill, unblurred";
  EXPECT_NE(Target->GetPixel(20, 20), FillOnly);
  EXPECT_EQ(Target->GetPixel(1, 20), 0u) << "and does not spread into the padding";
  Canvas->Destroy();
  Target->Release();
}

TEST_F(ContainerTest, PressesStartTheSwitchedOnBehaviourElseReachTheParent) {
  CWidget *Parent = CRecordingControl::Make(Screen, "parent", &Log);
  Parent->SetWidth(200);
  Parent->SetHeight(200);
  CFramed *Framed = CFramed::Make(Parent);
  Place(Framed, 10, 10, 50, 50);
  Framed->KineticOn = 1;
  Framed->Scroller.Widget = Framed->GetWidget();
  Framed->Scroller.Tracker.Widget = Framed->GetWidget();
  Framed->OnPointerDown(5, 5, 0, nullptr);
  EXPECT_EQ(Framed->Scroller.Tracker.Active, 1);
  Framed->OnPointerUp(5, 5, 0, nullptr);
  EXPECT_EQ(Framed->Scroller.Tracker.Active, 0);
  EXPECT_EQ(Joined(Log), "") << "kinetic scrolling keeps the events";
  Framed->KineticOn = 0;
  Framed->DragResizeOn = 1;
  Framed->OnPointerDown(5, 5, 0, nullptr);
  EXPECT_EQ(Framed->Resizer.Active, 1);
  Framed->OnPointerUp(5, 5, 0, nullptr);
  EXPECT_EQ(Joined(Log), "");
  Framed->DragResizeOn = 0;
  Framed->OnPointerDown(5, 5, 0, nullptr);
  Framed->OnPointerUp(6, 7, 0, nullptr);
  EXPECT_EQ(Joined(Log), "parent.down(5,5) parent.up(6,7)") << "no behaviour: the parent, unchanged";
}

}  // namespace
}  // namespace gui_tests
