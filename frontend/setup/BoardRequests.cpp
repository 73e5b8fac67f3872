#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "frontend/setup/SetupEntry.h"
#include "guid/BoardVariables.h"
#include "tools/kfan/KFan.h"

// The boot-flow value that sends the handshake into setup for a board tool.
#define BOOT_FLOW_BOARD_REQUEST 0xA001

/**
  The board's setup requests: the RAID setup wizard (a non-zero
  WizardRaidFlag) and the firmware update (EnterJxUpdate = 1).  The variables
  are cleared by the tools that serve them.

  @return the status of the EnterJxUpdate read.
**/
EFI_STATUS CheckBoardSetupRequests(VOID) {
  UINT8 Flag = 0;
  UINTN Size = sizeof(Flag);
  if (EFI_ERROR(gRT->GetVariable(u"WizardRaidFlag", &gBoardFlagsVariableGuid, NULL, &Size, &Flag))) {
    Flag = 0;
  }
  if (Flag != 0) {
    BootFlowValue = BOOT_FLOW_BOARD_REQUEST;
  }
  UINT8 Update = 0;
  Size = sizeof(Update);
  EFI_STATUS Status = gRT->GetVariable(u"EnterJxUpdate", &gEnterJxUpdateGuid, NULL, &Size, &Update);
  if (!EFI_ERROR(Status) && Update == 1) {
    BootFlowValue = BOOT_FLOW_BOARD_REQUEST;
  }
  return Status;
}

BOARD_VARIABLE_ACCESS_PROTOCOL *BoardDataAccess = NULL;

// Minimal body until the board information callbacks land: the protocol is
// found and kept and the fan settings are loaded, which publishes the
// calibration data; the overclocking-settings protocol, the storage port
// texts and the core clock values are not prepared yet.
VOID PrepareBoardData(VOID) {
  if (BoardDataAccess == NULL &&
      EFI_ERROR(gBS->LocateProtocol(&gBoardVariableAccessProtocolGuid, NULL, (VOID **)&BoardDataAccess))) {
    BoardDataAccess = NULL;
    return;
  }
  KFanLoadSettings();
}
