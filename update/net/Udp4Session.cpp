// The UDP4 session (Udp4pack): child life cycle over the UDP4 service
// binding, token events, configuration towards the DNS server, routes, and
// the transmit and receive waits.
#include "engine/rtl/Rtl.h"
#include "update/net/NetClients.h"

namespace {

// Runs one UDP4 child from creation to destruction and exchanges single datagrams with the DNS
// server through it. The calls build on each other: open the child, create the token events,
// configure, add routes, then transmit and receive, and close at the end. The UDP4_PACK carries
// the state between them: the child handle, the protocol pointer, the two tokens and the flags
// that the waits look at. Both waits poll the driver until the token completes or the shared
// UdpTimeoutFlag is raised by a timer.
EFI_STATUS AddUdpRoute(VOID *Protocol, EFI_IP4_ROUTE_TABLE *Route) {
  EFI_UDP4_PROTOCOL *Udp4 = (EFI_UDP4_PROTOCOL *)Protocol;
  // FALSE is the delete argument of Routes, so this call adds the route.
  return Udp4->Routes(Udp4, FALSE, &Route->SubnetAddress, &Route->SubnetMask, &Route->GatewayAddress);
}

}  // namespace

// HandleProtocol of the UDP4 service binding on the pack's device handle,
// CreateChild, and the child's UDP4 opened BY_DRIVER with the child as the
// controller.
EFI_STATUS Udp4OpenChild(UDP4_PACK *Pack, EFI_HANDLE Agent) {
  EFI_STATUS Status =
      gBS->HandleProtocol(Pack->DeviceHandle, &gEfiUdp4ServiceBindingProtocolGuid, (VOID **)&Pack->Udp4Sb);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Locate Udp4 Binding Protocol Fail\n");
    return Status;
  }
  // A NULL handle asks CreateChild for a new handle; any other value would make it install UDP4 on
  // that existing handle.
  Pack->UdpInstanceHandle = NULL;
  Status = Pack->Udp4Sb->CreateChild(Pack->Udp4Sb, &Pack->UdpInstanceHandle);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Create Udp Instance Fail\n");
    return Status;
  }
  Status = gBS->OpenProtocol(Pack->UdpInstanceHandle, &gEfiUdp4ProtocolGuid, (VOID **)&Pack->Udp4, Agent,
                             Pack->UdpInstanceHandle, EFI_OPEN_PROTOCOL_BY_DRIVER);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Open Udp Protocol Fail Status = %r\n", Status);
    // A child that could not be opened is destroyed at once. The cleared handle then makes
    // Udp4CloseChild return success without touching it.
    Pack->Udp4Sb->DestroyChild(Pack->Udp4Sb, Pack->UdpInstanceHandle);
    Pack->UdpInstanceHandle = NULL;
    Pack->Udp4 = NULL;
  }
  return Status;
}

// Gives both tokens their completion events, or neither. The callbacks run at TPL_CALLBACK, so the
// waits in DNSTransmit and UDPReceive must run below that level, or the completion could not be
// delivered while they poll.
EFI_STATUS Udp4InitializeInstanceData(UDP4_PACK *Pack) {
  EFI_STATUS Status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Pack->TransmitCallback, Pack,
                                       &Pack->TransmitToken.Event);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "CreateEvent TransmitCallback error, Status = %r\n", Status);
  } else {
    Status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Pack->ReceiveCallback, Pack,
                              &Pack->ReceiveToken.Event);
    if (EFI_ERROR(Status)) {
      DebugPrint(DEBUG_ERROR, "CreateEvent ReceiveCallback error, Status = %r\n", Status);
    }
  }
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "InitializeInstanceData() error, close events\n");
    NetCloseEvent(&Pack->TransmitToken.Event);
    NetCloseEvent(&Pack->ReceiveToken.Event);
    return Status;
  }
  Pack->ReceiveToken.Status = EFI_NOT_READY;
  return EFI_SUCCESS;
}

// Allocates the configuration record once per session and refills it from zero on each call, so a
// second call keeps nothing of the first. The child must already be open, as Configure goes
// through Pack->Udp4.
EFI_STATUS ConfigureUdp4Instance(DNS_SESSION *Session) {
  UDP4_PACK *Pack = Session->Udp4pack;
  if (Session->Udp4CfgData == NULL) {
    Session->Udp4CfgData = (EFI_UDP4_CONFIG_DATA *)DxeAllocateZeroPool(sizeof(EFI_UDP4_CONFIG_DATA));
    if (Session->Udp4CfgData == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  EFI_UDP4_CONFIG_DATA *Config = Session->Udp4CfgData;
  ZeroMem(Config, sizeof *Config);
  Config->AcceptBroadcast = TRUE;
  Config->AllowDuplicatePort = TRUE;
  Config->TimeToLive = 64;
  Config->StationAddress = Pack->StationAddress;
  Config->SubnetMask = Pack->SubnetMask;
  Config->StationPort = 0;  // the driver picks one at random
  // A remote address connects the instance to that peer: datagrams go there by default and those
  // from other hosts are not delivered.
  Config->RemoteAddress = Pack->RemoteAddress;
  Config->RemotePort = Pack->RemotePort;
  if (Pack->Udp4SessionData == NULL) {
    DebugPrint(DEBUG_ERROR, "KOVO NetHTTPFun warning:Udp4SessionData=NULL!!\n");
  } else {
    Pack->Udp4SessionData->SourceAddress = Pack->StationAddress;
    Pack->Udp4SessionData->DestinationAddress = Pack->RemoteAddress;
    Pack->Udp4SessionData->DestinationPort = Pack->RemotePort;
  }
  EFI_STATUS Status = Pack->Udp4->Configure(Pack->Udp4, Config);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "UDP Configure Fail\n");
  }
  return Status;
}

