// The Advanced Mode screen (see AdvancedScreen.h).
#include "frontend/advanced/AdvancedScreen.h"

#include "browser/records/Tables.h"
#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/vars/VariableCache.h"
#include "frontend/advanced/ZiViruvaze.h"
#include "frontend/dialogs/Dialogs.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "frontend/advanced/AdvancedForms.h"
#include "frontend/advanced/ChangeLog.h"
#include "frontend/advanced/SaveReview.h"
#include "frontend/advanced/ScreenRows.h"
#include "frontend/bind/Binding.h"
#include "frontend/frontpage/MainScreens.h"
#include "frontend/board/BoardInfo.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/node/ScreenPalette.h"
#include "frontend/pages/FormPages.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/pages/StringFormat.h"
#include "frontend/setup/SetupSession.h"
#include "gui/anim/TimerService.h"
#include "gui/app/Application.h"
#include "gui/app/PointerDevice.h"
#include "gui/compose/Compositor.h"
#include "gui/controls/TooltipBox.h"
#include "gui/controls/ValueText.h"
#include "gui/widget/Widget.h"
#include "guid/BoardVariables.h"
#include "protocol/BoardVariableAccess.h"
#include "resources/strings/SetupStrings.h"

// ---- Node ids and kinds ----------------------------------------------------------------------------

#define NODE_ID_ROOT 30720
// The list that BuildTabBar fills at run time, which is why no row of kScreenRows names it as a
// parent.
#define NODE_ID_TAB_BAR 30745
#define NODE_ID_TAB 30746
// kScreenRows goes from 28697 to 28699 and leaves this own id to the tabs. BuildTabBar gives the
// same pair of ids to each tab, so one set of properties styles them all.
#define OWN_ID_TAB 28698
#define NODE_ID_FORM_CONTAINER 30748
#define NODE_ID_HW_FRAME 30755
#define NODE_ID_HW_PANEL 30756
#define NODE_ID_HW_HEAD 30757
#define NODE_ID_HW_TITLE 30760
#define NODE_ID_HW_ROW 30761
#define NODE_ID_HW_NAME 30763
#define NODE_ID_HW_VALUE 30765
// The _LAST ids are for an item that has its line alone: the row is 232 wide instead of 116, and
// its texts are 208 wide instead of 104.
#define NODE_ID_HW_ROW_LAST 30762
#define NODE_ID_HW_NAME_LAST 30764
#define NODE_ID_HW_VALUE_LAST 30766
#define NODE_ID_HW_SEPARATOR 30767
#define KIND_OPEN 0x10015
#define KIND_OWN_TEXT 0x10013
#define KIND_TAB_BAR 0x1000F
#define KIND_TOOLTIP 0x10028
#define KIND_HW_FRAME 0x10019
#define HW_REFRESH_PERIOD 2  // ticks of 100 ms

// ---- The layout table ----------------------------------------------------------------------------

static VOID ZiViruvazeButton(GUI_NODE_ITEM *Item, VOID *Value);
// Declared ahead because the rows of kScreenRows hold their addresses, while the bodies come
// further down.
static VOID ShowResizeBarPopup(GUI_NODE_ITEM *Item, VOID *Value);
static VOID OpenLastModifiedButton(GUI_NODE_ITEM *Item, VOID *Value);
static VOID SwitchToJxMode(GUI_NODE_ITEM *Item, VOID *Value);
static VOID ShowHotKeysButton(GUI_NODE_ITEM *Item, VOID *Value);
static VOID ShowFaqWindow(GUI_NODE_ITEM *Item, VOID *Value);


// A row names its parent by own id, with 0 for the root, and each parent stands above its
// children. The separator 28717 is listed three times on purpose: the three images share node id
// 30772 and with it one set of properties.
static const SCREEN_ROW kScreenRows[] = {
    {28672, 0, NODE_TYPE_PAGE, NODE_ID_ROOT, 0, ITEM_KIND_FORM_BODY, NULL},
    {28673, 28672, NODE_TYPE_PAGE, 30721, 0, 0, NULL},
    {28674, 28672, NODE_TYPE_IMAGE, 30722, 0, 0, NULL},
    {28675, 28672, NODE_TYPE_IMAGE, 30723, 0, 0, NULL},
    {28676, 28672, NODE_TYPE_IMAGE, 30724, 0, 0, NULL},
    {28677, 28672, NODE_TYPE_IMAGE, 30725, 0, 0, NULL},
    {28678, 28672, NODE_TYPE_TEXT, 30726, STR_SIGN_ON_VERSION, KIND_OWN_TEXT, NULL},
    {28696, 28672, NODE_TYPE_SETUP_PAGE, 30744, 0, ITEM_KIND_PAGE, NULL},
    {28697, 28696, NODE_TYPE_HORIZONTAL_LIST, NODE_ID_TAB_BAR, 0, KIND_TAB_BAR, NULL},
    {28699, 28696, NODE_TYPE_PAGE, NODE_ID_FORM_CONTAINER, 0, ITEM_KIND_PAGE, NULL},
    {28703, 28696, NODE_TYPE_IMAGE, 30753, 0, 0, NULL},
    {28704, 28696, NODE_TYPE_TEXT, 30754, STR_ROW_HELP, KIND_OWN_TEXT, NULL},
    {28679, 28672, NODE_TYPE_PAGE, 30727, 0, 0, NULL},
    {28680, 28679, NODE_TYPE_PAGE, 30728, 0, 0, NULL},
    {28681, 28680, NODE_TYPE_CLOCK, 30729, 0, KIND_OPEN, OpenDateTimeDialogHandler},
    {28682, 28679, NODE_TYPE_IMAGE, 30730, 0, 0, NULL},
    {28683, 28679, NODE_TYPE_IMAGE, 30731, 0, 0, NULL},
    {28684, 28679, NODE_TYPE_HORIZONTAL_LIST, 30732, 0, 0, NULL},
    {28690, 28684, NODE_TYPE_BUTTON, 30738, STR_LANGUAGE_BUTTON, KIND_TOOLTIP, ShowLanguagePopup},
    {28687, 28684, NODE_TYPE_BUTTON, 30735, STR_ZIVIRUVAZE_BUTTON, KIND_TOOLTIP, ZiViruvazeButton},
    {28691, 28684, NODE_TYPE_BUTTON, 30739, STR_KFAN_BUTTON, KIND_TOOLTIP, KFanButton},
    {28693, 28684, NODE_TYPE_BUTTON, 30741, STR_TUNING_WIZARD_BUTTON, KIND_TOOLTIP, TuningWizardButton},
    {28695, 28684, NODE_TYPE_BUTTON, 30743, STR_RESIZE_BAR_BUTTON, KIND_TOOLTIP, ShowResizeBarPopup},
    {28713, 28672, NODE_TYPE_GROUP, 30768, 0, 0, NULL},
    {28716, 28713, NODE_TYPE_BUTTON, 30771, STR_LAST_MODIFIED_BUTTON, KIND_OPEN, OpenLastModifiedButton},
    {28717, 28713, NODE_TYPE_IMAGE, 30772, 0, 0, NULL},
    {28718, 28713, NODE_TYPE_BUTTON, 30773, STR_JX_MODE_BUTTON, KIND_OPEN, SwitchToJxMode},
    {28717, 28713, NODE_TYPE_IMAGE, 30772, 0, 0, NULL},
    {28685, 28713, NODE_TYPE_BUTTON, 30733, STR_HOT_KEYS_BUTTON, KIND_TOOLTIP, ShowHotKeysButton},
    {28717, 28713, NODE_TYPE_IMAGE, 30772, 0, 0, NULL},
    {28719, 28713, NODE_TYPE_BUTTON, 30774, STR_FAQ_BUTTON, KIND_TOOLTIP, ShowFaqWindow},
    {28705, 28672, NODE_TYPE_PAGE, NODE_ID_HW_FRAME, 0, KIND_HW_FRAME, NULL},
    {28706, 28705, NODE_TYPE_GROUP, NODE_ID_HW_PANEL, 0, 0, NULL},
    {28707, 28706, NODE_TYPE_GROUP, NODE_ID_HW_HEAD, 0, 0, NULL},
    {28708, 28707, NODE_TYPE_IMAGE, 30758, 0, 0, NULL},
    {28709, 28707, NODE_TYPE_TEXT, 30759, STR_HW_MONITOR_TITLE, KIND_OWN_TEXT, NULL},
};
// FreeScreenRows gets the same count as BuildScreenRows, and the size of mScreenProperties1 is
// derived from it too.
#define SCREEN_ROW_COUNT (sizeof(kScreenRows) / sizeof(kScreenRows[0]))
static_assert(SCREEN_ROW_COUNT == 36, "the screen's table has 36 rows");

