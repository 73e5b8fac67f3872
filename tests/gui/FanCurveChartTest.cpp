// The fan-curve chart and its chart layout: the axis mappings, the rules
// that keep the dragged point in order, edit modes, curve vertices, the
// drag tooltip, the drop event and the record round trip.
#include "gui/compose/Compositor.h"
#include "gui/controls/FanCurveChart.h"
#include "gui/controls/TooltipBox.h"
#include "gui/layout/ChartLayout.h"
#include "tests/gui/ContainerTest.h"

namespace gui_tests {
namespace {

TEST(FanChartMappingTest, AxesMapAndRoundTrip) {
  struct Case {
    INT32 In, Temperature, Duty, Pixel;
  } Cases[] = {
      {0, 0, 100, 0},    {495, 100, -100, 2450}, {247, 50, 0, 1223},
      {246, 50, 0, 1218}, {100, 20, 59, 495},    {50, 10, 80, 248},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(FanChartTemperature(C.In), C.Temperature) << C.In;
    EXPECT_EQ(FanChartDuty(C.In), C.Duty) << C.In;
    EXPECT_EQ(FanChartPixel(C.In), C.Pixel) << C.In;
  }
  EXPECT_EQ(FanChartPixel(FanChartTemperature(100)), 99) << "a round trip lands on the degree's pixel";
  EXPECT_EQ(FanChartDuty(123), 50);
}

const INT32 kX[5] = {0, 100, 200, 300, 400};
const INT32 kY[5] = {240, 200, 150, 100, 50};

class ChartTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    Chart = CFanCurveChart::Create(Screen);
    Chart->Release();
    Place(Chart, 0, 0, 600, 300);
    for (int Index = 0; Index < 5; Index++) {
      CWidget *Point = CTestItem::Make(Chart->GetChildHost(), 10, 10)->GetWidget();
      Point->SetX(kX[Index]);
      Point->SetY(kY[Index]);
      Points.push_back(Point);
    }
    Chart->SetEditMode(FAN_CURVE_MODE_MANUAL);
    CUpdateList::GetInstance()->RunPending();
  }
  CChartLayout *Layout() { return Chart->Layout; }
  // A drag step of a point: raised, then moved, then the update pass.
  void Drag(int Index, INT32 X, INT32 Y) {
    Points[Index]->BringToFront();
    Points[Index]->SetX(X);
    Points[Index]->SetY(Y);
    CUpdateList::GetInstance()->RunPending();
  }
  std::vector<INT32> Xs() {
    std::vector<INT32> Out;
    for (CWidget *Point : Points) Out.push_back(Point->GetX());
    return Out;
  }
  std::vector<INT32> Ys() {
    std::vector<INT32> Out;
    for (CWidget *Point : Points) Out.push_back(Point->GetY());
    return Out;
  }

  CFanCurveChart *Chart = nullptr;
  std::vector<CWidget *> Points;
};

TEST_F(ChartTest, EditModesShowTheInnerPointsOnlyInManualMode) {
  EXPECT_EQ(Layout()->PointCount, 5);
  std::vector<bool> Shown;
  for (CWidget *Point : Points) Shown.push_back(Point->IsVisible());
  EXPECT_EQ(Shown, (std::vector<bool>{false, true, true, true, false}));
  EXPECT_EQ(Layout()->Editable, 1);
  Chart->SetEditMode(2);
  for (CWidget *Point : Points) EXPECT_FALSE(Point->IsVisible());
  EXPECT_EQ(Layout()->Editable, 0);
  Drag(2, 110, 150);
  EXPECT_EQ(Points[2]->GetX(), 110) << "a preset mode applies no rule";
}

