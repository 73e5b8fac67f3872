// The front end's page nodes of the Advanced Mode form pages, as the engine
// reaches them when formsets come and go at run time.
#pragma once

#include "Uefi.h"
#include "uefi/Hii.h"

struct SETUP_DATA_LIST;

// Filled when a formset is retired while the front end shows one of its
// pages, so that the front end returns to that form when it comes back.
struct REMOVED_PAGE_MEMO {
  UINT8 Set;
  UINT16 FormId;
  EFI_HII_HANDLE HiiHandle;
};
extern REMOVED_PAGE_MEMO RemovedPageMemo;

// The engine page id of the page the front end shows; the form-level action
// requests act on it.
extern UINT32 GuiCurrentPageId;

// Builds the page nodes of the engine pages FirstPageId up to (not
// including) EndPageId.
VOID BuildFormPages(UINT16 FirstPageId, UINT16 EndPageId);
// Makes that engine page the page shown, building its node first.
VOID EnterFormPage(UINT16 PageId);
// After a run-time parse: binds every engine page that has an HII handle to
// the existing page node with the same page id and form id.
VOID BindFormsetPages(const SETUP_DATA_LIST *Pages);
// A page is retired: the page node bound to PageId no longer belongs to a
// live page when its record shows FormId of HiiHandle; the front end then
// skips it.
VOID ExcludeFormPageNode(UINT16 PageId, UINT16 FormId, EFI_HII_HANDLE HiiHandle);
