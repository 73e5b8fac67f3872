// The vertical list container (node type 2002): the scrolling list of the
// setup pages.  A vertical scroll view fills its content area; inside it
// the scroll content (the child host, which grows with its items) stacks
// the items with a stack layout.  Keys and the items' navigation notices
// move the focus from item to item and scroll the focused item into view;
// the current item is the own widget's focus link.
//
// Choices fixed here:
// - Scrolling to an item is the control's align animation of the scroll
//   content against the content area, by the item's near edge (upwards,
//   Home) or far edge (downwards, End), with attribute 347's metric as the
//   margin (times the vertical scale for up, down and reveal; the
//   horizontal scale for Home and End, as the layout tables were made).
// - Page up and down move the content at once by the visible page less the
//   row cut by the edge, and focus the first item that starts inside.
#pragma once

#include "Uefi.h"
#include "gui/containers/ScrollView.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/layout/StackLayout.h"

#define GUI_NODE_TYPE_VERTICAL_LIST 2002
// The key action that ends a list like End, without keeping the focus.
#define LIST_ACTION_TOUCH_END 25

extern const CONTROL_CLASS_TAG VerticalListContainerTag;

class CVerticalListContainer : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CVerticalListContainer *Create(CWidget *Parent);

  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  CWidget *GetChildHost() override { return Content; }
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnNotify(UINT32 Code) override;

  CScrollView *View;
  CWidget *Content;  // the scroll content
  CStackLayout *Layout;

 protected:
  explicit CVerticalListContainer(CWidget *Parent);

 private:
  INT32 VerticalMargin() const;
  INT32 HorizontalMargin() const;
  VOID ScrollTo(CWidget *Item, INT32 Side, INT32 Margin);
  VOID FocusFirstInside();
  BOOLEAN MoveUp();
  BOOLEAN MoveDown();
  VOID PageUp();
  VOID PageDown();
  VOID ToEnd(BOOLEAN KeepFocus);
};