TEST_F(ChartTest, TemperaturesKeepTheirOrderFiveDegreesApart) {
  struct Case {
    const char *Name;
    int Point;
    INT32 X;
    INT32 WantX;
  } Cases[] = {
      {"point 2 within a degree of point 1: 5 degrees right of it", 2, 110, 124},
      {"point 1 left of point 0: point 0's temperature", 1, -20, 0},
      {"point 3 right of point 4: point 4's temperature", 3, 450, 401},
      {"room enough: no change", 2, 180, 180},
      {"point 0 is hidden: left as it is", 0, 50, 50},
  };
  for (const Case &C : Cases) {
    Drag(C.Point, C.X, kY[C.Point]);
    EXPECT_EQ(Points[C.Point]->GetX(), C.WantX) << C.Name;
    Points[C.Point]->SetX(kX[C.Point]);
    CUpdateList::GetInstance()->RunPending();
  }
}

TEST_F(ChartTest, DutyNeverFallsFromLeftToRight) {
  Drag(2, 200, 220);
  EXPECT_EQ(Ys(), (std::vector<INT32>{240, 220, 220, 100, 50})) << "point 1 is pushed down, hidden point 0 is not";
  Drag(2, 200, 150);
  Drag(3, 300, 30);
  EXPECT_EQ(Points[3]->GetY(), 50) << "held at the hidden point 4's duty";
  Drag(2, 200, 500);
  EXPECT_EQ(Points[2]->GetY(), 240) << "kept inside the host, then by the hidden point 0";
  Drag(2, 200, -5);
  EXPECT_EQ(Points[2]->GetY(), 50) << "at the top, then held by point 4";
  EXPECT_EQ(Points[0]->GetY(), 240) << "point 0 never moves";
}

TEST_F(ChartTest, CurvesAreEightVertexPolylines) {
  FAN_CURVE Curve;
  for (int Index = 0; Index < 5; Index++) {
    Curve.X[Index] = kX[Index];
    Curve.Y[Index] = kY[Index];
  }
  GFX_POINT V[8];
  FanCurvePresetVertices(&Curve, 10, 5, 300, 600, V);
  const float Preset[8][2] = {{10, 295}, {10, 245}, {10, 245}, {110, 205}, {210, 155}, {310, 105}, {410, 55}, {590, 55}};
  for (int Index = 0; Index < 8; Index++) {
    EXPECT_EQ(V[Index].X, Preset[Index][0]);
    EXPECT_EQ(V[Index].Y, Preset[Index][1]);
  }
  FanCurveManualVertices(&Curve, FALSE, 10, 5, 300, 600, V);
  const float Manual[8][2] = {{10, 295}, {10, 205}, {110, 205}, {110, 205}, {210, 155}, {310, 105}, {410, 55}, {590, 55}};
  for (int Index = 0; Index < 8; Index++) {
    EXPECT_EQ(V[Index].X, Manual[Index][0]) << Index;
    EXPECT_EQ(V[Index].Y, Manual[Index][1]) << Index;
  }
  FanCurveManualVertices(&Curve, TRUE, 10, 5, 300, 600, V);
  EXPECT_EQ(V[1].X, 110);
  EXPECT_EQ(V[1].Y, 295) << "from the axis at point 1";
  // Drawn: the live curve in red over the saved one.
  Chart->SavePoints();
  CGfxBitmap *Target = NewBitmap(600, 300);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
  Chart->DrawContent(Canvas);
  EXPECT_EQ(Target->GetPixel(500, 50) & 0xFFFFFF, 0xFF0000u);
  Canvas->Destroy();
  Target->Release();
}

