#include "browser/formset/Formset.h"

#include "browser/controls/ControlData.h"
#include "browser/expr/Expression.h"
#include "browser/parser/ParserLists.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"

UINT8 RunTimeAddPending;
EFI_GUID *BlobFormsetGuids;
UINTN BlobFormsetGuidCount;

// The blob's page-lookup base and control area, kept while tables built from
// HII are current; the current tables' own allocations.
static UINT8 *mBlobStart;
static UINT8 *mBlobControlArea;
static bool mTablesCurrent;
static SETUP_DATA_LIST *mCurrentPageList;
static SETUP_DATA_LIST *mCurrentVariableList;
static SETUP_DATA_LIST *mCurrentPageIdList;
static UINT8 *mCurrentControlArea;

static VOID RememberBlob(VOID) {
  if (!mTablesCurrent) {
    mBlobStart = SetupDataBlob;
    mBlobControlArea = ControlArea;
    mTablesCurrent = true;
  }
}

// [offset list][records] from a working list whose offsets are relative to
// its record area; the offsets are raised by the list's size.
static SETUP_DATA_LIST *JoinList(const PARSER_AREA *Area, const PARSER_OFFSET_LIST *Offsets, UINTN RecordSize) {
  UINT32 Count = Offsets->List == NULL ? 0 : Offsets->List->Count;
  UINTN ListSize = sizeof(UINT32) * (1 + (UINTN)Count);
  SETUP_DATA_LIST *List = (SETUP_DATA_LIST *)DxeAllocateZeroPool(ListSize + Area->Used + RecordSize);
  if (List == NULL) {
    return NULL;
  }
  List->Count = Count;
  for (UINT32 Index = 0; Index < Count; Index++) {
    List->Offset[Index] = (UINT32)(Offsets->List->Offset[Index] + ListSize);
  }
  if (Area->Used != 0) {
    CopyMem((UINT8 *)List + ListSize, Area->Buffer, Area->Used);
  }
  return List;
}

