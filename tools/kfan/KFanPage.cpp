// The K-Fan page and its group dialogs (see KFanPage.h).
#include "tools/kfan/KFanPage.h"

#include "engine/rtl/Rtl.h"
#include "engine/hii/HiiStrings.h"
#include "engine/core/EngineState.h"
#include "frontend/bind/Binding.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/compose/Compositor.h"
#include "gui/controls/FanCurveChart.h"
#include "gui/controls/ImageControl.h"
#include "gui/controls/TooltipBox.h"
#include "gui/widget/Control.h"
#include "gui/widget/Widget.h"
#include "protocol/FanCurveTable.h"
#include "protocol/GuiPlatform.h"
#include "resources/strings/SetupStrings.h"
#include "tools/kfan/KFan.h"

// Builds the fan-tuning page from a layout table plus one list button and one chart per present
// channel, and turns clicks on it into calls on KFan.h. KFanOpen reloads the settings and rebuilds
// the tree; KFanShownChart then names the chart the page's handlers work on, and that chart's
// EditMode, Value8 and StartAtZero hold the choice that ApplyShownChart hands to KFanApplyChannel.
// Apply All builds two dialogs and shows one; LeaveDialog applies the shown profile to the checked
// fans and reopens the page. Nodes are freed as whole trees, so pointers into a tree must be
// dropped with it.
GUI_NODE *KFanPageRoot;
GUI_NODE *KFanShownChart;
GUI_NODE *KFanChassisDialog;
GUI_NODE *KFanExtensionDialog;
// Indexed by profile number, so Manual (3) stands before Full Speed (4). kProfileOfButton goes the
// other way, from button order to profile, and there Full Speed comes first; the two arrays must
// not be swapped for one another.
const UINT32 KFanProfileButtonIds[5] = {KFAN_NODE_STANDARD, KFAN_NODE_SILENT, KFAN_NODE_TURBO, KFAN_NODE_MANUAL,
                                        KFAN_NODE_FULL_SPEED};
// Fan id, the node id of the fan's check box, and the lock flag that KFanApplyAllButton rewrites.
// The check ids have to match the image buttons at root + 7, + 10 and + 13 of DIALOG_ROWS (43042
// belongs to a root of 43035); with another id CheckOf finds no control and the fan counts as
// unchecked.
KFAN_GROUP_ROW KFanChassisGroup[3] = {{15, 43042, 0}, {16, 43045, 0}, {17, 43048, 0}};
KFAN_GROUP_ROW KFanExtensionGroup[3] = {{20, 43081, 0}, {21, 43084, 0}, {22, 43087, 0}};

namespace {

#define STYLE_TEXT 105
#define STYLE_TOGGLE 107
#define KIND_BUTTON 0x10015
#define KIND_TEXT 0x10013
#define KIND_POPUP_ROOT 0x1001B
#define KIND_FAN_BUTTON 0x10027
#define KIND_CHART 0x10038
#define KIND_POINT 0x10017
#define KIND_BYTE 0x41003
#define KIND_DIALOG_TEXT 0x10030

// The plot area of KFan.h with the inset on both sides: 495 + 2 x 10 = 515 wide and 246 + 2 x 10 =
// 266 high. The three sizes have to change together, or the points leave their curve.
#define CHART_WIDTH 515
#define CHART_HEIGHT 266
#define CHART_INSET 10
// An odd size with its middle pixel 10 from the edge, the same as CHART_INSET. A point placed at
// plot position X therefore has its centre at X + 10 in the chart, which is exactly where the
// inset plot draws X.
#define POINT_SIZE 21
#define TOOLTIP_WIDTH 115
#define TOOLTIP_HEIGHT 25
#define TOOLTIP_BELOW 32
// The room wanted below the pointer: the tooltip's offset of 32 plus its height of 25.
#define TOOLTIP_ROOM_Y 57

// ---- The page's layout table ------------------------------------------------------------------

#define ROW(Callback, Text, Style, Type, Parent, Own, Node) {Callback, Text, Style, Type, Parent, Own, Node}

// Parent names another row's Own number, 0 for the root, while Node is the id that KFanPageNode
// looks up. In this table a parent stands before its children. Fan buttons and charts have no rows
// here, because their number depends on the channels present; BuildAndShowPage hangs them below
// the fan list and the chart host.
const LAYOUT_TABLE_ROW kPageRows[] = {
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_PAGE, 0, 40960, KFAN_NODE_ROOT),
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_IMAGE, 40960, 40961, 43009),
    // The panel's own id is its own (a second 40961 would make two rows
    // answer for one parent id).
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_IMAGE, 40960, 40962, 43010),
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_IMAGE, 40960, 40963, KFAN_NODE_FRAME_BLURRED),
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_IMAGE, 40960, 40964, KFAN_NODE_FRAME_FOCUSED),
    ROW(NULL, STR_KFAN_TITLE, STYLE_TEXT, NODE_TYPE_TEXT, 40960, 41074, 43128),
    ROW(NULL, STR_KFAN_HOW_TO, STYLE_TEXT, NODE_TYPE_TEXT, 40960, 41075, 43129),
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_PAGE, 40960, 40965, 43013),
    ROW(KFanOptimizeAll, STR_KFAN_OPTIMIZE_ALL, STYLE_TEXT, NODE_TYPE_BUTTON, 40965, 40967, KFAN_NODE_OPTIMIZE_ALL),
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_SEPARATOR, 40965, 40968, 43016),
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_IMAGE, 40960, 40970, 43018),
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_VERTICAL_LIST, 40965, 40966, KFAN_NODE_FAN_LIST),
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_PAGE, 40960, 40971, KFAN_NODE_TOGGLE_FRAME),
    ROW(KFanHeaderToggleChanged, 0, STYLE_TOGGLE, NODE_TYPE_TOGGLE, 40971, 40972, KFAN_NODE_TOGGLE),
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_PAGE, 40960, 40973, KFAN_NODE_CHARTS),
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_PAGE, 40960, 40974, 43022),
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_PAGE, 40974, 40975, 43023),
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_IMAGE, 40975, 40976, KFAN_NODE_PROFILE_IMAGE),
    ROW(KFanProfileButton, STR_KFAN_STANDARD, STYLE_TEXT, NODE_TYPE_BUTTON, 40975, 40977, KFAN_NODE_STANDARD),
    ROW(KFanProfileButton, STR_KFAN_SILENT, STYLE_TEXT, NODE_TYPE_BUTTON, 40975, 40978, KFAN_NODE_SILENT),
    ROW(KFanProfileButton, STR_KFAN_TURBO, STYLE_TEXT, NODE_TYPE_BUTTON, 40975, 40979, KFAN_NODE_TURBO),
    ROW(KFanProfileButton, STR_KFAN_FULL_SPEED, STYLE_TEXT, NODE_TYPE_BUTTON, 40975, 40980, KFAN_NODE_FULL_SPEED),
    ROW(KFanProfileButton, STR_KFAN_MANUAL, STYLE_TEXT, NODE_TYPE_BUTTON, 40975, 40981, KFAN_NODE_MANUAL),
    ROW(KFanFanOffClicked, 0, 0, NODE_TYPE_IMAGE_BUTTON, 40975, 40982, KFAN_NODE_FAN_OFF),
    ROW(NULL, STR_KFAN_FAN_OFF, STYLE_TEXT, NODE_TYPE_TEXT, 40975, 40983, KFAN_NODE_FAN_OFF_LABEL),
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_PAGE, 40974, 40984, 43032),
    ROW(KFanUndo, STR_KFAN_UNDO, STYLE_TEXT, NODE_TYPE_BUTTON, 40984, 40985, KFAN_NODE_UNDO),
    ROW(KFanApplyAllButton, STR_KFAN_APPLY_ALL, STYLE_TEXT, NODE_TYPE_BUTTON, 40984, 40986, KFAN_NODE_APPLY_ALL),
    ROW(KFanApply, STR_KFAN_APPLY, STYLE_TEXT, NODE_TYPE_BUTTON, 40984, 41071, KFAN_NODE_APPLY),
    ROW(KFanExit, STR_EXIT_ESC, STYLE_TEXT, NODE_TYPE_BUTTON, 40984, 41073, KFAN_NODE_EXIT),
};
// Also the number of nodes in the tree's block: the same count goes to GuiNodeBuildTree, SetKinds
// and FreeTree, so it has to come from the table itself.
constexpr UINTN kPageRowCount = sizeof kPageRows / sizeof kPageRows[0];
static_assert(kPageRowCount == 30, "the K-Fan page's layout table");

// The profile of each profile button, in table order.
const UINT32 kProfileOfButton[5] = {KFAN_PROFILE_STANDARD, KFAN_PROFILE_SILENT, KFAN_PROFILE_TURBO,
                                    KFAN_PROFILE_FULL_SPEED, KFAN_PROFILE_MANUAL};

// ---- The dialogs' layout tables -------------------------------------------------------------------