// ---- Property tables -------------------------------------------------------------------------------

#define P(Id, Property, Value) WIDGET_PROPERTY(Id, Property, Value)
// A row with property 0 closes the rows of one widget; a row with widget id 0 closes the whole
// table.
#define END(Id) P(Id, 0, 0)
// Left, top, width and height. The place counts from the parent: the hardware panel sits at 0, 0
// inside a frame that is itself at 776, 68.
#define RECT(Id, X, Y, W, H) P(Id, 301, X), P(Id, 302, Y), P(Id, 303, W), P(Id, 304, H)


// X is 0 in every use, so the place along the line comes from the parent and only the width
// matters here. The five buttons of the top bar add up to 68 + 108 + 114 + 174 + 84 = 548 of the
// list's 560 pixels, which leaves 12 for a wider caption.
#define BUTTON(Id, X, W)                                                                                   \
  RECT(Id, X, 0, W, 32), P(Id, 305, TEXT_WHITE), P(Id, 314, ACCENT), P(Id, 316, ACCENT), P(Id, 306, BUTTON_BG), \
      P(Id, 336, BUTTON_FOCUS), P(Id, 337, BUTTON_FOCUS), P(Id, 310, 12), END(Id)

// Layout variant 0: the launchers in the top bar, the monitor on the right.
static WIDGET_PROPERTY_ROW mScreenProperties0[] = {
    RECT(NODE_ID_ROOT, 0, 0, 1024, 768), P(NODE_ID_ROOT, 306, SCREEN_BG), END(NODE_ID_ROOT),
    RECT(30721, 0, 0, 1024, 56), P(30721, 306, BAND_BG), END(30721),
    RECT(30722, 16, 14, 6, 28), P(30722, 306, ACCENT), END(30722),
    RECT(30723, 0, 56, 1024, 2), P(30723, 306, ACCENT), END(30723),
    RECT(30724, 0, 708, 1024, 1), P(30724, 306, LINE), END(30724),
    RECT(30725, 764, 72, 1, 628), P(30725, 306, LINE), END(30725),
    RECT(30726, 32, 12, 280, 32), P(30726, 305, TEXT_WHITE), P(30726, 306, BAND_BG), P(30726, 310, 20), END(30726),
    RECT(30744, 16, 68, 736, 636), P(30744, 306, SCREEN_BG), END(30744),
    RECT(NODE_ID_TAB_BAR, 0, 0, 736, 36), P(NODE_ID_TAB_BAR, 306, SCREEN_BG), END(NODE_ID_TAB_BAR),
    RECT(NODE_ID_TAB, 0, 0, 132, 36), P(NODE_ID_TAB, 305, TEXT_DIM), P(NODE_ID_TAB, 314, ACCENT),
    P(NODE_ID_TAB, 316, TEXT_WHITE), P(NODE_ID_TAB, 306, SCREEN_BG), P(NODE_ID_TAB, 336, BUTTON_BG),
    P(NODE_ID_TAB, 337, BUTTON_BG), P(NODE_ID_TAB, 310, 14), END(NODE_ID_TAB),
    RECT(NODE_ID_FORM_CONTAINER, 0, 44, 736, 480), P(NODE_ID_FORM_CONTAINER, 306, PANEL_BG),
    END(NODE_ID_FORM_CONTAINER),
    RECT(30753, 0, 532, 736, 1), P(30753, 306, LINE), END(30753),
    RECT(30754, 8, 540, 720, 88), P(30754, 305, TEXT_DIM), P(30754, 306, SCREEN_BG), P(30754, 310, 14), END(30754),
    RECT(30727, 300, 8, 716, 44), P(30727, 306, BAND_BG), END(30727),
    RECT(30728, 0, 0, 150, 44), P(30728, 306, BAND_BG), END(30728),
    RECT(30729, 0, 0, 150, 44), P(30729, 305, TEXT_WHITE), P(30729, 306, BAND_BG), P(30729, 310, 12), END(30729),
    RECT(30730, 158, 10, 1, 24), P(30730, 306, LINE), END(30730),
    RECT(30731, 160, 42, 0, 0), END(30731),
    RECT(30732, 156, 6, 560, 32), P(30732, 306, BAND_BG), END(30732),
    BUTTON(30738, 0, 68), BUTTON(30735, 0, 108), BUTTON(30739, 0, 114), BUTTON(30741, 0, 174), BUTTON(30743, 0, 84),
    RECT(30768, 500, 718, 516, 40), P(30768, 306, SCREEN_BG), END(30768),
    BUTTON(30771, 0, 128), RECT(30772, 0, 8, 1, 16), P(30772, 306, LINE), END(30772),
    BUTTON(30773, 0, 112), BUTTON(30733, 0, 96), BUTTON(30774, 0, 124),
    RECT(NODE_ID_HW_FRAME, 776, 68, 232, 636), P(NODE_ID_HW_FRAME, 306, PANEL_BG), END(NODE_ID_HW_FRAME),
    RECT(NODE_ID_HW_PANEL, 0, 0, 232, 636), P(NODE_ID_HW_PANEL, 306, PANEL_BG), END(NODE_ID_HW_PANEL),
    RECT(NODE_ID_HW_HEAD, 0, 0, 232, 40), P(NODE_ID_HW_HEAD, 306, BAND_BG), END(NODE_ID_HW_HEAD),
    RECT(30758, 10, 12, 4, 16), P(30758, 306, ACCENT), END(30758),
    RECT(30759, 20, 4, 200, 32), P(30759, 305, TEXT_WHITE), P(30759, 306, BAND_BG), P(30759, 310, 16), END(30759),
    RECT(NODE_ID_HW_TITLE, 12, 4, 208, 26), P(NODE_ID_HW_TITLE, 305, ACCENT), P(NODE_ID_HW_TITLE, 306, PANEL_BG),
    P(NODE_ID_HW_TITLE, 310, 14), END(NODE_ID_HW_TITLE),
    RECT(NODE_ID_HW_ROW, 0, 0, 116, 46), P(NODE_ID_HW_ROW, 306, PANEL_BG), END(NODE_ID_HW_ROW),
    RECT(NODE_ID_HW_ROW_LAST, 0, 0, 232, 46), P(NODE_ID_HW_ROW_LAST, 306, PANEL_BG), END(NODE_ID_HW_ROW_LAST),
    RECT(NODE_ID_HW_NAME, 12, 2, 104, 20), P(NODE_ID_HW_NAME, 305, TEXT_DIM), P(NODE_ID_HW_NAME, 306, PANEL_BG),
    P(NODE_ID_HW_NAME, 310, 12), END(NODE_ID_HW_NAME),
    RECT(NODE_ID_HW_NAME_LAST, 12, 2, 208, 20), P(NODE_ID_HW_NAME_LAST, 305, TEXT_DIM),
    P(NODE_ID_HW_NAME_LAST, 306, PANEL_BG), P(NODE_ID_HW_NAME_LAST, 310, 12), END(NODE_ID_HW_NAME_LAST),
    RECT(NODE_ID_HW_VALUE, 12, 22, 104, 22), P(NODE_ID_HW_VALUE, 305, TEXT_WHITE), P(NODE_ID_HW_VALUE, 306, PANEL_BG),
    P(NODE_ID_HW_VALUE, 310, 14), END(NODE_ID_HW_VALUE),
    RECT(NODE_ID_HW_VALUE_LAST, 12, 22, 208, 22), P(NODE_ID_HW_VALUE_LAST, 305, TEXT_WHITE),
    P(NODE_ID_HW_VALUE_LAST, 306, PANEL_BG), P(NODE_ID_HW_VALUE_LAST, 310, 14), END(NODE_ID_HW_VALUE_LAST),
    RECT(NODE_ID_HW_SEPARATOR, 12, 0, 208, 1), P(NODE_ID_HW_SEPARATOR, 306, LINE), END(NODE_ID_HW_SEPARATOR),
    {0, 0, {0}},
};

