// The selection-list dialog (see Dialogs.h); the order of its rows and the
// index a row stands for are DialogData's.
#include "engine/hii/HiiStrings.h"
#include "browser/controls/ControlData.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "frontend/bind/Binding.h"
#include "frontend/dialogs/DialogData.h"
#include "frontend/dialogs/DialogTrees.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/node/NodeKinds.h"
#include "frontend/setup/SetupSession.h"
#include "engine/post/PostMessage.h"
#include "gui/app/Application.h"
#include "gui/controls/ValueText.h"
#include "gui/widget/Control.h"
#include "resources/strings/SetupStrings.h"

GUI_NODE *SelectionListDialog;
EFI_STRING_ID *SelectionTokens;
UINT16 SelectionCount;
EFI_HII_HANDLE SelectionHandle;
GUI_NODE_ITEM *SelectionRememberedItem;

namespace {

#define SELECTION_ROWS 11
#define OWN_FRAME 17
#define OWN_GROUP 24
#define OWN_TITLE 20
#define OWN_LIST 21
#define OWN_HELP 27
#define KIND_SELECTION_FRAME 0x10160
#define KIND_SELECTION_LIST 0x1001E
#define STYLE_LIST 106

const LAYOUT_TABLE_ROW kSelectionRows[SELECTION_ROWS] = {
    {NULL, 0, 0, NODE_TYPE_SLIDING_WINDOW, 0, OWN_FRAME, 16385},
    {NULL, 0, 0, NODE_TYPE_IMAGE, OWN_FRAME, 18, 16386},
    {NULL, 0, 0, NODE_TYPE_GROUP, OWN_FRAME, OWN_GROUP, 24},
    {NULL, STR_SELECT_FILE_SYSTEM, 105, NODE_TYPE_TEXT, OWN_GROUP, OWN_TITLE, 16388},
    {NULL, STR_EMPTY_HELP, 105, NODE_TYPE_TEXT, OWN_GROUP, OWN_HELP, 16394},
    {NULL, 0, 0, NODE_TYPE_SEPARATOR, OWN_GROUP, 26, 16393},
    {NULL, 0, 0, NODE_TYPE_PAGE, OWN_GROUP, 25, 16392},
    {NULL, 0, STYLE_LIST, NODE_TYPE_LIST_BOX, 25, OWN_LIST, 16384},
    {NULL, 0, 0, NODE_TYPE_PAGE, OWN_GROUP, 28, 16395},
    {SelectionListClose, STR_OK, 105, NODE_TYPE_BUTTON, 28, 22, 16389},
    {SelectionListCancel, STR_CANCEL, 105, NODE_TYPE_BUTTON, 28, 23, 16390},
};

// For a 1024 x 768 screen: a panel in the middle, the list over the buttons.
WIDGET_PROPERTY_ROW mSelectionProperties[] = {
    DIALOG_PLACE(16385, 0, 0, 1024, 768),
    DIALOG_END_RUN(16385),
    DIALOG_PLACE(16386, 0, 0, 1024, 768),
    WIDGET_PROPERTY(16386, 306, 0xFF000000),
    WIDGET_PROPERTY(16386, 329, 70),
    DIALOG_END_RUN(16386),
    DIALOG_PLACE(24, 212, 134, 600, 500),
    WIDGET_PROPERTY(24, 306, 0xFF2B2C2D),
    DIALOG_END_RUN(24),
    DIALOG_PLACE(16388, 20, 10, 560, 30),
    WIDGET_PROPERTY(16388, 305, 0xFFFFFFFF),
    WIDGET_PROPERTY(16388, 310, 18),
    DIALOG_END_RUN(16388),
    DIALOG_PLACE(16394, 20, 44, 560, 24),
    WIDGET_PROPERTY(16394, 305, 0xFF9E9E9E),
    WIDGET_PROPERTY(16394, 310, 14),
    DIALOG_END_RUN(16394),
    DIALOG_PLACE(16393, 20, 72, 560, 1),
    DIALOG_END_RUN(16393),
    DIALOG_PLACE(16392, 20, 80, 560, 340),
    DIALOG_END_RUN(16392),
    DIALOG_PLACE(16384, 0, 0, 560, 340),
    DIALOG_END_RUN(16384),
    DIALOG_PLACE(16395, 20, 440, 560, 40),
    DIALOG_END_RUN(16395),
    DIALOG_PLACE(16389, 290, 0, 130, 35),
    DIALOG_END_RUN(16389),
    DIALOG_PLACE(16390, 430, 0, 130, 35),
    DIALOG_END_RUN(16390),
    {0, 0, {0}},
};

GUI_NODE *mSelectionBlock;
// The tokens of the own package the title and help texts are kept under.
EFI_STRING_ID mTitleToken;
EFI_STRING_ID mHelpToken;

// A copy of an engine question's item that owns none of its caches.
GUI_NODE_ITEM *BareItemCopy(const GUI_NODE_ITEM *Item) {
  GUI_NODE_ITEM *Copy = (GUI_NODE_ITEM *)DxeAllocateZeroPool(sizeof(GUI_NODE_ITEM));
  if (Copy != NULL) {
    CopyMem(Copy, Item, sizeof(GUI_NODE_ITEM));
    Copy->OptionList = NULL;
    Copy->Text = NULL;
    Copy->TextLength = 0;
    Copy->ValueRecord = NULL;
  }
  return Copy;
}

VOID ShowMainPageUnfocused(VOID) { ShowGuiPage(CurrentMainPage, NULL); }

// The shown rows' tokens; the index of the row chosen (SelectionIndex).
UINT16 ShowSelectionList(EFI_HII_HANDLE Handle, UINT32 TitleToken, UINT32 HelpToken, const POST_SELECTION_ITEM *List,
                         UINT32 Shown) {
  FreePoolAndNull(&SelectionTokens);
  SelectionCount = 0;
  if (Shown == 0) {
    ShowConfirmBox(&EmptyListEntry, CONFIRM_MESSAGE_EMPTY_LIST);
    return 0;
  }
  if (Shown > 0xFFFF) {
    Shown = 0xFFFF;
  }
  SelectionTokens = (EFI_STRING_ID *)DxeAllocateZeroPool(Shown * sizeof(EFI_STRING_ID));
  if (SelectionTokens == NULL) {
    return 0;
  }
  for (UINT32 Row = 0; Row < Shown; Row++) {
    SelectionTokens[Row] = List[Row].Token;
  }
  SelectionCount = (UINT16)Shown;
  SelectionHandle = Handle;
  ModalDialogActive = 1;
  BuildSelectionListDialog();
  if (SelectionListDialog == NULL) {
    ModalDialogActive = 0;
    return 0;
  }
  if (SelectionRememberedItem != NULL) {
    SelectionListRememberItem(SelectionListDialog, SelectionRememberedItem);
  }
  DialogKeepString(&mTitleToken, Handle, (EFI_STRING_ID)TitleToken);
  DialogKeepString(&mHelpToken, Handle, (EFI_STRING_ID)HelpToken);
  MESSAGE_TEXT_RECORD Texts = {0, mTitleToken, 0, MESSAGE_OWN_HANDLE, mHelpToken, {}};
  SelectionListSetTexts(&Texts);
  GUI_NODE *ListNode = GuiNodeFindById(SelectionListDialog, 16384);
  ShowGuiPage(SelectionListDialog, ListNode != NULL ? ListNode->Item : NULL);
  CGuiApplication *App = CGuiApplication::GetInstance();
  App->LeftHeld = 0;
  App->RunModalLoop();
  ModalDialogActive = 0;
  return (UINT16)SelectionIndex;
}

}  // namespace

