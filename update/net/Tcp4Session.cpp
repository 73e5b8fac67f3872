// The TCP4 session (Tcp4pack): child life cycle over the TCP4 service
// binding, token events and the receive buffer, configuration towards
// RemoteIP:80, routes and the request transmit.
#include "engine/rtl/Rtl.h"
#include "update/net/NetClients.h"

namespace {

constexpr UINT64 kTransmitWait = 100000000ULL;  // 10 s for a transmit in flight

EFI_STATUS AddTcpRoute(VOID *Protocol, EFI_IP4_ROUTE_TABLE *Route) {
  EFI_TCP4_PROTOCOL *Tcp4 = (EFI_TCP4_PROTOCOL *)Protocol;
  return Tcp4->Routes(Tcp4, FALSE, &Route->SubnetAddress, &Route->SubnetMask, &Route->GatewayAddress);
}

}  // namespace

EFI_STATUS Tcp4OpenChild(TCP4_PACK *Pack, EFI_HANDLE Agent) {
  EFI_STATUS Status =
      gBS->HandleProtocol(Pack->DeviceHandle, &gEfiTcp4ServiceBindingProtocolGuid, (VOID **)&Pack->Tcp4Sb);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Locate Tcp4 Binding Protocol Fail\n");
    return Status;
  }
  Pack->TcpInstanceHandle = NULL;
  Status = Pack->Tcp4Sb->CreateChild(Pack->Tcp4Sb, &Pack->TcpInstanceHandle);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Create Tcp Instance Fail\n");
    return Status;
  }
  Status = gBS->OpenProtocol(Pack->TcpInstanceHandle, &gEfiTcp4ProtocolGuid, (VOID **)&Pack->Tcp4, Agent,
                             Pack->TcpInstanceHandle, EFI_OPEN_PROTOCOL_BY_DRIVER);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Open Tcp Protocol Fail\n");
    Pack->Tcp4Sb->DestroyChild(Pack->Tcp4Sb, Pack->TcpInstanceHandle);
    Pack->TcpInstanceHandle = NULL;
    Pack->Tcp4 = NULL;
  }
  return Status;
}

EFI_STATUS Tcp4InitializeInstanceData(TCP4_PACK *Pack) {
  EFI_STATUS Status = EFI_SUCCESS;
  struct {
    EFI_EVENT *Event;
    EFI_EVENT_NOTIFY Notify;
    const CHAR8 *FailText;
  } const Events[] = {
      {&Pack->ConnectToken.CompletionToken.Event, Pack->ConnectCallback, "CreateEvent ConnectCallback error, Status = %r\n"},
      {&Pack->TransmitToken.CompletionToken.Event, Pack->TransmitCallback, "CreateEvent TransmitCallback error, Status = %r\n"},
      {&Pack->ReceiveToken.CompletionToken.Event, Pack->ReceiveCallback, "CreateEvent ReceiveCallback error, Status = %r\n"},
      {&Pack->CloseToken.CompletionToken.Event, Pack->CloseCallback, "CreateEvent CloseCallback error, Status = %r\n"},
  };
  for (const auto &Entry : Events) {
    Status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Entry.Notify, Pack, Entry.Event);
    if (EFI_ERROR(Status)) {
      DebugPrint(DEBUG_ERROR, Entry.FailText, Status);
      break;
    }
  }
  if (!EFI_ERROR(Status) && Pack->RxBuffer == NULL) {
    Pack->RxBuffer = (UINT8 *)DxeAllocateZeroPool(kTcpReceiveSize + 1);
    if (Pack->RxBuffer == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
    }
  }
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "InitializeInstanceData() error, close events\n");
    Tcp4CloseEvents(Pack);
    DxeFreePool(Pack->RxBuffer);
    Pack->RxBuffer = NULL;
    return Status;
  }
  Pack->TxData.Push = TRUE;
  Pack->TxData.Urgent = FALSE;
  Pack->RxData.UrgentFlag = FALSE;
  Pack->RxData.DataLength = kTcpReceiveSize;
  Pack->RxData.FragmentCount = 1;
  Pack->RxData.FragmentTable[0].FragmentLength = kTcpReceiveSize;
  Pack->RxData.FragmentTable[0].FragmentBuffer = Pack->RxBuffer;
  Pack->ReceiveToken.Packet.RxData = &Pack->RxData;
  Pack->ReceiveToken.CompletionToken.Status = EFI_NOT_READY;
  Pack->CloseToken.AbortOnClose = FALSE;
  return EFI_SUCCESS;
}

VOID Tcp4CloseEvents(TCP4_PACK *Pack) {
  NetCloseEvent(&Pack->ConnectToken.CompletionToken.Event);
  NetCloseEvent(&Pack->TransmitToken.CompletionToken.Event);
  NetCloseEvent(&Pack->ReceiveToken.CompletionToken.Event);
  NetCloseEvent(&Pack->CloseToken.CompletionToken.Event);
}

