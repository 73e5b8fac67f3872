// The drag tracker, the kinetic scroller and the drag resizer on the
// virtual clock, and the edge painter's line.
#include "gui/anim/Animation.h"
#include "gui/controls/EdgeEffectPainter.h"
#include "gui/input/DragBehaviours.h"
#include "tests/gui/ToolkitTest.h"

namespace gui_tests {
namespace {

class DragBehaviourTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    MakeScreen(1000, 1000);
    Parent = Box(Screen, 100, 100, 800, 800);
    Item = Box(Parent, 0, 0, 100, 100);
  }
  // The pointer at (X, Y) as the application last saw it.
  void PointerAt(INT32 X, INT32 Y) {
    App()->PointerX = X;
    App()->PointerY = Y;
  }
  // Five moves of (Dx, Dy) each, 10 ms apart, through the listener slot the
  // behaviour took.
  void Drag(INT32 X, INT32 Y, INT32 Dx, INT32 Dy, int Moves = 5) {
    for (int Move = 1; Move <= Moves; Move++) {
      AdvanceMs(10);
      PointerAt(X + Dx * Move, Y + Dy * Move);
      for (CPointerListener *Listener : App()->PointerListeners) {
        if (Listener != nullptr) Listener->Move(App()->PointerX, App()->PointerY, 0);
      }
    }
  }
  void FinishFling(UINT32 Ms) {
    AdvanceMs(Ms);
    CAnimationManager::GetInstance()->OnTick();
  }
  CWidget *Parent = nullptr;
  CWidget *Item = nullptr;
};

TEST_F(DragBehaviourTest, TheTrackerFollowsThePointerWithinItsBoundsAndAxis) {
  CDragTracker Tracker;
  Tracker.Widget = Item;
  Tracker.MaxX = 50;
  Tracker.MinY = 20;
  PointerAt(110, 110);  // 10 pixels into the item
  Tracker.OnPress();
  EXPECT_EQ(Tracker.ListenerIndex, 0);
  Drag(110, 110, 30, -3, 3);
  EXPECT_EQ(Item->GetX(), 50) << "90 is cut to the maximum";
  EXPECT_EQ(Item->GetY(), 20) << "-9 is raised to the minimum";
  Tracker.OnRelease();
  EXPECT_EQ(App()->PointerListeners[0], nullptr);
  Tracker.AxisMode = DRAG_AXIS_Y;
  Tracker.MaxX = Tracker.MinY = DRAG_NO_BOUND;
  PointerAt(160, 130);
  Tracker.OnPress();
  Drag(160, 130, 5, 5, 2);
  EXPECT_EQ(Item->GetX(), 50) << "vertical only";
  EXPECT_EQ(Item->GetY(), 30);
  Tracker.OnRelease();
}

TEST_F(DragBehaviourTest, TheInverseVerticalDragMovesAgainstThePointerByTheTrackRatio) {
  Item->SetHeight(912);
  CDragTracker Tracker;
  Tracker.Widget = Item;
  Tracker.AxisMode = DRAG_AXIS_Y;
  Tracker.InverseVertical = 1;
  PointerAt(150, 150);
  Tracker.OnPress();
  Drag(150, 150, 0, 10, 1);
  EXPECT_EQ(Item->GetY(), -20);
  Tracker.OnRelease();
}

TEST_F(DragBehaviourTest, AReleaseOnlyEmptiesTheSlotItStillHolds) {
  CPointerDispatcher::GetInstance();  // the first slot's listener
  CDragTracker Tracker;
  Tracker.Widget = Item;
  PointerAt(110, 110);
  Tracker.OnPress();
  ASSERT_EQ(Tracker.ListenerIndex, 1);
  App()->ResetPointerListeners();  // a page change empties the slot
  CallLog Log;
  CRecordingListener Other("other", &Log);
  App()->AddPointerListener(&Other);
  Tracker.OnRelease();
  EXPECT_EQ(App()->PointerListeners[1], &Other);
  App()->PointerListeners[1] = nullptr;
}

// Each row drags Moves moves of Dx pixels 10 ms apart, so that the
// item is at FlingStart when released, and names where the fling rests.
struct FlingCase {
  const char *Name;
  INT32 Dx;
  int Moves;
  INT32 FlingStart;
  INT32 SnapStep;
  bool Flings;
  INT32 Rest;
  UINT32 Duration;
};

