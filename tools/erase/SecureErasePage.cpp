// The SSD Secure Erase page: its tree of 18 layout rows (backgrounds, the
// clock, the title, the column heads, the drive list, the explanation and
// the Exit button) and one row of the list per listed drive, whose port
// button chooses the drive.
//
// The rows' texts (port, model, status, capacity) are kept under tokens
// made once per driver run for each row position, and only their texts set
// at later builds, so the string package does not grow with each session.
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "frontend/dialogs/DialogTrees.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/node/NodeKinds.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/widget/Control.h"
#include "resources/strings/SetupStrings.h"
#include "tools/board/BoardVariableAccess.h"
#include "tools/erase/SecureErase.h"

GUI_NODE *SecureErasePage;

namespace {

#define SCAN_CODE_ESC 0x17
// The root hears the keys the page's controls pass on.
#define KIND_PAGE_KEYS 0x41006
#define STYLE_TEXT 105

enum {
  SE_ROOT, SE_BACKGROUND, SE_TOP_BAND, SE_BOTTOM_BAND, SE_ACCENT, SE_PANEL, SE_CLOCK, SE_TITLE, SE_HEADER,
  SE_HEAD_PORT, SE_HEAD_NAME, SE_HEAD_STATUS, SE_HEAD_CAPACITY, SE_LIST, SE_INFO_ICON, SE_EXPLANATION, SE_EXIT_BAR,
  SE_EXIT, SE_ROWS
};
static_assert(SE_ROWS == 18, "the erase page's layout table");
#define SE_OWN(Row) (1240 + (Row))
#define SE_ID(Row) (0x52400 + (Row))
static_assert(SE_ID(SE_LIST) == SECURE_ERASE_NODE_LIST && SE_ID(SE_EXIT) == SECURE_ERASE_NODE_EXIT, "the page's ids");

// A drive row: its container, the port button and the three texts.
enum { DR_ROW, DR_PORT, DR_MODEL, DR_STATUS, DR_CAPACITY, DR_ROWS };
#define DR_OWN(Row) (1270 + (Row))
#define DR_ID(Row) (0x52420 + (Row))
#define DR_TEXTS 4
static_assert(DR_ID(DR_PORT) == SECURE_ERASE_NODE_PORT && DR_ID(DR_CAPACITY) == SECURE_ERASE_NODE_CAPACITY,
              "the rows' ids");

VOID ExitButton(GUI_NODE_ITEM *Item, VOID *Value) { SecureEraseLeave(); }

VOID DriveButton(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Item == NULL || Item == GUI_NODE_NO_ITEM || Item->Data == NULL) {
    return;
  }
  // The page comes back to the row that was chosen.
  MainPageFocusItem = Item;
  SecureEraseDriveSelected(((LAYOUT_ITEM_DATA *)Item->Data)->ActionId);
}

