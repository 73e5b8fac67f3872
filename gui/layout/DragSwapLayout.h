// The base of the layouts whose children the user reorders by dragging
// (the wrap and slot layouts): every child added gets drag-move and three
// observers, and the observers' rules keep the dragged child inside the
// host and trade places with the sibling it passes by half its size.
//
// Choices fixed here for both:
// - The rules act only while the dragged child's drag-move runs (the
//   pointer holds it): children moved by an arrangement, as they are while
//   the container fills, trade no places.
// - The dragged child is the host's last shown child (a drag raises it);
//   its origin is taken again whenever another child becomes the dragged
//   one or after a trade, so each trade moves the origin to the new slot.
// - Trading places: the dragged child jumps to the sibling's slot, the
//   sibling moves to the origin; the drop (the container's release) puts
//   the dragged child into the last traded slot, else back to its origin.
// - A child's control is still being made when the child is added, so the
//   layout switches its drag-move on in the update pass after, never while
//   it is added.
// - The child count follows additions and removals, and a removed child is
//   forgotten (observers, dragged child), so nothing reaches it later.
// - Positions mix the host's place in its parent with the children's in
//   the host, as the layout tables expect (the hosts stand at 0, 0).
#pragma once

#include "Uefi.h"
#include "gui/anim/TargetObserver.h"
#include "gui/layout/LayoutBase.h"

#define DRAG_ORDER_MAX 10

class CDragSwapLayout : public CGuardedLayout {
 public:
  VOID ItemAdded(CWidget *Host, CWidget *Item) override;
  VOID ItemRemoved(CWidget *Host, CWidget *Item) override;
  // Puts the dragged child into the traded slot or back at its origin.
  VOID Drop();
  // The capture rule: a new dragged child, or the one that just traded,
  // takes its current position as the origin.
  VOID Capture();
  virtual VOID HorizontalRule() {}
  virtual VOID VerticalRule() {}

  CWidget *Dragged;
  CWidget *Host;
  INT32 OriginX, OriginY;
  INT32 DisplacedX, DisplacedY;
  UINT8 CaptureFlag;
  UINT8 Swapped;
  INT32 ChildCount;
  CWidget *Order[DRAG_ORDER_MAX];

 protected:
  CDragSwapLayout();
  // The slot layout takes a new child's position as the origin.
  virtual VOID OnChildAdded(CWidget *Child) {}
  // Switches drag-move on (both axes) for every child of the host.
  VOID AdoptChildren();
  // The first shown sibling passed along x (Vertical: along y) by half the
  // dragged child's size, traded with; FALSE when none.
  BOOLEAN TryTrade(BOOLEAN Vertical);
  // Keeps the dragged child's coordinate within [Low, High] by the rule's
  // test; FALSE when it had to be moved.
  BOOLEAN ClampAlong(BOOLEAN Vertical, INT32 Low, BOOLEAN PastHigh, INT32 High);

 private:
  // TRUE while the dragged child follows the pointer.
  BOOLEAN Dragging();
  static VOID RunHorizontal(VOID *Self);
  static VOID RunVertical(VOID *Self);
  static VOID RunCapture(VOID *Self) { ((CDragSwapLayout *)Self)->Capture(); }
  CObserverSet Observers_;
};
