// The variable cache: its arrays, the NVRAM copy it is rebuilt from, its
// growth when formsets are added at run time, and the set-up of a setup
// session.
#include "engine/vars/VariableCache.h"

#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/formset/Formset.h"
#include "browser/parser/IfrParser.h"
#include "browser/records/Tables.h"
#include "engine/boot/BootOptions.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "frontend/pages/FormPages.h"

VARIABLE_CACHE_ENTRY *gVariableCache;
VARIABLE_CACHE_ENTRY *gMfgDefaultsCache;
VARIABLE_CACHE_ENTRY *gStdDefaultsCache;
VARIABLE_CACHE_ENTRY *gNvramVariableCopy;
UINTN gVariableCacheCount;
UINTN gNvramVariableCopyCount;

// While GrowVariableCache runs: 1 for each new variable that the store did
// not hold, whose current entry takes the form defaults.
static UINT8 *mNewVariableEmpty;
static UINTN mNewVariableFirst;

VOID FreeVariableCacheArray(VARIABLE_CACHE_ENTRY **Cache, UINTN Count) {
  if (*Cache == NULL) {
    return;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    DxeFreePool((*Cache)[Index].Buffer);
  }
  DxeFreePool(*Cache);
  *Cache = NULL;
}

static VARIABLE_CACHE_ENTRY *AllocateCacheArray(UINTN Count) {
  return (VARIABLE_CACHE_ENTRY *)DxeAllocateZeroPool((Count != 0 ? Count : 1) * sizeof(VARIABLE_CACHE_ENTRY));
}

