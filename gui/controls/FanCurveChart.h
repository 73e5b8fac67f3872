// The fan-curve chart (node type 2009): an editable fan curve of five
// points, each a child widget (made in the point host) that the user drags.
// The horizontal axis is temperature (0 to 100 degrees over 495 pixels),
// the vertical axis fan duty (100 % at the top, 0 % 246 pixels lower).
// Behind the points the chart draws one of four preset curves or, in
// manual mode (3), the last saved curve and the live curve through the
// points.  Its chart layout (gui/layout/ChartLayout.h) keeps the points and
// enforces the ordering rules while they are dragged.
//
// Choices fixed here:
// - At most five points take part in the points, the curve and the record
//   (a sixth is ignored), and the live curve is drawn only with five.
// - A release over the chart sends event 9 with no value (a NULL value
//   pointer) when a handler is set and the event context is not 0.
#pragma once

#include "FanCurveRecord.h"
#include "Uefi.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/gfx/Gfx.h"

class CChartLayout;

#define GUI_NODE_TYPE_FAN_CURVE_CHART 2009
#define FAN_CURVE_VERTICES 8
#define FAN_CHART_PRESET_COLOR 0xFFF2B700
#define FAN_CHART_SAVED_COLOR 0xFFCCCCCC
#define FAN_CHART_LIVE_COLOR 0xFFFF0000

// The pointer an attribute carries in its 8 value bytes (the curve and
// settings records of the layout tables), or NULL.
const VOID *AttributePointer(const ATTRIBUTE_RECORD *Record);

// The value mappings of the chart's axes (float, truncated): the
// temperature of a pixel x, the duty of a pixel y, the pixel of a
// temperature.
INT32 FanChartTemperature(INT32 X);
INT32 FanChartDuty(INT32 Y);
INT32 FanChartPixel(INT32 Temperature);

// The 8 vertices of a preset curve: from the axis below the first point,
// up to it, through the five points and out to the right edge.  H is the
// plot height, W the widget width, (Ox, Oy) the plot origin.
VOID FanCurvePresetVertices(const FAN_CURVE *Curve, INT32 Ox, INT32 Oy, INT32 H, INT32 W, GFX_POINT *Out);
// The 8 vertices of a manual curve, which leaves out point 0 and repeats
// point 1 (from the axis at point 1's x when StartAtZero is set).
VOID FanCurveManualVertices(const FAN_CURVE *Curve, BOOLEAN StartAtZero, INT32 Ox, INT32 Oy, INT32 H, INT32 W,
                            GFX_POINT *Out);

class CFanCurveChart : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CFanCurveChart *Create(CWidget *Parent);

  VOID DrawContent(CGfxCanvas *Canvas) override;
  VOID OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  BOOLEAN OnKey(UINT32 Action) override { return FALSE; }
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  // Every notice goes on to the ancestors.
  VOID OnNotify(UINT32 Code) override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  CWidget *GetChildHost() override { return PointHost; }

  // Mode 3 shows the inner points and lets them be dragged; other modes
  // show no point.
  VOID SetEditMode(INT32 Mode);
  // Values[0..4] the points' x, Values[5..9] their y (in the point host).
  VOID GetPoints(INT32 *Values);
  // The points into the manual curve, the flags into the record.
  VOID SavePoints();
  // Mode 3: the points back at the manual curve, saved again.
  VOID RestorePoints();

  CWidget *PointHost;
  CChartLayout *Layout;
  INT32 OriginX, OriginY;  // 364, 365
  INT32 Kept362, Kept363;
  FAN_CURVE_RECORD Record;
  INT32 EditMode;
  UINT8 StartAtZero;
  UINT32 Value8;
  float Value0;
  UINT8 Changed;

 protected:
  explicit CFanCurveChart(CWidget *Parent);

 private:
  UINT32 PointCount() const;
  VOID DrawCurve(CGfxCanvas *Canvas, const GFX_POINT *Vertices, UINT32 Color);
};
