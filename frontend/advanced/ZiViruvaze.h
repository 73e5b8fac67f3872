// ZiViruvaze: the page with the setup tree map on the left (a tab and a
// tree per top-level page) and the favourites on the right, and the
// Advanced Mode favourites tab (form 10002) whose rows are the favourite
// settings.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "browser/ui/UiObject.h"
#include "gui/props/PropertyTable.h"

// The record of a tree item and of a favourite: the text token, the
// control, the handler (the item's second callback) and whether a submenu's
// page is listed below it.
struct TREE_ITEM_RECORD {
  UINT16 TextToken;
  CONTROL_INFO *Control;
  GUI_ITEM_CALLBACK Handler;
  UINT8 HasChildren;
};
static_assert(offsetof(TREE_ITEM_RECORD, Handler) == 16, "the handler is the item's second callback");

#define KIND_TREE_ITEM 0x41001
#define NODE_ID_FAVORITE_LIST 38924
#define NODE_ID_FAVORITE 38925
#define NODE_ID_TREE_PAGES 38921
#define NODE_ID_TREE_PAGE 38922
#define NODE_ID_TREE_SETTING 38943
#define NODE_ID_TREE_SUBMENU 38942

// Built at front-end entry: the page, its tree-map tabs, the trees of forms
// 10001 and 10003 and the favourites list.
VOID BuildZiViruvazePage(VOID);
// F3 and the "ZiViruvaze(F3)" button: the page with the tree of form 10003.
VOID OpenZiViruvaze(VOID *Owner, UI_OBJECT *Object, VOID *Record);
// The tree page of a form, built when missing, shown in front.
VOID ShowTreeMapPage(UINT16 FormId);
// The tab of form 10002: the favourites as setting rows.
VOID FavoritesTabHandler(GUI_NODE_ITEM *Item, VOID *Value);
// A tree item's add (Enter); a favourite's F4 (*Value 3) and Delete (0).
VOID TreeItemHandler(GUI_NODE_ITEM *Item, VOID *Value);
VOID FavoriteEntryHandler(GUI_NODE_ITEM *Item, VOID *Value);
// The bar's buttons.
VOID DeleteAllFavorites(GUI_NODE_ITEM *Item, VOID *Value);
VOID RecoverDefaultFavorites(GUI_NODE_ITEM *Item, VOID *Value);
VOID LeaveZiViruvaze(GUI_NODE_ITEM *Item, VOID *Value);
// The page's nodes freed (the session's end).
VOID FreeZiViruvazePage(VOID);
