// Reference pictures a person can look at: one small screen per container
// kind (and one of the leaf controls), painted and composed by the main
// loop with the sample board's fonts and images, written to
// out/gui-<kind>.png.  Each checks that its container drew over the
// desktop.
#include <filesystem>

#include "gui/containers/DrawerContainer.h"
#include "gui/containers/FlowContainer.h"
#include "gui/containers/GroupContainer.h"
#include "gui/containers/HorizontalListContainer.h"
#include "gui/containers/MovableItemContainer.h"
#include "gui/containers/PageContainer.h"
#include "gui/containers/TreeNodeContainer.h"
#include "gui/containers/VerticalListContainer.h"
#include "gui/controls/FanCurveChart.h"
#include "gui/controls/ImageControl.h"
#include "gui/controls/LineGraph.h"
#include "gui/controls/ProgressBar.h"
#include "gui/controls/SeparatorLine.h"
#include "gui/controls/TextControl.h"
#include "gui/controls/ValueField.h"
#include "gui/controls/ValueText.h"
#include "gui/layout/ChartLayout.h"
#include "tests/gui/ContainerTest.h"

namespace gui_tests {
namespace {

// Colours carry alpha in the top byte. Save counts pixels that differ from this one, so a control
// painted in the desktop colour would count as not drawn.
constexpr UINT32 kDesktop = 0xFF1B2330;
constexpr UINT32 kPanel = 0xFF2A3444;
constexpr UINT32 kFocus = 0xFFF2B700;

class ReferencePngTest : public ContainerTest {
 protected:
  // The base class sets up Screen, so it runs first. The fonts and images are loaded before a test
  // creates its first control.
  void SetUp() override {
    ContainerTest::SetUp();
    LoadBoardResources();
    Desktop = Box(Screen, 0, 0, 640, 480);
    Desktop->SetBackgroundColor(kDesktop);
  }
  // A focusable text row with its own background and focus colours.
  CTextControl *Row(CWidget *Parent, INT32 Width, INT32 Height, const char16_t *Text) {
    CTextControl *Control = CTextControl::Create(Parent);
    // The parent keeps the control alive, so the reference from Create is dropped at once and the
    // plain pointer stays usable while the parent holds the control.
    Control->Release();
    // Applied with no list before the colours and sizes are set, so that whatever it writes cannot
    // replace them.
    Control->ApplyAttributes(nullptr);
    Control->BackgroundColors[VisualNormal] = kPanel;
    Control->BackgroundColors[VisualFocused] = kFocus;
    Control->TextColors[VisualNormal] = 0xFFE8ECF2;
    Control->TextColors[VisualFocused] = kDesktop;
    Control->GetWidget()->SetWidth(Width);
    Control->GetWidget()->SetHeight(Height);
    // The label is a widget of its own and does not get its height from the call above.
    Control->Label->GetWidget()->SetHeight(Height);
    Control->SetDisplayFormat(DISPLAY_FORMAT_STRING);
    Control->SetBoundData(PoolText(Text));
    Control->GetWidget()->SetInteractive(TRUE);
    Control->SetState(CONTROL_STATE_NORMAL);
    // Comes after the colours and the state, since the visual state picks which entry of the
    // colour arrays is shown.
    Control->UpdateVisualState();
    Control->RegisterFocus();
    return Control;
  }
  // Shows the screen and writes it; the rectangle given must not be bare
  // desktop.
  void Save(const char *Kind, INT32 X, INT32 Y, INT32 Width, INT32 Height) {
    Screen->Invalidate();
    // Gives the main loop time to paint and to finish scrolling or a transition; the page test
    // relies on this to find its page back at x 20.
    Run(500);
    // Three steps up from tests/gui/ReferencePngTest.cpp reach the root of the tree, where out is
    // created if needed. If the compiler was given a relative path, the result depends on the
    // working directory.
    std::filesystem::path Out = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "out";
    std::filesystem::create_directories(Out);
    EXPECT_TRUE(Display().SavePng((Out / (std::string("gui-") + Kind + ".png")).string()));
    size_t Drawn = 0;
    // Row is a pixel line here and hides the method of that name.
    for (INT32 Row = Y; Row < Y + Height; Row++) {
      for (INT32 Column = X; Column < X + Width; Column++) {
        // Pixel returns no alpha, so the desktop colour is masked to 0x1B2330 before the
        // comparison; each differing pixel adds 1.
        Drawn += Display().Pixel((UINT32)Column, (UINT32)Row) != (kDesktop & 0xFFFFFF);
      }
    }
    // More than a quarter of the rectangle must differ, for example over 19000 of the 76000 pixels
    // of the list. That leaves room for gaps between items but fails on a container that draws
    // little or nothing.
    EXPECT_GT(Drawn, (size_t)(Width * Height / 4)) << Kind;
  }
  // Sets the frame fields directly instead of through an attribute list. A fill such as 0xF0303A4C
  // is slightly transparent, so what lies below shows through a little. A caller may replace the
  // padding afterwards, as the sliding window does.
  void Frame(CInteractiveControl *Control, UINT32 Fill) {
    Control->FillColor = Fill;
    Control->BorderColor = 0xFF8A94A6;
    Control->CornerRadius = 6;
    Control->Padding = 2;
    Control->GetWidget()->SetFrameFill(TRUE);
    Control->GetWidget()->SetFrameBorder(TRUE);
  }

