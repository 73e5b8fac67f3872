// What the dialogs' trees share (see DialogTrees.h).
#include "frontend/dialogs/DialogTrees.h"

#include "browser/controls/ControlData.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"

VOID DialogTreeFree(GUI_NODE **Root, GUI_NODE **Block, UINTN Rows, BOOLEAN WithWidgets) {
  if (*Block == NULL) {
    *Root = NULL;
    return;
  }
  if (WithWidgets && *Root != NULL && GuiNodeWidget(*Root) != NULL) {
    GuiNodeDestroyWidgets(*Root);
  }
  if (*Root != NULL && ShownPage == *Root) {
    ShownPage = NULL;
    ShownPageItem = NULL;
  }
  GuiNodeFreeBlock(*Block, Rows);
  *Block = NULL;
  *Root = NULL;
}

GUI_NODE *DialogChild(GUI_NODE *Parent, UINT32 OwnId) {
  for (GUI_NODE *Child = Parent != NULL ? Parent->FirstChild : NULL; Child != NULL; Child = Child->NextSibling) {
    if (Child->OwnId == OwnId) {
      return Child;
    }
  }
  return NULL;
}

VOID DialogSetText(GUI_NODE *Node, EFI_STRING_ID Token) {
  if (GuiNodeHasItem(Node) && Node->Item->Data != NULL) {
    ((LAYOUT_ITEM_DATA *)Node->Item->Data)->StringId = Token;
    GuiNodeRaiseDirty(Node, GUI_DIRTY_TEXT);
  }
}

VOID DialogKeepText(EFI_STRING_ID *Token, const CHAR16 *Text) {
  EFI_STRING_ID Made = SetStringAllLanguages(ResolveHiiHandle(OWN_HII_HANDLE), *Token, Text != NULL ? Text : u"");
  if (Made != 0) {
    *Token = Made;
  }
}

VOID DialogKeepString(EFI_STRING_ID *Token, EFI_HII_HANDLE Handle, EFI_STRING_ID Source) {
  CHAR16 *Text = Source != 0 ? GetHiiString(Handle, Source, NULL) : NULL;
  DialogKeepText(Token, Text);
  DxeFreePool(Text);
}
