// The chart layout: the points' rules and the drag tooltip.
#include "gui/layout/ChartLayout.h"

#include "engine/rtl/Rtl.h"
#include "gui/compose/Compositor.h"
#include "gui/controls/FanCurveChart.h"
#include "gui/controls/StyledControl.h"
#include "gui/controls/TooltipBox.h"
#include "gui/widget/Widget.h"

namespace {

// The points are factory-made controls, styled like every control of the
// library.
CStyledControl *PointControl(CWidget *Point) { return static_cast<CStyledControl *>(Point->GetControl()); }

INT32 RightOf(const CWidget *Point) { return Point->GetX() + Point->GetWidth(); }

}  // namespace

CChartLayout::CChartLayout() : Host(NULL), Metrics{}, Points{}, PointCount(0), Editable(1), SavePending(0) {}

CChartLayout *CChartLayout::Create() { return new (RtlNoThrow) CChartLayout(); }

INT32 CChartLayout::IndexOf(const CWidget *Point) const {
  for (UINT32 Index = 0; Index < PointCount; Index++) {
    if (Points[Index] == Point) {
      return (INT32)Index;
    }
  }
  return -1;
}

/**
  A new point: a pointer target kept out of its parent's arrangement, with
  its two rule observers; it is recorded while there is room and starts
  hidden (the edit mode shows points).  Its control is still being made
  (it tells its parent's layout from its constructor), so its drag-move is
  switched on in the update pass that follows, never here.
**/
VOID CChartLayout::ItemAdded(CWidget *NewHost, CWidget *Point) {
  Point->SetPointerTarget(TRUE);
  Point->SetNoRelayout(TRUE);
  Point->SetId(0);
  Host = NewHost;
  CTargetObserver *Moves = Observers_.Observe(Point, WIDGET_CHANGED_X, this, RunHorizontal);
  Observers_.Observe(Point, WIDGET_CHANGED_Y, this, RunVertical);
  if (Moves != NULL) {
    Moves->MarkPending();
  }
  if (PointCount < CHART_MAX_POINTS) {
    Points[PointCount++] = Point;
  }
  Point->SetVisible(FALSE);
}

// Every recorded point drags on both axes.
VOID CChartLayout::AdoptPoints() {
  for (UINT32 Index = 0; Index < PointCount; Index++) {
    if (Points[Index]->GetControl() != NULL) {
      CStyledControl *Control = PointControl(Points[Index]);
      Control->DragMoveOn = 1;
      Control->Tracker.AxisMode = DRAG_AXIS_BOTH;
    }
  }
}

// The removed point may be gone: only pointers are compared.
VOID CChartLayout::ItemRemoved(CWidget *OldHost, CWidget *Point) {
  Observers_.Forget(Point);
  INT32 Index = IndexOf(Point);
  if (Index >= 0) {
    for (UINT32 Next = (UINT32)Index + 1; Next < PointCount; Next++) {
      Points[Next - 1] = Points[Next];
    }
    Points[--PointCount] = NULL;
  }
}

CWidget *CChartLayout::Dragged() {
  AdoptPoints();
  if (Editable == 0 || Host == NULL) {
    return NULL;
  }
  return Host->GetLastChild();
}

/**
  Temperatures of the inner points keep their order 5 degrees apart: point
  1 not left of point 0 and 5 degrees left of point 2, point 2 5 degrees
  from each neighbour, point 3 5 degrees right of point 2 and not right of
  point 4 (tested on the points' left and right edges, in degrees).
**/
VOID CChartLayout::HorizontalRules() {
  CWidget *Q = Dragged();
  INT32 I = Q != NULL ? IndexOf(Q) : -1;
  if (I < 0 || !Q->IsVisible()) {
    return;
  }
  if (I < 1 || I > 3 || PointCount < 5) {
    AfterRules();
    return;
  }
  CWidget **P = Points;
  const INT32 Gap = CHART_TEMPERATURE_GAP;
  BOOLEAN Set = FALSE;
  INT32 T = 0;
  INT32 Left = FanChartTemperature(Q->GetX());
  INT32 Right = FanChartTemperature(RightOf(Q));
  if (I == 1) {
    if (Q->GetX() < P[0]->GetX()) {
      T = FanChartTemperature(P[0]->GetX()), Set = TRUE;
    } else if (FanChartTemperature(P[2]->GetX()) < Right + 1) {
      T = FanChartTemperature(P[2]->GetX()) - Gap, Set = TRUE;
    }
  } else if (I == 2) {
    if (Left < FanChartTemperature(RightOf(P[1])) + 1) {
      T = FanChartTemperature(P[1]->GetX()) + Gap, Set = TRUE;
    } else if (FanChartTemperature(P[3]->GetX()) < Right + 1) {
      T = FanChartTemperature(P[3]->GetX()) - Gap, Set = TRUE;
    }
  } else {
    if (Left < FanChartTemperature(RightOf(P[2])) + 1) {
      T = FanChartTemperature(P[2]->GetX()) + Gap, Set = TRUE;
    } else if (P[4]->GetX() < Q->GetX()) {
      T = FanChartTemperature(P[4]->GetX()), Set = TRUE;
    }
  }
  if (Set && FanChartPixel(T) != Q->GetX()) {
    Q->SetX(FanChartPixel(T));
  }
  AfterRules();
}

