// The styled control: the control class under every library control.  It
// gives a control its own widget with a rounded frame (fill, border and
// shadow colours, corner radius, padding) and a content widget inside it at
// the content inset, and embeds the three pointer behaviours
// (gui/input/DragBehaviours.h) that a press starts when switched on:
// drag-move, drag-resize and kinetic scrolling.
//
// The frame is drawn inside the padding: first the shadow colour blurred
// (when the widget's frame-shadow flag is set), then a 1-pixel outline in
// the border colour (frame-border flag), then the fill colour (frame-fill
// flag).  Subclasses that draw content call DrawFrame first.
#pragma once

#include "Uefi.h"
#include "gui/input/DragBehaviours.h"
#include "gui/widget/Control.h"

class CStyledControl : public CControl {
 public:
  // 2
  VOID DrawContent(CGfxCanvas *Canvas) override { DrawFrame(Canvas); }
  VOID DrawFrame(CGfxCanvas *Canvas);
  // 4, 5: start and end the switched-on behaviour, else pass the event on.
  VOID OnPointerDown(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  // 26, 27: the content widget keeps the own size less twice the inset.
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  // 39: a copy of the drag-move behaviour's state (its active flag tells
  // whether a drag runs).
  virtual VOID GetMoveBehaviour(CDragTracker *Out) { *Out = Tracker; }

  CWidget *GetContentWidget() const { return ContentWidget; }

  INT32 ContentInsetX;
  INT32 ContentInsetY;
  UINT32 FillColor;
  UINT32 BorderColor;
  UINT32 ShadowColor;
  INT32 CornerRadius;
  INT32 Padding;
  UINT8 DragMoveOn;
  UINT8 DragResizeOn;
  UINT8 KineticOn;
  CDragTracker Tracker;
  CDragResizer Resizer;
  CKineticScroller Scroller;
  CWidget *ContentWidget;

 protected:
  // Count 2, the own widget on Parent (drawing into its own surface) and
  // the content widget (clipping its children) at the inset.
  explicit CStyledControl(CWidget *Parent);
  ~CStyledControl() override;
};
