// The pointer device over the board's pointer protocol.
#include "gui/app/PointerDevice.h"

CPointerDevice *CPointerDevice::Create(POINTER_DEVICE_PROTOCOL *Protocol, UINT32 ScreenWidth, UINT32 ScreenHeight) {
  CPointerDevice *Device = new (RtlNoThrow) CPointerDevice();
  if (Device == NULL) {
    return NULL;
  }
  Device->Protocol = Protocol;
  Device->ScreenWidth = ScreenWidth;
  Device->ScreenHeight = ScreenHeight;
  if (Protocol != NULL) {
    UINT32 Third = 0;
    Protocol->Refresh(Protocol);
    Protocol->GetPosition(Protocol, &Device->LastX, &Device->LastY, &Third);
    Protocol->GetEvent(Protocol, &Device->LastEventCode);
  }
  return Device;
}

/**
  Reads the pointer: position, then the event code.  A reading equal to the
  last one is EFI_NOT_READY; a point a router claims is a position with no
  button or wheel.
**/
EFI_STATUS CPointerDevice::GetState(GUI_POINTER_STATE *State) {
  if (Protocol == NULL) {
    return (EFI_STATUS)-1;
  }
  UINT32 X = 0;
  UINT32 Y = 0;
  UINT32 Third = 0;
  Protocol->Refresh(Protocol);
  Protocol->GetPosition(Protocol, &X, &Y, &Third);
  ZeroMem(State, sizeof(*State));
  if (Router != NULL && Router((INT32)X, (INT32)Y)) {
    State->X = (INT32)X;
    State->Y = (INT32)Y;
    LastX = X;
    LastY = Y;
    LastEventCode = POINTER_EVENT_NONE;
    return EFI_SUCCESS;
  }
  UINT32 Event = POINTER_EVENT_NONE;
  Protocol->GetEvent(Protocol, &Event);
  if (X == LastX && Y == LastY && Event == LastEventCode) {
    return EFI_NOT_READY;
  }
  LastX = X;
  LastY = Y;
  LastEventCode = Event;
  State->X = (INT32)X;
  State->Y = (INT32)Y;
  State->Left = Event == POINTER_EVENT_LEFT;
  State->Right = Event == POINTER_EVENT_RIGHT;
  State->Third = Event == POINTER_EVENT_THIRD;
  State->WheelUp = Event == POINTER_EVENT_WHEEL_UP;
  State->WheelDown = Event == POINTER_EVENT_WHEEL_DOWN;
  return EFI_SUCCESS;
}
