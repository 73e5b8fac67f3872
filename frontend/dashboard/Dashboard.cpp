// The JX Mode dashboard on the GuiNode tree: its panels filled from the
// board callbacks, the once-a-second refresh with the temperature history
// and the turning fans, the fan-curve preview, the system-tuning mode with
// its picture switches and arrows, the memory profile, the boot priority
// built from the cached BootOrder and carried back when the dashboard is
// left, the FAQ window, the popups and the buttons to the other screens.
//
// Choices fixed here:
// - The layout is one table of 93 rows; its places come from one of two
//   property tables by the layout variant (0: the information column on
//   the left, the tuning and boot column on the right; 1: the two columns
//   change sides).  The tables are writable: the fan preview's records and
//   the mode button's colours are set in them and applied again.
// - Item kinds follow a rule by own id (DashboardItemKind), as the Advanced
//   Mode screen's: openers 0x10028, buttons 0x10015, texts 0x10013.
// - The temperature graph holds one sample per pixel of its width; the
//   dashboard shifts each new sample into the control's buffer.
// - The fan preview is the CPU fan's live K-Fan record, scaled to the
//   preview's 236 x 143.
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "browser/ui/Popups.h"
#include "frontend/advanced/AdvancedScreen.h"
#include "frontend/bind/Binding.h"
#include "frontend/board/BoardInfo.h"
#include "frontend/dashboard/Dashboard.h"
#include "frontend/dashboard/DashboardModel.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/frontpage/FrontPageModel.h"
#include "frontend/frontpage/MainScreens.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/node/ScreenPalette.h"
#include "frontend/pages/FormPages.h"
#include "frontend/pages/StringFormat.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/containers/MovableItemContainer.h"
#include "gui/controls/AnimatedImage.h"
#include "gui/controls/LineGraph.h"
#include "gui/controls/PictureSwitch.h"
#include "gui/controls/ValueText.h"
#include "gui/widget/Widget.h"
#include "resources/strings/SetupStrings.h"
#include "tools/kfan/KFan.h"

// The dashboard's own strings: its ids, 1000 up in the own package.
#define DASHBOARD_STRING(Id) ((EFI_STRING_ID)(1000 + (Id)))

#define KIND_DASHBOARD_PANEL 0x1001A
#define KIND_HARDWARE_MONITOR 0x10019
#define KIND_TEXT 0x10013
#define KIND_BUTTON 0x10015
#define KIND_OPEN_BUTTON 0x10028
#define KIND_ARROW 0x10026
#define KIND_PROFILE_COMBO 0x41002
#define KIND_BOOT_CONTAINER 0x10053
#define KIND_BOOT_ITEM 0x10054

// Own ids of the rows the dashboard acts on.
#define OWN_ROOT 45056
#define OWN_CLOCK 45066
#define OWN_LANGUAGE 45074
#define OWN_WIZARD 45077
#define OWN_RESIZE_BAR 45080
#define OWN_TEMPERATURE_GRAPH 45092
#define OWN_TEMPERATURE_TEXT 45093
#define OWN_PROFILE_COMBO 45113
#define OWN_PROFILE_TEXT 45114
#define OWN_RAID_TIP 45132
#define OWN_FAN_LIST 45136
#define OWN_FAN_GROUP 45137
#define OWN_KFAN 45141
#define OWN_SWITCH_B 45152
#define OWN_SWITCH_A 45156
#define OWN_MODE_BUTTON 45166
#define OWN_PREVIOUS 45167
#define OWN_NEXT 45168
#define OWN_SWITCH_ALL 45172
#define OWN_BOOT_CONTAINER 45173
#define OWN_BOOT_MENU 45176
#define OWN_DEFAULTS 45178
#define OWN_SAVE_EXIT 45180
#define OWN_ADVANCED 45181
#define OWN_FAQ_BUTTON 45182
#define OWN_FAQ_FIRST 45183

// Node ids.
#define ID_ROOT 47104
#define ID_INFORMATION 47132
#define ID_TEMPERATURE 47138
#define ID_TEMPERATURE_GRAPH 47140
#define ID_TEMPERATURE_TEXT 47141
#define ID_VOLTAGES 47142
#define ID_CORE_VOLTAGE 47145
#define ID_BOARD_TEMPERATURE 47147
#define ID_DRAM 47149
#define ID_PROFILE_GROUP 47162
#define ID_PROFILE_COMBO 47163
#define ID_PROFILE_TEXT 47164
#define ID_SATA 47165
#define ID_FAN_PANEL 47178
#define ID_FAN_LIST 47180
#define ID_FAN_GROUP 47181
#define ID_FAN_ROW 47182
#define ID_FAN_IMAGE 47183
#define ID_FAN_NAME 47184
#define ID_FAN_VALUE 47185
#define ID_FAN_GRAPH 47188
#define ID_COLUMN 47192
#define ID_TUNING_PANEL 47193
#define ID_SWITCH_B 47196
#define ID_SWITCH_A 47200
#define ID_MODE_BUTTON 47210
#define ID_BOOT_PANEL 47213
#define ID_BOOT_CONTAINER 47217
#define ID_BOOT_MENU_GROUP 47218
#define ID_BUTTONS 47239
#define ID_FAQ_FIRST 47245
#define BOOT_ICON_FIRST_ID 47229

#define FAN_PREVIEW_WIDTH 236
#define FAN_PREVIEW_HEIGHT 143
#define RESIZE_TIP_LEFT 300
#define RESIZE_TIP_BELOW 3
#define RESIZE_TIP_WIDTH 295
#define RESIZE_TIP_HEIGHT 200

static VOID DashboardClock(GUI_NODE_ITEM *Item, VOID *Value);
static VOID ResizeBarButton(GUI_NODE_ITEM *Item, VOID *Value);
static VOID MemoryProfileChosen(GUI_NODE_ITEM *Item, VOID *Value);
static VOID PreviousTuningMode(GUI_NODE_ITEM *Item, VOID *Value);
static VOID NextTuningMode(GUI_NODE_ITEM *Item, VOID *Value);
static VOID ToggleBootPriorityPanel(GUI_NODE_ITEM *Item, VOID *Value);
static VOID FocusBootPriority(GUI_NODE_ITEM *Item, VOID *Value);
static VOID DashboardBootMenuClicked(GUI_NODE_ITEM *Item, VOID *Value);
static VOID DashboardDefaults(GUI_NODE_ITEM *Item, VOID *Value);
static VOID DashboardSaveExit(GUI_NODE_ITEM *Item, VOID *Value);
static VOID LeaveDashboardClicked(GUI_NODE_ITEM *Item, VOID *Value);
static VOID ShowDashboardFaq(GUI_NODE_ITEM *Item, VOID *Value);
static VOID DashboardRaidTip(GUI_NODE_ITEM *Item, VOID *Value);

#define S(Id) DASHBOARD_STRING(Id)
#define ROW(Handler, String, Style, Type, Parent, Own, Id) {Handler, String, Style, Type, Parent, Own, Id}
#define TEXT_ROW(String, Parent, Own, Id) ROW(NULL, S(String), 105, NODE_TYPE_TEXT, Parent, Own, Id)
#define IMAGE_ROW(Parent, Own, Id) ROW(NULL, 0, 0, NODE_TYPE_IMAGE, Parent, Own, Id)
#define BUTTON_ROW(Handler, String, Parent, Own, Id) ROW(Handler, String, 105, NODE_TYPE_BUTTON, Parent, Own, Id)

