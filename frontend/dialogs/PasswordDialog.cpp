// The password dialog's tree and buttons (see Dialogs.h); its state and
// check are PasswordCheck's.
#include "browser/controls/ControlData.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "frontend/bind/Binding.h"
#include "frontend/dialogs/DialogTrees.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/node/GuiNode.h"
#include "frontend/node/NodeKinds.h"
#include "frontend/setup/SetupSession.h"
#include "gui/controls/InteractiveControl.h"
#include "resources/strings/SetupStrings.h"

GUI_NODE *PasswordDialog;
PASSWORD_DIALOG_STATE PasswordDialogState;

namespace {

#define PASSWORD_ROWS 16
#define OWN_FRAME 24
#define OWN_CURRENT_GROUP 29
#define OWN_CURRENT_FIELD 31
#define OWN_NEW_FIELD 34
#define OWN_CONFIRM_FIELD 37
#define KIND_PASSWORD_FRAME 0x10140
#define KIND_PASSWORD_FIELD 0x10141
#define STYLE_PASSWORD 114
#define VALUE_KIND_TEXT_LIMITS 201

const LAYOUT_TABLE_ROW kPasswordRows[PASSWORD_ROWS] = {
    {NULL, 0, 0, NODE_TYPE_SLIDING_WINDOW, 0, OWN_FRAME, 8192},
    {NULL, 0, 0, NODE_TYPE_IMAGE, OWN_FRAME, 25, 8193},
    {NULL, 0, 0, NODE_TYPE_IMAGE, OWN_FRAME, 26, 8194},
    {NULL, STR_ENTER_PASSWORD, 105, NODE_TYPE_TEXT, OWN_FRAME, 27, 8195},
    {NULL, 0, 0, NODE_TYPE_VERTICAL_LIST, OWN_FRAME, 28, 8196},
    {NULL, 0, 0, NODE_TYPE_GROUP, 28, OWN_CURRENT_GROUP, 8197},
    {NULL, STR_ENTER_CURRENT_PASSWORD, 105, NODE_TYPE_TEXT, OWN_CURRENT_GROUP, 30, 8198},
    {NULL, 0, STYLE_PASSWORD, NODE_TYPE_EDIT, OWN_CURRENT_GROUP, OWN_CURRENT_FIELD, 8199},
    {NULL, 0, 0, NODE_TYPE_GROUP, 28, 32, 8200},
    {NULL, STR_CREATE_NEW_PASSWORD, 105, NODE_TYPE_TEXT, 32, 33, 8201},
    {NULL, 0, STYLE_PASSWORD, NODE_TYPE_EDIT, 32, OWN_NEW_FIELD, 8208},
    {NULL, 0, 0, NODE_TYPE_GROUP, 28, 35, 8209},
    {NULL, STR_CONFIRM_NEW_PASSWORD, 105, NODE_TYPE_TEXT, 35, 36, 8210},
    {NULL, 0, STYLE_PASSWORD, NODE_TYPE_EDIT, 35, OWN_CONFIRM_FIELD, 8211},
    {PasswordDialog_Ok, STR_OK, 105, NODE_TYPE_BUTTON, OWN_FRAME, 38, 8212},
    {PasswordDialog_Cancel, STR_CANCEL, 105, NODE_TYPE_BUTTON, OWN_FRAME, 39, 8213},
};

// For a 1024 x 768 screen: a band across the middle, three rows of a label
// over its field, the buttons below.
WIDGET_PROPERTY_ROW mPasswordProperties[] = {
    DIALOG_PLACE(8192, 0, 0, 1024, 768),
    DIALOG_END_RUN(8192),
    DIALOG_PLACE(8193, 0, 0, 1024, 768),
    WIDGET_PROPERTY(8193, 306, 0xFF000000),
    WIDGET_PROPERTY(8193, 329, 70),
    DIALOG_END_RUN(8193),
    DIALOG_PLACE(8194, 0, 184, 1024, 400),
    WIDGET_PROPERTY(8194, 306, 0xFF2B2C2D),
    DIALOG_END_RUN(8194),
    DIALOG_PLACE(8195, 262, 194, 500, 30),
    WIDGET_PROPERTY(8195, 305, 0xFFFFFFFF),
    WIDGET_PROPERTY(8195, 310, 18),
    DIALOG_END_RUN(8195),
    DIALOG_PLACE(8196, 262, 234, 500, 270),
    DIALOG_END_RUN(8196),
    DIALOG_PLACE(8197, 0, 0, 500, 80),
    DIALOG_END_RUN(8197),
    DIALOG_PLACE(8198, 0, 0, 500, 30),
    WIDGET_PROPERTY(8198, 305, 0xFFFFFFFF),
    WIDGET_PROPERTY(8198, 310, 14),
    DIALOG_END_RUN(8198),
    DIALOG_PLACE(8199, 0, 36, 500, 30),
    DIALOG_END_RUN(8199),
    DIALOG_PLACE(8200, 0, 0, 500, 80),
    DIALOG_END_RUN(8200),
    DIALOG_PLACE(8201, 0, 0, 500, 30),
    WIDGET_PROPERTY(8201, 305, 0xFFFFFFFF),
    WIDGET_PROPERTY(8201, 310, 14),
    DIALOG_END_RUN(8201),
    DIALOG_PLACE(8208, 0, 36, 500, 30),
    DIALOG_END_RUN(8208),
    DIALOG_PLACE(8209, 0, 0, 500, 80),
    DIALOG_END_RUN(8209),
    DIALOG_PLACE(8210, 0, 0, 500, 30),
    WIDGET_PROPERTY(8210, 305, 0xFFFFFFFF),
    WIDGET_PROPERTY(8210, 310, 14),
    DIALOG_END_RUN(8210),
    DIALOG_PLACE(8211, 0, 36, 500, 30),
    DIALOG_END_RUN(8211),
    DIALOG_PLACE(8212, 492, 530, 130, 35),
    DIALOG_END_RUN(8212),
    DIALOG_PLACE(8213, 632, 530, 130, 35),
    DIALOG_END_RUN(8213),
    {0, 0, {0}},
};

GUI_NODE *mPasswordBlock;
// The item of the password question the dialog was opened for.
GUI_NODE_ITEM *mPasswordItem;

UINTN FieldOf(UINT32 OwnId) {
  switch (OwnId) {
    case OWN_CURRENT_FIELD:
      return PASSWORD_FIELD_CURRENT;
    case OWN_NEW_FIELD:
      return PASSWORD_FIELD_NEW;
    case OWN_CONFIRM_FIELD:
      return PASSWORD_FIELD_CONFIRM;
    default:
      return PASSWORD_FIELDS;
  }
}

BOOLEAN IsField(const GUI_NODE *Node) { return FieldOf(Node->OwnId) < PASSWORD_FIELDS; }

// A field's item: its own copy of the question's item, bound to the
// question (engine source, the question record not owned).
VOID BindField(GUI_NODE *Node, const GUI_NODE_ITEM *Question) {
  GUI_NODE_ITEM *Copy = (GUI_NODE_ITEM *)DxeAllocateZeroPool(sizeof(GUI_NODE_ITEM));
  if (Copy == NULL) {
    return;
  }
  Copy->Source = ITEM_SOURCE_ENGINE;
  Copy->ItemKind = ITEM_KIND_VALUE;
  Copy->Data = Question->Data;
  Copy->State = Question->State;
  if (GuiNodeHasItem(Node)) {
    GuiNodeFreeItemCaches(Node->Item);
    if (Node->Item->Source != ITEM_SOURCE_ENGINE) {
      DxeFreePool(Node->Item->Data);
    }
    DxeFreePool(Node->Item);
  }
  Node->Item = Copy;
  if (GuiNodeControl(Node) != NULL) {
    GuiNodeControl(Node)->SetEventContext((UINT64)(UINTN)Copy);
  }
}

VOID ShowCurrentRow(BOOLEAN Shown) {
  GUI_NODE *Group = GuiNodeFindById(PasswordDialog, 8197);
  if (Group != NULL && GuiNodeControl(Group) != NULL) {
    GuiNodeControl(Group)->SetState(Shown ? CONTROL_STATE_NORMAL : CONTROL_STATE_SUPPRESSED);
  }
}

VOID Back(VOID) { ShowGuiPage(CurrentMainPage, MainPageFocusItem); }

}  // namespace

