// The DNS client (kovodns): one type-A query over the UDP4 session to port
// 53 of the DNS server, one reply, the first A record into RemoteIP.
#include "engine/rtl/Rtl.h"
#include "update/net/NetClients.h"

namespace {

DNS_SESSION *mDnsSession = NULL;

// The update server's host name, held as labels and joined at run time (a
// setting of the implementation).
const CHAR8 *const kUpdateServerLabels[3] = {"update", "kovo", "test"};

constexpr UINTN kQuerySize = 128;

VOID EFIAPI UdpTransmitDone(EFI_EVENT Event, VOID *Context) { ((UDP4_PACK *)Context)->TxFlag = 1; }
VOID EFIAPI UdpReceiveDone(EFI_EVENT Event, VOID *Context) { ((UDP4_PACK *)Context)->RxFlag = 1; }

// Steps over a name at *At (labels, ending in a root byte or a 2-byte
// pointer); FALSE when it runs past Length or a label is malformed.
BOOLEAN SkipName(const UINT8 *Reply, UINTN Length, UINTN *At) {
  UINTN Position = *At;
  for (;;) {
    if (Position >= Length) {
      return FALSE;
    }
    UINT8 Byte = Reply[Position];
    if (Byte == 0) {
      *At = Position + 1;
      return TRUE;
    }
    if ((Byte & 0xC0) == 0xC0) {
      if (Position + 2 > Length) {
        return FALSE;
      }
      *At = Position + 2;
      return TRUE;
    }
    if ((Byte & 0xC0) != 0) {
      return FALSE;
    }
    Position += 1 + (UINTN)Byte;
  }
}

// The query and reply exchange shared by both lookups.
EFI_STATUS Resolve(DNS_SESSION *Session, const CHAR8 *HostName) {
  if (Session == NULL || Session->Udp4pack == NULL || Session->Udp4pack->Udp4 == NULL || HostName == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  UDP4_PACK *Pack = Session->Udp4pack;
  Session->TransactionID = (UINT16)NetRandomId();
  DebugPrint(DEBUG_INFO, "DNS_GetIPbyName TransactionID = %X\n", Session->TransactionID);
  UINT8 Query[kQuerySize];
  UINTN Length = 0;
  UINTN QuestionLength = 0;
  EFI_STATUS Status = DnsBuildQuery(Session->TransactionID, HostName, Query, sizeof Query, &Length, &QuestionLength);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "DNS host name refused: %r\n", Status);
    return Status;
  }
  Status = DNSTransmit(Pack, Query, Length);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "DNSTransmit Fail\n");
    return Status;
  }
  Status = UDPReceive(Pack);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "DNS Receive Fail: %r\n", Status);
    return Status;
  }
  // A receive that ended without completing its token is not an answer.
  if (!Pack->RxFlag && Pack->ReceiveToken.Status == EFI_NOT_READY) {
    return EFI_NOT_READY;
  }
  Pack->RxFlag = 0;
  if (EFI_ERROR(Pack->ReceiveToken.Status)) {
    DebugPrint(DEBUG_ERROR, "Fail x\n");
    return Pack->ReceiveToken.Status;
  }
  EFI_UDP4_RECEIVE_DATA *RxData = Pack->ReceiveToken.Packet.RxData;
  if (RxData == NULL) {
    return 1;
  }
  EFI_STATUS Result = 1;
  if (RxData->FragmentCount != 0 && RxData->FragmentTable[0].FragmentBuffer != NULL) {
    UINTN ReplyLength = RxData->FragmentTable[0].FragmentLength;
    if (ReplyLength > RxData->DataLength) {
      ReplyLength = RxData->DataLength;
    }
    const UINT8 *Reply = (const UINT8 *)RxData->FragmentTable[0].FragmentBuffer;
    DebugPrint(DEBUG_INFO, "DNS reply size = %d\n", ReplyLength);
    NetDebugHex(Reply, ReplyLength);
    Result = DnsParseReply(Query, QuestionLength, Reply, ReplyLength);
  }
  if (RxData->RecycleSignal != NULL) {
    gBS->SignalEvent(RxData->RecycleSignal);
  }
  Pack->ReceiveToken.Packet.RxData = NULL;
  return Result;
}

}  // namespace

