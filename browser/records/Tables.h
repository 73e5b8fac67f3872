// Lookups in the current tables: pages by id, controls of a page, variables
// by index and formset identities by index.  The current tables are the
// lists of the setup-data blob, or the lists built from HII that replace
// them while a setup session runs (see engine/vars/SetupData.h).
#pragma once

#include "EngineRecords.h"
#include "engine/vars/SetupData.h"

// The page with that id, or NULL when there is no page list or the id is
// not below its count.
inline PAGE_INFO *TablePage(UINTN PageId) {
  PAGE_INFO *Page;
  if (PageId > 0xFFFF || EFI_ERROR(GetPageInfo((UINT16)PageId, &Page))) {
    return NULL;
  }
  return Page;
}

inline UINTN TablePageCount(VOID) { return PageList == NULL ? 0 : PageList->Count; }

// Control Index of a page (the caller keeps Index below its control count).
inline CONTROL_INFO *TablePageControl(const PAGE_INFO *Page, UINTN Index) {
  return (CONTROL_INFO *)(ControlArea + PageControlOffsets(Page)[Index]);
}

inline UINTN TableVariableCount(VOID) { return VariableList == NULL ? 0 : VariableList->Count; }

// The variable at Index, or NULL when it does not exist.
inline VARIABLE_INFO *TableVariable(UINTN Index) {
  if (VariableList == NULL || Index >= VariableList->Count) {
    return NULL;
  }
  return (VARIABLE_INFO *)((UINT8 *)VariableList + VariableList->Offset[Index]);
}

// The formset identity at Index, or NULL.
inline PAGE_ID_INFO *TablePageIdInfo(UINTN Index) {
  if (PageIdList == NULL || FirstPageIdInfo == NULL || Index >= PageIdList->Count) {
    return NULL;
  }
  return (PAGE_ID_INFO *)(FirstPageIdInfo + sizeof(PAGE_ID_INFO) * Index);
}
