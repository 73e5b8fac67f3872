// HII package notifications: the queue their notify function fills, its
// compaction, and the run-time changes of the formset table that the GUI
// main loop applies from it.
#include "browser/callbacks/Callbacks.h"
#include "browser/formset/Formset.h"
#include "browser/formset/FormsetPrivate.h"
#include "browser/parser/IfrParser.h"
#include "browser/records/Tables.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/pages/FormPages.h"

UINT8 NotificationsPending;

// A queued notification.  Nodes go in at the newest end and are applied from
// the oldest; Next points towards older nodes, Previous towards newer ones.
struct PACKAGE_NOTIFY_NODE {
  EFI_HII_HANDLE HiiHandle;
  EFI_HII_DATABASE_NOTIFY_TYPE NotifyType;
  UINT8 *Package;  // NEW and ADD: a copy of the form package, or NULL
  UINT64 PackageListSize;
  PACKAGE_NOTIFY_NODE *Next;
  PACKAGE_NOTIFY_NODE *Previous;
};
static_assert(sizeof(PACKAGE_NOTIFY_NODE) == 48, "queue node layout");

// Made on the first notification and kept for the life of the driver.
struct PACKAGE_NOTIFY_QUEUE {
  UINT64 Count;
  PACKAGE_NOTIFY_NODE *Oldest;
  PACKAGE_NOTIFY_NODE *Newest;
};
static PACKAGE_NOTIFY_QUEUE mQueue;
static BOOLEAN mQueueMade;

#define NOTIFY_NEW EFI_HII_DATABASE_NOTIFY_NEW_PACK
#define NOTIFY_REMOVE EFI_HII_DATABASE_NOTIFY_REMOVE_PACK
#define NOTIFY_ADD EFI_HII_DATABASE_NOTIFY_ADD_PACK

// ---- The queue -------------------------------------------------------------------------------------

