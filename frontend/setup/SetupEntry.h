// The setup entry of the graphical front end, called by the boot handshake
// and by SendForm, and the board's setup requests read at the handshake.
#pragma once

#include "Uefi.h"
#include "protocol/BoardVariableAccess.h"

// Runs one graphical setup session; answers its status.
EFI_STATUS EnterGraphicalSetup(VOID);
// Counts a setup entry (status codes, the setup-entry event and check).
VOID NotifySetupEntry(VOID);

// Sets BootFlowValue to 0xA001 when the RAID wizard or the firmware update was
// requested; answers the status of the second variable read.
EFI_STATUS CheckBoardSetupRequests(VOID);

// The board's data prepared when a session's pages are first entered: the
// BoardVariableAccessProtocol found then is kept in BoardDataAccess (NULL
// until found) for the board services that read the cached variables.
extern BOARD_VARIABLE_ACCESS_PROTOCOL *BoardDataAccess;
VOID PrepareBoardData(VOID);
