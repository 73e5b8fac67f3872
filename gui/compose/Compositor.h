// The screen compositor: turns the widget tree into pixels on the graphics
// output, in two stages served once per loop turn.  The paint pass
// (notification kind 1) repaints the dirty widgets into their own surfaces;
// the composition (kind 2) redraws, inside the dirty rectangles only, every
// visible widget's surface into one screen-sized frame bitmap in tree order
// (clip, rotation about a pivot, group alpha, colour matrix, cached groups)
// and copies those rectangles to the screen (gui/compose/GraphicsOutput.h).
//
// Choices fixed here for the whole toolkit:
// - At most 40 dirty rectangles.  A new rectangle merges into the first
//   entry it overlaps (touching is no overlap), and the grown entry absorbs
//   the later entries it then overlaps (they become empty and keep their
//   place); a 41st separate rectangle collapses the list to the whole
//   screen.
// - Surfaces are 32-bit premultiplied ARGB of the widget's size; composition
//   copies them 1:1 (nearest sampling, whole pixels), so a frame is pixel
//   exact.  A surface painted over an opaque background colour stays opaque
//   (controls draw source-over), so it replaces what lies below it when it
//   is composed upright at full alpha.  The effective alpha of a widget is its own alpha times each
//   ancestor's, divided by 255 at each step.
// - A repaint requested while the paint pass runs is never lost: the pass
//   clears its pending flag before it starts, so such a request asks for the
//   next pass.
// - Before Attach (no screen root) invalidations are ignored.
#pragma once

#include "Uefi.h"
#include "gui/app/Application.h"
#include "gui/gfx/Gfx.h"

class CWidget;

#define COMPOSITOR_MAX_DIRTY 40

class CScreenCompositor final : public CRtlObject, public CNotifyClient {
 public:
  static CScreenCompositor *GetInstance();
  static CScreenCompositor *Existing();
  static VOID Destroy();

  // The compositor's part of the GUI start: Root becomes the screen root
  // with its screen rectangle, a frame bitmap of its size is made with its
  // canvas, and the compositor registers for paint (value 0) and compose
  // (value 1).  EFI_OUT_OF_RESOURCES when the frame cannot be had.
  EFI_STATUS Attach(CWidget *Root);

  // The widget's OnRepaintRequested, then a paint pass is requested.
  VOID RequestRepaint(CWidget *Widget);
  // Adds the widget's screen area (grown by its shadow, joined with its
  // rotated bounds, cut to the screen) to the dirty list.
  VOID InvalidateWidgetRect(CWidget *Widget);
  // Adds a screen rectangle to the dirty list (cut to the screen).
  VOID InvalidateRect(const GFX_RECT *Rect);
  VOID OnNotify(UINT32 Kind, UINT32 Value) override;
  // The widget being destroyed leaves the compositor's references.
  VOID ForgetWidget(CWidget *Widget);

  UINT8 ComposePending;
  UINT8 PaintPending;
  INT32 PaintClientIndex;
  INT32 ComposeClientIndex;
  CWidget *ScreenRoot;
  CWidget *Cursor;
  CWidget *Tooltip;
  CWidget *DefaultKeyTarget;
  CGfxBitmap *FrameBitmap;
  CGfxCanvas *Canvas;
  INT32 DirtyCount;
  GFX_RECT DirtyRects[COMPOSITOR_MAX_DIRTY];
  GFX_RECT ScreenRect;
  // Set while a background blur made the whole frame change: the next copy
  // to the screen covers it all.
  UINT8 FullScreenCopy;
  // Set while a blurred widget's subtree is composed over the blurred frame.
  UINT8 BlurActive;
  // During a composition: the dirty rectangles being composed and, for each,
  // an opaque widget copied over all of it (NULL: none) and whether the pass
  // has reached it.  What lies under it there is not composed.
  const GFX_RECT *ComposeRects;
  CWidget *Occluders[COMPOSITOR_MAX_DIRTY];
  UINT8 OccluderReached[COMPOSITOR_MAX_DIRTY];
  // During a composition: what opaque widgets cover need not be composed
  // (off while a widget blurs the frame under it).
  UINT8 OccludeOn;

 private:
  CScreenCompositor() = default;
};
