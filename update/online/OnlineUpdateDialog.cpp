// The Internet dialog of the update tool (OnlineUpdateDialog): a sliding
// window over the tool's page with two images and five panels, one shown
// at a time, built from its layout table on every entry.
//
// The dialog's state (up or not, which panels and nodes show, the current
// panel) is kept here as well as in the widgets: the flow reads it, and it
// holds while no GUI runs (the flow's own tests).
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "frontend/node/GuiNode.h"
#include "gui/app/Application.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/widget/Widget.h"
#include "update/flash/JxFlashPage.h"
#include "update/online/OnlineUpdate.h"

namespace {

// Own ids run 2048 below the node ids.
#define OWN(Node) ((Node) - 2048)
#define ROW(Callback, Text, Style, Type, Parent, Node) {Callback, Text, Style, Type, (Parent) == 0 ? 0 : OWN(Parent), OWN(Node), Node}

#define ITEM_KIND_BUTTON 0x10015
#define ITEM_KIND_TEXT 0x10013
#define VALUE_KIND_LAYOUT 202
#define VALUE_KIND_TEXT_BOX 201
#define VALUE_KIND_NUMBER_BOX 111
#define STYLE_TEXT 105
#define STYLE_PASSWORD 114
#define STYLE_OCTET 111

// The button handlers as layout callbacks.
VOID OnDhcp(GUI_NODE_ITEM *, VOID *) { OnlineUpdate_ChooseDhcp(); }
VOID OnPppoe(GUI_NODE_ITEM *, VOID *) { OnlineUpdate_ChoosePppoe(); }
VOID OnFixedIp(GUI_NODE_ITEM *, VOID *) { OnlineUpdate_ChooseFixedIp(); }
VOID OnNext(GUI_NODE_ITEM *, VOID *) { OnlineUpdate_Next(); }
VOID OnCancel(GUI_NODE_ITEM *, VOID *) { OnlineUpdate_Cancel(); }
VOID OnBack(GUI_NODE_ITEM *, VOID *) { OnlineUpdate_Back(); }
VOID OnSubmit(GUI_NODE_ITEM *, VOID *) { OnlineUpdate_SubmitAddresses(); }
VOID OnDownload(GUI_NODE_ITEM *, VOID *) { OnlineUpdate_Download(); }
VOID OnMessageOk(GUI_NODE_ITEM *, VOID *) { OnlineUpdate_MessageOk(); }

// One address line of the fixed-address panel: its label, then four octet
// boxes with a "." between neighbours.
#define ADDRESS_LINE(Label, Text, Panel)                                                            \
  ROW(NULL, Text, STYLE_TEXT, NODE_TYPE_TEXT, Panel, Label),                                        \
      ROW(NULL, 0, STYLE_OCTET, NODE_TYPE_EDIT, Panel, (Label) + 1),                                \
      ROW(NULL, 695, STYLE_TEXT, NODE_TYPE_TEXT, Panel, (Label) + 2),                               \
      ROW(NULL, 0, STYLE_OCTET, NODE_TYPE_EDIT, Panel, (Label) + 3),                                \
      ROW(NULL, 695, STYLE_TEXT, NODE_TYPE_TEXT, Panel, (Label) + 4),                               \
      ROW(NULL, 0, STYLE_OCTET, NODE_TYPE_EDIT, Panel, (Label) + 5),                                \
      ROW(NULL, 695, STYLE_TEXT, NODE_TYPE_TEXT, Panel, (Label) + 6),                               \
      ROW(NULL, 0, STYLE_OCTET, NODE_TYPE_EDIT, Panel, (Label) + 7)

const LAYOUT_TABLE_ROW kDialogRows[] = {
    ROW(NULL, 0, 0, NODE_TYPE_SLIDING_WINDOW, 0, ONLINE_NODE_ROOT),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, ONLINE_NODE_ROOT, 702515),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, ONLINE_NODE_ROOT, 702516),
    // Connection type.
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, ONLINE_NODE_ROOT, ONLINE_PANEL_TYPE),
    ROW(NULL, 673, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_TYPE, 702518),
    ROW(NULL, 680, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_TYPE, 702519),
    ROW(NULL, 0, 0, NODE_TYPE_SEPARATOR, ONLINE_PANEL_TYPE, 702520),
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, ONLINE_PANEL_TYPE, 702521),
    ROW(OnDhcp, 681, STYLE_TEXT, NODE_TYPE_BUTTON, 702521, ONLINE_NODE_DHCP),
    ROW(OnPppoe, 682, STYLE_TEXT, NODE_TYPE_BUTTON, 702521, 702523),
    ROW(OnFixedIp, 683, STYLE_TEXT, NODE_TYPE_BUTTON, 702521, 702524),
    ROW(OnNext, 704, STYLE_TEXT, NODE_TYPE_BUTTON, ONLINE_PANEL_TYPE, 702525),
    ROW(OnCancel, 706, STYLE_TEXT, NODE_TYPE_BUTTON, ONLINE_PANEL_TYPE, 702526),
    // PPPoE account.
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, ONLINE_NODE_ROOT, ONLINE_PANEL_PPPOE),
    ROW(NULL, 684, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_PPPOE, 702528),
    ROW(NULL, 685, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_PPPOE, 702529),
    ROW(NULL, 0, 0, NODE_TYPE_SEPARATOR, ONLINE_PANEL_PPPOE, 702530),
    ROW(NULL, 686, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_PPPOE, 702531),
    ROW(NULL, 0, STYLE_TEXT, NODE_TYPE_EDIT, ONLINE_PANEL_PPPOE, ONLINE_NODE_ACCOUNT),
    ROW(NULL, 687, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_PPPOE, 702533),
    ROW(NULL, 0, STYLE_PASSWORD, NODE_TYPE_EDIT, ONLINE_PANEL_PPPOE, 702534),
    ROW(OnBack, 703, STYLE_TEXT, NODE_TYPE_BUTTON, ONLINE_PANEL_PPPOE, 702535),
    ROW(OnSubmit, 705, STYLE_TEXT, NODE_TYPE_BUTTON, ONLINE_PANEL_PPPOE, 702536),
    // Fixed addresses.
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, ONLINE_NODE_ROOT, ONLINE_PANEL_FIXED),
    ROW(NULL, 688, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_FIXED, 702538),
    ROW(NULL, 689, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_FIXED, 702539),
    ROW(NULL, 0, 0, NODE_TYPE_SEPARATOR, ONLINE_PANEL_FIXED, 702540),
    ADDRESS_LINE(702541, 690, ONLINE_PANEL_FIXED),
    ADDRESS_LINE(702549, 691, ONLINE_PANEL_FIXED),
    ADDRESS_LINE(702557, 692, ONLINE_PANEL_FIXED),
    ADDRESS_LINE(702565, 693, ONLINE_PANEL_FIXED),
    ROW(OnBack, 703, STYLE_TEXT, NODE_TYPE_BUTTON, ONLINE_PANEL_FIXED, 702575),
    ROW(OnSubmit, 705, STYLE_TEXT, NODE_TYPE_BUTTON, ONLINE_PANEL_FIXED, 702576),
    // Download confirmation.
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, ONLINE_NODE_ROOT, ONLINE_PANEL_CONFIRM),
    ROW(NULL, 0, 0, NODE_TYPE_IMAGE, ONLINE_PANEL_CONFIRM, 702578),
    ROW(NULL, 696, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_CONFIRM, 702579),
    ROW(NULL, 697, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_CONFIRM, 702580),
    ROW(NULL, 698, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_CONFIRM, ONLINE_NODE_FILE_NAME),
    ROW(NULL, 699, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_CONFIRM, 702582),
    ROW(NULL, 700, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_CONFIRM, ONLINE_NODE_DOWNLOADING),
    ROW(OnDownload, 707, STYLE_TEXT, NODE_TYPE_BUTTON, ONLINE_PANEL_CONFIRM, ONLINE_NODE_DOWNLOAD_OK),
    ROW(OnCancel, 706, STYLE_TEXT, NODE_TYPE_BUTTON, ONLINE_PANEL_CONFIRM, 702585),
    // Message.
    ROW(NULL, 0, 0, NODE_TYPE_PAGE, ONLINE_NODE_ROOT, ONLINE_PANEL_MESSAGE),
    ROW(NULL, 701, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_MESSAGE, ONLINE_NODE_MESSAGE_1),
    ROW(NULL, 702, STYLE_TEXT, NODE_TYPE_TEXT, ONLINE_PANEL_MESSAGE, ONLINE_NODE_MESSAGE_2),
    ROW(OnMessageOk, 705, STYLE_TEXT, NODE_TYPE_BUTTON, ONLINE_PANEL_MESSAGE, ONLINE_NODE_MESSAGE_OK),
};
constexpr UINTN kDialogRowCount = sizeof kDialogRows / sizeof kDialogRows[0];
static_assert(kDialogRowCount == 74, "the Internet dialog's layout table");

