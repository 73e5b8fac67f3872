// The JX Mode dashboard on the GuiNode tree: its panels filled from the
// board callbacks, the once-a-second refresh, the system-tuning mode's
// button and arrows, the memory profile, the boot priority built from the
// cached BootOrder and carried back when the dashboard is left, and the
// buttons to the other screens.
//
// Minimal tree until the dashboard's full layout and its two property
// tables land: the main rows of the layout with the texts, readings, fan
// values, the mode button and arrows, the boot-priority container and the
// buttons, placed by one table for both layout variants; no pictures, fan
// images, fan-curve preview, temperature graph drawing or FAQ window.
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "browser/ui/Popups.h"
#include "frontend/bind/Binding.h"
#include "frontend/board/BoardInfo.h"
#include "frontend/dashboard/DashboardModel.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/frontpage/FrontPageModel.h"
#include "frontend/frontpage/MainScreens.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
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
#define BOOT_ICON_FIRST_ID 47229

struct DASHBOARD_PLACE {
  INT32 X, Y, Width, Height;
  UINT32 Foreground, Background;
};

static VOID DashboardClock(GUI_NODE_ITEM *Item, VOID *Value);
static VOID PreviousTuningMode(GUI_NODE_ITEM *Item, VOID *Value);
static VOID NextTuningModeClicked(GUI_NODE_ITEM *Item, VOID *Value);
static VOID ToggleBootPriorityPanel(GUI_NODE_ITEM *Item, VOID *Value);
static VOID FocusBootPriority(GUI_NODE_ITEM *Item, VOID *Value);
static VOID DashboardBootMenuClicked(GUI_NODE_ITEM *Item, VOID *Value);
static VOID DashboardDefaults(GUI_NODE_ITEM *Item, VOID *Value);
static VOID DashboardSaveExit(GUI_NODE_ITEM *Item, VOID *Value);
static VOID LeaveDashboardClicked(GUI_NODE_ITEM *Item, VOID *Value);

