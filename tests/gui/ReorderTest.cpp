// The layouts and containers whose items the user reorders by dragging:
// wrap and slot arrangements, the capture and trade rules driven through
// the observers, drops with the new order, relinking and events, and the
// movable container's keys and notices by orientation.
#include "gui/containers/FlowContainer.h"
#include "gui/containers/MovableItemContainer.h"
#include "gui/controls/ValueText.h"
#include "gui/layout/SlotLayout.h"
#include "gui/layout/WrapLayout.h"
#include "tests/gui/ContainerTest.h"

namespace gui_tests {
namespace {

class ReorderTest : public ContainerTest {
 protected:
  // Lists the positions in sibling order and includes hidden children, so a layout that moves a
  // hidden child is noticed too.
  std::vector<std::pair<INT32, INT32>> Places(CWidget *Host) {
    std::vector<std::pair<INT32, INT32>> Out;
    for (CWidget *Child = Host->GetFirstChild(); Child != nullptr; Child = Child->GetNextSibling()) {
      Out.push_back({Child->GetX(), Child->GetY()});
    }
    return Out;
  }
  // The sibling order itself. During a drag the positions change while this order stays; the drop
  // is what relinks it.
  std::vector<CWidget *> Chain(CWidget *Host) {
    std::vector<CWidget *> Out;
    for (CWidget *Child = Host->GetFirstChild(); Child != nullptr; Child = Child->GetNextSibling()) Out.push_back(Child);
    return Out;
  }
  // Runs the queued updates at once, so a test sees the result of a layout without the main loop.
  void Pass() { CUpdateList::GetInstance()->RunPending(); }
  // A drag step as the pointer makes it: raised (capture), moved while the
  // drag-move runs, then the update pass.
  void DragTo(CWidget *Item, INT32 X, INT32 Y) {
    // The cast is unchecked: the item must carry a control derived from CStyledControl, as the
    // items made by CTestItem do.
    CStyledControl *Control = static_cast<CStyledControl *>(Item->GetControl());
    Item->BringToFront();
    Pass();
    // This flag is what turns a move into a drag; without it the same SetX applies no rule. It is
    // cleared again at the end, but the drop is left to the test, which calls OnPointerUp.
    Control->Tracker.Active = 1;
    Item->SetX(X);
    Item->SetY(Y);
    Pass();
    Control->Tracker.Active = 0;
  }
};

TEST_F(ReorderTest, RowsWrapWhenAChildWouldPassTheWidth) {
  struct Case {
    const char *Name;
    std::vector<INT32> Widths;
    std::vector<bool> Hidden;
    // The spacing after a child counts towards the width of 100: 45 + 5 + 45 + 5 is exactly 100
    // and stays, while 46 makes 101 and wraps to y 20 + 5 = 25. A child of 120 wraps even from an
    // empty row, which has height 0 and so adds just the spacing: y 5, and the next row at 5 + 20
    // + 5 = 30.
    std::vector<std::pair<INT32, INT32>> Want;
  } Cases[] = {
      {"an exact fit stays in the row", {45, 45}, {false, false}, {{0, 0}, {50, 0}}},
      {"one pixel more wraps", {45, 46}, {false, false}, {{0, 0}, {0, 25}}},
      {"an over-wide child starts a row", {120, 30}, {false, false}, {{0, 5}, {0, 30}}},
      {"a hidden child takes no room", {45, 45, 45}, {false, true, false}, {{0, 0}, {0, 0}, {50, 0}}},
  };
  for (const Case &C : Cases) {
    CWidget *Host = Box(Screen, 0, 0, 100, 200);
    CWrapLayout *Wrap = CWrapLayout::Create();
    Wrap->SetHorizontalSpacing(5);
    Wrap->SetVerticalSpacing(5);
    for (size_t Index = 0; Index < C.Widths.size(); Index++) {
      CWidget *Child = Box(Host, 0, 0, C.Widths[Index], 20);
      Child->SetVisible(!C.Hidden[Index]);
    }
    // The children exist before the layout is set, and setting it arranges them at once, so the
    // positions can be read without an update pass. The host then holds the layout, and the
    // reference from Create can go.
    Host->SetLayout(Wrap);
    Wrap->Release();
    EXPECT_EQ(Places(Host), C.Want) << C.Name;
    Screen->RemoveChild(Host);
  }
}

TEST_F(ReorderTest, SlotsStackAlongTheirAxisAndMeasureTheirExtent) {
  struct Case {
    const char *Name;
    INT32 Orientation;
    std::vector<bool> Hidden;
    std::vector<INT32> Want;
    INT32 Extent;
  } Cases[] = {
      {"a column", SLOT_COLUMN, {false, false, false}, {5, 17, 39}, 69 + 10 - 5},
      {"a row", SLOT_ROW, {false, false, false}, {5, 17, 39}, 69 + 10 - 5},
      {"a hidden first child counts 0", SLOT_COLUMN, {true, false, false}, {0, 5, 27}, 57 + 10},
      {"a hidden last child counts 0", SLOT_COLUMN, {false, false, true}, {5, 17, 0}, 0 + 10 - 5},
  };
  for (const Case &C : Cases) {
    CWidget *Host = Box(Screen, 0, 0, 300, 300);
    CSlotLayout *Slots = CSlotLayout::Create();
    Slots->SetOrientation(C.Orientation);
    Slots->SetStartOffset(5);
    Slots->SetSpacing(2);
    // The children are square, so one set of expected numbers serves both orientations.
    const INT32 Sizes[] = {10, 20, 30};
    for (int Index = 0; Index < 3; Index++) {
      CWidget *Child = Box(Host, 0, 0, Sizes[Index], Sizes[Index]);
      Child->SetVisible(!C.Hidden[Index]);
    }
    Host->SetLayout(Slots);
    Slots->Release();
    std::vector<INT32> Got;
    for (CWidget *Child : Chain(Host)) Got.push_back(C.Orientation == SLOT_COLUMN ? Child->GetY() : Child->GetX());
    EXPECT_EQ(Got, C.Want) << C.Name;
    EXPECT_EQ(C.Orientation == SLOT_COLUMN ? Slots->HeightExtent : Slots->WidthExtent, C.Extent) << C.Name;
    Screen->RemoveChild(Host);
  }
}

// A row of three items 50 wide with ids 7, 8, 9, in a strip 100 wide.
class MovableTest : public ReorderTest {
 protected:
  void SetUp() override {
    ReorderTest::SetUp();
    // The holder is the parent that logs the notices the strip passes on, which the key test reads
    // back.
    Holder = MakeHolder();
    Strip = CMovableItemContainer::Create(Holder);
    Strip->Release();
    Place(Strip, 0, 0, 100, 40);
  }
  // Metric340 chooses the direction: 1 is a row, 0 a column. The items are created before the
  // record is bound, so that its ids meet existing children.
  void Build(UINT32 Metric340, int Count = 3) {
    Append32(340, Metric340);
    Strip->ApplyAttributes(List);
    for (int Index = 0; Index < Count; Index++) {
      Items.push_back(CTestItem::Make(Strip->GetChildHost(), 50, 40)->GetWidget());
    }
    // The ids follow the record in the same block, which keeps it a single allocation. The extra
    // 32 bytes hold 16 ids, so a larger Count needs more room here.
    VALUE_OPTION_LIST *Record = (VALUE_OPTION_LIST *)DxeAllocateZeroPool(sizeof(VALUE_OPTION_LIST) + 32);
    UINT16 *Ids = (UINT16 *)(Record + 1);
    for (int Index = 0; Index < Count; Index++) Ids[Index] = (UINT16)(7 + Index);
    Record->Kind = VALUE_KIND_OPTION_LIST;
    Record->Count = (UINT16)Count;
    Record->Items = Ids;
    Strip->SetBoundData(Record);
    Strip->SetEventHandler(RecordEvents);
    Strip->SetEventContext(1);
    Pass();
  }
  CWidget *SlotHost() { return Strip->SlotHost; }
  // Reads the first three ids of the latest event, in their new order. At least one event must
  // have been recorded, since back() on an empty vector is undefined.
  std::vector<UINT32> EventIds() {
    std::vector<UINT32> Out;
    const UINT16 *Ids = (const UINT16 *)gRecordedEvents.back().Value;
    for (int Index = 0; Index < 3; Index++) Out.push_back(Ids[Index]);
    return Out;
  }

