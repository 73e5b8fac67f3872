// Kept page slots: a formset that comes back at run time takes the page ids
// its forms had, so that page ids the front end holds stay valid.
#include "browser/formset/Formset.h"
#include "browser/parser/ParserLists.h"
#include "engine/rtl/Rtl.h"

// Runs Visit for every control of the working pages of HiiHandle and for the
// menu page's controls of that handle, each record once.
template <typename VISIT>
static VOID VisitFormsetPages(EFI_HII_HANDLE HiiHandle, VISIT Visit) {
  PAGE_INFO *Menu = WorkingPage(0);
  for (UINT32 Index = 0; Menu != NULL && Index < Menu->ControlCount; Index++) {
    UINT32 Offset = PageControlOffsets(Menu)[Index];
    // The menu page lists the first record before each entry: visit it once.
    if (Offset == 0 && Index != 0) {
      continue;
    }
    CONTROL_INFO *Control = WorkingControl(Offset);
    if (Control->HiiHandle == HiiHandle) {
      Visit((PAGE_INFO *)NULL, Control);
    }
  }
  for (UINT32 PageId = 1; PageId < WorkingPageCount(); PageId++) {
    PAGE_INFO *Page = WorkingPage(PageId);
    if (Page->HiiHandle != HiiHandle) {
      continue;
    }
    Visit(Page, (CONTROL_INFO *)NULL);
    for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
      Visit((PAGE_INFO *)NULL, WorkingControl(PageControlOffsets(Page)[Index]));
    }
  }
}

/**
  The new page takes over the slot: its controls and the links of its
  formset move from the provisional page id to the slot's; the provisional
  id is then given back (every page id above it goes down by 1).
**/
static VOID MovePageIntoSlot(const PAGE_INFO *Record, UINTN Length, PAGE_INFO *Slot, UINT16 SlotId) {
  UINT16 Provisional = Record->PageId;
  EFI_HII_HANDLE HiiHandle = Record->HiiHandle;
  UINT16 FormPage = FindPageOfForm(Record->FormId);
  for (UINT32 Index = 0; Index < Record->ControlCount; Index++) {
    CONTROL_INFO *Control = WorkingControl(PageControlOffsets(Record)[Index]);
    Control->PageId = SlotId;
    if (Control->DestinationPage == Provisional) {
      Control->DestinationPage = SlotId;
    }
  }
  VisitFormsetPages(HiiHandle, [&](PAGE_INFO *Page, CONTROL_INFO *Control) {
    if (Page != NULL && Page->ParentPageId == Provisional) {
      Page->ParentPageId = SlotId;
    }
    if (Control != NULL && Control->DestinationPage == FormPage) {
      Control->DestinationPage = SlotId;
    }
  });
  CopyMem(Slot, Record, Length);
  Slot->PageId = SlotId;

  RetireProvisionalPageId(Record->FormId, Provisional, SlotId);
  VisitFormsetPages(HiiHandle, [&](PAGE_INFO *Page, CONTROL_INFO *Control) {
    if (Page != NULL && Page->ParentPageId > Provisional) {
      Page->ParentPageId--;
    }
    if (Control != NULL && Control->DestinationPage != CONTROL_NO_DESTINATION &&
        Control->DestinationPage > Provisional) {
      Control->DestinationPage--;
    }
  });
}

/**
  Called by AddPageRecord while a removed formset is added again: the first
  kept slot of the same form (and formset identity) with the same control
  count takes the page.  A page without such a slot is appended as a new
  page; its formset's links already name its new id.

  @return TRUE when the page went into a slot (it is not to be appended).
**/
BOOLEAN ReusePageSlot(const PAGE_INFO *Record, UINTN Length) {
  for (UINT32 PageId = 1; PageId < WorkingPageCount(); PageId++) {
    PAGE_INFO *Slot = WorkingPage(PageId);
    if (Slot->HiiHandle != PAGE_HANDLE_KEPT_SLOT || Slot->FormId != Record->FormId ||
        Slot->PageIdIndex != Record->PageIdIndex) {
      continue;
    }
    if (Slot->ControlCount != Record->ControlCount) {
      return FALSE;
    }
    MovePageIntoSlot(Record, Length, Slot, (UINT16)PageId);
    return TRUE;
  }
  return FALSE;
}