// Call it after ConfigureUdp4Instance: Routes is refused on an instance that has not been
// configured.
EFI_STATUS DNSAddRoutes(UDP4_PACK *Pack, EFI_IP4_IPCONFIG_DATA *Routes) {
  return NetAddRoutes(Routes, AddUdpRoute, Pack->Udp4, "Udp Add Route Fail, Status = %r\n");
}

EFI_STATUS DNSTransmit(UDP4_PACK *Pack, const UINT8 *Data, UINTN Length) {
  NetDebugHex(Data, Length);
  // Without session data the datagram goes to the remote address and port given to Configure.
  Pack->TxData.UdpSessionData = NULL;
  Pack->TxData.GatewayAddress = NULL;
  Pack->TxData.DataLength = (UINT32)Length;
  Pack->TxData.FragmentCount = 1;
  Pack->TxData.FragmentTable[0].FragmentLength = (UINT32)Length;
  // The token points at the caller's bytes, so Data must stay valid until the send has completed
  // or been cancelled.
  Pack->TxData.FragmentTable[0].FragmentBuffer = (VOID *)Data;
  Pack->TransmitToken.Packet.TxData = &Pack->TxData;
  Pack->TransmitToken.Status = EFI_NOT_READY;
  Pack->TxFlag = 0;
  EFI_STATUS Status = Pack->Udp4->Transmit(Pack->Udp4, &Pack->TransmitToken);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_EVENT Timer = NULL;
  Status = NetTimerStart(&Timer, &UdpTimeoutFlag, kUdpTimeout);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Create Time Event fail = %r\n", Status);
    return Status;
  }
  while (Pack->TransmitToken.Status == EFI_NOT_READY) {
    if (UdpTimeoutFlag) {
      UdpTimeoutFlag = 0;
      Status = EFI_TIMEOUT;
      // The datagram never left: take the token back before it is reused.
      Pack->Udp4->Cancel(Pack->Udp4, &Pack->TransmitToken);
      break;
    }
    Pack->Udp4->Poll(Pack->Udp4);
  }
  NetTimerStop(&Timer);
  // A completed send reports the driver's own token status, so an error found after Transmit
  // accepted the datagram still reaches the caller.
  if (Pack->TxFlag && Status != EFI_TIMEOUT) {
    Pack->TxFlag = 0;
    return Pack->TransmitToken.Status;
  }
  Pack->TxFlag = 0;
  return Status;
}

// Success means that the wait ended before the time-out; the outcome of the receive itself is in
// ReceiveToken. UdpTimeoutFlag is shared with DNSTransmit, so the two waits must not overlap.
EFI_STATUS UDPReceive(UDP4_PACK *Pack) {
  Pack->ReceiveToken.Status = EFI_NOT_READY;
  Pack->ReceiveToken.Packet.RxData = NULL;
  Pack->RxFlag = 0;
  EFI_STATUS Status = Pack->Udp4->Receive(Pack->Udp4, &Pack->ReceiveToken);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "DNSReceive failed: %r\n", Status);
    return Status;
  }
  EFI_EVENT Timer = NULL;
  Status = NetTimerStart(&Timer, &UdpTimeoutFlag, kUdpTimeout);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Create Time Event fail = %r\n", Status);
    Pack->Udp4->Cancel(Pack->Udp4, &Pack->ReceiveToken);
    Pack->RxFlag = 0;
    return Status;
  }
  while (!Pack->RxFlag && Pack->ReceiveToken.Status == EFI_NOT_READY) {
    if (UdpTimeoutFlag) {
      UdpTimeoutFlag = 0;
      Status = EFI_TIMEOUT;
      break;
    }
    Pack->Udp4->Poll(Pack->Udp4);
  }
  NetTimerStop(&Timer);
  if (Status == EFI_TIMEOUT) {
    // A receive left pending would make the next query's Receive fail or
    // hand it a stale reply.
    Pack->Udp4->Cancel(Pack->Udp4, &Pack->ReceiveToken);
    Pack->RxFlag = 0;
  }
  return Status;
}

// Agent must be the handle given to Udp4OpenChild, since CloseProtocol looks for that same open.
// The protocol is closed before the child is destroyed, and after a failure the handle is kept so
// that the call can be repeated.
EFI_STATUS Udp4CloseChild(UDP4_PACK *Pack, EFI_HANDLE Agent) {
  if (Pack->UdpInstanceHandle == NULL) {
    return EFI_SUCCESS;
  }
  EFI_STATUS Status = gBS->CloseProtocol(Pack->UdpInstanceHandle, &gEfiUdp4ProtocolGuid, Agent, Pack->UdpInstanceHandle);
  DebugPrint(DEBUG_INFO, "gBS->CloseProtocol(Udp4) = %r\n", Status);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Status = Pack->Udp4Sb->DestroyChild(Pack->Udp4Sb, Pack->UdpInstanceHandle);
  DebugPrint(DEBUG_INFO, "UdpSb->DestroyChild() = %r\n", Status);
  if (!EFI_ERROR(Status)) {
    Pack->UdpInstanceHandle = NULL;
    Pack->Udp4 = NULL;
  }
  return Status;
}
