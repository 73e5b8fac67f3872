// The setup tree map as data: the settings and submenus of a page, the
// pages its submenus lead to nested below them.  The screen makes one tree
// item per entry through the caller's sink.
//
// Choices fixed here: other drivers' forms may link in cycles, so a page
// already on the current path is not expanded again and the nesting stops
// at TREE_MAP_MAX_DEPTH pages.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"

#define TREE_MAP_MAX_DEPTH 16

struct TREE_MAP_ITEM {
  UINT16 TextToken;
  CONTROL_INFO *Control;
  // 1 for a submenu whose destination page is listed below it.
  UINT8 HasChildren;
};

// Makes the item under Parent (the sink's own node, NULL for the page's
// list); answers the node the children of a submenu go under, NULL when
// the item could not be made (its children are dropped too).
typedef VOID *(*TREE_MAP_SINK)(VOID *Context, VOID *Parent, const TREE_MAP_ITEM *Item);

// The text token of a tree item or favourite: the title of a subtitle, the
// prompt of every other control; 0 when none.
UINT16 TreeItemTextToken(const CONTROL_INFO *Control);
// TRUE when the tree map leaves the control out: a list template, a
// statement (subtitle, label, text), a control without text, or one hidden
// by a suppress-if whose expression is constant TRUE.
BOOLEAN TreeMapSkipsControl(const CONTROL_INFO *Control);
// The items of Page under Parent, submenus expanded.
VOID BuildTreeItems(VOID *Parent, const PAGE_INFO *Page, TREE_MAP_SINK Sink, VOID *Context);
// TRUE for a page that gets a tree-map tab and a tree page: a top-level
// page (parent the menu page or 0, not flagged) that is not the favourites
// form nor a never-shown form.
BOOLEAN IsTreeMapTopPage(const PAGE_INFO *Page, UINT16 MenuPageId);
