// Look-ups of the Advanced Mode screens (see AdvancedForms.h).
#include "frontend/advanced/AdvancedForms.h"

#include "browser/conditions/Conditions.h"
#include "browser/controls/BootFlowPage.h"
#include "browser/records/Tables.h"
#include "engine/rtl/Rtl.h"
#include "frontend/advanced/ChangeLog.h"
#include "frontend/advanced/Favorites.h"
#include "frontend/advanced/FormHistory.h"
#include "frontend/pages/SetupPages.h"

const EFI_GUID *PageFormsetGuid(const PAGE_INFO *Page) {
  const PAGE_ID_INFO *Info = Page != NULL ? TablePageIdInfo(Page->PageIdIndex) : NULL;
  return Info != NULL ? &Info->FormsetGuid : NULL;
}

BOOLEAN IsLivePage(const PAGE_INFO *Page) {
  return Page != NULL && Page->HiiHandle != PAGE_HANDLE_REMOVED && Page->HiiHandle != PAGE_HANDLE_KEPT_SLOT;
}

PAGE_INFO *FindPageByFormsetAndId(UINT16 FormId, const EFI_GUID *Guid) {
  PAGE_KEY Key = {FormId, *Guid};
  PAGE_INFO *Page;
  FindPageByFormAndGuid(&Key, &Page);
  return Page;
}

PAGE_INFO *FindMainPageOfForm(UINT16 FormId) {
  PAGE_INFO *Page;
  FindPageById(FormId, &Page);
  return Page;
}

BOOLEAN IsHiddenBootFlowPage(const PAGE_INFO *Page) {
  const EFI_GUID *Formset = PageFormsetGuid(Page);
  return Page->FormId == 1 && Formset != NULL && CompareGuid(Formset, &gBootFlowFormsetGuid) &&
         BootFlowStartPage == 0;
}

BOOLEAN IsListTemplateControl(const CONTROL_INFO *Control) {
  return GetConditionTestValue(Control, NULL) == LIST_TEMPLATE_TEST_VALUE;
}

CONTROL_INFO *FindControlByIdentity(const PAGE_INFO *Page, UINT16 Ordinal, UINT16 ExtensionKey) {
  for (UINT32 Index = 0; Page != NULL && Index < Page->ControlCount; Index++) {
    CONTROL_INFO *Control = TablePageControl(Page, Index);
    if (Control->Ordinal == Ordinal && Control->ExtensionKey == ExtensionKey) {
      return Control;
    }
  }
  return NULL;
}

VOID FreeAdvancedModeData(VOID) {
  FreeFavorites();
  FavoritesChanged = 1;
  RecoverDefaults = 0;
  FreeChangeLog();
  FormHistoryClear();
}
