// The board tools' list dialog (the screen capture's USB drives, the boot
// menu's entries): an 8-row tree rebuilt at every opening: a sliding
// window, two images, a group holding the title, a separator and a list
// box, and the "Cancel" button.
//
// The list box is a tool list (update/flash/JxFlashPage.h): its handler is
// asked with -1 to fill it, -2 when the user leaves it, and otherwise
// gets the chosen row.  The list's texts are copies the tree owns.  A
// dialog is freed widgets first, so that it may be rebuilt while the
// session goes on.
#pragma once

#include "Uefi.h"
#include "frontend/node/GuiNode.h"
#include "uefi/Hii.h"

struct TOOL_LIST_DIALOG {
  GUI_NODE *Root;
  GUI_NODE *Block;
};

#define TOOL_LIST_DIALOG_ROWS 8

// Builds the dialog over the previous one (freed first).  FirstId is the
// first of the 8 own and node ids; RootKey (none for a plain frame) gets
// the keys that reach the window; List is the list's handler, Cancel the
// button's.  FALSE when memory runs out (no dialog then).
BOOLEAN ToolListDialogBuild(TOOL_LIST_DIALOG *Dialog, UINT32 FirstId, EFI_STRING_ID Title, GUI_ITEM_CALLBACK RootKey,
                            GUI_ITEM_CALLBACK List, GUI_ITEM_CALLBACK Cancel);
// The list box's item (NULL without a dialog).
GUI_NODE_ITEM *ToolListDialogList(const TOOL_LIST_DIALOG *Dialog);
// Shows the dialog with the focus on its list.
VOID ToolListDialogShow(TOOL_LIST_DIALOG *Dialog);
// Hides the dialog behind the pages (its tree stays until the next
// opening).
VOID ToolListDialogHide(TOOL_LIST_DIALOG *Dialog);
// The dialog's widgets and tree go; nothing without a dialog.
VOID ToolListDialogFree(TOOL_LIST_DIALOG *Dialog);
// The request a list handler got: -1 fill, -2 left, else the row; -2
// without a value.
INT32 ToolListRequest(const VOID *Value);
