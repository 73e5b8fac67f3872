// The GuiNode tree: the model of every page and dialog of the graphical
// setup.  A node (gui/props/PropertyTable.h) binds one widget to what it
// shows: an engine control or page record, or a row of a static layout
// table.  Trees are built from layout tables and styled by widget property
// tables; the widget factory (frontend/node/WidgetFactory.h) makes the
// controls, the binding (frontend/bind/Binding.h) fills them, and per-node
// dirty levels say what must be refreshed when a page is shown again.
// Every page change goes through ShowGuiPage.
//
// Choices fixed here for the whole front end:
// - Nodes, items and attribute lists are pool memory that lives for the
//   setup session; controls and widgets are the toolkit's and die with their
//   widget subtree.  A node without a control is a model only.
// - A static node without an item holds GUI_NODE_NO_ITEM; GuiNodeHasItem is
//   tested before any item is read.
// - Dirty levels: 0 clean, 1 condition state, 2 text and state, 4
//   everything, 8 rebuild of the widgets; they are only raised
//   (GuiNodeRaiseDirty), except by the dirty pass and by builders that set
//   4 or 8 outright.
// - A page container's widget carries its page's key as widget id: a unique
//   32-bit number given to the page item when its widgets are first made
//   (never a part of the item's address, which two items could share).
// - The node of type 1007 holds its bare widget where others hold their
//   control; GuiNodeWidget and GuiNodeControl tell the two apart.
#pragma once

#include "Uefi.h"
#include "frontend/node/NodeKinds.h"
#include "gui/props/PropertyTable.h"

class CWidget;
class CInteractiveControl;

#define GUI_DIRTY_CLEAN 0
#define GUI_DIRTY_STATE 1
#define GUI_DIRTY_TEXT 2
#define GUI_DIRTY_ALL 4
#define GUI_DIRTY_REBUILD 8

// The data record of a layout item: the own string token it shows, the
// dialog action of a button and the row's callback (A), then the two
// further callbacks that some item kinds use (B, C).  Builders always make
// the whole record, so that a callback the row lacks reads as none.
struct LAYOUT_ITEM_DATA {
  UINT16 StringId;
  UINT32 ActionId;
  GUI_ITEM_CALLBACK Callback;
  GUI_ITEM_CALLBACK CallbackB;
  GUI_ITEM_CALLBACK CallbackC;
};
static_assert(offsetof(LAYOUT_ITEM_DATA, ActionId) == 4, "layout item layout");
static_assert(offsetof(LAYOUT_ITEM_DATA, Callback) == 8, "layout item layout");
static_assert(offsetof(LAYOUT_ITEM_DATA, CallbackC) == 24, "layout item layout");

// A row of a layout table.  The root row has parent id 0.
struct LAYOUT_TABLE_ROW {
  GUI_ITEM_CALLBACK Callback;
  UINT32 StringId;
  UINT32 Style;
  UINT32 NodeType;
  UINT32 ParentId;
  UINT32 OwnId;
  UINT32 NameId;
};
static_assert(sizeof(LAYOUT_TABLE_ROW) == 32, "layout row layout");

// A row of a widget property table whose value is a 32-bit number (the
// value's first four bytes, little-endian; the rest 0).
#define WIDGET_PROPERTY(WidgetId, PropertyId, Value)                                                    \
  {(WidgetId), (PropertyId),                                                                            \
   {(UINT8)(Value), (UINT8)((UINT32)(Value) >> 8), (UINT8)((UINT32)(Value) >> 16), (UINT8)((UINT32)(Value) >> 24)}}

// ---- Session state of the page layer -------------------------------------------------------
// The last page ShowGuiPage showed and its item.
extern GUI_NODE *ShownPage;
extern GUI_NODE_ITEM *ShownPageItem;
// Set while a shown page's focus order is being rebuilt.
extern UINT8 FocusListReset;
// The widget timer that carries the shown page's one-second tick: taken
// once per driver life (PageTimerTaken), -1 when none was free.
extern INT32 PageTimerSlot;
extern UINT8 PageTimerTaken;

