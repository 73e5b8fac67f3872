// At setup entry: the fix-ups of built-in pages, and the formset class
// lookup of the text screens.
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/glue/EngineGlue.h"
#include "engine/rtl/Rtl.h"

struct PAGE_FIXUP {
  EFI_GUID FormsetGuid;
  UINT16 FormId;
  EFI_HII_HANDLE HiiHandle;  // NULL: any
};

#define FIXUP_FORMSET_MAIN {0x7B59104A, 0xC00D, 0x4158, {0x87, 0xFF, 0xF0, 0x4D, 0x63, 0x96, 0xA9, 0x15}}
#define FIXUP_FORMSET_EXTRA {0x941BC855, 0xBF7E, 0x4FCB, {0x88, 0x2F, 0x7A, 0xEA, 0xD1, 0x5C, 0x9D, 0x47}}

// Pages that have no parent page.
static const PAGE_FIXUP mTopLevelPages[] = {
    {FIXUP_FORMSET_MAIN, 10002, NULL}, {FIXUP_FORMSET_MAIN, 10003, NULL}, {FIXUP_FORMSET_MAIN, 10008, NULL},
    {FIXUP_FORMSET_MAIN, 10009, NULL}, {FIXUP_FORMSET_MAIN, 10012, NULL}, {FIXUP_FORMSET_MAIN, 10014, NULL},
    {FIXUP_FORMSET_MAIN, 10016, NULL}, {FIXUP_FORMSET_MAIN, 10017, NULL},
};
// Pages of the top menu: the extra-formset flag cleared, flag 0x01 set.
static const PAGE_FIXUP mMenuPages[] = {
    {FIXUP_FORMSET_MAIN, 10001, NULL},
    {FIXUP_FORMSET_MAIN, 10013, NULL},
    {FIXUP_FORMSET_MAIN, 10018, NULL},
    {FIXUP_FORMSET_EXTRA, 0, NULL},
};

static BOOLEAN FixupMatches(const PAGE_FIXUP *Row, const PAGE_INFO *Page) {
  if (Page->FormId != Row->FormId || (Row->HiiHandle != NULL && Page->HiiHandle != Row->HiiHandle)) {
    return FALSE;
  }
  const PAGE_ID_INFO *Identity = TablePageIdInfo(Page->PageIdIndex);
  return Identity != NULL && CompareGuid(&Identity->FormsetGuid, &Row->FormsetGuid);
}

VOID ApplyPageFixups(VOID) {
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (Page == NULL) {
      continue;
    }
    for (UINTN Row = 0; Row < ARRAY_SIZE(mTopLevelPages); Row++) {
      if (FixupMatches(&mTopLevelPages[Row], Page)) {
        Page->ParentPageId = 0;
      }
    }
    for (UINTN Row = 0; Row < ARRAY_SIZE(mMenuPages); Row++) {
      if (FixupMatches(&mMenuPages[Row], Page)) {
        Page->Flags = (Page->Flags & ~(UINT32)PAGE_FLAG_EXTRA_FORMSET) | PAGE_FLAG_NOT_TOP_LEVEL;
      }
    }
  }
}

EFI_STATUS GetFormsetClassByHandle(EFI_HII_HANDLE HiiHandle, UINT16 *Class, UINT16 *Subclass) {
  for (UINTN Index = 0; FormsetTable != NULL && Index < FormsetCount; Index++) {
    if (FormsetTable[Index].HiiHandle == HiiHandle) {
      *Class = FormsetTable[Index].Class;
      *Subclass = FormsetTable[Index].SubClass;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}
