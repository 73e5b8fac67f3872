// The front page, the boot-priority bar and the boot-menu list: the three
// small screens built at GUI start.
#include "frontend/frontpage/MainScreens.h"

#include "browser/ui/Popups.h"
#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "frontend/dashboard/Dashboard.h"
#include "frontend/dashboard/DashboardModel.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/frontpage/FrontPageModel.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/setup/SetupEntry.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "resources/strings/SetupStrings.h"
#include "uefi/UefiSpec.h"

#define P(Id, Property, Value) \
  {Id, Property, {(UINT8)(Value), (UINT8)((Value) >> 8), (UINT8)((Value) >> 16), (UINT8)((UINT32)(Value) >> 24)}}
#define PLACE(Id, X, Y, W, H) P(Id, 301, X), P(Id, 302, Y), P(Id, 303, W), P(Id, 304, H)
#define END(Id) P(Id, 0, 0)
// A movable container's items in one row, from Offset, Spacing apart (the
// container lays out nothing without its orientation).
#define STRIP(Id, Offset, Spacing) P(Id, 340, 1), P(Id, 346, Offset), P(Id, 347, Spacing)

#define KIND_TEXT_ROW 0x10030
#define KIND_OPTION_ICON 0x10054
#define KIND_BOOT_ENTRY 0x10073
#define BUTTON_STYLE 105
// Texts and buttons of the layout rows: the display format the binding
// fetches a text for.
#define TEXT_STYLE 105
#define CONTAINER_STYLE 202
// The confirm buttons of the boot bar and the boot-menu list fetch no text:
// their look is a picture of the GUI image file, and the binding would take
// their kinds' low bits for a string token, which names another text of the
// package (0x51 is "Invalid Input Range").
#define FACE_STYLE 0

// ---- Nodes made at run time ------------------------------------------------------------------------

GUI_NODE *NewLayoutButtonNode(UINT32 Id, UINT32 Kind, UINT16 StringId, UINT32 ActionId) {
  LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)DxeAllocateZeroPool(sizeof(LAYOUT_ITEM_DATA));
  GUI_NODE *Node = Data != NULL ? GuiNodeNew(NODE_TYPE_BUTTON, Id, ITEM_SOURCE_LAYOUT, Kind, Data) : NULL;
  if (Node == NULL) {
    DxeFreePool(Data);
    return NULL;
  }
  Data->StringId = StringId;
  Data->ActionId = ActionId;
  Node->Style = BUTTON_STYLE;
  Node->Active = 1;
  return Node;
}

VOID FreeLayoutButtonNodes(GUI_NODE *Parent, BOOLEAN WidgetsAlive) {
  if (Parent == NULL) {
    return;
  }
  for (GUI_NODE *Child = Parent->FirstChild; Child != NULL;) {
    GUI_NODE *Next = Child->NextSibling;
    if (WidgetsAlive) {
      GuiNodeDestroyWidgets(Child);
    }
    // Their own subtrees (a fan row's image and texts) go with them.
    FreePageNodeTree(Child);
    Child = Next;
  }
  Parent->FirstChild = NULL;
}

// The movable containers' handler: the widget event handler keeps the
// dragged order by the container's item kind; the row needs a handler all
// the same, since only an active node reports its drops.
static VOID KeepDraggedOrder(GUI_NODE_ITEM *Item, VOID *Value) {}

// ---- Front page ----------------------------------------------------------------------------------------

enum { FP_ROOT, FP_BACKGROUND, FP_PANELS, FP_NOTICE, FP_START, FP_SETUP, FP_LEAVE, FP_SHELL, FP_BOOT_BAR, FP_BOOT_MENU, FP_ROWS };
static_assert(FP_ROWS == 10 && FP_SETUP == FRONT_PAGE_FIRST_PANEL_ROW, "the front page's rows");
#define FP_OWN(Row) (40 + (Row))
#define FP_ID(Row) (256 + (Row))