// One dialog: its root at Base, its three rows at Base + 6, + 9, + 12, the
// select-all row at Tail and the button bar at Tail + 3.
#define DIALOG_ROWS(Base, Tail, Title, First, Second, Third)                                               \
  ROW(NULL, 0, 0, NODE_TYPE_PAGE, 0, Base, Base),                                                          \
      ROW(NULL, 0, 0, NODE_TYPE_IMAGE, Base, (Base) + 1, (Base) + 1),                                      \
      ROW(NULL, 0, 0, NODE_TYPE_IMAGE, Base, (Base) + 2, (Base) + 2),                                      \
      ROW(NULL, 0, 0, NODE_TYPE_PAGE, Base, (Base) + 3, (Base) + 3),                                       \
      ROW(NULL, Title, STYLE_TEXT, NODE_TYPE_TEXT, (Base) + 3, (Base) + 4, (Base) + 4),                    \
      ROW(NULL, 0, 0, NODE_TYPE_SEPARATOR, (Base) + 3, (Base) + 5, (Base) + 5),                            \
      ROW(NULL, 0, 0, NODE_TYPE_PAGE, Base, (Base) + 6, (Base) + 6),                                       \
      ROW(KFanGroupItemToggle, 0, 0, NODE_TYPE_IMAGE_BUTTON, (Base) + 6, (Base) + 7, (Base) + 7),          \
      ROW(NULL, First, STYLE_TEXT, NODE_TYPE_TEXT, (Base) + 6, (Base) + 8, (Base) + 8),                    \
      ROW(NULL, 0, 0, NODE_TYPE_PAGE, Base, (Base) + 9, (Base) + 9),                                       \
      ROW(KFanGroupItemToggle, 0, 0, NODE_TYPE_IMAGE_BUTTON, (Base) + 9, (Base) + 10, (Base) + 10),        \
      ROW(NULL, Second, STYLE_TEXT, NODE_TYPE_TEXT, (Base) + 9, (Base) + 11, (Base) + 11),                 \
      ROW(NULL, 0, 0, NODE_TYPE_PAGE, Base, (Base) + 12, (Base) + 12),                                     \
      ROW(KFanGroupItemToggle, 0, 0, NODE_TYPE_IMAGE_BUTTON, (Base) + 12, (Base) + 13, (Base) + 13),       \
      ROW(NULL, Third, STYLE_TEXT, NODE_TYPE_TEXT, (Base) + 12, (Base) + 14, (Base) + 14),                 \
      ROW(NULL, 0, 0, NODE_TYPE_PAGE, Base, Tail, Tail),                                                   \
      ROW(KFanGroupSelectAll, 0, 0, NODE_TYPE_IMAGE_BUTTON, Tail, (Tail) + 1, (Tail) + 1),                 \
      ROW(NULL, STR_KFAN_SELECT_ALL, STYLE_TEXT, NODE_TYPE_TEXT, Tail, (Tail) + 2, (Tail) + 2),            \
      ROW(NULL, 0, 0, NODE_TYPE_PAGE, Base, (Tail) + 3, (Tail) + 3),                                       \
      ROW(KFanGroupApplyOk, STR_OK, STYLE_TEXT, NODE_TYPE_BUTTON, (Tail) + 3, (Tail) + 4, (Tail) + 4),     \
      ROW(KFanGroupApplyCancel, STR_CANCEL, STYLE_TEXT, NODE_TYPE_BUTTON, (Tail) + 3, (Tail) + 5, (Tail) + 5)

// In the dialogs a row's Own number and its node id are the same, so a parent is named by the id
// under which its node is looked up.
const LAYOUT_TABLE_ROW kChassisRows[] = {DIALOG_ROWS(KFAN_NODE_CHASSIS_ROOT, 43068, STR_KFAN_CHASSIS_GROUP,
                                                     STR_KFAN_CHASSIS_1, STR_KFAN_CHASSIS_2, STR_KFAN_HAMP)};
const LAYOUT_TABLE_ROW kExtensionRows[] = {DIALOG_ROWS(KFAN_NODE_EXTENSION_ROOT, 43098, STR_KFAN_EXTENSION_GROUP,
                                                       STR_KFAN_EXTENSION_1, STR_KFAN_EXTENSION_2,
                                                       STR_KFAN_EXTENSION_3)};
// Taken from the chassis table but used for both dialogs, for building, for setting kinds and for
// freeing. The assertion below keeps the extension table at the same size, without which those
// calls would run past its end or stop short.
constexpr UINTN kDialogRowCount = sizeof kChassisRows / sizeof kChassisRows[0];
static_assert(kDialogRowCount == 21 && sizeof kExtensionRows == sizeof kChassisRows, "the group dialogs' tables");

// ---- Property tables ------------------------------------------------------------------------------

const UINT32 kPageColour = 0xFF11161D;
const UINT32 kPanelColour = 0xFF1B2330;
const UINT32 kTextColour = 0xFFF2F2F2;
const UINT32 kTitleColour = 0xFFF2B700;
const UINT32 kButtonColour = 0xFF2A3545;
const UINT32 kFrameColour = 0xFF2E3A4A;
const UINT32 kFrameFocusedColour = 0xFF3D6FA8;
const UINT32 kGrayedTextColour = 0xFF6A7280;
const UINT32 kFocusColour = 0xFF2E7DD7;
const UINT32 kHoverColour = 0xFF33445A;
const UINT32 kChartColour = 0xFF0E1319;

// A node's place (within its parent), its colour (306 for a filled node,
// else the text colour 305) and its font size (0: the control's).
struct KFAN_PLACE {
  UINT32 Node;
  INT16 X, Y;
  UINT16 Width, Height;
  UINT32 Colour;
  // Selects which property Colour is written to; an unfilled node also gets the grayed, focus and
  // hover colours from PutPlace.
  BOOLEAN Filled;
  UINT8 FontSize;
};

// One place for each of the 30 layout rows and a last one shared by the fan-list buttons. The
// array also sizes mPageProperties: 31 x 19 + 1 = 590 rows.
const KFAN_PLACE kPagePlaces[] = {
    {KFAN_NODE_ROOT, 0, 0, 1024, 768, kPageColour, TRUE, 0},
    {43009, 0, 0, 1024, 768, kPageColour, TRUE, 0},
    {43010, 16, 96, 992, 656, kPanelColour, TRUE, 0},
    {KFAN_NODE_FRAME_BLURRED, 24, 116, 168, 412, kFrameColour, TRUE, 0},
    {KFAN_NODE_FRAME_FOCUSED, 24, 116, 168, 412, kFrameFocusedColour, TRUE, 0},
    {43128, 32, 20, 600, 40, kTitleColour, FALSE, 26},
    {43129, 32, 60, 960, 30, kTextColour, FALSE, 13},
    {43013, 28, 120, 160, 404, kPanelColour, TRUE, 0},
    {KFAN_NODE_OPTIMIZE_ALL, 16, 8, 128, 32, kTextColour, FALSE, 16},
    {43016, 8, 48, 144, 2, kTextColour, FALSE, 0},
    {43018, 204, 116, 2, 620, kFrameColour, TRUE, 0},
    {KFAN_NODE_FAN_LIST, 16, 60, 128, 340, kPanelColour, TRUE, 0},
    {KFAN_NODE_TOGGLE_FRAME, 224, 116, 515, 48, kPanelColour, TRUE, 0},
    {KFAN_NODE_TOGGLE, 0, 8, 140, 32, kTextColour, FALSE, 14},
    {KFAN_NODE_CHARTS, 224, 176, CHART_WIDTH, CHART_HEIGHT, kChartColour, TRUE, 0},
    {43022, 760, 116, 240, 620, kPanelColour, TRUE, 0},
    {43023, 0, 0, 240, 330, kPanelColour, TRUE, 0},
    {KFAN_NODE_PROFILE_IMAGE, 8, 4, 4, 236, kTitleColour, TRUE, 0},
    {KFAN_NODE_STANDARD, 24, 0, 200, 40, kTextColour, FALSE, 18},
    {KFAN_NODE_SILENT, 24, 48, 200, 40, kTextColour, FALSE, 18},
    {KFAN_NODE_TURBO, 24, 96, 200, 40, kTextColour, FALSE, 18},
    {KFAN_NODE_FULL_SPEED, 24, 144, 200, 40, kTextColour, FALSE, 18},
    {KFAN_NODE_MANUAL, 24, 192, 200, 40, kTextColour, FALSE, 18},
    {KFAN_NODE_FAN_OFF, 24, 256, 28, 28, kButtonColour, TRUE, 0},
    {KFAN_NODE_FAN_OFF_LABEL, 60, 256, 160, 28, kTextColour, FALSE, 16},
    {43032, 0, 352, 240, 220, kPanelColour, TRUE, 0},
    {KFAN_NODE_UNDO, 24, 0, 200, 40, kTextColour, FALSE, 18},
    {KFAN_NODE_APPLY_ALL, 24, 48, 200, 40, kTextColour, FALSE, 18},
    {KFAN_NODE_APPLY, 24, 96, 200, 40, kTextColour, FALSE, 18},
    {KFAN_NODE_EXIT, 24, 144, 200, 40, kTextColour, FALSE, 18},
    // Every fan-list button.
    {KFAN_NODE_FAN_BUTTON, 0, 0, 128, 29, kTextColour, FALSE, 18},
};

// Dialog places by offset from the root id (the extension dialog's
// select-all rows are 30 ids further from their root than the chassis
// dialog's, its others 39).
struct KFAN_DIALOG_PLACE {
  UINT16 Offset;
  // Tells what Offset counts from. With a tail of 43068, offset 1 from the tail is node 43069, the
  // select-all check; offset 1 from the root is the dialog's upper bar.
  BOOLEAN FromTail;
  INT16 X, Y;
  UINT16 Width, Height;
  UINT32 Colour;
  BOOLEAN Filled;
  // Marks the nodes that also get the check-box images, three fans and the select-all row.
  BOOLEAN Check;
};
// Fifteen places counted from the root and six from the tail, 21 in all. mDialogProperties is
// sized by kDialogRowCount and not by this array, so a place added here needs a layout row as
// well.
const KFAN_DIALOG_PLACE kDialogPlaces[] = {
    {0, FALSE, 312, 214, 400, 340, kPanelColour, TRUE, FALSE},  {1, FALSE, 0, 0, 400, 4, kTitleColour, TRUE, FALSE},
    {2, FALSE, 0, 336, 400, 4, kTitleColour, TRUE, FALSE},      {3, FALSE, 0, 4, 400, 60, kPanelColour, TRUE, FALSE},
    {4, FALSE, 24, 12, 352, 36, kTitleColour, FALSE, FALSE},    {5, FALSE, 24, 54, 352, 2, kTextColour, FALSE, FALSE},
    {6, FALSE, 24, 76, 352, 36, kPanelColour, TRUE, FALSE},     {7, FALSE, 0, 4, 28, 28, kButtonColour, TRUE, TRUE},
    {8, FALSE, 40, 0, 300, 36, kTextColour, FALSE, FALSE},      {9, FALSE, 24, 120, 352, 36, kPanelColour, TRUE, FALSE},
    {10, FALSE, 0, 4, 28, 28, kButtonColour, TRUE, TRUE},      {11, FALSE, 40, 0, 300, 36, kTextColour, FALSE, FALSE},
    {12, FALSE, 24, 164, 352, 36, kPanelColour, TRUE, FALSE},   {13, FALSE, 0, 4, 28, 28, kButtonColour, TRUE, TRUE},
    {14, FALSE, 40, 0, 300, 36, kTextColour, FALSE, FALSE},     {0, TRUE, 24, 216, 352, 36, kPanelColour, TRUE, FALSE},
    {1, TRUE, 0, 4, 28, 28, kButtonColour, TRUE, TRUE},        {2, TRUE, 40, 0, 300, 36, kTextColour, FALSE, FALSE},
    {3, TRUE, 24, 276, 352, 48, kPanelColour, TRUE, FALSE},     {4, TRUE, 64, 4, 120, 40, kTextColour, FALSE, FALSE},
    {5, TRUE, 200, 4, 120, 40, kTextColour, FALSE, FALSE},
};