static const LAYOUT_TABLE_ROW kDashboardRows[] = {
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, 0, OWN_ROOT, ID_ROOT),
    // The top band: the clock and the openers.
    IMAGE_ROW(OWN_ROOT, 45057, 47105),
    IMAGE_ROW(OWN_ROOT, 45058, 47106),
    IMAGE_ROW(OWN_ROOT, 45059, 47107),
    IMAGE_ROW(OWN_ROOT, 45061, 47108),
    IMAGE_ROW(OWN_ROOT, 45062, 47109),
    IMAGE_ROW(OWN_ROOT, 45063, 47110),
    ROW(DashboardClock, 0, 0, NODE_TYPE_CLOCK, OWN_ROOT, OWN_CLOCK, 47114),
    IMAGE_ROW(OWN_ROOT, 45067, 47115),
    BUTTON_ROW(ShowLanguagePopup, S(202), OWN_ROOT, OWN_LANGUAGE, 47122),
    BUTTON_ROW(TuningWizardButton, S(208), OWN_ROOT, OWN_WIZARD, 47125),
    BUTTON_ROW(ResizeBarButton, S(616), OWN_ROOT, OWN_RESIZE_BAR, 47128),
    // Information.
    ROW(NULL, 0, 0, NODE_TYPE_GROUP, OWN_ROOT, 45084, ID_INFORMATION),
    TEXT_ROW(305, 45084, 45085, 47133),
    TEXT_ROW(306, 45084, 45086, 47134),
    TEXT_ROW(307, 45084, 45087, 47135),
    TEXT_ROW(309, 45084, 45088, 47136),
    TEXT_ROW(311, 45084, 45089, 47137),
    // CPU temperature: the history graph with its value.
    ROW(NULL, 0, 0, NODE_TYPE_GROUP, OWN_ROOT, 45090, ID_TEMPERATURE),
    TEXT_ROW(312, 45090, 45091, 47139),
    ROW(NULL, 0, 0, NODE_TYPE_LINE_GRAPH, 45090, OWN_TEMPERATURE_GRAPH, ID_TEMPERATURE_GRAPH),
    TEXT_ROW(313, OWN_TEMPERATURE_GRAPH, OWN_TEMPERATURE_TEXT, ID_TEMPERATURE_TEXT),
    // Core voltage and board temperature.
    ROW(NULL, 0, 0, NODE_TYPE_GROUP, OWN_ROOT, 45094, ID_VOLTAGES),
    TEXT_ROW(315, 45094, 45095, 47143),
    TEXT_ROW(316, 45094, 45096, ID_CORE_VOLTAGE),
    IMAGE_ROW(45094, 45099, 47148),
    TEXT_ROW(317, 45094, 45097, 47146),
    TEXT_ROW(318, 45094, 45098, ID_BOARD_TEMPERATURE),
    // The DIMM slots.
    ROW(NULL, 0, 0, NODE_TYPE_GROUP, OWN_ROOT, 45101, ID_DRAM),
    TEXT_ROW(319, 45101, 45102, 47150),
    TEXT_ROW(321, 45101, 45103, 47151),
    TEXT_ROW(323, 45101, 45104, 47151),
    TEXT_ROW(325, 45101, 45105, 47151),
    TEXT_ROW(327, 45101, 45106, 47151),
    TEXT_ROW(329, 45101, 45107, 47151),
    TEXT_ROW(331, 45101, 45108, 47151),
    TEXT_ROW(333, 45101, 45109, 47151),
    TEXT_ROW(335, 45101, 45110, 47151),
    // The memory profile (K.T.R.V.).
    ROW(NULL, 0, 0, NODE_TYPE_GROUP, OWN_ROOT, 45112, ID_PROFILE_GROUP),
    IMAGE_ROW(45112, 45111, 47161),
    ROW(MemoryProfileChosen, S(458), 106, NODE_TYPE_COMBO_BOX, 45112, OWN_PROFILE_COMBO, ID_PROFILE_COMBO),
    TEXT_ROW(362, 45112, OWN_PROFILE_TEXT, ID_PROFILE_TEXT),
    // The SATA ports.
    ROW(NULL, 0, 0, NODE_TYPE_GROUP, OWN_ROOT, 45116, ID_SATA),
    TEXT_ROW(336, 45116, 45117, 47167),
    IMAGE_ROW(45116, 45128, 47169),
    ROW(NULL, 0, 0, NODE_TYPE_VERTICAL_LIST, 45116, 45118, 47166),
    TEXT_ROW(338, 45118, 45119, 47168),
    TEXT_ROW(340, 45118, 45120, 47168),
    TEXT_ROW(342, 45118, 45121, 47168),
    TEXT_ROW(344, 45118, 45122, 47168),
    TEXT_ROW(346, 45118, 45123, 47168),
    TEXT_ROW(348, 45118, 45124, 47168),
    TEXT_ROW(350, 45118, 45125, 47168),
    TEXT_ROW(352, 45118, 45126, 47168),
    TEXT_ROW(354, 45118, 45127, 47168),
    // The fans: their list (rows made by BuildFanList) and the CPU fan's
    // curve preview.
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, OWN_ROOT, 45134, ID_FAN_PANEL),
    TEXT_ROW(365, 45134, 45135, 47179),
    ROW(NULL, 0, 0, NODE_TYPE_VERTICAL_LIST, 45134, OWN_FAN_LIST, ID_FAN_LIST),
    ROW(NULL, 0, 0, NODE_TYPE_GROUP, OWN_FAN_LIST, OWN_FAN_GROUP, ID_FAN_GROUP),
    IMAGE_ROW(45134, 45142, 47190),
    TEXT_ROW(412, 45134, 45138, 47186),
    IMAGE_ROW(45134, 45139, 47187),
    ROW(NULL, 0, 0, NODE_TYPE_LINE_GRAPH, 45134, 45140, ID_FAN_GRAPH),
    BUTTON_ROW(KFanButton, S(413), 45134, OWN_KFAN, 47189),
    // The right column: the system-tuning panel over the boot priority.
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, OWN_ROOT, 45148, ID_COLUMN),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, 45148, 45149, ID_TUNING_PANEL),
    TEXT_ROW(415, 45149, 45150, 47194),
    IMAGE_ROW(45149, 45157, 47201),
    TEXT_ROW(417, 45149, 45151, 47195),
    ROW(NULL, 0, 0, NODE_TYPE_PICTURE_SWITCH, 45149, OWN_SWITCH_A, ID_SWITCH_A),
    ROW(NextTuningMode, 0, 0, NODE_TYPE_PICTURE_SWITCH, 45149, OWN_SWITCH_B, ID_SWITCH_B),
    TEXT_ROW(418, 45149, 45153, 47197),
    TEXT_ROW(419, 45149, 45154, 47198),
    TEXT_ROW(420, 45149, 45155, 47199),
    BUTTON_ROW(NextTuningMode, S(421), 45149, OWN_MODE_BUTTON, ID_MODE_BUTTON),
    BUTTON_ROW(PreviousTuningMode, 0, 45149, OWN_PREVIOUS, 47211),
    BUTTON_ROW(NextTuningMode, 0, 45149, OWN_NEXT, 47212),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, 45148, 45169, ID_BOOT_PANEL),
    TEXT_ROW(426, 45169, 45170, 47214),
    TEXT_ROW(427, 45169, 45171, 47215),
    BUTTON_ROW(ToggleBootPriorityPanel, S(428), 45169, OWN_SWITCH_ALL, 47216),
    ROW(FocusBootPriority, 0, 202, NODE_TYPE_MOVABLE, 45169, OWN_BOOT_CONTAINER, ID_BOOT_CONTAINER),
    // The boot menu.
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, OWN_ROOT, 45174, ID_BOOT_MENU_GROUP),
    IMAGE_ROW(45174, 45175, 47219),
    BUTTON_ROW(DashboardBootMenuClicked, S(454), 45174, OWN_BOOT_MENU, 47220),
    // The bottom buttons with their separators.
    ROW(NULL, 0, 0, NODE_TYPE_GROUP, OWN_ROOT, 45177, ID_BUTTONS),
    BUTTON_ROW(DashboardDefaults, S(455), 45177, OWN_DEFAULTS, 47241),
    IMAGE_ROW(45177, 45179, 47240),
    BUTTON_ROW(DashboardSaveExit, S(456), 45177, OWN_SAVE_EXIT, 47242),
    IMAGE_ROW(45177, 45179, 47240),
    BUTTON_ROW(LeaveDashboardClicked, S(457), 45177, OWN_ADVANCED, 47243),
    IMAGE_ROW(45177, 45179, 47240),
    BUTTON_ROW(ShowDashboardFaq, S(580), 45177, OWN_FAQ_BUTTON, 47244),
};
#define DASHBOARD_ROWS ARRAY_SIZE(kDashboardRows)
static_assert(DASHBOARD_ROWS == 93, "the dashboard's table has 93 rows");

