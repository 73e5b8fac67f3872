// The front end's page nodes of the Advanced Mode form pages, as the engine
// reaches them when formsets come and go at run time.
#pragma once

#include "Uefi.h"
#include "uefi/Hii.h"

// Filled when a formset is retired while the front end shows one of its
// pages, so that the front end returns to that form when it comes back.
struct REMOVED_PAGE_MEMO {
  UINT8 Set;
  UINT16 FormId;
  EFI_HII_HANDLE HiiHandle;
};
extern REMOVED_PAGE_MEMO RemovedPageMemo;

// Builds the page nodes of the engine pages FirstPageId up to (not
// including) EndPageId.
VOID BuildFormPages(UINT16 FirstPageId, UINT16 EndPageId);
// Makes that engine page the page shown, building its node first.
VOID EnterFormPage(UINT16 PageId);
