// The setup entry of the graphical front end, called by the boot handshake
// and by SendForm, and the board's setup requests read at the handshake.
#pragma once

#include "Uefi.h"

// Runs one graphical setup session; answers its status.
EFI_STATUS EnterGraphicalSetup(VOID);
// Counts a setup entry (status codes, the setup-entry event and check).
VOID NotifySetupEntry(VOID);

// Sets BootFlowValue to 0xA001 when the RAID wizard or the firmware update was
// requested; answers the status of the second variable read.
EFI_STATUS CheckBoardSetupRequests(VOID);
