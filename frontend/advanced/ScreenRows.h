// The own tables of the Advanced Mode screens (the screen, the FAQ window,
// ZiViruvaze, the save review and the "Last Modified" list): a row per node
// with its item kind and handler, built into one block of nodes; and the
// tab buttons of the screens' tab bars.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "gui/props/PropertyTable.h"

// A row: own id, parent own id (0 for the root), node type, node id, own
// string, item kind, handler and display format (0: text).  The handler
// goes to the callback that the kind's events take: the first for dialog
// buttons (0x10030), the second for lists (0x1001E, 0x1002A), the third for
// every other kind.
struct SCREEN_ROW {
  UINT32 OwnId;
  UINT32 ParentId;
  UINT32 NodeType;
  UINT32 NodeId;
  UINT16 StringId;
  UINT32 Kind;
  GUI_ITEM_CALLBACK Handler;
  UINT32 Style;
};

// One block of Count nodes, each linked under the first earlier row of its
// parent id; list rows get a list record, the others a layout record.  NULL
// when memory runs out (nothing is left then).
GUI_NODE *BuildScreenRows(const SCREEN_ROW *Rows, UINTN Count);
// Frees such a block with the nodes added below its rows (pages, tabs,
// sections, tree items); the block's widgets must be gone.
VOID FreeScreenRows(GUI_NODE *Block, UINTN Count);
// Appends to Bar a tab button (node Id, own id OwnId) for Page: its record
// titles it by the page's form and formset and opens it through Handler.
// NULL when memory runs out.
GUI_NODE *AppendTabButton(GUI_NODE *Bar, const PAGE_INFO *Page, UINT32 Id, UINT32 OwnId, GUI_ITEM_CALLBACK Handler);
