#include "frontend/pages/FormPages.h"

REMOVED_PAGE_MEMO RemovedPageMemo;
UINT32 GuiCurrentPageId;

// Minimal body until the Advanced Mode pages land: no page nodes exist yet.
VOID BuildFormPages(UINT16 FirstPageId, UINT16 EndPageId) {}

// Minimal body until the Advanced Mode pages land: no page is shown yet.
VOID EnterFormPage(UINT16 PageId) {}

// Minimal body until the Advanced Mode pages land: there is no node to bind.
VOID BindFormsetPages(const SETUP_DATA_LIST *Pages) {}

// Minimal body until the Advanced Mode pages land: there is no node to
// exclude.
VOID ExcludeFormPageNode(UINT16 PageId, UINT16 FormId, EFI_HII_HANDLE HiiHandle) {}
