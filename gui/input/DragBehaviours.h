// Pointer behaviours a control embeds and starts on a press: the drag
// tracker (moves a widget with the pointer inside bounds and measures its
// velocity), the kinetic scroller (drags, then flings with deceleration and
// optional snapping) and the drag resizer.  While a drag runs its behaviour
// is one of the application's pointer listeners and follows every move.
//
// Choices fixed here for the whole toolkit:
// - Positions are in the widget's parent; bounds of -1 are no bound, the
//   minimum is applied first.  Axis modes: 0 x only, 1 y only, 2 both.
// - Velocities are pixels per second from the time-stamp counter, a ring of
//   the last five moves; the first move of a drag is measured from the press.
// - A fling needs five moves and a release more than 10 pixels from the
//   press; it decelerates at 1400 pixels per second squared over at least
//   0.5 s with the ease-out curve and ends exactly at its rest position.
// - A release only empties the listener slot its behaviour still holds.
#pragma once

#include "Uefi.h"
#include "gui/anim/Animation.h"
#include "gui/app/Application.h"

class CWidget;

#define DRAG_AXIS_X 0
#define DRAG_AXIS_Y 1
#define DRAG_AXIS_BOTH 2
#define DRAG_NO_BOUND (-1)
#define DRAG_VELOCITY_SAMPLES 5
// The track length of the inverse vertical (scroll-bar) drag.
#define DRAG_INVERSE_TRACK 456
#define KINETIC_DECELERATION 1400.0f

// Forwards the application's pointer moves to a behaviour.
template <class OWNER>
class CMoveListener final : public CPointerListener {
 public:
  VOID Move(INT32 X, INT32 Y, UINT32 Flags) override { Owner->OnPointerMove(X, Y); }
  OWNER *Owner = NULL;
};

class CDragTracker {
 public:
  CDragTracker();
  // On a press: the pointer's and the widget's positions are kept and the
  // tracker listens to the moves.
  VOID OnPress();
  // On the release: the tracker stops listening and computes the fling
  // velocities.
  VOID OnRelease();
  VOID OnPointerMove(INT32 X, INT32 Y);

  CMoveListener<CDragTracker> Listener;
  UINT8 Active = 0;
  CWidget *Widget = NULL;
  INT32 AxisMode = DRAG_AXIS_BOTH;
  INT32 MinX = DRAG_NO_BOUND, MinY = DRAG_NO_BOUND, MaxX = DRAG_NO_BOUND, MaxY = DRAG_NO_BOUND;
  INT32 PressX = 0, PressY = 0;
  INT32 OffsetX = 0, OffsetY = 0;
  INT32 ListenerIndex = -1;
  UINT64 PreviousTime = 0;
  INT32 PreviousX = 0, PreviousY = 0;
  UINT64 LastTime = 0;
  INT32 LastX = 0, LastY = 0;
  double VelocityX[DRAG_VELOCITY_SAMPLES] = {};
  double VelocityY[DRAG_VELOCITY_SAMPLES] = {};
  UINT32 RingIndex = 0;
  UINT32 SampleCount = 0;
  double FlingVelocityX = 0.0, FlingVelocityY = 0.0;
  UINT8 InverseVertical = 0;
};

class CKineticScroller final : public CAnimationClient {
 public:
  explicit CKineticScroller(INT32 AxisMode);
  // Owners release the fling's manager entry before they go.
  ~CKineticScroller();
  // A press stops a running fling where it is and starts a drag.
  VOID OnPress();
  // The release ends the drag and flings with its velocity.
  VOID OnRelease();
  VOID OnAnimationStep(UINT32 Id, double Progress) override;

  CDragTracker Tracker;
  CClientAnimation Fling;
  CWidget *Widget;
  INT32 AxisMode;
  float Deceleration;
  INT32 MinX, MaxX, MinY, MaxY;
  INT32 StartX, StartY;
  INT32 EndX, EndY;
  UINT8 Snap;
  INT32 SnapX, SnapY;
  ANIMATION_EASING FlingEasing;
};

class CDragResizer {
 public:
  CDragResizer();
  VOID OnPress();
  VOID OnRelease();
  VOID OnPointerMove(INT32 X, INT32 Y);

  CMoveListener<CDragResizer> Listener;
  CWidget *Widget = NULL;
  INT32 AxisMode = DRAG_AXIS_BOTH;
  INT32 MinWidth = DRAG_NO_BOUND, MinHeight = DRAG_NO_BOUND, MaxWidth = DRAG_NO_BOUND, MaxHeight = DRAG_NO_BOUND;
  UINT8 Active = 0;
  INT32 PressX = 0, PressY = 0;
  INT32 PressWidth = 0, PressHeight = 0;
  INT32 ListenerIndex = -1;
};