// Each run: at most ten values of its place, eight of its images and its
// end row.
#define RUN_ROWS 19
// Sized for the largest possible run of every place; PageProperties normally uses fewer rows. The
// contents are kept after the tree is built, since BuildAndShowPage applies the table a second
// time to the fan buttons.
WIDGET_PROPERTY_ROW mPageProperties[(sizeof kPagePlaces / sizeof kPagePlaces[0]) * RUN_ROWS + 1];
// Shared by the two dialogs, which is why BuildDialogs fills it for one dialog, builds that tree,
// and then fills it for the other.
WIDGET_PROPERTY_ROW mDialogProperties[kDialogRowCount * RUN_ROWS + 1];
// The chart and its five points, rewritten for each chart.
WIDGET_PROPERTY_ROW mChartProperties[12 + 13 * FAN_CURVE_POINTS + 1];

// Appends one row at *At and advances it. Nothing here checks bounds: the table must have room,
// and Size must not exceed the row's Value field. The field is zeroed first, so a 2-byte image
// number leaves no bytes of an earlier build behind it.
VOID PutProperty(WIDGET_PROPERTY_ROW *Table, UINTN *At, UINT32 Node, UINT32 Property, const VOID *Value, UINTN Size) {
  WIDGET_PROPERTY_ROW *Row = &Table[(*At)++];
  Row->WidgetId = Node;
  Row->PropertyId = Property;
  ZeroMem(Row->Value, sizeof Row->Value);
  CopyMem(Row->Value, Value, Size);
}

VOID PutValue(WIDGET_PROPERTY_ROW *Table, UINTN *At, UINT32 Node, UINT32 Property, UINT32 Value) {
  PutProperty(Table, At, Node, Property, &Value, sizeof Value);
}

// Closes a node's run with a row that has the node's id and property 0. The table as a whole ends
// differently, with a row whose id is 0 too.
VOID PutEnd(WIDGET_PROPERTY_ROW *Table, UINTN *At, UINT32 Node) {
  WIDGET_PROPERTY_ROW *End = &Table[(*At)++];
  ZeroMem(End, sizeof *End);
  End->WidgetId = Node;
}

// The place of a node and its colours: the fill of a filled node, else
// the text colours by state with the focus and hover fills of the buttons.
VOID PutPlace(WIDGET_PROPERTY_ROW *Table, UINTN *At, UINT32 Node, INT32 X, INT32 Y, UINT32 Width, UINT32 Height,
              UINT32 Colour, BOOLEAN Filled, UINT32 FontSize) {
  // Coordinates are signed and pass through as their 32-bit pattern, so a negative position keeps
  // its bits.
  PutValue(Table, At, Node, 301, (UINT32)X);
  PutValue(Table, At, Node, 302, (UINT32)Y);
  PutValue(Table, At, Node, 303, Width);
  PutValue(Table, At, Node, 304, Height);
  PutValue(Table, At, Node, Filled ? 306 : 305, Colour);
  // These four rows make an unfilled node's run the longer one: 4 for the place, 1 colour, 4 state
  // colours and 1 font size give the ten values that RUN_ROWS counts on.
  if (!Filled) {
    PutValue(Table, At, Node, 315, kGrayedTextColour);
    PutValue(Table, At, Node, 336, kFocusColour);
    PutValue(Table, At, Node, 337, kHoverColour);
    PutValue(Table, At, Node, 338, kFocusColour);
  }
  // Size 0 leaves the row out instead of writing 0, so that the control's own size stays in force.
  if (FontSize != 0) {
    PutValue(Table, At, Node, 310, FontSize);
  }
}

// The images of the UI image file by state: normal, focused, hover and
// hover with focus (a check's layered look takes the last two).
VOID PutImages(WIDGET_PROPERTY_ROW *Table, UINTN *At, UINT32 Node, const UINT16 *Ids) {
  // The two arrays run in parallel: state i takes its image file from property Files[i] and its
  // number in that file from Numbers[i]. Four states of two rows each are the eight image rows
  // counted in RUN_ROWS. Ids must hold four entries.
  const UINT32 Files[4] = {367, 368, 370, 371};
  const UINT32 Numbers[4] = {372, 373, 375, 376};
  for (UINTN Index = 0; Index < 4; Index++) {
    PutProperty(Table, At, Node, Files[Index], &gGuiImageFileGuid, sizeof gGuiImageFileGuid);
    PutProperty(Table, At, Node, Numbers[Index], &Ids[Index], sizeof Ids[Index]);
  }
}

const UINT16 kCheckImages[4] = {2720, 2721, 2722, 2723};
// The second and fourth entries are the same, so a focused point looks alike with and without the
// pointer over it.
const UINT16 kPointImages[4] = {0x403, 0x405, 0x404, 0x405};

// Fills mPageProperties from kPagePlaces and returns it. The result is the shared array itself,
// valid until the next call, and needs no freeing.
const WIDGET_PROPERTY_ROW *PageProperties() {
  UINTN At = 0;
  for (const KFAN_PLACE &Place : kPagePlaces) {
    PutPlace(mPageProperties, &At, Place.Node, Place.X, Place.Y, Place.Width, Place.Height, Place.Colour,
             Place.Filled, Place.FontSize);
    if (Place.Node == KFAN_NODE_FAN_OFF) {
      PutImages(mPageProperties, &At, Place.Node, kCheckImages);
    }
    PutEnd(mPageProperties, &At, Place.Node);
  }
  // The all-zero row that ends the table; it is the one extra row in the array's size.
  ZeroMem(&mPageProperties[At], sizeof mPageProperties[At]);
  return mPageProperties;
}

// Serves both dialogs from one list of places by adding each offset to Root or Tail. With Tail
// 43068 the OK button, offset 4, becomes node 43072. A call overwrites the table returned by the
// previous one.
const WIDGET_PROPERTY_ROW *DialogProperties(UINT32 Root, UINT32 Tail) {
  UINTN At = 0;
  for (const KFAN_DIALOG_PLACE &Place : kDialogPlaces) {
    UINT32 Node = (Place.FromTail ? Tail : Root) + Place.Offset;
    PutPlace(mDialogProperties, &At, Node, Place.X, Place.Y, Place.Width, Place.Height, Place.Colour, Place.Filled,
             Place.Filled ? 0 : 18);
    if (Place.Check) {
      PutImages(mDialogProperties, &At, Node, kCheckImages);
    }
    PutEnd(mDialogProperties, &At, Node);
  }
  ZeroMem(&mDialogProperties[At], sizeof mDialogProperties[At]);
  return mDialogProperties;
}

// The chart's table: its place, the scaled record, the plot insets; the
// points at their places.
const WIDGET_PROPERTY_ROW *ChartProperties(const FAN_CURVE_RECORD *Scaled, const INT32 *X, const INT32 *Y) {
  // The chart's run takes 9 rows with its end row, and a point's run takes 13 (4 for the place, 8
  // for images, 1 end), so five points and the closing row bring the table to 9 + 65 + 1 = 75 of
  // its 78 rows.
  UINTN At = 0;
  PutValue(mChartProperties, &At, KFAN_NODE_CHART, 301, 0);
  PutValue(mChartProperties, &At, KFAN_NODE_CHART, 302, 0);
  PutValue(mChartProperties, &At, KFAN_NODE_CHART, 303, CHART_WIDTH);
  PutValue(mChartProperties, &At, KFAN_NODE_CHART, 304, CHART_HEIGHT);
  PutValue(mChartProperties, &At, KFAN_NODE_CHART, 306, kChartColour);
  // Stores the address of the scaled record, not its contents: sizeof Scaled is the size of a
  // pointer. The record must outlive the chart, which is why it is kept inside the chart's own
  // item data.
  PutProperty(mChartProperties, &At, KFAN_NODE_CHART, 361, &Scaled, sizeof Scaled);
  PutValue(mChartProperties, &At, KFAN_NODE_CHART, 364, CHART_INSET);
  PutValue(mChartProperties, &At, KFAN_NODE_CHART, 365, CHART_INSET);
  PutEnd(mChartProperties, &At, KFAN_NODE_CHART);
  // Point ids repeat from chart to chart. This works because AddChart applies the table to a
  // single chart's subtree, not to the whole page.
  for (UINT32 Index = 0; Index < FAN_CURVE_POINTS; Index++) {
    UINT32 Node = KFAN_NODE_FIRST_POINT + Index;
    PutValue(mChartProperties, &At, Node, 301, (UINT32)X[Index]);
    PutValue(mChartProperties, &At, Node, 302, (UINT32)Y[Index]);
    PutValue(mChartProperties, &At, Node, 303, POINT_SIZE);
    PutValue(mChartProperties, &At, Node, 304, POINT_SIZE);
    PutImages(mChartProperties, &At, Node, kPointImages);
    PutEnd(mChartProperties, &At, Node);
  }
  ZeroMem(&mChartProperties[At], sizeof mChartProperties[At]);
  return mChartProperties;
}