static const LAYOUT_TABLE_ROW kDashboardRows[] = {
    {NULL, 0, 0, 2001, 0, 45056, 47104},
    {DashboardClock, 0, 105, 1015, 45056, 45066, 47114},
    {NULL, DASHBOARD_STRING(202), 105, 1002, 45056, 45074, 47122},
    {NULL, DASHBOARD_STRING(208), 105, 1002, 45056, 45077, 47125},
    {NULL, DASHBOARD_STRING(616), 105, 1002, 45056, 45080, 47128},
    {NULL, DASHBOARD_STRING(305), 105, 2004, 45056, 45084, 47132},
    {NULL, DASHBOARD_STRING(306), 105, 1001, 45084, 45085, 47133},
    {NULL, DASHBOARD_STRING(307), 105, 1001, 45084, 45086, 47134},
    {NULL, DASHBOARD_STRING(309), 105, 1001, 45084, 45087, 47135},
    {NULL, DASHBOARD_STRING(311), 105, 1001, 45084, 45088, 47136},
    {NULL, DASHBOARD_STRING(312), 105, 2004, 45056, 45090, 47138},
    {NULL, 0, 0, 1016, 45090, 45091, 47140},
    {NULL, DASHBOARD_STRING(313), 105, 1001, 45090, 45092, 47141},
    {NULL, 0, 0, 2004, 45056, 45094, 47142},
    {NULL, DASHBOARD_STRING(315), 105, 1001, 45094, 45095, 47144},
    {NULL, DASHBOARD_STRING(316), 105, 1001, 45094, 45096, 47145},
    {NULL, DASHBOARD_STRING(317), 105, 1001, 45094, 45097, 47146},
    {NULL, DASHBOARD_STRING(318), 105, 1001, 45094, 45098, 47147},
    {NULL, DASHBOARD_STRING(319), 105, 2004, 45056, 45101, 47149},
    {NULL, DASHBOARD_STRING(321), 105, 1001, 45101, 45102, 47151},
    {NULL, DASHBOARD_STRING(323), 105, 1001, 45101, 45103, 47151},
    {NULL, DASHBOARD_STRING(325), 105, 1001, 45101, 45104, 47151},
    {NULL, DASHBOARD_STRING(327), 105, 1001, 45101, 45105, 47151},
    {NULL, DASHBOARD_STRING(329), 105, 1001, 45101, 45106, 47151},
    {NULL, DASHBOARD_STRING(331), 105, 1001, 45101, 45107, 47151},
    {NULL, DASHBOARD_STRING(333), 105, 1001, 45101, 45108, 47151},
    {NULL, DASHBOARD_STRING(335), 105, 1001, 45101, 45109, 47151},
    {NULL, DASHBOARD_STRING(336), 105, 2004, 45056, 45116, 47165},
    {NULL, 0, 0, 2002, 45116, 45117, 47166},
    {NULL, DASHBOARD_STRING(338), 105, 1001, 45117, 45118, 47168},
    {NULL, DASHBOARD_STRING(340), 105, 1001, 45117, 45119, 47168},
    {NULL, DASHBOARD_STRING(342), 105, 1001, 45117, 45120, 47168},
    {NULL, DASHBOARD_STRING(344), 105, 1001, 45117, 45121, 47168},
    {NULL, DASHBOARD_STRING(346), 105, 1001, 45117, 45122, 47168},
    {NULL, DASHBOARD_STRING(348), 105, 1001, 45117, 45123, 47168},
    {NULL, DASHBOARD_STRING(350), 105, 1001, 45117, 45124, 47168},
    {NULL, DASHBOARD_STRING(352), 105, 1001, 45117, 45125, 47168},
    {NULL, DASHBOARD_STRING(354), 105, 1001, 45117, 45126, 47168},
    {NULL, DASHBOARD_STRING(458), 105, 2004, 45056, 45112, 47162},
    {NULL, DASHBOARD_STRING(458), 106, 1008, 45112, 45113, 47163},
    {NULL, DASHBOARD_STRING(362), 105, 1001, 45112, 45114, 47164},
    {NULL, DASHBOARD_STRING(365), 105, 2001, 45056, 45134, 47178},
    {NULL, DASHBOARD_STRING(366), 105, 1001, 45134, 45135, 47184},
    {NULL, DASHBOARD_STRING(367), 105, 1001, 45134, 45136, 47185},
    {NULL, DASHBOARD_STRING(368), 105, 1001, 45134, 45137, 47184},
    {NULL, DASHBOARD_STRING(369), 105, 1001, 45134, 45138, 47185},
    {NULL, DASHBOARD_STRING(370), 105, 1001, 45134, 45139, 47184},
    {NULL, DASHBOARD_STRING(371), 105, 1001, 45134, 45140, 47185},
    {NULL, DASHBOARD_STRING(372), 105, 1001, 45134, 45141, 47184},
    {NULL, DASHBOARD_STRING(373), 105, 1001, 45134, 45142, 47185},
    {NULL, DASHBOARD_STRING(374), 105, 1001, 45134, 45143, 47184},
    {NULL, DASHBOARD_STRING(375), 105, 1001, 45134, 45144, 47185},
    {NULL, DASHBOARD_STRING(376), 105, 1001, 45134, 45145, 47184},
    {NULL, DASHBOARD_STRING(377), 105, 1001, 45134, 45146, 47185},
    {NULL, DASHBOARD_STRING(378), 105, 1001, 45134, 45147, 47184},
    {NULL, DASHBOARD_STRING(379), 105, 1001, 45134, 45148, 47185},
    {NULL, DASHBOARD_STRING(380), 105, 1001, 45134, 45149, 47184},
    {NULL, DASHBOARD_STRING(381), 105, 1001, 45134, 45150, 47185},
    {NULL, DASHBOARD_STRING(382), 105, 1001, 45134, 45151, 47184},
    {NULL, DASHBOARD_STRING(383), 105, 1001, 45134, 45152, 47185},
    {NULL, DASHBOARD_STRING(384), 105, 1001, 45134, 45153, 47184},
    {NULL, DASHBOARD_STRING(385), 105, 1001, 45134, 45154, 47185},
    {NULL, DASHBOARD_STRING(386), 105, 1001, 45134, 45155, 47184},
    {NULL, DASHBOARD_STRING(387), 105, 1001, 45134, 45156, 47185},
    {NULL, DASHBOARD_STRING(388), 105, 1001, 45134, 45157, 47184},
    {NULL, DASHBOARD_STRING(389), 105, 1001, 45134, 45158, 47185},
    {NULL, DASHBOARD_STRING(415), 105, 2001, 45056, 45149, 47193},
    {NULL, DASHBOARD_STRING(417), 105, 1001, 45149, 45150, 47194},
    {PreviousTuningMode, 0, 105, 1002, 45149, 45151, 47211},
    {NextTuningModeClicked, DASHBOARD_STRING(421), 105, 1002, 45149, 45152, 47210},
    {NextTuningModeClicked, 0, 105, 1002, 45149, 45153, 47212},
    {NULL, DASHBOARD_STRING(426), 105, 2001, 45056, 45169, 47213},
    {NULL, DASHBOARD_STRING(427), 105, 1001, 45169, 45170, 47214},
    {ToggleBootPriorityPanel, DASHBOARD_STRING(428), 105, 1002, 45169, 45171, 47215},
    {FocusBootPriority, 0, 202, 2007, 45169, 45172, 47217},
    {NULL, 0, 0, 2001, 45056, 45174, 47218},
    {DashboardBootMenuClicked, DASHBOARD_STRING(454), 105, 1002, 45174, 45175, 47219},
    {NULL, 0, 0, 2004, 45056, 45177, 47239},
    {DashboardDefaults, DASHBOARD_STRING(455), 105, 1002, 45177, 45178, 47241},
    {DashboardSaveExit, DASHBOARD_STRING(456), 105, 1002, 45177, 45179, 47242},
    {LeaveDashboardClicked, DASHBOARD_STRING(457), 105, 1002, 45177, 45180, 47243},
    {NULL, DASHBOARD_STRING(580), 105, 1002, 45177, 45181, 47244},
};
static const UINT32 kDashboardKinds[] = {
    KIND_DASHBOARD_PANEL, KIND_BUTTON, KIND_OPEN_BUTTON, KIND_OPEN_BUTTON, KIND_OPEN_BUTTON, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_HARDWARE_MONITOR, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_PROFILE_COMBO, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_TEXT, KIND_ARROW, KIND_BUTTON, KIND_ARROW, KIND_TEXT, KIND_TEXT, KIND_BUTTON, KIND_BOOT_CONTAINER, KIND_TEXT, KIND_BUTTON, KIND_TEXT, KIND_BUTTON, KIND_BUTTON, KIND_BUTTON, KIND_OPEN_BUTTON,
};
// Places and colours by row (the rows of a kind share their node id).
static const DASHBOARD_PLACE kDashboardPlaces[] = {
    {0, 0, 1024, 768, 0xFFFFFFFF, 0xFF0E131A},
    {20, 12, 220, 30, 0xFFF2B700, 0xFF0E131A},
    {560, 12, 110, 30, 0xFFFFFFFF, 0xFF232B38},
    {680, 12, 200, 30, 0xFFFFFFFF, 0xFF232B38},
    {890, 12, 114, 30, 0xFFFFFFFF, 0xFF232B38},
    {20, 56, 320, 150, 0xFFF2B700, 0xFF131922},
    {8, 28, 304, 28, 0xFFFFFFFF, 0xFF131922},
    {8, 58, 304, 28, 0xFFFFFFFF, 0xFF131922},
    {8, 88, 304, 28, 0xFFFFFFFF, 0xFF131922},
    {8, 118, 304, 28, 0xFFFFFFFF, 0xFF131922},
    {20, 214, 320, 120, 0xFFF2B700, 0xFF131922},
    {8, 30, 200, 80, 0xFFFFFFFF, 0xFF0E131A},
    {216, 60, 96, 30, 0xFFFFFFFF, 0xFF131922},
    {20, 342, 320, 70, 0xFFFFFFFF, 0xFF131922},
    {8, 6, 200, 28, 0xFF9E9E9E, 0xFF131922},
    {212, 6, 100, 28, 0xFFFFFFFF, 0xFF131922},
    {8, 36, 200, 28, 0xFF9E9E9E, 0xFF131922},
    {212, 36, 100, 28, 0xFFFFFFFF, 0xFF131922},
    {20, 420, 320, 270, 0xFFF2B700, 0xFF131922},
    {8, 30, 304, 28, 0xFFFFFFFF, 0xFF131922},
    {8, 60, 304, 28, 0xFFFFFFFF, 0xFF131922},
    {8, 90, 304, 28, 0xFFFFFFFF, 0xFF131922},
    {8, 120, 304, 28, 0xFFFFFFFF, 0xFF131922},
    {8, 150, 304, 28, 0xFFFFFFFF, 0xFF131922},
    {8, 180, 304, 28, 0xFFFFFFFF, 0xFF131922},
    {8, 210, 304, 28, 0xFFFFFFFF, 0xFF131922},
    {8, 240, 304, 28, 0xFFFFFFFF, 0xFF131922},
    {350, 56, 330, 300, 0xFFF2B700, 0xFF131922},
    {8, 30, 314, 266, 0xFFFFFFFF, 0xFF131922},
    {0, 0, 314, 28, 0xFFFFFFFF, 0xFF131922},
    {0, 29, 314, 28, 0xFFFFFFFF, 0xFF131922},
    {0, 58, 314, 28, 0xFFFFFFFF, 0xFF131922},
    {0, 87, 314, 28, 0xFFFFFFFF, 0xFF131922},
    {0, 116, 314, 28, 0xFFFFFFFF, 0xFF131922},
    {0, 145, 314, 28, 0xFFFFFFFF, 0xFF131922},
    {0, 174, 314, 28, 0xFFFFFFFF, 0xFF131922},
    {0, 203, 314, 28, 0xFFFFFFFF, 0xFF131922},
    {0, 232, 314, 28, 0xFFFFFFFF, 0xFF131922},
    {350, 364, 330, 80, 0xFFF2B700, 0xFF131922},
    {8, 30, 150, 30, 0xFFFFFFFF, 0xFF232B38},
    {166, 30, 156, 30, 0xFFFFFFFF, 0xFF131922},
    {350, 452, 330, 238, 0xFFF2B700, 0xFF131922},
    {8, 30, 80, 30, 0xFF9E9E9E, 0xFF131922},
    {88, 30, 76, 30, 0xFFFFFFFF, 0xFF131922},
    {8, 64, 80, 30, 0xFF9E9E9E, 0xFF131922},
    {88, 64, 76, 30, 0xFFFFFFFF, 0xFF131922},
    {8, 98, 80, 30, 0xFF9E9E9E, 0xFF131922},
    {88, 98, 76, 30, 0xFFFFFFFF, 0xFF131922},
    {8, 132, 80, 30, 0xFF9E9E9E, 0xFF131922},
    {88, 132, 76, 30, 0xFFFFFFFF, 0xFF131922},
    {8, 166, 80, 30, 0xFF9E9E9E, 0xFF131922},
    {88, 166, 76, 30, 0xFFFFFFFF, 0xFF131922},
    {8, 200, 80, 30, 0xFF9E9E9E, 0xFF131922},
    {88, 200, 76, 30, 0xFFFFFFFF, 0xFF131922},
    {170, 30, 80, 30, 0xFF9E9E9E, 0xFF131922},
    {250, 30, 76, 30, 0xFFFFFFFF, 0xFF131922},
    {170, 64, 80, 30, 0xFF9E9E9E, 0xFF131922},
    {250, 64, 76, 30, 0xFFFFFFFF, 0xFF131922},
    {170, 98, 80, 30, 0xFF9E9E9E, 0xFF131922},
    {250, 98, 76, 30, 0xFFFFFFFF, 0xFF131922},
    {170, 132, 80, 30, 0xFF9E9E9E, 0xFF131922},
    {250, 132, 76, 30, 0xFFFFFFFF, 0xFF131922},
    {170, 166, 80, 30, 0xFF9E9E9E, 0xFF131922},
    {250, 166, 76, 30, 0xFFFFFFFF, 0xFF131922},
    {170, 200, 80, 30, 0xFF9E9E9E, 0xFF131922},
    {250, 200, 76, 30, 0xFFFFFFFF, 0xFF131922},
    {690, 56, 314, 228, 0xFFF2B700, 0xFF131922},
    {8, 30, 298, 56, 0xFF9E9E9E, 0xFF131922},
    {8, 110, 40, 40, 0xFFFFFFFF, 0xFF232B38},
    {56, 110, 202, 40, 0xFFFFFFFF, 0xFF232B38},
    {266, 110, 40, 40, 0xFFFFFFFF, 0xFF232B38},
    {690, 292, 314, 311, 0xFFF2B700, 0xFF131922},
    {8, 30, 200, 28, 0xFF9E9E9E, 0xFF131922},
    {210, 30, 96, 28, 0xFFFFFFFF, 0xFF232B38},
    {8, 62, 298, 245, 0xFFFFFFFF, 0xFF0E131A},
    {690, 611, 314, 40, 0xFFFFFFFF, 0xFF131922},
    {8, 4, 298, 32, 0xFFFFFFFF, 0xFF232B38},
    {20, 700, 984, 52, 0xFFFFFFFF, 0xFF131922},
    {8, 8, 236, 36, 0xFFFFFFFF, 0xFF232B38},
    {252, 8, 236, 36, 0xFFFFFFFF, 0xFF232B38},
    {496, 8, 236, 36, 0xFFFFFFFF, 0xFF232B38},
    {740, 8, 236, 36, 0xFFFFFFFF, 0xFF232B38},
};

