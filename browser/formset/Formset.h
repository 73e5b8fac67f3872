// The formset table built from the HII database, and the package
// notifications that keep it current.
//
// At the start of a session the table lists every package list that holds a
// form package (only the handles SendForm was given while it runs).  The
// formsets the setup-data blob describes keep the blob's pages, controls and
// variables; every other formset is parsed from its IFR; the engine's own
// menu formset is the table's last entry.  The tables built here are the
// current tables (engine/vars/SetupData.h) until FreeFormsetTables puts the
// blob's back.  The blob is never written: its records are copied first and
// only the copies are patched, so that a rebuild always starts from the same
// data.
//
// Drivers may add, replace or remove form packages while a session runs.
// OnHiiPackageNotify only queues what the HII database reports; the GUI main
// loop applies the queue once per turn (ApplyPackageNotifications).  Page
// ids are positions in the page list and stay stable for the session: a
// removed formset leaves its pages as kept slots (handle 0xFFFF) that the
// same formset, added again, takes back.
#pragma once

#include "EngineRecords.h"
#include "protocol/HiiDatabase.h"
#include "protocol/RaidDriverForm.h"

// ---- The table -------------------------------------------------------------------------------
// FormsetCount entries; entry i belongs to FormsetHandles[i], the last one is
// the menu formset.  Empty (NULL, 0) outside a build.
extern FORMSET_INFO *FormsetTable;
extern UINTN FormsetCount;
extern EFI_HII_HANDLE *FormsetHandles;

// Formsets parsed from IFR (not taken from the blob) that parsed without
// error; kept in the boot-service variable "DynamicPageCount" as well.
extern UINT64 DynamicPageCount;

// Set while a removed formset may be added again at run time: the parser
// then reuses freed control records and kept page slots.
extern UINT8 RunTimeAddPending;
extern EFI_HII_HANDLE PendingFormsetHandle;
// The formset GUIDs of the setup data's pages (formsets the blob describes).
extern EFI_GUID *BlobFormsetGuids;
extern UINTN BlobFormsetGuidCount;

// The built-in forms that get a menu entry of their own when the blob
// describes them: {formset GUID, form id, HII handle (NULL: any)}.
struct MENU_EXTRA_FORM {
  EFI_GUID FormsetGuid;
  UINT16 FormId;
  EFI_HII_HANDLE HiiHandle;
};
extern const MENU_EXTRA_FORM MenuPageExtraForms[];
extern const UINTN MenuPageExtraFormCount;

// (Re)builds the formset table and the current tables from the HII
// database.
//   EFI_SUCCESS; the status of a failed notification registration or handle
//   list (the blob's tables stay current); EFI_OUT_OF_RESOURCES.
EFI_STATUS BuildFormsetTable(VOID);

// One debug line per formset of the table parsed from IFR: its GUID, pages,
// controls, controls with a question id and variables.
VOID ReportParsedFormsets(VOID);
// Frees the formset table, the tables built from HII and the working lists,
// puts the blob's lists back and unregisters the package notifications.
VOID FreeFormsetTables(VOID);

// A new copy of the handle's first form package (the caller frees it), or
// NULL when it has none or it does not start with a FORM_SET.
// *PackageListSize (optional) receives the size of the exported list.
UINT8 *GetFormPackage(EFI_HII_HANDLE HiiHandle, UINT64 *PackageListSize);
// Sets Class and SubClass from the formset's form package (0 when absent).
VOID GetFormsetClass(FORMSET_INFO *Formset);
// Every HII handle of the database in a new array (the caller frees it);
// NULL with *Count 0 when there is none.
EFI_HII_HANDLE *ListPackageListHandles(UINTN *Count);

// The table entry of the formset of a page: the first whose FORM_SET GUID,
// class and subclass are the given ones and whose scope holds that form;
// the menu formset's index when none.
UINTN FindFormsetOfPage(const PAGE_ID_INFO *Identity, UINT16 Class, UINT16 SubClass, UINT16 FormId);
// The handle of package list number *Counter among the table's whose list
// GUID is the RAID driver's; *Counter is raised by 1 when one is found.
// All ones when none.
EFI_HII_HANDLE FindHandleByPackageListGuid(UINTN *Counter);

// ---- Run-time changes -------------------------------------------------------------------------
// Appends a formset (Package: a form-package copy that the table takes over,
// or NULL to export one) and parses it.  Returns the parse status;
// EFI_NOT_READY without a table; EFI_NOT_FOUND without a form package.
EFI_STATUS AddFormset(EFI_HII_HANDLE HiiHandle, UINT8 *Package);
// Retires the pages of a formset: they become kept slots, their controls
// are freed and their refresh events closed.
EFI_STATUS RemoveFormsetPages(EFI_HII_HANDLE HiiHandle);
// Completes a pending run-time addition and gives up the kept slots that no
// formset took back.  EFI_UNSUPPORTED without a page list or a table.
EFI_STATUS FinishFormsetUpdate(VOID);
// Parses one formset into the current tables at run time.
EFI_STATUS ParseFormset(FORMSET_INFO *Formset);
// A page of a formset being added again takes over the slot its page kept;
// TRUE when the record went into a kept slot (and is not to be appended).
BOOLEAN ReusePageSlot(const PAGE_INFO *Record, UINTN Length);

// ---- Package notifications -------------------------------------------------------------------
// Set when a notification was queued since the queue was last applied.
extern UINT8 NotificationsPending;
// The EFI_HII_DATABASE_NOTIFY function registered for form packages: queues
// the notification (NEW and ADD with a copy of the form package).
EFI_STATUS EFIAPI OnHiiPackageNotify(UINT8 PackageType, const EFI_GUID *PackageGuid,
                                     const EFI_HII_PACKAGE_HEADER *Package, EFI_HII_HANDLE HiiHandle,
                                     EFI_HII_DATABASE_NOTIFY_TYPE NotifyType);
// Drops the queued notifications that later ones supersede.
VOID ProcessPackageNotifications(VOID);
// Applies the queue, oldest first (once per GUI main-loop turn).
VOID ApplyPackageNotifications(VOID);
// Empties the queue without applying it.
VOID DropPackageNotifications(VOID);
// Queue maintenance.  Mode 0 unlinks Node; mode 1 every node of HiiHandle
// but Node (all of them without a node); mode 3 every other node with Node's
// handle and type.  EFI_NOT_FOUND when nothing was unlinked,
// EFI_INVALID_PARAMETER without a queue.
struct PACKAGE_NOTIFY_NODE;
EFI_STATUS RemovePackageNotifications(UINTN Mode, EFI_HII_HANDLE HiiHandle, PACKAGE_NOTIFY_NODE *Node);
// The queued notifications, oldest first, for inspection.
UINTN PackageNotificationCount(VOID);

// ---- Finishing the working lists -----------------------------------------------------------------
// Turn the parser's working lists into the current tables: each list
// becomes one allocation [offset list][records], the page list with the menu
// page first; the control list becomes the current control base.
EFI_STATUS FinishPageIdList(VOID);
EFI_STATUS FinishVariableList(VOID);
EFI_STATUS FinishPageList(VOID);
// The three in that order; the first failure stops them.
EFI_STATUS FinishWorkingLists(VOID);
