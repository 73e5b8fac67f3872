// The progress box (see Dialogs.h); its percentage text is DialogData's.
#include "engine/hii/HiiStrings.h"
#include "browser/controls/ControlData.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "frontend/dialogs/DialogData.h"
#include "frontend/dialogs/DialogTrees.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/node/GuiNode.h"
#include "frontend/node/NodeKinds.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/app/PointerDevice.h"
#include "gui/compose/Compositor.h"
#include "gui/widget/Widget.h"
#include "protocol/PointerDevice.h"
#include "resources/strings/SetupStrings.h"

GUI_NODE *ProgressBox;
UINT32 ProgressValue;

namespace {

#define PROGRESS_ROWS 7
#define OWN_FRAME 69
#define OWN_TITLE 72
#define OWN_MESSAGE 73
#define OWN_PERCENT 74
#define OWN_BAR 75
#define KIND_PROGRESS_FRAME 0x10120
#define KIND_PROGRESS_VALUE 0x10121
#define STYLE_TEXT 105
#define STYLE_BAR 113
#define VALUE_KIND_PROGRESS 212
#define NAME_BAR 4115
// The pointer device's call that hides (0) and shows (2) its own cursor.
#define POINTER_CURSOR_HIDE 0
#define POINTER_CURSOR_SHOW 2

const LAYOUT_TABLE_ROW kProgressRows[PROGRESS_ROWS] = {
    {NULL, 0, 0, NODE_TYPE_PAGE, 0, OWN_FRAME, 4096},
    {NULL, 0, 0, NODE_TYPE_IMAGE, OWN_FRAME, 70, 4110},
    {NULL, 0, 0, NODE_TYPE_IMAGE, OWN_FRAME, 71, 4111},
    {NULL, STR_PROGRESS_BOX_TITLE, STYLE_TEXT, NODE_TYPE_TEXT, OWN_FRAME, OWN_TITLE, 4112},
    {NULL, STR_PROGRESS_BOX_TEXT, STYLE_TEXT, NODE_TYPE_TEXT, OWN_FRAME, OWN_MESSAGE, 4113},
    {NULL, 0, STYLE_TEXT, NODE_TYPE_TEXT, OWN_FRAME, OWN_PERCENT, 4114},
    {NULL, 0, STYLE_BAR, NODE_TYPE_PROGRESS, OWN_FRAME, OWN_BAR, NAME_BAR},
};

// For a 1024 x 768 screen.
WIDGET_PROPERTY_ROW mProgressProperties[] = {
    DIALOG_PLACE(4096, 0, 0, 1024, 768),
    DIALOG_END_RUN(4096),
    DIALOG_PLACE(4110, 0, 0, 1024, 768),
    WIDGET_PROPERTY(4110, 306, 0xFF000000),
    WIDGET_PROPERTY(4110, 329, 70),
    DIALOG_END_RUN(4110),
    DIALOG_PLACE(4111, 0, 229, 1024, 310),
    WIDGET_PROPERTY(4111, 306, 0xFF2B2C2D),
    DIALOG_END_RUN(4111),
    DIALOG_PLACE(4112, 225, 239, 600, 30),
    WIDGET_PROPERTY(4112, 305, 0xFFFFFFFF),
    WIDGET_PROPERTY(4112, 310, 18),
    DIALOG_END_RUN(4112),
    DIALOG_PLACE(4113, 225, 279, 600, 120),
    WIDGET_PROPERTY(4113, 305, 0xFFFFFFFF),
    WIDGET_PROPERTY(4113, 310, 14),
    DIALOG_END_RUN(4113),
    DIALOG_PLACE(4114, 225, 409, 600, 24),
    WIDGET_PROPERTY(4114, 305, 0xFFFFFFFF),
    WIDGET_PROPERTY(4114, 310, 14),
    DIALOG_END_RUN(4114),
    DIALOG_PLACE(NAME_BAR, 225, 449, 574, 20),
    DIALOG_END_RUN(NAME_BAR),
    {0, 0, {0}},
};

GUI_NODE *mProgressBlock;
MESSAGE_TEXT_RECORD mProgressEntry = {0, STR_PROGRESS_BOX_TITLE, 0, MESSAGE_OWN_HANDLE, STR_PROGRESS_BOX_TEXT, {}};
// The one token the percentage text is kept under, and the dots' count.
EFI_STRING_ID mPercentToken;
UINT8 mDots;

GUI_NODE *ProgressChild(UINT32 OwnId) { return DialogChild(ProgressBox, OwnId); }

VOID CallPointerCursor(UINTN Mode) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  POINTER_DEVICE_PROTOCOL *Pointer = App->PointerDevice != NULL ? App->PointerDevice->Protocol : NULL;
  if (Pointer != NULL && Pointer->SetCursorMode != NULL) {
    Pointer->SetCursorMode(Pointer, Mode);
  }
}

VOID ShowCursorWidget(BOOLEAN Shown) {
  CScreenCompositor *Compositor = CScreenCompositor::Existing();
  if (Compositor != NULL && Compositor->Cursor != NULL) {
    Compositor->Cursor->SetVisible(Shown);
  }
}

