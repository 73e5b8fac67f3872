// The bases of the concrete layouts (gui/widget/Layout.h for the family).
//
// Choices fixed here for every layout below:
// - Arrange never runs inside itself: moving a child re-lays out its
//   parent (CWidget::SetX/SetY), and such a nested request while the layout
//   is placing children is dropped, since the running pass places every
//   child anyway.  This keeps the stack flat however long the list.
// - The item array (stack, flow and tree layouts) holds the host's children
//   in the order they were added: 200 entries at first (room for 201),
//   twice as many each time it is full, at most 65535.  NULL items are
//   refused.  An item is looked for from the back when it goes, where the
//   rows a list drops are.
// - A layout can be held while its host's children change many times over
//   (a list box making its rows): arrangements then wait, and the last
//   release arranges once, so building n children costs n, not n x n.
// - ApplyItemOrder relinks the host's children in the array's order; a
//   child the array does not list (or lists twice) keeps its place after
//   the listed ones, and an entry that is no child of the host is skipped,
//   so no child is ever lost from the chain.
#pragma once

#include "Uefi.h"
#include "gui/widget/Layout.h"

class CWidget;

// Relinks Host's children: first the Count widgets of Order that are its
// children (each once, in that order), then the others in their old order.
VOID RelinkChildren(CWidget *Host, CWidget *const *Order, UINTN Count);

#define LAYOUT_ITEMS_INITIAL 200

class CGuardedLayout : public CLayout {
 public:
  VOID Arrange(CWidget *Host) final;
  // Arrangements wait until as many ReleaseArrangement calls; the last one
  // arranges Host.
  VOID HoldArrangement() { Held_++; }
  VOID ReleaseArrangement(CWidget *Host);

 protected:
  CGuardedLayout() : Arranging_(0), Held_(0) {}
  // One arrangement of Host's children (none by default: no pure virtual
  // slots, which the firmware build has no runtime handler for).
  virtual VOID Place(CWidget *Host) {}

 private:
  UINT8 Arranging_;
  UINT32 Held_;
};

class CItemLayout : public CGuardedLayout {
 public:
  // Appends Item; FALSE (nothing stored) for NULL, a full array or when
  // memory runs out.
  BOOLEAN AppendItem(CWidget *Item);
  // Drops Item's entry (a pointer compare; the item may be gone).
  VOID RemoveItem(const CWidget *Item);
  // The index of Item in the array, or -1.
  INT32 IndexOf(const CWidget *Item) const;
  VOID ApplyItemOrder(CWidget *Host) override;

  CWidget **Items;
  UINT16 ItemCount;
  UINT64 ItemCapacity;

 protected:
  CItemLayout();
  ~CItemLayout() override;
};