// Places and sizes (x, y, width, height within the parent) and, for the
// window and its panels, the background colour.
const UINT32 kWindowColour = 0xFF1B2330;
const UINT32 kTextColour = 0xFFF2F2F2;
const TOOL_PLACE kPlaces[] = {
    {ONLINE_NODE_ROOT, 262, 204, 500, 360, TRUE}, {702515, 0, 0, 500, 4}, {702516, 0, 356, 500, 4},
    {ONLINE_PANEL_TYPE, 0, 4, 500, 352, TRUE}, {702518, 24, 16, 452, 32}, {702519, 24, 56, 452, 24},
    {702520, 24, 88, 452, 2}, {702521, 24, 112, 452, 48}, {ONLINE_NODE_DHCP, 0, 0, 144, 44},
    {702523, 154, 0, 144, 44}, {702524, 308, 0, 144, 44}, {702525, 256, 292, 104, 40},
    {702526, 372, 292, 104, 40},
    {ONLINE_PANEL_PPPOE, 0, 4, 500, 352, TRUE}, {702528, 24, 16, 452, 32}, {702529, 24, 56, 452, 24},
    {702530, 24, 88, 452, 2}, {702531, 24, 116, 120, 32}, {ONLINE_NODE_ACCOUNT, 152, 116, 324, 32},
    {702533, 24, 164, 120, 32}, {702534, 152, 164, 324, 32}, {702535, 256, 292, 104, 40},
    {702536, 372, 292, 104, 40},
    {ONLINE_PANEL_FIXED, 0, 4, 500, 352, TRUE}, {702538, 24, 16, 452, 32}, {702539, 24, 56, 452, 24},
    {702540, 24, 88, 452, 2}, {702575, 256, 292, 104, 40}, {702576, 372, 292, 104, 40},
    {ONLINE_PANEL_CONFIRM, 0, 4, 500, 352, TRUE}, {702578, 24, 16, 48, 48}, {702579, 84, 24, 392, 32},
    {702580, 24, 80, 452, 24}, {ONLINE_NODE_FILE_NAME, 24, 108, 452, 24}, {702582, 24, 144, 452, 56},
    {ONLINE_NODE_DOWNLOADING, 24, 220, 452, 24}, {ONLINE_NODE_DOWNLOAD_OK, 256, 292, 104, 40},
    {702585, 372, 292, 104, 40},
    {ONLINE_PANEL_MESSAGE, 0, 4, 500, 352, TRUE}, {ONLINE_NODE_MESSAGE_1, 24, 40, 452, 40},
    {ONLINE_NODE_MESSAGE_2, 24, 96, 452, 96}, {ONLINE_NODE_MESSAGE_OK, 372, 292, 104, 40},
};
constexpr UINTN kPlaceCount = sizeof kPlaces / sizeof kPlaces[0];
constexpr UINTN kAddressPlaces = 4 * 8;
// The runs and the table's end.
WIDGET_PROPERTY_ROW mProperties[(kPlaceCount + kAddressPlaces) * TOOL_PLACE_ROWS + 1];