// Layout variant 1: the same frame without the accent mark and with the
// monitor's head in the accent colour.
static WIDGET_PROPERTY_ROW mScreenProperties1[SCREEN_ROW_COUNT * 12];

// Gives the property table of the current layout variant. Variant 0 is used as it stands; for any
// other value the second table is derived from the first on first use and then kept.
static const WIDGET_PROPERTY_ROW *ScreenProperties(VOID) {
  if (SetupLayoutVariant == 0) {
    return mScreenProperties0;
  }
  // The array starts as zeros and a copied table begins with NODE_ID_ROOT, so a first id of 0
  // means the copy has not been made yet.
  if (mScreenProperties1[0].WidgetId == 0) {
    // The copy includes the closing zero row. It has to come before the changes below, which set
    // values in rows that are already there.
    CopyMem(mScreenProperties1, mScreenProperties0, sizeof(mScreenProperties0));
    // Property values are 16 bytes.
    UINT32 Hidden[4] = {0};
    UINT32 Accent[4] = {ACCENT};
    UINT32 Dark[4] = {SCREEN_BG};
    // Width 0 takes the accent mark away without removing its node, so both variants share
    // kScreenRows.
    SetWidgetPropertyValue(mScreenProperties1, 30722, 303, Hidden);
    // The section heads built by BuildHardwareMonitorPanel carry this id as well, so their bands
    // change colour together with the panel's head.
    SetWidgetPropertyValue(mScreenProperties1, NODE_ID_HW_HEAD, 306, Accent);
    SetWidgetPropertyValue(mScreenProperties1, 30759, 306, Accent);
    // The title's background has just become the accent colour, so its text goes from white to the
    // dark screen colour.
    SetWidgetPropertyValue(mScreenProperties1, 30759, 305, Dark);
  }
  return mScreenProperties1;
}
// ScreenProperties copies the whole first table into the second. The second has room for 36 * 12 =
// 432 rows; a first table grown beyond that would be copied past its end, and this stops the build
// instead.
static_assert(sizeof(mScreenProperties1) >= sizeof(mScreenProperties0), "variant 1 holds variant 0's rows");

// The FAQ window: a sliding window with an image and a page holding an
// image and the advice text, 300 x 100.  The rows and properties are given
// for the Advanced Mode screen's ids and place; another screen's window
// takes them shifted to its own ids (BuildFaqWindow).
#define NODE_ID_FAQ 30775
// The own id of the window's first row, and the base that BuildFaqWindow subtracts when it shifts
// the ids.
#define OWN_ID_FAQ 28720
#define FAQ_X 700
#define FAQ_Y 609
static const SCREEN_ROW kFaqRows[] = {
    {28720, 0, NODE_TYPE_SLIDING_WINDOW, NODE_ID_FAQ, 0, ITEM_KIND_FRAME, NULL},
    {28721, 28720, NODE_TYPE_IMAGE, 30776, 0, 0, NULL},
    {28722, 28720, NODE_TYPE_PAGE, 30777, 0, 0, NULL},
    {28723, 28722, NODE_TYPE_IMAGE, 30778, 0, KIND_OPEN, NULL},
    {28724, 28722, NODE_TYPE_TEXT, 30779, STR_FAQ_TEXT, KIND_OWN_TEXT, NULL},
};
#define FAQ_ROW_COUNT (sizeof(kFaqRows) / sizeof(kFaqRows[0]))
static const WIDGET_PROPERTY_ROW kFaqProperties[] = {
    RECT(NODE_ID_FAQ, FAQ_X, FAQ_Y, 300, 100), P(NODE_ID_FAQ, 306, BAND_BG), END(NODE_ID_FAQ),
    RECT(30776, 0, 0, 4, 100), P(30776, 306, ACCENT), END(30776),
    RECT(30777, 12, 10, 276, 80), P(30777, 306, BAND_BG), END(30777),
    RECT(30778, 0, 4, 24, 24), P(30778, 306, ACCENT), END(30778),
    RECT(30779, 32, 0, 244, 80), P(30779, 305, TEXT_WHITE), P(30779, 306, BAND_BG), P(30779, 310, 14), END(30779),
    {0, 0, {0}},
};
// Counts the closing zero row too, so loops over the real properties must stop one short.
#define FAQ_PROPERTY_ROWS (sizeof(kFaqProperties) / sizeof(kFaqProperties[0]))

// Builds the window from copies of the two tables on the stack, so the constants stay as they are
// for the next caller. Returns NULL when the rows could not be built; otherwise the block is given
// back with FreeFaqWindow.
GUI_NODE *BuildFaqWindow(UINT32 FirstOwnId, UINT32 FirstNodeId, INT32 X, INT32 Y) {
  SCREEN_ROW Rows[FAQ_ROW_COUNT];
  WIDGET_PROPERTY_ROW Properties[FAQ_PROPERTY_ROWS];
  CopyMem(Rows, kFaqRows, sizeof(Rows));
  CopyMem(Properties, kFaqProperties, sizeof(Properties));
  for (SCREEN_ROW &Row : Rows) {
    // Keeps each row's distance from the first one: with FirstOwnId 5000 the image 28723 becomes
    // 5003, and its parent 28722 becomes 5002.
    Row.OwnId = Row.OwnId - OWN_ID_FAQ + FirstOwnId;
    // 0 marks the window itself as the root and must stay 0; shifted, it would name a parent that
    // does not exist.
    Row.ParentId = Row.ParentId != 0 ? Row.ParentId - OWN_ID_FAQ + FirstOwnId : 0;
    Row.NodeId = Row.NodeId - NODE_ID_FAQ + FirstNodeId;
  }
  // The last row is left out. It is the end mark, and shifting its widget id would make it look
  // like one more property.
  for (UINTN Index = 0; Index + 1 < FAQ_PROPERTY_ROWS; Index++) {
    Properties[Index].WidgetId = Properties[Index].WidgetId - NODE_ID_FAQ + FirstNodeId;
  }
  // Property values are 16 bytes.
  INT32 Place[2][4] = {{X}, {Y}};
  // Looks for FirstNodeId, so it works only after the loop above has moved the properties to the
  // new ids.
  SetWidgetPropertyValue(Properties, FirstNodeId, 301, Place[0]);
  SetWidgetPropertyValue(Properties, FirstNodeId, 302, Place[1]);
  GUI_NODE *Block = BuildScreenRows(Rows, FAQ_ROW_COUNT);
  if (Block != NULL) {
    ApplyWidgetProperties(Block, Properties);
  }
  return Block;
}