VOID BuildSelectionListDialog(VOID) {
  DialogTreeFree(&SelectionListDialog, &mSelectionBlock, SELECTION_ROWS, TRUE);
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kSelectionRows, SELECTION_ROWS, mSelectionProperties, &Block);
  if (Root == NULL) {
    return;
  }
  for (UINTN Index = 0; Index < SELECTION_ROWS; Index++) {
    GUI_NODE *Node = &Block[Index];
    Node->Active = 1;
    Node->ValueKind = VALUE_KIND_OPTION_LIST;
    switch (Node->OwnId) {
      case OWN_FRAME:
        Node->Item->ItemKind = KIND_SELECTION_FRAME;
        break;
      case OWN_LIST:
        Node->Item->ItemKind = KIND_SELECTION_LIST;
        break;
      case OWN_TITLE:
      case OWN_HELP:
      case 22:
      case 23:
        Node->Item->ItemKind = KIND_DIALOG_TEXT;
        break;
      default:
        break;
    }
  }
  SelectionListDialog = Root;
  mSelectionBlock = Block;
}

VOID FreeSelectionListDialog(VOID) {
  DialogTreeFree(&SelectionListDialog, &mSelectionBlock, SELECTION_ROWS, FALSE);
  ClearSelectionListState();
  FreePoolAndNull(&SelectionRememberedItem);
}

VOID *SelectionListOptionRecord(VOID) {
  CHAR16 **Texts = SelectionCount != 0 ? (CHAR16 **)DxeAllocateZeroPool(SelectionCount * sizeof(CHAR16 *)) : NULL;
  if (SelectionCount != 0 && Texts == NULL) {
    return NULL;
  }
  for (UINT16 Row = 0; Row < SelectionCount; Row++) {
    Texts[Row] = GetHiiString(SelectionHandle, SelectionTokens[Row], NULL);
  }
  VOID *Record = OptionListRecord(SelectionCount, Texts);
  for (UINT16 Row = 0; Row < SelectionCount; Row++) {
    DxeFreePool(Texts[Row]);
  }
  DxeFreePool(Texts);
  return Record;
}

