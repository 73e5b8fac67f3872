// The scroll view, the vertical list and the horizontal list: the thumb and
// its press zone, limits that follow the content, keys, the wheel, a fling
// on the virtual clock, page moves, notices, and the tab bar's wrapping.
#include "gui/containers/HorizontalListContainer.h"
#include "gui/containers/ScrollView.h"
#include "gui/containers/VerticalListContainer.h"
#include "gui/input/FocusManager.h"
#include "tests/gui/ContainerTest.h"

namespace gui_tests {
namespace {

class ScrollViewTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    View = CScrollView::Create(Screen, SCROLL_VERTICAL);
    View->Release();
    Place(View, 0, 0, 100, 400);
    Content = Box(View->GetWidget(), 0, 0, 100, 1000);
    View->SetContent(Content);
  }
  CScrollView *View = nullptr;
  CWidget *Content = nullptr;
};

TEST_F(ScrollViewTest, TheThumbShowsWhereTheContentIs) {
  struct Case {
    INT32 ContentHeight, ContentY;
    SCROLL_THUMB Want;
  } Cases[] = {
      {1000, -300, {120, 160}},  // 400 - 600 x 400 / 1000
      {1000, 0, {0, 160}},
      {1000, -1000, {240, 160}},  // kept inside the view
      {400, 0, {0, 0}},           // content no higher than the view: none
      {100, 0, {0, 0}},
  };
  for (const Case &C : Cases) {
    Content->SetHeight(C.ContentHeight);
    Content->SetY(C.ContentY);
    SCROLL_THUMB Got = View->Thumb();
    EXPECT_EQ(Got.Top, C.Want.Top) << C.ContentHeight << "@" << C.ContentY;
    EXPECT_EQ(Got.Length, C.Want.Length) << C.ContentHeight << "@" << C.ContentY;
  }
  // Drawn 3 pixels wide, 7 to 10 pixels from the right edge, in white.
  Content->SetHeight(1000);
  Content->SetY(-300);
  CGfxBitmap *Target = NewBitmap(100, 400);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
  View->DrawContent(Canvas);
  EXPECT_EQ(Target->GetPixel(90, 120), 0xFFFFFFFFu);
  EXPECT_EQ(Target->GetPixel(92, 279), 0xFFFFFFFFu);
  EXPECT_EQ(Target->GetPixel(89, 200), 0u);
  EXPECT_EQ(Target->GetPixel(93, 200), 0u);
  EXPECT_EQ(Target->GetPixel(91, 119), 0u);
  EXPECT_EQ(Target->GetPixel(91, 280), 0u);
  Canvas->Destroy();
  Target->Release();
}

TEST_F(ScrollViewTest, APressOnTheThumbDragsAgainstThePointer) {
  Content->SetY(-300);  // thumb 120 to 280
  struct Case {
    INT32 X, Y;
    UINT8 Pressed;
  } Cases[] = {
      {91, 121, 1}, {93, 280, 1}, {90, 200, 0}, {94, 200, 0}, {91, 120, 0}, {91, 281, 0},
  };
  for (const Case &C : Cases) {
    View->OnPointerDown(C.X, C.Y, 0, nullptr);
    EXPECT_EQ(View->ThumbPressed, C.Pressed) << C.X << "," << C.Y;
    EXPECT_EQ(View->Scroller.Tracker.InverseVertical, C.Pressed);
    View->OnPointerUp(C.X, C.Y, 0, nullptr);
  }
}

TEST_F(ScrollViewTest, LimitsFollowTheSizes) {
  EXPECT_EQ(View->Scroller.MinY, -600);
  EXPECT_EQ(View->Scroller.Tracker.MinY, -600);
  EXPECT_EQ(View->Scroller.MaxY, 0);
  Content->SetHeight(1200);
  EXPECT_EQ(View->Scroller.MinY, -600) << "the content's size is followed in the update pass";
  CUpdateList::GetInstance()->RunPending();
  EXPECT_EQ(View->Scroller.MinY, -800);
  Content->SetWidth(150);
  CUpdateList::GetInstance()->RunPending();
  EXPECT_EQ(View->Scroller.MinX, -50);
  View->GetWidget()->SetHeight(500);
  EXPECT_EQ(View->Scroller.MinY, -700) << "the view's own size at once";
}