static VOID FrontPageOpenSetup(GUI_NODE_ITEM *Item, VOID *Value) { EnterFrontEnd(); }
static VOID FrontPageLeave(GUI_NODE_ITEM *Item, VOID *Value) { CGuiApplication::GetInstance()->LeaveMain = 1; }
static VOID FrontPageShell(GUI_NODE_ITEM *Item, VOID *Value) { LaunchShell(); }
static VOID FrontPageBootBar(GUI_NODE_ITEM *Item, VOID *Value) { ShowGuiPage(BootPriorityBar, NULL); }
static VOID FrontPageBootMenu(GUI_NODE_ITEM *Item, VOID *Value) { ShowGuiPage(BootMenuList, NULL); }

static const LAYOUT_TABLE_ROW kFrontPageRows[FP_ROWS] = {
    {NULL, 0, 0, NODE_TYPE_PAGE, 0, FP_OWN(FP_ROOT), FP_ID(FP_ROOT)},
    {NULL, 0, 0, NODE_TYPE_IMAGE, FP_OWN(FP_ROOT), FP_OWN(FP_BACKGROUND), FP_ID(FP_BACKGROUND)},
    {KeepDraggedOrder, 0, CONTAINER_STYLE, NODE_TYPE_MOVABLE, FP_OWN(FP_ROOT), FP_OWN(FP_PANELS), FP_ID(FP_PANELS)},
    {NULL, STR_FRONT_PAGE_NOTICE, TEXT_STYLE, NODE_TYPE_TEXT, FP_OWN(FP_ROOT), FP_OWN(FP_NOTICE), FP_ID(FP_NOTICE)},
    {NULL, STR_FRONT_PAGE_START, TEXT_STYLE, NODE_TYPE_TEXT, FP_OWN(FP_ROOT), FP_OWN(FP_START), FP_ID(FP_START)},
    {FrontPageOpenSetup, STR_FRONT_PAGE_SETUP, TEXT_STYLE, NODE_TYPE_BUTTON, FP_OWN(FP_PANELS), FP_OWN(FP_SETUP), FP_ID(FP_SETUP)},
    {FrontPageLeave, STR_FRONT_PAGE_LEAVE, TEXT_STYLE, NODE_TYPE_BUTTON, FP_OWN(FP_PANELS), FP_OWN(FP_LEAVE), FP_ID(FP_LEAVE)},
    {FrontPageShell, STR_FRONT_PAGE_SHELL, TEXT_STYLE, NODE_TYPE_BUTTON, FP_OWN(FP_PANELS), FP_OWN(FP_SHELL), FP_ID(FP_SHELL)},
    {FrontPageBootBar, STR_FRONT_PAGE_BOOT_BAR, TEXT_STYLE, NODE_TYPE_BUTTON, FP_OWN(FP_PANELS), FP_OWN(FP_BOOT_BAR),
     FP_ID(FP_BOOT_BAR)},
    {FrontPageBootMenu, STR_FRONT_PAGE_BOOT_MENU, TEXT_STYLE, NODE_TYPE_BUTTON, FP_OWN(FP_PANELS), FP_OWN(FP_BOOT_MENU),
     FP_ID(FP_BOOT_MENU)},
};
static const UINT32 kFrontPageKinds[FP_ROWS] = {0x10037, 0, 0x10031, KIND_TEXT_ROW, KIND_TEXT_ROW,
                                                0x10032, 0x10033, 0x10034, 0x10035, 0x10036};