// A node's run: its place, then the window colour as background (the
// window and its panels) or the text colour (the rest).
VOID AddRun(UINTN *At, UINT32 Node, UINT16 X, UINT16 Y, UINT16 Width, UINT16 Height, BOOLEAN Filled) {
  AddToolPlaceRun(mProperties, At, TOOL_PLACE{Node, X, Y, Width, Height, Filled}, kWindowColour, kTextColour);
}

const WIDGET_PROPERTY_ROW *DialogProperties() {
  UINTN At = 0;
  for (const TOOL_PLACE &Place : kPlaces) {
    AddToolPlaceRun(mProperties, &At, Place, kWindowColour, kTextColour);
  }
  // The address lines: a label and four boxes with dots between them.
  for (UINT32 Line = 0; Line < 4; Line++) {
    UINT32 Label = 702541 + 8 * Line;
    UINT16 Y = (UINT16)(112 + 44 * Line);
    AddRun(&At, Label, 24, Y, 216, 32, FALSE);
    for (UINT32 Box = 0; Box < 4; Box++) {
      AddRun(&At, Label + 1 + 2 * Box, (UINT16)(244 + 58 * Box), Y, 46, 32, FALSE);
      if (Box < 3) {
        AddRun(&At, Label + 2 + 2 * Box, (UINT16)(290 + 58 * Box), Y, 12, 32, FALSE);
      }
    }
  }
  ZeroMem(&mProperties[At], sizeof mProperties[At]);
  return mProperties;
}

