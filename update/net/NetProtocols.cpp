// The update tool's five network interfaces, their DeviceHandle members
// (the NICs that carry each client's service binding) and their
// installation on the tool's handle.
#include "engine/rtl/Rtl.h"
#include "protocol/Dhcp4.h"
#include "protocol/ManagedNetwork.h"
#include "update/net/NetClients.h"
#include "update/net/NetProtocols.h"
#include "update/net/Pppoe.h"

namespace {

EFI_HANDLE mToolHandle = NULL;

EFI_STATUS ListHandles(const EFI_GUID *Binding, UINTN *Count, EFI_HANDLE **Buffer) {
  EFI_STATUS Status = gBS->LocateHandleBuffer(ByProtocol, Binding, NULL, Count, Buffer);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "LocateHandleBuffer of the service binding = %r\n", Status);
  }
  return Status;
}

EFI_STATUS EFIAPI CableDeviceHandle(KOVO_CABLE_PROTOCOL *This, UINTN *Count, EFI_HANDLE **Buffer) {
  return ListHandles(&gEfiDhcp4ServiceBindingProtocolGuid, Count, Buffer);
}
EFI_STATUS EFIAPI CableStop(KOVO_CABLE_PROTOCOL *This) { return EFI_SUCCESS; }

EFI_STATUS EFIAPI PppoeDeviceHandle(KOVO_PPPOE_PROTOCOL *This, UINTN *Count, EFI_HANDLE **Buffer) {
  return ListHandles(&gEfiManagedNetworkServiceBindingProtocolGuid, Count, Buffer);
}
EFI_STATUS EFIAPI DnsDeviceHandle(KOVO_DNS_PROTOCOL *This, UINTN *Count, EFI_HANDLE **Buffer) {
  return ListHandles(&gEfiUdp4ServiceBindingProtocolGuid, Count, Buffer);
}

EFI_STATUS EFIAPI HttpDeviceHandle(KOVO_HTTP_PROTOCOL *This, UINTN *Count, EFI_HANDLE **Buffer) {
  return ListHandles(&gEfiTcp4ServiceBindingProtocolGuid, Count, Buffer);
}

}  // namespace

KOVO_CABLE_PROTOCOL gKovoCable = {NULL, CableDeviceHandle, Cable_Init, CableStop};
KOVO_PPPOE_PROTOCOL gKovoPppoe = {NULL, NULL, PppoeDeviceHandle, PPPOEInit, Discovery, Session, PPPOE_Stop};
KOVO_DNS_PROTOCOL gKovoDns = {NULL, NULL, DnsDeviceHandle, DNSInit, DNSConnect, DNS_GetIPbyName, DNS_GetIdxIPbyName};
KOVO_HTTP_PROTOCOL gKovoHttp = {NULL,    NULL,        NULL, HttpDeviceHandle, TextToIpv4Address, HTTPInit,
                                HTTPConnect, GET_Idx, NULL, HTTPDisconnect,   u"\\Download.zip"};
DOWNLOAD_FILE_PROTOCOL gDownloadFile = {NULL, Download_File, DownloadProgress};

// The five interfaces go onto the tool's handle in one call (the first call
// makes the handle); each is then opened by the tool's image, by driver,
// with the handle as controller.  A repeated call only opens them again.
EFI_STATUS InstallNetworkProtocols(NET_PROTOCOL_SET *Set) {
  if (Set == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  VOID *Present = NULL;
  if (mToolHandle == NULL ||
      EFI_ERROR(gBS->HandleProtocol(mToolHandle, &gKovoDnsProtocolGuid, &Present))) {
    EFI_HANDLE Handle = NULL;
    EFI_STATUS Status = gBS->InstallMultipleProtocolInterfaces(
        &Handle, &gKovoDnsProtocolGuid, &gKovoDns, &gKovoHttpProtocolGuid, &gKovoHttp, &gKovoPppoeProtocolGuid,
        &gKovoPppoe, &gKovoCableProtocolGuid, &gKovoCable, &gDownloadFileProtocolGuid, &gDownloadFile, NULL);
    if (EFI_ERROR(Status)) {
      DebugPrint(DEBUG_ERROR, "Install network protocols = %r\n", Status);
      return Status;
    }
    mToolHandle = Handle;
  }
  gKovoCable.ImageHandle = gImageHandle;
  gKovoPppoe.ImageHandle = gImageHandle;
  gKovoPppoe.Handle = mToolHandle;
  gKovoDns.ImageHandle = gImageHandle;
  gKovoDns.Handle = mToolHandle;
  gKovoHttp.ImageHandle = gImageHandle;
  gKovoHttp.Handle = mToolHandle;
  struct {
    const EFI_GUID *Guid;
    VOID **Interface;
  } const Opens[] = {
      {&gKovoDnsProtocolGuid, (VOID **)&Set->Dns},     {&gKovoHttpProtocolGuid, (VOID **)&Set->Http},
      {&gKovoPppoeProtocolGuid, (VOID **)&Set->Pppoe}, {&gKovoCableProtocolGuid, (VOID **)&Set->Cable},
      {&gDownloadFileProtocolGuid, (VOID **)&Set->Download},
  };
  EFI_STATUS Result = EFI_SUCCESS;
  for (const auto &Open : Opens) {
    EFI_STATUS Status =
        gBS->OpenProtocol(mToolHandle, Open.Guid, Open.Interface, gImageHandle, mToolHandle, EFI_OPEN_PROTOCOL_BY_DRIVER);
    if (Status == EFI_ALREADY_STARTED) {
      Status = gBS->HandleProtocol(mToolHandle, Open.Guid, Open.Interface);
    }
    if (EFI_ERROR(Status)) {
      Result = Status;
    }
  }
  return Result;
}

EFI_HANDLE NetworkToolHandle() { return mToolHandle; }
