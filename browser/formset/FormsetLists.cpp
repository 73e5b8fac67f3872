// The current tables built from HII: the parser's working lists turned into
// one allocation per list, and back into working lists for a run-time parse.
#include "browser/controls/ControlData.h"
#include "browser/expr/Expression.h"
#include "browser/formset/Formset.h"
#include "browser/formset/FormsetPrivate.h"
#include "browser/parser/ParserLists.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"

// The blob's page-lookup base and control area, kept while tables built from
// HII are current; the current lists' own allocations with the size of their
// record areas.
static UINT8 *mBlobStart;
static UINT8 *mBlobControlArea;
static bool mTablesCurrent;
static SETUP_DATA_LIST *mCurrentPageList;
static SETUP_DATA_LIST *mCurrentVariableList;
static SETUP_DATA_LIST *mCurrentPageIdList;
static UINTN mCurrentPageAreaSize;
static UINTN mCurrentVariableAreaSize;
static UINTN mCurrentPageIdAreaSize;

BOOLEAN FormsetTablesCurrent(VOID) { return mTablesCurrent ? TRUE : FALSE; }

static VOID RememberBlob(VOID) {
  if (!mTablesCurrent) {
    mBlobStart = SetupDataBlob;
    mBlobControlArea = ControlArea;
    mTablesCurrent = true;
  }
}

static UINTN OffsetListSize(UINT32 Count) { return sizeof(UINT32) * (1 + (UINTN)Count); }