const LAYOUT_TABLE_ROW kPageRows[SE_ROWS] = {
    {SecureEraseKey, 0, 0, NODE_TYPE_PAGE, 0, SE_OWN(SE_ROOT), SE_ID(SE_ROOT)},
    {NULL, 0, 0, NODE_TYPE_IMAGE, SE_OWN(SE_ROOT), SE_OWN(SE_BACKGROUND), SE_ID(SE_BACKGROUND)},
    {NULL, 0, 0, NODE_TYPE_IMAGE, SE_OWN(SE_ROOT), SE_OWN(SE_TOP_BAND), SE_ID(SE_TOP_BAND)},
    {NULL, 0, 0, NODE_TYPE_IMAGE, SE_OWN(SE_ROOT), SE_OWN(SE_BOTTOM_BAND), SE_ID(SE_BOTTOM_BAND)},
    {NULL, 0, 0, NODE_TYPE_IMAGE, SE_OWN(SE_ROOT), SE_OWN(SE_ACCENT), SE_ID(SE_ACCENT)},
    {NULL, 0, 0, NODE_TYPE_IMAGE, SE_OWN(SE_ROOT), SE_OWN(SE_PANEL), SE_ID(SE_PANEL)},
    {NULL, 0, 0, NODE_TYPE_CLOCK, SE_OWN(SE_ROOT), SE_OWN(SE_CLOCK), SE_ID(SE_CLOCK)},
    {NULL, STR_SECURE_ERASE_TITLE, STYLE_TEXT, NODE_TYPE_TEXT, SE_OWN(SE_ROOT), SE_OWN(SE_TITLE), SE_ID(SE_TITLE)},
    {NULL, 0, 0, NODE_TYPE_PAGE, SE_OWN(SE_ROOT), SE_OWN(SE_HEADER), SE_ID(SE_HEADER)},
    {NULL, STR_SECURE_ERASE_PORT, STYLE_TEXT, NODE_TYPE_TEXT, SE_OWN(SE_HEADER), SE_OWN(SE_HEAD_PORT),
     SE_ID(SE_HEAD_PORT)},
    {NULL, STR_SECURE_ERASE_NAME, STYLE_TEXT, NODE_TYPE_TEXT, SE_OWN(SE_HEADER), SE_OWN(SE_HEAD_NAME),
     SE_ID(SE_HEAD_NAME)},
    {NULL, STR_SECURE_ERASE_STATUS, STYLE_TEXT, NODE_TYPE_TEXT, SE_OWN(SE_HEADER), SE_OWN(SE_HEAD_STATUS),
     SE_ID(SE_HEAD_STATUS)},
    {NULL, STR_SECURE_ERASE_CAPACITY, STYLE_TEXT, NODE_TYPE_TEXT, SE_OWN(SE_HEADER), SE_OWN(SE_HEAD_CAPACITY),
     SE_ID(SE_HEAD_CAPACITY)},
    {NULL, 0, 0, NODE_TYPE_VERTICAL_LIST, SE_OWN(SE_ROOT), SE_OWN(SE_LIST), SE_ID(SE_LIST)},
    {NULL, 0, 0, NODE_TYPE_IMAGE, SE_OWN(SE_ROOT), SE_OWN(SE_INFO_ICON), SE_ID(SE_INFO_ICON)},
    {NULL, STR_SECURE_ERASE_EXPLANATION, STYLE_TEXT, NODE_TYPE_TEXT, SE_OWN(SE_ROOT), SE_OWN(SE_EXPLANATION),
     SE_ID(SE_EXPLANATION)},
    {NULL, 0, 0, NODE_TYPE_PAGE, SE_OWN(SE_ROOT), SE_OWN(SE_EXIT_BAR), SE_ID(SE_EXIT_BAR)},
    {ExitButton, STR_EXIT, STYLE_TEXT, NODE_TYPE_BUTTON, SE_OWN(SE_EXIT_BAR), SE_OWN(SE_EXIT), SE_ID(SE_EXIT)},
};

const LAYOUT_TABLE_ROW kDriveRows[DR_ROWS] = {
    {NULL, 0, 0, NODE_TYPE_GROUP, 0, DR_OWN(DR_ROW), DR_ID(DR_ROW)},
    {DriveButton, 0, STYLE_TEXT, NODE_TYPE_BUTTON, DR_OWN(DR_ROW), DR_OWN(DR_PORT), DR_ID(DR_PORT)},
    {NULL, 0, STYLE_TEXT, NODE_TYPE_TEXT, DR_OWN(DR_ROW), DR_OWN(DR_MODEL), DR_ID(DR_MODEL)},
    {NULL, 0, STYLE_TEXT, NODE_TYPE_TEXT, DR_OWN(DR_ROW), DR_OWN(DR_STATUS), DR_ID(DR_STATUS)},
    {NULL, 0, STYLE_TEXT, NODE_TYPE_TEXT, DR_OWN(DR_ROW), DR_OWN(DR_CAPACITY), DR_ID(DR_CAPACITY)},
};

#define PAGE_COLOUR 0xFF0E131A
#define BAND_COLOUR 0xFF1B2330
#define PANEL_COLOUR 0xFF131922
#define HEADER_COLOUR 0xFF232B38
#define TITLE_COLOUR 0xFFF2B700
#define TEXT_COLOUR 0xFFF2F2F2
#define DIM_TEXT_COLOUR 0xFFB4BAC4
#define FOCUS_COLOUR 0xFF3D6FA8
#define HOVER_COLOUR 0xFF33445A

