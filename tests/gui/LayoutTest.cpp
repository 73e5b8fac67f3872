// The layouts: stack and flow arrangements, the item array and its order,
// and the target observers that layouts and containers follow widgets
// through.
#include <vector>

#include "gui/anim/TargetObserver.h"
#include "gui/layout/FlowLayout.h"
#include "gui/layout/StackLayout.h"
#include "tests/gui/ToolkitTest.h"

namespace gui_tests {
namespace {

class LayoutTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    MakeScreen(300, 300);
    Host = Box(Screen, 0, 0, 100, 300);
  }

  // A child of Host told to the layout, as controls are made.
  CWidget *Add(INT32 Width, INT32 Height, BOOLEAN Visible = TRUE) {
    CWidget *Child = CWidget::Create(Host);
    Child->SetWidth(Width);
    Child->SetHeight(Height);
    Child->SetVisible(Visible);
    Host->OnChildAdded(Child);
    return Child;
  }

  std::vector<CWidget *> Chain() {
    std::vector<CWidget *> Order;
    for (CWidget *Child = Host->GetFirstChild(); Child != nullptr; Child = Child->GetNextSibling()) {
      Order.push_back(Child);
      EXPECT_EQ(Child->GetNextSibling() == nullptr ? Host->GetLastChild() : Child->GetNextSibling()->GetPrevSibling(),
                Child);
    }
    return Order;
  }

  CWidget *Host = nullptr;
};

TEST_F(LayoutTest, AStackPlacesTheVisibleChildrenInTurn) {
  CStackLayout *Stack = CStackLayout::Create(STACK_VERTICAL, 5, 10);
  Host->SetLayout(Stack);
  Stack->Release();
  CWidget *A = Add(20, 30);
  Add(20, 25, FALSE);
  CWidget *B = Add(20, 40);
  CWidget *C = Add(20, 50);
  EXPECT_EQ(A->GetY(), 5);
  EXPECT_EQ(B->GetY(), 45) << "the hidden child takes no room";
  EXPECT_EQ(C->GetY(), 95);
  B->SetNoRelayout(TRUE);
  B->SetY(200);
  Stack->Arrange(Host);
  EXPECT_EQ(B->GetY(), 200) << "a child marked to keep its place keeps it";
  EXPECT_EQ(C->GetY(), 45);
  B->SetNoRelayout(FALSE);
  Stack->SetDirection(STACK_HORIZONTAL);
  Stack->SetStartOffset(0);
  Stack->SetSpacing(2);
  Stack->Arrange(Host);
  EXPECT_EQ(A->GetX(), 0);
  EXPECT_EQ(B->GetX(), 22);
  EXPECT_EQ(C->GetX(), 44);
  EXPECT_EQ(C->GetY(), 45) << "the other coordinate stays";
  // A removed child leaves the array and the arrangement.
  Host->RemoveChild(B);
  EXPECT_EQ(Stack->ItemCount, 3);
  EXPECT_EQ(C->GetX(), 22);
}

TEST_F(LayoutTest, TheItemArrayDoublesWhenFullAndRefusesNull) {
  CStackLayout *Stack = CStackLayout::Create(STACK_VERTICAL, 0, 0);
  Host->SetLayout(Stack);
  Stack->Release();
  EXPECT_FALSE(Stack->AppendItem(nullptr));
  EXPECT_EQ(Stack->ItemCount, 0);
  for (int Index = 0; Index < 450; Index++) Add(10, 1);
  EXPECT_EQ(Stack->ItemCount, 450);
  EXPECT_EQ(Stack->ItemCapacity, 800u);
  EXPECT_EQ(Host->GetLastChild()->GetY(), 449);
  EXPECT_EQ(Stack->IndexOf(Host->GetLastChild()), 449);
}

TEST_F(LayoutTest, AHeldLayoutArrangesOnceWhenTheLastHoldGoes) {
  CStackLayout *Stack = CStackLayout::Create(STACK_VERTICAL, 0, 0);
  Host->SetLayout(Stack);
  Stack->Release();
  CWidget *A = Add(10, 10);
  Stack->HoldArrangement();
  Stack->HoldArrangement();
  CWidget *B = Add(10, 20);
  CWidget *C = Add(10, 30);
  A->SetHeight(5);
  EXPECT_EQ(B->GetY(), 0) << "held: nothing is placed";
  EXPECT_EQ(C->GetY(), 0);
  Stack->ReleaseArrangement(Host);
  EXPECT_EQ(C->GetY(), 0) << "one hold is left";
  Stack->ReleaseArrangement(Host);
  EXPECT_EQ(B->GetY(), 5);
  EXPECT_EQ(C->GetY(), 25);
  Stack->ReleaseArrangement(Host);
  A->SetHeight(10);
  EXPECT_EQ(C->GetY(), 30) << "an extra release leaves the layout working";
  // Rows dropped from the back leave the array in its order.
  Host->RemoveChild(C);
  Host->RemoveChild(B);
  EXPECT_EQ(Stack->ItemCount, 1);
  EXPECT_EQ(Stack->IndexOf(A), 0);
}