static EFI_STATUS GrowCacheArray(VARIABLE_CACHE_ENTRY **Cache, UINTN OldCount, UINTN Count) {
  if (*Cache == NULL || Count <= OldCount) {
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
  Makes both defaults arrays afresh (empty entries), as long as the variable
  list or the current cache, whichever is longer; the current cache grows to
  the same count.

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES (both arrays absent then).
**/
EFI_STATUS AllocateDefaultsCaches(VOID) {
  FreeVariableCacheArray(&gStdDefaultsCache, gVariableCacheCount);
  FreeVariableCacheArray(&gMfgDefaultsCache, gVariableCacheCount);
  UINTN Count = TableVariableCount();
  if (gVariableCache != NULL && gVariableCacheCount > Count) {
    Count = gVariableCacheCount;
  }
  if (gVariableCache != NULL && EFI_ERROR(GrowCacheArray(&gVariableCache, gVariableCacheCount, Count))) {
    return EFI_OUT_OF_RESOURCES;
  }
  gVariableCacheCount = Count;
  gStdDefaultsCache = AllocateCacheArray(Count);
  gMfgDefaultsCache = AllocateCacheArray(Count);
  if (gStdDefaultsCache == NULL || gMfgDefaultsCache == NULL) {
    FreeVariableCacheArray(&gStdDefaultsCache, Count);
    FreeVariableCacheArray(&gMfgDefaultsCache, Count);
    return EFI_OUT_OF_RESOURCES;
  }
  return EFI_SUCCESS;
}

/**
  Grows the current, standard and manufacturing arrays that exist to Count
  entries; the new entries are empty.  gVariableCacheCount follows.

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES (the count stays).
**/
EFI_STATUS ResizeVariableCaches(UINTN Count) {
  if (Count <= gVariableCacheCount) {
    return EFI_SUCCESS;
  }
  if (EFI_ERROR(GrowCacheArray(&gVariableCache, gVariableCacheCount, Count)) ||
      EFI_ERROR(GrowCacheArray(&gStdDefaultsCache, gVariableCacheCount, Count)) ||
      EFI_ERROR(GrowCacheArray(&gMfgDefaultsCache, gVariableCacheCount, Count))) {
    return EFI_OUT_OF_RESOURCES;
  }
  gVariableCacheCount = Count;
  return EFI_SUCCESS;
}

VOID FreeNvramCopy(VOID) {
  FreeVariableCacheArray(&gNvramVariableCopy, gNvramVariableCopyCount);
  gNvramVariableCopyCount = 0;
}

// A copy of Size bytes (zeros when Source is NULL).
static UINT8 *CopyBytes(const UINT8 *Source, UINT64 Size) {
  UINT8 *Copy = (UINT8 *)DxeAllocateZeroPool((UINTN)Size);
  if (Copy != NULL && Source != NULL) {
    CopyMem(Copy, Source, (UINTN)Size);
  }
  return Copy;
}

/**
  Gives the caller a new array duplicated from the NVRAM copy.  The copy is
  read again (every variable with ReadVariableByIndex) when it does not
  exist, when the variable list's count changed, or while PostState is 4 or
  less.  Entry 18 (DynamicPageCount) takes its first two bytes from a fresh
  read, as the copy may be older than the last write of that variable.

  @param Cache  receives the new array (also after a failure: the entries
                made so far).
  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS ReadNvramCopy(VARIABLE_CACHE_ENTRY **Cache) {
  *Cache = NULL;
  UINTN Count = TableVariableCount();
  EFI_STATUS Status = EFI_SUCCESS;
  if (gNvramVariableCopy == NULL || gNvramVariableCopyCount != Count || PostState <= POST_STATE_SETUP) {
    FreeNvramCopy();
    gNvramVariableCopy = AllocateCacheArray(Count);
    if (gNvramVariableCopy == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    gNvramVariableCopyCount = Count;
    for (UINTN Index = 0; Index < Count; Index++) {
      VARIABLE_CACHE_ENTRY *Entry = &gNvramVariableCopy[Index];
      Entry->Buffer = (UINT8 *)ReadVariableByIndex((UINT32)Index, &Entry->Size);
      if (Entry->Buffer == NULL && Entry->Size != 0) {
        Entry->Buffer = CopyBytes(NULL, Entry->Size);
        if (Entry->Buffer == NULL) {
          Entry->Size = 0;
          Status = EFI_OUT_OF_RESOURCES;
        }
      }
    }
  }

  *Cache = AllocateCacheArray(Count);
  if (*Cache == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    const VARIABLE_CACHE_ENTRY *Stored = &gNvramVariableCopy[Index];
    if (Stored->Size == 0) {
      continue;
    }
    if (Index == VARIABLE_INDEX_DYNAMIC_PAGE_COUNT) {
      UINT64 FreshSize;
      UINT8 *Fresh = (UINT8 *)ReadVariableByIndex((UINT32)Index, &FreshSize);
      if (Fresh != NULL) {
        UINT64 Refreshed = FreshSize < Stored->Size ? FreshSize : Stored->Size;
        CopyMem(Stored->Buffer, Fresh, (UINTN)(Refreshed < 2 ? Refreshed : 2));
      }
      DxeFreePool(Fresh);
    }
    (*Cache)[Index].Buffer = CopyBytes(Stored->Buffer, Stored->Size);
    if ((*Cache)[Index].Buffer == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
      continue;
    }
    (*Cache)[Index].Size = Stored->Size;
  }
  return Status;
}

// Order lists in the cache show a disabled option as its marker: a known
// option that is neither active nor hidden, or a legacy device index with a
// bit of 0xFF00 set.
static VOID MarkDisabledOptions(VARIABLE_CACHE_ENTRY *Entry, const BOOT_OPTION_ARRAY *Options, UINT16 Marker) {
  if (Entry->Buffer == NULL || Options->Records == NULL) {
    return;
  }
  UINT16 *List = (UINT16 *)Entry->Buffer;
  for (UINT64 Index = 0; Index < Entry->Size / 2; Index++) {
    for (UINT64 Record = 0; Record < Options->Count; Record++) {
      if (Options->Records[Record].OptionNumber == List[Index]) {
        if ((Options->Records[Record].Attributes & (LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN)) == 0) {
          List[Index] = Marker;
        }
        break;
      }
    }
  }
}

static VOID MarkDisabledLegacyDevices(VARIABLE_CACHE_ENTRY *Entry) {
  UINT16 Count;
  for (UINT64 Group = 0; ReadLegacyGroup(Entry->Buffer, Entry->Size, Group, NULL, &Count);
       Group += LegacyGroupSize(Count)) {
    for (UINT16 Index = 0; Index < Count; Index++) {
      if ((GetLegacyIndex(Entry->Buffer, Group, Index) & LEGACY_INDEX_DISABLED) != 0) {
        SetLegacyIndex(Entry->Buffer, Group, Index, DisabledOptionMarker);
      }
    }
  }
}

/**
  (Re)builds gVariableCache: the NVRAM copy duplicated, the entries NVRAM
  does not hold taken from Defaults, and the order lists converted to their
  cached form.  The old array is released (and its holder cleared) first, so
  that cache-only variables read as empty while the copy is made.

  @param Defaults  gStdDefaultsCache (or another defaults array), or NULL.
  @return EFI_SUCCESS; EFI_NOT_FOUND without a variable list or with an
          empty one (nothing built); EFI_OUT_OF_RESOURCES (the entries made
          so far stay).
**/
EFI_STATUS BuildVariableCache(VARIABLE_CACHE_ENTRY *Defaults) {
  UINTN OldCount = gVariableCacheCount;
  if (gVariableCache != NULL) {
    FreeNvramCopy();
    FreeVariableCacheArray(&gVariableCache, OldCount);
  }
  UINTN Count = TableVariableCount();
  if (Count == 0) {
    return EFI_NOT_FOUND;
  }
  VARIABLE_CACHE_ENTRY *Cache;
  EFI_STATUS Status = ReadNvramCopy(&Cache);
  if (Cache == NULL) {
    FreeNvramCopy();
    return Status;
  }
  // Every session array keeps one count: the defaults arrays grow with the
  // list, and the new array is as long as they are.
  BOOLEAN HaveDefaults = (gStdDefaultsCache != NULL || gMfgDefaultsCache != NULL) ? TRUE : FALSE;
  UINTN DefaultsCount = HaveDefaults ? OldCount : 0;
  UINTN ArrayCount = Count;
  if (DefaultsCount > Count && !EFI_ERROR(GrowCacheArray(&Cache, Count, DefaultsCount))) {
    ArrayCount = DefaultsCount;
  }
  gVariableCache = Cache;
  gVariableCacheCount = ArrayCount;
  if (HaveDefaults && Count > OldCount &&
      (EFI_ERROR(GrowCacheArray(&gStdDefaultsCache, OldCount, Count)) ||
       EFI_ERROR(GrowCacheArray(&gMfgDefaultsCache, OldCount, Count)))) {
    Status = EFI_OUT_OF_RESOURCES;
  }
  if (HaveDefaults && Count > OldCount && EFI_ERROR(Status)) {
    // The arrays disagree now: keep the defaults only as far as they reach.
    FreeVariableCacheArray(&gStdDefaultsCache, OldCount);
    FreeVariableCacheArray(&gMfgDefaultsCache, OldCount);
    DefaultsCount = 0;
  }
  if (EFI_ERROR(Status)) {
    FreeNvramCopy();
    return Status;
  }
  if (Defaults != gStdDefaultsCache && Defaults != gMfgDefaultsCache) {
    DefaultsCount = Defaults != NULL ? Count : 0;
  }

  for (UINTN Index = 0; Defaults != NULL && Index < Count && Index < DefaultsCount; Index++) {
    if (Cache[Index].Buffer != NULL || Defaults[Index].Size == 0) {
      continue;
    }
    Cache[Index].Buffer = CopyBytes(Defaults[Index].Buffer, Defaults[Index].Size);
    if (Cache[Index].Buffer == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
      continue;
    }
    Cache[Index].Size = Defaults[Index].Size;
  }

  if (Count > VARIABLE_INDEX_BOOT_ORDER) {
    MarkDisabledOptions(&Cache[VARIABLE_INDEX_BOOT_ORDER], &gBootOptions, DisabledOptionMarker);
  }
  if (Count > VARIABLE_INDEX_LEGACY_DEV_ORDER) {
    MarkDisabledLegacyDevices(&Cache[VARIABLE_INDEX_LEGACY_DEV_ORDER]);
  }
  if (Count > VARIABLE_INDEX_DRIVER_ORDER) {
    MarkDisabledOptions(&Cache[VARIABLE_INDEX_DRIVER_ORDER], &gDriverOptions, DisabledDriverMarker);
  }
  // Before setup the copy is read again on every use: it need not stay.
  if (PostState <= POST_STATE_SETUP) {
    FreeNvramCopy();
  }
  return Status;
}

VOID ReloadVariableCacheEntry(VARIABLE_CACHE_ENTRY *Entry, UINT32 Index) {
  if (Entry == NULL) {
    return;
  }
  UINT64 Size;
  UINT8 *Data = (UINT8 *)ReadVariableByIndex(Index, &Size);
  if (Data == NULL) {
    return;
  }
  DxeFreePool(Entry->Buffer);
  Entry->Buffer = Data;
  Entry->Size = Size;
}

VOID ReloadCachedVariable(UINT32 Index) {
  if (gVariableCache == NULL && EFI_ERROR(BuildVariableCache(NULL))) {
    return;
  }
  if (Index < gVariableCacheCount) {
    ReloadVariableCacheEntry(&gVariableCache[Index], Index);
  }
}

/**
  A copy of the current entry of a variable.

  @param Size  in: the bytes wanted (0, or more than the entry holds: all of
               it); out: the bytes copied (0 for an entry without data).
  @return a new pool buffer (zero-filled when the entry holds no data); NULL
          without a current cache, for an index outside it, or when the size
          comes to 0.
**/
VOID *GetCachedVariableCopy(UINT32 Index, UINT64 *Size) {
  if (gVariableCache == NULL || Index >= gVariableCacheCount) {
    return NULL;
  }
  const VARIABLE_CACHE_ENTRY *Entry = &gVariableCache[Index];
  UINT64 Wanted = (*Size == 0 || *Size > Entry->Size) ? Entry->Size : *Size;
  if (Wanted == 0) {
    if (*Size == 0) {
      return NULL;
    }
    UINT8 *Empty = (UINT8 *)DxeAllocateZeroPool((UINTN)*Size);
    *Size = 0;
    return Empty;
  }
  UINT8 *Copy = CopyBytes(Entry->Buffer, Wanted);
  *Size = Copy != NULL ? Wanted : 0;
  return Copy;
}

VOID *ReadCachedOrStoredVariable(UINT32 Index, UINT64 *Size) {
  if (Index < TableVariableCount()) {
    UINT64 Wanted = 0;
    VOID *Copy = GetCachedVariableCopy(Index, &Wanted);
    if (Copy != NULL) {
      *Size = Wanted;
      return Copy;
    }
  }
  return ReadVariableByIndex(Index, Size);
}

VARIABLE_INFO *FindVariableF017(UINT32 *Index) {
  for (UINTN Position = 0; Position < TableVariableCount(); Position++) {
    VARIABLE_INFO *Variable = TableVariable(Position);
    if (Variable->VarStoreId == VARSTORE_ID_RESET_MARKER) {
      if (Index != NULL) {
        *Index = (UINT32)Position;
      }
      return Variable;
    }
  }
  return NULL;
}

// TRUE for a control whose form defaults go to the defaults caches, with
// the offset they go to.
static BOOLEAN FormDefaultsOffset(const CONTROL_INFO *Control, UINT32 *Offset) {
  UINT32 Variable = Control->VariableIndex;
  if (Variable == VARIABLE_INDEX_LANGUAGE || Variable == VARIABLE_INDEX_BOOT_ORDER ||
      Variable == VARIABLE_INDEX_LEGACY_DEV_ORDER || Control->ValueWidth == 0 || Control->QuestionOpcode == NULL) {
    return FALSE;
  }
  *Offset = IfrGetVarOffset(Control->QuestionOpcode);
  return TRUE;
}

// The visitor of ReserveFormDefaults: the furthest end per variable.
static VOID MeasureFormDefaults(CONTROL_INFO *Control, VOID *Context) {
  UINT64 *Ends = (UINT64 *)Context;
  UINT32 Offset;
  UINT32 Variable = Control->VariableIndex;
  if (Variable < TableVariableCount() && Variable < gVariableCacheCount && FormDefaultsOffset(Control, &Offset)) {
    UINT64 End = (UINT64)Offset + Control->ValueWidth;
    if (End <= VARIABLE_CACHE_MAX_SIZE && End > Ends[Variable]) {
      Ends[Variable] = End;
    }
  }
}

VOID ReserveFormDefaults(VOID) {
  UINT64 *Ends = (UINT64 *)DxeAllocateZeroPool((gVariableCacheCount != 0 ? gVariableCacheCount : 1) * sizeof(UINT64));
  if (Ends == NULL) {
    return;
  }
  VisitLiveControls(MeasureFormDefaults, Ends);
  VARIABLE_CACHE_ENTRY *Caches[] = {gMfgDefaultsCache, gStdDefaultsCache};
  for (VARIABLE_CACHE_ENTRY *Cache : Caches) {
    for (UINTN Index = 0; Cache != NULL && Index < gVariableCacheCount; Index++) {
      // An entry of data but no size is loaded by its first write instead.
      if (Ends[Index] != 0 && (Cache[Index].Buffer == NULL || Cache[Index].Size != 0)) {
        GrowCacheEntry(&Cache[Index], Ends[Index]);
      }
    }
  }
  DxeFreePool(Ends);
}

BOOLEAN WriteControlFormDefaults(CONTROL_INFO *Control, UINT32 *Offset) {
  if (!FormDefaultsOffset(Control, Offset)) {
    return FALSE;
  }
  UINT32 Variable = Control->VariableIndex;
  AccessCacheValue(TRUE, gMfgDefaultsCache, Variable, *Offset, Control->ValueWidth, ControlMfgDefault(Control));
  AccessCacheValue(TRUE, gStdDefaultsCache, Variable, *Offset, Control->ValueWidth, ControlStdDefault(Control));
  return TRUE;
}

VOID VisitLiveControls(LIVE_CONTROL_VISITOR Visit, VOID *Context) {
  IfrBeginVarOffsetRun();
  UINT32 SavedPage = CurrentPageIndex;
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (Page == NULL || Page->HiiHandle == NULL || Page->HiiHandle == PAGE_HANDLE_KEPT_SLOT) {
      continue;
    }
    CurrentPageIndex = (UINT32)PageId;
    for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
      Visit(TablePageControl(Page, Index), Context);
    }
  }
  CurrentPageIndex = SavedPage;
  IfrEndVarOffsetRun();
}

