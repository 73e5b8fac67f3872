// The wrap layout of the flow container: the shown children left to right
// in rows from the margins, a new row (after the vertical spacing) when a
// child and its spacing would pass the host's width (an exact fit stays in
// the row).  A dragged child is kept inside the host's margins and trades
// places along x (gui/layout/DragSwapLayout.h).  Children added lose their
// widget id (the flow container orders them itself).
#pragma once

#include "Uefi.h"
#include "gui/layout/DragSwapLayout.h"

class CWrapLayout : public CDragSwapLayout {
 public:
  // One reference, margins and spacings 0.
  static CWrapLayout *Create();

  VOID HorizontalRule() override;
  VOID VerticalRule() override;
  VOID SetLeftMargin(INT32 Value) { LeftMargin = Value; }
  VOID SetTopMargin(INT32 Value) { TopMargin = Value; }
  VOID SetHorizontalSpacing(INT32 Value) { HorizontalSpacing = Value; }
  VOID SetVerticalSpacing(INT32 Value) { VerticalSpacing = Value; }

  INT32 LeftMargin, TopMargin;
  INT32 HorizontalSpacing, VerticalSpacing;

 protected:
  CWrapLayout() : LeftMargin(0), TopMargin(0), HorizontalSpacing(0), VerticalSpacing(0) {}
  VOID Place(CWidget *Host) override;
  VOID OnChildAdded(CWidget *Child) override;
};