// The item kind of a row: the openers and buttons as on the Advanced Mode
// screen, the live panels, the combo, the arrows and the boot container;
// a row with a string and no handler is a text.  The tree builder also
// knows own id 45132, an item showing the RAID driver's advice as its
// tooltip, which the table has no row for.
static UINT32 DashboardItemKind(const LAYOUT_TABLE_ROW *Row) {
  switch (Row->OwnId) {
    case OWN_ROOT: return KIND_DASHBOARD_PANEL;
    case OWN_TEMPERATURE_GRAPH: return KIND_HARDWARE_MONITOR;
    case OWN_PROFILE_COMBO: return KIND_PROFILE_COMBO;
    case OWN_PREVIOUS:
    case OWN_NEXT: return KIND_ARROW;
    case OWN_BOOT_CONTAINER: return KIND_BOOT_CONTAINER;
    case OWN_CLOCK:
    case OWN_SWITCH_A:
    case OWN_SWITCH_B:
    case OWN_MODE_BUTTON:
    case OWN_SWITCH_ALL:
    case OWN_BOOT_MENU:
    case OWN_DEFAULTS:
    case OWN_SAVE_EXIT:
    case OWN_ADVANCED: return KIND_BUTTON;
    case OWN_LANGUAGE:
    case OWN_WIZARD:
    case OWN_RESIZE_BAR:
    case OWN_KFAN:
    case OWN_FAQ_BUTTON:
    case OWN_RAID_TIP: return KIND_OPEN_BUTTON;
    default: return Row->StringId != 0 && Row->Callback == NULL ? KIND_TEXT : 0;
  }
}

// ---- Property tables ---------------------------------------------------------------------------------

#define P(Id, Property, Value) WIDGET_PROPERTY(Id, Property, Value)
#define END(Id) P(Id, 0, 0)
#define RECT(Id, X, Y, W, H) P(Id, 301, X), P(Id, 302, Y), P(Id, 303, W), P(Id, 304, H)
#define FILL(Id, X, Y, W, H, Colour) RECT(Id, X, Y, W, H), P(Id, 306, Colour), END(Id)
#define TEXT(Id, W, H, Colour, Size, Background) \
  RECT(Id, 0, 0, W, H), P(Id, 305, Colour), P(Id, 306, Background), P(Id, 310, Size), END(Id)
#define PLACED_TEXT(Id, X, Y, W, H, Colour, Size, Background) \
  RECT(Id, X, Y, W, H), P(Id, 305, Colour), P(Id, 306, Background), P(Id, 310, Size), END(Id)
#define BUTTON(Id, X, Y, W, H, Background)                                                                       \
  RECT(Id, X, Y, W, H), P(Id, 305, TEXT_WHITE), P(Id, 314, ACCENT), P(Id, 316, ACCENT), P(Id, 317, ACCENT),    \
      P(Id, 306, Background), P(Id, 336, BUTTON_FOCUS), P(Id, 337, BUTTON_FOCUS), P(Id, 338, BUTTON_FOCUS),     \
      P(Id, 310, 12), END(Id)
// A group flowing its items from a margin, Gap pixels apart.
#define GROUP(Id, X, Y, W, H, Gap)                                                                            \
  RECT(Id, X, Y, W, H), P(Id, 306, PANEL_BG), P(Id, 342, 12), P(Id, 343, 6), P(Id, 344, 8), P(Id, 345, Gap), \
      END(Id)

#define GRAPH_BG 0xFF0B1016

// The two columns that change sides in variant 1.
#define LEFT_X 16
#define RIGHT_X 688