/**
  The dragged point stays inside the host; shown points before it are
  raised to its duty where they are lower, shown points after it lowered
  where they are higher; a hidden first or last point bounds its duty.
**/
VOID CChartLayout::VerticalRules() {
  CWidget *Q = Dragged();
  if (Q == NULL) {
    return;
  }
  INT32 Limit = Host->GetY() + Host->GetHeight() - Q->GetHeight();
  if (Q->GetY() > Limit) {
    Q->SetY(Limit);
  } else if (Q->GetY() < Host->GetY()) {
    Q->SetY(Host->GetY());
  }
  INT32 I = IndexOf(Q);
  if (I < 0) {
    return;
  }
  if (I > 0) {
    INT32 Y = Q->GetY();
    if (!Points[0]->IsVisible() && Points[0]->GetY() < Y) {
      Y = Points[0]->GetY();
      Q->SetY(Y);
    }
    for (INT32 Index = I - 1; Index >= 0 && Points[Index]->IsVisible(); Index--) {
      if (Points[Index]->GetY() >= Y) {
        break;
      }
      Points[Index]->SetY(Y);
    }
  }
  if (I + 1 < (INT32)PointCount) {
    INT32 Y = Q->GetY();
    CWidget *Last = Points[PointCount - 1];
    if (!Last->IsVisible() && Last->GetY() > Y) {
      Y = Last->GetY();
      Q->SetY(Y);
    }
    for (INT32 Index = I + 1; Index < (INT32)PointCount && Points[Index]->IsVisible(); Index++) {
      if (Points[Index]->GetY() <= Y) {
        break;
      }
      Points[Index]->SetY(Y);
    }
  }
  AfterRules();
}

/**
  The chart repaints its curves; while the point is being dragged the
  compositor's popup shows its temperature and duty 32 pixels below the
  pointer, unless the pointer is too near the screen's right or bottom
  edge.
**/
VOID CChartLayout::AfterRules() {
  for (CWidget *Node = Host->GetParent(); Node != NULL; Node = Node->GetParent()) {
    if (Node->GetControl() != NULL) {
      Node->Repaint();
      break;
    }
  }
  CWidget *Point = Host->GetLastChild();
  if (Point == NULL || Point->GetControl() == NULL) {
    return;
  }
  CDragTracker Move;
  PointControl(Point)->GetMoveBehaviour(&Move);
  CScreenCompositor *Compositor = CScreenCompositor::Existing();
  CRootControl *Root = CRootControl::Existing();
  if (Move.Active == 0 || Compositor == NULL || Compositor->Cursor == NULL || Compositor->Tooltip == NULL ||
      Root == NULL || Root->GetWidget() == NULL) {
    return;
  }
  INT32 A = Compositor->Cursor->GetScreenX();
  INT32 B = Compositor->Cursor->GetScreenY();
  if (A + CHART_TOOLTIP_ROOM_X >= Root->GetWidget()->GetWidth() ||
      B + CHART_TOOLTIP_ROOM_Y >= Root->GetWidget()->GetHeight()) {
    return;
  }
  CWidget *Popup = Compositor->Tooltip;
  Popup->SetX(A);
  Popup->SetY(B + CHART_TOOLTIP_BELOW);
  Popup->SetWidth(CHART_TOOLTIP_WIDTH);
  Popup->SetHeight(CHART_TOOLTIP_HEIGHT);
  Popup->SetVisible(TRUE);
  Popup->BringToFront();
  if (Popup->GetControl() != NULL) {
    CHAR16 Text[100];
    UnicodeSPrint(Text, sizeof(Text) / sizeof(Text[0]), u"Temperature: %d\x00B0" u"C\nFan Power Duty: %d%%",
                  FanChartTemperature(Point->GetX()), FanChartDuty(Point->GetY()));
    // The compositor's popup is the tooltip box's widget.
    static_cast<CTooltipBox *>(Popup->GetControl())->SetText(Text);
  }
}
