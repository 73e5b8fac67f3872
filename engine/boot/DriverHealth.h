// Driver health: the Driver Health pages' lines and flows over the drivers
// that publish EFI_DRIVER_HEALTH_PROTOCOL, and the repair of a boot device
// that could not be loaded.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "protocol/DriverHealth.h"

// The status texts, by EFI_DRIVER_HEALTH_STATUS.
extern const CHAR16 *const DriverHealthStatusTexts[6];

// One controller (or child) of the current driver, with its status as last
// read.
struct CONTROLLER_HEALTH_RECORD {
  EFI_HANDLE Controller;
  EFI_HANDLE Child;  // NULL for the controller itself
  EFI_DRIVER_HEALTH_STATUS Status;
  CONTROLLER_HEALTH_RECORD *Next;
};
extern CONTROLLER_HEALTH_RECORD *gControllerHealthList;

// The line of the N-th driver that publishes Driver Health: its name and
// status.  A new text the caller frees; NULL when there is no such driver.
CHAR16 *GetDriverHealthText(UINTN N);
// The controller list of the N-th driver (which becomes the current one),
// counted into DrvHealthCtrlCnt.
VOID BuildControllerHealthList(UINTN N);
UINTN CountDriverHealthControllers(UINTN N);
VOID FreeControllerHealthList(VOID);
// The line of one record (its status read again); NULL when that fails.
CHAR16 *GetControllerHealthText(CONTROLLER_HEALTH_RECORD *Record);
// Runs the flow the N-th record's status asks for (messages, repair, the
// configuration page for Control, reconnect, reboot).
VOID RepairDriverHealthController(CONTROL_INFO *Control, UINTN N);
// One message box with the first 15 messages of a list.
VOID ShowDriverHealthMessages(const EFI_DRIVER_HEALTH_HII_MESSAGE *Messages);
// The engine's own text of a device path: at most 511 characters.  A new
// text the caller frees.
CHAR16 *DevicePathToDisplayText(const EFI_DEVICE_PATH_PROTOCOL *DevicePath);

// Repairs the device the path leads to when a health driver manages it and
// the device asks for a repair.  EFI_SUCCESS only when it is healthy then.
EFI_STATUS RepairBootDevice(EFI_DEVICE_PATH_PROTOCOL *DevicePath);
// TRUE when an open-protocol entry (BY_DRIVER or BY_CHILD_CONTROLLER) under
// a Driver Health handle, or under the agents reached from there, names the
// device as agent or controller.
BOOLEAN IsManagedByHealthDriver(EFI_HANDLE Device);