static WIDGET_PROPERTY_ROW mFrontPageProperties[] = {
    PLACE(FP_ID(FP_ROOT), 0, 0, 1024, 768), P(FP_ID(FP_ROOT), 306, 0xFF0E131A), END(FP_ID(FP_ROOT)),
    PLACE(FP_ID(FP_BACKGROUND), 0, 0, 1024, 768), P(FP_ID(FP_BACKGROUND), 306, 0xFF0E131A), END(FP_ID(FP_BACKGROUND)),
    PLACE(FP_ID(FP_PANELS), 62, 250, 900, 220), P(FP_ID(FP_PANELS), 306, 0xFF0E131A), STRIP(FP_ID(FP_PANELS), 0, 12),
    END(FP_ID(FP_PANELS)),
    PLACE(FP_ID(FP_NOTICE), 62, 700, 900, 30), P(FP_ID(FP_NOTICE), 305, 0xFF9E9E9E), P(FP_ID(FP_NOTICE), 306, 0xFF0E131A),
    END(FP_ID(FP_NOTICE)),
    PLACE(FP_ID(FP_START), 62, 180, 900, 48), P(FP_ID(FP_START), 305, 0xFFF2B700), P(FP_ID(FP_START), 306, 0xFF0E131A),
    P(FP_ID(FP_START), 310, 28), END(FP_ID(FP_START)),
#define PANEL(Row, X)                                                                                                \
  PLACE(FP_ID(Row), X, 0, 170, 220), P(FP_ID(Row), 305, 0xFFFFFFFF), P(FP_ID(Row), 306, 0xFF232B38), END(FP_ID(Row))
    PANEL(FP_SETUP, 0), PANEL(FP_LEAVE, 182), PANEL(FP_SHELL, 364), PANEL(FP_BOOT_BAR, 546), PANEL(FP_BOOT_MENU, 728),
#undef PANEL
    {0, 0, {0}},
};

static GUI_NODE *mFrontPageBlock;

/**
  The front page: its rows as nodes, the panels linked into their container
  in the order FPLayoutOrder keeps (the table order when it is absent or
  does not name each panel once).
**/
VOID BuildFrontPageLayout(VOID) {
  if (EFI_ERROR(ReadFrontPageLayoutOrder())) {
    return;
  }
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kFrontPageRows, FP_ROWS, mFrontPageProperties, &Block);
  if (Root == NULL) {
    return;
  }
  for (UINTN Row = 0; Row < FP_ROWS; Row++) {
    Block[Row].Item->ItemKind = kFrontPageKinds[Row];
    Block[Row].DirtyLevel = GUI_DIRTY_ALL;
  }
  GUI_NODE *Panels = &Block[FP_PANELS];
  for (UINTN Row = FP_SETUP; Row < FP_ROWS; Row++) {
    GuiNodeRemoveChild(Panels, &Block[Row]);
  }
  for (UINTN Position = 0; Position < FrontPagePanelCount; Position++) {
    GuiNodeAppendChild(Panels, &Block[FrontPageLayoutOrder[Position]]);
  }
  Root->Active = 1;
  mFrontPageBlock = Block;
  FrontPage = Root;
}

// ---- Boot-priority bar ----------------------------------------------------------------------------------

enum { BB_ROOT, BB_IMAGE, BB_CONFIRM, BB_TITLE, BB_LIST, BB_ORDER_TEXT, BB_ICONS, BB_ROWS };
#define BB_OWN(Row) (50 + (Row))
#define BB_ID(Row) (65536 + (Row))

static VOID ConfirmBootBar(GUI_NODE_ITEM *Item, VOID *Value) {
  ShowConfirmBox(&MessageTextTable[MESSAGE_SAVE_AND_EXIT], CONFIRM_WRITE_BOOT_ORDER);
}