  CWidget *Desktop = nullptr;
};

TEST_F(ReferencePngTest, AVerticalList) {
  CVerticalListContainer *Rows_ = CVerticalListContainer::Create(Desktop);
  Rows_->Release();
  Place(Rows_, 40, 40, 400, 200);
  // Append32 adds to the list held by the fixture, so it must come before the ApplyAttributes that
  // reads it.
  Append32(347, 4);
  Rows_->ApplyAttributes(this->List);
  std::vector<CTextControl *> Rows;
  const char16_t *Names[] = {u"Boot Option #1", u"Boot Option #2", u"Fast Boot", u"Boot Logo",
                             u"Setup Mode",     u"CSM",            u"Secure Boot", u"Network Stack",
                             u"USB Support",    u"Wake on LAN"};
  for (const char16_t *Name : Names) Rows.push_back(Row(Rows_->GetChildHost(), 380, 28, Name));
  App()->SetKeyFocus(Rows[0]->GetWidget());
  // Seven steps lead from row 0 to row 7. Eight rows of 28 need at least 224 pixels and the view
  // has 200, so the content must move up to show the focused one.
  for (int Step = 0; Step < 7; Step++) Key(NavDown);
  Save("list", 40, 40, 380, 200);
  EXPECT_LT(Rows_->Content->GetY(), 0) << "scrolled to the focused row";
}

TEST_F(ReferencePngTest, ATree) {
  CVerticalListContainer *View = CVerticalListContainer::Create(Desktop);
  View->Release();
  Place(View, 40, 40, 320, 200);
  View->Content->SetBackgroundColor(kPanel);
  // Makes one tree node below the given host. Passing the child host of another node nests it,
  // which is how the Storage branch gets its depth.
  auto Node = [&](CWidget *Host, const char16_t *Title, bool Expandable) {
    CTreeNodeContainer *Made = CTreeNodeContainer::Create(Host);
    Made->Release();
    // The fixture has a single list, so the attributes of the previous node are dropped first;
    // otherwise they would pile up from node to node.
    FreeAttributeList(&List);
    UINT32 Values[][2] = {{330, 1}, {348, Expandable ? 1u : 0u}, {310, 16}, {303, 300}, {599, 599}, {600, 600},
                          {602, 602}, {603, 603}};
    for (auto &V : Values) AttributeListAppend(&List, V[0], 4, &V[1]);
    Made->ApplyAttributes(List);
    Made->Title->HorizontalAlign = TEXT_ALIGN_LEFT;
    Made->SetDisplayFormat(DISPLAY_FORMAT_STRING);
    Made->SetBoundData(PoolText(Title));
    Made->GetWidget()->SetInteractive(TRUE);
    Made->SetState(CONTROL_STATE_NORMAL);
    Made->RegisterFocus();
    return Made;
  };
  CTreeNodeContainer *Main = Node(View->GetChildHost(), u"Main", true);
  Node(Main->GetChildHost(), u"System Date", false);
  CTreeNodeContainer *Storage = Node(Main->GetChildHost(), u"Storage", true);
  Node(Storage->GetChildHost(), u"SATA Port 1", false);
  Node(View->GetChildHost(), u"Advanced", true);
  Node(View->GetChildHost(), u"Boot", false);
  // The parent is opened before its child, and the short run lets the new layout settle before
  // focus and hover are applied. Advanced is expandable but has no children and stays closed.
  Main->Expand();
  Storage->Expand();
  Run(100);
  App()->SetKeyFocus(Storage->GetWidget());
  // The point lies near the right end of the node, at x 290 against the 300 given by attribute
  // 303.
  Storage->OnPointerHover(290, 10, 0, nullptr);
  Save("tree", 40, 40, 320, 120);
}

TEST_F(ReferencePngTest, APageAndASlidingWindow) {
  CPageContainer *Page = CPageContainer::Create(Desktop);
  Page->Release();
  Place(Page, 20, 20, 400, 260);
  Page->GetWidget()->SetBackgroundColor(kPanel);
  // The items are placed by hand at y 20, 60 and 100, measured from the page and not from the
  // screen.
  for (int Index = 0; Index < 3; Index++) {
    CTextControl *Item = Row(Page->GetChildHost(), 180, 30, u"Page item");
    Item->GetWidget()->SetX(20);
    Item->GetWidget()->SetY(20 + 40 * Index);
  }
  // Made after the page and overlapping it from x 240 to 420, so the picture shows how the frame,
  // shadow and translucent fill look over another container.
  CSlidingWindow *Window = CSlidingWindow::Create(Desktop);
  Window->Release();
  Place(Window, 240, 120, 220, 140);
  Frame(Window, 0xF0303A4C);
  Window->GetWidget()->SetFrameShadow(TRUE);
  Window->Padding = 8;
  CTextControl *Ok = Row(Window->GetChildHost(), 100, 30, u"OK");
  Ok->GetWidget()->SetX(60);
  Ok->GetWidget()->SetY(80);
  App()->SetKeyFocus(Ok->GetWidget());
  // Started last, when page and window are complete. The transition moves the page away from its
  // place for a while, and the run inside Save has to outlast it.
  Page->StartTransition();
  Save("page", 20, 20, 400, 260);
  EXPECT_EQ(Page->GetWidget()->GetX(), 20) << "the transition has ended at home";
}

TEST_F(ReferencePngTest, ATabBar) {
  CHorizontalListContainer *Bar = CHorizontalListContainer::Create(Desktop);
  Bar->Release();
  Place(Bar, 20, 40, 400, 36);
  Append32(347, 6);
  Bar->ApplyAttributes(List);
  const char16_t *Names[] = {u"Main", u"Ai Tweaker", u"Advanced", u"Monitor", u"Boot", u"Tool", u"Exit"};
  std::vector<CTextControl *> Tabs;
  // Seven tabs of 90 need at least 630 pixels in a bar of 400, so the last one is out of sight
  // until the bar scrolls.
  for (const char16_t *Name : Names) Tabs.push_back(Row(Bar->GetChildHost(), 90, 36, Name));
  App()->SetKeyFocus(Tabs[0]->GetWidget());
  Bar->OnKey(NavLeft);  // wraps to the last tab and scrolls to it
  Save("tabs", 20, 40, 400, 36);
  EXPECT_LT(Bar->ItemHost->GetX(), 0);
}

TEST_F(ReferencePngTest, AFlowContainer) {
  CFlowContainer *Flow = CFlowContainer::Create(Desktop);
  Flow->Release();
  Place(Flow, 20, 20, 300, 200);
  Frame(Flow, 0xFF242C3A);
  Append32(342, 10);
  Append32(343, 10);
  Append32(344, 10);
  Append32(345, 10);
  Flow->ApplyAttributes(List);
  // Three items of 80 fit into the width of 300 and a fourth does not, so seven items take at
  // least three rows.
  for (int Index = 0; Index < 7; Index++) Row(Flow->GetChildHost(), 80, 50, u"Item");
  Save("flow", 20, 20, 300, 200);
}

TEST_F(ReferencePngTest, AMovableItemStrip) {
  CMovableItemContainer *Strip = CMovableItemContainer::Create(Desktop);
  Strip->Release();
  Place(Strip, 20, 40, 360, 60);
  Strip->GetWidget()->SetBackgroundColor(0xFF242C3A);
  // With 1 in attribute 340 the strip is a row; 0 would make it a column.
  Append32(340, 1);
  Append32(346, 4);
  Append32(347, 8);
  Strip->ApplyAttributes(List);
  const char16_t *Names[] = {u"Disk 1", u"Disk 2", u"USB", u"Network", u"Shell"};
  // Five items of 80 make 400, more than the 360 of the strip, so the picture also shows clipping
  // at the right edge.
  for (const char16_t *Name : Names) Row(Strip->GetChildHost(), 80, 60, Name);
  Run(50);
  Save("movable", 20, 40, 360, 60);
}

TEST_F(ReferencePngTest, AGroup) {
  CGroupContainer *Group = CGroupContainer::Create(Desktop);
  Group->Release();
  // The group takes its position and size from attributes 301 to 304 instead of from Place; the
  // rectangle given to Save starts at the same corner.
  Append32(301, 20);
  Append32(302, 20);
  Append32(303, 300);
  Append32(304, 100);
  Append32(330, 1);
  Append32(336, 0xFF3A4A66);
  Append32(342, 8);
  Append32(343, 8);
  Append32(344, 8);
  Append32(345, 8);
  Append32(407, 2);
  Group->ApplyAttributes(List);
  Group->GetWidget()->SetBackgroundColor(0xFF242C3A);
  std::vector<CTextControl *> Items;
  for (int Index = 0; Index < 5; Index++) Items.push_back(Row(Group->GetChildHost(), 90, 30, u"Group item"));
  App()->SetKeyFocus(Items[1]->GetWidget());
  Save("group", 20, 20, 300, 80);
}

TEST_F(ReferencePngTest, AnOpenDrawer) {
  CDrawerContainer *Drawer = CDrawerContainer::Create(Desktop);
  Drawer->Release();
  Place(Drawer, 200, 20, 200, 200);
  Frame(Drawer, 0xF0303A4C);
  Append32(340, 0);
  Append32(346, 10);
  Append32(347, 6);
  Drawer->ApplyAttributes(List);
  for (int Index = 0; Index < 4; Index++) {
    CTextControl *Item = Row(Drawer->GetChildHost(), 180, 30, u"Drawer item");
    Item->GetWidget()->SetX(10);
  }
  // The drawer is opened the way a user does it, by a hover near its top right corner, 195 of 200
  // across. The run that follows lets it open fully before the picture is taken.
  Drawer->OnPointerHover(195, 5, 0, nullptr);
  Run(800);
  Save("drawer", 200, 20, 200, 200);
}

TEST_F(ReferencePngTest, AFanCurveChart) {
  CFanCurveChart *Chart = CFanCurveChart::Create(Desktop);
  Chart->Release();
  Place(Chart, 20, 20, 520, 270);
  Frame(Chart, 0xFF242C3A);
  Chart->OriginX = 10;
  Chart->OriginY = 10;
  const INT32 X[5] = {0, 120, 240, 360, 495};
  // Screen y grows downwards, so falling values draw a curve that rises to the right.
  const INT32 Y[5] = {240, 200, 140, 60, 0};
  for (int Index = 0; Index < 5; Index++) {
    Chart->Record.Manual.X[Index] = X[Index];
    Chart->Record.Manual.Y[Index] = Y[Index] + 20;
    CImageControl *Point = CImageControl::Create(Chart->GetChildHost());
    Point->Release();
    Point->GetWidget()->SetWidth(12);
    Point->GetWidget()->SetHeight(12);
    Point->GetWidget()->SetBackgroundColor(0xFFFFFFFF);
    // The 10 matches the origin of the chart and the 6 is half the point's size, so the point is
    // centred on the curve: for index 1, x is 120 + 10 - 6 = 124 and y is 200 + 10 - 6 = 204.
    Point->GetWidget()->SetX(X[Index] + 10 - 6);
    Point->GetWidget()->SetY(Y[Index] + 10 - 6);
  }
  // Manual mode is switched on once the record and the five points are in place.
  Chart->SetEditMode(FAN_CURVE_MODE_MANUAL);
  Save("fan-chart", 20, 20, 520, 270);
}

TEST_F(ReferencePngTest, TheLeafControls) {
  CSeparatorLine *Line = CSeparatorLine::Create(Desktop);
  Line->Release();
  Place(Line, 20, 20, 400, 10);
  Line->ApplyAttributes(nullptr);
  CValueField *Field = CValueField::Create(Desktop);
  Field->Release();
  Append32(301, 20);
  Append32(302, 40);
  Append32(303, 300);
  Append32(304, 30);
  Append32(306, 0xFF2A3444);
  Append32(305, 0xFFE8ECF2);
  // These ids have two-byte values, hence Append16; the same holds for 372 and 373 further down.
  Append16(604, 604);
  Append16(605, 605);
  Field->ApplyAttributes(List);
  Field->SetDisplayFormat(DISPLAY_FORMAT_STRING);
  Field->SetBoundData(PoolText(u"1.2500 V"));
  Field->SetState(CONTROL_STATE_NORMAL);
  Field->OnPointerHover(10, 10, 0, nullptr);
  CLineGraph *Graph = CLineGraph::Create(Desktop);
  Graph->Release();
  // The list is emptied between controls, or the graph would also receive the position, size and
  // colours of the field.
  FreeAttributeList(&List);
  Append32(303, 200);
  Graph->ApplyAttributes(List);
  // Place follows ApplyAttributes here, so these numbers decide the final rectangle, the one that
  // Save checks.
  Place(Graph, 20, 90, 200, 80);
  Graph->Settings[6] = 100;
  // Ramps of 20 samples that alternate between a base of 50 and one of 80, so the line both climbs
  // and jumps: index 19 gives 69, index 20 gives 80, index 25 gives 85. The values stay between 50
  // and 99.
  for (int Index = 0; Index < 200; Index++) Graph->Samples[Index] = (UINT16)(50 + 30 * ((Index / 20) % 2) + Index % 20);
  CProgressBar *Progress = CProgressBar::Create(Desktop);
  Progress->Release();
  Place(Progress, 240, 90, 240, 20);
  // The value lives in the pool and not on the stack, since the bar holds a pointer to it and
  // reads it when it paints.
  UINT32 *Value = (UINT32 *)DxeAllocatePool(sizeof(UINT32));
  *Value = 65;
  Progress->SetBoundData(Value);
  CImageButton *Button = CImageButton::Create(Desktop);
  Button->Release();
  FreeAttributeList(&List);
  Append32(301, 240);
  Append32(302, 130);
  Append32(303, 32);
  Append32(304, 32);
  Append16(372, 2600);
  Append16(373, 2601);
  Button->ApplyAttributes(List);
  Button->SetState(CONTROL_STATE_NORMAL);
  CLabeledImage *Labelled = CLabeledImage::Create(Desktop);
  Labelled->Release();
  FreeAttributeList(&List);
  Append32(301, 300);
  Append32(302, 120);
  Append32(303, 48);
  Append32(304, 48);
  Append16(372, 2603);
  Labelled->ApplyAttributes(List);
  Labelled->SetBoundData(PoolText(u"CPU"));
  // Just the graph's rectangle is checked; the other controls are in the picture for a person to
  // judge.
  Save("controls", 20, 90, 200, 80);
}

}  // namespace
}  // namespace gui_tests