// The count must be the one the block was built with.
VOID FreeFaqWindow(GUI_NODE *Faq) { FreeScreenRows(Faq, FAQ_ROW_COUNT); }

// ---- Building ------------------------------------------------------------------------------------

static GUI_NODE *mScreenBlock;
// The FAQ window is a block of its own, not part of the screen's tree, so it is built and freed
// separately.
static GUI_NODE *mFaqBlock;
// Table index of the page behind the first tab; 0 stands for none found yet.
static UINT16 mFirstTabPageId;
// The entry of HwMonitorRefreshTable that the next refresh handles.
static UINTN mRefreshIndex;
// The frame widget that already has its timer. It is only compared with, never used to reach the
// widget.
static CWidget *mMonitorTimerWidget;

// Makes a node whose item is described by layout data holding a string id and a handler. Returns
// NULL when either allocation fails; the node is not linked to a parent yet, so the caller must
// append it.
static GUI_NODE *NewLayoutNode(UINT32 Type, UINT32 Id, UINT32 Kind, UINT16 StringId, GUI_ITEM_CALLBACK Handler) {
  LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)DxeAllocateZeroPool(sizeof(LAYOUT_ITEM_DATA));
  GUI_NODE *Node = Data != NULL ? GuiNodeNew(Type, Id, ITEM_SOURCE_LAYOUT, Kind, Data) : NULL;
  if (Node == NULL) {
    DxeFreePool(Data);
    return NULL;
  }
  Data->StringId = StringId;
  Data->CallbackC = Handler;
  Node->Style = DISPLAY_FORMAT_STRING;
  Node->ValueKind = VALUE_KIND_STRING;
  // Only a node with a handler can be activated; plain texts, groups and images pass NULL.
  Node->Active = Handler != NULL ? 1 : 0;
  return Node;
}

// Walks the page table in order and appends a tab for each top-level page, so the table's order is
// the order of the tabs.
static VOID BuildTabBar(GUI_NODE *Bar) {
  UINT16 Menu = 0;
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (!IsLivePage(Page)) {
      continue;
    }
    // The menu page gets no tab itself. Its index becomes the parent that later pages are checked
    // against, so this relies on the menu standing before its children in the table; until it is
    // met, Menu is 0.
    if (Page->FormId == FORM_MENU) {
      Menu = (UINT16)PageId;
      MenuPageId = Menu;
      continue;
    }
    // A tab needs a page directly below the menu or without a parent. Pages flagged as not top
    // level, the form that is never shown and hidden boot flow pages are left out even then.
    if ((Page->ParentPageId != Menu && Page->ParentPageId != 0) || (Page->Flags & PAGE_FLAG_NOT_TOP_LEVEL) != 0 ||
        Page->FormId == FORM_NEVER_SHOWN || IsHiddenBootFlowPage(Page)) {
      continue;
    }
    // The Favorites page has its own handler; every other tab opens its page through OpenTabPage.
    if (AppendTabButton(Bar, Page, NODE_ID_TAB, OWN_ID_TAB,
                        Page->FormId == FORM_FAVORITES ? FavoritesTabHandler : OpenTabPage) == NULL) {
      // A tab that could not be made ends the bar; the tabs appended before it stay usable.
      return;
    }
    // Set only after the append worked, so the recorded page really has a tab.
    if (mFirstTabPageId == 0) {
      mFirstTabPageId = (UINT16)PageId;
    }
  }
}

// The monitor's sections: display number, name and value strings.
struct HW_MONITOR_ITEM {
  UINT32 DisplayNumber;
  UINT16 NameId;
  UINT16 ValueId;
};
// The name and value ids here and in the two lists below must match the pairs in
// HwMonitorRefreshTable, because the refresh finds a value on screen only through its string id.
static const HW_MONITOR_ITEM kCpuItems[] = {
    {0, 211, 212}, {4, 213, 214}, {1, 215, 216}, {3, 217, 218}, {2, 219, 220}};
// A value id is not always the name id plus one: 224 and 225 are names, and their values are 226
// and 227.
static const HW_MONITOR_ITEM kMemoryItems[] = {{7, 222, 223}, {8, 224, 226}, {10, 228, 229}, {9, 225, 227}};
static const HW_MONITOR_ITEM kVoltageItems[] = {{11, 231, 232}, {12, 233, 234}, {13, 235, 236}};
struct HW_MONITOR_SECTION {
  UINT16 TitleId;
  const HW_MONITOR_ITEM *Items;
  UINTN Count;
};
static const HW_MONITOR_SECTION kSections[] = {
    {STR_HW_CPU, kCpuItems, ARRAY_SIZE(kCpuItems)},
    {STR_HW_MEMORY, kMemoryItems, ARRAY_SIZE(kMemoryItems)},
    {STR_HW_VOLTAGE, kVoltageItems, ARRAY_SIZE(kVoltageItems)},
};

// The refresh order: {board status item, name string, value string}.
const HW_MONITOR_REFRESH_ENTRY HwMonitorRefreshTable[HW_MONITOR_REFRESH_COUNT] = {
    {6, 213, 214},  {3, 215, 216},  {5, 217, 218},  {4, 219, 220},  {2, 211, 212},  {9, 222, 223},
    {10, 224, 226}, {11, 225, 227}, {12, 228, 229}, {15, 231, 232}, {14, 233, 234}, {13, 235, 236},
};

// Appends a text of an own string to Parent; FALSE when memory ran out.
static BOOLEAN AppendText(GUI_NODE *Parent, UINT32 Id, UINT16 StringId) {
  GUI_NODE *Text = NewLayoutNode(NODE_TYPE_TEXT, Id, KIND_OWN_TEXT, StringId, NULL);
  // On failure nothing is appended and the parent stays as it was.
  if (Text != NULL) {
    GuiNodeAppendChild(Parent, Text);
  }
  return Text != NULL;
}

// Adds to the panel, for each section, a head with its title and then one row per item, each row
// holding a name and a value text. Running out of memory ends the work, and what was appended up
// to then stays in the panel.
VOID BuildHardwareMonitorPanel(GUI_NODE *Panel) {
  BOOLEAN Previous = FALSE;
  for (const HW_MONITOR_SECTION &Section : kSections) {
    // An empty section gets no head. It also clears Previous, so the section after it starts
    // without a separator.
    if (Section.Count == 0) {
      Previous = FALSE;
      continue;
    }
    // The line goes between two sections, so the first one has none above it.
    if (Previous) {
      GUI_NODE *Separator = NewLayoutNode(NODE_TYPE_IMAGE, NODE_ID_HW_SEPARATOR, 0, 0, NULL);
      if (Separator == NULL) {
        return;
      }
      GuiNodeAppendChild(Panel, Separator);
    }
    GUI_NODE *Head = NewLayoutNode(NODE_TYPE_GROUP, NODE_ID_HW_HEAD, 0, 0, NULL);
    if (Head == NULL) {
      return;
    }
    GuiNodeAppendChild(Panel, Head);
    if (!AppendText(Head, NODE_ID_HW_TITLE, Section.TitleId)) {
      return;
    }
    // The panel flows two items to a line; the last of an odd count has
    // its line alone.
    for (UINTN Index = 0; Index < Section.Count; Index++) {
      // Five CPU items make two full lines, and index 4 stands alone; four memory items fill two
      // lines; of three voltages index 2 stands alone. Two rows of 116 fill the panel's 232, so a
      // lone item takes the wide row.
      BOOLEAN Alone = (Section.Count % 2) == 1 && Index + 1 == Section.Count;
      GUI_NODE *Row = NewLayoutNode(NODE_TYPE_GROUP, Alone ? NODE_ID_HW_ROW_LAST : NODE_ID_HW_ROW, 0, 0, NULL);
      if (Row == NULL) {
        return;
      }
      GuiNodeAppendChild(Panel, Row);
      if (!AppendText(Row, Alone ? NODE_ID_HW_NAME_LAST : NODE_ID_HW_NAME, Section.Items[Index].NameId) ||
          !AppendText(Row, Alone ? NODE_ID_HW_VALUE_LAST : NODE_ID_HW_VALUE, Section.Items[Index].ValueId)) {
        return;
      }
    }
    Previous = TRUE;
  }
  // These nodes were added after the screen's own pass over the tree, so the panel needs a pass of
  // its own to give them places and colours.
  ApplyWidgetProperties(Panel, ScreenProperties());
}

