// The drag tracker, the kinetic scroller and the drag resizer.
#include "gui/input/DragBehaviours.h"

#include "gui/anim/Clock.h"
#include "gui/widget/Widget.h"

namespace {

INT32 Clamp(INT32 Value, INT32 Min, INT32 Max) {
  if (Min != DRAG_NO_BOUND && Value < Min) Value = Min;
  if (Max != DRAG_NO_BOUND && Value > Max) Value = Max;
  return Value;
}

INT32 Magnitude(INT32 Value) { return Value < 0 ? -Value : Value; }

// The first free pointer-listener slot, or -1.
INT32 Listen(CPointerListener *Listener) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  return App != NULL ? App->AddPointerListener(Listener) : -1;
}

// Empties the slot only while it still holds this listener (a page change
// may have emptied and reused it).
VOID StopListening(CPointerListener *Listener, INT32 *Index) {
  CGuiApplication *App = CGuiApplication::Existing();
  if (App != NULL && *Index >= 0 && *Index < GUI_POINTER_LISTENERS && App->PointerListeners[*Index] == Listener) {
    App->RemovePointerListener(*Index);
  }
  *Index = -1;
}

// s with the sign of the velocity; the end rounded to the nearest step,
// halves away from zero, in truncating integer arithmetic.
INT32 SnapTo(INT32 End, INT32 Step, INT32 Velocity) {
  INT32 S = Velocity < 0 ? -Magnitude(Step) : Magnitude(Step);
  return S * ((End + S / 2) / S);
}

}  // namespace

// ---- Drag tracker ----------------------------------------------------------------

CDragTracker::CDragTracker() { Listener.Owner = this; }

VOID CDragTracker::OnPress() {
  if (Widget != NULL) {
    CGuiApplication *App = CGuiApplication::GetInstance();
    PressX = App != NULL ? App->PointerX : 0;
    PressY = App != NULL ? App->PointerY : 0;
    OffsetX = Widget->GetScreenX() - PressX;
    OffsetY = Widget->GetScreenY() - PressY;
    ListenerIndex = Listen(&Listener);
    Active = 1;
    // The first move is measured from the press, not from an older drag.
    PreviousTime = LastTime = GuiReadCounter();
    PreviousX = LastX = PressX;
    PreviousY = LastY = PressY;
  }
  RingIndex = 0;
  SampleCount = 0;
}

/**
  Follows the pointer within the bounds (the inverse vertical mode moves
  the content against the pointer by the ratio of its height to a 456-pixel
  track), then records a velocity sample.
**/
VOID CDragTracker::OnPointerMove(INT32 X, INT32 Y) {
  if (Active != 0 && Widget != NULL) {
    CWidget *Parent = Widget->GetParent();
    INT32 ParentX = Parent != NULL ? Parent->GetScreenX() : 0;
    INT32 ParentY = Parent != NULL ? Parent->GetScreenY() : 0;
    INT32 NewX = X + OffsetX - ParentX;
    INT32 NewY = Y + OffsetY - ParentY;
    if (InverseVertical != 0) {
      NewY = PressY + OffsetY + (Widget->GetHeight() * (PressY - Y)) / DRAG_INVERSE_TRACK - ParentY;
    }
    NewX = Clamp(NewX, MinX, MaxX);
    NewY = Clamp(NewY, MinY, MaxY);
    if (AxisMode == DRAG_AXIS_X || AxisMode == DRAG_AXIS_BOTH) {
      Widget->SetX(NewX);
    }
    if (AxisMode == DRAG_AXIS_Y || AxisMode == DRAG_AXIS_BOTH) {
      Widget->SetY(NewY);
    }
  }
  PreviousTime = LastTime;
  PreviousX = LastX;
  PreviousY = LastY;
  LastX = X;
  LastY = Y;
  LastTime = GuiReadCounter();
  double Ms = (double)TicksToNanoseconds(LastTime - PreviousTime) / 1000000.0;
  if (Ms == 0.0) {
    Ms = 1.0;
  }
  VelocityX[RingIndex] = (double)(LastX - PreviousX) * 1000.0 / Ms;
  VelocityY[RingIndex] = (double)(LastY - PreviousY) * 1000.0 / Ms;
  SampleCount++;
  RingIndex = (RingIndex + 1) % DRAG_VELOCITY_SAMPLES;
}

VOID CDragTracker::OnRelease() {
  if (Widget != NULL && ListenerIndex != -1) {
    StopListening(&Listener, &ListenerIndex);
    Active = 0;
  }
  FlingVelocityX = 0.0;
  FlingVelocityY = 0.0;
  if (SampleCount < DRAG_VELOCITY_SAMPLES) {
    return;
  }
  CGuiApplication *App = CGuiApplication::Existing();
  INT32 X = App != NULL ? App->PointerX : PressX;
  INT32 Y = App != NULL ? App->PointerY : PressY;
  if (Magnitude(X - PressX) <= 10 && Magnitude(Y - PressY) <= 10) {
    return;
  }
  double SumX = 0.0, SumY = 0.0;
  for (UINT32 Index = 0; Index < DRAG_VELOCITY_SAMPLES; Index++) {
    SumX += VelocityX[Index];
    SumY += VelocityY[Index];
  }
  FlingVelocityX = SumX / 5.0;
  FlingVelocityY = SumY / 5.0;
}