VOID PasswordDialog_Build(VOID) {
  PasswordStateClose(&PasswordDialogState);
  mPasswordItem = NULL;
  DialogTreeFree(&PasswordDialog, &mPasswordBlock, PASSWORD_ROWS, TRUE);
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kPasswordRows, PASSWORD_ROWS, mPasswordProperties, &Block);
  if (Root == NULL) {
    return;
  }
  Root->Item->ItemKind = KIND_PASSWORD_FRAME;
  Root->Active = 1;
  for (UINTN Index = 0; Index < PASSWORD_ROWS; Index++) {
    GUI_NODE *Node = &Block[Index];
    if (IsField(Node)) {
      Node->Item->ItemKind = KIND_PASSWORD_FIELD;
      Node->ValueKind = VALUE_KIND_TEXT_LIMITS;
      Node->Active = 1;
    } else if (Node->NodeType == NODE_TYPE_TEXT || Node->NodeType == NODE_TYPE_BUTTON) {
      Node->Item->ItemKind = KIND_DIALOG_TEXT;
    }
  }
  PasswordDialog = Root;
  mPasswordBlock = Block;
}

VOID PasswordDialog_FreeTree(VOID) {
  PasswordStateClose(&PasswordDialogState);
  mPasswordItem = NULL;
  DialogTreeFree(&PasswordDialog, &mPasswordBlock, PASSWORD_ROWS, FALSE);
}