// Builds the node tree first, then fills the parts that depend on the session: the tabs, the FAQ
// window, the monitor's rows and some form pages. No widgets are created here.
VOID BuildAdvancedModeScreen(VOID) {
  CurrentFormPage = NULL;
  PreviousFormPage = NULL;
  // Has to be cleared before BuildTabBar, which records a page only while this is 0.
  mFirstTabPageId = 0;
  mRefreshIndex = 0;
  mMonitorTimerWidget = NULL;
  GUI_NODE *Root = BuildScreenRows(kScreenRows, SCREEN_ROW_COUNT);
  if (Root == NULL) {
    return;
  }
  mScreenBlock = Root;
  ApplyWidgetProperties(Root, ScreenProperties());
  AdvancedModeRoot = Root;
  GUI_NODE *Bar = GuiNodeFindById(Root, NODE_ID_TAB_BAR);
  BuildTabBar(Bar);
  // The tabs did not exist when the root got its properties, so the bar is gone through again.
  ApplyWidgetProperties(Bar, ScreenProperties());
  // Passing the tables' own ids and place makes every shift zero.
  mFaqBlock = BuildFaqWindow(OWN_ID_FAQ, NODE_ID_FAQ, FAQ_X, FAQ_Y);
  BuildHardwareMonitorPanel(GuiNodeFindById(Root, NODE_ID_HW_PANEL));
  static const UINT16 kPrebuilt[] = {FORM_MENU, FORM_ADVANCED_START, 10008, 10009, FORM_FAVORITES,
                                     10012,     10014,               10016, 10017};
  // These forms get their pages now instead of when they are first needed. A form without a main
  // page in this session is skipped.
  for (UINT16 FormId : kPrebuilt) {
    PAGE_INFO *Page = FindMainPageOfForm(FormId);
    if (Page != NULL) {
      // The two numbers bound a range whose end is not included, so this builds a single page.
      BuildFormPages(Page->PageId, (UINT16)(Page->PageId + 1));
    }
  }
  FavoritesDepth = 0;
  PageBackFlag = 0;
}

// Returns the form page behind the first tab, building it if needed; without tabs it searches the
// page table for one that can be built.
GUI_NODE *FirstTabFormPage(VOID) {
  if (mFirstTabPageId == 0) {
    // No page has a tab (a session of one formset below the menu, say): the
    // first page there is.
    for (UINTN PageId = 1; PageId <= TablePageCount() && mFirstTabPageId == 0; PageId++) {
      // The remainder puts page 0 last: with 5 pages the order is 1, 2, 3, 4, 0. An empty table
      // never enters the loop, so there is no division by zero.
      UINT16 Candidate = (UINT16)(PageId % TablePageCount());
      BuildFormPages(Candidate, (UINT16)(Candidate + 1));
      // The node is looked up because building can leave a page without one; such a candidate is
      // passed over.
      if (FindFormPageNode(Candidate) != NULL) {
        mFirstTabPageId = Candidate;
      }
    }
  }
  // BuildTabBar only recorded the index, so the page behind the first tab may not have been built
  // yet.
  BuildFormPages(mFirstTabPageId, (UINT16)(mFirstTabPageId + 1));
  return FindFormPageNode(mFirstTabPageId);
}

// Frees the FAQ window before looking at the screen block, since it is not in the screen's tree
// and would otherwise be left behind when there is no screen. The pointers are cleared, so a
// second call finds no screen and returns early.
VOID FreeAdvancedModeScreen(VOID) {
  FreeFaqWindow(mFaqBlock);
  mFaqBlock = NULL;
  if (mScreenBlock == NULL) {
    return;
  }
  FreeScreenRows(mScreenBlock, SCREEN_ROW_COUNT);
  mScreenBlock = NULL;
  AdvancedModeRoot = NULL;
  mFirstTabPageId = 0;
  // A later screen could get a frame widget at the same address; without this
  // StartHardwareMonitorTimer would take it for the old one and start no timer.
  mMonitorTimerWidget = NULL;
  FreeFormPagesState();
}

// ---- The hardware monitor ------------------------------------------------------------------------

static BOOLEAN PointerHeld(VOID) {
  CGuiApplication *App = CGuiApplication::Existing();
  CPointerDevice *Device = App != NULL ? App->PointerDevice : NULL;
  return Device != NULL && Device->Protocol != NULL && Device->Protocol->IsHeld != NULL &&
         Device->Protocol->IsHeld(Device->Protocol);
}

// Can equal HW_MONITOR_REFRESH_COUNT right after the last entry, because the index goes back to 0
// only in the next refresh.
UINTN HardwareMonitorRefreshIndex(VOID) { return mRefreshIndex; }

// May be called again for the same screen: the timer is added only when the frame has a widget
// other than the remembered one. Before the widgets exist it does nothing, so it must be called
// once they do.
VOID StartHardwareMonitorTimer(VOID) {
  GUI_NODE *Frame = AdvancedModeRoot != NULL ? GuiNodeFindById(AdvancedModeRoot, NODE_ID_HW_FRAME) : NULL;
  CWidget *Widget = GuiNodeWidget(Frame);
  CTimerService *Timers = CTimerService::GetInstance();
  if (Widget == NULL || Widget == mMonitorTimerWidget || Timers == NULL) {
    return;
  }
  mMonitorTimerWidget = Widget;
  // Two ticks of 100 ms make 200 ms. With one entry per period, the table's twelve entries take
  // 2.4 seconds for a full round.
  Timers->AddWidgetTimer(Widget, HW_REFRESH_PERIOD, 0);
}

// Handles one entry per call, so the cost of reading the board is spread out. While the pointer is
// held the call does nothing and the index stays, so the round goes on later from the same entry.
VOID RefreshHardwareMonitor(VOID) {
  if (PointerHeld() || AdvancedModeRoot == NULL) {
    return;
  }
  // The last entry leaves the index at the count. The next call starts over and redraws the whole
  // frame, which brings the strings changed during the round onto the screen, and then goes on
  // with entry 0.
  if (mRefreshIndex >= HW_MONITOR_REFRESH_COUNT) {
    mRefreshIndex = 0;
    GUI_NODE *Frame = GuiNodeFindById(AdvancedModeRoot, NODE_ID_HW_FRAME);
    if (Frame != NULL) {
      GuiNodeMarkDirty(Frame);
      Frame->DirtyLevel = GUI_DIRTY_ALL;
      GuiNodeApplyDirty(Frame);
    }
  }
  const HW_MONITOR_REFRESH_ENTRY *Entry = &HwMonitorRefreshTable[mRefreshIndex];
  CHAR16 *Text = NULL;
  // When the status cannot be read, the old string stays on the screen.
  if (BoardStatusTextCallback != NULL && !EFI_ERROR(BoardStatusTextCallback(Entry->StatusItem, &Text, NULL)) &&
      Text != NULL) {
    // The status text is passed as an argument and not as the format, so a percent sign in it is
    // shown as it is.
    SetHiiStringFormatted(EngineHiiHandle, Entry->ValueId, u"%s", Text);
  }
  // The callback hands over the text, so it is released here after the string has been set.
  DxeFreePool(Text);
  // Moves on after a failure as well, so one unreadable item does not hold up the others.
  mRefreshIndex++;
}