TEST_F(LayoutTest, ApplyItemOrderRelinksWithoutLosingAChild) {
  CStackLayout *Stack = CStackLayout::Create(STACK_VERTICAL, 0, 0);
  Host->SetLayout(Stack);
  Stack->Release();
  CWidget *A = Add(10, 10);
  CWidget *B = Add(10, 20);
  CWidget *C = Add(10, 30);
  // A child the array never heard of (added without OnChildAdded).
  CWidget *Stray = CWidget::Create(Host);
  Stray->SetHeight(5);
  Stack->Items[0] = C;
  Stack->Items[1] = A;
  Stack->Items[2] = A;  // listed twice: B is missing
  Stack->ApplyItemOrder(Host);
  EXPECT_EQ(Chain(), (std::vector<CWidget *>{C, A, B, Stray}));
  EXPECT_EQ(C->GetY(), 0);
  EXPECT_EQ(A->GetY(), 30);
  EXPECT_EQ(B->GetY(), 40);
  EXPECT_EQ(Stray->GetY(), 60);
}

struct FlowCase {
  const char *Name;
  UINT32 Mode;
  struct Child {
    INT32 X, Y, Width, Height;
    bool Excluded;
  };
  std::vector<Child> Children;
  std::vector<std::pair<INT32, INT32>> Want;
};

TEST_F(LayoutTest, AFlowPlacesEachChildAtTheFirstFreePlace) {
  const FlowCase Cases[] = {
      {"three in a row of 100", 0, {{0, 0, 40, 20, false}, {0, 0, 40, 30, false}, {0, 0, 40, 20, false}},
       {{0, 0}, {45, 0}, {0, 35}}},
      {"an oversize child at the left of the next free row", 0,
       {{0, 0, 40, 20, false}, {0, 0, 150, 10, false}}, {{0, 0}, {0, 25}}},
      {"an excluded child is an obstacle", 0, {{0, 0, 30, 30, true}, {0, 0, 20, 20, false}}, {{0, 0}, {35, 0}}},
      {"mode 3 from the bottom right", 3, {{0, 0, 30, 20, false}, {0, 0, 30, 20, false}, {0, 0, 30, 20, false}},
       // the first child, found no room left of the others, goes below the
       // second child's bottom (as the order of the rules has it)
       {{0, 305}, {15, 280}, {60, 280}}},
  };
  for (const FlowCase &C : Cases) {
    while (Host->GetFirstChild() != nullptr) Host->RemoveChild(Host->GetFirstChild());
    CFlowLayout *Flow = CFlowLayout::Create();
    Flow->SetHorizontalSpacing(5);
    Flow->SetVerticalSpacing(5);
    Flow->Mode = C.Mode;
    Host->SetLayout(Flow);
    Flow->Release();
    std::vector<CWidget *> Made;
    for (const FlowCase::Child &Spec : C.Children) {
      CWidget *Child = CWidget::Create(Host);
      Child->SetNoRelayout(Spec.Excluded);
      Child->SetX(Spec.X);
      Child->SetY(Spec.Y);
      Child->SetWidth(Spec.Width);
      Child->SetHeight(Spec.Height);
      Made.push_back(Child);
    }
    Flow->Arrange(Host);
    for (size_t Index = 0; Index < Made.size(); Index++) {
      EXPECT_EQ(std::make_pair(Made[Index]->GetX(), Made[Index]->GetY()), C.Want[Index]) << C.Name << " #" << Index;
    }
  }
}

TEST_F(LayoutTest, FlowContentHeightStopsAtTheFirstHiddenChild) {
  CFlowLayout *Flow = CFlowLayout::Create();
  Flow->SetTopMargin(4);
  Host->SetLayout(Flow);
  Flow->Release();
  EXPECT_EQ(Flow->ContentHeight, 0) << "no children, no height";
  CWidget *A = Add(40, 20);
  Add(40, 30);
  EXPECT_EQ(Flow->ContentHeight, 30 + 8);  // rows from y 4 to 34, twice the margin
  A->SetVisible(FALSE);
  Flow->Arrange(Host);
  EXPECT_EQ(Flow->ContentHeight, 0) << "a hidden first child ends the walk";
  // Negative spacings cannot make the search go round for ever.
  Flow->SetHorizontalSpacing(-100);
  Flow->SetVerticalSpacing(-100);
  A->SetVisible(TRUE);
  Flow->Arrange(Host);
}

// A target that counts the runs its observers make.
struct Counter {
  int Runs = 0;
  static VOID Run(VOID *Self) { ((Counter *)Self)->Runs++; }
};

TEST_F(LayoutTest, TargetObserversRunDeferredAndDetachWithTheirTarget) {
  CWidget *Child = Box(Host, 0, 0, 10, 10);
  Counter X, Y;
  auto *Set = new CObserverSet();
  ASSERT_TRUE(Set->Observe(Child, 17, &X, Counter::Run));
  ASSERT_TRUE(Set->Observe(Child, 18, &Y, Counter::Run));
  Child->SetX(5);
  Child->SetX(6);
  EXPECT_EQ(X.Runs, 0) << "deferred";
  CUpdateList::GetInstance()->RunPending();
  EXPECT_EQ(X.Runs, 1) << "mask 17 hears x changes, once per pass";
  EXPECT_EQ(Y.Runs, 0);
  Child->SetY(3);
  CUpdateList::GetInstance()->RunPending();
  EXPECT_EQ(Y.Runs, 1) << "mask 18 hears y changes";
  // The target goes while the widget lives on: its observers run nothing.
  int Before = X.Runs;
  Child->SetX(9);
  delete Set;
  CUpdateList::GetInstance()->RunPending();
  EXPECT_EQ(X.Runs, Before) << "no run after the set detached";
  EXPECT_EQ(Child->GetObserverCount(), 2) << "the widget still holds the detached nodes";
  Host->RemoveChild(Child);  // and frees them
}

}  // namespace
}  // namespace gui_tests
