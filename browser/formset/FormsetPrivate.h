// What the formset table's sources share: the bookkeeping of the current
// tables built from HII, and the small steps of a build and of a run-time
// change.
#pragma once

#include "EngineRecords.h"

// TRUE while tables built from HII are current (the blob's are kept aside).
BOOLEAN FormsetTablesCurrent(VOID);
// Copies the current page, variable and page-id lists back into working
// lists (offsets relative again, the menu page into MenuPageRecord), so that
// a run-time parse appends to them.
EFI_STATUS PrepareWorkingLists(VOID);
// Frees the current tables built from HII and the working lists and points
// the current lists back at the blob's.
VOID ReleaseCurrentTables(VOID);

// The 24-bit length of a form package (its header included).
inline UINT32 FormPackageLength(const UINT8 *Package) {
  return (UINT32)Package[0] | ((UINT32)Package[1] << 8) | ((UINT32)Package[2] << 16);
}

// The table entry of a handle, or NULL.
FORMSET_INFO *FindFormsetEntry(EFI_HII_HANDLE HiiHandle);
// Writes DynamicPageCount to its variable and reloads its cache entry.
VOID StoreDynamicPageCount(VOID);
// Forgets the form-id index of table entry Index (its package changed).
VOID ForgetFormsetForms(UINTN Index);
// Keeps a replaced form package alive until the table is freed: pages that
// were not retired still point into it.
VOID RetireFormsetPackage(UINT8 *Package);
