// EFI_DRIVER_HEALTH_PROTOCOL: a driver's report on its own health and on
// the controllers it manages, with a repair.  The message list that
// GetHealthStatus returns is pool memory the caller frees.
#pragma once

#include "uefi/Hii.h"
#include "uefi/UefiBaseType.h"

enum EFI_DRIVER_HEALTH_STATUS : UINT32 {
  EfiDriverHealthStatusHealthy = 0,
  EfiDriverHealthStatusRepairRequired = 1,
  EfiDriverHealthStatusConfigurationRequired = 2,
  EfiDriverHealthStatusFailed = 3,
  EfiDriverHealthStatusReconnectRequired = 4,
  EfiDriverHealthStatusRebootRequired = 5,
};

// One message; a list ends with an entry whose HiiHandle is NULL.
struct EFI_DRIVER_HEALTH_HII_MESSAGE {
  EFI_HII_HANDLE HiiHandle;
  EFI_STRING_ID StringId;
  UINT64 MessageCode;
};
static_assert(sizeof(EFI_DRIVER_HEALTH_HII_MESSAGE) == 24, "health message layout");

struct EFI_DRIVER_HEALTH_PROTOCOL;
typedef EFI_STATUS(EFIAPI *EFI_DRIVER_HEALTH_REPAIR_NOTIFY)(UINTN Value, UINTN Limit);
typedef EFI_STATUS(EFIAPI *EFI_DRIVER_HEALTH_GET_HEALTH_STATUS)(EFI_DRIVER_HEALTH_PROTOCOL *This,
                                                                 EFI_HANDLE ControllerHandle, EFI_HANDLE ChildHandle,
                                                                 EFI_DRIVER_HEALTH_STATUS *HealthStatus,
                                                                 EFI_DRIVER_HEALTH_HII_MESSAGE **MessageList,
                                                                 EFI_HII_HANDLE *FormHiiHandle);
typedef EFI_STATUS(EFIAPI *EFI_DRIVER_HEALTH_REPAIR)(EFI_DRIVER_HEALTH_PROTOCOL *This, EFI_HANDLE ControllerHandle,
                                                      EFI_HANDLE ChildHandle,
                                                      EFI_DRIVER_HEALTH_REPAIR_NOTIFY RepairNotify);

struct EFI_DRIVER_HEALTH_PROTOCOL {
  EFI_DRIVER_HEALTH_GET_HEALTH_STATUS GetHealthStatus;
  EFI_DRIVER_HEALTH_REPAIR Repair;
};

inline constexpr EFI_GUID gEfiDriverHealthProtocolGuid = {
    0x2A534210, 0x9280, 0x41D8, {0xAE, 0x79, 0xCA, 0xDA, 0x01, 0xA2, 0xB1, 0x27}};