// The model: which panels and nodes show, whether the dialog is up.
struct DIALOG_NODE {
  UINT32 Node;
  BOOLEAN Shown;
};
DIALOG_NODE mNodes[] = {{ONLINE_PANEL_TYPE, FALSE},    {ONLINE_PANEL_PPPOE, FALSE},   {ONLINE_PANEL_FIXED, FALSE},
                        {ONLINE_PANEL_CONFIRM, FALSE}, {ONLINE_PANEL_MESSAGE, FALSE}, {ONLINE_NODE_DOWNLOADING, FALSE}};
BOOLEAN mDialogShown = FALSE;

// The tree of this entry, and the page the dialog was opened over.
GUI_NODE *mRoot = NULL;
GUI_NODE *mBlock = NULL;
GUI_NODE *mPage = NULL;

DIALOG_NODE *Find(UINT32 Node) {
  for (DIALOG_NODE &Entry : mNodes) {
    if (Entry.Node == Node) {
      return &Entry;
    }
  }
  return NULL;
}

BOOLEAN GuiRuns() { return CGuiApplication::Existing() != NULL; }

GUI_NODE *DialogNode(UINT32 Node) {
  if (mRoot == NULL) {
    return NULL;
  }
  return Node == ONLINE_NODE_ROOT ? mRoot : GuiNodeFindById(mRoot, Node);
}

VOID FreeDialog() { FreeToolTree(&mRoot, &mBlock, kDialogRowCount); }

}  // namespace

VOID OnlineUpdate_BuildDialog(VOID) {
  FreeDialog();
  for (DIALOG_NODE &Entry : mNodes) {
    Entry.Shown = FALSE;
  }
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kDialogRows, kDialogRowCount, DialogProperties(), &Block);
  if (Root == NULL) {
    return;
  }
  for (UINTN Index = 0; Index < kDialogRowCount; Index++) {
    GUI_NODE *Node = &Block[Index];
    LAYOUT_ITEM_DATA *Data = (LAYOUT_ITEM_DATA *)Node->Item->Data;
    Node->ValueKind = VALUE_KIND_LAYOUT;
    if (Node->NodeType == NODE_TYPE_BUTTON) {
      // A button's activation calls the third callback of its record.
      Node->Item->ItemKind = ITEM_KIND_BUTTON;
      Data->CallbackC = Data->Callback;
    } else if (Node->NodeType == NODE_TYPE_EDIT) {
      Node->Active = 1;
      if (Node->Id == ONLINE_NODE_ACCOUNT || Node->Id == ONLINE_NODE_ACCOUNT + 2) {
        Node->Item->ItemKind = Node->Id == ONLINE_NODE_ACCOUNT ? ONLINE_ITEM_ACCOUNT : ONLINE_ITEM_PASSWORD;
        Node->ValueKind = VALUE_KIND_TEXT_BOX;
      } else {
        // The octet boxes in table order: IP address, mask, gateway, DNS.
        UINT32 Line = (Node->Id - 702541) / 8, Box = ((Node->Id - 702541) % 8 - 1) / 2;
        Node->Item->ItemKind = ONLINE_ITEM_FIRST_OCTET + 4 * Line + Box;
        Node->ValueKind = VALUE_KIND_NUMBER_BOX;
      }
    } else if (Data->StringId != 0) {
      Node->Item->ItemKind = ITEM_KIND_TEXT;
    }
  }
  Root->Item->ItemKind = ITEM_KIND_FRAME;
  Root->Active = 1;
  mRoot = Root;
  mBlock = Block;
}

