// The GuiNode tree: links, look-ups, trees from layout tables, widgets and
// the dirty pass (see GuiNode.h).
#include "frontend/node/GuiNode.h"

#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "frontend/bind/Binding.h"
#include "frontend/node/WidgetFactory.h"
#include "gui/app/Application.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/widget/Control.h"
#include "gui/widget/Widget.h"

// ---- Items and links ------------------------------------------------------------------------

BOOLEAN GuiNodeHasItem(const GUI_NODE *Node) {
  return Node != NULL && Node->Item != NULL && Node->Item != GUI_NODE_NO_ITEM;
}

GUI_NODE_ITEM *GuiNodeNewItem(UINT32 Source, UINT32 Kind, VOID *Data) {
  GUI_NODE_ITEM *Item = (GUI_NODE_ITEM *)DxeAllocateZeroPool(sizeof(GUI_NODE_ITEM));
  if (Item != NULL) {
    Item->Source = Source;
    Item->ItemKind = Kind;
    Item->Data = Data;
  }
  return Item;
}

GUI_NODE *GuiNodeNew(UINT32 Type, UINT32 Id, UINT32 Source, UINT32 Kind, VOID *Data) {
  GUI_NODE *Node = (GUI_NODE *)DxeAllocateZeroPool(sizeof(GUI_NODE));
  if (Node == NULL) {
    return NULL;
  }
  Node->Item = GuiNodeNewItem(Source, Kind, Data);
  if (Node->Item == NULL) {
    DxeFreePool(Node);
    return NULL;
  }
  Node->NodeType = Type;
  Node->Id = Id;
  Node->DirtyLevel = GUI_DIRTY_ALL;
  return Node;
}

GUI_NODE *GuiNodeAppendChild(GUI_NODE *Parent, GUI_NODE *Child) {
  if (Parent == NULL || Child == NULL) {
    return NULL;
  }
  GUI_NODE *Last = Parent->FirstChild;
  while (Last != NULL && Last->NextSibling != NULL) {
    Last = Last->NextSibling;
  }
  Child->Parent = Parent;
  Child->NextSibling = NULL;
  Child->PrevSibling = Last;
  if (Last == NULL) {
    Parent->FirstChild = Child;
  } else {
    Last->NextSibling = Child;
  }
  return Last;
}

VOID GuiNodeInsertAfter(GUI_NODE *Parent, GUI_NODE *Sibling, GUI_NODE *Child) {
  if (Parent == NULL || Child == NULL) {
    return;
  }
  GUI_NODE *Next = Sibling != NULL ? Sibling->NextSibling : Parent->FirstChild;
  Child->Parent = Parent;
  Child->PrevSibling = Sibling;
  Child->NextSibling = Next;
  if (Sibling != NULL) {
    Sibling->NextSibling = Child;
  } else {
    Parent->FirstChild = Child;
  }
  if (Next != NULL) {
    Next->PrevSibling = Child;
  }
}

VOID GuiNodeRemoveChild(GUI_NODE *Parent, GUI_NODE *Child) {
  if (Parent == NULL || Child == NULL || Child->Parent != Parent) {
    return;
  }
  if (Child->PrevSibling != NULL) {
    Child->PrevSibling->NextSibling = Child->NextSibling;
  } else {
    Parent->FirstChild = Child->NextSibling;
  }
  if (Child->NextSibling != NULL) {
    Child->NextSibling->PrevSibling = Child->PrevSibling;
  }
  Child->Parent = NULL;
  Child->NextSibling = NULL;
  Child->PrevSibling = NULL;
}

GUI_NODE *GuiNodeNext(GUI_NODE *Node, const GUI_NODE *Root, BOOLEAN SkipChildren) {
  if (Node == NULL) {
    return NULL;
  }
  if (!SkipChildren && Node->FirstChild != NULL) {
    return Node->FirstChild;
  }
  while (Node != NULL && Node != Root) {
    if (Node->NextSibling != NULL) {
      return Node->NextSibling;
    }
    Node = Node->Parent;
  }
  return NULL;
}

