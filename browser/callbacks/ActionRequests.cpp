// Action requests of drivers: the session-level ones go to the front end,
// the form-level ones submit or discard the page it shows and the pages
// that page links to.
#include "browser/access/IfrAccess.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/controls/ControlData.h"
#include "browser/records/Tables.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/pages/FormPages.h"
#include "frontend/setup/ExitRequests.h"
#include "uefi/HiiIfr.h"

EFI_BROWSER_ACTION_REQUEST SessionActionRequest;

// The pages a submit or discard has reached, in the order reached: the walk
// goes through the list, which grows by 50 entries.  A bit per page id
// answers IsPageVisited at once.
#define VISITED_PAGES_GROWTH 50
#define PAGE_ID_LIMIT 0x10000
static UINT32 *mVisitedPages;
static UINTN mVisitedCount;
static UINTN mVisitedCapacity;
static UINT8 mVisitedBits[PAGE_ID_LIMIT / 8];

BOOLEAN IsPageVisited(UINT32 PageId) {
  return PageId < PAGE_ID_LIMIT && (mVisitedBits[PageId / 8] & (1u << (PageId % 8))) != 0 ? TRUE : FALSE;
}

// FALSE when the page was visited already, for an id out of range or when
// the list cannot grow.
BOOLEAN AddVisitedPage(UINT32 PageId) {
  if (PageId >= PAGE_ID_LIMIT || IsPageVisited(PageId)) {
    return FALSE;
  }
  if (mVisitedCount == mVisitedCapacity) {
    UINTN Capacity = mVisitedCapacity + VISITED_PAGES_GROWTH;
    UINT32 *Grown = (UINT32 *)ReallocateZeroPool(mVisitedPages, mVisitedCapacity * sizeof(UINT32),
                                                 Capacity * sizeof(UINT32));
    if (Grown == NULL) {
      return FALSE;
    }
    mVisitedPages = Grown;
    mVisitedCapacity = Capacity;
  }
  mVisitedPages[mVisitedCount++] = PageId;
  mVisitedBits[PageId / 8] |= (UINT8)(1u << (PageId % 8));
  return TRUE;
}

static VOID EmptyVisitedPages(VOID) {
  for (UINTN Index = 0; Index < mVisitedCount; Index++) {
    mVisitedBits[mVisitedPages[Index] / 8] &= (UINT8)~(1u << (mVisitedPages[Index] % 8));
  }
  FreePoolAndNull(&mVisitedPages);
  mVisitedCount = mVisitedCapacity = 0;
}

EFI_STATUS GetPageControlCount(UINT32 PageId, UINT32 *Count) {
  if (PageList == NULL) {
    return EFI_NOT_READY;
  }
  PAGE_INFO *Page;
  EFI_STATUS Status = PageId > 0xFFFF ? EFI_INVALID_PARAMETER : GetPageInfo((UINT16)PageId, &Page);
  if (!EFI_ERROR(Status)) {
    *Count = Page->ControlCount;
  }
  return Status;
}

EFI_STATUS GetPageControl(UINT32 PageId, UINT32 Index, CONTROL_INFO **Control) {
  UINT32 Count;
  EFI_STATUS Status = GetPageControlCount(PageId, &Count);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  PAGE_INFO *Page = TablePage(PageId);
  if (Page->HiiHandle == NULL) {
    return EFI_NOT_FOUND;
  }
  if (Index >= Count) {
    return EFI_INVALID_PARAMETER;
  }
  *Control = TablePageControl(Page, Index);
  return EFI_SUCCESS;
}

static BOOLEAN IsLink(const CONTROL_INFO *Control) {
  return Control->ControlType == CONTROL_TYPE_REF || Control->ControlType == CONTROL_TYPE_PAGE_LINK;
}

// The bytes a page submit or discard writes for a question: its storage
// width, an ORDERED_LIST's whole container.
static UINT32 StoredWidth(const CONTROL_INFO *Control) {
  const UINT8 *Opcode = Control->QuestionOpcode;
  return Opcode[0] == EFI_IFR_ORDERED_LIST_OP ? OrderedListWidth(Control, TRUE) : IfrGetStorageWidth(Opcode);
}

/**
  Walks a page and every page it links to, once each, and runs Apply for
  each question on them.

  @return the first failure of Apply, or of the page asked for itself;
          EFI_INVALID_PARAMETER for a page outside the list.
**/
template <typename APPLY>
static EFI_STATUS WalkLinkedPages(UINT32 PageId, APPLY Apply) {
  EFI_STATUS First = EFI_SUCCESS;
  if (PageId >= TablePageCount()) {
    return EFI_INVALID_PARAMETER;
  }
  if (!AddVisitedPage(PageId)) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINTN Next = 0; Next < mVisitedCount; Next++) {
    UINT32 Current = mVisitedPages[Next];
    UINT32 Count = 0;
    EFI_STATUS Status = GetPageControlCount(Current, &Count);
    for (UINT32 Index = 0; !EFI_ERROR(Status) && Index < Count; Index++) {
      CONTROL_INFO *Control;
      Status = GetPageControl(Current, Index, &Control);
      if (EFI_ERROR(Status) || Control->QuestionOpcode == NULL) {
        continue;
      }
      if (IsLink(Control)) {
        if (Control->DestinationPage != CONTROL_NO_DESTINATION && Control->DestinationPage < TablePageCount()) {
          AddVisitedPage(Control->DestinationPage);
        }
        continue;
      }
      EFI_STATUS Applied = Apply(Control);
      if (EFI_ERROR(Applied) && !EFI_ERROR(First)) {
        First = Applied;
      }
    }
    if (EFI_ERROR(Status) && Current == PageId && !EFI_ERROR(First)) {
      First = Status;
    }
  }
  EmptyVisitedPages();
  return First;
}

