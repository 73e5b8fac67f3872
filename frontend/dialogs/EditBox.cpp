// The edit box (see Dialogs.h).
#include "engine/hii/HiiStrings.h"
#include "browser/controls/ControlData.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "frontend/dialogs/DialogTrees.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/node/GuiNode.h"
#include "frontend/node/NodeKinds.h"
#include "frontend/setup/SetupSession.h"
#include "engine/core/EngineState.h"
#include "gui/app/Application.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/widget/Control.h"
#include "resources/strings/SetupStrings.h"

GUI_NODE *EditBoxDialog;
CHAR16 *EditBuffer;
UINT32 EditLength;

namespace {

#define EDIT_ROWS 8
#define OWN_FRAME 0x9000
#define OWN_TITLE 0x9004
#define OWN_PROMPT 0x9005
#define OWN_FIELD 0x9006
#define NAME_FIELD 40966
#define KIND_EDIT_TEXT 0x1001F
#define KIND_EDIT_BUTTON 0x10015
#define KIND_EDIT_LABEL 0x10013
#define VALUE_KIND_TEXT_LIMITS 201
#define KEY_ACTION_SELECT 9

const LAYOUT_TABLE_ROW kEditRows[EDIT_ROWS] = {
    {NULL, 0, 0, NODE_TYPE_SLIDING_WINDOW, 0, OWN_FRAME, 40960},
    {NULL, 0, 0, NODE_TYPE_IMAGE, OWN_FRAME, 0x9001, 40961},
    {NULL, 0, 0, NODE_TYPE_IMAGE, OWN_FRAME, 0x9002, 40962},
    {NULL, STR_EDIT_BOX_TITLE, 105, NODE_TYPE_TEXT, OWN_FRAME, OWN_TITLE, 40964},
    {NULL, STR_EDIT_BOX_PROMPT, 105, NODE_TYPE_TEXT, OWN_FRAME, OWN_PROMPT, 40965},
    {EditBoxClose, 0, 0, NODE_TYPE_EDIT, OWN_FRAME, OWN_FIELD, NAME_FIELD},
    {EditBoxOk, STR_OK, 105, NODE_TYPE_BUTTON, OWN_FRAME, 0x9007, 40967},
    {EditBoxClose, STR_CANCEL, 105, NODE_TYPE_BUTTON, OWN_FRAME, 0x9008, 40968},
};

// For a 1024 x 768 screen; the frame is 786 high, as it was designed.
WIDGET_PROPERTY_ROW mEditProperties[] = {
    DIALOG_PLACE(40960, 0, 0, 1024, 786),
    DIALOG_END_RUN(40960),
    DIALOG_PLACE(40961, 0, 0, 1024, 786),
    WIDGET_PROPERTY(40961, 306, 0xFF000000),
    WIDGET_PROPERTY(40961, 329, 70),
    DIALOG_END_RUN(40961),
    DIALOG_PLACE(40962, 0, 229, 1024, 400),
    WIDGET_PROPERTY(40962, 306, 0xFF2B2C2D),
    DIALOG_END_RUN(40962),
    DIALOG_PLACE(40964, 222, 239, 512, 30),
    WIDGET_PROPERTY(40964, 305, 0xFFFFFFFF),
    WIDGET_PROPERTY(40964, 310, 18),
    DIALOG_END_RUN(40964),
    DIALOG_PLACE(40965, 222, 275, 512, 190),
    WIDGET_PROPERTY(40965, 305, 0xFFFFFFFF),
    WIDGET_PROPERTY(40965, 310, 14),
    DIALOG_END_RUN(40965),
    DIALOG_PLACE(40966, 222, 475, 522, 30),
    DIALOG_END_RUN(40966),
    DIALOG_PLACE(40967, 470, 526, 130, 35),
    DIALOG_END_RUN(40967),
    DIALOG_PLACE(40968, 610, 526, 130, 35),
    DIALOG_END_RUN(40968),
    {0, 0, {0}},
};

GUI_NODE *mEditBlock;
// The tokens of the own package that hold the texts shown: the defaults
// "Edit Box" and "Please input.............." stay as they are.
EFI_STRING_ID mTitleToken;
EFI_STRING_ID mPromptToken;

// The text of Token in Handle (Default of the own package without a
// handle) kept under *Shown.
VOID KeepText(EFI_STRING_ID *Shown, EFI_HII_HANDLE Handle, UINT16 Token, EFI_STRING_ID Default) {
  DialogKeepString(Shown, Handle != NULL ? Handle : OWN_HII_HANDLE, Handle != NULL ? Token : Default);
}

VOID SetLabel(UINT32 OwnId, EFI_STRING_ID Token) {
  if (Token != 0) {
    DialogSetText(DialogChild(EditBoxDialog, OwnId), Token);
  }
}

VOID EndEditBox(VOID) {
  if (ModalDialogActive) {
    ModalDialogActive = 0;
    CGuiApplication::GetInstance()->LeaveModal = 1;
  }
  ShowGuiPage(CurrentMainPage, MainPageFocusItem);
}

// The most characters the engine's text field takes.
#define ENGINE_FIELD_MAX_CHARACTERS 255

// Without a graphical screen the engine's popup menu (PostMessageProtocol
// slot 17) asks for the text in one field.
VOID ShowWithoutBox(EFI_HII_HANDLE HiiHandle, UINT16 TitleToken, UINT16 PromptToken, CHAR16 *Buffer,
                    UINT64 Length) {
  if (Length < 2) {
    return;  // no room for a character
  }
  UINT64 Characters = Length - 1;
  if (Characters > ENGINE_FIELD_MAX_CHARACTERS) {
    Characters = ENGINE_FIELD_MAX_CHARACTERS;
  }
  Buffer[Characters] = 0;
  POST_MESSAGE_PROTOCOL *PostMessage = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gPostMessageProtocolGuid, NULL, (VOID **)&PostMessage)) || PostMessage == NULL) {
    return;
  }
  POST_POPUP_MENU_ITEM Field = {};
  Field.PromptToken = PromptToken;
  Field.MaxLength = (UINT8)Characters;
  Field.Buffer = Buffer;
  PostMessage->PopupMenu(HiiHandle != NULL ? HiiHandle : EngineHiiHandle, TitleToken, &Field, 1, NULL);
}

}  // namespace