// ---- Tooltips --------------------------------------------------------------------------------------

#define TOOLTIP_WIDTH 115
#define TOOLTIP_HEIGHT 25
#define TOOLTIP_BELOW 32
// The distance below the pointer plus the tooltip's own height: 32 + 25.
#define TOOLTIP_EDGE_HEIGHT 57
// The tooltip's width plus a margin of 10 pixels.
#define TOOLTIP_EDGE_SHIFT 125

// Works out a place for the tooltip from the pointer and the screen size alone, without touching
// any widget. The outputs are always set, but OutX and OutY are of use only when Shown is TRUE.
VOID PlaceTooltip(INT32 X, INT32 Y, INT32 ScreenW, INT32 ScreenH, BOOLEAN MovesAtEdge, INT32 *OutX, INT32 *OutY,
                  BOOLEAN *Shown) {
  // On a 1024 x 768 screen the edge begins at X 909, as 909 + 115 = 1024, or at Y 711, as 711 + 57
  // = 768.
  BOOLEAN AtEdge = X + TOOLTIP_WIDTH >= ScreenW || Y + TOOLTIP_EDGE_HEIGHT >= ScreenH;
  *Shown = TRUE;
  *OutX = X;
  *OutY = Y + TOOLTIP_BELOW;
  // At 1024 pixels the tooltip moves to X 899 and ends at 1014. Its height on the screen still
  // follows the pointer.
  if (AtEdge && MovesAtEdge) {
    *OutX = ScreenW - TOOLTIP_EDGE_SHIFT;
  } else if (AtEdge) {
    *Shown = FALSE;  // kept where it was, only brought to the front
  }
}

VOID ShowTooltipAt(INT32 X, INT32 Y, INT32 Width, INT32 Height, UINT16 StringId) {
  CScreenCompositor *Compositor = CScreenCompositor::Existing();
  CWidget *Tip = Compositor != NULL ? Compositor->Tooltip : NULL;
  if (Tip == NULL) {
    return;
  }
  Tip->SetX(X);
  Tip->SetY(Y);
  Tip->SetWidth(Width);
  Tip->SetHeight(Height);
  Tip->SetVisible(TRUE);
  CHAR16 *Text = GetHiiString(EngineHiiHandle, StringId, NULL);
  CControl *Control = Tip->GetControl();
  // The cast relies on the compositor's tooltip widget carrying a CTooltipBox.
  if (Control != NULL && Text != NULL) {
    ((CTooltipBox *)Control)->SetText(Text);
  }
  DxeFreePool(Text);
  // HideTooltipOnLeave only sends the widget to the back, so raising it is what makes it appear
  // again.
  Tip->BringToFront();
}

// Returns TRUE when Value carries a leave event, even if there is no tooltip to hide. NULL and an
// enter event give FALSE, which tells the caller to go on and show its tooltip.
BOOLEAN HideTooltipOnLeave(VOID *Value) {
  UINT16 Event = 0;
  if (Value != NULL) {
    // Only the first two bytes of what Value points at are the event.
    CopyMem(&Event, Value, sizeof(Event));
  }
  if (Event == 0) {
    return FALSE;
  }
  CScreenCompositor *Compositor = CScreenCompositor::Existing();
  CWidget *Tip = Compositor != NULL ? Compositor->Tooltip : NULL;
  if (Tip != NULL) {
    Tip->SendToBack();
    Tip->Invalidate();
  }
  return TRUE;
}

// Enter (*Value 0) or leave (1) of a launcher: the compositor's tooltip
// with an own string.
static VOID ButtonTooltip(VOID *Value, UINT16 StringId, BOOLEAN MovesAtEdge) {
  CScreenCompositor *Compositor = CScreenCompositor::Existing();
  CWidget *Tip = Compositor != NULL ? Compositor->Tooltip : NULL;
  // The leave case is finished inside this condition, so everything below deals with an enter
  // event.
  if (Tip == NULL || Value == NULL || HideTooltipOnLeave(Value)) {
    return;
  }
  // Without a cursor the tooltip is placed as if the pointer were in the top left corner.
  INT32 X = Compositor->Cursor != NULL ? Compositor->Cursor->GetScreenX() : 0;
  INT32 Y = Compositor->Cursor != NULL ? Compositor->Cursor->GetScreenY() : 0;
  INT32 NewX, NewY;
  BOOLEAN Place;
  PlaceTooltip(X, Y, (INT32)ScreenWidth, (INT32)ScreenHeight, MovesAtEdge, &NewX, &NewY, &Place);
  if (Place) {
    ShowTooltipAt(NewX, NewY, TOOLTIP_WIDTH, TOOLTIP_HEIGHT, StringId);
  } else {
    Tip->BringToFront();
  }
}

// ---- Handlers ----------------------------------------------------------------------------------------

static VOID ShowHotKeysButton(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Value != NULL) {
    // This button lies at Y 718 on the 768 pixel layout, and 718 + 57 is already past the bottom,
    // so the tooltip is always at the edge there. With FALSE it would not be placed at all.
    ButtonTooltip(Value, STR_HOT_KEYS_TIP, TRUE);
    return;
  }
  GeneralHelpHotKey(NULL, NULL, NULL);
}

static VOID ZiViruvazeButton(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Value != NULL) {
    ButtonTooltip(Value, STR_ZIVIRUVAZE_TIP, FALSE);
    return;
  }
  OpenZiViruvaze(NULL, NULL, NULL);
}

// Acts on a press only; pointer events are ignored and show no tooltip, although the table gives
// this row KIND_TOOLTIP.
VOID KFanButton(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Value == NULL) {
    KFanHotKey(NULL, NULL, NULL);
  }
}

VOID TuningWizardButton(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Value == NULL) {
    TuningWizardHotKey(NULL, NULL, NULL);
  }
}

// Serves any screen that has a FAQ window from BuildFaqWindow. A press shows the window over Page,
// entering the button raises it and leaving the button sends it to the back.
VOID ShowFaqWindowOver(GUI_NODE *Faq, GUI_NODE *Page, GUI_NODE_ITEM *Item, VOID *Value) {
  if (Faq == NULL) {
    return;
  }
  // The widgets are made at the first event of any kind, hovering included. They must exist before
  // the items are bound, and binding comes before the first drawing.
  if (GuiNodeWidget(Faq) == NULL) {
    GuiNodeCreateWidgets(Faq);
    GuiNodeRefreshTree(Faq, GUI_REFRESH_BIND);
    GuiNodeMarkDirty(Faq);
    GuiNodeApplyDirty(Faq);
  }
  CWidget *Window = GuiNodeWidget(Faq);
  if (Window == NULL) {
    return;
  }
  UINT16 Event = 0;
  if (Value != NULL) {
    CopyMem(&Event, Value, sizeof(Event));
  }
  if (Value == NULL) {
    // The page is shown after the window, so the focus ends on the pressed button; the window then
    // has to be raised again to lie over the page.
    ShowGuiPage(Faq, NULL);
    ShowGuiPage(Page, Item);
    Window->SetVisible(TRUE);
    Window->BringToFront();
  } else if (Event == 0) {
    Window->BringToFront();
  } else {
    Window->SendToBack();
  }
}

static VOID ShowFaqWindow(GUI_NODE_ITEM *Item, VOID *Value) { ShowFaqWindowOver(mFaqBlock, AdvancedModeRoot, Item, Value); }

static VOID OpenLastModifiedButton(GUI_NODE_ITEM *Item, VOID *Value) { OpenLastModified(); }

