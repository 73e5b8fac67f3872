// The Advanced Mode form pages: a page node per engine page inside the
// form-page container of the Advanced Mode screen, opened by page id, with
// the page-to-page history of the back key, as the engine and the front
// end reach them.
#pragma once

#include "Uefi.h"
#include "gui/props/PropertyTable.h"
#include "uefi/Hii.h"

struct SETUP_DATA_LIST;
struct PAGE_INFO;
struct CONTROL_INFO;
class CWidget;

// Filled when a formset is retired while the front end shows one of its
// pages, so that the front end returns to that form when it comes back.
struct REMOVED_PAGE_MEMO {
  UINT8 Set;
  UINT16 FormId;
  EFI_HII_HANDLE HiiHandle;
};
extern REMOVED_PAGE_MEMO RemovedPageMemo;

// The engine page id of the page the front end shows; the form-level action
// requests act on it.
extern UINT32 GuiCurrentPageId;
// The form page shown before CurrentFormPage.
extern GUI_NODE *PreviousFormPage;
// 0 forward, 1 back, 2 entered from the favourites tab.
extern UINT8 PageBackFlag;

// Builds the page nodes of the engine pages FirstPageId up to (not
// including) EndPageId.
VOID BuildFormPages(UINT16 FirstPageId, UINT16 EndPageId);
// Makes that engine page the page shown, building its node first.
VOID EnterFormPage(UINT16 PageId);
// The page node of a page id (not excluded), or of a form id; NULL when none.
GUI_NODE *FindFormPageNode(UINT16 PageId);
GUI_NODE *FindFormPageNodeByForm(UINT16 FormId);
// After a run-time parse: binds every engine page that has an HII handle to
// the existing page node with the same page id and form id (the page
// layer's, frontend/pages/SetupPages.h).
VOID BindFormsetPages(const SETUP_DATA_LIST *Pages);
// A page is retired: the page node bound to PageId no longer belongs to a
// live page when its record shows FormId of HiiHandle; the front end then
// skips it.
VOID ExcludeFormPageNode(UINT16 PageId, UINT16 FormId, EFI_HII_HANDLE HiiHandle);
// A page whose controls no longer match its rows (a driver updated the form
// at run time): the rows are built anew and the page rebuilt when shown.
VOID RebuildFormPageRows(GUI_NODE *PageNode);
// The history of submenus (frontend/advanced/FormHistory.h): a step from
// PageId to Destination, and the page to go back to from PageId (0 when the
// history has none of its tab).
VOID PushPageHistory(UINT16 PageId, UINT16 Destination);
UINT16 PopPageHistory(UINT16 PageId);
// The group-focus callback of a control row: the row's help text, and the
// row remembered for the page's next rebuild.
VOID ShowRowHelp(GUI_NODE_ITEM *Item, VOID *Leaving);
// The property table of the form pages and their rows.
WIDGET_PROPERTY_ROW *AdvancedPageProperties(VOID);

// The page id of form 10001 (the menu page that gives the tabs), the form
// shown last, the item of the tab activated last, and the flag set while a
// tab is selected by the program.
extern UINT16 MenuPageId;
extern UINT16 LastFormIdShown;
extern GUI_NODE_ITEM *LastTabItem;
extern UINT8 TabSelecting;

// The record of a tab button: the page key the binding titles it by, the
// tab's handler (activation), the page the tab opens (its own at first,
// then the last one visited under it) and its own page's ids.
struct TAB_RECORD {
  UINT64 FormId;
  EFI_GUID FormsetGuid;
  GUI_ITEM_CALLBACK Handler;
  UINT16 OpenPageId;
  UINT16 PageId;
  UINT16 OwnFormId;
  UINT16 ParentPageId;
};

// Appends to List the row of Control as a form page shows it (row, label,
// picture options, value), on the page of form FormId; NULL when memory
// runs out or the control shows nothing.
GUI_NODE *BuildFormRow(GUI_NODE *List, CONTROL_INFO *Control, UINT16 FormId);
// The tab handler: opens the page the tab remembers.
VOID OpenTabPage(GUI_NODE_ITEM *Item, VOID *Value);
// The back-row button: leaves the page backwards.
VOID GoBackFromPage(GUI_NODE_ITEM *Item, VOID *Value);
// Back from PageId (the Back key's Parent rule when FromKey).
VOID LeavePageBackwards(UINT16 PageId, BOOLEAN FromKey);
VOID SelectTabByForm(UINT16 FormId);
VOID RememberTabPage(UINT16 PageId);
VOID HideAllFormPages(VOID);
VOID FinishPageTransitions(VOID);
VOID RunPageTransition(VOID);
// After a tab opened its page: the transition when the board has them on, no
// tab is being selected by the program and the form differs from LastForm
// (the one shown before).
VOID RunTabTransition(UINT16 LastForm);
// The focusable widget of the row remembered in the page's item; NULL when
// none.
CWidget *FindRememberedRow(GUI_NODE *PageNode);
// Shows the PCIe advice in the help field when the slot page is shown;
// TRUE when it applied.
BOOLEAN ShowPcieHelpText(VOID);
// The tab buttons' records in tab order (the Advanced Mode screen's).
TAB_RECORD *FindTabRecordByForm(UINT16 FormId);
// Forgets the excluded pages (the session's end).
VOID FreeFormPagesState(VOID);
