// The tree layout: stacks the visible children of a tree node's child host
// (its title row, then its child nodes) below a top margin, each indented,
// with a spacing, and records the height they need.  It counts the child
// nodes added to it (the title, made before the layout, is not one) and
// remembers which of them last held the focus.
#pragma once

#include "Uefi.h"
#include "gui/layout/LayoutBase.h"

// Every child of a node stands this far right of the indent.
#define TREE_CHILD_OFFSET 20

class CTreeLayout : public CItemLayout {
 public:
  // One reference, metrics 0, computed height -1.
  static CTreeLayout *Create();

  VOID ItemAdded(CWidget *Host, CWidget *Item) override;
  VOID ItemRemoved(CWidget *Host, CWidget *Item) override;
  VOID SetIndent(INT32 Value) { Indent = Value; }
  VOID SetTopMargin(INT32 Value) { TopMargin = Value; }
  VOID SetThirdMetric(INT32 Value) { ThirdMetric = Value; }
  VOID SetSpacing(INT32 Value) { Spacing = Value; }

  INT32 Indent;
  INT32 TopMargin;
  INT32 ThirdMetric;  // kept; the arrangement does not use it
  INT32 Spacing;
  INT32 ComputedHeight;  // -1 until the first arrangement
  INT32 ChildCount;
  INT32 FocusedIndex;

 protected:
  CTreeLayout()
      : Indent(0), TopMargin(0), ThirdMetric(0), Spacing(0), ComputedHeight(-1), ChildCount(0), FocusedIndex(-1) {}
  // Children at x = indent + 20 from the top margin down; the height from
  // the highest top to the lowest bottom of the visible ones, plus twice
  // the top margin (0 when they take no room).
  VOID Place(CWidget *Host) override;
};