#define DASHBOARD_ROWS ARRAY_SIZE(kDashboardRows)
static_assert(ARRAY_SIZE(kDashboardKinds) == ARRAY_SIZE(kDashboardRows), "a kind per row");
static_assert(ARRAY_SIZE(kDashboardPlaces) == ARRAY_SIZE(kDashboardRows), "a place per row");

static GUI_NODE *mDashboardBlock;
static BOOLEAN mDashboardShown;

// The node of the row whose own id is Own (NULL before the tree exists).
static GUI_NODE *RowNode(UINT32 Own) {
  for (UINTN Row = 0; mDashboardBlock != NULL && Row < DASHBOARD_ROWS; Row++) {
    if (kDashboardRows[Row].OwnId == Own) {
      return &mDashboardBlock[Row];
    }
  }
  return NULL;
}
#define OWN_CLOCK 45066
#define OWN_CPU_TEMPERATURE 45092
#define OWN_CORE_VOLTAGE 45096
#define OWN_BOARD_TEMPERATURE 45098
#define OWN_PROFILE_COMBO 45113
#define OWN_PROFILE_TEXT 45114
#define OWN_FAN_PANEL 45134
#define OWN_TUNING_PANEL 45149
#define OWN_MODE_BUTTON 45152
#define OWN_BOOT_PANEL 45169
#define OWN_BOOT_CONTAINER 45172