// ---- The trees ----------------------------------------------------------------------------------

GUI_NODE *mPageBlock;
// A dialog's block is kept beside its root because the nodes are freed through the block, with the
// row count, and not through the root.
GUI_NODE *mChassisBlock;
GUI_NODE *mExtensionBlock;

BOOLEAN GuiRuns() { return CGuiApplication::Existing() != NULL; }

// Buttons call the third callback of their record on activation.
VOID SetKinds(GUI_NODE *Block, UINTN Count, UINT32 ButtonKind) {
  // Block holds Count nodes made from layout rows, so Item and Data can be used without a check.
  // ButtonKind also tells the page from the dialogs. With KIND_BUTTON image buttons are treated as
  // ordinary buttons; with KIND_DIALOG_TEXT they become KIND_BYTE and keep their handler in
  // Callback alone. Toggles match no branch and are left to the caller.
  for (UINTN Index = 0; Index < Count; Index++) {
    GUI_NODE *Node = &Block[Index];
    LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)Node->Item->Data;
    if (Node->NodeType == NODE_TYPE_BUTTON || (Node->NodeType == NODE_TYPE_IMAGE_BUTTON && ButtonKind == KIND_BUTTON)) {
      Node->Item->ItemKind = ButtonKind;
      Data->CallbackC = Data->Callback;
    } else if (Node->NodeType == NODE_TYPE_IMAGE_BUTTON) {
      Node->Item->ItemKind = KIND_BYTE;
    } else if (Data->StringId != 0) {
      Node->Item->ItemKind = ButtonKind == KIND_BUTTON ? KIND_TEXT : KIND_DIALOG_TEXT;
    }
  }
}

// Frees a tree made from a layout block; single nodes hung below Hosts go
// first.
VOID FreeTree(GUI_NODE **Root, GUI_NODE **Block, UINTN Count, GUI_NODE *const *Hosts, UINTN HostCount) {
  // A NULL root means nothing was built, so callers may free unconditionally. BuildDialogs relies
  // on this when only the first dialog exists.
  if (*Root == NULL) {
    return;
  }
  // The shown-page pointers, the focus list and the hovered widget can all refer to this tree.
  // They are cleared while it still exists, before the widgets and then the nodes go.
  if (ShownPage == *Root) {
    ShownPage = NULL;
    ShownPageItem = NULL;
  }
  CGuiApplication *App = CGuiApplication::Existing();
  if (App != NULL) {
    App->ClearFocusList();
    App->ForgetHoveredWidget();
  }
  GuiNodeDestroyWidgets(*Root);
  // Fan buttons, charts and chart points come from AddNode one at a time and are not part of the
  // block. They must be unlinked and freed before GuiNodeFreeBlock, which releases the hosts that
  // hold the links to them.
  for (UINTN Index = 0; Index < HostCount; Index++) {
    while (Hosts[Index]->FirstChild != NULL) {
      GUI_NODE *Child = Hosts[Index]->FirstChild;
      GuiNodeRemoveChild(Hosts[Index], Child);
      FreePageNodeTree(Child);
    }
  }
  GuiNodeFreeBlock(*Block, Count);
  *Root = NULL;
  *Block = NULL;
}

VOID FreePageTree() {
  // The hosts are looked up through KFanPageRoot, so the look-up has to come before FreeTree sets
  // it to NULL. Both hosts are rows of kPageRows and so exist whenever the page does.
  if (KFanPageRoot != NULL) {
    GUI_NODE *Hosts[] = {KFanPageNode(KFAN_NODE_FAN_LIST), KFanPageNode(KFAN_NODE_CHARTS)};
    FreeTree(&KFanPageRoot, &mPageBlock, kPageRowCount, Hosts, 2);
  }
  // The shown chart was a node of the freed tree. With NULL here ShownChart returns NULL and the
  // handlers do nothing.
  KFanShownChart = NULL;
}

VOID FreeDialogs() {
  FreeTree(&KFanChassisDialog, &mChassisBlock, kDialogRowCount, NULL, 0);
  FreeTree(&KFanExtensionDialog, &mExtensionBlock, kDialogRowCount, NULL, 0);
}

// A single node below Parent; NULL when memory runs out.
GUI_NODE *AddNode(GUI_NODE *Parent, UINT32 Type, UINT32 Id, UINT32 Style, UINT32 Kind, VOID *Data) {
  // Data becomes the node's only on success. When NULL comes back the caller still owns Data and
  // has to free it, as the callers here do.
  GUI_NODE *Node = GuiNodeNew(Type, Id, ITEM_SOURCE_LAYOUT, Kind, Data);
  if (Node == NULL) {
    return NULL;
  }
  Node->Style = Style;
  Node->Active = 1;
  GuiNodeAppendChild(Parent, Node);
  return Node;
}

// A fan button's or a chart's record; NULL when memory runs out.
KFAN_ITEM_DATA *NewItemData(const KFAN_CHANNEL *Channel, GUI_ITEM_CALLBACK Handler, UINTN Size) {
  // Size may exceed KFAN_ITEM_DATA so that a chart can keep more behind the common part. A
  // channel's list button and its chart both get the same StringId here, and ChartByToken later
  // uses that to go from one to the other.
  KFAN_ITEM_DATA *Data = (KFAN_ITEM_DATA *)DxeAllocateZeroPool(Size);
  if (Data != NULL) {
    Data->Item.StringId = (UINT16)Channel->NameToken;
    Data->Item.CallbackC = Handler;
    Data->FanId = Channel->FanId;
    Data->Group = Channel->Group;
  }
  return Data;
}

// The chart's record (its item data) and the scaled copy the chart reads.
struct KFAN_CHART_DATA {
  // Has to stay the first member: NewItemData fills this object through a KFAN_ITEM_DATA pointer,
  // and ChartFanId and ChartByToken read a chart's record as one.
  KFAN_ITEM_DATA Item;
  FAN_CURVE_RECORD Scaled;
};

// Adds one channel's chart with its points; FALSE when memory ran out.
BOOLEAN AddChart(GUI_NODE *Host, const KFAN_CHANNEL *Channel) {
  // A channel without a live record gets no chart but still counts as success, so the build goes
  // on with the next channel. FALSE is left for failed allocations, which end the loop in
  // BuildAndShowPage.
  const FAN_CURVE_RECORD *Live = KFanLiveRecord(Channel->FanId);
  KFAN_CHART_DATA *Data = (KFAN_CHART_DATA *)NewItemData(Channel, KFanChartChanged, sizeof(KFAN_CHART_DATA));
  if (Data == NULL || Live == NULL) {
    DxeFreePool(Data);
    return Data != NULL;
  }
  GUI_NODE *Chart = AddNode(Host, NODE_TYPE_FAN_CHART, KFAN_NODE_CHART, 0, KIND_CHART, Data);
  if (Chart == NULL) {
    DxeFreePool(Data);
    return FALSE;
  }
  for (UINT32 Index = 0; Index < FAN_CURVE_POINTS; Index++) {
    LAYOUT_ITEM_DATA *Point = (LAYOUT_ITEM_DATA *)DxeAllocateZeroPool(sizeof(LAYOUT_ITEM_DATA));
    if (Point == NULL || AddNode(Chart, NODE_TYPE_BUTTON, KFAN_NODE_FIRST_POINT + Index, 0, KIND_POINT, Point) == NULL) {
      DxeFreePool(Point);
      return FALSE;
    }
  }
  // The chart works on a copy because scaling overwrites degrees and duties with pixels, while the
  // live record is the table that other drivers read.
  CopyMem(&Data->Scaled, Live, sizeof Data->Scaled);
  FanRecordScale(&Data->Scaled);
  // The points start where the manual curve is, in whole pixels.
  INT32 X[FAN_CURVE_POINTS], Y[FAN_CURVE_POINTS];
  // Integer arithmetic on the unscaled record: 50 degrees give 50 x 495 / 100 = 247, and a duty of
  // 128 gives 50 percent and so 246 - 50 x 246 / 100 = 123. Y is subtracted from the height
  // because the origin is at the top.
  for (UINT32 Index = 0; Index < FAN_CURVE_POINTS; Index++) {
    X[Index] = Live->Manual.X[Index] * KFAN_PLOT_WIDTH / 100;
    Y[Index] = KFAN_PLOT_HEIGHT - (INT32)PercentFromDuty((UINT32)Live->Manual.Y[Index]) * KFAN_PLOT_HEIGHT / 100;
  }
  ApplyWidgetProperties(Chart, ChartProperties(&Data->Scaled, X, Y));
  return TRUE;
}

// ---- Widgets of the page ---------------------------------------------------------------------------

CWidget *WidgetOf(UINT32 Id) { return GuiNodeWidget(KFanPageNode(Id)); }

// The node type is tested first because the cast itself checks nothing. NULL also comes back for a
// chart that has no control yet, so callers have to test the result.
CFanCurveChart *ChartControl(GUI_NODE *Chart) {
  return Chart != NULL && Chart->NodeType == NODE_TYPE_FAN_CHART ? static_cast<CFanCurveChart *>(GuiNodeControl(Chart))
                                                                 : NULL;
}

CFanCurveChart *ShownChart() { return ChartControl(KFanShownChart); }

// Returns 0 for a chart without a record. No channel has fan id 0, so the look-ups by fan id then
// simply find nothing.
UINT32 ChartFanId(GUI_NODE *Chart) {
  return GuiNodeHasItem(Chart) && Chart->Item->Data != NULL ? ((KFAN_ITEM_DATA *)Chart->Item->Data)->FanId : 0;
}

VOID Show(CWidget *Widget, BOOLEAN Visible) {
  if (Widget == NULL) {
    return;
  }
  Widget->SetVisible(Visible);
}

