// The binding between a GuiNode and its control: what the control shows
// (the bound data, a text or raw value bytes), the value record behind it
// (text limits, options, numeric ranges), the condition state of the engine
// question and whether the control takes the focus, pushed into the control
// through its binding operations; and the re-evaluation routines that
// compare fresh engine data with what a node last showed and raise its
// dirty level when it changed.
//
// Choices fixed here for the whole front end:
// - Bound data and value records are new pool buffers handed to the
//   control, which owns them (an option list is one block: its items and
//   their texts, so that the control frees it whole).  A numeric or field
//   record, which controls do not free, is kept on the node's item and
//   freed when the next one replaces it or with the item.
// - Texts count their terminating zero in their size.
// - A one-of question whose stored value is none of its options shows (and
//   stores, at its full width) the standard default when that is an option,
//   else the option of the smallest value; the write is reported on the
//   debug output, since a display changes the cache there.
// - Numeric records follow the question's signedness: signed decimal gets
//   the signed kinds 204-207, unsigned and hexadecimal the unsigned 208-211;
//   the base byte is 0, 0x10 or 0x20.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "frontend/node/GuiNode.h"
#include "gui/props/PropertyTable.h"

// The options of a bound one-of question, kept on its item.
struct ONE_OF_OPTION {
  UINT16 Token;
  UINT64 Value;
};
struct ONE_OF_OPTION_LIST {
  EFI_HII_HANDLE HiiHandle;
  UINT16 Count;
  ONE_OF_OPTION *Entries;
};

// A layout list's texts, filled by the record's second callback when it is
// called with the value -1 (the choice popups and the selection list).
struct LAYOUT_LIST_DATA {
  UINT16 StringId;
  UINT32 ActionId;
  GUI_ITEM_CALLBACK Callback;
  GUI_ITEM_CALLBACK CallbackB;
  GUI_ITEM_CALLBACK CallbackC;
  CHAR16 **Texts;
  UINT16 Count;
  UINT16 Selected;
};

// The record of a selection item (kind 0x41002, value kind 202): the layout
// record, whose first callback hears each choice, the chosen index, and the
// option list's template: its title token, then either tokens of the own
// package (Tokens) or, with title token 0 and no tokens, texts (Texts).
struct SELECTION_RECORD {
  LAYOUT_ITEM_DATA Item;
  UINT16 Selection;
  UINT16 TitleToken;
  UINT16 Count;
  const UINT16 *Tokens;
  const CHAR16 *TitleText;
  CHAR16 *const *Texts;
};
static_assert(offsetof(SELECTION_RECORD, Selection) == sizeof(LAYOUT_ITEM_DATA), "selection record layout");

// The record of a board subtitle (engine-bound item kind 0x10005): the
// board's readout text beside a setup item, asked for (Prompt, Column)
// while the form of FormId is shown; Control is the setup item's question,
// whose condition the readout follows.
struct BOARD_SUBTITLE_RECORD {
  UINT16 Prompt;
  UINT16 FormId;
  UINT8 Column;
  CONTROL_INFO *Control;
};
static_assert(offsetof(BOARD_SUBTITLE_RECORD, Control) == 8, "board subtitle record layout");

// Set when a one-of change chose a new display language; cleared by the next
// RefreshAfterChange.
extern UINT8 LanguageChanged;

// ---- Data ------------------------------------------------------------------------------------
// The item's bound data (a new pool buffer) and its size in bytes; *Data
// NULL (size 0) when the item has none.
VOID FetchBoundData(GUI_NODE_ITEM *Item, VOID **Data, UINT32 *Size);
// The node's value record (a new pool buffer), or NULL.
VOID *BuildValueRecord(GUI_NODE *Node);
// Replaces the item's option list with a fresh one from the forms browser;
// EFI_NOT_FOUND for an item that is no engine question.
EFI_STATUS BuildOptionList(GUI_NODE_ITEM *Item);
VOID FreeOptionList(GUI_NODE_ITEM *Item);
// The question behind an item whose state follows one (none for others).
const CONTROL_INFO *ItemQuestion(const GUI_NODE_ITEM *Item);
// ControlState: 0 normal, 1 grayed, 2 suppressed.
UINT8 GetItemControlState(const GUI_NODE_ITEM *Item);
BOOLEAN GuiNodeIsFocusable(const GUI_NODE *Node);
// The days of a month (February 29 in years divisible by 4 and by 400 or
// not by 100); 31 for a month outside 1 to 12.
UINT8 DaysInMonth(UINT32 Year, UINT32 Month);

// An option list of Count texts (a text NULL for none): one new block for
// the items and the copies of the texts, which the control frees.
VOID *OptionListRecord(UINTN Count, CHAR16 *const *Texts);

// ---- Pushing into the control ----------------------------------------------------------------
// Event context, attributes and, for an active node (or an engine-bound
// text), the event handler.
VOID GuiNodeBind(GUI_NODE *Node);
// Value kind and record, text, focusability and state.
VOID GuiNodeRefreshAll(GUI_NODE *Node);
VOID GuiNodeRefreshText(GUI_NODE *Node);
VOID GuiNodeRefreshState(GUI_NODE *Node);
VOID GuiNodeRefreshFocusable(GUI_NODE *Node);

// ---- Re-evaluation ------------------------------------------------------------------------------
// Every node with a value kind and every group at least 4, a setup page at
// level 0 at 1, and every node with a style that fetches data of its own at
// least 2 (its cached text replaced).
VOID GuiNodeMarkDirty(GUI_NODE *Subtree);
// One-of values (id 0x1000A) with a value kind at least 4.
VOID MarkOneOfValues(GUI_NODE *Subtree);
// Edit values (id 0x10012) with a value kind at least 4, their rows 2.
VOID MarkChangedRows(GUI_NODE *Subtree);
VOID MarkMainPages(VOID);
VOID MarkBoardPages(VOID);
// The first row list (item kind 0x10011) of the subtree whose widget is
// visible or not made yet.
GUI_NODE *GetPageListNode(GUI_NODE *Node);
// A control row's state and its values' (and with All its label's) data
// compared with what they showed; what changed gets its dirty level.
VOID RefreshRow(GUI_NODE *Row, BOOLEAN All);
// RefreshRow with All on every row of an engine page's row list.
VOID RefreshPageRows(GUI_NODE *Node);
// After a change: the main pages marked (a new language) or the form page's
// rows refreshed, then the main page's dirty levels applied.
VOID RefreshAfterChange(VOID);
