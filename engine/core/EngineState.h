// The engine's session state: the globals that every part of the engine reads
// (POST stage, handshake depth, boot-flow request, setup request, login level
// and the flags around a setup session), and the handles it owns.
#pragma once

#include "Uefi.h"
#include "uefi/Hii.h"

// PostState values: the stage of the POST and boot flow.
#define POST_STATE_ENTRY_DONE 0    // driver entry done, nothing shown yet
#define POST_STATE_TEXT_SCREEN 1   // text POST screen shown
#define POST_STATE_LOGO_SCREEN 2   // quiet-boot logo drawn
#define POST_STATE_HANDSHAKE 3     // the boot handshake runs
#define POST_STATE_SETUP 4         // setup entered from the handshake
#define POST_STATE_SETUP_SCREEN 5  // setup screen or a setup-time message is up
#define POST_STATE_BOOT_MENU 6     // setup requested through the boot menu
#define POST_STATE_BOOTING 7       // booting

// LoginLevel values.
#define LOGIN_LEVEL_NONE 0
#define LOGIN_LEVEL_USER 1
#define LOGIN_LEVEL_ADMIN 2

// PostState is 64-bit; PostGetState answers its low 32 bits.
extern UINT64 PostState;
extern UINT64 HandshakeDepth;
extern UINT32 BootFlowValue;
extern UINT8 EnterSetupRequest;
extern UINT8 BootFlowForcesSetup;
extern UINT32 LoginLevel;
extern UINT8 SetupSessionActive;
extern UINT8 PostMessagesEnabled;
extern UINT8 ResetRequiredFlag;
extern UINT8 QuietBootActive;
extern UINT32 ConsoleReadyMask;
extern EFI_EVENT PostKeyTimer;

struct UI_APPLICATION;
// The text-mode application of a browser session; NULL outside one.
extern UI_APPLICATION *gApplication;

// The handle that carries PostMessageProtocol, the engine's Form Browser2
// and LogoStatusProtocol.
extern EFI_HANDLE EngineProtocolHandle;
// The HII handle of the engine's own string package.
extern EFI_HII_HANDLE EngineHiiHandle;