// State 0 with the pointer, or grayed (1) without it.
VOID SetNormal(GUI_NODE *Node, BOOLEAN Normal) {
  CInteractiveControl *Control = GuiNodeControl(Node);
  if (Control == NULL) {
    return;
  }
  // State and pointer are set together, so a grayed control takes no clicks.
  Control->SetState(Normal ? CONTROL_STATE_NORMAL : CONTROL_STATE_GRAYED);
  Control->GetWidget()->SetInteractive(Normal);
}

VOID SetNormalById(UINT32 Id, BOOLEAN Normal) { SetNormal(KFanPageNode(Id), Normal); }

// The grayed look (not the state) and the pointer.
VOID SetGrayedLook(GUI_NODE *Node, BOOLEAN Grayed) {
  CInteractiveControl *Control = GuiNodeControl(Node);
  if (Control == NULL) {
    return;
  }
  // The control's state stays as it was, so DimRightSide can take the grayed look away again
  // without having to remember which state the control had.
  Control->GrayedLook = Grayed ? 1 : 0;
  Control->UpdateVisualState();
  Control->GetWidget()->SetInteractive(!Grayed);
}

// These three fans lie outside the chassis and extension groups, so no dialog has a row for them.
BOOLEAN NoApplyAll(UINT32 FanId) { return FanId == KFAN_FAN_CPU || FanId == KFAN_FAN_PUMP || FanId == KFAN_FAN_COV; }

// Apply All is never offered for the single channels nor in Manual.
VOID HideApplyAllWhereNone() {
  // Hides the button and never shows it again. Code that may have shown it for another profile
  // therefore calls this last.
  CFanCurveChart *Chart = ShownChart();
  if (NoApplyAll(ChartFanId(KFanShownChart)) || (Chart != NULL && Chart->EditMode == KFAN_PROFILE_MANUAL)) {
    Show(WidgetOf(KFAN_NODE_APPLY_ALL), FALSE);
  }
}

VOID SetUndoApply(BOOLEAN Normal) {
  SetNormalById(KFAN_NODE_UNDO, Normal);
  SetNormalById(KFAN_NODE_APPLY, Normal);
  if (!Normal) {
    HideApplyAllWhereNone();
  }
}

VOID RepaintChart(GUI_NODE *Chart) {
  CWidget *Widget = GuiNodeWidget(Chart);
  if (Widget != NULL) {
    Widget->Repaint();
  }
}

VOID FocusProfileButton() {
  CFanCurveChart *Chart = ShownChart();
  // EditMode is used as an index into the five button ids, so a value outside 0 to 4 must stop
  // here.
  if (Chart == NULL || Chart->EditMode < 0 || Chart->EditMode >= KFAN_PROFILE_COUNT) {
    return;
  }
  CWidget *Button = WidgetOf(KFanProfileButtonIds[Chart->EditMode]);
  if (Button != NULL && GuiRuns()) {
    CGuiApplication::GetInstance()->SetKeyFocus(Button);
  }
}

// The header toggle of the shown chart: none for a header of one mode,
// else on for header mode 3.
VOID UpdateHeaderToggle() {
  CFanCurveChart *Chart = ShownChart();
  GUI_NODE *Toggle = KFanPageNode(KFAN_NODE_TOGGLE);
  if (Chart == NULL || Toggle == NULL) {
    return;
  }
  // Value8 holds the header mode as one of the FAN_RECORD_MODE values; the fixed mode leaves
  // nothing to switch, so the toggle and its frame disappear together.
  BOOLEAN Offered = Chart->Value8 != FAN_RECORD_MODE_FIXED;
  Show(WidgetOf(KFAN_NODE_TOGGLE_FRAME), Offered);
  Show(GuiNodeWidget(Toggle), Offered);
  if (!Offered) {
    return;
  }
  *(UINT8 *)Toggle->Item->Data = Chart->Value8 == FAN_RECORD_MODE_3 ? 1 : 0;
  // The toggle's value was written straight into its record, so the node has to be marked and
  // refreshed for the widget to follow.
  GuiNodeRaiseDirty(Toggle, GUI_DIRTY_ALL);
  GuiNodeApplyDirty(Toggle);
}

VOID ShowProfileButtons(BOOLEAN Visible) {
  Show(WidgetOf(KFAN_NODE_PROFILE_IMAGE), Visible);
  for (UINT32 Id : KFanProfileButtonIds) {
    Show(WidgetOf(Id), Visible);
  }
}

// The fan-off option: offered by the shown record; usable only in Manual.
VOID UpdateFanOffButton(INT32 Profile) {
  CFanCurveChart *Chart = ShownChart();
  GUI_NODE *Button = KFanPageNode(KFAN_NODE_FAN_OFF);
  GUI_NODE *Label = KFanPageNode(KFAN_NODE_FAN_OFF_LABEL);
  if (Chart == NULL) {
    return;
  }
  // The button and its label are hidden or shown as a pair. This return also leaves Apply All as
  // the caller set it.
  if (Chart->Record.FanOffOffered == 0) {
    Show(GuiNodeWidget(Button), FALSE);
    Show(GuiNodeWidget(Label), FALSE);
    return;
  }
  Show(GuiNodeWidget(Button), TRUE);
  Show(GuiNodeWidget(Label), TRUE);
  BOOLEAN Manual = Profile == KFAN_PROFILE_MANUAL;
  SetNormal(Button, Manual);
  SetNormal(Label, Manual);
  // This shows Apply All even for a fan that has none, so the paths that come through here end
  // with HideApplyAllWhereNone.
  if (!Manual) {
    Show(WidgetOf(KFAN_NODE_APPLY_ALL), TRUE);
  }
}

VOID SetFanOffButton(UINT8 Value) {
  GUI_NODE *Button = KFanPageNode(KFAN_NODE_FAN_OFF);
  if (Button == NULL) {
    return;
  }
  ((LAYOUT_ITEM_DATA *)Button->Item->Data)->ActionId = Value;
  // ActionId is the value KFanFanOffClicked flips, and Layered is what the control draws. Both are
  // written here so that the next click starts from what is seen.
  CImageButton *Control = static_cast<CImageButton *>(GuiNodeControl(Button));
  if (Control != NULL) {
    Control->Layered = Value;
    Control->UpdateVisualState();
  }
}

// The manual points differ from the last saved ones.
BOOLEAN ManualPointsChanged(CFanCurveChart *Chart) {
  // Both curves are in pixels and are turned back into degrees and duties before the comparison.
  // One degree is about 5 pixels wide, so a drag too small to change the rounded value does not
  // count as a change. The comparison covers the whole structure: a field added to FAN_CURVE would
  // have to be filled in Now as well.
  FAN_CURVE Saved = Chart->Record.Manual;
  FAN_CURVE Now;
  INT32 Values[2 * FAN_CURVE_POINTS] = {};
  Chart->GetPoints(Values);
  CopyMem(Now.X, Values, sizeof Now.X);
  CopyMem(Now.Y, Values + FAN_CURVE_POINTS, sizeof Now.Y);
  FanCurveUnscale(&Saved);
  FanCurveUnscale(&Now);
  return DxeCompareMem(&Saved, &Now, sizeof Saved) != 0;
}

// The shown chart's choice to its channel.
VOID ApplyShownChart() {
  CFanCurveChart *Chart = ShownChart();
  if (Chart == NULL) {
    return;
  }
  UINT32 Profile = (UINT32)Chart->EditMode;
  UINT32 FanId = ChartFanId(KFanShownChart);
  // In Manual the points go back to the saved ones before they are read. KFanApply saves the
  // dragged points first and so applies them, while choosing Manual with its profile button
  // applies the last saved curve.
  if (Profile == KFAN_PROFILE_MANUAL) {
    Chart->RestorePoints();
  }
  // GetPoints delivers five X values followed by five Y values in pixels; FanCurveUnscale turns
  // them into the degrees and duties that KFanApplyChannel expects. They are passed for the other
  // profiles too, which do not read them.
  INT32 Values[2 * FAN_CURVE_POINTS] = {};
  Chart->GetPoints(Values);
  RepaintChart(KFanShownChart);
  FAN_CURVE Points;
  CopyMem(Points.X, Values, sizeof Points.X);
  CopyMem(Points.Y, Values + FAN_CURVE_POINTS, sizeof Points.Y);
  FanCurveUnscale(&Points);
  KFanApplyChannel(FanId, Profile, &Points, Chart->Value8, Chart->StartAtZero);
  const KFAN_CHANNEL *Channel = KFanFindChannel(FanId);
  if (Channel != NULL && Channel->Present) {
    UpdateDashboardFanCurves();
  }
}

// The live record of a channel as the chart takes it after a change of
// the settings: manual points no lower than the minimums, the last at full
// duty, scaled.
VOID ChartRecordFromLive(UINT32 FanId, FAN_CURVE_RECORD *Out) {
  // An unknown fan leaves Out as it was. Otherwise Out is overwritten with a copy, so the
  // corrections below do not reach the live record.
  const FAN_CURVE_RECORD *Live = KFanLiveRecord(FanId);
  if (Live == NULL) {
    return;
  }
  CopyMem(Out, Live, sizeof *Out);
  // The limits are applied before scaling, while both sides are still in degrees and duties.
  // Afterwards a lower duty would have the larger Y and these comparisons would be reversed.
  for (UINT32 Index = 0; Index < FAN_CURVE_POINTS; Index++) {
    if (Out->Manual.X[Index] < (INT32)Out->MinimumTemperature) {
      Out->Manual.X[Index] = (INT32)Out->MinimumTemperature;
    }
    if (Out->Manual.Y[Index] < (INT32)Out->MinimumDuty) {
      Out->Manual.Y[Index] = (INT32)Out->MinimumDuty;
    }
  }
  Out->Manual.Y[FAN_CURVE_POINTS - 1] = 255;
  FanRecordScale(Out);
}