// Minimal body until the formset table lands: the identities become the
// current list and the working buffers are freed.
EFI_STATUS FinishPageIdList(VOID) {
  SETUP_DATA_LIST *List = JoinList(&PageIdArea, &PageIdOffsets, sizeof(PAGE_ID_INFO));
  if (List == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  RememberBlob();
  DxeFreePool(mCurrentPageIdList);
  mCurrentPageIdList = PageIdList = List;
  FirstPageIdInfo = (UINT8 *)List + sizeof(UINT32) * (1 + (UINTN)List->Count);
  DxeFreePool(PageIdArea.Buffer);
  PageIdArea = {};
  DxeFreePool(PageIdOffsets.List);
  PageIdOffsets = {};
  return EFI_SUCCESS;
}

// Grows a cache array to Count entries (new entries empty).
static EFI_STATUS ResizeCache(VARIABLE_CACHE_ENTRY **Cache, UINTN OldCount, UINTN Count) {
  if (*Cache == NULL) {
    *Cache = (VARIABLE_CACHE_ENTRY *)DxeAllocateZeroPool((Count != 0 ? Count : 1) * sizeof(VARIABLE_CACHE_ENTRY));
    return *Cache == NULL ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
  }
  if (Count <= OldCount) {
    return EFI_SUCCESS;
  }
  VARIABLE_CACHE_ENTRY *Grown = (VARIABLE_CACHE_ENTRY *)ReallocateZeroPool(
      *Cache, OldCount * sizeof(VARIABLE_CACHE_ENTRY), Count * sizeof(VARIABLE_CACHE_ENTRY));
  if (Grown == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Cache = Grown;
  return EFI_SUCCESS;
}

// Minimal body until the formset table lands: the variables become the
// current list; the current and both defaults caches get one entry each.
EFI_STATUS FinishVariableList(VOID) {
  SETUP_DATA_LIST *List = JoinList(&VariableArea, &VariableOffsets, sizeof(VARIABLE_INFO));
  if (List == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (List->Count != gVariableCacheCount || gVariableCache == NULL) {
    if (EFI_ERROR(ResizeCache(&gVariableCache, gVariableCacheCount, List->Count)) ||
        EFI_ERROR(ResizeCache(&gStdDefaultsCache, gVariableCacheCount, List->Count)) ||
        EFI_ERROR(ResizeCache(&gMfgDefaultsCache, gVariableCacheCount, List->Count))) {
      DxeFreePool(List);
      return EFI_OUT_OF_RESOURCES;
    }
    if (List->Count > gVariableCacheCount) {
      gVariableCacheCount = List->Count;
    }
  }
  RememberBlob();
  DxeFreePool(mCurrentVariableList);
  mCurrentVariableList = VariableList = List;
  DxeFreePool(VariableArea.Buffer);
  VariableArea = {};
  DxeFreePool(VariableOffsets.List);
  VariableOffsets = {};
  return EFI_SUCCESS;
}

// Minimal body until the formset table lands: [offset list][menu page][page
// records] becomes the current page list and the page-lookup base; then the
// REFs that leave their formset are resolved.
EFI_STATUS FinishPageList(VOID) {
  UINT32 Count = PageOffsets.List == NULL ? 1 : PageOffsets.List->Count;
  UINTN ListSize = sizeof(UINT32) * (1 + (UINTN)Count);
  PAGE_INFO EmptyMenu = {};
  const PAGE_INFO *Menu = MenuPageRecord != NULL ? MenuPageRecord : &EmptyMenu;
  UINTN MenuSize = PageRecordSize(Menu->ControlCount);
  SETUP_DATA_LIST *List = (SETUP_DATA_LIST *)DxeAllocateZeroPool(ListSize + MenuSize + PageArea.Used);
  if (List == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  List->Count = Count;
  List->Offset[0] = (UINT32)ListSize;
  for (UINT32 Index = 1; Index < Count; Index++) {
    List->Offset[Index] = (UINT32)(ListSize + MenuSize + PageOffsets.List->Offset[Index]);
  }
  CopyMem((UINT8 *)List + ListSize, Menu, Menu == &EmptyMenu ? sizeof(EmptyMenu) : MenuPageRecordUsed);
  if (PageArea.Used != 0) {
    CopyMem((UINT8 *)List + ListSize + MenuSize, PageArea.Buffer, PageArea.Used);
  }
  RememberBlob();
  DxeFreePool(mCurrentPageList);
  mCurrentPageList = PageList = List;
  SetupDataBlob = (UINT8 *)List;
  if (mCurrentControlArea != ControlList.Buffer) {
    DxeFreePool(mCurrentControlArea);
  }
  mCurrentControlArea = ControlArea = ControlList.Buffer;
  ControlList = {};
  DxeFreePool(PageArea.Buffer);
  PageArea = {};
  DxeFreePool(PageOffsets.List);
  PageOffsets = {};
  DxeFreePool(MenuPageRecord);
  MenuPageRecord = NULL;
  MenuPageRecordUsed = MenuPageRecordCapacity = 0;

  for (UINT32 PageId = 0; PageId < Count; PageId++) {
    PAGE_INFO *Page;
    if (EFI_ERROR(GetPageInfo((UINT16)PageId, &Page))) {
      continue;
    }
    for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
      ResolveRefTarget(Page, (CONTROL_INFO *)(ControlArea + PageControlOffsets(Page)[Index]));
    }
  }
  return EFI_SUCCESS;
}

// Minimal body until the formset table lands: no page slots are kept.
BOOLEAN ReusePageSlot(const PAGE_INFO *Record, UINTN Length) { return FALSE; }

// Minimal body until the formset table lands: frees what the parser and the
// finishing steps made and puts the blob's lists back.
VOID FreeFormsetTables(VOID) {
  FreeWorkingLists();
  ExprForgetStrings();
  DxeFreePool(BlobFormsetGuids);
  BlobFormsetGuids = NULL;
  BlobFormsetGuidCount = 0;
  if (!mTablesCurrent) {
    return;
  }
  DxeFreePool(mCurrentPageList);
  DxeFreePool(mCurrentVariableList);
  DxeFreePool(mCurrentPageIdList);
  DxeFreePool(mCurrentControlArea);
  mCurrentPageList = mCurrentVariableList = mCurrentPageIdList = NULL;
  mCurrentControlArea = NULL;
  SetupDataBlob = mBlobStart;
  ControlArea = mBlobControlArea;
  PageList = BlobPageList;
  VariableList = BlobVariableList;
  PageIdList = BlobPageIdList;
  FirstPageIdInfo = BlobFirstPageIdInfo;
  UINTN BlobCount = VariableList == NULL ? 0 : VariableList->Count;
  if (gVariableCacheCount != BlobCount) {
    FreeVariableCacheArray(&gVariableCache, gVariableCacheCount);
    FreeVariableCacheArray(&gStdDefaultsCache, gVariableCacheCount);
    FreeVariableCacheArray(&gMfgDefaultsCache, gVariableCacheCount);
    gVariableCacheCount = 0;
  }
  mTablesCurrent = false;
}
