// The page-to-page history (see FormHistory.h).
#include "frontend/advanced/FormHistory.h"

#include "browser/records/Tables.h"
#include "engine/rtl/Rtl.h"

// Keeps the steps between pages as a linked stack in one global list, with the tabs' entries mixed
// and told apart by form id. Push extends or cuts it, Pop takes out entries of one tab, and the
// Back target is the parent page when Pop finds nothing.
FORM_HISTORY_ENTRY *FormPageHistory;

UINT16 GetTabFormId(UINT16 PageId) {
  PAGE_INFO *Page = TablePage(PageId);
  // The step bound ends the climb when parent ids form a cycle.
  for (UINTN Steps = 0; Page != NULL && Steps < TablePageCount(); Steps++) {
    PAGE_INFO *Parent = Page->ParentPageId > 1 ? TablePage(Page->ParentPageId) : NULL;
    if (Parent == NULL || Parent->FormId == 0) {
      break;
    }
    Page = Parent;
  }
  return Page != NULL ? Page->FormId : 0;
}

static VOID DropNewest(VOID) {
  FORM_HISTORY_ENTRY *Entry = FormPageHistory;
  FormPageHistory = Entry->Next;
  DxeFreePool(Entry);
}

VOID FormHistoryPush(UINT16 PageId, UINT16 Destination) {
  for (FORM_HISTORY_ENTRY *Entry = FormPageHistory; Entry != NULL; Entry = Entry->Next) {
    // With 7 and then 5 in the list, a step from 5 to 9 drops 7 and keeps 5; a step from 9 to 5
    // drops both.
    if (Entry->PageId == PageId || Entry->PageId == Destination) {
      while (FormPageHistory != Entry) {
        DropNewest();
      }
      if (Entry->PageId == Destination) {
        DropNewest();
      }
      return;
    }
  }
  FORM_HISTORY_ENTRY *Entry = (FORM_HISTORY_ENTRY *)DxeAllocateZeroPool(sizeof(FORM_HISTORY_ENTRY));
  if (Entry == NULL) {
    return;
  }
  *Entry = {PageId, GetTabFormId(Destination), FormPageHistory};
  FormPageHistory = Entry;
}

UINT16 FormHistoryPop(UINT16 PageId, PAGE_EXISTS Exists) {
  UINT16 Tab = GetTabFormId(PageId);
  FORM_HISTORY_ENTRY **Link = &FormPageHistory;
  while (*Link != NULL) {
    FORM_HISTORY_ENTRY *Entry = *Link;
    if (Entry->TabFormId != Tab) {
      Link = &Entry->Next;
      continue;
    }
    UINT16 Page = Entry->PageId;
    *Link = Entry->Next;
    DxeFreePool(Entry);
    // The entry is already unlinked and freed here, so a rejected page does not come up again on
    // the next Back.
    if (Page != PageId && (Exists == NULL || Exists(Page))) {
      return Page;
    }
  }
  return 0;
}

UINT16 FormBackTarget(UINT16 PageId, PAGE_EXISTS Exists) {
  UINT16 Target = FormHistoryPop(PageId, Exists);
  if (Target == 0) {
    PAGE_INFO *Page = TablePage(PageId);
    Target = Page != NULL ? Page->ParentPageId : 0;
  }
  return Target;
}

VOID FormHistoryClear(VOID) {
  while (FormPageHistory != NULL) {
    DropNewest();
  }
}
