// The date and time dialog: a sliding window over the main page whose six
// fields show one EFI_TIME record, ticking with the clock until the user
// edits one.
#include "frontend/frontpage/MainScreens.h"

#include "engine/rtl/Rtl.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/frontpage/FrontPageModel.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "resources/strings/SetupStrings.h"

#define DT_OWN(Row) (40960 + (Row))
#define DT_ID(Row) (40987 + (Row))
#define KIND_DATE_TIME_ROOT ITEM_KIND_FRAME
#define KIND_BUTTON 0x10015
#define KIND_TEXT 0x10013
// The display format of the dialog's texts and buttons.
#define TEXT_STYLE 105

enum {
  DT_ROOT, DT_BACKGROUND, DT_ICON, DT_TITLE, DT_HINT,
  DT_DATE_GROUP, DT_MONTH_LABEL, DT_DAY_LABEL, DT_YEAR_LABEL, DT_MONTH, DT_SLASH_1, DT_DAY, DT_SLASH_2, DT_YEAR,
  DT_TIME_GROUP, DT_HOUR_LABEL, DT_MINUTE_LABEL, DT_SECOND_LABEL, DT_HOUR, DT_COLON_1, DT_MINUTE, DT_COLON_2,
  DT_SECOND,
  DT_BUTTON_BAR, DT_SAVE, DT_CANCEL, DT_ROWS
};
static_assert(DT_ROWS == 26, "the dialog's 26 rows");

static VOID RefreshDateTime(GUI_NODE_ITEM *Item, VOID *Value);
static VOID DateTimeFieldHandler(GUI_NODE_ITEM *Item, VOID *Value);
static VOID SaveDateTime(GUI_NODE_ITEM *Item, VOID *Value);
static VOID CancelDateTime(GUI_NODE_ITEM *Item, VOID *Value);

#define ROW(Type, Parent, Row, String, Style) \
  {NULL, String, Style, Type, (Parent) == DT_ROWS ? 0 : DT_OWN(Parent), DT_OWN(Row), DT_ID(Row)}
// Rows with a handler get it as their callback (which also makes them
// active); the root's is the refresh.
static const LAYOUT_TABLE_ROW kDateTimeRows[DT_ROWS] = {
    {RefreshDateTime, 0, 0, NODE_TYPE_SLIDING_WINDOW, 0, DT_OWN(DT_ROOT), DT_ID(DT_ROOT)},
    ROW(NODE_TYPE_IMAGE, DT_ROOT, DT_BACKGROUND, 0, 0),
    ROW(NODE_TYPE_IMAGE, DT_ROOT, DT_ICON, 0, 0),
    ROW(NODE_TYPE_TEXT, DT_ROOT, DT_TITLE, STR_DATE_TIME_TITLE, TEXT_STYLE),
    ROW(NODE_TYPE_TEXT, DT_ROOT, DT_HINT, STR_DATE_TIME_HINT, TEXT_STYLE),
    ROW(NODE_TYPE_GROUP, DT_ROOT, DT_DATE_GROUP, 0, 0),
    ROW(NODE_TYPE_TEXT, DT_DATE_GROUP, DT_MONTH_LABEL, STR_DATE_TIME_MONTH, TEXT_STYLE),
    ROW(NODE_TYPE_TEXT, DT_DATE_GROUP, DT_DAY_LABEL, STR_DATE_TIME_DAY, TEXT_STYLE),
    ROW(NODE_TYPE_TEXT, DT_DATE_GROUP, DT_YEAR_LABEL, STR_DATE_TIME_YEAR, TEXT_STYLE),
    {DateTimeFieldHandler, 0, VALUE_KIND_FIELD, NODE_TYPE_EDIT, DT_OWN(DT_DATE_GROUP), DT_OWN(DT_MONTH), DT_ID(DT_MONTH)},
    ROW(NODE_TYPE_TEXT, DT_DATE_GROUP, DT_SLASH_1, STR_DATE_TIME_SLASH, TEXT_STYLE),
    {DateTimeFieldHandler, 0, VALUE_KIND_FIELD, NODE_TYPE_EDIT, DT_OWN(DT_DATE_GROUP), DT_OWN(DT_DAY), DT_ID(DT_DAY)},
    ROW(NODE_TYPE_TEXT, DT_DATE_GROUP, DT_SLASH_2, STR_DATE_TIME_SLASH, TEXT_STYLE),
    {DateTimeFieldHandler, 0, VALUE_KIND_FIELD, NODE_TYPE_EDIT, DT_OWN(DT_DATE_GROUP), DT_OWN(DT_YEAR), DT_ID(DT_YEAR)},
    ROW(NODE_TYPE_GROUP, DT_ROOT, DT_TIME_GROUP, 0, 0),
    ROW(NODE_TYPE_TEXT, DT_TIME_GROUP, DT_HOUR_LABEL, STR_DATE_TIME_HOUR, TEXT_STYLE),
    ROW(NODE_TYPE_TEXT, DT_TIME_GROUP, DT_MINUTE_LABEL, STR_DATE_TIME_MINUTE, TEXT_STYLE),
    ROW(NODE_TYPE_TEXT, DT_TIME_GROUP, DT_SECOND_LABEL, STR_DATE_TIME_SECOND, TEXT_STYLE),
    {DateTimeFieldHandler, 0, VALUE_KIND_FIELD, NODE_TYPE_EDIT, DT_OWN(DT_TIME_GROUP), DT_OWN(DT_HOUR), DT_ID(DT_HOUR)},
    ROW(NODE_TYPE_TEXT, DT_TIME_GROUP, DT_COLON_1, STR_DATE_TIME_COLON, TEXT_STYLE),
    {DateTimeFieldHandler, 0, VALUE_KIND_FIELD, NODE_TYPE_EDIT, DT_OWN(DT_TIME_GROUP), DT_OWN(DT_MINUTE), DT_ID(DT_MINUTE)},
    ROW(NODE_TYPE_TEXT, DT_TIME_GROUP, DT_COLON_2, STR_DATE_TIME_COLON, TEXT_STYLE),
    {DateTimeFieldHandler, 0, VALUE_KIND_FIELD, NODE_TYPE_EDIT, DT_OWN(DT_TIME_GROUP), DT_OWN(DT_SECOND), DT_ID(DT_SECOND)},
    ROW(NODE_TYPE_IMAGE, DT_ROOT, DT_BUTTON_BAR, 0, 0),
    {SaveDateTime, STR_DATE_TIME_SAVE, TEXT_STYLE, NODE_TYPE_BUTTON, DT_OWN(DT_ROOT), DT_OWN(DT_SAVE), DT_ID(DT_SAVE)},
    {CancelDateTime, STR_DATE_TIME_CANCEL, TEXT_STYLE, NODE_TYPE_BUTTON, DT_OWN(DT_ROOT), DT_OWN(DT_CANCEL), DT_ID(DT_CANCEL)},
};
#undef ROW

