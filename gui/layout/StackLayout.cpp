// The stack layout.
#include "gui/layout/StackLayout.h"

#include "gui/widget/Widget.h"

CStackLayout *CStackLayout::Create(UINT32 Vertical, INT32 StartOffset, INT32 Spacing) {
  CStackLayout *Layout = new (RtlNoThrow) CStackLayout();
  if (Layout != NULL) {
    Layout->Vertical = Vertical;
    Layout->StartOffset = StartOffset;
    Layout->Spacing = Spacing;
  }
  return Layout;
}

VOID CStackLayout::Place(CWidget *Host) {
  INT32 Position = StartOffset;
  for (CWidget *Child = Host->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
    if (!Child->IsVisible() || Child->GetNoRelayout()) {
      continue;
    }
    // Only a child whose place changes is moved: an arrangement after one
    // child changed then costs a look at each child, not a move of each.
    if (Vertical != 0) {
      if (Child->GetY() != Position) Child->SetY(Position);
      Position += Child->GetHeight() + Spacing;
    } else {
      if (Child->GetX() != Position) Child->SetX(Position);
      Position += Child->GetWidth() + Spacing;
    }
  }
}

VOID CStackLayout::ItemAdded(CWidget *Host, CWidget *Item) {
  AppendItem(Item);
  Arrange(Host);
}

VOID CStackLayout::ItemRemoved(CWidget *Host, CWidget *Item) {
  RemoveItem(Item);
  Arrange(Host);
}