#define FILL(Id, X, Y, W, H, Colour) DIALOG_PLACE(Id, X, Y, W, H), WIDGET_PROPERTY(Id, 306, Colour), DIALOG_END_RUN(Id)
#define TEXT(Id, X, Y, W, H, Colour, Back, Size)                                                            \
  DIALOG_PLACE(Id, X, Y, W, H), WIDGET_PROPERTY(Id, 305, Colour), WIDGET_PROPERTY(Id, 306, Back),            \
      WIDGET_PROPERTY(Id, 310, Size), DIALOG_END_RUN(Id)
// A button's label: centred (312, 328), or from the left with a margin of
// Left (322), centred in height.
#define BUTTON(Id, X, Y, W, H, Back, Anchor, Left)                                                          \
  DIALOG_PLACE(Id, X, Y, W, H), WIDGET_PROPERTY(Id, 305, TEXT_COLOUR), WIDGET_PROPERTY(Id, 306, Back),       \
      WIDGET_PROPERTY(Id, 336, FOCUS_COLOUR), WIDGET_PROPERTY(Id, 337, HOVER_COLOUR),                        \
      WIDGET_PROPERTY(Id, 338, FOCUS_COLOUR), WIDGET_PROPERTY(Id, 310, 16), WIDGET_PROPERTY(Id, 312, Anchor), \
      WIDGET_PROPERTY(Id, 322, Left), WIDGET_PROPERTY(Id, 328, 1), DIALOG_END_RUN(Id)

// A text of a drive row, its left margin 16 (the column heads are placed
// to match).
#define ROW_TEXT(Id, W)                                                                                     \
  DIALOG_PLACE(Id, 0, 4, W, 40), WIDGET_PROPERTY(Id, 305, TEXT_COLOUR), WIDGET_PROPERTY(Id, 306, PANEL_COLOUR), \
      WIDGET_PROPERTY(Id, 310, 16), WIDGET_PROPERTY(Id, 322, 16), DIALOG_END_RUN(Id)

// For a 1024 x 768 screen; the drive rows' runs are shared by every row,
// whose group lays its items out from the left (the column heads follow).
const WIDGET_PROPERTY_ROW kPageProperties[] = {
    FILL(SE_ID(SE_ROOT), 0, 0, 1024, 768, PAGE_COLOUR),
    FILL(SE_ID(SE_BACKGROUND), 0, 0, 1024, 768, PAGE_COLOUR),
    FILL(SE_ID(SE_TOP_BAND), 0, 0, 1024, 96, BAND_COLOUR),
    FILL(SE_ID(SE_BOTTOM_BAND), 0, 680, 1024, 88, BAND_COLOUR),
    FILL(SE_ID(SE_ACCENT), 40, 92, 944, 3, TITLE_COLOUR),
    FILL(SE_ID(SE_PANEL), 40, 150, 944, 420, PANEL_COLOUR),
    TEXT(SE_ID(SE_CLOCK), 764, 26, 220, 44, TEXT_COLOUR, BAND_COLOUR, 12),
    TEXT(SE_ID(SE_TITLE), 40, 30, 600, 44, TITLE_COLOUR, BAND_COLOUR, 26),
    FILL(SE_ID(SE_HEADER), 40, 110, 944, 36, HEADER_COLOUR),
    TEXT(SE_ID(SE_HEAD_PORT), 12, 0, 208, 36, TITLE_COLOUR, HEADER_COLOUR, 16),
    TEXT(SE_ID(SE_HEAD_NAME), 236, 0, 384, 36, TITLE_COLOUR, HEADER_COLOUR, 16),
    TEXT(SE_ID(SE_HEAD_STATUS), 636, 0, 134, 36, TITLE_COLOUR, HEADER_COLOUR, 16),
    TEXT(SE_ID(SE_HEAD_CAPACITY), 786, 0, 158, 36, TITLE_COLOUR, HEADER_COLOUR, 16),
    FILL(SE_ID(SE_LIST), 40, 154, 944, 412, PANEL_COLOUR),
    FILL(SE_ID(SE_INFO_ICON), 40, 600, 6, 48, TITLE_COLOUR),
    TEXT(SE_ID(SE_EXPLANATION), 60, 596, 900, 56, DIM_TEXT_COLOUR, PAGE_COLOUR, 14),
    FILL(SE_ID(SE_EXIT_BAR), 864, 702, 120, 44, BAND_COLOUR),
    BUTTON(SE_ID(SE_EXIT), 0, 0, 120, 44, HEADER_COLOUR, 1, 0),
    FILL(DR_ID(DR_ROW), 0, 0, 944, 48, PANEL_COLOUR),
    BUTTON(DR_ID(DR_PORT), 0, 4, 220, 40, HEADER_COLOUR, 0, 12),
    ROW_TEXT(DR_ID(DR_MODEL), 400),
    ROW_TEXT(DR_ID(DR_STATUS), 150),
    ROW_TEXT(DR_ID(DR_CAPACITY), 174),
    {0, 0, {0}},
};

