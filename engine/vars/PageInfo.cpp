// Page lookups by id in the current page list.
#include "EngineRecords.h"
#include "engine/vars/SetupData.h"

/**
  Finds a page record by its id, its position in the current PageList.  The
  list's offsets are relative to SetupDataBlob, which the formset table
  repoints to its own page area while the lists built from HII are current.

  @return EFI_SUCCESS with *Page set; EFI_NOT_READY without a page list;
          EFI_INVALID_PARAMETER for an id not below the list's count.
**/
EFI_STATUS GetPageInfo(UINT16 PageId, PAGE_INFO **Page) {
  if (PageList == NULL || SetupDataBlob == NULL) {
    return EFI_NOT_READY;
  }
  if (PageId >= PageList->Count) {
    return EFI_INVALID_PARAMETER;
  }
  *Page = (PAGE_INFO *)(SetupDataBlob + PageList->Offset[PageId]);
  return EFI_SUCCESS;
}

BOOLEAN IsPageRestricted(UINT16 PageId) {
  PAGE_INFO *Page;
  if (EFI_ERROR(GetPageInfo(PageId, &Page))) {
    return FALSE;
  }
  return (Page->Flags & PAGE_FLAG_MODAL) != 0 ? TRUE : FALSE;
}