// A list 200 x 100 of ten rows 30 high.
class ListTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    List = CVerticalListContainer::Create(Screen);
    List->Release();
    Place(List, 0, 0, 200, 100);
    for (int Index = 0; Index < 10; Index++) {
      Rows.push_back(CTestItem::Make(List->GetChildHost(), 200, 30)->GetWidget());
    }
  }
  INT32 ContentY() { return List->Content->GetY(); }

  CVerticalListContainer *List = nullptr;
  std::vector<CWidget *> Rows;
};

TEST_F(ListTest, TheContentGrowsWithItsRows) {
  Turns();
  EXPECT_EQ(List->Content->GetHeight(), 300);
  EXPECT_EQ(Rows[9]->GetY(), 270);
  EXPECT_EQ(List->View->Scroller.MinY, -200);
  EXPECT_EQ(List->GetChildHost(), List->Content);
  EXPECT_TRUE(List->IsKindOf(&VerticalListContainerTag));
}

TEST_F(ListTest, ArrowsMoveTheFocusAndScrollIntoView) {
  App()->SetKeyFocus(Rows[0]);
  EXPECT_EQ(List->GetWidget()->GetFocusLink(), Rows[0]) << "the list remembers its current row";
  EXPECT_EQ(LastFocusedWidget, List->GetWidget());
  Key(NavDown);
  Key(NavDown);
  EXPECT_EQ(Focused(), Rows[2]);
  Run(200);
  EXPECT_EQ(ContentY(), 0) << "rows inside the view do not scroll";
  Key(NavDown);
  Run(200);
  EXPECT_EQ(Focused(), Rows[3]);
  EXPECT_EQ(ContentY(), -20) << "row 3 (90 to 120) is aligned to the bottom";
  Key(NavUp);
  Key(NavUp);
  Key(NavUp);
  Run(200);
  EXPECT_EQ(Focused(), Rows[0]);
  EXPECT_EQ(ContentY(), 0) << "row 0 is aligned to the top";
  Key(NavUp);
  EXPECT_EQ(Focused(), Rows[0]) << "up from the first row is Home";
  // The wheel turns into the same keys.
  Pointer().MoveTo(100, 50);
  Pointer().Wheel(-1);
  Turns(2);
  EXPECT_EQ(Focused(), Rows[1]);
}

TEST_F(ListTest, DownOnTheLastRowIsEnd) {
  App()->SetKeyFocus(Rows[8]);
  List->Content->SetY(-200);
  Key(NavDown);
  EXPECT_EQ(Focused(), Rows[9]);
  Key(NavDown);
  Run(200);
  EXPECT_EQ(Focused(), Rows[9]);
  EXPECT_EQ(ContentY(), -200);
  Key(NavHome);
  Run(200);
  EXPECT_EQ(Focused(), Rows[0]);
  EXPECT_EQ(ContentY(), 0);
  Key(NavEnd);
  Run(200);
  EXPECT_EQ(Focused(), Rows[9]);
  EXPECT_EQ(ContentY(), -200);
}

TEST_F(ListTest, PagesMoveByTheVisibleRows) {
  App()->SetKeyFocus(Rows[0]);
  Key(NavPageUp);
  EXPECT_EQ(ContentY(), 0) << "page up at the top does nothing";
  EXPECT_EQ(Focused(), Rows[0]);
  struct Step {
    INT32 ContentY;
    int FocusedRow;
  } Steps[] = {
      {-90, 4},   // row 3 was cut by the bottom edge: the page ends above it
      {-180, 7},
      {-200, 7},  // less than a page left: the content's bottom meets the view's
      {-200, 7},  // nothing left
  };
  for (const Step &S : Steps) {
    Key(NavPageDown);
    EXPECT_EQ(ContentY(), S.ContentY);
    EXPECT_EQ(Focused(), Rows[S.FocusedRow]) << S.ContentY;
  }
  Key(NavPageUp);
  EXPECT_EQ(ContentY(), -110) << "back by the page less the cut row at the top";
}