EFI_STATUS DnsBuildQuery(UINT16 Id, const CHAR8 *HostName, UINT8 *Query, UINTN QuerySize, UINTN *Length,
                         UINTN *QuestionLength) {
  if (HostName == NULL || QuerySize < 17) {
    return EFI_INVALID_PARAMETER;
  }
  ZeroMem(Query, 12);
  Query[0] = (UINT8)(Id >> 8);
  Query[1] = (UINT8)Id;
  Query[2] = 0x01;  // RD
  Query[5] = 1;     // QDCOUNT
  UINTN At = 12;
  const CHAR8 *Label = HostName;
  for (;;) {
    UINTN LabelLength = 0;
    while (Label[LabelLength] != 0 && Label[LabelLength] != '.') {
      LabelLength++;
    }
    // The label, the root byte, QTYPE and QCLASS must still fit.
    if (LabelLength == 0 || LabelLength > 63 || At + 1 + LabelLength + 5 > QuerySize) {
      return EFI_INVALID_PARAMETER;
    }
    Query[At++] = (UINT8)LabelLength;
    CopyMem(&Query[At], Label, LabelLength);
    At += LabelLength;
    if (Label[LabelLength] == 0) {
      break;
    }
    Label += LabelLength + 1;
  }
  *QuestionLength = At - 12;
  Query[At++] = 0;
  Query[At++] = 0;
  Query[At++] = 1;  // QTYPE A
  Query[At++] = 0;
  Query[At++] = 1;  // QCLASS IN
  *Length = At;
  return EFI_SUCCESS;
}

EFI_STATUS DnsParseReply(const UINT8 *Query, UINTN QuestionLength, const UINT8 *Reply, UINTN ReplyLength) {
  if (ReplyLength < 12 || Reply[0] != Query[0] || Reply[1] != Query[1]) {
    DebugPrint(DEBUG_ERROR, "Transaction ID wrong!\n");
    return 1;
  }
  if ((Reply[2] & 0x81) == 0 || (Reply[3] & 0x80) == 0) {
    DebugPrint(DEBUG_ERROR, "Query error: not standard query!\n");
    return 1;
  }
  if (Reply[4] != Query[4] || Reply[5] != Query[5]) {
    DebugPrint(DEBUG_ERROR, "question count wrong!\n");
    return 1;
  }
  UINTN At = 12;
  if (At + QuestionLength + 1 + 4 > ReplyLength || DxeCompareMem(&Reply[At], &Query[At], QuestionLength + 1) != 0) {
    DebugPrint(DEBUG_ERROR, "question query wrong!\n");
    return 1;
  }
  At += QuestionLength + 1;
  if (Reply[At + 1] != 1 && Reply[At + 3] != 1) {
    DebugPrint(DEBUG_ERROR, "Not Type A,Class IN!\n");
    return 1;
  }
  At += 4;
  UINTN Answers = NetGet16(&Reply[6]);
  for (UINTN Index = 0; Index < Answers; Index++) {
    if (!SkipName(Reply, ReplyLength, &At) || At + 10 > ReplyLength) {
      break;
    }
    UINT16 Type = NetGet16(&Reply[At]);
    UINT16 Class = NetGet16(&Reply[At + 2]);
    UINTN DataLength = NetGet16(&Reply[At + 8]);
    DebugPrint(DEBUG_INFO, "AnswerLen = %d\n", DataLength);
    At += 10;
    if (At + DataLength > ReplyLength) {
      break;
    }
    if (Type == 1 && Class == 1 && DataLength == 4) {
      CopyMem(RemoteIP.Addr, &Reply[At], 4);
      DebugPrint(DEBUG_INFO, "RemoteIP = %d.%d.%d.%d\n", RemoteIP.Addr[0], RemoteIP.Addr[1], RemoteIP.Addr[2],
                 RemoteIP.Addr[3]);
      return 0;
    }
    At += DataLength;
  }
  DebugPrint(DEBUG_ERROR, "no IP answer!\n");
  return 1;
}

VOID DnsSessionFree() {
  DNS_SESSION *Session = mDnsSession;
  if (Session == NULL) {
    return;
  }
  mDnsSession = NULL;
  UDP4_PACK *Pack = Session->Udp4pack;
  if (Pack != NULL) {
    if (Pack->Udp4 != NULL) {
      Pack->Udp4->Configure(Pack->Udp4, NULL);
    }
    Udp4CloseChild(Pack, Session->ImageHandle);
    NetCloseEvent(&Pack->TransmitToken.Event);
    NetCloseEvent(&Pack->ReceiveToken.Event);
    DxeFreePool(Pack->Udp4SessionData);
    DxeFreePool(Pack);
  }
  DxeFreePool(Session->Udp4CfgData);
  DxeFreePool(Session);
}

