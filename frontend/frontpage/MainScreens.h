// The GuiNode trees of the front page, the boot-priority bar, the
// boot-menu list (built once per session at GUI start) and the date and
// time dialog (built again at every opening), over the models of
// FrontPageModel.h.
//
// Choices fixed here:
// - Run-time nodes (the bar's option icons, the menu's entry buttons) are
//   pool nodes of their own under their container, freed with the trees.
// - The trees are freed at the session's end after their widgets went
//   (FreeMainScreenTrees); the date and time dialog's widgets are taken
//   down before it is built again.
#pragma once

#include "Uefi.h"
#include "gui/props/PropertyTable.h"

// A button node of its own (type 1002, style 105, active, dirty 4) with a
// layout item of Kind whose record holds StringId and ActionId; freed with
// FreeNodeTree and FreePool.  NULL when memory runs out.
GUI_NODE *NewLayoutButtonNode(UINT32 Id, UINT32 Kind, UINT16 StringId, UINT32 ActionId);
// Frees Parent's children made so, each with the nodes added below it
// (their widgets first while they are alive), and empties its child list.
VOID FreeLayoutButtonNodes(GUI_NODE *Parent, BOOLEAN WidgetsAlive);

// The bar's icons from NVRAM's BootOrder (its widgets, if any, taken down
// first).  EFI_NOT_FOUND without BootOrder.
EFI_STATUS FillBootPriorityBar(VOID);

// Opens the date and time dialog; the clock's handler on both main screens.
VOID OpenDateTimeDialog(VOID);
VOID OpenDateTimeDialogHandler(GUI_NODE_ITEM *Item, VOID *Value);
// Shows CurrentMainPage with MainPageFocusItem (the dialog's Cancel).
VOID ReturnToMainPage(VOID);

// The dialog's nodes, its widgets first while they are alive.
VOID FreeDateTimeDialog(BOOLEAN WidgetsAlive);
// The session's end: the trees' nodes (their widgets are gone).
VOID FreeMainScreenTrees(VOID);
