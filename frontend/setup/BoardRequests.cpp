#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "frontend/board/BoardInfo.h"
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

/**
  The board's data for a setup session, when its pages are first entered:
  BoardVariableAccessProtocol (kept; nothing else is prepared without it),
  the overclocking-settings protocol for the dashboard, the fan
  calibration data (published by loading the fan settings), the storage
  port texts and the core clock cached for the CPU clock value.
**/
VOID PrepareBoardData(VOID) {
  if (BoardDataAccess == NULL &&
      EFI_ERROR(gBS->LocateProtocol(&gBoardVariableAccessProtocolGuid, NULL, (VOID **)&BoardDataAccess))) {
    BoardDataAccess = NULL;
    return;
  }
  if (EFI_ERROR(gBS->LocateProtocol(&gOcSettingsProtocolGuid, NULL, (VOID **)&OcSettings))) {
    OcSettings = NULL;
  }
  KFanLoadSettings();
  MakeSataPortTexts();
  UINT64 Value = 0;
  GetBoardValue(1, &Value);
  GetBoardValue(2, &Value);
}