// Layout variant 0 (a designed 1024 x 768 screen; scaled at application).
static WIDGET_PROPERTY_ROW mDashboardProperties0[] = {
    FILL(ID_ROOT, 0, 0, 1024, 768, SCREEN_BG),
    FILL(47105, 0, 0, 1024, 56, BAND_BG),
    FILL(47106, 0, 56, 1024, 2, ACCENT),
    FILL(47107, 16, 14, 6, 28, ACCENT),
    FILL(47108, 0, 704, 1024, 1, LINE),
    FILL(47109, 340, 68, 1, 630, LINE),
    FILL(47110, 684, 68, 1, 630, LINE),
    PLACED_TEXT(47114, 32, 6, 170, 44, TEXT_WHITE, 12, BAND_BG),
    FILL(47115, 210, 14, 1, 28, LINE),
    BUTTON(47122, 560, 12, 100, 32, BUTTON_BG),
    BUTTON(47125, 668, 12, 200, 32, BUTTON_BG),
    BUTTON(47128, 876, 12, 132, 32, BUTTON_BG),
    // The information column.
    GROUP(ID_INFORMATION, LEFT_X, 68, 320, 150, 2),
    TEXT(47133, 296, 24, ACCENT, 14, PANEL_BG),
    TEXT(47134, 296, 26, TEXT_WHITE, 12, PANEL_BG),
    TEXT(47135, 296, 26, TEXT_WHITE, 12, PANEL_BG),
    TEXT(47136, 296, 26, TEXT_WHITE, 12, PANEL_BG),
    TEXT(47137, 296, 26, TEXT_WHITE, 12, PANEL_BG),
    GROUP(ID_TEMPERATURE, LEFT_X, 226, 320, 140, 4),
    TEXT(47139, 296, 24, ACCENT, 14, PANEL_BG),
    RECT(ID_TEMPERATURE_GRAPH, 0, 0, 296, 100), P(ID_TEMPERATURE_GRAPH, 306, GRAPH_BG), P(ID_TEMPERATURE_GRAPH, 387, 0),
    END(ID_TEMPERATURE_GRAPH),
    PLACED_TEXT(ID_TEMPERATURE_TEXT, 222, 4, 70, 24, TEXT_WHITE, 14, GRAPH_BG),
    GROUP(ID_VOLTAGES, LEFT_X, 374, 320, 76, 4),
    TEXT(47143, 180, 28, TEXT_DIM, 12, PANEL_BG),
    TEXT(ID_CORE_VOLTAGE, 108, 28, TEXT_WHITE, 12, PANEL_BG),
    RECT(47148, 0, 0, 296, 1), P(47148, 306, LINE), END(47148),
    TEXT(47146, 180, 28, TEXT_DIM, 12, PANEL_BG),
    TEXT(ID_BOARD_TEMPERATURE, 108, 28, TEXT_WHITE, 12, PANEL_BG),
    GROUP(ID_DRAM, LEFT_X, 458, 320, 240, 2),
    TEXT(47150, 296, 24, ACCENT, 14, PANEL_BG),
    TEXT(47151, 296, 23, TEXT_WHITE, 11, PANEL_BG),
    // The middle column.
    GROUP(ID_SATA, 344, 68, 336, 224, 2),
    TEXT(47167, 312, 24, ACCENT, 14, PANEL_BG),
    RECT(47169, 0, 0, 312, 1), P(47169, 306, LINE), END(47169),
    RECT(47166, 0, 0, 312, 186), P(47166, 306, PANEL_BG), END(47166),
    TEXT(47168, 312, 20, TEXT_WHITE, 11, PANEL_BG),
    GROUP(ID_PROFILE_GROUP, 344, 300, 336, 68, 4),
    // The combo's field is its frame's fill: a background would go to its
    // label and hide the frame but for a strip.
    RECT(47161, 0, 0, 6, 30), P(47161, 306, ACCENT), END(47161),
    RECT(ID_PROFILE_COMBO, 0, 0, 140, 30), P(ID_PROFILE_COMBO, 305, TEXT_WHITE), P(ID_PROFILE_COMBO, 1005, BUTTON_BG),
    P(ID_PROFILE_COMBO, 1006, BUTTON_FOCUS), P(ID_PROFILE_COMBO, 1000, BUTTON_BG), P(ID_PROFILE_COMBO, 310, 12), END(ID_PROFILE_COMBO),
    TEXT(ID_PROFILE_TEXT, 156, 30, TEXT_DIM, 11, PANEL_BG),
    FILL(ID_FAN_PANEL, 344, 376, 336, 322, PANEL_BG),
    PLACED_TEXT(47179, 12, 6, 312, 24, ACCENT, 14, PANEL_BG),
    RECT(ID_FAN_LIST, 8, 30, 320, 136), P(ID_FAN_LIST, 306, PANEL_BG), END(ID_FAN_LIST),
    RECT(ID_FAN_GROUP, 0, 0, 320, 136), P(ID_FAN_GROUP, 306, PANEL_BG), P(ID_FAN_GROUP, 342, 4),
    P(ID_FAN_GROUP, 344, 4), P(ID_FAN_GROUP, 345, 0), END(ID_FAN_GROUP),
    RECT(ID_FAN_ROW, 0, 0, 154, 22), P(ID_FAN_ROW, 306, PANEL_BG), P(ID_FAN_ROW, 344, 4), END(ID_FAN_ROW),
    RECT(ID_FAN_IMAGE, 0, 0, 20, 20), END(ID_FAN_IMAGE),
    TEXT(ID_FAN_NAME, 64, 20, TEXT_DIM, 10, PANEL_BG),
    TEXT(ID_FAN_VALUE, 58, 20, TEXT_WHITE, 10, PANEL_BG),
    FILL(47190, 12, 170, 312, 1, LINE),
    PLACED_TEXT(47186, 12, 180, 80, 24, TEXT_WHITE, 12, PANEL_BG),
    FILL(47187, 96, 174, 236, 145, GRAPH_BG),
    RECT(ID_FAN_GRAPH, 96, 175, FAN_PREVIEW_WIDTH, FAN_PREVIEW_HEIGHT), P(ID_FAN_GRAPH, 387, 0),
    P(ID_FAN_GRAPH, 361, 0), P(ID_FAN_GRAPH, 389, ACCENT), END(ID_FAN_GRAPH),
    BUTTON(47189, 8, 280, 84, 30, BUTTON_BG),
    // The right column.
    FILL(ID_COLUMN, RIGHT_X, 68, 320, 541, SCREEN_BG),
    FILL(ID_TUNING_PANEL, 0, 0, 320, 228, PANEL_BG),
    PLACED_TEXT(47194, 12, 6, 296, 24, ACCENT, 14, PANEL_BG),
    FILL(47201, 12, 30, 296, 1, LINE),
    PLACED_TEXT(47195, 12, 34, 296, 28, TEXT_DIM, 10, PANEL_BG),
    RECT(ID_SWITCH_A, 12, 64, 296, 96), P(ID_SWITCH_A, 306, GRAPH_BG), END(ID_SWITCH_A),
    RECT(ID_SWITCH_B, 112, 64, 96, 96), END(ID_SWITCH_B),
    PLACED_TEXT(47197, 12, 164, 96, 20, TEXT_DIM, 10, PANEL_BG),
    PLACED_TEXT(47198, 112, 164, 96, 20, TEXT_DIM, 10, PANEL_BG),
    PLACED_TEXT(47199, 212, 164, 96, 20, TEXT_DIM, 10, PANEL_BG),
    BUTTON(ID_MODE_BUTTON, 60, 188, 200, 32, BUTTON_BG),
    BUTTON(47211, 12, 188, 40, 32, BUTTON_BG),
    BUTTON(47212, 268, 188, 40, 32, BUTTON_BG),
    FILL(ID_BOOT_PANEL, 0, 230, 320, 311, PANEL_BG),
    PLACED_TEXT(47214, 12, 6, 200, 24, ACCENT, 14, PANEL_BG),
    PLACED_TEXT(47215, 12, 30, 200, 20, TEXT_DIM, 10, PANEL_BG),
    BUTTON(47216, 216, 8, 92, 28, BUTTON_BG),
    // A column of the boot options (the container lays out nothing without
    // its orientation, 340).
    RECT(ID_BOOT_CONTAINER, 8, 56, 304, 245), P(ID_BOOT_CONTAINER, 306, GRAPH_BG), P(ID_BOOT_CONTAINER, 340, 0),
    P(ID_BOOT_CONTAINER, 346, 4), P(ID_BOOT_CONTAINER, 347, 6), END(ID_BOOT_CONTAINER),
    BUTTON(47229, 0, 0, 64, 64, BUTTON_BG), BUTTON(47230, 0, 0, 64, 64, BUTTON_BG),
    BUTTON(47231, 0, 0, 64, 64, BUTTON_BG), BUTTON(47232, 0, 0, 64, 64, BUTTON_BG),
    BUTTON(47233, 0, 0, 64, 64, BUTTON_BG), BUTTON(47234, 0, 0, 64, 64, BUTTON_BG),
    BUTTON(47235, 0, 0, 64, 64, BUTTON_BG), BUTTON(47236, 0, 0, 64, 64, BUTTON_BG),
    FILL(ID_BOOT_MENU_GROUP, RIGHT_X, 617, 320, 81, PANEL_BG),
    FILL(47219, 12, 20, 6, 40, ACCENT),
    BUTTON(47220, 28, 22, 280, 36, BUTTON_BG),
    // The bottom buttons.
    RECT(ID_BUTTONS, 16, 712, 992, 48), P(ID_BUTTONS, 306, SCREEN_BG), P(ID_BUTTONS, 342, 8), P(ID_BUTTONS, 343, 8),
    P(ID_BUTTONS, 344, 10), END(ID_BUTTONS),
    BUTTON(47241, 0, 0, 228, 32, BUTTON_BG),
    BUTTON(47242, 0, 0, 228, 32, BUTTON_BG),
    BUTTON(47243, 0, 0, 228, 32, BUTTON_BG),
    BUTTON(47244, 0, 0, 228, 32, BUTTON_BG),
    RECT(47240, 0, 6, 1, 20), P(47240, 306, LINE), END(47240),
    {0, 0, {0}},
};
#define DASHBOARD_PROPERTY_ROWS ARRAY_SIZE(mDashboardProperties0)

// Layout variant 1: variant 0 with the information column and the tuning
// and boot column changing sides.
static WIDGET_PROPERTY_ROW mDashboardProperties1[DASHBOARD_PROPERTY_ROWS];

// A 32-bit property value as the 16 bytes a table row holds.
static VOID SetTableValue(WIDGET_PROPERTY_ROW *Table, UINT32 Id, UINT32 Property, UINT32 Value) {
  UINT8 Bytes[16] = {0};
  CopyMem(Bytes, &Value, sizeof(Value));
  SetWidgetPropertyValue(Table, Id, Property, Bytes);
}

static VOID SetTablePointer(WIDGET_PROPERTY_ROW *Table, UINT32 Id, UINT32 Property, const VOID *Pointer) {
  UINT8 Bytes[16] = {0};
  CopyMem(Bytes, &Pointer, sizeof(Pointer));
  SetWidgetPropertyValue(Table, Id, Property, Bytes);
}