#define P(Id, Property, Value)                                                                                \
  {DT_ID(Id), Property, {(UINT8)(Value), (UINT8)((Value) >> 8), (UINT8)((Value) >> 16), (UINT8)((UINT32)(Value) >> 24)}}
#define PLACE(Id, X, Y, W, H) P(Id, 301, X), P(Id, 302, Y), P(Id, 303, W), P(Id, 304, H)
#define END(Id) P(Id, 0, 0)
static WIDGET_PROPERTY_ROW mDateTimeProperties[] = {
    PLACE(DT_ROOT, 232, 200, 560, 360), P(DT_ROOT, 306, 0xF0202830), END(DT_ROOT),
    PLACE(DT_BACKGROUND, 0, 0, 560, 360), P(DT_BACKGROUND, 306, 0xFF1B2330), END(DT_BACKGROUND),
    PLACE(DT_ICON, 20, 16, 32, 32), P(DT_ICON, 306, 0xFFF2B700), END(DT_ICON),
    PLACE(DT_TITLE, 64, 16, 470, 32), P(DT_TITLE, 305, 0xFFF2B700), P(DT_TITLE, 306, 0xFF1B2330), P(DT_TITLE, 310, 20),
    END(DT_TITLE),
    PLACE(DT_HINT, 24, 56, 512, 40), P(DT_HINT, 305, 0xFF9E9E9E), P(DT_HINT, 306, 0xFF1B2330), END(DT_HINT),
    PLACE(DT_DATE_GROUP, 24, 110, 512, 64), P(DT_DATE_GROUP, 306, 0xFF131922), END(DT_DATE_GROUP),
    PLACE(DT_TIME_GROUP, 24, 190, 512, 64), P(DT_TIME_GROUP, 306, 0xFF131922), END(DT_TIME_GROUP),
#define CELL(Id, W) PLACE(Id, 0, 0, W, 30), P(Id, 305, 0xFFFFFFFF), P(Id, 306, 0xFF131922), END(Id)
    CELL(DT_MONTH_LABEL, 64), CELL(DT_DAY_LABEL, 56), CELL(DT_YEAR_LABEL, 56), CELL(DT_MONTH, 48), CELL(DT_SLASH_1, 16),
    CELL(DT_DAY, 48), CELL(DT_SLASH_2, 16), CELL(DT_YEAR, 72), CELL(DT_HOUR_LABEL, 64), CELL(DT_MINUTE_LABEL, 72),
    CELL(DT_SECOND_LABEL, 72), CELL(DT_HOUR, 48), CELL(DT_COLON_1, 16), CELL(DT_MINUTE, 48), CELL(DT_COLON_2, 16),
    CELL(DT_SECOND, 48),
#undef CELL
    PLACE(DT_BUTTON_BAR, 0, 290, 560, 70), P(DT_BUTTON_BAR, 306, 0xFF232B38), END(DT_BUTTON_BAR),
    PLACE(DT_SAVE, 300, 307, 110, 36), P(DT_SAVE, 305, 0xFFFFFFFF), P(DT_SAVE, 306, 0xFF3A4656), END(DT_SAVE),
    PLACE(DT_CANCEL, 425, 307, 110, 36), P(DT_CANCEL, 305, 0xFFFFFFFF), P(DT_CANCEL, 306, 0xFF3A4656), END(DT_CANCEL),
    {0, 0, {0}},
};
#undef PLACE
#undef END
#undef P

