// The flow container (node type 2006): its items stand left to right in
// rows (a wrap layout) and are reordered by dragging; a child dropped more
// than half its width beyond its origin trades places with the neighbour
// it passed.  After a drop the focus order follows the items' new order by
// x.  Arrows move the focus in the focus order without wrapping.
#pragma once

#include "Uefi.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/layout/WrapLayout.h"

#define GUI_NODE_TYPE_FLOW 2006

// The children of Host (only shown ones with VisibleOnly) by position along
// x (ByY: y), the first found on ties, at most Limit of them, into Order;
// each is taken once.  Returns how many were taken.
UINT32 OrderChildrenByPosition(CWidget *Host, BOOLEAN ByY, BOOLEAN VisibleOnly, UINT32 Limit, CWidget **Order);

class CFlowContainer : public CInteractiveControl {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CFlowContainer *Create(CWidget *Parent);

  VOID OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) override;
  BOOLEAN OnKey(UINT32 Action) override;
  VOID OnWidthChanged() override;
  VOID OnHeightChanged() override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  CWidget *GetChildHost() override { return ItemHost; }

  CWidget *ItemHost;
  CWrapLayout *Layout;

 protected:
  explicit CFlowContainer(CWidget *Parent);
};
