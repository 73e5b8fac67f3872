// The group container (node type 2004): a panel whose items flow in rows
// (a flow layout), with a highlight widget behind them that lights up
// while one of its items has the focus or the pointer, or the group's
// focused image instead.  Left and right move the focus among its items
// (flow modes other than 0), Tab in mode 1, and the handler hears the
// focus enter (event 3, no value) and leave (event 3, value 3).  A group
// that fits its height follows the flow layout's content height.
#pragma once

#include "Uefi.h"
#include "gui/anim/TargetObserver.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/layout/FlowLayout.h"

#define GUI_NODE_TYPE_GROUP 2004
#define GROUP_FLOW_PASS 0   // left, right and Tab go on to the container
#define GROUP_FLOW_TAB 1    // Tab moves among the items
#define GROUP_HIGHLIGHT_INSET 3
#define GROUP_FOCUS_LEFT 3  // the value of the focus-out event

class CGroupContainer : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CGroupContainer *Create(CWidget *Parent);

  BOOLEAN OnKey(UINT32 Action) override { return FALSE; }
  VOID OnYChanged() override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID OnNotify(UINT32 Code) override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  VOID SetState(UINT32 State) override;
  CWidget *GetChildHost() override { return ItemHost; }

  CWidget *ItemHost;
  CWidget *Highlight;
  CFlowLayout *Layout;
  INT32 FlowMode;
  INT32 LastHeight;
  UINT8 Hovered;
  UINT8 FocusInside;

 protected:
  explicit CGroupContainer(CWidget *Parent);

 private:
  VOID Light(UINT32 Color);
  BOOLEAN ShowFocusedImage();
  VOID HideFocusedImage();
  static VOID FollowHeight(VOID *Self) { ((CGroupContainer *)Self)->OnHeightChanged(); }
  CObserverSet Observers_;
  UINT8 Observing_;
};
