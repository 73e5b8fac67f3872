// The flow layout: places each child of its host, in reading order, at the
// first position where it overlaps none of the children placed before it,
// row after row (mode 3: from the bottom right, leftwards and up).
// Children marked not to re-lay out their parent stay where they are and
// are avoided.  After each arrangement it records the height the children
// need (ContentHeight), which the group container and the date and time
// editors size themselves from.
//
// Positions are found in floats and cut to whole pixels.  A search that
// cannot make progress (negative spacings) ends after a bounded number of
// steps, leaving the child where it got to.
#pragma once

#include "Uefi.h"
#include "gui/layout/LayoutBase.h"

#define FLOW_MODE_BOTTOM_RIGHT 3
// The fixed gaps of mode 3.
#define FLOW_BOTTOM_RIGHT_MARGIN 10
#define FLOW_BOTTOM_RIGHT_GAP 15.0f

class CFlowLayout : public CItemLayout {
 public:
  // One reference, margins and spacings 0, mode 0, content height -1.
  static CFlowLayout *Create();

  VOID ItemAdded(CWidget *Host, CWidget *Item) override;
  VOID ItemRemoved(CWidget *Host, CWidget *Item) override { RemoveItem(Item); Arrange(Host); }
  VOID SetLeftMargin(INT32 Value) { LeftMargin = Value; }
  VOID SetTopMargin(INT32 Value) { TopMargin = Value; }
  VOID SetHorizontalSpacing(INT32 Value) { HorizontalSpacing = Value; }
  VOID SetVerticalSpacing(INT32 Value) { VerticalSpacing = Value; }

  INT32 LeftMargin;
  INT32 TopMargin;
  INT32 HorizontalSpacing;
  INT32 VerticalSpacing;
  INT32 ContentHeight;  // -1 until the first arrangement
  UINT32 Mode;

 protected:
  CFlowLayout() : LeftMargin(0), TopMargin(0), HorizontalSpacing(0), VerticalSpacing(0), ContentHeight(-1), Mode(0) {}
  // With no memory for the placed list nothing moves.
  VOID Place(CWidget *Host) override;
  VOID MeasureContent(CWidget *Host);
};
