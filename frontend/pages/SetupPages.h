// The setup page layer: the glue between the engine's page records and the
// front end's page nodes.  Pages looked up by form id, by form id and
// formset, or by page id; page nodes bound again when the forms browser
// adds a formset again; the one-second refresh of questions with a refresh
// interval; the path text of a page; freeing page trees; the clean-up after
// leaving without saving; the answer to a driver's request to leave its
// form.
//
// Choices fixed here for the whole front end:
// - A refresh count is interval x 5 (255 from 52 s on); a question's
//   countdown reloads with count / 5 for dates and times, the count for
//   actions and the item's reload byte or count / 10 for the rest, and never
//   with 0: a question of a 1-second interval is refreshed every second.
// - Page paths follow parent page ids that other drivers' forms give: the
//   walk is bounded by the page count and every id is checked against the
//   page list, so a cycle ends.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "gui/props/PropertyTable.h"

// The main setup formset: FindPageById looks only at its pages (and pages
// without formset identity).
inline constexpr EFI_GUID gMainSetupFormsetGuid = {
    0x7B59104A, 0xC00D, 0x4158, {0x87, 0xFF, 0xF0, 0x4D, 0x63, 0x96, 0xA9, 0x15}};

// A page by form and formset.
struct PAGE_KEY {
  UINT64 FormId;
  EFI_GUID FormsetGuid;
};

// The data record of a form page's back button: its page record.
struct BACK_BUTTON_DATA {
  UINT16 StringId;
  UINT32 ActionId;
  GUI_ITEM_CALLBACK Callback;
  GUI_ITEM_CALLBACK CallbackB;
  GUI_ITEM_CALLBACK CallbackC;
  PAGE_INFO *Page;
  UINT16 PageId;
  UINT16 FormId;
  UINT16 ParentPageId;
};

// The favourites context of the tree map: the context flag, its depth and
// the depth counter of BuildPagePathText (the caller sets it to 0 first).
extern UINT8 FavoritesContext;
extern UINT8 FavoritesDepth;
extern UINT32 PathDepthCounter;

// The first used page (HII handle not 0) with the form id among the pages
// of the main setup formset and those without page-id-info; *Page NULL
// when none.
VOID FindPageById(UINT16 FormId, PAGE_INFO **Page);
// The first used page of the form id whose formset GUID is the key's, or
// that has no page-id-info.
VOID FindPageByFormAndGuid(const PAGE_KEY *Key, PAGE_INFO **Page);
VOID FindPageByPageId(UINT16 PageId, PAGE_INFO **Page);
// BindFormsetPages (frontend/pages/FormPages.h) is this layer's too.
// One second of the refresh of the questions of a subtree; *Changed set
// when a row was refreshed.
VOID RefreshTickControls(GUI_NODE *Node, BOOLEAN *Changed);
// The countdown a question's item reloads with: never 0 for a question
// that has a refresh count (0 without one).  Reload is the item's reload
// byte.
UINT8 RefreshReloadOf(const CONTROL_INFO *Control, UINT8 Reload);
// The titles from the top page down to page PageIndex, joined by "\" (a new
// pool text), or NULL for page 0.
CHAR16 *BuildPagePathText(UINT16 PageIndex);
// Frees a page tree built from single nodes: children first, then each
// node's item (with its caches, and with its data for a layout item, a
// board subtitle or a list copy's row), its attribute list and the node.
VOID FreePageNodeTree(GUI_NODE *Node);
// After leaving without saving: the hosted driver paused, the display
// language of the session's start restored.
VOID DiscardCleanup(VOID);