VOID BuildEditBox(VOID) {
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kEditRows, EDIT_ROWS, mEditProperties, &Block);
  if (Root == NULL) {
    return;
  }
  for (UINTN Index = 0; Index < EDIT_ROWS; Index++) {
    GUI_NODE *Node = &Block[Index];
    LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)Node->Item->Data;
    if (Node->OwnId == OWN_FRAME) {
      Node->Item->ItemKind = ITEM_KIND_FRAME;
      Node->Active = 1;
    } else if (Node->OwnId == OWN_FIELD) {
      Node->Item->ItemKind = KIND_EDIT_TEXT;
      Node->ValueKind = VALUE_KIND_TEXT_LIMITS;
    } else if (Node->NodeType == NODE_TYPE_BUTTON) {
      // These buttons report through their record's third callback.
      Node->Item->ItemKind = KIND_EDIT_BUTTON;
      Data->CallbackC = Data->Callback;
    } else if (Data->StringId != 0) {
      Node->Item->ItemKind = KIND_EDIT_LABEL;
    }
  }
  EditBoxDialog = Root;
  mEditBlock = Block;
}

VOID FreeEditBox(VOID) {
  DialogTreeFree(&EditBoxDialog, &mEditBlock, EDIT_ROWS, FALSE);
  EditBuffer = NULL;
  EditLength = 0;
}

EFI_STATUS ShowGuiEditBox(EFI_HII_HANDLE HiiHandle, UINT16 TitleToken, UINT16 PromptToken, CHAR16 *Buffer,
                          UINT64 Length) {
  if (Buffer == NULL || Length == 0) {
    return EFI_SUCCESS;  // no room for a text
  }
  if (CRootControl::Existing() == NULL) {
    ShowWithoutBox(HiiHandle, TitleToken, PromptToken, Buffer, Length);
    return EFI_SUCCESS;
  }
  if (Length > 0xFFFF) {
    Length = 0xFFFF;
  }
  // The box starts from the caller's text, which must end inside its buffer.
  Buffer[Length - 1] = 0;
  EditLength = (UINT32)Length;
  ModalDialogActive = 1;
  EditBuffer = Buffer;
  DialogTreeFree(&EditBoxDialog, &mEditBlock, EDIT_ROWS, TRUE);
  KeepText(&mTitleToken, HiiHandle, TitleToken, STR_EDIT_BOX_TITLE);
  KeepText(&mPromptToken, HiiHandle, PromptToken, STR_EDIT_BOX_PROMPT);
  BuildEditBox();
  if (EditBoxDialog != NULL) {
    SetLabel(OWN_TITLE, mTitleToken);
    SetLabel(OWN_PROMPT, mPromptToken);
    GUI_NODE *Field = GuiNodeFindById(EditBoxDialog, NAME_FIELD);
    ShowGuiPage(EditBoxDialog, Field != NULL ? Field->Item : NULL);
    CGuiApplication *App = CGuiApplication::GetInstance();
    App->LeftHeld = 0;
    App->RunModalLoop();
  }
  ModalDialogActive = 0;
  // The caller's buffer is its own again: a late report writes nothing.
  EditBuffer = NULL;
  EditLength = 0;
  ShowGuiPage(CurrentMainPage, MainPageFocusItem);
  return EFI_SUCCESS;
}

VOID EditBoxOk(GUI_NODE_ITEM *Item, VOID *Value) {
  GUI_NODE *Field = EditBoxDialog != NULL ? GuiNodeFindById(EditBoxDialog, NAME_FIELD) : NULL;
  if (GuiNodeControl(Field) != NULL) {
    // The field reports its text (into EditBuffer) on the select key.
    GuiNodeControl(Field)->OnKey(KEY_ACTION_SELECT);
  }
  EndEditBox();
}

VOID EditBoxClose(GUI_NODE_ITEM *Item, VOID *Value) { EndEditBox(); }
