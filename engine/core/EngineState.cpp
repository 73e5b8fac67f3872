#include "engine/core/EngineState.h"

UINT64 PostState;
UINT64 HandshakeDepth;
UINT32 BootFlowValue;
UINT8 EnterSetupRequest;
UINT8 BootFlowForcesSetup;
UINT32 LoginLevel;
UINT8 SetupSessionActive;
UINT8 PostMessagesEnabled = 1;
UINT8 ResetRequiredFlag;
UINT8 QuietBootActive;
UINT32 ConsoleReadyMask;
EFI_EVENT PostKeyTimer;
UI_APPLICATION *gApplication;
EFI_HANDLE EngineProtocolHandle;
EFI_HII_HANDLE EngineHiiHandle;
