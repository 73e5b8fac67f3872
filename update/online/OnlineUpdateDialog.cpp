// The Internet dialog of the update tool: five panels over the tool's page,
// one shown at a time.
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "update/online/OnlineUpdate.h"

namespace {

// Minimal body until the dialog's 74-row layout table lands on the front
// end's GuiNode tree: the dialog is its state only (whether it is up, which
// panels and nodes show); texts go into the own string package as the real
// nodes would read them.
struct DIALOG_NODE {
  UINT32 Node;
  BOOLEAN Shown;
};
DIALOG_NODE mNodes[] = {{ONLINE_PANEL_TYPE, FALSE},    {ONLINE_PANEL_PPPOE, FALSE},   {ONLINE_PANEL_FIXED, FALSE},
                        {ONLINE_PANEL_CONFIRM, FALSE}, {ONLINE_PANEL_MESSAGE, FALSE}, {ONLINE_NODE_DOWNLOADING, FALSE}};
BOOLEAN mDialogShown = FALSE;

DIALOG_NODE *Find(UINT32 Node) {
  for (DIALOG_NODE &Entry : mNodes) {
    if (Entry.Node == Node) {
      return &Entry;
    }
  }
  return NULL;
}

}  // namespace

VOID OnlineUpdate_ShowDialog(VOID) { mDialogShown = TRUE; }

VOID OnlineUpdate_ShowCurrentPage(VOID) { mDialogShown = FALSE; }

VOID OnlineUpdate_ShowNode(UINT32 Node, BOOLEAN Visible) {
  DIALOG_NODE *Entry = Find(Node);
  if (Entry != NULL) {
    Entry->Shown = Visible;
  }
}

VOID OnlineUpdate_ShowPanel(UINT32 Panel, UINT32 FocusNode) {
  OnlineUpdate_ShowNode(Panel, TRUE);
  if (gOnlineUpdate.CurrentPanel != Panel) {
    OnlineUpdate_HidePanel(gOnlineUpdate.CurrentPanel);
  }
  gOnlineUpdate.CurrentPanel = Panel;
}

VOID OnlineUpdate_HidePanel(UINT32 Panel) { OnlineUpdate_ShowNode(Panel, FALSE); }

VOID SetNodeText(EFI_STRING_ID Token, const CHAR16 *Text, UINT32 Node) {
  HiiSetStringAllLanguages(EngineHiiHandle, Token, Text);
}

BOOLEAN OnlineUpdate_DialogShown(VOID) { return mDialogShown; }

BOOLEAN OnlineUpdate_NodeShown(UINT32 Node) {
  DIALOG_NODE *Entry = Find(Node);
  return mDialogShown && Entry != NULL && Entry->Shown;
}