TEST_F(DragBehaviourTest, Flings) {
  const FlingCase Cases[] = {
      {"a tap", 1, 5, 0, 0, false, 0, 0},
      {"fewer than five moves", 30, 4, 0, 0, false, 0, 0},
      {"700 px/s", 7, 5, 0, 0, true, 175, 500},
      {"slower still lasts 500 ms", 2, 6, 0, 0, true, 14, 500},
      {"faster lasts longer", 28, 5, 0, 0, true, 2800, 2000},
      {"174 snaps to 150", 7, 5, -1, 50, true, 150, 500},
      {"176 snaps to 200", 7, 5, 1, 50, true, 200, 500},
      {"-174 snaps to -150", -7, 5, 1, 50, true, -150, 500},
      {"-176 snaps to -200", -7, 5, -1, 50, true, -200, 500},
  };
  for (const FlingCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    CKineticScroller Scroller(DRAG_AXIS_X);
    Scroller.Widget = Item;
    Scroller.Tracker.Widget = Item;
    Scroller.SnapX = Case.SnapStep;
    Item->SetX(Case.FlingStart - Case.Moves * Case.Dx);
    PointerAt(500, 150);
    Scroller.OnPress();
    Drag(500, 150, Case.Dx, 0, Case.Moves);
    ASSERT_EQ(Item->GetX(), Case.FlingStart);
    Scroller.OnRelease();
    if (!Case.Flings) {
      EXPECT_EQ(Scroller.Fling.Slot.Running, 0) << "no fling";
      continue;
    }
    EXPECT_EQ(Scroller.Fling.Slot.Duration, Case.Duration);
    EXPECT_EQ(Scroller.EndX, Case.Rest);
    FinishFling(Case.Duration);
    EXPECT_EQ(Item->GetX(), Case.Rest) << "the fling ends exactly at its rest position";
  }
}

TEST_F(DragBehaviourTest, APressStopsARunningFlingWhereItIs) {
  CKineticScroller Scroller(DRAG_AXIS_X);
  Scroller.Widget = Item;
  Scroller.Tracker.Widget = Item;
  PointerAt(500, 150);
  Scroller.OnPress();
  Drag(500, 150, 7, 0);
  Scroller.OnRelease();
  FinishFling(250);
  INT32 Halfway = Item->GetX();
  EXPECT_GT(Halfway, 35);
  EXPECT_LT(Halfway, 35 + 175);
  Scroller.OnPress();
  EXPECT_EQ(Scroller.Fling.Slot.Running, 0);
  FinishFling(250);
  EXPECT_EQ(Item->GetX(), Halfway);
  Scroller.OnRelease();
}

TEST_F(DragBehaviourTest, AVerticalFlingNeedsNoHorizontalMovement) {
  CKineticScroller Scroller(DRAG_AXIS_Y);
  Scroller.Widget = Item;
  Scroller.Tracker.Widget = Item;
  Scroller.MaxY = 100;
  PointerAt(150, 150);
  Scroller.OnPress();
  Drag(150, 150, 0, 7);
  Scroller.OnRelease();
  EXPECT_EQ(Scroller.Fling.Slot.Running, 1);
  FinishFling(500);
  EXPECT_EQ(Item->GetY(), 100) << "clamped to the fling's bound";
}

TEST_F(DragBehaviourTest, TheResizerFollowsThePointerWithinItsLimits) {
  CDragResizer Resizer;
  Resizer.Widget = Item;
  Resizer.MinWidth = 80;
  Resizer.MaxHeight = 130;
  PointerAt(200, 200);
  Resizer.OnPress();
  Drag(200, 200, -10, 10, 4);
  EXPECT_EQ(Item->GetWidth(), 80);
  EXPECT_EQ(Item->GetHeight(), 130);
  Resizer.OnRelease();
  EXPECT_EQ(App()->PointerListeners[0], nullptr);
}

TEST_F(DragBehaviourTest, TheEdgePainterDrawsACentreLineAsThickAsTheWidget) {
  CEdgeEffectPainter *Painter = CEdgeEffectPainter::Create(Screen, EDGE_EFFECT_CENTER_LINE, 0);
  CWidget *Widget = Painter->GetWidget();
  Painter->Release();
  Widget->SetWidth(10);
  Widget->SetHeight(3);
  Widget->SetForegroundColor(0xFFFFFFFF);
  Compositor()->OnNotify(GUI_NOTIFY_PAINT, 0);
  CGfxBitmap *Surface = Widget->GetSurface()->Bitmap;
  for (INT32 Y = 0; Y < 3; Y++) EXPECT_EQ(Surface->GetPixel(5, Y), 0xFFFFFFFFu) << "row " << Y;
  Painter->Vertical = 1;
  Widget->SetHeight(8);
  Compositor()->OnNotify(GUI_NOTIFY_PAINT, 0);
  Surface = Widget->GetSurface()->Bitmap;
  EXPECT_EQ(Surface->GetPixel(0, 4), 0xFFFFFFFFu);
  EXPECT_EQ(Surface->GetPixel(9, 7), 0xFFFFFFFFu) << "a vertical line as wide as the widget";
}

}  // namespace
}  // namespace gui_tests
