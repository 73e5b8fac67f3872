// The KOVO User Profile page's tree and its modal loop (see UserProfile.h):
// 23 layout rows, one of two property tables by the screens' layout
// variant, the two lists' handlers and the page's keys.
#include "engine/rtl/Rtl.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/widget/Control.h"
#include "gui/widget/Widget.h"
#include "resources/strings/SetupStrings.h"
#include "tools/board/ToolListDialog.h"
#include "tools/files/FileHelpers.h"
#include "tools/profile/UserProfile.h"
#include "update/flash/JxFlashPage.h"

namespace {

// Item kind that UserProfileLayoutBuild puts on the root's item after the build, because the row
// table has no column for it.
#define KIND_PAGE_KEYS 0x41006
#define STYLE_TEXT 105
#define STYLE_LIST 106
// Sizes the row table, the place table and the property tables alike, so a new row needs a new
// place and a new count. A table with too few initialisers would still compile and end in zeroed
// entries.
#define PAGE_ROWS 23

// Own and node ids of the page's rows.
#define NODE(Index) (0xB100 + (Index))
// NODE(0) to NODE(22) run in the order of the rows; NODE_FILE_LIST, for example, is NODE(16),
// which is 0xB110.
#define NODE_PAGE NODE(0)
#define NODE_PATH NODE(10)
#define NODE_DRIVES_BOX NODE(13)
#define NODE_FILES_BOX NODE(14)
#define NODE_DRIVE_LIST NODE(15)
#define NODE_FILE_LIST NODE(16)
#define NODE_HELP NODE(17)
#define NODE_EXIT_BOX NODE(21)

// Neither argument carries the key: the scan code and the shift state are read from the
// application's KeyRecord.
VOID OnPageKey(GUI_NODE_ITEM *, VOID *) {
  CGuiApplication *App = CGuiApplication::Existing();
  if (App == NULL) {
    return;
  }
  UserProfileKey(App->KeyRecord.Key.Key.ScanCode, App->KeyRecord.Key.KeyState.KeyShiftState);
}
// Two kinds of call arrive here, told apart by ToolListRequest: -1 asks for the row texts, which
// come from gVolumeList, and another number is handed on as a request of the drive list.
VOID OnDriveList(GUI_NODE_ITEM *Item, VOID *Value) {
  INT32 Request = ToolListRequest(Value);
  if (Request == -1) {
    SetToolListTexts(Item, gVolumeList.UsbLabels, (UINT16)gVolumeList.UsbCount);
  } else {
    UserProfileDriveListRequest((UINT32)Request);
  }
}
// The file list's rows are set by each listing.
VOID OnFileList(GUI_NODE_ITEM *, VOID *Value) { UserProfileFileListRequest((UINT32)ToolListRequest(Value)); }
VOID OnExit(GUI_NODE_ITEM *, VOID *) { UserProfileExitAsk(); }

// Own id and node id get the same value, so the parent column, the places and the lookups share
// one set of numbers.
#define ROW(Callback, Text, Style, Type, Parent, Node) {Callback, Text, Style, Type, Parent, Node, Node}
// Row 0 is the root, with parent 0. Each list box sits at 0, 0 of a box of its own, so moving a
// list means moving its box: the file list appears at 280, 244.
const LAYOUT_TABLE_ROW kPageRows[PAGE_ROWS] = {
    ROW(OnPageKey, 0, 0, NODE_TYPE_PAGE, 0, NODE_PAGE),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, NODE_PAGE, NODE(1)),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, NODE_PAGE, NODE(2)),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, NODE_PAGE, NODE(3)),
    ROW(NULL, STR_PROFILE_EXPLANATION, STYLE_TEXT, NODE_TYPE_TEXT, NODE_PAGE, NODE(4)),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, NODE_PAGE, NODE(5)),
    ROW(NULL, STR_PROFILE_FLASH, STYLE_TEXT, NODE_TYPE_TEXT, NODE_PAGE, NODE(6)),
    ROW(NULL, STR_PROFILE_MODEL_LINE, STYLE_TEXT, NODE_TYPE_TEXT, NODE_PAGE, NODE(7)),
    ROW(NULL, STR_PROFILE_VERSION_LINE, STYLE_TEXT, NODE_TYPE_TEXT, NODE_PAGE, NODE(8)),
    ROW(NULL, STR_PROFILE_DATE_LINE, STYLE_TEXT, NODE_TYPE_TEXT, NODE_PAGE, NODE(9)),
    ROW(NULL, STR_PROFILE_PATH_LINE, STYLE_TEXT, NODE_TYPE_TEXT, NODE_PAGE, NODE_PATH),
    ROW(NULL, STR_PROFILE_DRIVE, STYLE_TEXT, NODE_TYPE_TEXT, NODE_PAGE, NODE(11)),
    ROW(NULL, STR_PROFILE_FOLDER, STYLE_TEXT, NODE_TYPE_TEXT, NODE_PAGE, NODE(12)),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, NODE_PAGE, NODE_DRIVES_BOX),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, NODE_PAGE, NODE_FILES_BOX),
    ROW(OnDriveList, 0, STYLE_LIST, NODE_TYPE_LIST_BOX, NODE_DRIVES_BOX, NODE_DRIVE_LIST),
    ROW(OnFileList, 0, STYLE_LIST, NODE_TYPE_LIST_BOX, NODE_FILES_BOX, NODE_FILE_LIST),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, NODE_PAGE, NODE_HELP),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, NODE_HELP, NODE(18)),
    ROW(NULL, STR_PROFILE_HELP, STYLE_TEXT, NODE_TYPE_TEXT, NODE_HELP, NODE(19)),
    ROW(NULL, STR_PROFILE_KEYS, STYLE_TEXT, NODE_TYPE_TEXT, NODE_HELP, NODE(20)),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, NODE_PAGE, NODE_EXIT_BOX),
    ROW(OnExit, STR_PROFILE_EXIT, STYLE_TEXT, NODE_TYPE_BUTTON, NODE_EXIT_BOX, NODE(22)),
};

