// The scroll view: a control that clips a content widget to its own widget,
// lets the content be dragged and flung within limits (its kinetic
// scroller), keeps those limits current when either size changes and, for
// a vertical view, draws a thin scroll-bar thumb.  The list containers and
// the movable item container scroll through one.
//
// Choices fixed here:
// - Limits: the content's x runs from (view width - content width) to 0,
//   its y from (view height - content height) to 0; content smaller than
//   the view stays at 0.  They follow the content's size through a deferred
//   observer and the view's own size changes at once.
// - The thumb is 3 pixels wide, 7 to 10 pixels from the view's right edge,
//   of length v - (c - v) x v / c (10 when that is 0) at -(content y) x v / c,
//   kept inside the view (integer arithmetic); a press on it drags the
//   content in the opposite direction by the track's ratio.
// - Releases and navigation notices go on to the enclosing control.
#pragma once

#include "Uefi.h"
#include "gui/anim/TargetObserver.h"
#include "gui/input/DragBehaviours.h"
#include "gui/widget/Control.h"

#define SCROLL_VERTICAL 1
#define SCROLL_HORIZONTAL 2
#define SCROLL_THUMB_LEFT 10   // pixels from the view's right edge
#define SCROLL_THUMB_RIGHT 7
#define SCROLL_THUMB_MIN 10

// The thumb of a vertical view: its top and length, both 0 when none shows.
struct SCROLL_THUMB {
  INT32 Top;
  INT32 Length;
};

class CScrollView : public CControl {
 public:
  // The control pattern on Parent, scrolling along Orientation.  NULL when
  // memory runs out.
  static CScrollView *Create(CWidget *Parent, UINT32 Orientation);

  // Content becomes the widget that scrolls (and the drag target); the
  // limits follow it from now on.
  VOID SetContent(CWidget *Content);
  VOID UpdateLimits();
  // The thumb for the current content position (vertical views only).
  SCROLL_THUMB Thumb();

  VOID DrawContent(CGfxCanvas *Canvas) override;
  VOID OnPointerDown(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  // Navigation notices (and 3, 0x10001, 0x10002) go to the enclosing
  // control; others are dropped.
  VOID OnNotify(UINT32 Code) override;

  UINT32 Orientation;
  CKineticScroller Scroller;
  CWidget *Content;
  UINT8 ThumbPressed;

 protected:
  CScrollView(CWidget *Parent, UINT32 Orientation);
  // A drag still running stops listening to the pointer.
  ~CScrollView() override;

 private:
  VOID UpdateXLimits();
  VOID UpdateYLimits();
  static VOID RepaintView(VOID *Self);
  static VOID FollowContent(VOID *Self);
  CObserverSet Observers_;
};