/**
  The notify function of form packages: queues {handle, type} as the newest
  node, with a copy of the handle's form package for NEW and ADD.  Runs in
  the HII database's notification context (possibly inside a driver
  callback): it only allocates, copies and links.

  @return EFI_SUCCESS; EFI_OUT_OF_RESOURCES when no node can be made.
**/
EFI_STATUS EFIAPI OnHiiPackageNotify(UINT8 PackageType, const EFI_GUID *PackageGuid,
                                     const EFI_HII_PACKAGE_HEADER *Package, EFI_HII_HANDLE HiiHandle,
                                     EFI_HII_DATABASE_NOTIFY_TYPE NotifyType) {
  mQueueMade = TRUE;
  PACKAGE_NOTIFY_NODE *Node = (PACKAGE_NOTIFY_NODE *)DxeAllocateZeroPool(sizeof(PACKAGE_NOTIFY_NODE));
  if (Node == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Node->HiiHandle = HiiHandle;
  Node->NotifyType = NotifyType;
  if (NotifyType == NOTIFY_NEW || NotifyType == NOTIFY_ADD) {
    Node->Package = GetFormPackage(HiiHandle, &Node->PackageListSize);
  }
  Node->Next = mQueue.Newest;
  if (mQueue.Newest != NULL) {
    mQueue.Newest->Previous = Node;
  } else {
    mQueue.Oldest = Node;
  }
  mQueue.Newest = Node;
  mQueue.Count++;
  NotificationsPending = 1;
  return EFI_SUCCESS;
}

static VOID UnlinkPackageNotification(PACKAGE_NOTIFY_NODE *Node) {
  if (Node->Previous != NULL) {
    Node->Previous->Next = Node->Next;
  } else {
    mQueue.Newest = Node->Next;
  }
  if (Node->Next != NULL) {
    Node->Next->Previous = Node->Previous;
  } else {
    mQueue.Oldest = Node->Previous;
  }
  mQueue.Count--;
  DxeFreePool(Node->Package);
  DxeFreePool(Node);
}

EFI_STATUS RemovePackageNotifications(UINTN Mode, EFI_HII_HANDLE HiiHandle, PACKAGE_NOTIFY_NODE *Node) {
  if (!mQueueMade) {
    return EFI_INVALID_PARAMETER;
  }
  if (Mode == 0) {
    if (Node == NULL) {
      return EFI_NOT_FOUND;
    }
    UnlinkPackageNotification(Node);
    return EFI_SUCCESS;
  }
  if (Mode == 3) {
    if (Node == NULL) {
      return EFI_NOT_FOUND;
    }
    HiiHandle = Node->HiiHandle;
  } else if (Mode != 1) {
    return EFI_INVALID_PARAMETER;
  }
  BOOLEAN Unlinked = FALSE;
  for (PACKAGE_NOTIFY_NODE *Other = mQueue.Newest; Other != NULL;) {
    PACKAGE_NOTIFY_NODE *Older = Other->Next;
    if (Other != Node && Other->HiiHandle == HiiHandle && (Mode == 1 || Other->NotifyType == Node->NotifyType)) {
      UnlinkPackageNotification(Other);
      Unlinked = TRUE;
    }
    Other = Older;
  }
  return Unlinked ? EFI_SUCCESS : EFI_NOT_FOUND;
}

UINTN PackageNotificationCount(VOID) { return (UINTN)mQueue.Count; }

VOID DropPackageNotifications(VOID) {
  while (mQueue.Oldest != NULL) {
    UnlinkPackageNotification(mQueue.Oldest);
  }
  NotificationsPending = 0;
}

static BOOLEAN KnownHandle(EFI_HII_HANDLE HiiHandle) { return FindFormsetEntry(HiiHandle) != NULL ? TRUE : FALSE; }

// The nearest node older than Node with that handle and type, or NULL.
static PACKAGE_NOTIFY_NODE *OlderNode(PACKAGE_NOTIFY_NODE *Node, EFI_HII_DATABASE_NOTIFY_TYPE Type) {
  for (PACKAGE_NOTIFY_NODE *Older = Node->Next; Older != NULL; Older = Older->Next) {
    if (Older->HiiHandle == Node->HiiHandle && Older->NotifyType == Type) {
      return Older;
    }
  }
  return NULL;
}

/**
  Drops the nodes that later ones supersede: of each handle only the newest
  REMOVE and the newest ADD stay; a list that came and went before the queue
  was applied (NEW, then REMOVE) leaves nothing; a REMOVE or ADD of a handle
  the table does not know is dropped; an ADD of a known handle keeps the
  older REMOVE before it.
**/
VOID ProcessPackageNotifications(VOID) {
  for (PACKAGE_NOTIFY_NODE *Node = mQueue.Newest; Node != NULL; Node = Node->Next) {
    if (Node->NotifyType == NOTIFY_REMOVE || Node->NotifyType == NOTIFY_ADD) {
      RemovePackageNotifications(3, NULL, Node);
    }
  }
  PACKAGE_NOTIFY_NODE *Node = mQueue.Newest;
  while (Node != NULL) {
    PACKAGE_NOTIFY_NODE *Next = Node->Next;
    if (Node->NotifyType == NOTIFY_REMOVE) {
      if (OlderNode(Node, NOTIFY_NEW) != NULL) {
        RemovePackageNotifications(1, Node->HiiHandle, NULL);
        Node = mQueue.Newest;
        continue;
      }
      if (!KnownHandle(Node->HiiHandle)) {
        UnlinkPackageNotification(Node);
      } else {
        RemovePackageNotifications(1, Node->HiiHandle, Node);
        Next = Node->Next;
      }
    } else if (Node->NotifyType == NOTIFY_ADD) {
      PACKAGE_NOTIFY_NODE *Remove = OlderNode(Node, NOTIFY_REMOVE);
      if (!KnownHandle(Node->HiiHandle)) {
        UnlinkPackageNotification(Node);
      } else if (RunTimeAddPending && PendingFormsetHandle != NULL) {
        RemovePackageNotifications(1, PendingFormsetHandle, Node);
        Next = Node->Next;
      } else if (Remove != NULL) {
        Next = Remove->Next;
      }
    }
    Node = Next;
  }
}

// ---- Run-time changes ----------------------------------------------------------------------------------

static EFI_STATUS CountParsedFormset(EFI_STATUS ParseStatus) {
  if (ParseStatus == EFI_SUCCESS) {
    DynamicPageCount++;
  }
  StoreDynamicPageCount();
  return ParseStatus;
}

/**
  Parses a formset into the current tables at run time: the current lists
  go back into working lists, the formset is parsed onto them and they are
  finished again; the front end binds the new pages to its page nodes.

  @return the parse status (records made before a failure stay); the
          preparation's failure.
**/
EFI_STATUS ParseFormset(FORMSET_INFO *Formset) {
  EFI_STATUS Status = PrepareWorkingLists();
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_STATUS ParseStatus = ParseFormPackage(Formset);
  Status = FinishWorkingLists();
  if (EFI_ERROR(Status)) {
    return Status;
  }
  BindFormsetPages(PageList);
  return ParseStatus;
}

EFI_STATUS AddFormset(EFI_HII_HANDLE HiiHandle, UINT8 *Package) {
  UINT64 ListSize = 0;
  if (FormsetTable == NULL || FormsetCount == 0) {
    DxeFreePool(Package);
    return EFI_NOT_READY;
  }
  if (Package == NULL) {
    Package = GetFormPackage(HiiHandle, &ListSize);
    if (Package == NULL) {
      return EFI_NOT_FOUND;
    }
  }
  UINTN Kept = FormsetCount - 1;
  FORMSET_INFO *Table = (FORMSET_INFO *)ReallocateZeroPool(FormsetTable, FormsetCount * sizeof(FORMSET_INFO),
                                                           (FormsetCount + 1) * sizeof(FORMSET_INFO));
  EFI_HII_HANDLE *Handles = Table == NULL ? NULL
                                          : (EFI_HII_HANDLE *)ReallocateZeroPool(
                                                FormsetHandles, Kept * sizeof(EFI_HII_HANDLE),
                                                (Kept + 1) * sizeof(EFI_HII_HANDLE));
  if (Table != NULL) {
    FormsetTable = Table;
  }
  if (Handles == NULL) {
    DxeFreePool(Package);
    return EFI_OUT_OF_RESOURCES;
  }
  FormsetHandles = Handles;
  // The new entry takes the menu formset's place; the menu moves to the end.
  FormsetTable[Kept + 1] = FormsetTable[Kept];
  FORMSET_INFO *Entry = &FormsetTable[Kept];
  Entry->FormPackage = Package;
  Entry->HiiHandle = HiiHandle;
  Entry->PackageSize = ListSize;
  Entry->Parsed = 0;
  FormsetHandles[Kept] = HiiHandle;
  FormsetCount++;
  ForgetFormsetForms(Kept);
  ForgetFormsetForms(Kept + 1);
  GetFormsetClass(Entry);

  UINTN PreviousCount = TableVariableCount();
  EFI_STATUS Status = ParseFormset(Entry);
  GrowVariableCache(HiiHandle, PreviousCount);
  return CountParsedFormset(Status);
}

/**
  Retires the pages of a formset (see Formset.h): refresh events closed,
  controls freed for reuse, the front end's page node excluded (and its
  memo set when it shows the page), the pages kept as slots; the count of
  dynamic pages goes down and the table entry forgets its package.

  @return EFI_SUCCESS; EFI_NOT_READY without a table; EFI_NOT_FOUND for a
          handle the table does not hold.
**/
EFI_STATUS RemoveFormsetPages(EFI_HII_HANDLE HiiHandle) {
  if (FormsetTable == NULL || FormsetCount == 0) {
    return EFI_NOT_READY;
  }
  FORMSET_INFO *Entry = FindFormsetEntry(HiiHandle);
  if (Entry == NULL) {
    return EFI_NOT_FOUND;
  }
  for (UINTN PageId = 1; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (Page == NULL || Page->HiiHandle != HiiHandle) {
      continue;
    }
    for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
      CONTROL_INFO *Control = TablePageControl(Page, Index);
      if ((Control->Flags & CONTROL_FLAG_REFRESH_ID) != 0) {
        CloseRefreshEvent(Control);
      }
      // Freed: a later record of the same size may take its place.
      Control->HiiHandle = NULL;
      Control->QuestionOpcode = NULL;
      Control->ConditionOpener = NULL;
    }
    ExcludeFormPageNode((UINT16)PageId, Page->FormId, HiiHandle);
    if (GuiCurrentPageId == PageId) {
      RemovedPageMemo = {1, Page->FormId, HiiHandle};
    }
    Page->HiiHandle = PAGE_HANDLE_KEPT_SLOT;
  }
  if (DynamicPageCount > 0) {
    DynamicPageCount--;
  }
  StoreDynamicPageCount();
  Entry->Class = 0;
  Entry->SubClass = 0;
  Entry->PackageSize = 0;
  Entry->Parsed = 0;
  FreePoolAndNull(&Entry->FormPackage);
  ForgetFormsetForms((UINTN)(Entry - FormsetTable));
  return EFI_SUCCESS;
}