TEST_F(ChartTest, TheTooltipFollowsADraggedPointAwayFromTheEdges) {
  CRootControl *Root = CRootControl::GetInstance();
  CWidget *Desktop = Box(Screen, 0, 0, 640, 480);
  Root->AddRef();
  Desktop->SetControl(Root);
  CTooltipBox *Tooltip = CTooltipBox::Create(Screen);
  Tooltip->Release();
  Compositor()->Tooltip = Tooltip->GetWidget();
  Compositor()->Cursor = Box(Screen, 100, 100, 32, 32);
  static_cast<CStyledControl *>(Points[2]->GetControl())->Tracker.Active = 1;
  Drag(2, 110, 150);
  CWidget *Popup = Tooltip->GetWidget();
  EXPECT_TRUE(Popup->IsVisible());
  EXPECT_EQ(Popup->GetX(), 100);
  EXPECT_EQ(Popup->GetY(), 132);
  EXPECT_EQ(std::u16string(Tooltip->Text), u"Temperature: 25\u00B0C\nFan Power Duty: 39%");
  Chart->SetEventHandler(RecordEvents);
  Chart->SetEventContext(1);
  Chart->OnPointerUp(0, 0, 0, nullptr);
  EXPECT_FALSE(Popup->IsVisible());
  EXPECT_EQ(Popup->GetWidth(), 0);
  EXPECT_EQ(Chart->Changed, 1);
  ASSERT_EQ(gRecordedEvents.size(), 1u) << "a release reports even when no rule changed anything";
  EXPECT_EQ(gRecordedEvents[0].Value, nullptr);
  // Near the right edge no tooltip shows.
  Compositor()->Cursor->SetX(530);
  Drag(2, 124, 150);
  EXPECT_FALSE(Popup->IsVisible());
  static_cast<CStyledControl *>(Points[2]->GetControl())->Tracker.Active = 0;
  Compositor()->Tooltip = nullptr;
  Compositor()->Cursor = nullptr;
}

TEST_F(ChartTest, PointsSaveToAndRestoreFromTheManualCurve) {
  Chart->StartAtZero = 1;
  Chart->Value8 = 0x11223344;
  Chart->SavePoints();
  for (int Index = 0; Index < 5; Index++) {
    EXPECT_EQ(Chart->Record.Manual.X[Index], kX[Index]);
    EXPECT_EQ(Chart->Record.Manual.Y[Index], kY[Index]);
  }
  EXPECT_EQ(Chart->Record.FanOff, 1);
  EXPECT_EQ(Chart->Record.ModeFlag, 0x11223344u);
  Drag(2, 180, 160);
  Chart->Changed = 1;
  Chart->RestorePoints();
  EXPECT_EQ(Xs(), (std::vector<INT32>(kX, kX + 5)));
  EXPECT_EQ(Chart->Changed, 0);
  // A sixth point is kept out of the ten values and the curve.
  CTestItem::Make(Chart->GetChildHost(), 10, 10)->GetWidget()->SetX(999);
  INT32 Values[12];
  Values[10] = Values[11] = -7;
  Chart->GetPoints(Values);
  EXPECT_EQ(Values[4], 400);
  EXPECT_EQ(Values[9], 50);
  EXPECT_EQ(Values[10], -7);
  Chart->SavePoints();
  EXPECT_EQ(Chart->Record.MinimumTemperature, 0u) << "nothing written past the manual curve";
  // A removed point leaves the array.
  Chart->GetChildHost()->RemoveChild(Points[4]);
  EXPECT_EQ(Layout()->PointCount, 5);
  Chart->SavePoints();
}

TEST_F(ChartTest, APointerDragAppliesTheRulesAndTheDropReports) {
  Chart->SetEventHandler(RecordEvents);
  Chart->SetEventContext(1);
  Pointer().MoveTo(205, 155);
  Pointer().Down(host::PointerButton::Left, 10 * 10000);
  Pointer().MoveTo(160, 155, 20 * 10000);
  Pointer().MoveTo(115, 155, 30 * 10000);
  Pointer().Up(host::PointerButton::Left, 40 * 10000);
  Run(60);
  EXPECT_EQ(Points[2]->GetX(), 124);
  ASSERT_EQ(gRecordedEvents.size(), 1u);
  EXPECT_EQ(gRecordedEvents[0].Code, (UINT32)CONTROL_EVENT_ACTIVATED);
}

}  // namespace
}  // namespace gui_tests
