// The stack layout: places the visible children of its host one after the
// other, vertically (y) or horizontally (x), from a start offset with a
// spacing between them; the other coordinate is left alone, and children
// marked not to re-lay out their parent keep their place.  The vertical and
// horizontal lists and the drawer use it.
#pragma once

#include "Uefi.h"
#include "gui/layout/LayoutBase.h"

#define STACK_HORIZONTAL 0
#define STACK_VERTICAL 1

class CStackLayout : public CItemLayout {
 public:
  // One reference; NULL when memory runs out.
  static CStackLayout *Create(UINT32 Vertical, INT32 StartOffset, INT32 Spacing);

  // The item is appended (or dropped) and the host arranged.
  VOID ItemAdded(CWidget *Host, CWidget *Item) override;
  VOID ItemRemoved(CWidget *Host, CWidget *Item) override;
  VOID SetDirection(UINT32 Value) { Vertical = Value; }
  VOID SetStartOffset(INT32 Value) { StartOffset = Value; }
  VOID SetSpacing(INT32 Value) { Spacing = Value; }

  UINT32 Vertical;
  INT32 StartOffset;
  INT32 Spacing;

 protected:
  CStackLayout() : Vertical(STACK_VERTICAL), StartOffset(0), Spacing(0) {}
  VOID Place(CWidget *Host) override;
};