EFI_STATUS FinishFormsetUpdate(VOID) {
  if (PageList == NULL || FormsetTable == NULL) {
    return EFI_UNSUPPORTED;
  }
  if (RunTimeAddPending && PendingFormsetHandle != NULL) {
    GrowVariableCache(PendingFormsetHandle, TableVariableCount());
    RunTimeAddPending = 0;
    PendingFormsetHandle = NULL;
  }
  for (UINTN PageId = 1; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    if (Page != NULL && Page->HiiHandle == PAGE_HANDLE_KEPT_SLOT) {
      Page->HiiHandle = PAGE_HANDLE_REMOVED;
    }
  }
  return EFI_SUCCESS;
}

// An ADD of a known handle: the formset's new package is parsed into the
// tables, into the slots its removal kept.
static VOID ReparseFormset(FORMSET_INFO *Entry, UINT8 *Package, UINT64 ListSize) {
  if (Entry->FormPackage != NULL) {
    // Not removed first: its pages stay and keep pointing into the old
    // package, which lives as long as the table.
    RetireFormsetPackage(Entry->FormPackage);
  }
  Entry->FormPackage = Package;
  Entry->PackageSize = ListSize;
  Entry->Parsed = 0;
  ForgetFormsetForms((UINTN)(Entry - FormsetTable));
  GetFormsetClass(Entry);
  UINTN PreviousCount = TableVariableCount();
  EFI_STATUS Status = ParseFormset(Entry);
  GrowVariableCache(Entry->HiiHandle, PreviousCount);
  CountParsedFormset(Status);
}