/**
  Writes the form defaults of a page's controls into the defaults caches: the
  manufacturing default into gMfgDefaultsCache, the standard default into
  gStdDefaultsCache.  A variable that the page's formset added (index at or
  above PreviousCount) and that the store did not hold also takes the
  standard default into the current cache; values read from NVRAM are never
  overwritten.
**/
VOID ApplyAddedPageDefaults(PAGE_INFO *Page, UINTN PreviousCount) {
  UINT32 SavedPage = CurrentPageIndex;
  CurrentPageIndex = Page->PageId;
  for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
    CONTROL_INFO *Control = TablePageControl(Page, Index);
    UINT32 Variable = Control->VariableIndex;
    UINT32 Offset;
    if (!WriteControlFormDefaults(Control, &Offset)) {
      continue;
    }
    BOOLEAN Empty;
    if (mNewVariableEmpty != NULL) {
      Empty = Variable >= mNewVariableFirst && Variable < gVariableCacheCount &&
              mNewVariableEmpty[Variable - mNewVariableFirst] != 0;
    } else {
      Empty = gVariableCache != NULL && Variable < gVariableCacheCount && gVariableCache[Variable].Size == 0;
    }
    if (Variable >= PreviousCount && Empty) {
      AccessCacheValue(TRUE, gVariableCache, Variable, Offset, Control->ValueWidth, ControlStdDefault(Control));
    }
  }
  CurrentPageIndex = SavedPage;
}