// Places within the parent, for the 1024 x 768 screen.
const TOOL_PLACE kPlaces[PAGE_ROWS] = {
    {NODE_PAGE, 0, 0, 1024, 768, TRUE}, {NODE(1), 0, 0, 1024, 4},          {NODE(2), 0, 764, 1024, 4},
    {NODE(3), 0, 4, 4, 760},             {NODE(4), 40, 12, 880, 48},        {NODE(5), 944, 20, 40, 36},
    {NODE(6), 40, 64, 200, 28},          {NODE(7), 40, 96, 440, 24},        {NODE(8), 40, 120, 440, 24},
    {NODE(9), 40, 144, 440, 24},         {NODE_PATH, 40, 186, 944, 24},     {NODE(11), 40, 216, 220, 24},
    {NODE(12), 280, 216, 300, 24},       {NODE_DRIVES_BOX, 40, 244, 220, 330, TRUE},
    {NODE_FILES_BOX, 280, 244, 704, 330, TRUE},                             {NODE_DRIVE_LIST, 0, 0, 220, 330},
    {NODE_FILE_LIST, 0, 0, 704, 330},    {NODE_HELP, 40, 590, 944, 84},     {NODE(18), 0, 2, 24, 24},
    {NODE(19), 30, 0, 200, 28},          {NODE(20), 0, 32, 944, 48},        {NODE_EXIT_BOX, 864, 700, 120, 44},
    {NODE(22), 0, 0, 120, 44},
};

// The two property tables' colours: the layout variant 0 and the others.
struct COLOURS {
  UINT32 Background;
  UINT32 Text;
};
const COLOURS kColours[2] = {{0xFF0F1A24, 0xFFEDEFF2}, {0xFF1C1C1C, 0xFFF2B134}};
// Room for TOOL_PLACE_ROWS property rows per place, plus the zeroed row that ends a table.
WIDGET_PROPERTY_ROW mProperties[2][PAGE_ROWS * TOOL_PLACE_ROWS + 1];

// Variant 0 fills table 0; variants 1 and 3, for example, both fill table 1. The table is written
// again on each call, and the pointer returned stays valid because the storage is static.
const WIDGET_PROPERTY_ROW *PageProperties(UINT8 Variant) {
  UINTN Table = Variant == 0 ? 0 : 1;
  UINTN At = 0;
  for (const TOOL_PLACE &Place : kPlaces) {
    AddToolPlaceRun(mProperties[Table], &At, Place, kColours[Table].Background, kColours[Table].Text);
  }
  // At now stands just past the last row written, so this row becomes the end mark.
  ZeroMem(&mProperties[Table][At], sizeof mProperties[Table][At]);
  return mProperties[Table];
}