static WIDGET_PROPERTY_ROW *DashboardProperties(VOID) {
  if (SetupLayoutVariant == 0) {
    return mDashboardProperties0;
  }
  if (mDashboardProperties1[0].WidgetId == 0) {
    CopyMem(mDashboardProperties1, mDashboardProperties0, sizeof(mDashboardProperties0));
    static const UINT32 kLeft[] = {ID_INFORMATION, ID_TEMPERATURE, ID_VOLTAGES, ID_DRAM};
    static const UINT32 kRight[] = {ID_COLUMN, ID_BOOT_MENU_GROUP};
    for (UINT32 Id : kLeft) {
      SetTableValue(mDashboardProperties1, Id, 301, RIGHT_X);
    }
    for (UINT32 Id : kRight) {
      SetTableValue(mDashboardProperties1, Id, 301, LEFT_X);
    }
  }
  return mDashboardProperties1;
}

// ---- The tree ------------------------------------------------------------------------------------------

static GUI_NODE *mDashboardBlock;
static GUI_NODE *mFaqWindow;
static BOOLEAN mDashboardShown;
static BOOLEAN mBootPanelEnlarged;
// The K.T.R.V. combo's options (own string tokens).
static UINT16 mProfileTokens[ARRAY_SIZE(((MEMORY_PROFILE_OPTIONS *)NULL)->Ids)];
// The fan preview: the CPU fan's curve record scaled to the preview.
static FAN_CURVE_RECORD mFanPreview;
// The graphs' axis records: the history (0 to 100 degrees) and the curve
// preview (0 to 100 on both axes).  Byte 0 is the mode (0 history, 1
// curve), bytes 2-3 the lower bound, 4-5 the x range, 6-7 the full scale.
static const UINT8 kTemperatureAxes[LINE_GRAPH_SETTINGS_SIZE] = {0, 0, 0, 0, 100, 0, 100, 0};
static const UINT8 kFanAxes[LINE_GRAPH_SETTINGS_SIZE] = {1, 0, 0, 0, 100, 0, 100, 0};

static GUI_NODE *RowNode(UINT32 Own) {
  for (UINTN Row = 0; mDashboardBlock != NULL && Row < DASHBOARD_ROWS; Row++) {
    if (kDashboardRows[Row].OwnId == Own) {
      return &mDashboardBlock[Row];
    }
  }
  return NULL;
}

static GUI_NODE *NodeOfId(UINT32 Id) { return Dashboard != NULL ? GuiNodeFindById(Dashboard, Id) : NULL; }

// A text into the dashboard's own string Id.
static VOID SetDashboardText(UINT16 Id, const CHAR16 *Text) {
  if (Text != NULL) {
    SetHiiStringFormatted(EngineHiiHandle, DASHBOARD_STRING(Id), u"%s", Text);
  }
}

// The node's subtree shows its texts again (nothing before the widgets).
static VOID Redraw(GUI_NODE *Node) {
  if (Node != NULL && GuiNodeWidget(Node) != NULL) {
    GuiNodeMarkDirty(Node);
    GuiNodeRaiseDirty(Node, GUI_DIRTY_ALL);
    GuiNodeApplyDirty(Node);
  }
}

// ---- Board texts ---------------------------------------------------------------------------------

// A status text of the board into own string Id, behind Prefix (own
// string, 0 for none); nothing when the board gives none.
static VOID StatusIntoString(UINTN Item, UINT16 Id, UINT16 Prefix) {
  CHAR16 *Text = NULL;
  BoardStatusTextCallback(Item, &Text, NULL);
  if (Text == NULL) {
    return;
  }
  CHAR16 *Lead = Prefix != 0 ? GetHiiString(EngineHiiHandle, DASHBOARD_STRING(Prefix), NULL) : NULL;
  SetHiiStringFormatted(EngineHiiHandle, DASHBOARD_STRING(Id), u"%s%s", Lead != NULL ? Lead : u"", Text);
  DxeFreePool(Lead);
  DxeFreePool(Text);
}

static VOID FillInformation(VOID) {
  StatusIntoString(0, 306, 0);
  StatusIntoString(1, 307, 0);
  StatusIntoString(2, 309, 308);
  StatusIntoString(8, 311, 310);
  for (UINTN Slot = 0; Slot < 8; Slot++) {
    CHAR16 *Text = NULL;
    BoardDimmTextCallback(Slot, &Text);
    SetDashboardText((UINT16)(321 + 2 * Slot), Text);
    DxeFreePool(Text);
  }
  for (UINTN Port = 0; Port < SATA_PORT_COUNT; Port++) {
    CHAR16 Text[SATA_PORT_TEXT_CHARS + 1];
    ZeroMem(Text, sizeof(Text));
    BoardPortTextCallback(Port, Text);
    SetDashboardText((UINT16)(338 + 2 * Port), Text);
  }
}

// ---- Fans ------------------------------------------------------------------------------------------

// A node of the fan list (type, id, kind, own string) with a layout record.
static GUI_NODE *NewFanNode(GUI_NODE *Parent, UINT32 Type, UINT32 Id, UINT32 Kind, UINT16 StringId) {
  GUI_NODE *Node = NewLayoutButtonNode(Id, Kind, StringId, 0);
  if (Node != NULL) {
    Node->NodeType = Type;
    Node->Style = StringId != 0 ? DISPLAY_FORMAT_STRING : 0;
    Node->Active = 0;
    GuiNodeAppendChild(Parent, Node);
  }
  return Node;
}

// A row per shown fan under the fan group: the group with the turning
// image, the name and the value.
static VOID BuildFanList(VOID) {
  GUI_NODE *Group = RowNode(OWN_FAN_GROUP);
  if (Group == NULL) {
    return;
  }
  for (const DASHBOARD_FAN_ROW &Fan : FanRow) {
    if (!Fan.Shown) {
      continue;
    }
    GUI_NODE *Row = NewFanNode(Group, NODE_TYPE_GROUP, ID_FAN_ROW, 0, 0);
    if (Row == NULL || NewFanNode(Row, NODE_TYPE_ANIMATED_IMAGE, ID_FAN_IMAGE, 0, 0) == NULL ||
        NewFanNode(Row, NODE_TYPE_TEXT, ID_FAN_NAME, KIND_TEXT, DASHBOARD_STRING(Fan.NameId)) == NULL ||
        NewFanNode(Row, NODE_TYPE_TEXT, ID_FAN_VALUE, KIND_TEXT, DASHBOARD_STRING(Fan.ValueId)) == NULL) {
      return;
    }
  }
  ApplyWidgetProperties(Group, DashboardProperties());
}

// The table row of a fan list row (by its value string).
static const DASHBOARD_FAN_ROW *FanOfRow(GUI_NODE *Row) {
  for (GUI_NODE *Child = Row->FirstChild; Child != NULL; Child = Child->NextSibling) {
    if (Child->Id != ID_FAN_VALUE || !GuiNodeHasItem(Child) || Child->Item->Data == NULL) {
      continue;
    }
    UINT16 Id = ((LAYOUT_ITEM_DATA *)Child->Item->Data)->StringId;
    for (const DASHBOARD_FAN_ROW &Fan : FanRow) {
      if (DASHBOARD_STRING(Fan.ValueId) == Id) {
        return &Fan;
      }
    }
  }
  return NULL;
}