// [offset list][records] from a working list whose offsets are relative to
// its record area; the offsets are raised by the list's size.
static SETUP_DATA_LIST *JoinList(const PARSER_AREA *Area, const PARSER_OFFSET_LIST *Offsets, UINTN RecordSize) {
  UINT32 Count = Offsets->List == NULL ? 0 : Offsets->List->Count;
  UINTN ListSize = OffsetListSize(Count);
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

static VOID FreeArea(PARSER_AREA *Area, PARSER_OFFSET_LIST *Offsets) {
  DxeFreePool(Area->Buffer);
  *Area = {};
  DxeFreePool(Offsets->List);
  *Offsets = {};
}

/**
  The identities become the current PageIdList: [offset list][records], the
  first-record pointer at the first record; the working buffers are freed.

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES (the lists stay as they were).
**/
EFI_STATUS FinishPageIdList(VOID) {
  SETUP_DATA_LIST *List = JoinList(&PageIdArea, &PageIdOffsets, sizeof(PAGE_ID_INFO));
  if (List == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  RememberBlob();
  DxeFreePool(mCurrentPageIdList);
  mCurrentPageIdList = PageIdList = List;
  mCurrentPageIdAreaSize = PageIdArea.Used;
  FirstPageIdInfo = (UINT8 *)List + OffsetListSize(List->Count);
  FreeArea(&PageIdArea, &PageIdOffsets);
  return EFI_SUCCESS;
}

// Grows a cache array to Count entries (new entries empty); a missing array
// is made.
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

/**
  The variables become the current VariableList; when their count changed,
  the current cache and both defaults caches get one entry per variable (the
  new entries empty).

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES (the lists stay as they were).
**/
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
  mCurrentVariableAreaSize = VariableArea.Used;
  FreeArea(&VariableArea, &VariableOffsets);
  return EFI_SUCCESS;
}

/**
  [offset list][menu page][page records] becomes the current PageList and
  the page-lookup base; the control list stays the working area behind the
  current ControlArea (a run-time parse appends to it).  Then the REFs that
  leave their formset are resolved.

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES (the lists stay as they were).
**/
EFI_STATUS FinishPageList(VOID) {
  UINT32 Count = PageOffsets.List == NULL ? 1 : PageOffsets.List->Count;
  UINTN ListSize = OffsetListSize(Count);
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
  mCurrentPageAreaSize = PageArea.Used;
  SetupDataBlob = (UINT8 *)List;
  ControlArea = ControlList.Buffer;
  FreeArea(&PageArea, &PageOffsets);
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

EFI_STATUS FinishWorkingLists(VOID) {
  EFI_STATUS Status = FinishPageIdList();
  if (!EFI_ERROR(Status)) {
    Status = FinishVariableList();
  }
  if (!EFI_ERROR(Status)) {
    Status = FinishPageList();
  }
  return Status;
}

// A working list {area, offsets} holding a copy of Size bytes of records
// and the offsets of List lowered by Lower (entries from First on; entries
// before it stay 0).
static EFI_STATUS SplitList(const SETUP_DATA_LIST *List, const UINT8 *Records, UINTN Size, UINTN First, UINTN Lower,
                            PARSER_AREA *Area, PARSER_OFFSET_LIST *Offsets) {
  UINTN OffsetsSize = OffsetListSize(List->Count);
  Area->Buffer = (UINT8 *)DxeAllocateZeroPool(Size != 0 ? Size : 1);
  Offsets->List = (SETUP_DATA_LIST *)DxeAllocateZeroPool(OffsetsSize);
  if (Area->Buffer == NULL || Offsets->List == NULL) {
    FreeArea(Area, Offsets);
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Area->Buffer, Records, Size);
  Area->Used = Area->Capacity = Size;
  Offsets->Capacity = OffsetsSize;
  Offsets->List->Count = List->Count;
  for (UINTN Index = First; Index < List->Count; Index++) {
    Offsets->List->Offset[Index] = (UINT32)(List->Offset[Index] - Lower);
  }
  return EFI_SUCCESS;
}

/**
  The current page, variable and page-id lists back into working lists:
  the page entries less the list's size (entries after 0 also less the menu
  page's size), the menu page into MenuPageRecord.  The control list is the
  working area already.

  @return EFI_SUCCESS; EFI_UNSUPPORTED while the blob's lists are current;
          EFI_OUT_OF_RESOURCES (the working lists stay empty).
**/
EFI_STATUS PrepareWorkingLists(VOID) {
  if (!mTablesCurrent || mCurrentPageList == NULL || mCurrentVariableList == NULL || mCurrentPageIdList == NULL) {
    return EFI_UNSUPPORTED;
  }
  UINTN ListSize = OffsetListSize(mCurrentPageList->Count);
  const PAGE_INFO *Menu = (const PAGE_INFO *)((UINT8 *)mCurrentPageList + ListSize);
  UINTN MenuSize = PageRecordSize(Menu->ControlCount);
  EFI_STATUS Status = SplitList(mCurrentPageList, (UINT8 *)Menu + MenuSize, mCurrentPageAreaSize, 1,
                                ListSize + MenuSize, &PageArea, &PageOffsets);
  if (!EFI_ERROR(Status)) {
    UINTN VariableListSize = OffsetListSize(mCurrentVariableList->Count);
    Status = SplitList(mCurrentVariableList, (UINT8 *)mCurrentVariableList + VariableListSize,
                       mCurrentVariableAreaSize, 0, VariableListSize, &VariableArea, &VariableOffsets);
  }
  if (!EFI_ERROR(Status)) {
    UINTN IdListSize = OffsetListSize(mCurrentPageIdList->Count);
    Status = SplitList(mCurrentPageIdList, (UINT8 *)mCurrentPageIdList + IdListSize, mCurrentPageIdAreaSize, 0,
                       IdListSize, &PageIdArea, &PageIdOffsets);
  }
  if (!EFI_ERROR(Status)) {
    DxeFreePool(MenuPageRecord);
    MenuPageRecord = (PAGE_INFO *)DxeAllocateZeroPool(MenuSize);
    if (MenuPageRecord == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
    } else {
      CopyMem(MenuPageRecord, Menu, MenuSize);
      MenuPageRecordCapacity = MenuSize;
      MenuPageRecordUsed = PAGE_INFO_HEAD_SIZE + 4 * (UINTN)Menu->ControlCount;
    }
  }
  if (EFI_ERROR(Status)) {
    FreeArea(&PageArea, &PageOffsets);
    FreeArea(&VariableArea, &VariableOffsets);
    FreeArea(&PageIdArea, &PageIdOffsets);
  }
  return Status;
}

VOID ReleaseCurrentTables(VOID) {
  FreeWorkingLists();
  ExprForgetStrings();
  if (!mTablesCurrent) {
    return;
  }
  DxeFreePool(mCurrentPageList);
  DxeFreePool(mCurrentVariableList);
  DxeFreePool(mCurrentPageIdList);
  mCurrentPageList = mCurrentVariableList = mCurrentPageIdList = NULL;
  mCurrentPageAreaSize = mCurrentVariableAreaSize = mCurrentPageIdAreaSize = 0;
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
