// Drag, capture and trade rules shared by the wrap and slot layouts.
#include "gui/layout/DragSwapLayout.h"

#include "gui/controls/StyledControl.h"
#include "gui/widget/Widget.h"

CDragSwapLayout::CDragSwapLayout()
    : Dragged(NULL),
      Host(NULL),
      OriginX(0),
      OriginY(0),
      DisplacedX(0),
      DisplacedY(0),
      CaptureFlag(1),
      Swapped(0),
      ChildCount(0),
      Order{} {}

/**
  A new child stays out of its parent's arrangement and is watched for x,
  y and raise changes; it becomes the dragged child.  Its control is still
  being made when it is added (the control tells its parent's layout from
  its constructor), so drag-move is switched on for it in the update pass
  that follows (Capture), never here.
**/
VOID CDragSwapLayout::ItemAdded(CWidget *NewHost, CWidget *Child) {
  Child->SetPointerTarget(TRUE);
  Child->SetNoRelayout(TRUE);
  Arrange(NewHost);
  ChildCount++;
  Dragged = Child;
  Host = NewHost;
  OnChildAdded(Child);
  Observers_.Observe(Child, WIDGET_CHANGED_X, this, RunHorizontal);
  Observers_.Observe(Child, WIDGET_CHANGED_Y, this, RunVertical);
  CTargetObserver *Captures = Observers_.Observe(Child, WIDGET_BROUGHT_TO_FRONT, this, RunCapture);
  if (Captures != NULL) {
    Captures->MarkPending();
  }
}

// Every child drags on both axes (their controls are factory-made, styled
// ones); done again at each capture, which costs little for ten items.
VOID CDragSwapLayout::AdoptChildren() {
  for (CWidget *Child = Host->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
    if (Child->GetControl() != NULL) {
      CStyledControl *Control = static_cast<CStyledControl *>(Child->GetControl());
      Control->DragMoveOn = 1;
      Control->Tracker.AxisMode = DRAG_AXIS_BOTH;
    }
  }
}

// The removed child may be gone: only pointers are compared.
VOID CDragSwapLayout::ItemRemoved(CWidget *OldHost, CWidget *Child) {
  Observers_.Forget(Child);
  if (Dragged == Child) {
    Dragged = NULL;
  }
  for (UINT32 Index = 0; Index < DRAG_ORDER_MAX; Index++) {
    if (Order[Index] == Child) {
      Order[Index] = NULL;
    }
  }
  if (ChildCount > 0) {
    ChildCount--;
  }
  Arrange(OldHost);
}

BOOLEAN CDragSwapLayout::Dragging() {
  if (Dragged == NULL || Dragged->GetControl() == NULL) {
    return FALSE;
  }
  CDragTracker Move;
  static_cast<CStyledControl *>(Dragged->GetControl())->GetMoveBehaviour(&Move);
  return Move.Active != 0;
}

VOID CDragSwapLayout::RunHorizontal(VOID *Self) {
  CDragSwapLayout *Layout = (CDragSwapLayout *)Self;
  if (Layout->Dragging()) {
    Layout->HorizontalRule();
  }
}

VOID CDragSwapLayout::RunVertical(VOID *Self) {
  CDragSwapLayout *Layout = (CDragSwapLayout *)Self;
  if (Layout->Dragging()) {
    Layout->VerticalRule();
  }
}

VOID CDragSwapLayout::Capture() {
  if (Host == NULL) {
    return;
  }
  AdoptChildren();
  CWidget *Last = Host->GetLastChild();
  while (Last != NULL && !Last->IsVisible()) {
    Last = Last->GetPrevSibling();
  }
  if (Last == NULL) {
    return;
  }
  if (Last != Dragged) {
    Dragged = Last;
    CaptureFlag = 1;
  } else if (Swapped != 0) {
    Swapped = 0;
    CaptureFlag = 1;
  }
  if (CaptureFlag != 0) {
    OriginX = Last->GetX();
    OriginY = Last->GetY();
    CaptureFlag = 0;
  }
}

VOID CDragSwapLayout::Drop() {
  if (Dragged == NULL) {
    return;
  }
  if (Swapped != 0) {
    Dragged->SetX(DisplacedX);
    Dragged->SetY(DisplacedY);
  } else {
    Dragged->SetX(OriginX);
    Dragged->SetY(OriginY);
  }
}

BOOLEAN CDragSwapLayout::ClampAlong(BOOLEAN Vertical, INT32 Low, BOOLEAN PastHigh, INT32 High) {
  INT32 At = Vertical ? Dragged->GetY() : Dragged->GetX();
  INT32 To = At < Low ? Low : PastHigh ? High : At;
  if (To == At) {
    return TRUE;
  }
  if (Vertical) {
    Dragged->SetY(To);
  } else {
    Dragged->SetX(To);
  }
  return FALSE;
}

/**
  Moved on by half its size past its origin, the dragged child trades
  places with the first shown sibling it went past: forwards one that
  starts beyond the origin and whose middle the dragged child's far edge
  reached, backwards one that starts before the origin and whose middle its
  near edge reached.
**/
BOOLEAN CDragSwapLayout::TryTrade(BOOLEAN Vertical) {
  auto Start = [Vertical](const CWidget *W) { return Vertical ? W->GetY() : W->GetX(); };
  auto Size = [Vertical](const CWidget *W) { return Vertical ? W->GetHeight() : W->GetWidth(); };
  INT32 Origin = Vertical ? OriginY : OriginX;
  INT32 At = Start(Dragged);
  INT32 Half = Size(Dragged) / 2;
  BOOLEAN Forward = At >= Origin + Half;
  BOOLEAN Backward = !Forward && Origin >= At + Half;
  if (!Forward && !Backward) {
    return FALSE;
  }
  for (CWidget *Sibling = Host->GetFirstChild(); Sibling != NULL && Sibling != Dragged;
       Sibling = Sibling->GetNextSibling()) {
    if (!Sibling->IsVisible()) {
      continue;
    }
    INT32 Middle = Start(Sibling) + Size(Sibling) / 2;
    BOOLEAN Passed = Forward ? Start(Sibling) > Origin && Middle <= At + Size(Dragged)
                             : Start(Sibling) < Origin && Middle >= At;
    if (!Passed) {
      continue;
    }
    DisplacedX = Sibling->GetX();
    DisplacedY = Sibling->GetY();
    Dragged->SetX(DisplacedX);
    Dragged->SetY(DisplacedY);
    Sibling->SetX(OriginX);
    Sibling->SetY(OriginY);
    Swapped = 1;
    return TRUE;
  }
  return FALSE;
}