static GUI_NODE *mDateTimeBlock;

// The field kinds of the edit rows, year to second.
static const struct {
  UINTN Row;
  UINT32 Kind;
} kFieldKinds[] = {{DT_YEAR, KIND_DATE_FIRST},     {DT_MONTH, KIND_DATE_FIRST + 1},  {DT_DAY, KIND_DATE_FIRST + 2},
                   {DT_HOUR, KIND_DATE_FIRST + 3}, {DT_MINUTE, KIND_DATE_FIRST + 4}, {DT_SECOND, KIND_DATE_FIRST + 5}};

// The dialog's nodes; its widgets first when they are still alive.
VOID FreeDateTimeDialog(BOOLEAN WidgetsAlive) {
  if (mDateTimeBlock == NULL) {
    return;
  }
  if (WidgetsAlive) {
    GuiNodeDestroyWidgets(DateTimeDialog);
  }
  GuiNodeFreeBlock(mDateTimeBlock, DT_ROWS);
  mDateTimeBlock = NULL;
  DateTimeDialog = NULL;
}

// The handlers a row's item runs: the root's refresh and the fields' edits
// come as callback C, the buttons' as callback C too.
static VOID SetHandlers(GUI_NODE *Block) {
  for (UINTN Row = 0; Row < DT_ROWS; Row++) {
    GUI_NODE *Node = &Block[Row];
    if (!GuiNodeHasItem(Node)) {
      continue;
    }
    LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)Node->Item->Data;
    Node->Item->ItemKind = Node->NodeType == NODE_TYPE_BUTTON ? KIND_BUTTON : KIND_TEXT;
    if (Data != NULL && Data->Callback != NULL) {
      Data->CallbackC = Data->Callback;
    }
  }
  Block[DT_ROOT].Item->ItemKind = KIND_DATE_TIME_ROOT;
  for (const auto &Field : kFieldKinds) {
    Block[Field.Row].Item->ItemKind = Field.Kind;
    Block[Field.Row].ValueKind = VALUE_KIND_FIELD;
  }
}

VOID OpenDateTimeDialog(VOID) {
  StartDateTimeEditing();
  FreeDateTimeDialog(TRUE);
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kDateTimeRows, DT_ROWS, mDateTimeProperties, &Block);
  if (Root == NULL) {
    return;
  }
  SetHandlers(Block);
  mDateTimeBlock = Block;
  DateTimeDialog = Root;
  ShowGuiPage(DateTimeDialog, NULL);
}

VOID OpenDateTimeDialogHandler(GUI_NODE_ITEM *Item, VOID *Value) { OpenDateTimeDialog(); }

static VOID RedrawDialog(VOID) {
  if (DateTimeDialog != NULL) {
    GuiNodeRaiseDirty(DateTimeDialog, GUI_DIRTY_ALL);
    for (const auto &Field : kFieldKinds) {
      GuiNodeRaiseDirty(&mDateTimeBlock[Field.Row], GUI_DIRTY_ALL);
    }
    GuiNodeApplyDirty(DateTimeDialog);
  }
}

static VOID RefreshDateTime(GUI_NODE_ITEM *Item, VOID *Value) {
  if (RefreshDateTimeFields()) {
    RedrawDialog();
  }
}

// A field was edited (its value is in DateTimeRecord already): the fields
// stop following the clock, so that the edit stays.
static VOID DateTimeFieldHandler(GUI_NODE_ITEM *Item, VOID *Value) {
  DateTimeFieldEdited(1);
  RedrawDialog();
}

VOID ReturnToMainPage(VOID) {
  if (CurrentMainPage != NULL) {
    ShowGuiPage(CurrentMainPage, MainPageFocusItem);
  }
}

static VOID SaveDateTime(GUI_NODE_ITEM *Item, VOID *Value) {
  if (EFI_ERROR(SaveDateTimeToClock())) {
    RedrawDialog();  // the user was told; the values stay for another try
    return;
  }
  ReturnToMainPage();
}

static VOID CancelDateTime(GUI_NODE_ITEM *Item, VOID *Value) { ReturnToMainPage(); }