// The title and message kept under own strings 125 and 126.
VOID KeepTexts(const CHAR16 *Title, const CHAR16 *Message) {
  HiiSetStringAllLanguages(ResolveHiiHandle(OWN_HII_HANDLE), STR_PROGRESS_BOX_TITLE, Title != NULL ? Title : u"");
  HiiSetStringAllLanguages(ResolveHiiHandle(OWN_HII_HANDLE), STR_PROGRESS_BOX_TEXT, Message != NULL ? Message : u"");
  mProgressEntry.TitleToken = STR_PROGRESS_BOX_TITLE;
  mProgressEntry.TextToken = STR_PROGRESS_BOX_TEXT;
}

VOID RaiseBar(VOID) { GuiNodeRaiseDirty(ProgressChild(OWN_BAR), GUI_DIRTY_ALL); }

// Shows the box for one turn of the modal loop (under the hook).
VOID DrawBox(VOID) {
  ShowGuiPage(ProgressBox, NULL);
  CGuiApplication *App = CGuiApplication::GetInstance();
  App->LeftHeld = 0;
  App->RunModalLoop();
  ModalDialogActive = 0;
}

}  // namespace

VOID BuildProgressBox(VOID) {
  DialogTreeFree(&ProgressBox, &mProgressBlock, PROGRESS_ROWS, TRUE);
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kProgressRows, PROGRESS_ROWS, mProgressProperties, &Block);
  if (Root == NULL) {
    return;
  }
  Root->Item->ItemKind = KIND_PROGRESS_FRAME;
  for (UINTN Index = 0; Index < PROGRESS_ROWS; Index++) {
    GUI_NODE *Node = &Block[Index];
    if (Node->NodeType == NODE_TYPE_TEXT) {
      Node->Item->ItemKind = KIND_DIALOG_TEXT;
    } else if (Node->OwnId == OWN_BAR) {
      Node->Item->ItemKind = KIND_PROGRESS_VALUE;
      Node->Style = STYLE_BAR;
      Node->ValueKind = VALUE_KIND_PROGRESS;
    }
  }
  ProgressBox = Root;
  mProgressBlock = Block;
}

VOID FreeProgressBox(VOID) {
  DialogTreeFree(&ProgressBox, &mProgressBlock, PROGRESS_ROWS, FALSE);
  mPercentToken = 0;
  mDots = 0;
}

VOID ProgressBoxSetTexts(const MESSAGE_TEXT_RECORD *Entry, EFI_STRING_ID PercentToken) {
  if (Entry == NULL || !GuiNodeHasItem(ProgressBox) || ProgressBox->Item->ItemKind != KIND_PROGRESS_FRAME) {
    return;
  }
  const struct {
    UINT32 OwnId;
    EFI_STRING_ID Token;
  } Texts[] = {{OWN_TITLE, Entry->TitleToken}, {OWN_MESSAGE, Entry->TextToken}, {OWN_PERCENT, PercentToken}};
  for (const auto &Text : Texts) {
    DialogSetText(ProgressChild(Text.OwnId), Text.Token);
  }
}

EFI_STATUS GuiProgressBox(INT32 Action, const CHAR16 *Title, const CHAR16 *Message, VOID **Handle, UINTN Percent) {
  switch (Action) {
    case 1:
      ModalDialogActive = 1;
      RaiseBar();
      KeepTexts(Title, Message);
      mDots = 0;
      ProgressBoxSetTexts(&mProgressEntry, 0);
      ProgressValue = (UINT32)(Percent < 100 ? Percent : 100);
      ShowCursorWidget(FALSE);
      CallPointerCursor(POINTER_CURSOR_HIDE);
      DrawBox();
      return EFI_SUCCESS;
    case 2: {
      RaiseBar();
      KeepTexts(Title, Message);
      if (Handle == NULL) {
        return EFI_UNSUPPORTED;
      }
      ModalDialogActive = 1;
      ProgressValue = (UINT32)(Percent < 100 ? Percent : 100);
      CHAR16 Text[PROGRESS_TEXT_SIZE];
      FormatProgressText(Percent, &mDots, Text, PROGRESS_TEXT_SIZE);
      // One token serves every update.
      DialogKeepText(&mPercentToken, Text);
      ProgressBoxSetTexts(&mProgressEntry, mPercentToken);
      DrawBox();
      return EFI_SUCCESS;
    }
    case 3:
      CallPointerCursor(POINTER_CURSOR_SHOW);
      ShowCursorWidget(TRUE);
      ModalDialogActive = 0;
      ShowGuiPage(CurrentMainPage, MainPageFocusItem);
      return EFI_SUCCESS;
    default:
      return EFI_SUCCESS;
  }
}

EFI_STATUS EFIAPI GuiProgressBoxHook(INT32 Action, const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Legend,
                                     UINTN Percent, VOID **Handle, POST_KEY_RECORD *KeyPressed) {
  if (gST == NULL || gST->ConOut == NULL) {
    return EFI_NOT_READY;
  }
  ModalLoopSinglePass = 1;
  EFI_STATUS Status = GuiProgressBox(Action, Title, Message, Handle, Percent);
  ModalLoopSinglePass = 0;
  return Status;
}
