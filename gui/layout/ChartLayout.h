// The chart layout of the fan-curve chart: it places nothing (the points
// stay where the user drags them) but keeps the points in their order and
// enforces the curve's rules while one is dragged: temperatures keep 5
// degrees apart in order, duty never falls from left to right (dragging a
// point pushes its shown neighbours along; the hidden first and last points
// bound the inner ones), every point stays inside the host, and a tooltip
// near the pointer tells the dragged point's temperature and duty.
//
// Choices fixed here:
// - The dragged point is the host's last child (a drag raises it).  Rules
//   run deferred, in the update pass after a move, only while the layout is
//   editable, and only for points it recorded.
// - A removed point leaves the point array, so nothing reaches it later.
#pragma once

#include "Uefi.h"
#include "gui/anim/TargetObserver.h"
#include "gui/layout/LayoutBase.h"

#define CHART_MAX_POINTS 11
#define CHART_TEMPERATURE_GAP 5
#define CHART_TOOLTIP_WIDTH 140
#define CHART_TOOLTIP_HEIGHT 25
#define CHART_TOOLTIP_BELOW 32
// The tooltip shows only this far from the right and bottom screen edges.
#define CHART_TOOLTIP_ROOM_X 115
#define CHART_TOOLTIP_ROOM_Y 57

class CChartLayout : public CGuardedLayout {
 public:
  // One reference, editable, nothing to save.
  static CChartLayout *Create();

  VOID ItemAdded(CWidget *Host, CWidget *Item) override;
  VOID ItemRemoved(CWidget *Host, CWidget *Item) override;
  VOID SetMetric(UINT32 Index, INT32 Value) {
    if (Index < 4) Metrics[Index] = Value;
  }
  INT32 IndexOf(const CWidget *Point) const;
  VOID HorizontalRules();
  VOID VerticalRules();

  CWidget *Host;
  INT32 Metrics[4];  // kept; the layout does not use them
  CWidget *Points[CHART_MAX_POINTS];
  UINT16 PointCount;
  UINT8 Editable;
  UINT8 SavePending;

 protected:
  CChartLayout();

 private:
  CWidget *Dragged();
  VOID AdoptPoints();
  VOID AfterRules();
  static VOID RunHorizontal(VOID *Self) { ((CChartLayout *)Self)->HorizontalRules(); }
  static VOID RunVertical(VOID *Self) { ((CChartLayout *)Self)->VerticalRules(); }
  CObserverSet Observers_;
};