VOID SelectionListRememberItem(GUI_NODE *Node, GUI_NODE_ITEM *Item) {
  if (Node == NULL || !(Item != NULL && Item != GUI_NODE_NO_ITEM)) {
    return;
  }
  for (GUI_NODE *Current = Node; Current != NULL; Current = GuiNodeNext(Current, Node, FALSE)) {
    if (Current->OwnId != OWN_LIST || !GuiNodeHasItem(Current)) {
      continue;
    }
    GuiNodeFreeItemCaches(Current->Item);
    if (Current->Item->Source != ITEM_SOURCE_ENGINE) {
      DxeFreePool(Current->Item->Data);
    }
    CopyMem(Current->Item, Item, sizeof(GUI_NODE_ITEM));
    Current->Item->OptionList = NULL;
    Current->Item->Text = NULL;
    Current->Item->TextLength = 0;
    Current->Item->ValueRecord = NULL;
    Current->Item->ItemKind = ITEM_KIND_VALUE;
  }
  if (SelectionRememberedItem != Item) {
    GUI_NODE_ITEM *Copy = BareItemCopy(Item);
    if (Copy != NULL) {
      FreePoolAndNull(&SelectionRememberedItem);
      SelectionRememberedItem = Copy;
    }
  }
}

VOID RebuildSelectionListDialog(GUI_NODE_ITEM *Item) {
  if ((Item != NULL && Item != GUI_NODE_NO_ITEM) && Item->Source == ITEM_SOURCE_ENGINE) {
    GUI_NODE_ITEM *Copy = BareItemCopy(Item);
    if (Copy != NULL) {
      FreePoolAndNull(&SelectionRememberedItem);
      SelectionRememberedItem = Copy;
    }
  }
}

VOID SelectionListSetTexts(const MESSAGE_TEXT_RECORD *Entry) {
  if (Entry == NULL || !GuiNodeHasItem(SelectionListDialog) ||
      SelectionListDialog->Item->ItemKind != KIND_SELECTION_FRAME) {
    return;
  }
  GUI_NODE *Group = DialogChild(SelectionListDialog, OWN_GROUP);
  DialogSetText(DialogChild(Group, OWN_TITLE), Entry->TitleToken);
  DialogSetText(DialogChild(Group, OWN_HELP), Entry->TextToken);
}

VOID ClearSelectionListState(VOID) {
  SelectionIndex = 0;
  SelectionCount = 0;
  FreePoolAndNull(&SelectionTokens);
}

// Both end the list without a choice: a choice is made only by a row.
static VOID EndWithoutChoice(VOID) {
  ClearSelectionListState();
  if (ModalDialogActive) {
    SelectionMade = 0;
    CGuiApplication::GetInstance()->LeaveModal = 1;
  }
}

VOID SelectionListClose(GUI_NODE_ITEM *Item, VOID *Value) {
  EndWithoutChoice();
  ShowMainPageUnfocused();
}

VOID SelectionListCancel(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Item == GUI_NODE_NO_ITEM) {
    return;
  }
  EndWithoutChoice();
  ModalDialogActive = 0;
  ShowGuiPage(CurrentMainPage,
              CurrentMainPage != NULL && CurrentMainPage == AdvancedModeRoot ? MainPageFocusItem : NULL);
}

EFI_STATUS EFIAPI PopupSelectDialog(EFI_HII_HANDLE HiiHandle, UINT32 TitleToken, UINT32 HelpToken,
                                    POST_SELECTION_ITEM *Items, UINT32 Count, UINT16 *Selection) {
  if (Items == NULL || Selection == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (CRootControl::Existing() == NULL) {
    // No graphical screen: the engine's list asks, never this slot again.
    POST_SELECTION_LIST Engine = EngineDialogSlots.SelectionList != NULL ? EngineDialogSlots.SelectionList
                                                                         : gPostMessageProtocol.SelectionList;
    if (Engine == NULL || Engine == PopupSelectDialog) {
      return EFI_UNSUPPORTED;
    }
    EFI_STATUS Status = Engine(HiiHandle, TitleToken, HelpToken, Items, Count, Selection);
    return EFI_ERROR(Status) ? EFI_UNSUPPORTED : Status;
  }
  // A choice of an earlier list is never taken for this one.
  SelectionMade = 0;
  SelectionIndex = 0;
  POST_SELECTION_ITEM *List =
      (POST_SELECTION_ITEM *)DxeAllocateZeroPool((Count != 0 ? Count : 1) * sizeof(POST_SELECTION_ITEM));
  if (List == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_HII_HANDLE Handle = HiiHandle != NULL ? HiiHandle : OWN_HII_HANDLE;
  UINT32 Shown = OrderSelectionItems(Items, Count, List);
  UINT16 Row = ShowSelectionList(Handle, TitleToken, HelpToken, List, Shown);
  *Selection = MapSelectionRow(Items, Count, List, Shown, Row);
  DxeFreePool(List);
  return SelectionMade == 1 ? EFI_SUCCESS : EFI_UNSUPPORTED;
}
