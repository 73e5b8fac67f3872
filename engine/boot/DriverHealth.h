// Driver health: the Driver Health pages' lines and flows over the drivers
// that publish EFI_DRIVER_HEALTH_PROTOCOL, and the repair of a boot device
// that could not be loaded.
#pragma once

#include "Uefi.h"
#include "protocol/DriverHealth.h"

// Repairs the device the path leads to when a health driver manages it and
// the device asks for a repair.  EFI_SUCCESS only when it is healthy then.
EFI_STATUS RepairBootDevice(EFI_DEVICE_PATH_PROTOCOL *DevicePath);
// TRUE when an open-protocol entry (BY_DRIVER or BY_CHILD_CONTROLLER) under
// a Driver Health handle, or under the agents reached from there, names the
// device as agent or controller.
BOOLEAN IsManagedByHealthDriver(EFI_HANDLE Device);
