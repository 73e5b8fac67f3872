// Engine controls as model: the widget that shows a question
// (MapControlToWidget), the row of nodes for one question
// (BuildControlRow), and the list templates of the boot manager's pages
// that stand for one question per entry (ExpandListControl,
// RefreshListControls).
//
// Choices fixed here for the whole front end:
// - Row nodes are single pool blocks, freed with FreePageNodeTree; their
//   items are engine-bound (the data is the engine's record, never freed
//   here) unless the row is a list copy's: such a row carries its
//   template's serial in its own id, and its copy goes with it.
// - A list copy is the template's record followed by its IFR bytes, from
//   its condition opener to the end of its question's scope (never past the
//   template's form package); the front end owns it until its row goes or
//   the session ends.  The copies of a template stand consecutively in
//   their page's list.
// - Copy i is numbered by plain substitution of i into its prompt's first
//   integer conversion ("%d", "%x", ...); no other conversion of another
//   driver's text is ever interpreted.  The prompt tokens are made once per
//   (package, template prompt, number) and reused by later expansions.
// - A checkbox that carries the control-extension GUID (type 31) is a
//   checkbox here too: a toggle, written and flagged as type 10.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "gui/props/PropertyTable.h"

// Set when a control of variable 9 or 25 (the option deletions) was seen.
extern UINT8 SpecialVariableFlag;
// Set by RefreshListControls when it rebuilt rows of a page.
extern UINT8 ListsChangedFlag;

// Display format, value kind, node type, node id, active flag and dirty
// level of a question's value node, by control type; other types change
// nothing.
VOID MapControlToWidget(GUI_NODE *Node, const CONTROL_INFO *Control);
// Appends a row for the control to the list node; answers the row, or NULL
// when memory runs out.
GUI_NODE *BuildControlRow(GUI_NODE *List, CONTROL_INFO *Control);
// Modes of ExpandListControl.
#define LIST_EXPAND_REBIND 0
#define LIST_EXPAND_APPEND 1
// Replicates a list template: mode 1 inserts one new row per entry after
// *Position (first in the list when NULL) and leaves *Position at the last
// new row; mode 0 gives the rows from *Position on one copy each and leaves
// *Position at the row after the last one it gave a copy.
VOID ExpandListControl(GUI_NODE *List, GUI_NODE **Position, CONTROL_INFO *Template, const UINT8 *Record,
                       UINT32 Mode);
// Names copy Index of its list by the list kind of Record.
VOID NameListEntry(GUI_NODE *Node, CONTROL_INFO *Copy, const UINT8 *Record, UINTN Index);
// Rebuilds the rows of every list template of the page.
VOID RefreshListControls(GUI_NODE *PageNode, PAGE_INFO *Page);
// TRUE for the row of a list copy: its item's data is the copy, which goes
// with the row.
BOOLEAN IsListCopyRow(const GUI_NODE *Row);
// Forgets the templates and the prompt tokens (the session's end; the
// copies went with their rows).
VOID FreeListCopies(VOID);
// The text of Prompt with Number put in place of its first integer
// conversion ("%%" is one '%'; every other '%' stays as it is), at most
// Size characters with the terminator.
VOID NumberPromptText(const CHAR16 *Prompt, UINTN Number, CHAR16 *Buffer, UINTN Size);