static const LAYOUT_TABLE_ROW kBootBarRows[BB_ROWS] = {
    {NULL, 0, 0, NODE_TYPE_PAGE, 0, BB_OWN(BB_ROOT), BB_ID(BB_ROOT)},
    {NULL, 0, 0, NODE_TYPE_IMAGE, BB_OWN(BB_ROOT), BB_OWN(BB_IMAGE), BB_ID(BB_IMAGE)},
    {ConfirmBootBar, 0, FACE_STYLE, NODE_TYPE_BUTTON, BB_OWN(BB_ROOT), BB_OWN(BB_CONFIRM), BB_ID(BB_CONFIRM)},
    {NULL, STR_BOOT_BAR_TITLE, TEXT_STYLE, NODE_TYPE_TEXT, BB_OWN(BB_ROOT), BB_OWN(BB_TITLE), BB_ID(BB_TITLE)},
    {NULL, 0, 0, NODE_TYPE_VERTICAL_LIST, BB_OWN(BB_ROOT), BB_OWN(BB_LIST), BB_ID(BB_LIST)},
    {NULL, STR_BOOT_BAR_ORDER, TEXT_STYLE, NODE_TYPE_BUTTON, BB_OWN(BB_LIST), BB_OWN(BB_ORDER_TEXT), BB_ID(BB_ORDER_TEXT)},
    {KeepDraggedOrder, 0, CONTAINER_STYLE, NODE_TYPE_MOVABLE, BB_OWN(BB_LIST), BB_OWN(BB_ICONS), BB_ID(BB_ICONS)},
};
static const UINT32 kBootBarKinds[BB_ROWS] = {0x10050, 0, 0x10051, KIND_TEXT_ROW, 0x10052, KIND_TEXT_ROW, 0x10053};

// The option icons' node ids by device type index.
static const UINT32 kOptionIconIds[8] = {4127, 65547, 65543, 65546, 4130, 65544, 65545, 4128};

static WIDGET_PROPERTY_ROW mBootBarProperties[] = {
    PLACE(BB_ID(BB_ROOT), 0, 0, 1024, 768), P(BB_ID(BB_ROOT), 306, 0xFF0E131A), END(BB_ID(BB_ROOT)),
    PLACE(BB_ID(BB_IMAGE), 0, 0, 1024, 96), P(BB_ID(BB_IMAGE), 306, 0xFF1B2330), END(BB_ID(BB_IMAGE)),
    PLACE(BB_ID(BB_CONFIRM), 824, 680, 160, 44), P(BB_ID(BB_CONFIRM), 305, 0xFFFFFFFF),
    P(BB_ID(BB_CONFIRM), 306, 0xFF3A4656), END(BB_ID(BB_CONFIRM)),
    PLACE(BB_ID(BB_TITLE), 40, 30, 600, 40), P(BB_ID(BB_TITLE), 305, 0xFFF2B700), P(BB_ID(BB_TITLE), 306, 0xFF1B2330),
    P(BB_ID(BB_TITLE), 310, 24), END(BB_ID(BB_TITLE)),
    PLACE(BB_ID(BB_LIST), 40, 140, 944, 300), P(BB_ID(BB_LIST), 306, 0xFF0E131A), END(BB_ID(BB_LIST)),
    PLACE(BB_ID(BB_ORDER_TEXT), 0, 0, 944, 40), P(BB_ID(BB_ORDER_TEXT), 305, 0xFFFFFFFF),
    P(BB_ID(BB_ORDER_TEXT), 306, 0xFF0E131A), END(BB_ID(BB_ORDER_TEXT)),
    PLACE(BB_ID(BB_ICONS), 0, 48, 944, 120), P(BB_ID(BB_ICONS), 306, 0xFF131922), STRIP(BB_ID(BB_ICONS), 5, 12),
    END(BB_ID(BB_ICONS)),
#define ICON(Id) PLACE(Id, 0, 0, 110, 110), P(Id, 305, 0xFFFFFFFF), P(Id, 306, 0xFF232B38), END(Id)
    ICON(4127), ICON(65547), ICON(65543), ICON(65546), ICON(4130), ICON(65544), ICON(65545), ICON(4128),
#undef ICON
    {0, 0, {0}},
};

static GUI_NODE *mBootBarBlock;

