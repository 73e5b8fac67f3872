// The variable snapshot: the user's own defaults, the cached variables
// packed into the engine-kept variable at cache index 3.
//
// Layout: u32 count, then per variable {u32 index, u16 size, 16-byte GUID,
// 80-byte UCS-2 name (zero after the terminator), size bytes of data}, with
// no padding.  The boot and legacy orders, the option counts and the
// snapshot itself are never packed; nor are the disk-security record, the
// setup passwords (bytes 0-79 of the engine store are packed as zeros and
// never restored), the current legacy group count, the driver-option count
// and DriverOrder.
#pragma once

#include "Uefi.h"

#define SNAPSHOT_ENTRY_HEADER_SIZE 102
#define SNAPSHOT_NAME_BYTES 80

// Packs the current cache into entry 3 and writes it to NVRAM at once.
VOID SaveVariableSnapshot(VOID);
// Copies the packed values of entry 3 back into the cache, then runs
// HOOK_SNAPSHOT_RESTORED and sets ResetRequiredFlag; nothing at all when
// entry 3 is empty.
VOID RestoreVariableSnapshot(VOID);
