// The runtime library's globals.  The library constructor fills them at
// start-up; until then they are empty and the routines that need a table
// fail cleanly.
#include "engine/rtl/Rtl.h"

EFI_HANDLE gImageHandle = NULL;
EFI_SYSTEM_TABLE *gST = NULL;
EFI_BOOT_SERVICES *gBS = NULL;
EFI_RUNTIME_SERVICES *gRT = NULL;
VOID *gHobList = NULL;

VOID *gScratchPool = NULL;
UINTN gScratchPoolSize = 0;
EFI_STATUS gScratchPoolStatus = EFI_SUCCESS;
INT32 gRtlErrorNumber = 0;
VOID *gRuntimeStatusRecord = NULL;
