// The pointer device: turns the board's pointer protocol
// (protocol/PointerDevice.h) into the application's pointer state.  A
// reading counts only when the position or the event code changed since the
// last one; exactly one of the five button and wheel flags follows the
// event code.  The front end makes the device at GUI start and hands it to
// the application; it may install a router that claims readings for a hosted
// window (they then reach the setup as a position without buttons).
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"
#include "gui/app/Application.h"
#include "protocol/PointerDevice.h"

// TRUE when the point belongs to a hosted window's driver.
typedef BOOLEAN (*POINTER_ROUTER)(INT32 X, INT32 Y);

class CPointerDevice : public CRtlObject {
 public:
  // A device over Protocol: reads the position (function 6) and the event
  // code (function 9) once as the last ones.  NULL when memory runs out.
  static CPointerDevice *Create(POINTER_DEVICE_PROTOCOL *Protocol, UINT32 ScreenWidth, UINT32 ScreenHeight);

  // EFI_SUCCESS with a new state, EFI_NOT_READY when nothing changed, or
  // an error without a protocol.
  virtual EFI_STATUS GetState(GUI_POINTER_STATE *State);
  virtual ~CPointerDevice() = default;

  POINTER_DEVICE_PROTOCOL *Protocol;
  UINT32 LastX;
  UINT32 LastY;
  UINT32 LastEventCode;
  UINT32 ScreenWidth;
  UINT32 ScreenHeight;
  POINTER_ROUTER Router;

 private:
  CPointerDevice() = default;
};