GUI_NODE *mPageBlock;
// The page and item the erase page returns to.
GUI_NODE *mReturnPage;
GUI_NODE_ITEM *mReturnItem;
// One block of DR_ROWS nodes per drive row, in list order.
GUI_NODE **mDriveRows;
UINTN mDriveRowCount;
// The texts' tokens of the first rows, kept for the driver's life (a
// board has fewer drives than this); a row past them keeps its tokens in
// its nodes for the session.
#define KEPT_ROWS 32
EFI_STRING_ID mRowTokens[KEPT_ROWS][DR_TEXTS];

// Texts and buttons show their own string (a button runs its row's
// callback).
VOID SetKinds(GUI_NODE *Block, UINTN Count) {
  for (UINTN Index = 0; Index < Count; Index++) {
    if (Block[Index].NodeType == NODE_TYPE_TEXT || Block[Index].NodeType == NODE_TYPE_BUTTON) {
      Block[Index].Item->ItemKind = KIND_DIALOG_TEXT;
    }
  }
}

// The row's texts from its drive: the port label, model, status and
// capacity, each under the row position's own token.
VOID SetRowTexts(UINTN Row, const ERASABLE_DRIVE *Drive) {
  const CHAR16 *Texts[DR_TEXTS] = {Drive->PortLabel, Drive->Model, Drive->Status != NULL ? Drive->Status : u"",
                                   Drive->Capacity};
  GUI_NODE *Block = mDriveRows[Row];
  for (UINTN Column = 0; Column < DR_TEXTS; Column++) {
    GUI_NODE *Node = &Block[DR_PORT + Column];
    UINT16 Kept = ((LAYOUT_ITEM_DATA *)Node->Item->Data)->StringId;
    EFI_STRING_ID *Token = Row < KEPT_ROWS ? &mRowTokens[Row][Column] : &Kept;
    DialogKeepText(Token, Texts[Column]);
    DialogSetText(Node, *Token);
  }
}

// The rows leave the list (their widgets first while they are alive) and
// are freed.
VOID FreeDriveRows(VOID) {
  for (UINTN Row = 0; Row < mDriveRowCount; Row++) {
    GUI_NODE *Block = mDriveRows[Row];
    if (GuiNodeWidget(Block) != NULL) {
      GuiNodeDestroyWidgets(Block);
    }
    if (Block->Parent != NULL) {
      GuiNodeRemoveChild(Block->Parent, Block);
    }
    GuiNodeFreeBlock(Block, DR_ROWS);
  }
  DxeFreePool(mDriveRows);
  mDriveRows = NULL;
  mDriveRowCount = 0;
}

}  // namespace

VOID SecureEraseKey(GUI_NODE_ITEM *Item, VOID *Value) {
  CGuiApplication *App = CGuiApplication::Existing();
  if (App != NULL && App->KeyRecord.Key.Key.ScanCode == SCAN_CODE_ESC) {
    SecureEraseLeave();
  }
}

// The page's nodes (its widgets first while they are alive).
static VOID FreePageTree(VOID) {
  if (SecureErasePage != NULL && GuiNodeWidget(SecureErasePage) != NULL) {
    GuiNodeDestroyWidgets(SecureErasePage);
  }
  FreeDriveRows();
  DialogTreeFree(&SecureErasePage, &mPageBlock, SE_ROWS, FALSE);
}

VOID SecureEraseFreePage(VOID) {
  FreePageTree();
  mReturnPage = NULL;
  mReturnItem = NULL;
  SecureEraseFreeDrives(&SecureEraseDrives);
  SecureEraseSelected = NULL;
}