GUI_NODE *GuiNodeFindById(GUI_NODE *Root, UINT32 Id) {
  if (Root == NULL) {
    return NULL;
  }
  for (GUI_NODE *Node = GuiNodeNext(Root, Root, FALSE); Node != NULL; Node = GuiNodeNext(Node, Root, FALSE)) {
    if (Node->Id == Id) {
      return Node;
    }
  }
  return NULL;
}

GUI_NODE *GuiNodeFindByRecord(const GUI_NODE_ITEM *Item, GUI_NODE *Root) {
  for (GUI_NODE *Node = Root; Node != NULL; Node = GuiNodeNext(Node, Root, FALSE)) {
    if (Node->Item == Item) {
      return Node;
    }
  }
  return NULL;
}

VOID GuiNodeRaiseDirty(GUI_NODE *Node, UINT8 Level) {
  if (Node != NULL && Node->DirtyLevel < Level) {
    Node->DirtyLevel = Level;
  }
}

// ---- Property tables ------------------------------------------------------------------------

VOID SetWidgetPropertyValue(WIDGET_PROPERTY_ROW *Table, UINT32 WidgetId, UINT32 PropertyId, const VOID *Value) {
  if (Table == NULL || Value == NULL) {
    return;
  }
  for (WIDGET_PROPERTY_ROW *Row = Table; Row->WidgetId != 0; Row++) {
    if (Row->WidgetId == WidgetId && Row->PropertyId == PropertyId) {
      CopyMem(Row->Value, Value, sizeof(Row->Value));
      return;
    }
  }
}

// ---- Trees from layout tables ---------------------------------------------------------------

namespace {

// The link table: open addressing over the rows' own ids, the first row of
// an id kept.
struct OWN_ID_SLOT {
  UINT32 OwnId;
  GUI_NODE *Node;
};

UINTN SlotOf(UINT32 OwnId, UINTN Mask) { return (UINTN)(OwnId * 2654435761u) & Mask; }

}  // namespace

GUI_NODE *GuiNodeBuildTree(const LAYOUT_TABLE_ROW *Rows, UINTN Count, const WIDGET_PROPERTY_ROW *Properties,
                           GUI_NODE **Block) {
  if (Block != NULL) {
    *Block = NULL;
  }
  if (Rows == NULL || Count == 0 || Block == NULL) {
    return NULL;
  }
  GUI_NODE *Nodes = (GUI_NODE *)DxeAllocateZeroPool(Count * sizeof(GUI_NODE));
  if (Nodes == NULL) {
    return NULL;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    const LAYOUT_TABLE_ROW *Row = &Rows[Index];
    GUI_NODE *Node = &Nodes[Index];
    LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)DxeAllocateZeroPool(sizeof(LAYOUT_ITEM_DATA));
    Node->Item = Data != NULL ? GuiNodeNewItem(ITEM_SOURCE_LAYOUT, 0, Data) : NULL;
    if (Node->Item == NULL) {
      DxeFreePool(Data);
      GuiNodeFreeBlock(Nodes, Count);
      return NULL;
    }
    Data->StringId = (UINT16)Row->StringId;
    Data->Callback = Row->Callback;
    Node->Style = Row->Style;
    Node->NodeType = Row->NodeType;
    Node->Id = Row->NameId;
    Node->OwnId = Row->OwnId;
    Node->Active = Row->Callback != NULL ? 1 : 0;
    Node->DirtyLevel = GUI_DIRTY_ALL;
  }

  UINTN Size = 1;
  while (Size < 2 * Count) {
    Size <<= 1;
  }
  OWN_ID_SLOT *Slots = (OWN_ID_SLOT *)DxeAllocateZeroPool(Size * sizeof(OWN_ID_SLOT));
  if (Slots == NULL) {
    GuiNodeFreeBlock(Nodes, Count);
    return NULL;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    UINTN Slot = SlotOf(Rows[Index].OwnId, Size - 1);
    while (Slots[Slot].Node != NULL && Slots[Slot].OwnId != Rows[Index].OwnId) {
      Slot = (Slot + 1) & (Size - 1);
    }
    if (Slots[Slot].Node == NULL) {
      Slots[Slot] = {Rows[Index].OwnId, &Nodes[Index]};
    }
  }
  GUI_NODE *Root = NULL;
  for (UINTN Index = 0; Index < Count; Index++) {
    UINT32 ParentId = Rows[Index].ParentId;
    if (ParentId == 0) {
      if (Root == NULL) {
        Root = &Nodes[Index];
      }
      continue;
    }
    UINTN Slot = SlotOf(ParentId, Size - 1);
    while (Slots[Slot].Node != NULL && Slots[Slot].OwnId != ParentId) {
      Slot = (Slot + 1) & (Size - 1);
    }
    if (Slots[Slot].Node != NULL && Slots[Slot].Node != &Nodes[Index]) {
      GuiNodeAppendChild(Slots[Slot].Node, &Nodes[Index]);
    }
  }
  DxeFreePool(Slots);
  if (Root != NULL && Properties != NULL) {
    ApplyWidgetProperties(Root, Properties);
  }
  *Block = Nodes;
  return Root;
}

