// PointerDeviceProtocol: the board's pointer driver (mouse or touch pad).
// Its functions are known only by their place in its table and by what this
// program passes them: word 0 holds a byte value, words 1 to 20 are
// functions.  The graphical setup does not start without it.
#pragma once

#include "uefi/UefiBaseType.h"

struct POINTER_DEVICE_PROTOCOL;

// Event codes that function 9 reports: the button held, or a wheel notch.
#define POINTER_EVENT_NONE 0
#define POINTER_EVENT_RIGHT 1
#define POINTER_EVENT_THIRD 4
#define POINTER_EVENT_LEFT 6
#define POINTER_EVENT_WHEEL_UP 7
#define POINTER_EVENT_WHEEL_DOWN 10

typedef EFI_STATUS(EFIAPI *POINTER_DEVICE_CALL)(POINTER_DEVICE_PROTOCOL *This);
typedef EFI_STATUS(EFIAPI *POINTER_DEVICE_SET_RANGE)(POINTER_DEVICE_PROTOCOL *This, UINT32 MinX, UINT32 MinY,
                                                      UINT32 MaxX, UINT32 MaxY);
typedef EFI_STATUS(EFIAPI *POINTER_DEVICE_SET_VALUE)(POINTER_DEVICE_PROTOCOL *This, UINT32 Value);
typedef EFI_STATUS(EFIAPI *POINTER_DEVICE_GET_POSITION)(POINTER_DEVICE_PROTOCOL *This, UINT32 *X, UINT32 *Y,
                                                         UINT32 *Third);
typedef EFI_STATUS(EFIAPI *POINTER_DEVICE_GET_EVENT)(POINTER_DEVICE_PROTOCOL *This, UINT32 *EventCode);
typedef UINT8(EFIAPI *POINTER_DEVICE_QUERY)(POINTER_DEVICE_PROTOCOL *This);
// The per-turn call of the GUI's main loop; its argument is the setup's
// pointer-device object, not the interface.
typedef VOID(EFIAPI *POINTER_DEVICE_SERVICE)(VOID *Device);

struct POINTER_DEVICE_PROTOCOL {
  UINT64 Revision;                       // word 0: a byte value
  POINTER_DEVICE_CALL Refresh;           // 1: before every reading
  POINTER_DEVICE_SET_RANGE SetRange;     // 2: (0, 0, screen width, screen height)
  POINTER_DEVICE_CALL Resume;            // 3: after a boot returned
  POINTER_DEVICE_CALL Suspend;           // 4: before a boot is launched
  VOID *Reserved5;
  POINTER_DEVICE_GET_POSITION GetPosition;  // 6
  VOID *Reserved7;
  POINTER_DEVICE_SET_VALUE Configure;    // 8: 3 at start-up and after a boot
  POINTER_DEVICE_GET_EVENT GetEvent;     // 9
  VOID *Reserved10;
  VOID *Reserved11;
  POINTER_DEVICE_CALL Stop;              // 12: teardown, before a boot
  VOID *Reserved13;
  VOID *Reserved14;
  VOID *Reserved15;
  POINTER_DEVICE_SET_VALUE SetCursorMode;  // 16: 2 normally, 0 while a progress box is open
  VOID *Reserved17;
  VOID *Reserved18;
  POINTER_DEVICE_QUERY IsHeld;           // 19: non-zero skips a periodic refresh
  POINTER_DEVICE_SERVICE Service;        // 20: once per main-loop turn
};
static_assert(offsetof(POINTER_DEVICE_PROTOCOL, GetPosition) == 6 * 8, "pointer device layout");
static_assert(offsetof(POINTER_DEVICE_PROTOCOL, GetEvent) == 9 * 8, "pointer device layout");
static_assert(offsetof(POINTER_DEVICE_PROTOCOL, IsHeld) == 19 * 8, "pointer device layout");
static_assert(offsetof(POINTER_DEVICE_PROTOCOL, Service) == 160, "pointer device layout");

inline constexpr EFI_GUID gPointerDeviceProtocolGuid = {
    0xC7A7030C, 0xC3D8, 0x45EE, {0xBE, 0xD9, 0x5D, 0x9E, 0x76, 0x76, 0x29, 0x53}};