static VOID SwitchToJxMode(GUI_NODE_ITEM *Item, VOID *Value) {
  // Remembered before the dashboard takes over, so that ToggleScreenMode can put the focus back on
  // the way out.
  SavedModeItem = MainPageFocusItem;
  EnterDashboard();
}

// Switches between the two main screens. When anything else is shown, such as a popup, it does
// nothing.
VOID ToggleScreenMode(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  if (ShownPage != NULL && ShownPage == AdvancedModeRoot) {
    SwitchToJxMode(NULL, NULL);
  } else if (ShownPage != NULL && ShownPage == Dashboard) {
    // Restored before LeaveDashboard, so the focus item is already in place when the Advanced Mode
    // screen comes back.
    MainPageFocusItem = SavedModeItem;
    LeaveDashboard();
  }
}

// ---- Choice popups ------------------------------------------------------------------------------

// The popup's two nodes: a container holding a list box bound to a
// choice list whose second callback fills it (-1) or takes the choice.
#define NODE_ID_POPUP 2
#define NODE_ID_POPUP_LIST 3
// The choice popups: a framed column of 26-pixel rows, 200 wide, as many
// rows as choices up to the list box's ten.
#define POPUP_WIDTH 200
#define POPUP_ROW_HEIGHT 26
#define POPUP_ROWS_MAX 10
#define POPUP_FRAME 3
// The popup has no place here and its height of 40 is provisional: ShowChoicePopup sets both once
// the number of choices and the button's place are known. The list lies 3 pixels inside on every
// side, so it is 200 - 6 = 194 wide and the popup's colour shows around it as a frame.
static WIDGET_PROPERTY_ROW mPopupProperties[] = {
    WIDGET_PROPERTY(NODE_ID_POPUP, 303, POPUP_WIDTH),          WIDGET_PROPERTY(NODE_ID_POPUP, 304, 40),
    WIDGET_PROPERTY(NODE_ID_POPUP, 306, 0xFFF2B134),           WIDGET_PROPERTY(NODE_ID_POPUP, 0, 0),
    WIDGET_PROPERTY(NODE_ID_POPUP_LIST, 301, POPUP_FRAME),     WIDGET_PROPERTY(NODE_ID_POPUP_LIST, 302, POPUP_FRAME),
    WIDGET_PROPERTY(NODE_ID_POPUP_LIST, 303, POPUP_WIDTH - 2 * POPUP_FRAME),
    WIDGET_PROPERTY(NODE_ID_POPUP_LIST, 304, 40 - 2 * POPUP_FRAME),
    WIDGET_PROPERTY(NODE_ID_POPUP_LIST, 305, 0xFFE6EAF0),      WIDGET_PROPERTY(NODE_ID_POPUP_LIST, 306, 0xFF11161E),
    WIDGET_PROPERTY(NODE_ID_POPUP_LIST, 314, 0xFFF2B134),      WIDGET_PROPERTY(NODE_ID_POPUP_LIST, 336, 0xFF243042),
    WIDGET_PROPERTY(NODE_ID_POPUP_LIST, 310, 14),              WIDGET_PROPERTY(NODE_ID_POPUP_LIST, 0, 0),
    {0, 0, {0}},
};
#define KIND_CHOICE_LIST 0x1002A
#define POPUP_BELOW 3

// The one open choice popup, or NULL. ShowChoicePopup closes the old one before it makes another.
static GUI_NODE *mPopup;

// Clears the pointer and the count along with the texts, so that refilling the list or closing the
// popup later does not free them twice.
static VOID FreeChoiceTexts(LAYOUT_LIST_DATA *List) {
  FreeTextArray(List->Texts, List->Count);
  List->Texts = NULL;
  List->Count = 0;
}

// The popup goes with the texts its list was filled with.
static VOID FreePopup(VOID) {
  if (mPopup == NULL) {
    return;
  }
  CGuiApplication *App = CGuiApplication::GetInstance();
  // The application holds pointers to the focused and hovered widgets. They must be dropped before
  // the widgets are destroyed, or the next input would reach freed memory.
  App->ClearFocusList();
  App->ForgetHoveredWidget();
  GuiNodeDestroyWidgets(mPopup);
  // The list is found through the tree, so its texts have to be freed before the tree is.
  GUI_NODE *Box = GuiNodeFindById(mPopup, NODE_ID_POPUP_LIST);
  if (Box != NULL && GuiNodeHasItem(Box) && Box->Item->Data != NULL) {
    FreeChoiceTexts((LAYOUT_LIST_DATA *)Box->Item->Data);
  }
  FreePageNodeTree(mPopup);
  mPopup = NULL;
}

// Builds a popup with one list box, shows it and then fits it to its choices below the button.
// Handler both fills the list and takes the choice.
static VOID ShowChoicePopup(GUI_NODE_ITEM *Button, GUI_ITEM_CALLBACK Handler) {
  // The button is on the page shown before the popup (the Advanced Mode
  // screen or the dashboard).
  GUI_NODE *Page = ShownPage;
  // RedrawAfterChoice goes back to this item once the popup has closed.
  MainPageFocusItem = Button;
  FreePopup();
  GUI_NODE *Popup = NewLayoutNode(NODE_TYPE_PAGE, NODE_ID_POPUP, ITEM_KIND_FRAME, 0, NULL);
  LAYOUT_LIST_DATA *List = (LAYOUT_LIST_DATA *)DxeAllocateZeroPool(sizeof(LAYOUT_LIST_DATA));
  // Each allocation is tried only when the one before it worked, so a valid Item means that List
  // and Box are there as well.
  GUI_NODE *Box = List != NULL ? (GUI_NODE *)DxeAllocateZeroPool(sizeof(GUI_NODE)) : NULL;
  GUI_NODE_ITEM *Item = Box != NULL ? GuiNodeNewItem(ITEM_SOURCE_LAYOUT, KIND_CHOICE_LIST, List) : NULL;
  if (Popup == NULL || Item == NULL) {
    FreePageNodeTree(Popup);
    DxeFreePool(Box);
    DxeFreePool(List);
    return;
  }
  List->CallbackB = Handler;
  Box->Item = Item;
  Box->NodeType = NODE_TYPE_LIST_BOX;
  Box->Id = NODE_ID_POPUP_LIST;
  Box->OwnId = 1;
  Box->Style = 106;
  Box->ValueKind = 202;
  Box->Active = 1;
  Box->DirtyLevel = GUI_DIRTY_ALL;
  Popup->Active = 1;
  GuiNodeAppendChild(Popup, Box);
  ApplyWidgetProperties(Popup, mPopupProperties);
  // Set before the popup is shown, because the handler closes it through FreePopup, which works on
  // this pointer.
  mPopup = Popup;
  ShowGuiPage(Popup, Item);
  // Looked up in the page noted at the start, since the popup has become the shown page by now.
  GUI_NODE *ButtonNode = Page != NULL ? GuiNodeFindByRecord(Button, Page) : NULL;
  CWidget *Anchor = GuiNodeWidget(ButtonNode);
  CWidget *Widget = GuiNodeWidget(Popup);
  CWidget *ListWidget = GuiNodeWidget(Box);
  if (Anchor != NULL && Widget != NULL && ListWidget != NULL) {
    // The list was filled when it was bound: the frame takes its rows.
    UINT16 Rows = List->Count == 0 ? 1 : List->Count > POPUP_ROWS_MAX ? POPUP_ROWS_MAX : List->Count;
    // Two choices give 2 * 26 + 6 = 58 pixels, and twelve are cut to ten rows, which gives 266. An
    // empty list still gets one row, 32 pixels in all.
    INT32 Height = Rows * POPUP_ROW_HEIGHT + 2 * POPUP_FRAME;
    // Below its button, kept on the screen at the right edge.
    CWidget *Screen = GuiNodeWidget(AdvancedModeRoot);
    INT32 X = Anchor->GetScreenX();
    // On a 1024 pixel screen a button at X 900 would end the popup at 1100, so it moves left to
    // 824.
    if (Screen != NULL && X + POPUP_WIDTH > Screen->GetWidth()) {
      X = Screen->GetWidth() - POPUP_WIDTH;
    }
    Widget->SetX(X);
    Widget->SetY(Anchor->GetScreenY() + Anchor->GetHeight() + POPUP_BELOW);
    Widget->SetHeight(Height);
    ListWidget->SetHeight(Height - 2 * POPUP_FRAME);
  }
}