  CWidget *Holder = nullptr;
  CMovableItemContainer *Strip = nullptr;
  std::vector<CWidget *> Items;
};

TEST_F(MovableTest, ADragShortOfHalfAWidthReturnsOnDrop) {
  Build(1);
  EXPECT_EQ(SlotHost()->GetWidth(), 150) << "the slot host follows the row's extent";
  // Half of an item's width of 50 is 25, and 20 stays below it.
  DragTo(Items[0], 20, 0);
  EXPECT_EQ(Items[1]->GetX(), 50) << "no trade";
  Strip->OnPointerUp(0, 0, 0, nullptr);
  EXPECT_EQ(Items[0]->GetX(), 0);
  // The drop reports the order even though nothing has changed.
  ASSERT_EQ(gRecordedEvents.size(), 1u);
  EXPECT_EQ(EventIds(), (std::vector<UINT32>{7, 8, 9}));
}

TEST_F(MovableTest, PastHalfAWidthTheItemsTradePlaces) {
  Build(1);
  DragTo(Items[0], 30, 0);
  EXPECT_EQ(Items[0]->GetX(), 50) << "the dragged item jumps to the slot it passed";
  EXPECT_EQ(Items[1]->GetX(), 0) << "the neighbour takes its former slot";
  // This drag starts from the traded slot at 50, so 60 is just 10 away and causes no second trade.
  DragTo(Items[0], 60, 7);
  EXPECT_EQ(Items[0]->GetY(), 0) << "a row holds y at the origin";
  Strip->OnPointerUp(0, 0, 0, nullptr);
  EXPECT_EQ(Items[0]->GetX(), 50) << "the drop lands in the traded slot";
  EXPECT_EQ(Chain(SlotHost()), (std::vector<CWidget *>{Items[1], Items[0], Items[2]}));
  EXPECT_EQ(EventIds(), (std::vector<UINT32>{8, 7, 9}));
  // The focus order follows.
  EXPECT_EQ(Focus->First->Widget, Items[1]);
  EXPECT_EQ(Focus->First->Next->Widget, Items[0]);
}

TEST_F(MovableTest, ADraggedItemStaysInsideTheHost) {
  Build(1);
  DragTo(Items[0], -10, 0);
  EXPECT_EQ(Items[0]->GetX(), 0);
  // The slot host is 150 wide and the item 50, so 100 is the furthest x. It is also the item's own
  // slot, which keeps a trade out of this case.
  DragTo(Items[2], 500, 0);
  EXPECT_EQ(Items[2]->GetX(), 100) << "its right edge at the host's";
  Items[1]->SetX(10);
  Pass();
  EXPECT_EQ(Items[1]->GetX(), 10) << "a move that is no drag applies no rule";
}

TEST_F(MovableTest, AColumnHoldsXAtTheOrigin) {
  Build(0);
  EXPECT_EQ(Strip->Layout->Orientation, SLOT_COLUMN);
  EXPECT_EQ(Items[1]->GetY(), 40);
  // The y of 40 is the item's own slot, so just the sideways part of the move is tested.
  DragTo(Items[1], 30, 40);
  EXPECT_EQ(Items[1]->GetX(), 0);
}

TEST_F(MovableTest, EqualIdsLoseNoItemAndMoreThanTenKeepTheirPlace) {
  Build(1, 12);
  // With equal ids a lookup by id finds the same item each time; relinking on that basis would
  // lose the others.
  for (CWidget *Item : Items) Item->SetId(5);  // all alike
  DragTo(Items[0], 30, 0);
  Strip->OnPointerUp(0, 0, 0, nullptr);
  std::vector<CWidget *> After = Chain(SlotHost());
  EXPECT_EQ(After.size(), 12u) << "every item is still in the strip";
  EXPECT_EQ(After[0], Items[1]);
  EXPECT_EQ(After[1], Items[0]);
  EXPECT_EQ(After[10], Items[10]) << "beyond the ten ordered ones the others follow as they were";
  EXPECT_EQ(After[11], Items[11]);
  // A removed item leaves the count, and the next drop still works.
  SlotHost()->RemoveChild(Items[11]);
  EXPECT_EQ(Strip->Layout->ChildCount, 11);
  Strip->OnPointerUp(0, 0, 0, nullptr);
  EXPECT_EQ(Chain(SlotHost()).size(), 11u);
}

TEST_F(MovableTest, KeysMoveAndScrollByOrientation) {
  Build(1);
  App()->SetKeyFocus(Items[0]);
  Strip->OnNotify(NOTICE_RIGHT);
  EXPECT_EQ(Focused(), Items[1]) << "a row takes right";
  Strip->OnNotify(NOTICE_RIGHT);
  Run(200);
  EXPECT_EQ(Focused(), Items[2]);
  // The last item ends at 150 and the view is 100 wide, so the host moves by -50.
  EXPECT_EQ(SlotHost()->GetX(), -50) << "the item's end aligned to the view's end";
  Log.clear();
  Strip->OnNotify(NOTICE_DOWN);
  EXPECT_EQ(Joined(Log), "holder.notify" + std::to_string(NOTICE_DOWN)) << "a row passes down on";
  Log.clear();
  // Focus is already on the last item, so the key cannot move it and the parent hears NOTICE_DOWN.
  // With PassOn at 0, the same key leaves the log empty.
  Strip->OnKey(NavRight);
  EXPECT_EQ(Joined(Log), "holder.notify" + std::to_string(NOTICE_DOWN)) << "nothing further: passed on";
  Strip->PassOn = 0;
  Log.clear();
  Strip->OnKey(NavRight);
  EXPECT_EQ(Joined(Log), "");
  Strip->OnKey(NavHome);
  Run(200);
  EXPECT_EQ(Focused(), Items[0]);
  EXPECT_EQ(SlotHost()->GetX(), 0);
}

TEST_F(ReorderTest, AFlowDropReordersTheFocusByX) {
  CFlowContainer *Flow = CFlowContainer::Create(Screen);
  Flow->Release();
  Place(Flow, 0, 0, 200, 100);
  std::vector<CWidget *> Items;
  for (int Index = 0; Index < 3; Index++) Items.push_back(CTestItem::Make(Flow->GetChildHost(), 40, 20)->GetWidget());
  Pass();
  EXPECT_EQ(Places(Flow->GetChildHost()), (std::vector<std::pair<INT32, INT32>>{{0, 0}, {40, 0}, {80, 0}}));
  // From 80 to 50 is a move of 30, past half the item's width of 40, so it trades with the
  // neighbour at 40.
  DragTo(Items[2], 50, 0);
  EXPECT_EQ(Items[2]->GetX(), 40);
  EXPECT_EQ(Items[1]->GetX(), 80);
  // The drop sorts the focus chain by x: item 0 at 0, item 2 at 40, item 1 at 80. The keys below
  // follow that order and not the order of creation.
  Flow->OnPointerUp(0, 0, 0, nullptr);
  EXPECT_EQ(Focus->First->Widget, Items[0]);
  EXPECT_EQ(Focus->First->Next->Widget, Items[2]);
  EXPECT_EQ(Focus->Last->Widget, Items[1]);
  App()->SetKeyFocus(Items[0]);
  EXPECT_TRUE(Flow->OnKey(NavRight));
  EXPECT_EQ(Focused(), Items[2]);
  App()->SetKeyFocus(Items[1]);
  EXPECT_FALSE(Flow->OnKey(NavRight)) << "no wrap";
}

}  // namespace
}  // namespace gui_tests
