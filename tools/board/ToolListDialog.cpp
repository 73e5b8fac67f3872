// The board tools' list dialog (see ToolListDialog.h).
#include "tools/board/ToolListDialog.h"

#include "engine/rtl/Rtl.h"
#include "frontend/bind/Binding.h"
#include "frontend/node/NodeKinds.h"
#include "frontend/node/ScreenPalette.h"
#include "gui/widget/Widget.h"
#include "resources/strings/SetupStrings.h"
#include "update/flash/JxFlashPage.h"

#define KIND_WINDOW_KEYS 0x41006
#define STYLE_TEXT 105
#define STYLE_LIST 106


// Row n of a dialog: own and node id FirstId + n.
enum { ROW_WINDOW, ROW_TOP_BAR, ROW_BOTTOM_BAR, ROW_GROUP, ROW_TITLE, ROW_SEPARATOR, ROW_LIST, ROW_CANCEL };

namespace {

// A window of 480 x 330 in the middle of the 1024 x 768 screen; places
// within the parent.
struct DIALOG_PLACE_ROW {
  UINT16 X, Y, Width, Height;
};
const DIALOG_PLACE_ROW kPlaces[TOOL_LIST_DIALOG_ROWS] = {
    {272, 219, 480, 330}, {0, 0, 480, 4},    {0, 326, 480, 4},   {20, 16, 440, 250},
    {0, 0, 440, 30},      {0, 36, 440, 1},   {0, 46, 440, 200},  {350, 280, 110, 36},
};
// Each row's colours and text size (0: none given).
struct DIALOG_LOOK_ROW {
  UINT32 Text, Background, FocusText, FocusBackground, Size;
};
const DIALOG_LOOK_ROW kLooks[TOOL_LIST_DIALOG_ROWS] = {
    {0, WINDOW_BG, 0, 0, 0},
    {0, ACCENT, 0, 0, 0},
    {0, LINE, 0, 0, 0},
    {0, WINDOW_BG, 0, 0, 0},
    {ACCENT, WINDOW_BG, 0, 0, 18},
    {LINE, 0, 0, 0, 0},
    {TEXT_WHITE, LIST_BG, ACCENT, WINDOW_BUTTON_BG, 14},
    {TEXT_WHITE, WINDOW_BUTTON_BG, LIST_BG, ACCENT, 15},
};
// At most four places, four colours and a size a row, and the run's end.
#define ROW_PROPERTIES 10
WIDGET_PROPERTY_ROW mProperties[TOOL_LIST_DIALOG_ROWS * ROW_PROPERTIES + 1];

VOID AddProperty(UINTN *At, UINT32 Id, UINT32 Property, UINT32 Value) {
  WIDGET_PROPERTY_ROW *Row = &mProperties[(*At)++];
  ZeroMem(Row, sizeof *Row);
  Row->WidgetId = Id;
  Row->PropertyId = Property;
  CopyMem(Row->Value, &Value, sizeof Value);
}

const WIDGET_PROPERTY_ROW *MakeProperties(UINT32 FirstId) {
  UINTN At = 0;
  for (UINT32 Index = 0; Index < TOOL_LIST_DIALOG_ROWS; Index++) {
    UINT32 Id = FirstId + Index;
    const DIALOG_PLACE_ROW &Place = kPlaces[Index];
    const DIALOG_LOOK_ROW &Look = kLooks[Index];
    AddProperty(&At, Id, 301, Place.X);
    AddProperty(&At, Id, 302, Place.Y);
    AddProperty(&At, Id, 303, Place.Width);
    AddProperty(&At, Id, 304, Place.Height);
    const UINT32 Optional[5][2] = {
        {305, Look.Text}, {306, Look.Background}, {314, Look.FocusText}, {336, Look.FocusBackground}, {310, Look.Size}};
    for (const auto &Value : Optional) {
      if (Value[1] != 0) {
        AddProperty(&At, Id, Value[0], Value[1]);
      }
    }
    AddProperty(&At, Id, 0, 0);
  }
  ZeroMem(&mProperties[At], sizeof mProperties[At]);
  return mProperties;
}

GUI_NODE *Row(const TOOL_LIST_DIALOG *Dialog, UINTN Index) {
  return Dialog->Block != NULL ? &Dialog->Block[Index] : NULL;
}

}  // namespace