// A text into the dashboard's own string Id.
static VOID SetDashboardText(UINT16 Id, const CHAR16 *Text) {
  if (Text != NULL) {
    HiiSetStringAllLanguages(EngineHiiHandle, DASHBOARD_STRING(Id), Text);
  }
}

// The node shows its text again (nothing before its widgets exist).
static VOID Redraw(GUI_NODE *Node) {
  if (Node != NULL && Dashboard != NULL && Dashboard->Control != NULL) {
    GuiNodeMarkDirty(Node);
    GuiNodeRaiseDirty(Node, GUI_DIRTY_ALL);
    GuiNodeApplyDirty(Node);
  }
}

static VOID SetPlace(GUI_NODE *Node, const DASHBOARD_PLACE *Place) {
  FreeAttributeList(&Node->Attributes);
  const INT32 Values[] = {Place->X, Place->Y, Place->Width, Place->Height};
  for (UINTN Index = 0; Index < ARRAY_SIZE(Values); Index++) {
    AttributeListAppend(&Node->Attributes, (UINT32)(301 + Index), sizeof(INT32), &Values[Index]);
  }
  AttributeListAppend(&Node->Attributes, 305, sizeof(UINT32), &Place->Foreground);
  if (Place->Background != 0) {
    AttributeListAppend(&Node->Attributes, 306, sizeof(UINT32), &Place->Background);
  }
  Node->DirtyLevel = GUI_DIRTY_ALL;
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
  CHAR16 Line[BOARD_TEXT_CHARS * 2];
  UnicodeSPrint(Line, ARRAY_SIZE(Line), u"%s%s", Lead != NULL ? Lead : u"", Text);
  SetDashboardText(Id, Line);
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

// ---- Memory profile -------------------------------------------------------------------------------

#define DESCRIPTION_CHARS 81

static VOID ShowProfileDescription(BOOLEAN Disabled) {
  CHAR16 Text[DESCRIPTION_CHARS];
  if (Disabled || OcSettings == NULL || OcSettings->Description == NULL) {
    UnicodeSPrint(Text, ARRAY_SIZE(Text), u"%s", u"Disabled");
  } else {
    // Another driver's text: bounded to the buffer.
    UnicodeSPrint(Text, ARRAY_SIZE(Text), u"%s", OcSettings->Description);
  }
  SetDashboardText(362, Text);
  Redraw(RowNode(OWN_PROFILE_TEXT));
}

// The profile shown: Off (or no profile on offer) shows "Disabled".
static VOID RefreshMemoryProfile(BOOLEAN Off) {
  MEMORY_PROFILE_OPTIONS Options;
  BuildMemoryProfileOptions(OcSettings, Off, &Options);
  ShowProfileDescription(Off || Options.Count <= 1 || Options.Selected == Options.Count - 1);
  Redraw(RowNode(OWN_PROFILE_COMBO));
}

// The combo's choice (an option index) to the profiles' driver.
VOID SelectMemoryProfile(UINT8 Index) {
  if (OcSettings == NULL) {
    return;
  }
  OcSettings->SetProfile(OcSettings, Index);
  RefreshMemoryProfile(FALSE);
}

// ---- System-tuning mode ---------------------------------------------------------------------------

static VOID ShowTuningMode(VOID) {
  if (ChosenTuningMode == 0xFF) {
    ReadTuningMode();
  }
  GUI_NODE *Button = RowNode(OWN_MODE_BUTTON);
  if (Button == NULL || !GuiNodeHasItem(Button) || TuningMode >= ARRAY_SIZE(TuningModeLooks)) {
    return;
  }
  const TUNING_MODE_LOOK *Look = &TuningModeLooks[TuningMode];
  ((LAYOUT_ITEM_DATA *)Button->Item->Data)->StringId = DASHBOARD_STRING(Look->TextId);
  // Normal, focused, hover and hover-and-focused text colours.
  for (UINT32 Property = 314; Property <= 317; Property++) {
    AttributeListAppend(&Button->Attributes, Property, sizeof(UINT32), &Look->Colour);
  }
  AttributeListAppend(&Button->Attributes, 305, sizeof(UINT32), &Look->Colour);
  ShownTuningMode = TuningMode;
  Redraw(Button);
}

static VOID PreviousTuningMode(GUI_NODE_ITEM *Item, VOID *Value) {
  TuningMode = PreviousTuningModeOf(TuningMode, TuningModeCount);
  ChosenTuningMode = TuningMode;
  ShowTuningMode();
}

static VOID NextTuningModeClicked(GUI_NODE_ITEM *Item, VOID *Value) {
  TuningMode = NextTuningModeOf(TuningMode, TuningModeCount);
  ChosenTuningMode = TuningMode;
  ShowTuningMode();
}

// ---- Boot priority ----------------------------------------------------------------------------------

// The run-time option buttons of the container (widgets first while they
// are alive).
static VOID FreeBootPriorityNodes(BOOLEAN WidgetsAlive) {
  FreeLayoutButtonNodes(RowNode(OWN_BOOT_CONTAINER), WidgetsAlive);
  DashboardBootItemCount = 0;
}

static VOID BuildBootPriorityList(VOID) {
  GUI_NODE *Container = RowNode(OWN_BOOT_CONTAINER);
  UINTN Count = 0;
  UINT16 *Entries = DashboardBootPriorityEntries(&Count);
  for (UINTN Index = 0; Container != NULL && Index < Count && Index < DASHBOARD_BOOT_ITEMS_MAX; Index++) {
    UINT32 Id = BOOT_ICON_FIRST_ID + (GetBootDeviceTypeIndex(Entries[Index]) & 7);
    GUI_NODE *Node = NewLayoutButtonNode(Id, KIND_BOOT_ITEM, Entries[Index], 0);
    if (Node == NULL) {
      break;
    }
    const DASHBOARD_PLACE Place = {0, 0, 96, 96, 0xFFFFFFFF, 0xFF232B38};
    SetPlace(Node, &Place);
    GuiNodeAppendChild(Container, Node);
    DashboardBootItemCount++;
  }
  DxeFreePool(Entries);
  if (Container != NULL) {
    Container->DirtyLevel = GUI_DIRTY_REBUILD;
  }
}

// "Switch all": the boot priority takes the tuning panel's place, or gives
// it back.
static VOID ToggleBootPriorityPanel(GUI_NODE_ITEM *Item, VOID *Value) {
  static BOOLEAN Enlarged;
  Enlarged = !Enlarged;
  GUI_NODE *Tuning = RowNode(OWN_TUNING_PANEL);
  GUI_NODE *Boot = RowNode(OWN_BOOT_PANEL);
  GUI_NODE *Container = RowNode(OWN_BOOT_CONTAINER);
  if (Tuning == NULL || Boot == NULL || Container == NULL) {
    return;
  }
  const DASHBOARD_PLACE TuningPlace = {690, 56, 314, Enlarged ? 0 : 228, 0xFFF2B700, 0xFF131922};
  const DASHBOARD_PLACE BootPlace = {690, Enlarged ? 56 : 292, 314, Enlarged ? 541 : 311, 0xFFF2B700, 0xFF131922};
  const DASHBOARD_PLACE ContainerPlace = {8, 62, 298, Enlarged ? 473 : 245, 0xFFFFFFFF, 0xFF0E131A};
  SetPlace(Tuning, &TuningPlace);
  SetPlace(Boot, &BootPlace);
  SetPlace(Container, &ContainerPlace);
  Redraw(Dashboard);
}

static VOID FocusBootPriority(GUI_NODE_ITEM *Item, VOID *Value) { MainPageFocusItem = Item; }

// ---- The dashboard ----------------------------------------------------------------------------------

VOID BuildDashboard(VOID) {
  FillInformation();
  ReadTuningMode();
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kDashboardRows, DASHBOARD_ROWS, NULL, &Block);
  if (Root == NULL) {
    return;
  }
  for (UINTN Row = 0; Row < DASHBOARD_ROWS; Row++) {
    GUI_NODE *Node = &Block[Row];
    Node->Item->ItemKind = kDashboardKinds[Row];
    LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)Node->Item->Data;
    if (Data != NULL && Data->Callback != NULL) {
      Data->CallbackC = Data->Callback;
    }
    SetPlace(Node, &kDashboardPlaces[Row]);
  }
  Root->Active = 1;
  mDashboardBlock = Block;
  mDashboardShown = FALSE;
  Dashboard = Root;
}

