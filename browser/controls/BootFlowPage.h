// Two helpers beside the text-mode controls: the setup page a boot-flow row
// opens, and the weekday of a date.
#pragma once

#include "Uefi.h"
#include "engine/post/BootFlow.h"

// The index (in the page list) of the page setup opens first, written by
// SelectBootFlowPage; the front end's page builder reads it.
extern UINT32 BootFlowStartPage;

// The first page whose formset identity has the row's class and subclass
// and whose form id is the row's becomes the start page, and setup is
// requested; without a match nothing changes.
VOID SelectBootFlowPage(const BOOT_FLOW_ROW *Row);

// 0 for Sunday to 6 for Saturday, from the Year, Month and Day of Time.
UINT8 GetDayOfWeek(const EFI_TIME *Time);
