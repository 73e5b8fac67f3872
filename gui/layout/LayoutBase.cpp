// The guarded arrangement and the item array of the layouts.
#include "gui/layout/LayoutBase.h"

#include "engine/rtl/Rtl.h"
#include "gui/widget/Widget.h"

VOID CGuardedLayout::Arrange(CWidget *Host) {
  if (Arranging_ != 0 || Held_ != 0 || Host == NULL) {
    return;
  }
  Arranging_ = 1;
  Place(Host);
  Arranging_ = 0;
}

VOID CGuardedLayout::ReleaseArrangement(CWidget *Host) {
  if (Held_ != 0 && --Held_ == 0) {
    Arrange(Host);
  }
}

CItemLayout::CItemLayout() : Items(NULL), ItemCount(0), ItemCapacity(LAYOUT_ITEMS_INITIAL) {
  Items = (CWidget **)RtlZeroAlloc((UINTN)(ItemCapacity + 1) * sizeof(CWidget *));
}

CItemLayout::~CItemLayout() { RtlFree(Items); }

BOOLEAN CItemLayout::AppendItem(CWidget *Item) {
  if (Item == NULL || ItemCount == 0xFFFF) {
    return FALSE;
  }
  if (Items == NULL || ItemCount >= ItemCapacity) {
    UINT64 Capacity = Items == NULL ? ItemCapacity : ItemCapacity * 2;
    CWidget **Grown = (CWidget **)RtlZeroAlloc((UINTN)(Capacity + 1) * sizeof(CWidget *));
    if (Grown == NULL) {
      return FALSE;
    }
    if (Items != NULL) {
      CopyMem(Grown, Items, (UINTN)ItemCount * sizeof(CWidget *));
      RtlFree(Items);
    }
    Items = Grown;
    ItemCapacity = Capacity;
  }
  Items[ItemCount++] = Item;
  return TRUE;
}

VOID CItemLayout::RemoveItem(const CWidget *Item) {
  INT32 Index = (INT32)ItemCount - 1;
  while (Index >= 0 && Items[Index] != Item) {
    Index--;
  }
  if (Index < 0) {
    return;
  }
  CopyMem(&Items[Index], &Items[Index + 1], (UINTN)(ItemCount - Index - 1) * sizeof(CWidget *));
  ItemCount--;
  Items[ItemCount] = NULL;
}

INT32 CItemLayout::IndexOf(const CWidget *Item) const {
  for (UINT32 Index = 0; Items != NULL && Index < ItemCount; Index++) {
    if (Items[Index] == Item) {
      return (INT32)Index;
    }
  }
  return -1;
}

/**
  While the new chain is built each child of Host is marked by a previous
  link that names Host itself (the old links are no longer needed): an
  entry of Order is taken only while its mark stands, so a duplicate or a
  stranger is skipped, and the children left marked follow in their old
  order.  Nothing changes when memory runs out.
**/
VOID RelinkChildren(CWidget *Host, CWidget *const *Order, UINTN Count) {
  UINTN Children = 0;
  for (CWidget *Child = Host->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
    Children++;
  }
  CWidget **Old = (CWidget **)RtlMalloc((Children + 1) * sizeof(CWidget *));
  if (Old == NULL) {
    return;
  }
  UINTN Known = 0;
  for (CWidget *Child = Host->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
    Old[Known++] = Child;
  }
  for (UINTN Index = 0; Index < Known; Index++) {
    Old[Index]->SetPrevSibling(Host);
  }
  CWidget *First = NULL;
  CWidget *Last = NULL;
  auto Link = [&](CWidget *Child) {
    Child->SetPrevSibling(Last);
    Child->SetNextSibling(NULL);
    if (Last != NULL) {
      Last->SetNextSibling(Child);
    } else {
      First = Child;
    }
    Last = Child;
  };
  for (UINTN Index = 0; Index < Count; Index++) {
    CWidget *Item = Order[Index];
    if (Item != NULL && Item->GetParent() == Host && Item->GetPrevSibling() == Host) {
      Link(Item);
    }
  }
  for (UINTN Index = 0; Index < Known; Index++) {
    if (Old[Index]->GetPrevSibling() == Host) {
      Link(Old[Index]);
    }
  }
  RtlFree(Old);
  Host->SetFirstChild(First);
  Host->SetLastChild(Last);
  Host->Invalidate();
}

// Relinks Host's children in the array's order, then arranges.
VOID CItemLayout::ApplyItemOrder(CWidget *Host) {
  if (Host == NULL || Items == NULL || ItemCount == 0) {
    return;
  }
  RelinkChildren(Host, Items, ItemCount);
  Arrange(Host);
}