/**
  The bar's option icons from NVRAM's BootOrder, one per entry in order,
  each carrying its option number; its size becomes the dashboard's shared
  DashboardBootOrderSize.

  @return EFI_SUCCESS, EFI_NOT_FOUND without BootOrder, EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS FillBootPriorityBar(VOID) {
  GUI_NODE *Icons = mBootBarBlock != NULL ? &mBootBarBlock[BB_ICONS] : NULL;
  if (Icons == NULL) {
    return EFI_NOT_READY;
  }
  FreeLayoutButtonNodes(Icons, TRUE);
  UINTN Size = 0;
  UINT16 *Order = (UINT16 *)GetVariableAlloc(u"BootOrder", &gEfiGlobalVariableGuid, NULL, &Size);
  if (Order == NULL) {
    return EFI_NOT_FOUND;
  }
  DashboardBootOrderSize = Size;
  EFI_STATUS Status = EFI_SUCCESS;
  for (UINTN Index = 0; Index < Size / sizeof(UINT16); Index++) {
    GUI_NODE *Icon = NewLayoutButtonNode(kOptionIconIds[GetBootDeviceTypeIndex(Order[Index]) & 7], KIND_OPTION_ICON,
                                   Order[Index], 0);
    if (Icon == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
      break;
    }
    GuiNodeAppendChild(Icons, Icon);
  }
  DxeFreePool(Order);
  return Status;
}

VOID BuildBootPriorityBar(VOID) {
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kBootBarRows, BB_ROWS, mBootBarProperties, &Block);
  if (Root == NULL) {
    return;
  }
  for (UINTN Row = 0; Row < BB_ROWS; Row++) {
    Block[Row].Item->ItemKind = kBootBarKinds[Row];
  }
  Root->Active = 1;
  mBootBarBlock = Block;
  BootPriorityBar = Root;
  FillBootPriorityBar();
  ApplyWidgetProperties(Root, mBootBarProperties);
}

// ---- Boot-menu list ------------------------------------------------------------------------------------

enum { BM_ROOT, BM_IMAGE, BM_CONFIRM, BM_TITLE, BM_LIST, BM_ROWS };
#define BM_OWN(Row) (57 + (Row))
#define BM_ID(Row) (16 + (Row))
#define BM_ENTRY_ID 23

static VOID ConfirmBootMenu(GUI_NODE_ITEM *Item, VOID *Value) {
  ShowConfirmBox(&MessageTextTable[MESSAGE_SAVE_AND_EXIT], CONFIRM_SAVE_AND_EXIT_FRONT);
}

static const LAYOUT_TABLE_ROW kBootMenuRows[BM_ROWS] = {
    {NULL, 0, 0, NODE_TYPE_PAGE, 0, BM_OWN(BM_ROOT), BM_ID(BM_ROOT)},
    {NULL, 0, 0, NODE_TYPE_IMAGE, BM_OWN(BM_ROOT), BM_OWN(BM_IMAGE), BM_ID(BM_IMAGE)},
    {ConfirmBootMenu, 0, FACE_STYLE, NODE_TYPE_BUTTON, BM_OWN(BM_ROOT), BM_OWN(BM_CONFIRM), BM_ID(BM_CONFIRM)},
    {NULL, STR_BOOT_MENU_LIST_TITLE, TEXT_STYLE, NODE_TYPE_TEXT, BM_OWN(BM_ROOT), BM_OWN(BM_TITLE), BM_ID(BM_TITLE)},
    {NULL, 0, CONTAINER_STYLE, NODE_TYPE_VERTICAL_LIST, BM_OWN(BM_ROOT), BM_OWN(BM_LIST), BM_ID(BM_LIST)},
};
static const UINT32 kBootMenuKinds[BM_ROWS] = {0x10071, 0, 0x10070, KIND_TEXT_ROW, 0x10072};

static WIDGET_PROPERTY_ROW mBootMenuProperties[] = {
    PLACE(BM_ID(BM_ROOT), 0, 0, 1024, 768), P(BM_ID(BM_ROOT), 306, 0xFF0E131A), END(BM_ID(BM_ROOT)),
    PLACE(BM_ID(BM_IMAGE), 0, 0, 1024, 96), P(BM_ID(BM_IMAGE), 306, 0xFF1B2330), END(BM_ID(BM_IMAGE)),
    PLACE(BM_ID(BM_CONFIRM), 824, 680, 160, 44), P(BM_ID(BM_CONFIRM), 305, 0xFFFFFFFF),
    P(BM_ID(BM_CONFIRM), 306, 0xFF3A4656), END(BM_ID(BM_CONFIRM)),
    PLACE(BM_ID(BM_TITLE), 40, 30, 600, 40), P(BM_ID(BM_TITLE), 305, 0xFFF2B700), P(BM_ID(BM_TITLE), 306, 0xFF1B2330),
    P(BM_ID(BM_TITLE), 310, 24), END(BM_ID(BM_TITLE)),
    PLACE(BM_ID(BM_LIST), 40, 130, 944, 520), P(BM_ID(BM_LIST), 306, 0xFF131922), END(BM_ID(BM_LIST)),
    PLACE(BM_ENTRY_ID, 0, 0, 944, 44), P(BM_ENTRY_ID, 305, 0xFFFFFFFF), P(BM_ENTRY_ID, 306, 0xFF232B38),
    END(BM_ENTRY_ID),
    {0, 0, {0}},
};

static GUI_NODE *mBootMenuBlock;

VOID BuildBootMenuList(VOID) {
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kBootMenuRows, BM_ROWS, mBootMenuProperties, &Block);
  if (Root == NULL) {
    return;
  }
  for (UINTN Row = 0; Row < BM_ROWS; Row++) {
    Block[Row].Item->ItemKind = kBootMenuKinds[Row];
  }
  Root->Active = 1;
  mBootMenuBlock = Block;
  BootMenuList = Root;
  // The entries in the boot-manager order, as the boot-now list has them;
  // the list itself is not rebuilt here, since that rebuilds the variable
  // cache, which a session without forms (the flash-update boot) never
  // takes back.
  UINTN Count = CountBootManagerEntries();
  for (UINTN Index = 0; Index < Count; Index++) {
    const CHAR16 *Name = GetBootEntryName(Index, TRUE);
    if (Name == NULL) {
      continue;  // a hidden entry
    }
    EFI_STRING_ID Token = AddStringAllLanguages(EngineHiiHandle, Name);
    GUI_NODE *Entry = NewLayoutButtonNode(BM_ENTRY_ID, KIND_BOOT_ENTRY, Token, (UINT32)Index);
    if (Entry == NULL) {
      break;
    }
    GuiNodeAppendChild(&Block[BM_LIST], Entry);
  }
  ApplyWidgetProperties(&Block[BM_LIST], mBootMenuProperties);
}

// ---- Session end ---------------------------------------------------------------------------------------

VOID FreeMainScreenTrees(VOID) {
  if (mBootBarBlock != NULL) {
    FreeLayoutButtonNodes(&mBootBarBlock[BB_ICONS], FALSE);
    GuiNodeFreeBlock(mBootBarBlock, BB_ROWS);
    mBootBarBlock = NULL;
    BootPriorityBar = NULL;
  }
  if (mBootMenuBlock != NULL) {
    FreeLayoutButtonNodes(&mBootMenuBlock[BM_LIST], FALSE);
    GuiNodeFreeBlock(mBootMenuBlock, BM_ROWS);
    mBootMenuBlock = NULL;
    BootMenuList = NULL;
  }
  if (mFrontPageBlock != NULL) {
    GuiNodeFreeBlock(mFrontPageBlock, FP_ROWS);
    mFrontPageBlock = NULL;
    FrontPage = NULL;
  }
  DxeFreePool(FrontPageLayoutOrder);
  FrontPageLayoutOrder = NULL;
  FrontPagePanelCount = 0;
  FreeDateTimeDialog(FALSE);
  FreeDashboardTree(FALSE);
}