VOID PasswordDialog_Open(GUI_NODE *Dialog, GUI_NODE_ITEM *Item) {
  if (Dialog == NULL || !(Item != NULL && Item != GUI_NODE_NO_ITEM) || Item->Source != ITEM_SOURCE_ENGINE ||
      Item->Data == NULL) {
    return;
  }
  mPasswordItem = Item;
  PasswordStateOpen(&PasswordDialogState, (const CONTROL_INFO *)Item->Data);
  for (GUI_NODE *Node = Dialog; Node != NULL; Node = GuiNodeNext(Node, Dialog, FALSE)) {
    GuiNodeRaiseDirty(Node, GUI_DIRTY_ALL);
    if (IsField(Node)) {
      BindField(Node, Item);
    }
  }
}

VOID OpenPasswordDialog(GUI_NODE_ITEM *Item) {
  if (PasswordDialog == NULL) {
    return;
  }
  PasswordDialog_Open(PasswordDialog, Item);
  if (PasswordDialogState.Control == NULL) {
    return;
  }
  GUI_NODE *First = GuiNodeFindById(PasswordDialog, PasswordDialogState.PasswordExists ? 8199 : 8208);
  ShowGuiPage(PasswordDialog, First != NULL ? First->Item : NULL);
  ShowCurrentRow(PasswordDialogState.PasswordExists);
}

VOID PasswordDialogReopen(VOID) {
  if (mPasswordItem == NULL) {
    Back();
    return;
  }
  OpenPasswordDialog(mPasswordItem);
}

VOID PasswordDialog_Key(GUI_NODE_ITEM *Item, CHAR16 Char, BOOLEAN Backspace) {
  GUI_NODE *Node = PasswordDialog != NULL ? GuiNodeFindByRecord(Item, PasswordDialog) : NULL;
  if (Node == NULL || !IsField(Node)) {
    return;
  }
  PasswordStateKey(&PasswordDialogState, FieldOf(Node->OwnId), Backspace ? 0 : Char,
                   Backspace ? PASSWORD_KEY_BACKSPACE : 0);
}

VOID PasswordDialog_Wipe(GUI_NODE *Node) { PasswordStateWipe(&PasswordDialogState); }

VOID PasswordDialog_Ok(GUI_NODE_ITEM *Item, VOID *Value) {
  UINT8 Result = PASSWORD_RESULT_NONE;
  EFI_STATUS Status = PasswordStateCheck(&PasswordDialogState, &Result);
  PasswordDialog_Wipe(PasswordDialog);
  if (EFI_ERROR(Status)) {
    // Nothing was stored and no box is shown.
    PasswordStateClose(&PasswordDialogState);
    Back();
    return;
  }
  switch (Result) {
    case PASSWORD_RESULT_DONE:
      PasswordStateClose(&PasswordDialogState);
      RefreshAfterChange();
      Back();
      break;
    case PASSWORD_RESULT_ASK_CLEAR:
      ShowConfirmBox(&MessageTextTable[MESSAGE_CLEAR_OLD_PASSWORD], CONFIRM_STORE_DISK_PASSWORD);
      break;
    case PASSWORD_RESULT_INVALID_CURRENT:
      ShowConfirmBox(&InvalidCurrentEntry, CONFIRM_CLEAR_DISK_PASSWORD);
      break;
    default:
      ShowConfirmBox(&MessageTextTable[MESSAGE_INVALID_PASSWORD], CONFIRM_CLEAR_DISK_PASSWORD);
      break;
  }
}

VOID PasswordDialog_Cancel(GUI_NODE_ITEM *Item, VOID *Value) {
  PasswordStateClose(&PasswordDialogState);
  Back();
}

VOID PasswordDialogClearConfirmed(VOID) {
  PasswordStateClear(&PasswordDialogState);
  PasswordStateClose(&PasswordDialogState);
  RefreshAfterChange();
  Back();
}