EFI_STATUS EFIAPI DNSInit(KOVO_DNS_PROTOCOL *This, DNS_SESSION **Session, EFI_IPv4_ADDRESS SubnetMask) {
  DebugPrint(DEBUG_INFO, "DNS Init Start\n");
  if (This == NULL || Session == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  DnsSessionFree();
  DNS_SESSION *New = (DNS_SESSION *)DxeAllocateZeroPool(sizeof(DNS_SESSION));
  if (New == NULL) {
    DebugPrint(DEBUG_ERROR, "Allocate memory fail\n");
    return EFI_OUT_OF_RESOURCES;
  }
  UDP4_PACK *Pack = (UDP4_PACK *)DxeAllocateZeroPool(sizeof(UDP4_PACK));
  EFI_UDP4_SESSION_DATA *SessionData = (EFI_UDP4_SESSION_DATA *)DxeAllocateZeroPool(sizeof(EFI_UDP4_SESSION_DATA));
  if (Pack == NULL || SessionData == NULL) {
    DxeFreePool(Pack);
    DxeFreePool(SessionData);
    DxeFreePool(New);
    return EFI_OUT_OF_RESOURCES;
  }
  Pack->Udp4SessionData = SessionData;
  Pack->TransmitCallback = UdpTransmitDone;
  Pack->ReceiveCallback = UdpReceiveDone;
  Pack->RemotePort = kDnsPort;
  Pack->StationAddress = NetStationAddress;
  Pack->SubnetMask = SubnetMask;
  Pack->RemoteAddress = NetDnsServerAddress;
  New->Udp4pack = Pack;
  New->ImageHandle = This->ImageHandle;
  New->Handle = This->Handle;
  mDnsSession = New;
  *Session = New;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DNSConnect(KOVO_DNS_PROTOCOL *This, EFI_HANDLE Device, EFI_IP4_IPCONFIG_DATA *Routes,
                             DNS_SESSION *Session) {
  if (Device == NULL) {
    return EFI_ABORTED;
  }
  if (Session == NULL || Session->Udp4pack == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  UDP4_PACK *Pack = Session->Udp4pack;
  Session->Routes = Routes;
  // A second connect on the session replaces the first one's child.
  if (Pack->Udp4 != NULL) {
    Pack->Udp4->Configure(Pack->Udp4, NULL);
  }
  Udp4CloseChild(Pack, Session->ImageHandle);
  NetCloseEvent(&Pack->TransmitToken.Event);
  NetCloseEvent(&Pack->ReceiveToken.Event);
  Pack->DeviceHandle = Device;
  DebugPrint(DEBUG_INFO, "DNS Connect start\n");
  EFI_STATUS Status = Udp4OpenChild(Pack, Session->ImageHandle);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Open Udp4 Protocol Fail\n");
    return Status;
  }
  Status = Udp4InitializeInstanceData(Pack);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Initialize UDP4 Instance Data Fail\n");
    Udp4CloseChild(Pack, Session->ImageHandle);
    return Status;
  }
  Status = ConfigureUdp4Instance(Session);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Configure UDP4 Instance Fail\n");
    return Status;
  }
  if (Routes != NULL) {
    Status = DNSAddRoutes(Pack, Routes);
    if (EFI_ERROR(Status)) {
      DebugPrint(DEBUG_ERROR, "DNS add route table fail\n");
      return Status;
    }
  }
  EFI_STATUS ModeStatus = Pack->Udp4->GetModeData(Pack->Udp4, Session->Udp4CfgData, NULL, NULL, NULL);
  if (!EFI_ERROR(ModeStatus) && Pack->Udp4SessionData != NULL) {
    Pack->Udp4SessionData->SourcePort = Session->Udp4CfgData->StationPort;
  }
  DebugPrint(DEBUG_INFO, "DNSptr->Udp4CfgData->StationPort=%d\n", Session->Udp4CfgData->StationPort);
  return Status;
}

EFI_STATUS EFIAPI DNS_GetIPbyName(KOVO_DNS_PROTOCOL *This, DNS_SESSION *Session, const CHAR8 *HostName) {
  return Resolve(Session, HostName);
}

EFI_STATUS EFIAPI DNS_GetIdxIPbyName(KOVO_DNS_PROTOCOL *This, DNS_SESSION *Session) {
  CHAR8 HostName[64];
  UINTN At = 0;
  for (UINTN Label = 0; Label < 3; Label++) {
    for (const CHAR8 *Char = kUpdateServerLabels[Label]; *Char != 0 && At < sizeof HostName - 2; Char++) {
      HostName[At++] = *Char;
    }
    if (Label < 2) {
      HostName[At++] = '.';
    }
  }
  HostName[At] = 0;
  return Resolve(Session, HostName);
}
