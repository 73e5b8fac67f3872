// The formset table built from the HII database, and the package
// notifications that keep it current.
#pragma once

#include "EngineRecords.h"

// Set while a removed formset may be added again at run time: the parser
// then reuses freed control records and kept page slots.
extern UINT8 RunTimeAddPending;
// The formset GUIDs of the setup data's pages (formsets the blob describes).
extern EFI_GUID *BlobFormsetGuids;
extern UINTN BlobFormsetGuidCount;

// (Re)builds the formset table and the current tables from the HII
// database.
EFI_STATUS BuildFormsetTable(VOID);

// Frees the tables built from HII, puts the blob's lists back and unregisters
// the package notifications.
VOID FreeFormsetTables(VOID);

// A page of a formset being added again takes over the slot its page kept;
// TRUE when the record went into a kept slot (and is not to be appended).
BOOLEAN ReusePageSlot(const PAGE_INFO *Record, UINTN Length);

// Turn the parser's working lists into the current tables: each list
// becomes one allocation [offset list][records], the page list with the menu
// page first; the control area becomes the current control base.
EFI_STATUS FinishPageIdList(VOID);
EFI_STATUS FinishVariableList(VOID);
EFI_STATUS FinishPageList(VOID);
