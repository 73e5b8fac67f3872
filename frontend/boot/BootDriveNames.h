// Boot-device display names: where a boot option's disk hangs.
#pragma once

#include "Uefi.h"

// HOOK_SETUP_ENTRY_CHECK: decorates the names of hard-disk boot options.
VOID DecorateBootDriveNames(VOID);

// The whole-disk handle of a partition's Block I/O handle; any other handle,
// or a failed look-up, gives the handle back.
EFI_HANDLE GetWholeDiskHandle(EFI_HANDLE Handle);
