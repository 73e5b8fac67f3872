// The horizontal list container (node type 2003, the Advanced Mode tab
// bar): a horizontal scroll view over an item host that stacks the items
// left to right.  Left and right move among the focusable items, wrapping
// round at the ends (or passing left on to the enclosing container,
// attribute 400), optionally activating the item moved to (388), and scroll
// it into view with the align animation (margin: attribute 347's metric
// times the horizontal scale).  Home and End take the first and last item
// of the focus order.
#pragma once

#include "Uefi.h"
#include "gui/containers/ScrollView.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/layout/StackLayout.h"

#define GUI_NODE_TYPE_HORIZONTAL_LIST 2003

extern const CONTROL_CLASS_TAG HorizontalListContainerTag;

class CHorizontalListContainer : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CHorizontalListContainer *Create(CWidget *Parent);

  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  CWidget *GetChildHost() override { return ItemHost; }
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnNotify(UINT32 Code) override;

  CScrollView *View;
  CWidget *ItemHost;
  CStackLayout *Layout;
  UINT8 ActivateOnMove;
  UINT8 PassLeft;

 protected:
  explicit CHorizontalListContainer(CWidget *Parent);

 private:
  VOID ScrollTo(CWidget *Item, INT32 Mode);
  BOOLEAN Move(BOOLEAN Forward);
  // The item takes the focus and, with ActivateOnMove, the select key.
  VOID Select(CWidget *Item);
};
