// The fan-curve chart.
#include "gui/controls/FanCurveChart.h"

#include "engine/rtl/Rtl.h"
#include "gui/compose/Compositor.h"
#include "gui/layout/ChartLayout.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

namespace {

const float kTemperatureSpan = 495.0f;  // pixels for 100 degrees, not scaled
const float kDutySpan = 246.0f;         // pixels for 100 % duty

}  // namespace

const VOID *AttributePointer(const ATTRIBUTE_RECORD *Record) {
  if (Record->Length < sizeof(VOID *)) {
    return NULL;
  }
  const VOID *Pointer = NULL;
  CopyMem(&Pointer, Record->Value, sizeof(Pointer));
  return Pointer;
}

INT32 FanChartTemperature(INT32 X) { return (INT32)((float)X * 100.0f / kTemperatureSpan + 0.5f); }

INT32 FanChartDuty(INT32 Y) { return (INT32)((kDutySpan - (float)Y) * 100.0f / kDutySpan + 0.5f); }

INT32 FanChartPixel(INT32 Temperature) { return (INT32)((float)Temperature * kTemperatureSpan / 100.0f + 0.5f); }

VOID FanCurvePresetVertices(const FAN_CURVE *Curve, INT32 Ox, INT32 Oy, INT32 H, INT32 W, GFX_POINT *Out) {
  Out[0] = {(float)Ox, (float)(H - Oy)};
  Out[1] = {(float)Ox, (float)(Oy + Curve->Y[0])};
  for (UINT32 Index = 0; Index < FAN_CURVE_POINTS; Index++) {
    Out[2 + Index] = {(float)(Ox + Curve->X[Index]), (float)(Oy + Curve->Y[Index])};
  }
  Out[7] = {(float)(W - Ox), (float)(Oy + Curve->Y[4])};
}

VOID FanCurveManualVertices(const FAN_CURVE *Curve, BOOLEAN StartAtZero, INT32 Ox, INT32 Oy, INT32 H, INT32 W,
                            GFX_POINT *Out) {
  Out[0] = {(float)Ox, (float)(H - Oy)};
  Out[1] = StartAtZero ? GFX_POINT{(float)(Ox + Curve->X[1]), (float)(H - Oy)}
                       : GFX_POINT{(float)Ox, (float)(Oy + Curve->Y[1])};
  Out[2] = Out[3] = {(float)(Ox + Curve->X[1]), (float)(Oy + Curve->Y[1])};
  for (UINT32 Index = 2; Index < FAN_CURVE_POINTS; Index++) {
    Out[2 + Index] = {(float)(Ox + Curve->X[Index]), (float)(Oy + Curve->Y[Index])};
  }
  Out[7] = {(float)(W - Ox), (float)(Oy + Curve->Y[4])};
}

CFanCurveChart::CFanCurveChart(CWidget *Parent)
    : CInteractiveControl(Parent),
      PointHost(NULL),
      Layout(NULL),
      OriginX(0),
      OriginY(0),
      Kept362(0),
      Kept363(0),
      Record(),
      EditMode(FAN_CURVE_MODE_MANUAL),
      StartAtZero(0),
      Value8(0),
      Value0(0.0f),
      Changed(0) {
  if (ContentWidget == NULL) {
    return;
  }
  PointHost = CWidget::Create(ContentWidget);
  Layout = CChartLayout::Create();
  if (PointHost != NULL && Layout != NULL) {
    PointHost->SetLayout(Layout);
  }
  if (Layout != NULL) {
    Layout->Release();
  }
}

CFanCurveChart *CFanCurveChart::Create(CWidget *Parent) {
  CFanCurveChart *Chart = new (RtlNoThrow) CFanCurveChart(Parent);
  if (Chart != NULL && Chart->GetWidget() == NULL) {
    delete Chart;
    return NULL;
  }
  return Chart;
}

UINT32 CFanCurveChart::PointCount() const {
  UINT32 Count = Layout != NULL ? Layout->PointCount : 0;
  return Count < FAN_CURVE_POINTS ? Count : FAN_CURVE_POINTS;
}

VOID CFanCurveChart::OnWidthChanged() {
  CStyledControl::OnWidthChanged();
  if (PointHost != NULL && ContentWidget != NULL) {
    PointHost->SetWidth(ContentWidget->GetWidth());
  }
}

VOID CFanCurveChart::OnHeightChanged() {
  CStyledControl::OnHeightChanged();
  if (PointHost != NULL && ContentWidget != NULL) {
    PointHost->SetHeight(ContentWidget->GetHeight());
  }
}

VOID CFanCurveChart::OnNotify(UINT32 Code) {
  if (GetWidget() != NULL) {
    GetWidget()->BubbleNotify(Code);
  }
}

/**
  After the base attributes: the curve record (361, a pointer to 224
  bytes, copied with its start-at-zero flag and the values of bytes 8-11
  and 0-3), the kept values 362 and 363, the plot origin 364 and 365, and
  the layout's metrics 342 to 345.
**/
VOID CFanCurveChart::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    INT32 Value = (INT32)AttributeValue(Record, 4);
    switch (Record->Id) {
      case 361: {
        const VOID *Source = AttributePointer(Record);
        if (Source != NULL) {
          CopyMem(&this->Record, Source, sizeof(this->Record));
          StartAtZero = this->Record.FanOff != 0;
          Value8 = this->Record.ModeFlag;
          CopyMem(&Value0, &this->Record.FanId, sizeof(Value0));
        }
        break;
      }
      case 362: Kept362 = Value; break;
      case 363: Kept363 = Value; break;
      case 364: OriginX = Value; break;
      case 365: OriginY = Value; break;
      default: break;
    }
  }
  if (Layout != NULL && PointHost != NULL) {
    Layout->SetMetric(0, (INT32)((float)Metrics[2] * ScreenScaleX));
    Layout->SetMetric(1, (INT32)((float)Metrics[3] * ScreenScaleY));
    Layout->SetMetric(2, (INT32)((float)Metrics[4] * ScreenScaleX));
    Layout->SetMetric(3, (INT32)((float)Metrics[5] * ScreenScaleY));
    Layout->Arrange(PointHost);
  }
}