// Root of the built tree, NULL while there is no page; PageNode then answers NULL for each id.
GUI_NODE *mPage;
GUI_NODE *mBlock;

GUI_NODE *PageNode(UINT32 Id) { return mPage == NULL ? NULL : Id == NODE_PAGE ? mPage : GuiNodeFindById(mPage, Id); }

// NULL covers three cases: no page, an id that is not found, and a node without an item.
GUI_NODE_ITEM *NodeItem(UINT32 Id) {
  GUI_NODE *Node = PageNode(Id);
  return Node != NULL && GuiNodeHasItem(Node) ? Node->Item : NULL;
}

}  // namespace

// The one place that gives mPage a tree. The layout variant is read here, so a change of variant
// shows only after another build.
VOID UserProfileLayoutBuild(VOID) {
  // The old tree goes first, because PageProperties may rewrite the very table it was built from.
  FreeToolTree(&mPage, &mBlock, PAGE_ROWS);
  mPage = BuildToolTree(kPageRows, PAGE_ROWS, PageProperties(SetupLayoutVariant), &mBlock);
  if (mPage != NULL) {
    mPage->Item->ItemKind = KIND_PAGE_KEYS;
    LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)mPage->Item->Data;
    // Both callback slots of the root now lead to the same handler, which row 0 names as
    // OnPageKey.
    Data->CallbackC = Data->Callback;
  }
}

VOID UserProfileFreePage(VOID) {
  // The shared page and focus pointers are cleared before the nodes are freed, or they would point
  // at freed memory. They are left alone when another page is current.
  if (mPage != NULL && CurrentMainPage == mPage) {
    CurrentMainPage = NULL;
    MainPageFocusItem = NULL;
  }
  FreeToolTree(&mPage, &mBlock, PAGE_ROWS);
  UserProfileFreeListing();
}

VOID UserProfileShowListing(VOID) {
  GUI_NODE *Files = PageNode(NODE_FILE_LIST);
  if (Files == NULL) {
    return;
  }
  SetToolListTexts(Files->Item, UserProfileRows, (UINT16)UserProfileRowCount);
  GuiNodeRaiseDirty(Files, GUI_DIRTY_REBUILD);
  // A list without a widget is not on the screen yet; the texts set above are then enough, and the
  // path line and the focus stay as they are.
  if (GuiNodeWidget(Files) != NULL) {
    UserProfileSetPathText();
    GuiNodeRaiseDirty(PageNode(NODE_PATH), GUI_DIRTY_TEXT);
    ShowGuiPage(mPage, Files->Item);
  }
}

EFI_STATUS RunUserProfilePage(USER_PROFILE_FILE Callback) {
  // Clears away the tree and listing of an earlier run; a normal return from this function leaves
  // them in place.
  UserProfileFreePage();
  UserProfileCallback = Callback;
  // mPage is private to this code, so it is set only if this build reaches UserProfileLayoutBuild.
  EFI_STATUS Status = UserProfilePageBuild();
  CGuiApplication *App = CGuiApplication::Existing();
  if (mPage == NULL || App == NULL || CRootControl::Existing() == NULL) {
    // No page to show: its data goes again.
    UserProfileFreePage();
    // An error of the build is passed on; a build that reported success but left no page becomes
    // EFI_OUT_OF_RESOURCES.
    return mPage == NULL && !EFI_ERROR(Status) ? EFI_OUT_OF_RESOURCES : Status;
  }
  // The caller's page and focus are kept, so the page can be opened from another one and return to
  // the same item.
  GUI_NODE *SavedPage = CurrentMainPage;
  GUI_NODE_ITEM *SavedFocus = MainPageFocusItem;
  CurrentMainPage = mPage;
  MainPageFocusItem = NodeItem(NODE_DRIVE_LIST);
  ShowGuiPage(mPage, MainPageFocusItem);
  // Each message and edit box runs a loop of its own inside this one; the
  // page's loop ends when the user leaves.
  while (!UserProfileLeave) {
    App->RunModalLoop();
  }
  ShowNodeWidget(mPage, FALSE);
  CurrentMainPage = SavedPage;
  MainPageFocusItem = SavedFocus;
  ShowGuiPage(SavedPage, SavedFocus);
  return EFI_SUCCESS;
}