// Every fan image turns (On), slowly below 1000 rpm, or stands still: a
// stopped fan's image, or the pump's and flow sensors' own.
static VOID AnimateFans(BOOLEAN On) {
  GUI_NODE *Group = RowNode(OWN_FAN_GROUP);
  for (GUI_NODE *Row = Group != NULL ? Group->FirstChild : NULL; Row != NULL; Row = Row->NextSibling) {
    const DASHBOARD_FAN_ROW *Fan = FanOfRow(Row);
    GUI_NODE *ImageNode = GuiNodeFindById(Row, ID_FAN_IMAGE);
    CAnimatedImage *Image = (CAnimatedImage *)GuiNodeControl(ImageNode);
    if (Fan == NULL || Image == NULL) {
      continue;
    }
    UINT64 Reading = Fan->StatusItem < DASHBOARD_READING_ITEMS ? DashboardReadings[Fan->StatusItem] : 0;
    DASHBOARD_FAN_IMAGE Look = DashboardFanImage(Fan->StatusItem, Reading, On);
    Image->FixedImageId = (UINT16)Look.Still;
    Image->Rotate = 0;
    if (Look.Running) {
      Image->SetSpeedMode(Look.Slow ? 1 : 0);
    }
    Image->SetRunning(Look.Running);
  }
}

// ---- Fan curves ------------------------------------------------------------------------------------

// The CPU fan's live record with each of its curves scaled to the preview.
static VOID MakeFanPreview(VOID) {
  CopyMem(&mFanPreview, &FanCurveTable[KFAN_FAN_CPU - 14], sizeof(mFanPreview));
  FAN_CURVE *Curves[] = {&mFanPreview.Standard, &mFanPreview.Turbo, &mFanPreview.Silent, &mFanPreview.FullSpeed,
                         &mFanPreview.Manual};
  for (FAN_CURVE *Curve : Curves) {
    FanCurveScale(Curve, FAN_PREVIEW_WIDTH, FAN_PREVIEW_HEIGHT);
  }
}

VOID SetDashboardFanCurves(VOID) {
  MakeFanPreview();
  WIDGET_PROPERTY_ROW *Table = DashboardProperties();
  SetTablePointer(Table, ID_FAN_GRAPH, 387, kFanAxes);
  SetTablePointer(Table, ID_FAN_GRAPH, 361, &mFanPreview);
}

VOID UpdateDashboardFanCurves(VOID) {
  MakeFanPreview();
  CLineGraph *Graph = (CLineGraph *)GuiNodeControl(NodeOfId(ID_FAN_GRAPH));
  if (Graph != NULL) {
    CopyMem(&Graph->Record, &mFanPreview, sizeof(Graph->Record));
    Graph->GetWidget()->Invalidate();
  }
}

// ---- Memory profile -------------------------------------------------------------------------------

#define DESCRIPTION_CHARS 81

static SELECTION_RECORD *ProfileComboData(VOID) {
  GUI_NODE *Combo = RowNode(OWN_PROFILE_COMBO);
  return Combo != NULL && GuiNodeHasItem(Combo) && Combo->Item->ItemKind == KIND_PROFILE_COMBO
             ? (SELECTION_RECORD *)Combo->Item->Data
             : NULL;
}

static VOID ShowProfileDescription(BOOLEAN Disabled) {
  CHAR16 Text[DESCRIPTION_CHARS];
  if (Disabled || OcSettings == NULL || OcSettings->Description == NULL) {
    UnicodeSPrint(Text, ARRAY_SIZE(Text), u"%s", u"Disabled");
  } else {
    // Another driver's text: bounded to the buffer.
    UnicodeSPrint(Text, ARRAY_SIZE(Text), u"%s", OcSettings->Description);
  }
  SetDashboardText(362, Text);
}

// The profile shown: Off (or no profile on offer) shows "Disabled".
static VOID RefreshMemoryProfile(BOOLEAN Off) {
  MEMORY_PROFILE_OPTIONS Options;
  BuildMemoryProfileOptions(OcSettings, Off, &Options);
  SELECTION_RECORD *Data = ProfileComboData();
  if (Data != NULL) {
    for (UINTN Index = 0; Index < Options.Count && Index < ARRAY_SIZE(mProfileTokens); Index++) {
      mProfileTokens[Index] = DASHBOARD_STRING(Options.Ids[Index]);
    }
    Data->TitleToken = DASHBOARD_STRING(458);
    Data->Tokens = mProfileTokens;
    Data->Count = Options.Count;
    Data->Selection = Options.Selected;
  }
  ShowProfileDescription(Off || Options.Count <= 1 || Options.Selected == Options.Count - 1);
  GuiNodeRaiseDirty(RowNode(OWN_PROFILE_COMBO), GUI_DIRTY_ALL);
  GuiNodeRaiseDirty(RowNode(OWN_PROFILE_TEXT), GUI_DIRTY_ALL);
  if (CurrentMainPage != NULL && GuiNodeWidget(CurrentMainPage) != NULL) {
    GuiNodeApplyDirty(CurrentMainPage);
  }
}

VOID SelectMemoryProfile(UINT8 Index) {
  if (OcSettings == NULL) {
    return;
  }
  OcSettings->SetProfile(OcSettings, Index);
  RefreshMemoryProfile(FALSE);
}

// The combo's handler: its item is focused on return, its choice goes to
// the profiles' driver.
static VOID MemoryProfileChosen(GUI_NODE_ITEM *Item, VOID *Value) {
  SELECTION_RECORD *Data = Item != NULL && Item->ItemKind == KIND_PROFILE_COMBO ? (SELECTION_RECORD *)Item->Data : NULL;
  MainPageFocusItem = Item;
  if (Data != NULL) {
    SelectMemoryProfile((UINT8)Data->Selection);
  }
}

// ---- System-tuning mode ---------------------------------------------------------------------------

// The mode button's text and colours of Mode, and its dirty levels.
static VOID ShowModeButton(UINT8 Mode) {
  GUI_NODE *Button = RowNode(OWN_MODE_BUTTON);
  if (Button == NULL || !GuiNodeHasItem(Button) || Mode >= ARRAY_SIZE(TuningModeLooks)) {
    return;
  }
  const TUNING_MODE_LOOK *Look = &TuningModeLooks[Mode];
  ((LAYOUT_ITEM_DATA *)Button->Item->Data)->StringId = DASHBOARD_STRING(Look->TextId);
  WIDGET_PROPERTY_ROW *Table = DashboardProperties();
  // Normal, focused, hover and hover-and-focused text colours.
  static const UINT32 kColours[] = {305, 314, 316, 317};
  for (UINT32 Property : kColours) {
    SetTableValue(Table, ID_MODE_BUTTON, Property, Look->Colour);
  }
  ApplyWidgetProperties(Button, Table);
  // The control takes the new colours from its attribute list.
  GuiNodeBind(Button);
  Redraw(Button);
}

// The picture switches of Mode: at once (Slide FALSE), or sliding in over
// the pictures of From.
static VOID ShowModePictures(UINT8 Mode, UINT8 From, BOOLEAN Slide) {
  struct SWITCH_PICTURES {
    UINT32 Id;
    BOOLEAN A;
  };
  static const SWITCH_PICTURES kSwitches[] = {{ID_SWITCH_A, TRUE}, {ID_SWITCH_B, FALSE}};
  for (const SWITCH_PICTURES &Entry : kSwitches) {
    CPictureSwitch *Switch = (CPictureSwitch *)GuiNodeControl(NodeOfId(Entry.Id));
    if (Switch == NULL || Mode >= ARRAY_SIZE(TuningModeLooks)) {
      continue;
    }
    const TUNING_MODE_LOOK *New = &TuningModeLooks[Mode];
    UINT16 Picture = (UINT16)(Entry.A ? New->PictureA : New->PictureB);
    if (Slide && From < ARRAY_SIZE(TuningModeLooks)) {
      const TUNING_MODE_LOOK *Old = &TuningModeLooks[From];
      Switch->Back->SetImageById(Switch->IdImages[VisualNormal].Guid,
                                 (UINT16)(Entry.A ? Old->PictureA : Old->PictureB));
      Switch->SetImageId(Picture);
      Switch->Mode = PICTURE_SWITCH_SLIDE;
      Switch->StartSwitch();
    } else {
      Switch->SetImageId(Picture);
    }
    GuiNodeRaiseDirty(NodeOfId(Entry.Id), GUI_DIRTY_ALL);
  }
}