TEST_F(ListTest, RevealScrollsOnlyAPartlyHiddenRow) {
  LastFocusedWidget = Rows[1];
  List->OnNotify(NOTICE_REVEAL);
  Run(200);
  EXPECT_EQ(ContentY(), 0);
  LastFocusedWidget = Rows[3];
  List->OnNotify(NOTICE_REVEAL);
  Run(200);
  EXPECT_EQ(ContentY(), -20);
  LastFocusedWidget = Rows[0];
  List->OnNotify(NOTICE_REVEAL);
  Run(200);
  EXPECT_EQ(ContentY(), 0);
}

TEST_F(ListTest, AFlingCarriesTheContentOnToItsLimit) {
  Pointer().MoveTo(100, 90);
  Pointer().Down(host::PointerButton::Left, 10 * 10000);
  for (int Move = 1; Move <= 5; Move++) Pointer().MoveTo(100, 90 - 15 * Move, (10 + 10 * Move) * 10000);
  Pointer().Up(host::PointerButton::Left, 70 * 10000);
  Run(80);
  INT32 Released = ContentY();
  EXPECT_LE(Released, -60) << "the drag moved the content with the pointer";
  Run(30);
  EXPECT_LT(ContentY(), Released) << "then it flies on";
  EXPECT_GT(ContentY(), -200);
  Run(2000);
  EXPECT_EQ(ContentY(), -200) << "and stops at the limit";
}

// Six tabs 60 wide in a bar 200 wide.
class TabBarTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    Holder = CRecordingControl::Make(Screen, "page", &Log);
    Holder->SetWidth(640);
    Holder->SetHeight(480);
    Bar = CHorizontalListContainer::Create(Holder);
    Bar->Release();
    Place(Bar, 0, 0, 200, 40);
    for (int Index = 0; Index < 6; Index++) {
      Names.push_back("tab" + std::to_string(Index));
    }
    for (int Index = 0; Index < 6; Index++) {
      Tabs.push_back(CTestItem::Make(Bar->GetChildHost(), 60, 40, Names[Index].c_str(), &Log)->GetWidget());
    }
  }
  INT32 HostX() { return Bar->ItemHost->GetX(); }

  CWidget *Holder = nullptr;
  CHorizontalListContainer *Bar = nullptr;
  std::vector<std::string> Names;
  std::vector<CWidget *> Tabs;
};

TEST_F(TabBarTest, ArrowsWrapAndScrollTheTabIntoView) {
  EXPECT_EQ(Bar->ItemHost->GetWidth(), 360);
  App()->SetKeyFocus(Tabs[0]);
  // Home and End reach the bar itself (an item's End notice goes past it).
  EXPECT_TRUE(Bar->OnKey(NavEnd));
  Run(200);
  EXPECT_EQ(Focused(), Tabs[5]);
  EXPECT_EQ(HostX(), -160) << "the last tab's right edge meets the bar's";
  Key(NavRight);
  Run(200);
  EXPECT_EQ(Focused(), Tabs[0]) << "right wraps to the first tab";
  EXPECT_EQ(HostX(), 0) << "scrolled in from the left";
  Key(NavLeft);
  Run(200);
  EXPECT_EQ(Focused(), Tabs[5]);
  EXPECT_EQ(HostX(), -160);
  EXPECT_TRUE(Bar->OnKey(NavHome));
  Run(200);
  EXPECT_EQ(Focused(), Tabs[0]);
  EXPECT_EQ(HostX(), 0);
}

TEST_F(TabBarTest, PassLeftAndActivateOnMove) {
  Append8(400, 1);
  Append8(388, 1);
  Bar->ApplyAttributes(List);
  App()->SetKeyFocus(Tabs[5]);
  EXPECT_FALSE(Bar->OnKey(NavRight)) << "right on the last tab is not consumed";
  EXPECT_EQ(Focused(), Tabs[5]);
  App()->SetKeyFocus(Tabs[0]);
  Log.clear();
  EXPECT_FALSE(Bar->OnKey(NavLeft));
  EXPECT_EQ(Joined(Log), "page.notify36870") << "left on the first tab tells the page (0x9006)";
  Log.clear();
  EXPECT_TRUE(Bar->OnKey(NavRight));
  EXPECT_EQ(Focused(), Tabs[1]);
  EXPECT_NE(Joined(Log).find("tab1.key9"), std::string::npos) << Joined(Log);
}

}  // namespace
}  // namespace gui_tests