// After a choice: the main page again, every text redrawn.
static VOID RedrawAfterChoice(VOID) {
  // On the Advanced Mode screen the focus goes to the last used tab if there is one, otherwise to
  // the button that opened the popup.
  GUI_NODE_ITEM *Focus = CurrentMainPage == AdvancedModeRoot && LastTabItem != NULL ? LastTabItem : MainPageFocusItem;
  ShowGuiPage(CurrentMainPage, Focus);
  // A choice can change texts on every main page, so all are marked, but only the current one is
  // redrawn here.
  MarkMainPages();
  if (CurrentMainPage != NULL) {
    GuiNodeApplyDirty(CurrentMainPage);
  }
}

// Serves both requests of the list: -1 fills it with the language names and marks the current one,
// while 0 or more is the index of the chosen language. Other negative values are ignored.
static VOID LanguageListHandler(GUI_NODE_ITEM *Item, VOID *Value) {
  LAYOUT_LIST_DATA *List = Item != NULL ? (LAYOUT_LIST_DATA *)Item->Data : NULL;
  if (List == NULL || Value == NULL) {
    return;
  }
  INT32 Request = 0;
  CopyMem(&Request, Value, sizeof(Request));
  if (Request == -1) {
    FreeChoiceTexts(List);
    // The extra entry keeps the array closed by NULL and its size above zero even without any
    // languages.
    List->Texts = (CHAR16 **)DxeAllocateZeroPool((SupportedLanguageCount + 1) * sizeof(CHAR16 *));
    if (List->Texts == NULL) {
      return;
    }
    for (UINTN Index = 0; Index < SupportedLanguageCount; Index++) {
      const CHAR16 *Name = SupportedLanguageTable[Index].Name;
      // The names are copied because FreeChoiceTexts frees every text, while the originals belong
      // to SupportedLanguageTable.
      List->Texts[Index] = Name != NULL ? StrDuplicate(Name) : NULL;
    }
    List->Count = (UINT16)SupportedLanguageCount;
    UINT16 Current = 0;
    // Current is 0 beforehand, so the first language is selected if the variable leaves it unset.
    GetVariableValue(VARIABLE_INDEX_LANGUAGE, 0, sizeof(Current), &Current, FALSE);
    // A stored index beyond the table, for example 7 with 5 languages, also falls back to the
    // first entry.
    List->Selected = Current < SupportedLanguageCount ? Current : 0;
    return;
  }
  if (Request < 0) {
    return;
  }
  UINT16 Index = (UINT16)Request;
  SetVariableValue(VARIABLE_INDEX_LANGUAGE, 0, sizeof(Index), &Index);
  // Frees List together with the popup, so neither Item nor List may be used after this line. The
  // language is stored first, so the redraw already uses it.
  FreePopup();
  RedrawAfterChoice();
}

VOID ShowLanguagePopup(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Value != NULL) {
    ButtonTooltip(Value, STR_LANGUAGE_TIP, FALSE);
    return;
  }
  ShowChoicePopup(Item, LanguageListHandler);
}

// Finds the cached Setup data and, unless Choice is -1, changes it in place. Store, when given,
// receives the pointer for reading. EFI_NOT_FOUND means that the data could not be reached and
// nothing was changed.
EFI_STATUS ApplyResizeBarChoice(UINTN Choice, UINT8 **Store) {
  BOARD_VARIABLE_ACCESS_PROTOCOL *Access = NULL;
  UINT8 *Setup = NULL;
  UINT64 Size = 0;
  if (EFI_ERROR(gBS->LocateProtocol(&gBoardVariableAccessProtocolGuid, NULL, (VOID **)&Access)) || Access == NULL ||
      EFI_ERROR(Access->GetCachedVariable(u"Setup", &gSetupVariableGuid, &Setup, &Size)) || Setup == NULL ||
      Size <= SETUP_RESIZE_BAR_MODE) {
    return EFI_NOT_FOUND;
  }
  if (Store != NULL) {
    *Store = Setup;
  }
  // -1 is a plain lookup, which ResizeBarListHandler uses to see the current setting.
  if (Choice == (UINTN)-1) {
    return EFI_SUCCESS;
  }
  // Written straight through the pointer from the protocol; nothing in this function stores the
  // variable itself.
  Setup[SETUP_RESIZE_BAR] = (UINT8)Choice;
  // Switching on also sets the mode to 2 and turns on the above 4G setting. Switching off sets the
  // mode to 1 and leaves the above 4G setting as it was.
  if (Choice != 0) {
    Setup[SETUP_RESIZE_BAR_MODE] = 2;
    Setup[SETUP_ABOVE_4G] = 1;
  } else {
    Setup[SETUP_RESIZE_BAR_MODE] = 1;
  }
  return EFI_SUCCESS;
}

// Follows the same requests as LanguageListHandler, with two fixed choices whose index is also the
// value to store: 0 for off, 1 for on.
static VOID ResizeBarListHandler(GUI_NODE_ITEM *Item, VOID *Value) {
  LAYOUT_LIST_DATA *List = Item != NULL ? (LAYOUT_LIST_DATA *)Item->Data : NULL;
  if (List == NULL || Value == NULL) {
    return;
  }
  INT32 Request = 0;
  CopyMem(&Request, Value, sizeof(Request));
  UINT8 *Setup = NULL;
  if (Request == -1) {
    FreeChoiceTexts(List);
    // Without the Setup data the list stays empty, and the popup opens with a single blank row.
    if (EFI_ERROR(ApplyResizeBarChoice((UINTN)-1, &Setup))) {
      return;
    }
    List->Texts = (CHAR16 **)DxeAllocateZeroPool(2 * sizeof(CHAR16 *));
    if (List->Texts != NULL) {
      List->Texts[0] = GetHiiString(EngineHiiHandle, STR_RESIZE_BAR_OFF, NULL);
      List->Texts[1] = GetHiiString(EngineHiiHandle, STR_RESIZE_BAR_ON, NULL);
      List->Count = 2;
      // Any stored value other than 0 selects the second entry.
      List->Selected = Setup[SETUP_RESIZE_BAR] != 0 ? 1 : 0;
    }
    return;
  }
  // When the setting cannot be applied, the popup stays open.
  if (Request < 0 || EFI_ERROR(ApplyResizeBarChoice((UINTN)Request, NULL))) {
    return;
  }
  // List and Item are gone after this, as in LanguageListHandler.
  FreePopup();
  RedrawAfterChoice();
}

static VOID ShowResizeBarPopup(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Value != NULL) {
    ButtonTooltip(Value, STR_RESIZE_BAR_TIP, FALSE);
    return;
  }
  OpenResizeBarPopup(Item);
}

// Button has to be on the page shown at the time of the call, because the popup takes its place
// from the button's widget there.
VOID OpenResizeBarPopup(GUI_NODE_ITEM *Button) { ShowChoicePopup(Button, ResizeBarListHandler); }

VOID FreeAdvancedPopups(VOID) { FreePopup(); }