// ---- Kinetic scroller ----------------------------------------------------------------

CKineticScroller::CKineticScroller(INT32 Mode)
    : Fling(this, 0, 0),
      Widget(NULL),
      AxisMode(Mode),
      Deceleration(KINETIC_DECELERATION),
      MinX(DRAG_NO_BOUND),
      MaxX(DRAG_NO_BOUND),
      MinY(DRAG_NO_BOUND),
      MaxY(DRAG_NO_BOUND),
      StartX(0),
      StartY(0),
      EndX(0),
      EndY(0),
      Snap(1),
      SnapX(0),
      SnapY(0),
      FlingEasing(EaseOutQuad) {
  Tracker.AxisMode = Mode;
}

CKineticScroller::~CKineticScroller() { ReleaseAnimationSlot(&Fling.Slot); }

VOID CKineticScroller::OnPress() {
  StopAnimation(&Fling.Slot);
  Tracker.OnPress();
}

/**
  Flings with the drag's velocity: each axis comes to rest where the
  deceleration stops it (snapped to its step when snapping), over the
  longer of the two stopping times and at least 0.5 s.
**/
VOID CKineticScroller::OnRelease() {
  Tracker.OnRelease();
  INT32 Vx = (INT32)Tracker.FlingVelocityX;
  INT32 Vy = (INT32)Tracker.FlingVelocityY;
  if ((AxisMode == DRAG_AXIS_X && Vx == 0) || (AxisMode == DRAG_AXIS_Y && Vy == 0) ||
      (AxisMode == DRAG_AXIS_BOTH && Vx == 0 && Vy == 0) || Widget == NULL) {
    return;
  }
  float A = Deceleration;
  float Tx = (float)Magnitude(Vx) / A;
  float Ty = (float)Magnitude(Vy) / A;
  double T = Tx > Ty ? Tx : Ty;
  if (T < 0.5) {
    T = 0.5;
  }
  StartX = Widget->GetX();
  StartY = Widget->GetY();
  double Ax = Vx < 0 ? -A : A;
  double Ay = Vy < 0 ? -A : A;
  EndX = (INT32)(StartX + Vx * (double)Tx - 0.5 * Ax * (double)Tx * (double)Tx);
  EndY = (INT32)(StartY + Vy * (double)Ty - 0.5 * Ay * (double)Ty * (double)Ty);
  if (Snap != 0) {
    if (SnapX != 0) EndX = SnapTo(EndX, SnapX, Vx);
    if (SnapY != 0) EndY = SnapTo(EndY, SnapY, Vy);
  }
  StopAnimation(&Fling.Slot);
  Fling.Slot.Duration = (UINT32)(T * 1000.0);
  Fling.Easing = FlingEasing;
  StartAnimation(&Fling.Slot);
}

VOID CKineticScroller::OnAnimationStep(UINT32 Id, double Progress) {
  if (Widget == NULL) {
    return;
  }
  INT32 X = Clamp((INT32)(StartX + (EndX - StartX) * Progress), MinX, MaxX);
  INT32 Y = Clamp((INT32)(StartY + (EndY - StartY) * Progress), MinY, MaxY);
  if (AxisMode == DRAG_AXIS_X || AxisMode == DRAG_AXIS_BOTH) {
    Widget->SetX(X);
  }
  if (AxisMode == DRAG_AXIS_Y || AxisMode == DRAG_AXIS_BOTH) {
    Widget->SetY(Y);
  }
}

// ---- Drag resizer ---------------------------------------------------------------------

CDragResizer::CDragResizer() { Listener.Owner = this; }

VOID CDragResizer::OnPress() {
  if (Widget == NULL) {
    return;
  }
  CGuiApplication *App = CGuiApplication::GetInstance();
  PressX = App != NULL ? App->PointerX : 0;
  PressY = App != NULL ? App->PointerY : 0;
  PressWidth = Widget->GetWidth();
  PressHeight = Widget->GetHeight();
  ListenerIndex = Listen(&Listener);
  Active = 1;
}

VOID CDragResizer::OnPointerMove(INT32 X, INT32 Y) {
  if (Active == 0 || Widget == NULL) {
    return;
  }
  INT32 Width = Clamp(PressWidth + (X - PressX), MinWidth, MaxWidth);
  INT32 Height = Clamp(PressHeight + (Y - PressY), MinHeight, MaxHeight);
  if (AxisMode == DRAG_AXIS_X || AxisMode == DRAG_AXIS_BOTH) {
    Widget->SetWidth(Width);
  }
  if (AxisMode == DRAG_AXIS_Y || AxisMode == DRAG_AXIS_BOTH) {
    Widget->SetHeight(Height);
  }
}

VOID CDragResizer::OnRelease() {
  if (Widget != NULL && ListenerIndex != -1) {
    StopListening(&Listener, &ListenerIndex);
  }
  Active = 0;
}