VOID GuiNodeFreeItemCaches(GUI_NODE_ITEM *Item) {
  if (Item == NULL || Item == GUI_NODE_NO_ITEM) {
    return;
  }
  FreePoolAndNull(&Item->Text);
  Item->TextLength = 0;
  FreePoolAndNull(&Item->ValueRecord);
  FreeOptionList(Item);
}

VOID GuiNodeFreeBlock(GUI_NODE *Block, UINTN Count) {
  if (Block == NULL) {
    return;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    GUI_NODE *Node = &Block[Index];
    FreeAttributeList(&Node->Attributes);
    if (GuiNodeHasItem(Node)) {
      GuiNodeFreeItemCaches(Node->Item);
      if (Node->Item->Source != ITEM_SOURCE_ENGINE) {
        DxeFreePool(Node->Item->Data);
      }
      DxeFreePool(Node->Item);
    }
    Node->Item = NULL;
  }
  DxeFreePool(Block);
}

// ---- Widgets --------------------------------------------------------------------------------

CWidget *GuiNodeWidget(const GUI_NODE *Node) {
  if (Node == NULL || Node->Control == NULL) {
    return NULL;
  }
  if (Node->NodeType == NODE_TYPE_BARE_WIDGET) {
    return (CWidget *)(VOID *)Node->Control;
  }
  return Node->Control->GetWidget();
}

CInteractiveControl *GuiNodeControl(const GUI_NODE *Node) {
  if (Node == NULL || Node->NodeType == NODE_TYPE_BARE_WIDGET) {
    return NULL;
  }
  // Every class the factory makes is an interactive control.
  return (CInteractiveControl *)Node->Control;
}

CWidget *GuiNodeChildHost(const GUI_NODE *Node) {
  if (Node == NULL) {
    CRootControl *Root = CRootControl::GetInstance();
    return Root != NULL ? Root->GetWidget() : NULL;
  }
  CInteractiveControl *Control = GuiNodeControl(Node);
  if (Control != NULL) {
    CWidget *Host = Control->GetChildHost();
    return Host != NULL ? Host : Control->GetWidget();
  }
  return GuiNodeWidget(Node);
}

UINT32 GuiPageKey(GUI_NODE_ITEM *Item) {
  // Keys of their own range, far from the ids of the property tables.
  static UINT32 mNextPageKey = 0xF0000000u;
  if (Item == NULL || Item == GUI_NODE_NO_ITEM) {
    return 0;
  }
  if (Item->PageKey == 0) {
    Item->PageKey = mNextPageKey++;
    if (mNextPageKey == 0) {
      mNextPageKey = 0xF0000000u;
    }
  }
  return Item->PageKey;
}

