// The tree layout.
#include "gui/layout/TreeLayout.h"

#include "gui/widget/Widget.h"

CTreeLayout *CTreeLayout::Create() { return new (RtlNoThrow) CTreeLayout(); }

VOID CTreeLayout::Place(CWidget *Host) {
  INT32 Y = TopMargin;
  for (CWidget *Child = Host->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
    if (!Child->IsVisible()) {
      continue;
    }
    Child->SetX(Indent + TREE_CHILD_OFFSET);
    Child->SetY(Y);
    Y += Child->GetHeight() + Spacing;
  }
  CWidget *First = Host->GetFirstChild();
  INT32 Top = First != NULL && First->IsVisible() ? First->GetY() : 0;
  INT32 Bottom = 0;
  for (CWidget *Child = First; Child != NULL; Child = Child->GetNextSibling()) {
    if (!Child->IsVisible()) {
      continue;
    }
    if (Child->GetY() < Top) Top = Child->GetY();
    if (Child->GetY() + Child->GetHeight() > Bottom) Bottom = Child->GetY() + Child->GetHeight();
  }
  ComputedHeight = Bottom == Top ? 0 : Bottom - Top + 2 * TopMargin;
}

VOID CTreeLayout::ItemAdded(CWidget *Host, CWidget *Item) {
  AppendItem(Item);
  Arrange(Host);
  ChildCount++;
}

VOID CTreeLayout::ItemRemoved(CWidget *Host, CWidget *Item) {
  RemoveItem(Item);
  Arrange(Host);
  ChildCount--;
}