/**
  Applies the queue once (the GUI main loop's step): compaction first, then
  from the oldest node on: NEW adds a formset, REMOVE retires one (its slots
  kept for a following ADD), ADD parses the new content of a known formset.
**/
VOID ApplyPackageNotifications(VOID) {
  ProcessPackageNotifications();
  while (mQueue.Oldest != NULL) {
    PACKAGE_NOTIFY_NODE *Node = mQueue.Oldest;
    EFI_HII_HANDLE HiiHandle = Node->HiiHandle;
    UINT8 *Package = Node->Package;
    UINT64 ListSize = Node->PackageListSize;
    Node->Package = NULL;  // the table takes it over
    switch (Node->NotifyType) {
      case NOTIFY_NEW:
        if (RunTimeAddPending && PendingFormsetHandle != NULL) {
          FinishFormsetUpdate();
        }
        AddFormset(HiiHandle, Package);
        break;
      case NOTIFY_REMOVE:
        if (RunTimeAddPending && PendingFormsetHandle != NULL) {
          FinishFormsetUpdate();
        }
        if (!EFI_ERROR(RemoveFormsetPages(HiiHandle))) {
          RunTimeAddPending = 1;
          PendingFormsetHandle = HiiHandle;
        }
        break;
      case NOTIFY_ADD: {
        FORMSET_INFO *Entry = FindFormsetEntry(HiiHandle);
        if (Package == NULL) {
          Package = GetFormPackage(HiiHandle, &ListSize);
        }
        if (Package != NULL && Entry == NULL) {
          AddFormset(HiiHandle, Package);
        } else if (Package != NULL) {
          ReparseFormset(Entry, Package, ListSize);
        }
        // Slots the new content did not take back are given up.
        RunTimeAddPending = 0;
        PendingFormsetHandle = NULL;
        FinishFormsetUpdate();
        break;
      }
      default:
        DxeFreePool(Package);
        break;
    }
    UnlinkPackageNotification(Node);
  }
  NotificationsPending = 0;
}