EFI_STATUS ConfigureTcp4Instance(HTTP_SESSION *Session) {
  TCP4_PACK *Pack = Session->Tcp4pack;
  if (Session->Tcp4CfgData == NULL) {
    Session->Tcp4CfgData =
        (EFI_TCP4_CONFIG_DATA *)DxeAllocateZeroPool(sizeof(EFI_TCP4_CONFIG_DATA) + sizeof(EFI_TCP4_OPTION));
    if (Session->Tcp4CfgData == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  EFI_TCP4_CONFIG_DATA *Config = Session->Tcp4CfgData;
  EFI_TCP4_OPTION *Option = (EFI_TCP4_OPTION *)(Config + 1);
  ZeroMem(Config, sizeof *Config + sizeof *Option);
  Config->TypeOfService = 0;
  Config->TimeToLive = 128;
  Config->AccessPoint.UseDefaultAddress = FALSE;
  Config->AccessPoint.StationAddress = Pack->StationAddress;
  Config->AccessPoint.SubnetMask = Pack->SubnetMask;
  Config->AccessPoint.StationPort = 0;
  Config->AccessPoint.RemoteAddress = RemoteIP;
  Config->AccessPoint.RemotePort = Pack->RemotePort;
  Config->AccessPoint.ActiveFlag = TRUE;
  Option->ReceiveBufferSize = 0xFFFF;
  Option->SendBufferSize = 0xFFFF;
  Option->MaxSynBackLog = 5;
  Option->ConnectionTimeout = 15;
  Option->DataRetries = 12;
  Option->FinTimeout = 2;
  Option->TimeWaitTimeout = 1;
  Option->KeepAliveProbes = 6;
  Option->KeepAliveTime = 7200;
  Option->KeepAliveInterval = 30;
  Option->EnableNagle = TRUE;
  Config->ControlOption = Option;
  EFI_STATUS Status = Pack->Tcp4->Configure(Pack->Tcp4, Config);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "TCP Configure Fail\n");
  }
  return Status;
}

EFI_STATUS HTTPAddRoutes(TCP4_PACK *Pack, EFI_IP4_IPCONFIG_DATA *Routes) {
  return NetAddRoutes(Routes, AddTcpRoute, Pack->Tcp4, "TCP Add Route Fail, Status = %r\n");
}

EFI_STATUS HttpTransmit(TCP4_PACK *Pack, const CHAR8 *Text) {
  // The token may still carry an earlier request: let that one finish first.
  if (Pack->TransmitToken.CompletionToken.Status == EFI_NOT_READY && !Pack->TxFlag &&
      Pack->TransmitToken.Packet.TxData != NULL) {
    volatile UINT8 Expired = 0;
    EFI_EVENT Timer = NULL;
    EFI_STATUS Status = NetTimerStart(&Timer, &Expired, kTransmitWait);
    if (EFI_ERROR(Status)) {
      return Status;
    }
    while (!Pack->TxFlag && !Expired) {
      Pack->Tcp4->Poll(Pack->Tcp4);
    }
    NetTimerStop(&Timer);
    if (!Pack->TxFlag) {
      DebugPrint(DEBUG_ERROR, "HttpTransmit: earlier transmit still pending\n");
      return EFI_TIMEOUT;
    }
  }
  Pack->TxFlag = 0;
  UINT32 Length = (UINT32)AsciiStrLen(Text);
  Pack->TxData.Push = TRUE;
  Pack->TxData.Urgent = FALSE;
  Pack->TxData.DataLength = Length;
  Pack->TxData.FragmentCount = 1;
  Pack->TxData.FragmentTable[0].FragmentLength = Length;
  Pack->TxData.FragmentTable[0].FragmentBuffer = (VOID *)Text;
  Pack->TransmitToken.Packet.TxData = &Pack->TxData;
  Pack->TransmitToken.CompletionToken.Status = EFI_NOT_READY;
  EFI_STATUS Status = Pack->Tcp4->Transmit(Pack->Tcp4, &Pack->TransmitToken);
  DebugPrint(DEBUG_INFO, "HttpTransmit Status = %r\n", Status);
  if (EFI_ERROR(Status)) {
    Pack->TransmitToken.CompletionToken.Status = Status;
    return Status;
  }
  if (!Pack->TxFlag) {
    return Status;
  }
  Pack->TxFlag = 0;
  return Pack->TransmitToken.CompletionToken.Status;
}

EFI_STATUS Tcp4CloseChild(TCP4_PACK *Pack, EFI_HANDLE Agent) {
  if (Pack->TcpInstanceHandle == NULL) {
    return EFI_SUCCESS;
  }
  EFI_STATUS Status = gBS->CloseProtocol(Pack->TcpInstanceHandle, &gEfiTcp4ProtocolGuid, Agent, Pack->TcpInstanceHandle);
  DebugPrint(DEBUG_INFO, "gBS->CloseProtocol(Tcp4) = %r\n", Status);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Status = Pack->Tcp4Sb->DestroyChild(Pack->Tcp4Sb, Pack->TcpInstanceHandle);
  DebugPrint(DEBUG_INFO, "TcpSb->DestroyChild() = %r\n", Status);
  if (!EFI_ERROR(Status)) {
    Pack->TcpInstanceHandle = NULL;
    Pack->Tcp4 = NULL;
  }
  return Status;
}
