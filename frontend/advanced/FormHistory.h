// The page-to-page history of the Advanced Mode form pages: the step a
// submenu made, and the page that Back returns to, kept per tab (the form
// id of the page's top-level page).
//
// Choices fixed here: parent page ids come from other drivers' forms, so
// the climb to a page's tab is bounded by the page count.
#pragma once

#include "Uefi.h"

struct FORM_HISTORY_ENTRY {
  UINT16 PageId;
  UINT16 TabFormId;
  FORM_HISTORY_ENTRY *Next;
};

// Newest first.
extern FORM_HISTORY_ENTRY *FormPageHistory;

// The form id of the page reached by climbing from PageId to its parent
// while the parent's form id is not 0 and the parent page id is above 1.
UINT16 GetTabFormId(UINT16 PageId);
// A submenu led from PageId to Destination: a revisit cuts the history back
// to the entry found (dropping it too when it is the destination);
// otherwise {PageId, tab of Destination} becomes the newest entry.
VOID FormHistoryPush(UINT16 PageId, UINT16 Destination);
// The page to go back to from PageId: entries of its tab are taken newest
// first until one names another page that Exists accepts; 0 when none is
// left.
typedef BOOLEAN (*PAGE_EXISTS)(UINT16 PageId);
UINT16 FormHistoryPop(UINT16 PageId, PAGE_EXISTS Exists);
// The page that Back opens from PageId: the history's, else the parent
// page; 0 when there is neither.
UINT16 FormBackTarget(UINT16 PageId, PAGE_EXISTS Exists);
// Forgets every entry.
VOID FormHistoryClear(VOID);