// ---- Items and links ------------------------------------------------------------------------
// TRUE when the node has an item (not none, not GUI_NODE_NO_ITEM).
BOOLEAN GuiNodeHasItem(const GUI_NODE *Node);
// A new zero-filled item; NULL when memory runs out.
GUI_NODE_ITEM *GuiNodeNewItem(UINT32 Source, UINT32 Kind, VOID *Data);
// A new node of Type and Id with its item over Data, dirty level
// GUI_DIRTY_ALL; NULL when memory runs out (Data stays the caller's then).
GUI_NODE *GuiNodeNew(UINT32 Type, UINT32 Id, UINT32 Source, UINT32 Kind, VOID *Data);
// Appends Child as Parent's last child; answers the previous last child.
GUI_NODE *GuiNodeAppendChild(GUI_NODE *Parent, GUI_NODE *Child);
// Inserts Child after Sibling (a child of Parent; NULL: first).
VOID GuiNodeInsertAfter(GUI_NODE *Parent, GUI_NODE *Sibling, GUI_NODE *Child);
// Unlinks Child from Parent's children; its own fields stay.
VOID GuiNodeRemoveChild(GUI_NODE *Parent, GUI_NODE *Child);
// The next node of Root's subtree after Node in pre-order (Node's children
// left out with SkipChildren); NULL at the end.
GUI_NODE *GuiNodeNext(GUI_NODE *Node, const GUI_NODE *Root, BOOLEAN SkipChildren);
// The first descendant of Root (pre-order) with that id; Root itself is
// never compared.
GUI_NODE *GuiNodeFindById(GUI_NODE *Root, UINT32 Id);
// The first node of Root's subtree, Root included, whose item is Item.
GUI_NODE *GuiNodeFindByRecord(const GUI_NODE_ITEM *Item, GUI_NODE *Root);
// Raises the node's dirty level to at least Level.
VOID GuiNodeRaiseDirty(GUI_NODE *Node, UINT8 Level);

// ---- Property tables ------------------------------------------------------------------------
// The value of the first row of (WidgetId, PropertyId) becomes Value (16
// bytes); nothing when there is none.  Tables are writable and may be
// applied again.
VOID SetWidgetPropertyValue(WIDGET_PROPERTY_ROW *Table, UINT32 WidgetId, UINT32 PropertyId, const VOID *Value);

// ---- Trees from layout tables ---------------------------------------------------------------
// One node per row in one zero-filled block (*Block, row order), each with
// a layout item (kind 0) and a full data record holding the row's string
// id and callback; style, node type, id (the name id) and own id from the
// row; active when the row has a callback.  Each row is linked as the last
// child of the first row whose own id is its parent id, in row order; a row
// whose parent id names no row stays unlinked.  Then the property table is
// applied (dirty level 4).  Answers the root (the first row of parent id
// 0), or NULL when memory runs out (nothing is left allocated then).
GUI_NODE *GuiNodeBuildTree(const LAYOUT_TABLE_ROW *Rows, UINTN Count, const WIDGET_PROPERTY_ROW *Properties,
                           GUI_NODE **Block);
// Frees a block of Count nodes made by GuiNodeBuildTree: each node's item
// with its data, text and option list, and its attribute list; then the
// block.  The widgets must be gone (GuiNodeDestroyWidgets).
VOID GuiNodeFreeBlock(GUI_NODE *Block, UINTN Count);
// Frees what a node's item owns besides its data: the cached text, the kept
// value record and the option list.
VOID GuiNodeFreeItemCaches(GUI_NODE_ITEM *Item);

// ---- Widgets --------------------------------------------------------------------------------
// The node's widget: its bare widget for type 1007, else its control's.
CWidget *GuiNodeWidget(const GUI_NODE *Node);
// The node's control; NULL for type 1007 and for a node without control.
CInteractiveControl *GuiNodeControl(const GUI_NODE *Node);
// The widget the node's children are made on: the control's child host
// (else its widget), the bare widget of type 1007; the desktop for none.
CWidget *GuiNodeChildHost(const GUI_NODE *Node);
// Makes the missing controls of the subtree, parents first.
VOID GuiNodeCreateWidgets(GUI_NODE *Node);
// Removes the node's widget (and with it the subtree's) and clears the
// controls of the subtree; the nodes stay.
VOID GuiNodeDestroyWidgets(GUI_NODE *Node);
#define GUI_REFRESH_BIND 1
#define GUI_REFRESH_ALL 2
// Binds (What 1) or refreshes (What 2) every node of the subtree in
// pre-order; nodes of type 1007 are passed over, their children not.
VOID GuiNodeRefreshTree(GUI_NODE *Node, UINT32 What);
// Applies and clears the dirty levels of the subtree; a rebuilt node's
// children are not visited.
VOID GuiNodeApplyDirty(GUI_NODE *Node);

// ---- Pages ----------------------------------------------------------------------------------
// Makes Node the page on screen: brought to the front when its widgets
// exist, else made and bound; its focus order rebuilt when it is not the
// page shown last; its dirty levels applied; the page tick given to its
// widget; the keyboard focus to FocusItem's node when it has a control.
VOID ShowGuiPage(GUI_NODE *Node, GUI_NODE_ITEM *FocusItem);
// The page key of a page item (given on first use; 0 without an item).
UINT32 GuiPageKey(GUI_NODE_ITEM *Item);
