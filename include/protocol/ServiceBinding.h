// EFI_SERVICE_BINDING_PROTOCOL: the child factory that every network
// service (MNP, UDP4, TCP4, DHCP4) publishes on its NIC's handle under its
// own GUID.
#pragma once

#include "uefi/UefiBaseType.h"

struct EFI_SERVICE_BINDING_PROTOCOL;

// *ChildHandle NULL makes a new handle; otherwise the protocol is added to it.
typedef EFI_STATUS(EFIAPI *EFI_SERVICE_BINDING_CREATE_CHILD)(EFI_SERVICE_BINDING_PROTOCOL *This,
                                                             EFI_HANDLE *ChildHandle);
typedef EFI_STATUS(EFIAPI *EFI_SERVICE_BINDING_DESTROY_CHILD)(EFI_SERVICE_BINDING_PROTOCOL *This,
                                                              EFI_HANDLE ChildHandle);

struct EFI_SERVICE_BINDING_PROTOCOL {
  EFI_SERVICE_BINDING_CREATE_CHILD CreateChild;
  EFI_SERVICE_BINDING_DESTROY_CHILD DestroyChild;
};