VOID CFanCurveChart::SetEditMode(INT32 Mode) {
  EditMode = Mode;
  if (Layout == NULL) {
    return;
  }
  for (UINT32 Index = 0; Index < Layout->PointCount; Index++) {
    Layout->Points[Index]->SetVisible(FALSE);
  }
  if (Mode == FAN_CURVE_MODE_MANUAL) {
    for (UINT32 Index = 1; Index + 1 < Layout->PointCount; Index++) {
      Layout->Points[Index]->SetVisible(TRUE);
    }
  }
  Layout->Editable = Mode == FAN_CURVE_MODE_MANUAL;
}

VOID CFanCurveChart::GetPoints(INT32 *Values) {
  for (UINT32 Index = 0; Index < PointCount(); Index++) {
    Values[Index] = Layout->Points[Index]->GetX();
    Values[Index + FAN_CURVE_POINTS] = Layout->Points[Index]->GetY();
  }
}

VOID CFanCurveChart::SavePoints() {
  for (UINT32 Index = 0; Index < PointCount(); Index++) {
    Record.Manual.X[Index] = Layout->Points[Index]->GetX();
    Record.Manual.Y[Index] = Layout->Points[Index]->GetY();
  }
  Record.FanOff = StartAtZero;
  Record.ModeFlag = Value8;
  if (EditMode == FAN_CURVE_MODE_MANUAL) {
    Changed = 0;
  }
}

VOID CFanCurveChart::RestorePoints() {
  if (EditMode != FAN_CURVE_MODE_MANUAL) {
    return;
  }
  for (UINT32 Index = 0; Index < PointCount(); Index++) {
    Layout->Points[Index]->SetX(Record.Manual.X[Index]);
    Layout->Points[Index]->SetY(Record.Manual.Y[Index]);
  }
  SavePoints();
}

/**
  A point was dropped (its release passes on to the chart): the popup goes
  away, the chart counts as changed and tells its handler.
**/
VOID CFanCurveChart::OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (GetWidget() != NULL) {
    GetWidget()->Repaint();
  }
  CScreenCompositor *Compositor = CScreenCompositor::Existing();
  if (Compositor != NULL && Compositor->Tooltip != NULL) {
    CWidget *Popup = Compositor->Tooltip;
    Popup->SetX(0);
    Popup->SetY(0);
    Popup->SetWidth(0);
    Popup->SetHeight(0);
    Popup->SetVisible(FALSE);
    Popup->SendToBack();
    Popup->Repaint();
  }
  Changed = 1;
  if (EventHandler != NULL && EventContext != 0) {
    SendEvent(CONTROL_EVENT_ACTIVATED, 0, NULL);
  }
}

VOID CFanCurveChart::DrawCurve(CGfxCanvas *Canvas, const GFX_POINT *Vertices, UINT32 Color) {
  GFX_PAINT Paint;
  GfxPaintInit(&Paint);
  Paint.AntiAlias = TRUE;
  Paint.Style = GFX_STYLE_STROKE;
  Paint.StrokeWidth = 2.0f;
  Paint.Color = Color;
  Canvas->DrawPolyline(Vertices, FAN_CURVE_VERTICES, &Paint);
}

/**
  The frame, a pending save, then the curves: a preset mode's curve, or in
  manual mode the saved curve and the live one through the points (with
  all five).
**/
VOID CFanCurveChart::DrawContent(CGfxCanvas *Canvas) {
  DrawFrame(Canvas);
  if (Layout == NULL || ContentWidget == NULL) {
    return;
  }
  if (Layout->SavePending != 0) {
    Layout->SavePending = 0;
    SavePoints();
  }
  if (Layout->PointCount == 0) {
    return;
  }
  INT32 H = ContentWidget->GetHeight();
  INT32 W = GetWidget()->GetWidth();
  GFX_POINT Vertices[FAN_CURVE_VERTICES];
  if (EditMode == FAN_CURVE_MODE_MANUAL) {
    FanCurveManualVertices(&Record.Manual, StartAtZero, OriginX, OriginY, H, W, Vertices);
    DrawCurve(Canvas, Vertices, FAN_CHART_SAVED_COLOR);
    if (PointCount() == FAN_CURVE_POINTS) {
      FAN_CURVE Live;
      for (UINT32 Index = 0; Index < FAN_CURVE_POINTS; Index++) {
        Live.X[Index] = Layout->Points[Index]->GetX();
        Live.Y[Index] = Layout->Points[Index]->GetY();
      }
      FanCurveManualVertices(&Live, StartAtZero, OriginX, OriginY, H, W, Vertices);
      DrawCurve(Canvas, Vertices, FAN_CHART_LIVE_COLOR);
    }
    return;
  }
  FAN_CURVE *Preset = FanCurveOfMode(&Record, EditMode);
  if (Preset != NULL) {
    FanCurvePresetVertices(Preset, OriginX, OriginY, H, W, Vertices);
    DrawCurve(Canvas, Vertices, FAN_CHART_PRESET_COLOR);
  }
}