VOID EnterDashboard(VOID) {
  if (Dashboard == NULL) {
    return;
  }
  if (mDashboardShown) {
    FreeBootPriorityNodes(TRUE);
  }
  BuildBootPriorityList();
  RefreshMemoryProfile(FALSE);
  SyncTuningMode();
  ReadTuningMode();
  ShowGuiPage(Dashboard, NULL);
  KFanLoadSettings();
  ShowTuningMode();
  CurrentMainPage = Dashboard;
  MainPageFocusItem = Dashboard->Item;
  mDashboardShown = TRUE;
}

VOID LeaveDashboard(VOID) {
  WriteBackBootPriority();
  BoardTuningSetCallback(TuningMode);
  if (AdvancedModeRoot == NULL) {
    return;
  }
  MainPageFocusItem = AdvancedModeRoot->Item;
  CurrentMainPage = AdvancedModeRoot;
  ShowGuiPage(AdvancedModeRoot, MainPageFocusItem);
}

VOID RefreshDashboard(GUI_NODE_ITEM *Item) {
  if (Dashboard == NULL) {
    return;
  }
  DASHBOARD_TICK Tick = DashboardRefreshStep();
  if (Tick.FanRow >= 0) {
    SetDashboardText(FanRow[Tick.FanRow].ValueId, DashboardTexts.FanValue[Tick.FanRow]);
    Redraw(RowNode(OWN_FAN_PANEL));
  }
  if (Tick.Reading == 0) {
    SetDashboardText(316, DashboardTexts.CoreVoltage);
    Redraw(RowNode(OWN_CORE_VOLTAGE));
  } else if (Tick.Reading == 1) {
    SetDashboardText(318, DashboardTexts.BoardTemperature);
    Redraw(RowNode(OWN_BOARD_TEMPERATURE));
  }
  if (Tick.Sampled) {
    SetDashboardText(313, DashboardTexts.CpuTemperature);
    Redraw(RowNode(OWN_CPU_TEMPERATURE));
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
  if (mDashboardBlock != NULL) {
    FreeBootPriorityNodes(WidgetsAlive);
    if (WidgetsAlive) {
      GuiNodeDestroyWidgets(Dashboard);
    }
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