// The right-hand side dimmed (TRUE) while the fan list has the focus.
VOID DimRightSide(BOOLEAN Dim) {
  Show(WidgetOf(KFAN_NODE_FRAME_FOCUSED), Dim);
  Show(WidgetOf(KFAN_NODE_FRAME_BLURRED), !Dim);
  CFanCurveChart *Chart = ShownChart();
  if (Chart != NULL && Chart->EditMode == KFAN_PROFILE_MANUAL) {
    // The inner points 1 to 3 are switched; the first and the last are left alone. Unlike the
    // buttons below they change their real state, not just their look.
    for (UINT32 Index = 1; Index + 1 < FAN_CURVE_POINTS; Index++) {
      SetNormal(GuiNodeFindById(KFanShownChart, KFAN_NODE_FIRST_POINT + Index), !Dim);
    }
    Show(WidgetOf(KFAN_NODE_APPLY_ALL), FALSE);
  }
  const UINT32 Dimmed[] = {KFAN_NODE_TOGGLE, KFAN_NODE_UNDO,      KFAN_NODE_APPLY, KFAN_NODE_STANDARD,
                           KFAN_NODE_SILENT, KFAN_NODE_TURBO,     KFAN_NODE_FULL_SPEED, KFAN_NODE_MANUAL};
  for (UINT32 Id : Dimmed) {
    SetGrayedLook(KFanPageNode(Id), Dim);
  }
  // The two fan-off nodes are dimmed separately because they are hidden when the record does not
  // offer the option.
  if (Chart != NULL && Chart->Record.FanOffOffered != 0) {
    SetGrayedLook(KFanPageNode(KFAN_NODE_FAN_OFF), Dim);
    SetGrayedLook(KFanPageNode(KFAN_NODE_FAN_OFF_LABEL), Dim);
  }
}

// Makes a chart the shown one: the others hidden, its profile button
// focused, the toggle set.
VOID ShowChart(GUI_NODE *Chart) {
  // Focus and the header toggle are left to the callers, which go on to FocusProfileButton and
  // UpdateHeaderToggle. Both read KFanShownChart and so have to run after this.
  for (GUI_NODE *Other = KFanPageNode(KFAN_NODE_CHARTS)->FirstChild; Other != NULL; Other = Other->NextSibling) {
    Show(GuiNodeWidget(Other), FALSE);
  }
  KFanShownChart = Chart;
  Show(GuiNodeWidget(Chart), TRUE);
  if (GuiNodeWidget(Chart) != NULL) {
    GuiNodeWidget(Chart)->BringToFront();
  }
}

// Compares the 16-bit name token that NewItemData stored, and returns the first match. Channels
// therefore need distinct names, or a list button would open another fan's chart.
GUI_NODE *ChartByToken(UINT16 Token) {
  GUI_NODE *Host = KFanPageNode(KFAN_NODE_CHARTS);
  for (GUI_NODE *Chart = Host != NULL ? Host->FirstChild : NULL; Chart != NULL; Chart = Chart->NextSibling) {
    if (GuiNodeHasItem(Chart) && ((KFAN_ITEM_DATA *)Chart->Item->Data)->Item.StringId == Token) {
      return Chart;
    }
  }
  return NULL;
}

// ---- The launcher tooltip -----------------------------------------------------------------------------

VOID LauncherTooltip(BOOLEAN Enter, UINT16 Token) {
  // Any of these can be absent before the interface is up, and then there is no tooltip. On
  // leaving, the popup is sent behind the other widgets and not hidden, so entering has to bring
  // it to the front again.
  CScreenCompositor *Compositor = CScreenCompositor::Existing();
  CRootControl *Root = CRootControl::Existing();
  if (Compositor == NULL || Compositor->Tooltip == NULL || Compositor->Cursor == NULL || Root == NULL ||
      Root->GetWidget() == NULL) {
    return;
  }
  CWidget *Popup = Compositor->Tooltip;
  if (!Enter) {
    Popup->SendToBack();
    Popup->Repaint();
    return;
  }
  INT32 X = Compositor->Cursor->GetScreenX();
  INT32 Y = Compositor->Cursor->GetScreenY();
  // The tooltip is placed where it fits completely: on a root of 1024 x 768 the pointer may be at
  // most at X 908 (908 + 115 = 1023) and Y 710 (710 + 57 = 767).
  if (X + TOOLTIP_WIDTH < Root->GetWidget()->GetWidth() && Y + TOOLTIP_ROOM_Y < Root->GetWidget()->GetHeight()) {
    Popup->SetX(X);
    Popup->SetY(Y + TOOLTIP_BELOW);
    Popup->SetWidth(TOOLTIP_WIDTH);
    Popup->SetHeight(TOOLTIP_HEIGHT);
    Popup->SetVisible(TRUE);
    CHAR16 *Text = GetHiiString(EngineHiiHandle, Token, NULL);
    if (Text != NULL && Popup->GetControl() != NULL) {
      // The compositor's popup is the tooltip box's widget.
      static_cast<CTooltipBox *>(Popup->GetControl())->SetText(Text);
    }
    DxeFreePool(Text);
  }
  Popup->BringToFront();
}

// ---- Building -----------------------------------------------------------------------------------------

VOID BuildAndShowPage() {
  // The old tree goes first, then the settings are reloaded, and the charts are built last because
  // AddChart copies the live records. Choices already applied survive this, since they are in the
  // cached KFan bytes that KFanLoadSettings reads; points dragged but not applied are lost.
  FreePageTree();
  KFanLoadSettings();
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kPageRows, kPageRowCount, PageProperties(), &Block);
  if (Root == NULL) {
    return;
  }
  SetKinds(Block, kPageRowCount, KIND_BUTTON);
  Root->Item->ItemKind = KIND_POPUP_ROOT;
  Root->Active = 1;
  // Relies on the five button ids being consecutive in the order of kProfileOfButton.
  // KFanProfileButton later reads the profile back from ActionId, which lets the five buttons
  // share one handler.
  for (UINTN Index = 0; Index < 5; Index++) {
    ((LAYOUT_ITEM_DATA *)GuiNodeFindById(Root, KFAN_NODE_STANDARD + (UINT32)Index)->Item->Data)->ActionId =
        kProfileOfButton[Index];
  }
  GUI_NODE *Toggle = GuiNodeFindById(Root, KFAN_NODE_TOGGLE);
  // SetKinds passes over the toggle. UpdateHeaderToggle writes its value, and
  // KFanHeaderToggleChanged reads it, as the first byte of its record.
  Toggle->Item->ItemKind = KIND_BYTE;
  // Set before the look-ups below, because KFanPageNode searches from this root.
  KFanPageRoot = Root;
  mPageBlock = Block;

  GUI_NODE *List = KFanPageNode(KFAN_NODE_FAN_LIST);
  for (const KFAN_CHANNEL &Channel : KFanChannelTable) {
    if (!Channel.Present) {
      continue;
    }
    KFAN_ITEM_DATA *Data = NewItemData(&Channel, KFanFanButton, sizeof(KFAN_ITEM_DATA));
    // After a failed allocation the remaining fans are left out and the page opens with the
    // buttons it has. Data is freed here because AddNode did not take it over.
    if (Data == NULL || AddNode(List, NODE_TYPE_BUTTON, KFAN_NODE_FAN_BUTTON, STYLE_TEXT, KIND_FAN_BUTTON, Data) == NULL) {
      DxeFreePool(Data);
      break;
    }
  }
  // The fan buttons did not exist when GuiNodeBuildTree used the table, so it is applied again
  // below the list. They share one id, and with it a single run of properties.
  ApplyWidgetProperties(List, mPageProperties);
  GUI_NODE *Charts = KFanPageNode(KFAN_NODE_CHARTS);
  for (const KFAN_CHANNEL &Channel : KFanChannelTable) {
    if (Channel.Present && !AddChart(Charts, &Channel)) {
      break;
    }
  }

  // Without a running application the tree stays built but nothing is shown, and KFanShownChart
  // remains NULL.
  if (!GuiRuns()) {
    return;
  }
  ShowGuiPage(Root, NULL);
  // This focus is provisional: FocusProfileButton moves it on below. When no chart could be built
  // the function returns early and the focus stays on the first fan.
  if (List->FirstChild != NULL && GuiNodeWidget(List->FirstChild) != NULL) {
    CGuiApplication::GetInstance()->SetKeyFocus(GuiNodeWidget(List->FirstChild));
  }
  GUI_NODE *First = Charts->FirstChild;
  if (First == NULL) {
    return;
  }
  ShowChart(First);
  // The loop covers the hidden charts as well, so that switching to another fan finds its profile
  // and fan-off choice already in place.
  for (GUI_NODE *Chart = First; Chart != NULL; Chart = Chart->NextSibling) {
    const FAN_CURVE_RECORD *Live = KFanLiveRecord(ChartFanId(Chart));
    CFanCurveChart *Control = ChartControl(Chart);
    if (Live != NULL && Control != NULL) {
      Control->SetEditMode((INT32)Live->Profile);
      Control->StartAtZero = Live->FanOff;
    }
  }
  if (NoApplyAll(ChartFanId(First))) {
    Show(WidgetOf(KFAN_NODE_APPLY_ALL), FALSE);
  }
  FocusProfileButton();
  UpdateHeaderToggle();
  // Leaves the two frames as DimRightSide(FALSE) does, matching the focus, which is on a profile
  // button and not in the fan list.
  Show(WidgetOf(KFAN_NODE_FRAME_BLURRED), TRUE);
  Show(WidgetOf(KFAN_NODE_FRAME_FOCUSED), FALSE);
}

// Builds both dialogs afresh; FALSE when memory ran out.
BOOLEAN BuildDialogs() {
  // Starting afresh clears the checks of an earlier Apply All. Both dialogs are built although one
  // is shown, and on failure neither is left, so after TRUE both roots can be used.
  FreeDialogs();
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kChassisRows, kDialogRowCount, DialogProperties(KFAN_NODE_CHASSIS_ROOT, 43068),
                                    &Block);
  if (Root == NULL) {
    return FALSE;
  }
  SetKinds(Block, kDialogRowCount, KIND_DIALOG_TEXT);
  Root->Item->ItemKind = KIND_POPUP_ROOT;
  Root->Active = 1;
  KFanChassisDialog = Root;
  mChassisBlock = Block;
  Block = NULL;
  Root = GuiNodeBuildTree(kExtensionRows, kDialogRowCount, DialogProperties(KFAN_NODE_EXTENSION_ROOT, 43098), &Block);
  if (Root == NULL) {
    FreeDialogs();
    return FALSE;
  }
  SetKinds(Block, kDialogRowCount, KIND_DIALOG_TEXT);
  Root->Item->ItemKind = KIND_POPUP_ROOT;
  Root->Active = 1;
  KFanExtensionDialog = Root;
  mExtensionBlock = Block;
  return TRUE;
}

