// What the dialogs' trees share: the rows of their property tables, freeing
// a tree, their children by own id, and the own-package texts they show.
#pragma once

#include "Uefi.h"
#include "frontend/node/GuiNode.h"
#include "uefi/Hii.h"

// A widget's place and size; the row that ends a widget's run.
#define DIALOG_PLACE(Id, X, Y, W, H) \
  WIDGET_PROPERTY(Id, 301, X), WIDGET_PROPERTY(Id, 302, Y), WIDGET_PROPERTY(Id, 303, W), WIDGET_PROPERTY(Id, 304, H)
#define DIALOG_END_RUN(Id) WIDGET_PROPERTY(Id, 0, 0)

// The item kind of the dialogs' texts and buttons: an own string token.
#define KIND_DIALOG_TEXT 0x10030

// Frees a dialog's node block of Rows nodes and clears *Root and *Block;
// WithWidgets removes the root's widgets first (the session goes on),
// otherwise they must be gone already.  The page layer forgets the tree.
VOID DialogTreeFree(GUI_NODE **Root, GUI_NODE **Block, UINTN Rows, BOOLEAN WithWidgets);
// The first child of Parent with that own id, or NULL.
GUI_NODE *DialogChild(GUI_NODE *Parent, UINT32 OwnId);
// The node's own string token becomes Token; its text is refreshed.
VOID DialogSetText(GUI_NODE *Node, EFI_STRING_ID Token);
// Text in every language of the own package, under *Token (made on first
// use and kept).
VOID DialogKeepText(EFI_STRING_ID *Token, const CHAR16 *Text);
// The same for the text of Source in Handle (an empty text for none).
VOID DialogKeepString(EFI_STRING_ID *Token, EFI_HII_HANDLE Handle, EFI_STRING_ID Source);