VOID OnlineUpdate_ShowDialog(VOID) {
  mDialogShown = TRUE;
  if (!GuiRuns() || mRoot == NULL) {
    return;
  }
  if (ShownPage != mRoot) {
    mPage = ShownPage;
  }
  GUI_NODE *Dhcp = DialogNode(ONLINE_NODE_DHCP);
  ShowGuiPage(mRoot, Dhcp != NULL ? Dhcp->Item : NULL);
}

VOID OnlineUpdate_ShowCurrentPage(VOID) {
  mDialogShown = FALSE;
  if (!GuiRuns() || mRoot == NULL) {
    return;
  }
  if (mPage != NULL) {
    ShowGuiPage(mPage, NULL);
  }
  CWidget *Window = GuiNodeWidget(mRoot);
  if (Window != NULL) {
    Window->SetVisible(FALSE);
  }
}

VOID OnlineUpdate_ShowNode(UINT32 Node, BOOLEAN Visible) {
  DIALOG_NODE *Entry = Find(Node);
  if (Entry != NULL) {
    Entry->Shown = Visible;
  }
  ShowNodeWidget(DialogNode(Node), Visible);
}

VOID OnlineUpdate_ShowPanel(UINT32 Panel, UINT32 FocusNode) {
  OnlineUpdate_ShowNode(Panel, TRUE);
  GUI_NODE *Focus = DialogNode(FocusNode);
  if (GuiRuns() && Focus != NULL && GuiNodeControl(Focus) != NULL) {
    CGuiApplication::GetInstance()->SetKeyFocus(GuiNodeWidget(Focus));
  }
  if (gOnlineUpdate.CurrentPanel != Panel) {
    OnlineUpdate_HidePanel(gOnlineUpdate.CurrentPanel);
  }
  gOnlineUpdate.CurrentPanel = Panel;
}

VOID OnlineUpdate_HidePanel(UINT32 Panel) { OnlineUpdate_ShowNode(Panel, FALSE); }

VOID OnlineUpdate_CommitBoxes(UINT32 Panel) {
  GUI_NODE *Owner = DialogNode(Panel);
  if (!GuiRuns() || Owner == NULL) {
    return;
  }
  // Enter on each box: a box commits only what it accepts, through the
  // event handler into the flow's globals.
  for (GUI_NODE *Node = Owner->FirstChild; Node != NULL; Node = Node->NextSibling) {
    CInteractiveControl *Control = Node->NodeType == NODE_TYPE_EDIT ? GuiNodeControl(Node) : NULL;
    if (Control != NULL) {
      Control->OnKey(NavSelect);
    }
  }
}

VOID SetNodeText(EFI_STRING_ID Token, const CHAR16 *Text, UINT32 Node) {
  HiiSetStringAllLanguages(EngineHiiHandle, Token, Text);
  if (Node == 0) {
    return;
  }
  GUI_NODE *Model = DialogNode(Node);
  if (Model == NULL && mPage != NULL) {
    Model = GuiNodeFindById(mPage, Node);
  }
  if (Model != NULL) {
    GuiNodeRaiseDirty(Model, GUI_DIRTY_REBUILD);
  }
}

BOOLEAN OnlineUpdate_DialogShown(VOID) { return mDialogShown; }

BOOLEAN OnlineUpdate_NodeShown(UINT32 Node) {
  DIALOG_NODE *Entry = Find(Node);
  return mDialogShown && Entry != NULL && Entry->Shown;
}

GUI_NODE *OnlineUpdateDialogNode(UINT32 Node) { return DialogNode(Node); }

VOID OnlineUpdateFreeDialog(VOID) {
  FreeDialog();
  mPage = NULL;
  mDialogShown = FALSE;
}
