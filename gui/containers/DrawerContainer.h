// The drawer container (node type 2005): a panel that slides in over
// 700 ms (cubic ease-in) when the pointer touches its top-right 20-pixel
// corner and slides out when the pointer leaves it to the left.  While it
// is out its items join the focus order; sliding back makes them
// unfocusable again.  Up and down move among the items.
//
// The home position is taken at the first slide.  After sliding out the
// drawer hides its own widget: it opens again only after its page shows it
// again.
#pragma once

#include "Uefi.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/layout/StackLayout.h"

#define GUI_NODE_TYPE_DRAWER 2005
#define DRAWER_SLIDE_MS 700
#define DRAWER_CORNER 20

class CDrawerContainer : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CDrawerContainer *Create(CWidget *Parent);

  VOID OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  VOID OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID OnNotify(UINT32 Code) override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  CWidget *GetChildHost() override { return ItemHost; }
  VOID OnAnimationStep(UINT32 Id, double Progress) override;
  VOID OnAnimationEnd(UINT32 Id) override;

  CWidget *ItemHost;
  CStackLayout *Layout;
  CClientAnimation Slide;
  UINT8 SlidingIn;
  UINT8 Animating;
  INT32 StartX, StartY, EndX, EndY, HomeX, HomeY;
  UINT8 Shown;
  UINT8 HomeNotTaken;

 protected:
  explicit CDrawerContainer(CWidget *Parent);
  ~CDrawerContainer() override;

 private:
  VOID StartSlide(BOOLEAN In);
  VOID SetItemsFocusable(BOOLEAN Focusable);
};
