// The movable item container (node type 2007): a scrolling strip of up to
// ten items in one row or one column (metric 340: 0 column, 1 row), placed
// by a slot layout inside a horizontally flung scroll view.  The user
// reorders the items by dragging; after a drop the items are relinked in
// their new order, the focus order follows, and event 9 reports the new
// order of the item ids (a pointer to the layout's ten 16-bit ids).
// Keys move the focus among the items and scroll the one reached into
// view; an arrow that finds no item is passed on (the pass-on flag).
//
// Choices fixed here:
// - Item ids come with the bound data (a kind 202 record); the order is
//   found by position and identity, so items with equal ids (or none yet)
//   are never dropped from the strip, and a relink keeps every child.
// - The id array belongs to the layout: a handler that keeps the pointer
//   sees later reorders.
#pragma once

#include "Uefi.h"
#include "gui/anim/TargetObserver.h"
#include "gui/containers/ScrollView.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/layout/SlotLayout.h"

#define GUI_NODE_TYPE_MOVABLE 2007

class CMovableItemContainer : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CMovableItemContainer *Create(CWidget *Parent);

  VOID OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID OnNotify(UINT32 Code) override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  VOID SetBoundData(VOID *Data) override;
  CWidget *GetChildHost() override { return SlotHost; }
  // Arranges the slot host again and puts it back at (0, 0).
  VOID Relayout();
  // The items by position into the layout's ids and order; how many.
  UINT32 ComputeOrder();

  CScrollView *View;
  CWidget *SlotHost;
  CSlotLayout *Layout;
  INT32 LastHeightExtent, LastWidthExtent;
  INT32 PassOn;

 protected:
  explicit CMovableItemContainer(CWidget *Parent);

 private:
  BOOLEAN IsColumn() const { return Layout != NULL && Layout->IsColumn(); }
  INT32 Margin(BOOLEAN Horizontal) const;
  BOOLEAN Move(BOOLEAN Forward);
  BOOLEAN FullyShown(CWidget *Item, BOOLEAN AtEnd);
  VOID Align(CWidget *Item, INT32 Mode, INT32 Margin);
  static VOID FollowExtent(VOID *Self);
  CObserverSet Observers_;
  UINT8 Observing_;
};