/**
  Brings the caches up to date after a formset was added at run time: the
  arrays grow to the new variable count, each new variable is read from its
  store (and its defaults start as that value), the formset's pages get
  their front-end pages and their form defaults, and a page the front end
  showed before the formset went away is entered again.

  @param HiiHandle      the formset's handle.
  @param PreviousCount  the variable count before the formset was added.
  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES.
**/
EFI_STATUS GrowVariableCache(EFI_HII_HANDLE HiiHandle, UINTN PreviousCount) {
  UINTN Count = TableVariableCount();
  EFI_STATUS Status = EFI_SUCCESS;
  if (Count > PreviousCount) {
    Status = ResizeVariableCaches(Count);
    if (EFI_ERROR(Status)) {
      return Status;
    }
    mNewVariableFirst = PreviousCount;
    mNewVariableEmpty = (UINT8 *)DxeAllocateZeroPool(Count - PreviousCount);
    for (UINTN Index = PreviousCount; gVariableCache != NULL && Index < Count; Index++) {
      VARIABLE_CACHE_ENTRY *Current = &gVariableCache[Index];
      DxeFreePool(Current->Buffer);
      Current->Buffer = (UINT8 *)ReadVariableByIndex((UINT32)Index, &Current->Size);
      if (Current->Size == 0) {
        if (mNewVariableEmpty != NULL) {
          mNewVariableEmpty[Index - PreviousCount] = 1;
        }
        continue;
      }
      if (Current->Buffer == NULL) {
        Current->Buffer = CopyBytes(NULL, Current->Size);
      }
      VARIABLE_CACHE_ENTRY *Defaults[] = {gStdDefaultsCache, gMfgDefaultsCache};
      for (VARIABLE_CACHE_ENTRY *Array : Defaults) {
        if (Array != NULL && Current->Buffer != NULL) {
          DxeFreePool(Array[Index].Buffer);
          Array[Index].Buffer = CopyBytes(Current->Buffer, Current->Size);
          Array[Index].Size = Array[Index].Buffer != NULL ? Current->Size : 0;
        }
      }
    }
  }

  IfrBeginVarOffsetRun();
  for (UINTN PageId = 1; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (Page == NULL || Page->HiiHandle != HiiHandle || HiiHandle == PAGE_HANDLE_KEPT_SLOT) {
      continue;
    }
    if ((Page->Flags & PAGE_FLAG_EXTRA_FORMSET) != 0 && Page->ParentPageId == 0) {
      Page->ParentPageId = ExtraFormsetParentPage;
    }
    BuildFormPages((UINT16)PageId, (UINT16)(PageId + 1));
    ApplyAddedPageDefaults(Page, PreviousCount);
  }
  IfrEndVarOffsetRun();
  DxeFreePool(mNewVariableEmpty);
  mNewVariableEmpty = NULL;

  if (RemovedPageMemo.Set) {
    UINT16 Target = ExtraFormsetParentPage;
    for (UINTN PageId = 1; PageId < TablePageCount(); PageId++) {
      PAGE_INFO *Page = TablePage(PageId);
      if (Page != NULL && Page->HiiHandle == RemovedPageMemo.HiiHandle && Page->FormId == RemovedPageMemo.FormId) {
        Target = (UINT16)PageId;
        break;
      }
    }
    EnterFormPage(Target);
    RemovedPageMemo.Set = 0;
  }
  return Status;
}

