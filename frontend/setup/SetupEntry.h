// The setup entry of the graphical front end: the road of a session from the
// boot handshake or SendForm into the GUI and back.  The entry switches the
// screen to a mode 1024 pixels wide, sets up the pointer device, the fonts
// and the toolkit's root objects, builds the shared dialogs, puts the GUI's
// dialogs into PostMessageProtocol, opens the first page, runs the GUI main
// loop, and on the way out tears the GUI down (the engine's slot functions
// always back in place) and resets the system when a reset is required.
//
// Choices fixed here for the whole front end:
// - Layout scale: ScreenScaleX = width x (1/1024), ScreenScaleY = height /
//   768, set by every session (exactly 1.0 at 1024 x 768), so a session never
//   keeps the factors of an earlier mode.
// - A platform without the board's pointer device still gets its setup,
//   driven by the keyboard alone; without the GUI platform protocol the
//   image file is neither opened nor closed (images show the placeholder).
// - Every tree, widget and font of a session is freed at its end; the
//   toolkit's singletons stay for the next session.
#pragma once

#include "Uefi.h"
#include "protocol/BoardVariableAccess.h"
#include "protocol/GraphicsOutput.h"

// Runs one graphical setup session; answers its status.
EFI_STATUS EnterGraphicalSetup(VOID);
// Counts a setup entry (status codes); the first one of the driver's life
// also signals the setup-entry event, runs the entry check and, in setup,
// sets the 1024-wide mode.
VOID NotifySetupEntry(VOID);
// The first mode 1024 pixels wide, whatever its height; the mode stays when
// there is none (the query of the modes stops at the first failure).
VOID SetGraphicsMode1024(EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop);
// The session itself: EFI_SUCCESS, or EFI_NOT_FOUND without Graphics Output.
EFI_STATUS StartGraphicalSetup(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
// Builds the session, runs its main loop and returns when the loop ends.
VOID BuildBoardGui(VOID);
VOID TearDownGraphicalSetup(VOID);
// The three font files of the setup, each that a firmware volume holds.
EFI_STATUS LoadFontTable(VOID);
// Parses the forms (once per session), builds the board's pages and opens
// the first page; also the front page's button to Advanced Mode.
VOID EnterFrontEnd(VOID);
// The boot menu of a session started from it: the boot-now list with
// "Enter Setup", the choice booted, the screen put back.
VOID GuiBootMenu(VOID);
EFI_STATUS SelectBootMenuEntry(VOID);

// The pointer device put to sleep around a boot from the setup (functions 4
// and 12) and woken again (8 with 3, then 3); nothing without one.
VOID SuspendPointerDevice(VOID);
VOID ResumePointerDevice(VOID);

// Sets BootFlowValue to 0xA001 when the RAID wizard or the firmware update was
// requested; answers the status of the second variable read.
EFI_STATUS CheckBoardSetupRequests(VOID);

// The board's data prepared when a session's pages are first entered: the
// BoardVariableAccessProtocol found then is kept in BoardDataAccess (NULL
// until found) for the board services that read the cached variables.
extern BOARD_VARIABLE_ACCESS_PROTOCOL *BoardDataAccess;
VOID PrepareBoardData(VOID);
