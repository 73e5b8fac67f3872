#include "frontend/pages/FormPages.h"

REMOVED_PAGE_MEMO RemovedPageMemo;

// Minimal body until the Advanced Mode pages land: no page nodes exist yet.
VOID BuildFormPages(UINT16 FirstPageId, UINT16 EndPageId) {}

// Minimal body until the Advanced Mode pages land: no page is shown yet.
VOID EnterFormPage(UINT16 PageId) {}
