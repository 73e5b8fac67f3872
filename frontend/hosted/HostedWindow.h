// The hosted frame-buffer window: another driver's small screen
// (BltHookProtocol) shown and operated in a window of the setup screen.
//
// Choices fixed here:
// - The hosted driver draws through a substitute graphics output whose Blt
//   lands in the window's picture (CHostedFrameWindow), never on the real
//   screen; QueryMode and SetMode are the real output's, and so is its mode
//   record.  A Blt is honoured as the graphics output defines it (source
//   and destination origins, Delta 0 meaning the rectangle's width), and
//   its rectangle is cut to the hosted screen and to 31-bit coordinates.
// - The driver reads the pointer through a copy of the pointer protocol
//   whose position (function 6) and event (function 9) answer only while
//   the real pointer is strictly inside the hosted screen and the window
//   is not being dragged; outside, they write zeros and say EFI_NOT_READY.
// - The window and the located protocol live for the session (HostedWindow
//   of gui/controls/FrontEndHooks.h, whose HostedWindowShow and
//   HostedWindowHide show and hide it); a set-up that fails leaves nothing
//   behind and is tried again at the next open.
#pragma once

#include "Uefi.h"

class CPointerDevice;

// First use: locates BltHookProtocol, hands the driver the substitute
// pointer and graphics output, starts it and makes the window on the
// desktop.  Later calls, while the window exists, do nothing.
// EFI_SUCCESS, the failing look-up's status, or EFI_NOT_FOUND when no
// window could be made.
EFI_STATUS HostedWindowOpen(VOID);
// The page bar's keyboard button (and the page layer around its boxes):
// opens the window, then pauses a driver that is shown in it (the window
// sent back) or shows one that is not (brought to the front), keeping the
// shown-by-button flag.  HostedWindowOpen's status.
EFI_STATUS HostedWindowToggle(VOID);
// The pointer device's router: TRUE when (X, Y) lies strictly inside the
// shown hosted screen and the window is not being dragged; the driver then
// holds the substitute pointer, which is taken back otherwise.
BOOLEAN RouteHostedPointer(INT32 X, INT32 Y);

// The front end's GUI start: the hosted window's services into the
// toolkit's front-end hooks and, with a pointer device, its router.
VOID InstallHostedWindowServices(CPointerDevice *Device);