VOID GuiNodeCreateWidgets(GUI_NODE *Node) {
  GUI_NODE *Current = Node;
  while (Current != NULL) {
    if (Current->Control == NULL) {
      // A bare widget is made without parent; other widgets need their
      // parent's host (the desktop for a root).
      CWidget *Parent = GuiNodeChildHost(Current->Parent);
      if (Parent != NULL || Current->NodeType == NODE_TYPE_BARE_WIDGET) {
        Current->Control = WidgetFactory(Current, Parent);
      }
    }
    CWidget *Widget = GuiNodeWidget(Current);
    if (Widget != NULL && NODE_TYPE_IS_PAGE(Current->NodeType) && GuiNodeHasItem(Current)) {
      Widget->SetId(GuiPageKey(Current->Item));
    }
    // Without a widget of its own a node has nowhere to put its children.
    Current = GuiNodeNext(Current, Node, Widget == NULL);
  }
}

VOID GuiNodeDestroyWidgets(GUI_NODE *Node) {
  if (Node == NULL) {
    return;
  }
  // Bare widgets below are trees of their own: they go first.
  for (GUI_NODE *Current = GuiNodeNext(Node, Node, FALSE); Current != NULL; Current = GuiNodeNext(Current, Node, FALSE)) {
    if (Current->NodeType == NODE_TYPE_BARE_WIDGET && Current->Control != NULL) {
      GuiNodeDestroyWidgets(Current);
    }
  }
  CWidget *Widget = GuiNodeWidget(Node);
  if (Widget != NULL) {
    CWidget *Parent = Widget->GetParent();
    if (Parent != NULL) {
      Parent->RemoveChild(Widget);
    } else {
      // A widget without parent is held by its node alone.
      Widget->Release();
    }
  }
  for (GUI_NODE *Current = Node; Current != NULL; Current = GuiNodeNext(Current, Node, FALSE)) {
    Current->Control = NULL;
  }
}

VOID GuiNodeRefreshTree(GUI_NODE *Node, UINT32 What) {
  for (GUI_NODE *Current = Node; Current != NULL; Current = GuiNodeNext(Current, Node, FALSE)) {
    if (Current->NodeType == NODE_TYPE_BARE_WIDGET) {
      continue;
    }
    if (What == GUI_REFRESH_BIND) {
      GuiNodeBind(Current);
    } else if (What == GUI_REFRESH_ALL) {
      GuiNodeRefreshAll(Current);
    }
  }
}

// One node's share of the dirty pass; TRUE when it was rebuilt.
static BOOLEAN ApplyNodeDirty(GUI_NODE *Node) {
  UINT8 Level = Node->DirtyLevel;
  Node->DirtyLevel = GUI_DIRTY_CLEAN;
  switch (Level) {
    case GUI_DIRTY_CLEAN:
      if (FocusListReset && GuiNodeControl(Node) != NULL) {
        GuiNodeControl(Node)->RegisterFocus();
      }
      return FALSE;
    case GUI_DIRTY_STATE:
      GuiNodeRefreshState(Node);
      return FALSE;
    case GUI_DIRTY_TEXT:
      GuiNodeRefreshText(Node);
      GuiNodeRefreshState(Node);
      return FALSE;
    case GUI_DIRTY_ALL:
      GuiNodeRefreshAll(Node);
      return FALSE;
    case GUI_DIRTY_REBUILD: {
      CGuiApplication *App = CGuiApplication::GetInstance();
      if (!FocusListReset) {
        App->ClearFocusList();
      }
      App->ForgetHoveredWidget();
      GuiNodeDestroyWidgets(Node);
      GuiNodeCreateWidgets(Node);
      GuiNodeRefreshTree(Node, GUI_REFRESH_BIND);
      GuiNodeRefreshTree(Node, GUI_REFRESH_ALL);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

VOID GuiNodeApplyDirty(GUI_NODE *Node) {
  GUI_NODE *Current = Node;
  while (Current != NULL) {
    BOOLEAN Rebuilt = ApplyNodeDirty(Current);
    Current = GuiNodeNext(Current, Node, Rebuilt);
  }
}
