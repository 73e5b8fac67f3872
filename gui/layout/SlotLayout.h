// The slot layout of the movable item container: the shown children in one
// row (along x) or one column (along y) from a start offset with a spacing,
// and the extent they need along that axis.  A dragged child moves only
// along the axis (the other coordinate is held at its origin), stays inside
// the host and trades places by half its size (gui/layout/DragSwapLayout.h).
// The container keeps the items' ids and their order in ItemIds and Order.
#pragma once

#include "Uefi.h"
#include "gui/layout/DragSwapLayout.h"

#define SLOT_ROW 0
#define SLOT_COLUMN 1

class CSlotLayout : public CDragSwapLayout {
 public:
  // One reference: a row, offset and spacing 0, extents -1.
  static CSlotLayout *Create();

  VOID HorizontalRule() override;
  VOID VerticalRule() override;
  VOID SetOrientation(INT32 Value) { Orientation = Value; }
  VOID SetStartOffset(INT32 Value) { StartOffset = Value; }
  VOID SetSpacing(INT32 Value) { Spacing = Value; }
  BOOLEAN IsColumn() const { return Orientation == SLOT_COLUMN; }

  INT32 Orientation;
  INT32 StartOffset;
  INT32 Spacing;
  INT32 HeightExtent, WidthExtent;  // -1 until computed
  UINT16 ItemIds[DRAG_ORDER_MAX];

 protected:
  CSlotLayout() : Orientation(SLOT_ROW), StartOffset(0), Spacing(0), HeightExtent(-1), WidthExtent(-1), ItemIds{} {}
  // The children along the axis; then the extent from the first child's
  // start to the last child's end (either counts 0 when hidden), plus twice
  // the offset, or 0 when that span is empty.
  VOID Place(CWidget *Host) override;
  VOID OnChildAdded(CWidget *Child) override;

 private:
  VOID AxisRule(BOOLEAN Vertical);
};