/**
  Writes a question's cached bytes into its variable as stored and the
  whole variable back to its store.  The buffer covers the stored variable,
  the cached one and the question (bytes the store does not hold yet come
  from the cache), so that no write runs past it.
**/
static EFI_STATUS SubmitControl(CONTROL_INFO *Control) {
  VARIABLE_INFO *Variable = TableVariable(Control->VariableIndex);
  UINT32 Width = StoredWidth(Control);
  if (Variable == NULL || Width == 0 || (Variable->Flags & VARIABLE_FLAG_NEVER_WRITTEN) != 0 ||
      gVariableCache == NULL || Control->VariableIndex >= gVariableCacheCount) {
    return EFI_SUCCESS;
  }
  UINT32 Offset = ControlVarOffset(Control);
  const VARIABLE_CACHE_ENTRY *Cached = &gVariableCache[Control->VariableIndex];
  UINT64 StoredSize = 0;
  UINT8 *Stored = (UINT8 *)ReadVariableByIndex(Control->VariableIndex, &StoredSize);
  UINT64 Size = (UINT64)Offset + Width;
  Size = StoredSize > Size ? StoredSize : Size;
  Size = Cached->Size > Size ? Cached->Size : Size;
  UINT8 *Buffer = (UINT8 *)DxeAllocateZeroPool((UINTN)Size);
  if (Buffer == NULL) {
    DxeFreePool(Stored);
    return EFI_OUT_OF_RESOURCES;
  }
  if (Cached->Buffer != NULL) {
    CopyMem(Buffer, Cached->Buffer, (UINTN)Cached->Size);
  }
  if (Stored != NULL) {
    CopyMem(Buffer, Stored, (UINTN)StoredSize);
  }
  DxeFreePool(Stored);
  // The raw cache bytes: the order lists and the language are kept in
  // their stored form there.
  EFI_STATUS Status = AccessCacheValue(FALSE, gVariableCache, Control->VariableIndex, Offset, Width, Buffer + Offset);
  if (!EFI_ERROR(Status)) {
    Status = StoreVariableByIndex(Control->VariableIndex, Buffer, Size);
  }
  DxeFreePool(Buffer);
  return Status;
}

// The stored bytes of a question over its cached ones; a store shorter than
// the question gives back what it holds.
static EFI_STATUS DiscardControl(CONTROL_INFO *Control) {
  UINT32 Width = StoredWidth(Control);
  if (Width == 0 || gVariableCache == NULL) {
    return EFI_SUCCESS;
  }
  UINT32 Offset = ControlVarOffset(Control);
  UINT64 StoredSize = 0;
  UINT8 *Stored = (UINT8 *)ReadVariableByIndex(Control->VariableIndex, &StoredSize);
  EFI_STATUS Status = EFI_SUCCESS;
  if (Stored != NULL && Offset < StoredSize) {
    UINT64 Overlap = StoredSize - Offset < Width ? StoredSize - Offset : Width;
    Status = AccessCacheValue(TRUE, gVariableCache, Control->VariableIndex, Offset, (UINT32)Overlap, Stored + Offset);
  }
  DxeFreePool(Stored);
  return Status;
}

EFI_STATUS SubmitPage(UINT32 PageId) { return WalkLinkedPages(PageId, SubmitControl); }

EFI_STATUS DiscardPage(UINT32 PageId) { return WalkLinkedPages(PageId, DiscardControl); }

/**
  Carries out a driver's action request: RESET, SUBMIT and EXIT through the
  front end's confirmations, the form requests on the page it shows; an
  unknown request is ignored.  The discard requests keep the value of the
  callback in progress from being written back.

  @return EFI_SUCCESS.
**/
EFI_STATUS ActionRequestDispatch(EFI_BROWSER_ACTION_REQUEST Request) {
  UINT32 Current = GuiCurrentPageId;
  switch (Request) {
    case EFI_BROWSER_ACTION_REQUEST_RESET:
      SessionActionRequest = Request;
      RequestResetWithoutSaving();
      break;
    case EFI_BROWSER_ACTION_REQUEST_SUBMIT:
      SessionActionRequest = Request;
      RequestSaveAndExit();
      break;
    case EFI_BROWSER_ACTION_REQUEST_EXIT:
      SessionActionRequest = Request;
      RequestExitWithoutSaving();
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT:
      SubmitPage(Current);
      ExitCurrentForm(0);
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT:
      SuppressValueWriteBack = 1;
      DiscardPage(Current);
      ExitCurrentForm(0);
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_APPLY:
      SubmitPage(Current);
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD:
      SuppressValueWriteBack = 1;
      DiscardPage(Current);
      break;
    default:
      break;
  }
  EmptyVisitedPages();
  return EFI_SUCCESS;
}
