// The front end's services that the controls call, and the state of the
// hosted window that the controls and the front end share.
//
// Choices fixed here for the whole toolkit:
// - The toolkit never calls the front end: the front end installs its
//   services into GuiFrontEndHooks at GUI start.  Until it does, each entry
//   holds a minimal body of the toolkit's own (below), so that a control
//   behaves sensibly without a front end (and in the toolkit's tests).
// - HostedWindow is the one record of the hosted frame-buffer window: the
//   BltHookProtocol the front end located, the window control it made, and
//   three flags.  The window control clears its entry when it goes, so the
//   record never names a freed control.  Showing and hiding the window work
//   on that record alone (HostedWindowShow, HostedWindowHide, the entries'
//   bodies); setting it up is the front end's (frontend/hosted).
#pragma once

#include "Uefi.h"
#include "protocol/BltHook.h"

class CWidget;
class CHostedFrameWindow;

// The message box of an invalid number: "ERROR" / "Invalid Input Range", one
// "Ok" button (tokens of the driver's own string package).
#define MESSAGE_TOKEN_ERROR_TITLE 78
#define MESSAGE_TOKEN_INVALID_RANGE 81
#define MESSAGE_BOX_OK_ONLY 1

struct GUI_FRONTEND_HOOKS {
  // The GUI message box {title token, text token} of the given type, shown
  // modally: 0 for Ok or Yes, 1 otherwise.
  UINT8 (*ShowMessageBox)(UINT16 TitleToken, UINT16 TextToken, UINT8 Type);
  // Shows the current page again with the keyboard focus on Widget, the
  // widget of the control whose event context is Context.
  VOID (*ShowPageFocused)(CWidget *Widget, UINT64 Context);
  // Sets the hosted window up on first use: EFI_SUCCESS when it can be
  // used, else the status of the failing step.
  EFI_STATUS (*HostedWindowOpen)(VOID);
  // Resumes the hosted driver and shows its window (HostedWindowShow).
  VOID (*HostedWindowShow)(VOID);
  // Hides a window an edit control opened and gives the driver mode 0
  // (HostedWindowHide).
  VOID (*HostedWindowHide)(VOID);
};
extern GUI_FRONTEND_HOOKS GuiFrontEndHooks;
// Puts the toolkit's own bodies back (the front end's teardown and tests).
VOID ResetGuiFrontEndHooks(VOID);

struct HOSTED_WINDOW_STATE {
  BLT_HOOK_PROTOCOL *Protocol;  // NULL until the front end located it
  CHostedFrameWindow *Window;   // the hosted frame window control, or NULL
  UINT8 KeyboardButton;         // shown by the page bar's keyboard button
  UINT8 OpenedByEdit;           // shown by an edit control
  UINT8 Pressed;                // the pointer is pressed on the window
};
extern HOSTED_WINDOW_STATE HostedWindow;

// Resumes the hosted driver, makes the window's widget visible and shows a
// fresh copy of the hosted screen in it.
VOID HostedWindowShow(VOID);
// When an edit control showed the window: the driver paused, the window
// sent to the back and the flag cleared; then the driver's mode 0.
VOID HostedWindowHide(VOID);
// The window's widget brought to the front, when there is a window.
VOID BringHostedWindowToFront(VOID);
// TRUE while the hosted driver says it is shown and drawing.
BOOLEAN HostedDriverActive(VOID);