VOID SecureErasePageBuild(VOID) {
  FreePageTree();
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kPageRows, SE_ROWS, kPageProperties, &Block);
  if (Root == NULL) {
    return;
  }
  SetKinds(Block, SE_ROWS);
  Root->Item->ItemKind = KIND_PAGE_KEYS;
  LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)Root->Item->Data;
  Data->CallbackC = Data->Callback;
  Root->Active = 1;
  mPageBlock = Block;
  SecureErasePage = Root;
}

VOID SecureEraseDriveRows(VOID) {
  if (mPageBlock == NULL) {
    return;
  }
  GUI_NODE *List = &mPageBlock[SE_LIST];
  FreeDriveRows();
  UINTN Count = (UINTN)SecureEraseDrives.Count;
  if (Count == 0) {
    return;
  }
  mDriveRows = (GUI_NODE **)DxeAllocateZeroPool(Count * sizeof(GUI_NODE *));
  if (mDriveRows == NULL) {
    return;
  }
  UINTN Row = 0;
  for (ERASABLE_DRIVE *Drive = SecureEraseDrives.First; Drive != NULL && Row < Count; Drive = Drive->Next, Row++) {
    GUI_NODE *Block = NULL;
    if (GuiNodeBuildTree(kDriveRows, DR_ROWS, kPageProperties, &Block) == NULL) {
      break;  // the drives listed so far keep their rows
    }
    SetKinds(Block, DR_ROWS);
    ((LAYOUT_ITEM_DATA *)Block[DR_PORT].Item->Data)->ActionId = (UINT32)Row;
    mDriveRows[Row] = Block;
    mDriveRowCount = Row + 1;
    SetRowTexts(Row, Drive);
    GuiNodeAppendChild(List, Block);
  }
  if (GuiNodeWidget(List) != NULL) {
    List->DirtyLevel = GUI_DIRTY_REBUILD;
  }
}

VOID SecureEraseOpen(VOID) {
  if (SecureEraseSessionDrives() == EFI_UNSUPPORTED) {
    return;  // RAID mode, or no "Setup": no page
  }
  SecureErasePageBuild();
  SecureEraseDriveRows();
  if (SecureErasePage != NULL && CRootControl::Existing() != NULL) {
    GuiNodeCreateWidgets(SecureErasePage);
    GuiNodeRefreshTree(SecureErasePage, GUI_REFRESH_BIND);
  }
}

VOID SecureEraseShowPage(VOID) {
  if (SecureErasePage == NULL) {
    ShowGuiPage(CurrentMainPage, MainPageFocusItem);
    return;
  }
  if (CurrentMainPage != SecureErasePage) {
    mReturnPage = CurrentMainPage;
    mReturnItem = MainPageFocusItem;
    CurrentMainPage = SecureErasePage;
    MainPageFocusItem = mDriveRowCount != 0 ? mDriveRows[0][DR_PORT].Item : SecureErasePage->Item;
  }
  // An erase run reads its drive's state again.
  UINTN Row = 0;
  for (ERASABLE_DRIVE *Drive = SecureEraseDrives.First; Drive != NULL && Row < mDriveRowCount;
       Drive = Drive->Next, Row++) {
    SetRowTexts(Row, Drive);
  }
  ShowGuiPage(SecureErasePage, MainPageFocusItem);
}

VOID SecureEraseMenuOpen(VOID) {
  if (SecureEraseMenuRefused()) {
    ShowGuiPage(CurrentMainPage, MainPageFocusItem);
    return;
  }
  SecureEraseShowPage();
}

VOID SecureEraseLeave(VOID) {
  CHAR16 *Title = GetHiiString(OWN_HII_HANDLE, STR_SECURE_ERASE_TITLE, NULL);
  UINT8 Answer =
      ShowBoardMessage(Title != NULL ? Title : u"", u"Do you want to leave SSD Secure Erase?", MESSAGE_BOX_YES_NO);
  DxeFreePool(Title);
  if (Answer != 0) {
    SecureEraseShowPage();
    return;
  }
  CurrentMainPage = mReturnPage;
  MainPageFocusItem = mReturnItem;
  ShowGuiPage(CurrentMainPage, MainPageFocusItem);
}