// ---- The dialogs' checks ---------------------------------------------------------------------------------

CImageButton *CheckOf(GUI_NODE *Dialog, UINT32 Id) {
  // Returns a control for image-button nodes alone, which the cast depends on. NULL is treated as
  // unchecked by Checked and ignored by SetChecked.
  GUI_NODE *Node = KFanDialogNode(Dialog, Id);
  return Node != NULL && Node->NodeType == NODE_TYPE_IMAGE_BUTTON ? static_cast<CImageButton *>(GuiNodeControl(Node))
                                                                  : NULL;
}

BOOLEAN Checked(GUI_NODE *Dialog, UINT32 Id) {
  CImageButton *Check = CheckOf(Dialog, Id);
  return Check != NULL && Check->Layered != 0;
}

VOID SetChecked(GUI_NODE *Dialog, UINT32 Id, BOOLEAN Value) {
  CImageButton *Check = CheckOf(Dialog, Id);
  if (Check != NULL) {
    Check->Layered = Value ? 1 : 0;
    Check->UpdateVisualState();
    Check->GetWidget()->Repaint();
  }
}

// The dialog an item is in and its group table.
GUI_NODE *DialogOf(GUI_NODE_ITEM *Item, KFAN_GROUP_ROW **Rows) {
  GUI_NODE *Dialogs[] = {KFanChassisDialog, KFanExtensionDialog};
  KFAN_GROUP_ROW *Tables[] = {KFanChassisGroup, KFanExtensionGroup};
  // An item is traced to the dialog whose tree contains it. With a NULL item the first dialog that
  // exists is returned. *Rows is set in either case, to NULL together with a NULL result.
  for (UINTN Index = 0; Index < 2; Index++) {
    if (Dialogs[Index] != NULL && (Item == NULL || GuiNodeFindByRecord(Item, Dialogs[Index]) != NULL)) {
      *Rows = Tables[Index];
      return Dialogs[Index];
    }
  }
  *Rows = NULL;
  return NULL;
}

VOID LeaveDialog(BOOLEAN Apply) {
  CFanCurveChart *Shown = ShownChart();
  if (Apply && Shown != NULL) {
    // One profile, that of the shown chart, goes to the checked fans. It cannot be Manual, because
    // KFanApplyAllButton does not open a dialog then; this is why NULL can be passed for the
    // points below.
    UINT32 Profile = (UINT32)Shown->EditMode;
    for (const KFAN_CHANNEL &Channel : KFanChannelTable) {
      if (!Channel.Present || (Channel.Group != KFAN_GROUP_CHASSIS && Channel.Group != KFAN_GROUP_EXTENSION)) {
        continue;
      }
      // Each channel is looked up in its own group's dialog. The dialog that was not opened has no
      // checked rows, so its fans are passed over.
      GUI_NODE *Dialog = Channel.Group == KFAN_GROUP_CHASSIS ? KFanChassisDialog : KFanExtensionDialog;
      const KFAN_GROUP_ROW *Rows = Channel.Group == KFAN_GROUP_CHASSIS ? KFanChassisGroup : KFanExtensionGroup;
      for (UINTN Index = 0; Index < 3; Index++) {
        CFanCurveChart *Chart = ChartControl(KFanChartOf(Channel.FanId));
        if (Rows[Index].FanId == Channel.FanId && Checked(Dialog, Rows[Index].CheckNode) && Chart != NULL) {
          // The profile is shared, but the header mode and fan-off choice come from the target
          // fan's own chart. Applying to fan 16 from fan 15 leaves fan 16 in its own mode.
          KFanApplyChannel(Channel.FanId, Profile, NULL, Chart->Value8, Chart->StartAtZero);
        }
      }
    }
  }
  // The dialogs stay built until the next Apply All (this runs inside one
  // of their controls), out of sight.
  GUI_NODE *Dialogs[] = {KFanChassisDialog, KFanExtensionDialog};
  for (GUI_NODE *Dialog : Dialogs) {
    Show(GuiNodeWidget(Dialog), FALSE);
  }
  if (CurrentMainPage != NULL) {
    GuiNodeMarkDirty(CurrentMainPage);
    ShowGuiPage(CurrentMainPage, MainPageFocusItem);
  }
  // Rebuilds the K-Fan page from the cached settings, so the charts of the other fans show the
  // profile they were just given. The page tree is freed on the way, the dialog trees are not.
  // Cancel comes through here too.
  KFanOpen(NULL, NULL);
}

}  // namespace

// ---- Look-ups and teardown -------------------------------------------------------------------------------

GUI_NODE *KFanDialogNode(GUI_NODE *Dialog, UINT32 Id) {
  if (Dialog == NULL) {
    return NULL;
  }
  // The root is compared here and the search covers the rest. Charts share one id, as do the fan
  // buttons, so a look-up by id cannot tell them apart: use KFanChartOf for a chart and start at
  // that chart to find one of its points.
  GUI_NODE *Root = Dialog;
  return Root->Id == Id ? Root : GuiNodeFindById(Root, Id);
}

GUI_NODE *KFanPageNode(UINT32 Id) { return KFanDialogNode(KFanPageRoot, Id); }

GUI_NODE *KFanChartOf(UINT32 FanId) {
  GUI_NODE *Host = KFanPageNode(KFAN_NODE_CHARTS);
  for (GUI_NODE *Chart = Host != NULL ? Host->FirstChild : NULL; Chart != NULL; Chart = Chart->NextSibling) {
    if (ChartFanId(Chart) == FanId) {
      return Chart;
    }
  }
  return NULL;
}

VOID KFanFreePage(VOID) {
  // A second call finds NULL roots and does nothing. It frees the nodes whose handlers are below,
  // so it must not be called from one of them.
  FreeDialogs();
  FreePageTree();
}

// ---- Opening ----------------------------------------------------------------------------------------------

VOID KFanOpen(GUI_NODE_ITEM *Item, VOID *Event) {
  // Serves as handler for both activation and pointer events. A non-NULL Event begins with a
  // 16-bit code, 0 when the pointer enters, and moves just the tooltip; NULL opens the page. Code
  // is cleared first because two of its four bytes are copied.
  if (Event != NULL) {
    UINT32 Code = 0;
    CopyMem(&Code, Event, sizeof(UINT16));
    LauncherTooltip(Code == 0, STR_KFAN_TOOLTIP);
    return;
  }
  BuildAndShowPage();
}

VOID KFanHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  // The key works from the two main pages alone, so pressing it on the K-Fan page does not rebuild
  // the page and lose unsaved points.
  if (ShownPage != NULL && (ShownPage == AdvancedModeRoot || ShownPage == Dashboard)) {
    KFanOpen(NULL, NULL);
  }
}

// ---- The page's handlers ---------------------------------------------------------------------------------

VOID KFanOptimizeAll(GUI_NODE_ITEM *Item, VOID *Value) {
  // The platform's fan driver listens for the protocol and has written
  // its results when the install returns; the handle stays.
  EFI_HANDLE Handle = NULL;
  // The first NULL is the protocol's interface, which carries no data, and the second ends the
  // argument list. Handle starts as NULL, so a new handle is created at each click and the
  // listeners are notified again.
  gBS->InstallMultipleProtocolInterfaces(&Handle, &gKFanApplyProtocolGuid, NULL, NULL);
  KFanLoadSettings();
  SetDashboardFanCurves();
  if (KFanPageRoot == NULL) {
    return;
  }
  ShowGuiPage(KFanPageRoot, NULL);
  GUI_NODE *Host = KFanPageNode(KFAN_NODE_CHARTS);
  // The charts are refreshed in place and not rebuilt, because this handler runs inside a button
  // of the page. The record has to be renewed before RestorePoints, which takes the points from
  // it.
  for (GUI_NODE *Chart = Host->FirstChild; Chart != NULL; Chart = Chart->NextSibling) {
    CFanCurveChart *Control = ChartControl(Chart);
    if (Control == NULL) {
      continue;
    }
    ChartRecordFromLive(ChartFanId(Chart), &Control->Record);
    Control->EditMode = (INT32)Control->Record.Profile;
    Control->StartAtZero = Control->Record.FanOff;
    Control->Value8 = Control->Record.ModeFlag;
    Control->RestorePoints();
    RepaintChart(Chart);
  }
  FocusProfileButton();
}

VOID KFanHeaderToggleChanged(GUI_NODE_ITEM *Item, VOID *Value) {
  CFanCurveChart *Chart = ShownChart();
  if (Chart == NULL || Item == NULL || Item->Data == NULL) {
    return;
  }
  // The byte already has the new position: 0 is header mode 2, anything else mode 3.
  BOOLEAN ToModeTwo = *(UINT8 *)Item->Data == 0;
  if (!ToModeTwo) {
    Chart->StartAtZero = 0;
  }
  UINT32 FanId = ChartFanId(KFanShownChart);
  // The switch replaces the fan's live record with the other mode's template, so it has to come
  // before ChartRecordFromLive reads that record. The mode and fan-off choice made here are kept
  // across the refresh, and the profile in EditMode is not touched.
  KFanSwitchHeaderMode(FanId, ToModeTwo);
  Chart->Value8 = ToModeTwo ? FAN_RECORD_MODE_2 : FAN_RECORD_MODE_3;
  UINT32 ModeFlag = Chart->Value8;
  UINT8 FanOff = Chart->StartAtZero;
  ChartRecordFromLive(FanId, &Chart->Record);
  Chart->Value8 = ModeFlag;
  Chart->StartAtZero = FanOff;
  // Moves the points to the new mode's curve before KFanApply below, which in Manual saves the
  // points as they stand. Without this the old mode's points would be stored under the new mode.
  Chart->RestorePoints();
  RepaintChart(KFanShownChart);
  UpdateFanOffButton(Chart->EditMode);
  // KFanSwitchHeaderMode alone does not change the cached KFan bytes; this apply stores the new
  // mode there. The arguments are not used.
  KFanApply(NULL, NULL);
  HideApplyAllWhereNone();
  ShowProfileButtons(FanId != KFAN_FAN_PUMP && FanId != KFAN_FAN_COV);
}