static VOID ShowTuningMode(VOID) {
  if (ChosenTuningMode == 0xFF) {
    ReadTuningMode();
    ShowModeButton(TuningMode);
    ShowModePictures(TuningMode, TuningMode, FALSE);
    ShownTuningMode = TuningMode;
    return;
  }
  if (TuningMode == ShownTuningMode) {
    return;
  }
  ShowModeButton(TuningMode);
  ShowModePictures(TuningMode, ShownTuningMode, TRUE);
  CGuiApplication *App = CGuiApplication::Existing();
  if (App != NULL && App->AnimationRequest != 0) {
    App->AnimationRequest = 0;
    App->NotifyClients(3);
  }
  ShownTuningMode = TuningMode;
}

static VOID PreviousTuningMode(GUI_NODE_ITEM *Item, VOID *Value) {
  TuningMode = PreviousTuningModeOf(TuningMode, TuningModeCount);
  ChosenTuningMode = TuningMode;
  ShowTuningMode();
}

static VOID NextTuningMode(GUI_NODE_ITEM *Item, VOID *Value) {
  TuningMode = NextTuningModeOf(TuningMode, TuningModeCount);
  ChosenTuningMode = TuningMode;
  ShowTuningMode();
}

// ---- Boot priority ----------------------------------------------------------------------------------

static VOID BuildBootPriorityList(VOID) {
  GUI_NODE *Container = RowNode(OWN_BOOT_CONTAINER);
  UINTN Count = 0;
  UINT16 *Entries = DashboardBootPriorityEntries(&Count);
  DashboardBootItemCount = 0;
  for (UINTN Index = 0; Container != NULL && Index < Count && Index < DASHBOARD_BOOT_ITEMS_MAX; Index++) {
    UINT32 Id = BOOT_ICON_FIRST_ID + (GetBootDeviceTypeIndex(Entries[Index]) & 7);
    GUI_NODE *Node = NewLayoutButtonNode(Id, KIND_BOOT_ITEM, Entries[Index], 0);
    if (Node == NULL) {
      break;
    }
    GuiNodeAppendChild(Container, Node);
    DashboardBootItemCount++;
  }
  DxeFreePool(Entries);
  if (Container != NULL) {
    ApplyWidgetProperties(Container, DashboardProperties());
    Container->DirtyLevel = GUI_DIRTY_REBUILD;
  }
}

// The compact and enlarged layouts of the boot priority: the tuning panel's
// height, the boot panel's y and height, the container's height.
struct BOOT_PANEL_LAYOUT {
  UINT32 TuningHeight, BootY, BootHeight, ContainerHeight;
};
static const BOOT_PANEL_LAYOUT kBootPanelLayouts[2] = {{228, 230, 311, 245}, {0, 0, 541, 473}};

// "Switch all": the boot priority takes the tuning panel's place, or gives
// it back.
// The boot layout's sizes into the property table, so that a container
// rebuilt later keeps them.
static WIDGET_PROPERTY_ROW *SetBootPanelLayout(BOOLEAN Enlarged) {
  const BOOT_PANEL_LAYOUT *Layout = &kBootPanelLayouts[Enlarged ? 1 : 0];
  WIDGET_PROPERTY_ROW *Table = DashboardProperties();
  SetTableValue(Table, ID_TUNING_PANEL, 304, Layout->TuningHeight);
  SetTableValue(Table, ID_BOOT_PANEL, 301, 0);
  SetTableValue(Table, ID_BOOT_PANEL, 302, Layout->BootY);
  SetTableValue(Table, ID_BOOT_PANEL, 304, Layout->BootHeight);
  SetTableValue(Table, ID_BOOT_CONTAINER, 304, Layout->ContainerHeight);
  return Table;
}

static VOID ToggleBootPriorityPanel(GUI_NODE_ITEM *Item, VOID *Value) {
  mBootPanelEnlarged = !mBootPanelEnlarged;
  WIDGET_PROPERTY_ROW *Table = SetBootPanelLayout(mBootPanelEnlarged);
  static const UINT32 kPanels[] = {ID_TUNING_PANEL, ID_BOOT_PANEL, ID_BOOT_CONTAINER};
  for (UINT32 Id : kPanels) {
    GUI_NODE *Panel = NodeOfId(Id);
    if (Panel == NULL) {
      continue;
    }
    // Only the panel's own list: its children's controls keep theirs.
    for (const WIDGET_PROPERTY_ROW *Row = Table; Row->WidgetId != 0; Row++) {
      if (Row->WidgetId == Id) {
        BuildAttributeList(&Panel->Attributes, Row);
        break;
      }
    }
    GuiNodeBind(Panel);
  }
  CWidget *Tuning = GuiNodeWidget(NodeOfId(ID_TUNING_PANEL));
  if (Tuning != NULL) {
    Tuning->SetVisible(!mBootPanelEnlarged);
  }
  CMovableItemContainer *Container = (CMovableItemContainer *)GuiNodeControl(NodeOfId(ID_BOOT_CONTAINER));
  if (Container != NULL) {
    Container->Relayout();
  }
}

static VOID FocusBootPriority(GUI_NODE_ITEM *Item, VOID *Value) { MainPageFocusItem = Item; }

// ---- The temperature history -----------------------------------------------------------------------

// The newest sample into the graph control's history, and its text.
static VOID AppendTemperatureSample(VOID) {
  GUI_NODE *GraphNode = RowNode(OWN_TEMPERATURE_GRAPH);
  CLineGraph *Graph = (CLineGraph *)GuiNodeControl(GraphNode);
  if (Graph != NULL && Graph->Samples != NULL) {
    ShiftInSample(Graph->Samples, (UINTN)Graph->SampleCount,
                  DashboardTemperatureSamples[DASHBOARD_TEMPERATURE_SAMPLES - 1]);
    Graph->GetWidget()->Invalidate();
  }
  SetDashboardText(313, DashboardTexts.CpuTemperature);
  Redraw(RowNode(OWN_TEMPERATURE_TEXT));
}

// ---- The dashboard ----------------------------------------------------------------------------------

VOID BuildDashboard(VOID) {
  FillInformation();
  SyncTuningMode();
  ReadTuningMode();
  GUI_NODE *Block = NULL;
  SetDashboardFanCurves();
  SetTablePointer(DashboardProperties(), ID_TEMPERATURE_GRAPH, 387, kTemperatureAxes);
  GUI_NODE *Root = GuiNodeBuildTree(kDashboardRows, DASHBOARD_ROWS, NULL, &Block);
  if (Root == NULL) {
    return;
  }
  for (UINTN Row = 0; Row < DASHBOARD_ROWS; Row++) {
    GUI_NODE *Node = &Block[Row];
    Node->Item->ItemKind = DashboardItemKind(&kDashboardRows[Row]);
    LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)Node->Item->Data;
    if (Data->Callback != NULL) {
      Data->CallbackC = Data->Callback;
    }
    if (Node->OwnId == OWN_RAID_TIP) {
      Data->CallbackC = DashboardRaidTip;
      Node->Active = 1;
    }
  }
  Root->Active = 1;
  mDashboardBlock = Block;
  // The combo's record is a selection record: its choice and options.
  GUI_NODE *Combo = RowNode(OWN_PROFILE_COMBO);
  SELECTION_RECORD *ComboData = (SELECTION_RECORD *)DxeAllocateZeroPool(sizeof(SELECTION_RECORD));
  if (ComboData != NULL) {
    CopyMem(&ComboData->Item, Combo->Item->Data, sizeof(LAYOUT_ITEM_DATA));
    DxeFreePool(Combo->Item->Data);
    Combo->Item->Data = ComboData;
    Combo->ValueKind = VALUE_KIND_OPTION_LIST;
  } else {
    // Without its record the combo is a plain row that takes no choice.
    Combo->Item->ItemKind = 0;
  }
  RefreshMemoryProfile(FALSE);
  // Each session starts with the compact boot priority.
  mBootPanelEnlarged = FALSE;
  SetBootPanelLayout(FALSE);
  ApplyWidgetProperties(Root, DashboardProperties());
  mDashboardShown = FALSE;
  Dashboard = Root;
  mFaqWindow = BuildFaqWindow(OWN_FAQ_FIRST, ID_FAQ_FIRST, 700, 600);
  BuildFanList();
}