BOOLEAN ToolListDialogBuild(TOOL_LIST_DIALOG *Dialog, UINT32 FirstId, EFI_STRING_ID Title, GUI_ITEM_CALLBACK RootKey,
                            GUI_ITEM_CALLBACK List, GUI_ITEM_CALLBACK Cancel) {
  ToolListDialogFree(Dialog);
  const UINT32 Window = FirstId + ROW_WINDOW;
  const UINT32 Group = FirstId + ROW_GROUP;
  const LAYOUT_TABLE_ROW Rows[TOOL_LIST_DIALOG_ROWS] = {
      {RootKey, 0, 0, NODE_TYPE_SLIDING_WINDOW, 0, Window, Window},
      {NULL, 0, 0, NODE_TYPE_IMAGE, Window, FirstId + ROW_TOP_BAR, FirstId + ROW_TOP_BAR},
      {NULL, 0, 0, NODE_TYPE_IMAGE, Window, FirstId + ROW_BOTTOM_BAR, FirstId + ROW_BOTTOM_BAR},
      {NULL, 0, 0, NODE_TYPE_GROUP, Window, Group, Group},
      {NULL, Title, STYLE_TEXT, NODE_TYPE_TEXT, Group, FirstId + ROW_TITLE, FirstId + ROW_TITLE},
      {NULL, 0, 0, NODE_TYPE_SEPARATOR, Group, FirstId + ROW_SEPARATOR, FirstId + ROW_SEPARATOR},
      {List, 0, STYLE_LIST, NODE_TYPE_LIST_BOX, Group, FirstId + ROW_LIST, FirstId + ROW_LIST},
      {Cancel, STR_CANCEL, STYLE_TEXT, NODE_TYPE_BUTTON, Window, FirstId + ROW_CANCEL, FirstId + ROW_CANCEL},
  };
  Dialog->Root = BuildToolTree(Rows, TOOL_LIST_DIALOG_ROWS, MakeProperties(FirstId), &Dialog->Block);
  if (Dialog->Root == NULL) {
    Dialog->Block = NULL;
    return FALSE;
  }
  // The window is active; with a key handler it reads the keys that reach
  // it as the record's third callback.
  Dialog->Root->Active = 1;
  if (RootKey != NULL) {
    Dialog->Root->Item->ItemKind = KIND_WINDOW_KEYS;
    LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)Dialog->Root->Item->Data;
    Data->CallbackC = Data->Callback;
  } else {
    Dialog->Root->Item->ItemKind = ITEM_KIND_FRAME;
  }
  return TRUE;
}

GUI_NODE_ITEM *ToolListDialogList(const TOOL_LIST_DIALOG *Dialog) {
  GUI_NODE *List = Row(Dialog, ROW_LIST);
  return List != NULL && GuiNodeHasItem(List) ? List->Item : NULL;
}

VOID ToolListDialogShow(TOOL_LIST_DIALOG *Dialog) {
  if (Dialog->Root == NULL) {
    return;
  }
  CWidget *Window = GuiNodeWidget(Dialog->Root);
  if (Window != NULL) {
    Window->SetVisible(TRUE);
  }
  ShowGuiPage(Dialog->Root, ToolListDialogList(Dialog));
}

VOID ToolListDialogHide(TOOL_LIST_DIALOG *Dialog) {
  if (Dialog->Root != NULL) {
    ShowNodeWidget(Dialog->Root, FALSE);
    GuiNodeRaiseDirty(Dialog->Root, GUI_DIRTY_ALL);
  }
}

VOID ToolListDialogFree(TOOL_LIST_DIALOG *Dialog) {
  FreeToolTree(&Dialog->Root, &Dialog->Block, TOOL_LIST_DIALOG_ROWS);
  Dialog->Root = NULL;
  Dialog->Block = NULL;
}

INT32 ToolListRequest(const VOID *Value) {
  INT32 Request = -2;
  if (Value != NULL) {
    CopyMem(&Request, Value, sizeof Request);
  }
  return Request;
}