VOID KFanProfileButton(GUI_NODE_ITEM *Item, VOID *Value) {
  CFanCurveChart *Chart = ShownChart();
  if (Chart == NULL || Item == NULL || Item->Data == NULL) {
    return;
  }
  INT32 Profile = (INT32)((LAYOUT_ITEM_DATA *)Item->Data)->ActionId;
  // Set first, since the functions below take the profile from the chart.
  Chart->SetEditMode(Profile);
  RepaintChart(KFanShownChart);
  SetFanOffButton(Chart->StartAtZero);
  UpdateFanOffButton(Profile);
  if (Profile == KFAN_PROFILE_MANUAL) {
    SetUndoApply(Chart->Changed != 0 && ManualPointsChanged(Chart));
    Show(WidgetOf(KFAN_NODE_APPLY_ALL), FALSE);
  } else {
    // Shown for every fan at this point and taken away again by the last line for those without a
    // group. Choosing Silent on fan 15 leaves Apply All visible; on fan 14 it ends up hidden.
    Show(WidgetOf(KFAN_NODE_APPLY_ALL), TRUE);
    SetUndoApply(FALSE);
  }
  // A profile takes effect on the click itself, without the Apply button.
  ApplyShownChart();
  HideApplyAllWhereNone();
}

VOID KFanFanOffClicked(GUI_NODE_ITEM *Item, VOID *Value) {
  CFanCurveChart *Chart = ShownChart();
  GUI_NODE *Button = KFanPageNode(KFAN_NODE_FAN_OFF);
  if (Chart == NULL || Button == NULL) {
    return;
  }
  UINT8 Off = ((LAYOUT_ITEM_DATA *)Button->Item->Data)->ActionId == 0 ? 1 : 0;
  SetFanOffButton(Off);
  Chart->StartAtZero = Off;
  // The choice stays in the chart until KFanApply passes StartAtZero on. Changed lets
  // KFanProfileButton know that there has been an edit.
  Chart->Changed = 1;
  SetUndoApply(TRUE);
  RepaintChart(KFanShownChart);
}

VOID KFanUndo(GUI_NODE_ITEM *Item, VOID *Value) {
  CFanCurveChart *Chart = ShownChart();
  if (Chart == NULL) {
    return;
  }
  if (Chart->EditMode == KFAN_PROFILE_MANUAL) {
    Chart->RestorePoints();
  }
  RepaintChart(KFanShownChart);
  FocusProfileButton();
  SetUndoApply(FALSE);
}

VOID KFanApply(GUI_NODE_ITEM *Item, VOID *Value) {
  CFanCurveChart *Chart = ShownChart();
  if (Chart == NULL) {
    return;
  }
  if (Chart->EditMode == KFAN_PROFILE_MANUAL) {
    // Must come before ApplyShownChart, which restores the saved points: without the save, the
    // user's dragged points would be replaced by the previous curve.
    Chart->SavePoints();
  }
  ApplyShownChart();
  FocusProfileButton();
  SetUndoApply(FALSE);
  RepaintChart(KFanShownChart);
}

VOID KFanApplyAllButton(GUI_NODE_ITEM *Item, VOID *Value) {
  CFanCurveChart *Chart = ShownChart();
  // Manual is refused because the dialogs apply a profile without points, and KFanApplyChannel
  // changes nothing for a Manual choice without them.
  if (Chart == NULL || Chart->EditMode == KFAN_PROFILE_MANUAL) {
    return;
  }
  UINT32 FanId = ChartFanId(KFanShownChart);
  const KFAN_CHANNEL *Channel = KFanFindChannel(FanId);
  if (Channel == NULL || (Channel->Group != KFAN_GROUP_CHASSIS && Channel->Group != KFAN_GROUP_EXTENSION)) {
    return;
  }
  if (!BuildDialogs()) {
    return;
  }
  BOOLEAN Chassis = Channel->Group == KFAN_GROUP_CHASSIS;
  GUI_NODE *Dialog = Chassis ? KFanChassisDialog : KFanExtensionDialog;
  KFAN_GROUP_ROW *Rows = Chassis ? KFanChassisGroup : KFanExtensionGroup;
  // The dialog is shown before its checks are set, since SetChecked works on controls and ignores
  // a node that has none.
  ShowGuiPage(Dialog, NULL);
  for (UINTN Index = 0; Index < 3; Index++) {
    // The shown fan is checked and cannot be changed, as it supplies the profile. The flag is
    // rewritten for all three rows, so the lock of an earlier dialog does not remain. For fan 16,
    // row 15 gets 0, row 16 gets 1 and row 17 gets 0.
    Rows[Index].Locked = Rows[Index].FanId == FanId ? 1 : 0;
    SetChecked(Dialog, Rows[Index].CheckNode, Rows[Index].Locked);
    if (Rows[Index].Locked) {
      SetNormal(KFanDialogNode(Dialog, Rows[Index].CheckNode), FALSE);
    }
  }
  FocusProfileButton();
  SetUndoApply(FALSE);
  RepaintChart(KFanShownChart);
}

VOID KFanExit(GUI_NODE_ITEM *Item, VOID *Value) {
  // The K-Fan tree is not freed here, as this runs in one of its buttons; it stays until the next
  // KFanOpen or KFanFreePage.
  if (CurrentMainPage != NULL) {
    GuiNodeMarkDirty(CurrentMainPage);
    ShowGuiPage(CurrentMainPage, MainPageFocusItem);
  }
}

VOID KFanFanButton(GUI_NODE_ITEM *Item, VOID *Value) {
  if (KFanPageRoot == NULL || Item == NULL || Item->Data == NULL) {
    return;
  }
  // With a Value this is a focus change, a 32-bit number that is 0 when the button loses the
  // focus; it dims or restores the right-hand side and shows no other chart. Without one the
  // button was activated.
  if (Value != NULL) {
    UINT32 Gained = 0;
    CopyMem(&Gained, Value, sizeof Gained);
    if (Gained == 0) {
      SetNormalById(KFAN_NODE_APPLY, TRUE);
    }
    DimRightSide(Gained != 0);
    return;
  }
  UINT16 Token = ((KFAN_ITEM_DATA *)Item->Data)->Item.StringId;
  GUI_NODE *Chart = ChartByToken(Token);
  if (Chart == NULL) {
    return;
  }
  ShowChart(Chart);
  FocusProfileButton();
  UpdateHeaderToggle();
  // The pump and the COV fan have no profile buttons. The test uses the name tokens here and the
  // fan ids in KFanHeaderToggleChanged, so a change to this exception has to be made in both.
  ShowProfileButtons(Token != STR_KFAN_W_PUMP && Token != STR_KFAN_COV_FAN);
}

VOID KFanChartChanged(GUI_NODE_ITEM *Item, VOID *Value) {
  CFanCurveChart *Chart = ShownChart();
  // Outside Manual the points are not what gets applied, so moving them leaves Undo and Apply as
  // they are. The shown chart is used and not Item, since the others are hidden.
  if (Chart != NULL && Chart->EditMode == KFAN_PROFILE_MANUAL) {
    SetUndoApply(ManualPointsChanged(Chart));
  }
}

// ---- The dialogs' handlers --------------------------------------------------------------------------------

VOID KFanGroupItemToggle(GUI_NODE_ITEM *Item, VOID *Value) {
  KFAN_GROUP_ROW *Rows = NULL;
  GUI_NODE *Dialog = DialogOf(Item, &Rows);
  // DialogOf finds the tree the item belongs to and this search finds its node, whose id
  // SetChecked needs. An item in neither dialog is ignored.
  GUI_NODE *Node = Dialog != NULL ? GuiNodeFindByRecord(Item, Dialog) : NULL;
  if (Node != NULL) {
    SetChecked(Dialog, Node->Id, !Checked(Dialog, Node->Id));
  }
}

VOID KFanGroupSelectAll(GUI_NODE_ITEM *Item, VOID *Value) {
  KFAN_GROUP_ROW *Rows = NULL;
  GUI_NODE *Dialog = DialogOf(Item, &Rows);
  GUI_NODE *Node = Dialog != NULL ? GuiNodeFindByRecord(Item, Dialog) : NULL;
  if (Node == NULL) {
    return;
  }
  // Selecting checks the rows still open and grays them; a row the user had checked stays usable.
  // Clearing unchecks whatever is not locked. Opened for fan 15 with 16 checked by hand,
  // select-all adds 17, and a second click clears 16 and 17 but keeps 15.
  BOOLEAN All = !Checked(Dialog, Node->Id);
  SetChecked(Dialog, Node->Id, All);
  for (UINTN Index = 0; Index < 3; Index++) {
    UINT32 Check = Rows[Index].CheckNode;
    GUI_NODE *Row = KFanDialogNode(Dialog, Check);
    if (All && !Checked(Dialog, Check)) {
      SetChecked(Dialog, Check, TRUE);
      SetGrayedLook(Row, TRUE);
    } else if (!All && Checked(Dialog, Check) && Rows[Index].Locked == 0) {
      SetChecked(Dialog, Check, FALSE);
      SetGrayedLook(Row, FALSE);
    }
  }
}

VOID KFanGroupApplyOk(GUI_NODE_ITEM *Item, VOID *Value) { LeaveDialog(TRUE); }

VOID KFanGroupApplyCancel(GUI_NODE_ITEM *Item, VOID *Value) { LeaveDialog(FALSE); }
