// The own tables of the Advanced Mode screens (see ScreenRows.h).
#include "frontend/advanced/ScreenRows.h"

#include "engine/rtl/Rtl.h"
#include "frontend/advanced/AdvancedForms.h"
#include "frontend/bind/Binding.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/FormPages.h"
#include "frontend/pages/SetupPages.h"
#include "gui/controls/ValueText.h"

// Turns constant row tables into one contiguous block of GUI nodes, frees such blocks, and makes
// tab buttons as nodes of their own. Block nodes and added nodes are allocated differently, so
// freeing tells them apart by address: added children go one at a time, the block in a single
// call.
#define KIND_DIALOG_BUTTON 0x10030
#define KIND_SELECTION_LIST 0x1001E
#define KIND_CHOICE_LIST 0x1002A
#define KIND_TAB 0x10004
#define VALUE_KIND_OPTIONS 202

// The answer settles three things in BuildScreenRows: the record's size, the callback that takes
// the handler, and the value kind.
static BOOLEAN IsListKind(UINT32 Kind) { return Kind == KIND_SELECTION_LIST || Kind == KIND_CHOICE_LIST; }

GUI_NODE *BuildScreenRows(const SCREEN_ROW *Rows, UINTN Count) {
  GUI_NODE *Block = (GUI_NODE *)DxeAllocateZeroPool(Count * sizeof(GUI_NODE));
  if (Block == NULL) {
    return NULL;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    const SCREEN_ROW *Row = &Rows[Index];
    BOOLEAN List = IsListKind(Row->Kind);
    LAYOUT_ITEM_DATA *Data =
        (LAYOUT_ITEM_DATA *)DxeAllocateZeroPool(List ? sizeof(LAYOUT_LIST_DATA) : sizeof(LAYOUT_ITEM_DATA));
    GUI_NODE_ITEM *Item = Data != NULL ? GuiNodeNewItem(ITEM_SOURCE_LAYOUT, Row->Kind, Data) : NULL;
    if (Item == NULL) {
      // No item took the record over, so it is freed here. Index is the number of finished rows,
      // which is how many the block's release has to cover.
      DxeFreePool(Data);
      GuiNodeFreeBlock(Block, Index);
      return NULL;
    }
    Data->StringId = Row->StringId;
    if (List) {
      Data->CallbackB = Row->Handler;
    } else if (Row->Kind == KIND_DIALOG_BUTTON) {
      Data->Callback = Row->Handler;
    } else {
      Data->CallbackC = Row->Handler;
    }
    GUI_NODE *Node = &Block[Index];
    Node->Item = Item;
    Node->NodeType = Row->NodeType;
    Node->Id = Row->NodeId;
    Node->OwnId = Row->OwnId;
    Node->Style = Row->Style != 0 ? Row->Style : DISPLAY_FORMAT_STRING;
    Node->ValueKind = List ? VALUE_KIND_OPTIONS : Row->StringId != 0 ? VALUE_KIND_STRING : 0;
    Node->Active = Row->Handler != NULL || Index == 0 || Row->NodeType == NODE_TYPE_SETUP_PAGE ? 1 : 0;
    Node->DirtyLevel = GUI_DIRTY_ALL;
    // Searching stops at the row itself, so a parent listed later is not found and the node stays
    // unlinked.
    for (UINTN Parent = 0; Parent < Index && Row->ParentId != 0; Parent++) {
      if (Rows[Parent].OwnId == Row->ParentId) {
        GuiNodeAppendChild(&Block[Parent], Node);
        break;
      }
    }
  }
  return Block;
}

VOID FreeScreenRows(GUI_NODE *Block, UINTN Count) {
  if (Block == NULL) {
    return;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    GUI_NODE *Node = &Block[Index];
    for (GUI_NODE *Child = Node->FirstChild; Child != NULL;) {
      // Read first, because the child may be freed below.
      GUI_NODE *Next = Child->NextSibling;
      // In a block of 23 nodes, Block + 22 still belongs to it and Block + 23 does not; nodes
      // inside are left for GuiNodeFreeBlock.
      if (Child < Block || Child >= Block + Count) {
        GuiNodeRemoveChild(Node, Child);
        FreePageNodeTree(Child);
      }
      Child = Next;
    }
  }
  GuiNodeFreeBlock(Block, Count);
}

GUI_NODE *AppendTabButton(GUI_NODE *Bar, const PAGE_INFO *Page, UINT32 Id, UINT32 OwnId, GUI_ITEM_CALLBACK Handler) {
  TAB_RECORD *Record = (TAB_RECORD *)DxeAllocateZeroPool(sizeof(TAB_RECORD));
  GUI_NODE *Tab = Record != NULL ? GuiNodeNew(NODE_TYPE_BUTTON, Id, ITEM_SOURCE_LAYOUT, KIND_TAB, Record) : NULL;
  if (Tab == NULL) {
    DxeFreePool(Record);
    return NULL;
  }
  const EFI_GUID *Formset = PageFormsetGuid(Page);
  Record->FormId = Page->FormId;
  // A page without a formset GUID is filed under the main Setup formset.
  Record->FormsetGuid = Formset != NULL ? *Formset : gMainSetupFormsetGuid;
  Record->Handler = Handler;
  Record->OpenPageId = Record->PageId = Page->PageId;
  Record->OwnFormId = Page->FormId;
  Record->ParentPageId = Page->ParentPageId;
  Tab->OwnId = OwnId;
  Tab->Style = DISPLAY_FORMAT_STRING;
  Tab->ValueKind = VALUE_KIND_STRING;
  Tab->Active = 1;
  GuiNodeAppendChild(Bar, Tab);
  return Tab;
}