VOID EnterDashboard(VOID) {
  if (Dashboard == NULL) {
    return;
  }
  if (mDashboardShown) {
    FreeLayoutButtonNodes(RowNode(OWN_BOOT_CONTAINER), TRUE);
  }
  BuildBootPriorityList();
  RefreshMemoryProfile(FALSE);
  SyncTuningMode();
  ReadTuningMode();
  GuiNodeMarkDirty(Dashboard);
  GuiNodeRaiseDirty(Dashboard, GUI_DIRTY_ALL);
  ShowGuiPage(Dashboard, NULL);
  KFanLoadSettings();
  UpdateDashboardFanCurves();
  AnimateFans(TRUE);
  ShowTuningMode();
  CurrentMainPage = Dashboard;
  MainPageFocusItem = Dashboard->Item;
  mDashboardShown = TRUE;
}

VOID LeaveDashboard(VOID) {
  AnimateFans(FALSE);
  WriteBackBootPriority();
  BoardTuningSetCallback(TuningMode);
  if (AdvancedModeRoot == NULL) {
    return;
  }
  MainPageFocusItem = LastTabItem != NULL ? LastTabItem : AdvancedModeRoot->Item;
  ShowGuiPage(AdvancedModeRoot, MainPageFocusItem);
  if (CurrentFormPage != NULL) {
    GuiNodeMarkDirty(CurrentFormPage);
    GuiNodeApplyDirty(CurrentFormPage);
  }
  GuiNodeRaiseDirty(AdvancedModeRoot, GUI_DIRTY_ALL);
  CurrentMainPage = AdvancedModeRoot;
}

VOID RefreshDashboard(GUI_NODE_ITEM *Item) {
  if (Dashboard == NULL) {
    return;
  }
  DASHBOARD_TICK Tick = DashboardRefreshStep();
  if (Tick.FanRow >= 0) {
    SetDashboardText(FanRow[Tick.FanRow].ValueId, DashboardTexts.FanValue[Tick.FanRow]);
    Redraw(RowNode(OWN_FAN_LIST));
    Redraw(NodeOfId(ID_TEMPERATURE));
    Redraw(NodeOfId(ID_VOLTAGES));
  }
  if (Tick.FansRestarted) {
    AnimateFans(TRUE);
  }
  if (Tick.Reading == 0) {
    SetDashboardText(316, DashboardTexts.CoreVoltage);
    Redraw(NodeOfId(ID_CORE_VOLTAGE));
  } else if (Tick.Reading == 1) {
    SetDashboardText(318, DashboardTexts.BoardTemperature);
    Redraw(NodeOfId(ID_BOARD_TEMPERATURE));
  }
  if (Tick.Sampled) {
    AppendTemperatureSample();
  }
}

// After the defaults were loaded: a changed overclocking store shows the
// mode as customized, and the memory profile is read again.
VOID RefreshDashboardAfterDefaults(VOID) {
  if (Dashboard == NULL || CurrentMainPage != Dashboard) {
    return;
  }
  SyncTuningMode();
  ChosenTuningMode = 0xFF;
  ShowTuningMode();
  RefreshMemoryProfile(FALSE);
}

VOID FreeDashboardTree(BOOLEAN WidgetsAlive) {
  if (mFaqWindow != NULL) {
    if (WidgetsAlive) {
      GuiNodeDestroyWidgets(mFaqWindow);
    }
    FreeFaqWindow(mFaqWindow);
    mFaqWindow = NULL;
  }
  if (mDashboardBlock != NULL) {
    if (WidgetsAlive) {
      GuiNodeDestroyWidgets(Dashboard);
    }
    FreeLayoutButtonNodes(RowNode(OWN_BOOT_CONTAINER), FALSE);
    FreeLayoutButtonNodes(RowNode(OWN_FAN_GROUP), FALSE);
    DashboardBootItemCount = 0;
    GuiNodeFreeBlock(mDashboardBlock, DASHBOARD_ROWS);
    mDashboardBlock = NULL;
    Dashboard = NULL;
  }
  FreeDashboardTexts();
  ReleaseDashboardBootOrder();
  mDashboardShown = FALSE;
}

// ---- Buttons ----------------------------------------------------------------------------------------

static VOID DashboardClock(GUI_NODE_ITEM *Item, VOID *Value) { OpenDateTimeDialog(); }

// As the Advanced Mode twin, with the tooltip below and left of the button.
static VOID ResizeBarButton(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Value == NULL) {
    OpenResizeBarPopup(Item);
    return;
  }
  if (HideTooltipOnLeave(Value)) {
    return;
  }
  CWidget *Button = GuiNodeWidget(Dashboard != NULL ? GuiNodeFindByRecord(Item, Dashboard) : NULL);
  if (Button != NULL) {
    ShowTooltipAt(Button->GetScreenX() - RESIZE_TIP_LEFT, Button->GetScreenY() + Button->GetHeight() + RESIZE_TIP_BELOW,
                  RESIZE_TIP_WIDTH, RESIZE_TIP_HEIGHT, STR_RESIZE_BAR_TIP);
  }
}

// The RAID driver's advice as the tooltip of the item of own id 45132.
static VOID DashboardRaidTip(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Value == NULL || HideTooltipOnLeave(Value)) {
    return;
  }
  CWidget *Anchor = GuiNodeWidget(Dashboard != NULL ? GuiNodeFindByRecord(Item, Dashboard) : NULL);
  if (Anchor != NULL) {
    ShowTooltipAt(Anchor->GetScreenX(), Anchor->GetScreenY() + Anchor->GetHeight() + RESIZE_TIP_BELOW,
                  RESIZE_TIP_WIDTH, RESIZE_TIP_HEIGHT / 2, STR_RAID_STORAGE_TIP);
  }
}

static VOID ShowDashboardFaq(GUI_NODE_ITEM *Item, VOID *Value) { ShowFaqWindowOver(mFaqWindow, Dashboard, Item, Value); }

static VOID DashboardBootMenuClicked(GUI_NODE_ITEM *Item, VOID *Value) {
  if (ShownPage == Dashboard) {
    DashboardBootMenu(NULL, NULL, NULL);
  }
}

static VOID DashboardDefaults(GUI_NODE_ITEM *Item, VOID *Value) {
  if (ShownPage != NULL && (ShownPage == AdvancedModeRoot || ShownPage == Dashboard)) {
    ShowConfirmBox(&MessageTextTable[MESSAGE_LOAD_OPTIMIZED], CONFIRM_OPTIMIZED_DEFAULTS);
  }
}

static VOID DashboardSaveExit(GUI_NODE_ITEM *Item, VOID *Value) {
  WriteBackBootPriority();
  ShowConfirmBox(&MessageTextTable[MESSAGE_SAVE_AND_EXIT], CONFIRM_SAVE_AND_EXIT);
}

static VOID LeaveDashboardClicked(GUI_NODE_ITEM *Item, VOID *Value) { LeaveDashboard(); }