/**
  The first set-up of a setup session started by the handshake: the formset
  table, FORM_OPEN to the interactive controls, the defaults caches, the
  cache rebuilt (a variable NVRAM does not hold starts with its standard
  default), RETRIEVE, and the engine store written with its full 81 bytes
  when NVRAM holds fewer.  The NVRAM copy is freed at the end.

  @return EFI_SUCCESS; the first failure of the formset table, the defaults
          or the cache.
**/
EFI_STATUS PrepareSetupTables(VOID) {
  EFI_STATUS Status = BuildFormsetTable();
  if (!EFI_ERROR(Status)) {
    SendActionToAllControls(ENGINE_ACTION_FORM_OPEN);
    Status = LoadDefaultCaches();
  }
  if (!EFI_ERROR(Status)) {
    Status = BuildVariableCache(gStdDefaultsCache);
  }
  if (!EFI_ERROR(Status)) {
    SendActionToAllControls(ENGINE_ACTION_RETRIEVE);
    UINT64 StoredSize = 0;
    UINT8 *Stored = TableVariableCount() > VARIABLE_INDEX_ENGINE_STORE
                        ? (UINT8 *)ReadVariableByIndex(VARIABLE_INDEX_ENGINE_STORE, &StoredSize)
                        : NULL;
    if (TableVariableCount() > VARIABLE_INDEX_ENGINE_STORE && StoredSize < ENGINE_STORE_SIZE) {
      UINT8 Record[ENGINE_STORE_SIZE] = {};
      const VARIABLE_CACHE_ENTRY *Cached = &gVariableCache[VARIABLE_INDEX_ENGINE_STORE];
      if (Cached->Buffer != NULL) {
        CopyMem(Record, Cached->Buffer, (UINTN)(Cached->Size < ENGINE_STORE_SIZE ? Cached->Size : ENGINE_STORE_SIZE));
      }
      if (!EFI_ERROR(WriteVariableByIndex(VARIABLE_INDEX_ENGINE_STORE, Record, sizeof(Record)))) {
        ReloadVariableCacheEntry(gMfgDefaultsCache != NULL ? &gMfgDefaultsCache[VARIABLE_INDEX_ENGINE_STORE] : NULL,
                                 VARIABLE_INDEX_ENGINE_STORE);
        ReloadVariableCacheEntry(gStdDefaultsCache != NULL ? &gStdDefaultsCache[VARIABLE_INDEX_ENGINE_STORE] : NULL,
                                 VARIABLE_INDEX_ENGINE_STORE);
      }
    }
    DxeFreePool(Stored);
  }
  FreeNvramCopy();
  return Status;
}
