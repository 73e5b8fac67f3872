// PPPoE (RFC 2516): the session record over a managed-network child,
// discovery (PADI, PADO, PADR, PADS) with its 0.5 s retransmission timer,
// the receive notification, the checks of session frames before they reach
// PPP, the transmit of every frame and the PADT.
#include "engine/rtl/Rtl.h"
#include "hw/HardwareAccess.h"
#include "update/net/Pppoe.h"

const CHAR8 kPppoeDefaultServiceName[] = "";

namespace {

PPPOE_SESSION *mSession = NULL;

const UINT8 kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

BOOLEAN IsBroadcast(const UINT8 *Mac) { return DxeCompareMem(Mac, kBroadcast, 6) == 0; }

// The frame a transmit owns until its completion.
struct PPPOE_TRANSMIT {
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN Token;
  EFI_MANAGED_NETWORK_TRANSMIT_DATA TxData;
  UINT8 *Frame;
  UINTN Length;
};

VOID TransmitFree(PPPOE_TRANSMIT *Transmit) {
  NetWipe(Transmit->Frame, Transmit->Length);
  DxeFreePool(Transmit->Frame);
  NetCloseEvent(&Transmit->Token.Event);
  DxeFreePool(Transmit);
}

VOID EFIAPI TransmitDone(EFI_EVENT Event, VOID *Context) { TransmitFree((PPPOE_TRANSMIT *)Context); }

// Writes the 20-byte header of a frame.
VOID PutHeader(UINT8 *Frame, const UINT8 *To, const UINT8 *From, UINT16 Type, UINT8 Code, const UINT8 *SessionId,
               UINT16 PayloadLength) {
  CopyMem(Frame, To, 6);
  CopyMem(Frame + 6, From, 6);
  NetPut16(Frame + 12, Type);
  Frame[14] = kPppoeVersionType;
  Frame[15] = Code;
  Frame[16] = SessionId == NULL ? 0 : SessionId[0];
  Frame[17] = SessionId == NULL ? 0 : SessionId[1];
  NetPut16(Frame + 18, PayloadLength);
}

// Adds a tag to a discovery frame of Capacity bytes; EFI_ABORTED when the
// payload would pass kPppoeMaxPayload or the frame.
EFI_STATUS AddTag(UINT8 *Frame, UINTN Capacity, UINTN *Payload, UINT16 Type, const VOID *Value, UINTN Length) {
  if (*Payload + 4 + Length > kPppoeMaxPayload || kPppoeHeaderSize + *Payload + 4 + Length > Capacity) {
    return EFI_ABORTED;
  }
  UINT8 *At = Frame + kPppoeHeaderSize + *Payload;
  NetPut16(At, Type);
  NetPut16(At + 2, (UINT16)Length);
  if (Length != 0) {
    CopyMem(At + 4, Value, Length);
  }
  *Payload += 4 + Length;
  return EFI_SUCCESS;
}

// PADI or PADR, in a frame sized for its tags (a concentrator's cookie
// decides how long a PADR is).
EFI_STATUS SendDiscovery(PPPOE_SESSION *Service, UINT8 Code) {
  PPPOE_CONFIG *Config = Service->Config;
  PPPOE_ADDRESS *Address = Service->PPPOEAddress;
  BOOLEAN Padr = Code == kPppoePadr;
  UINTN Capacity = kPppoeHeaderSize + 4 + Config->ServiceNameLength + 4 + sizeof Service->PPPOEHostUniq +
                   (Padr && Config->ACCookie != NULL ? 4 + Config->ACCookieLength : 0);
  UINT8 *Frame = (UINT8 *)DxeAllocateZeroPool(Capacity);
  if (Frame == NULL) {
    DebugPrint(DEBUG_ERROR, "EFI OUT OF RESOURCES\n");
    return EFI_OUT_OF_RESOURCES;
  }
  // The PADR names the service too (RFC 2516 asks for exactly one
  // Service-Name tag, empty for any service).
  Service->PPPOEHostUniq++;
  UINTN Payload = 0;
  EFI_STATUS Status = AddTag(Frame, Capacity, &Payload, kPppoeTagServiceName, Config->ServiceName,
                             Config->ServiceNameLength);
  if (!EFI_ERROR(Status)) {
    Status = AddTag(Frame, Capacity, &Payload, kPppoeTagHostUniq, &Service->PPPOEHostUniq,
                    sizeof Service->PPPOEHostUniq);
  }
  if (!EFI_ERROR(Status) && Padr && Config->ACCookie != NULL) {
    Status = AddTag(Frame, Capacity, &Payload, kPppoeTagAcCookie, Config->ACCookie, Config->ACCookieLength);
  }
  if (EFI_ERROR(Status)) {
    DxeFreePool(Frame);
    return Status;
  }
  PutHeader(Frame, Padr ? Address->ServerMac : kBroadcast, Address->ClientMac, kPppoeDiscoveryType, Code, NULL,
            (UINT16)Payload);
  return PPPOE_Send_Frame(Service, Frame, kPppoeHeaderSize + Payload);
}

VOID SendPadt(PPPOE_SESSION *Service) {
  UINT8 *Frame = (UINT8 *)DxeAllocateZeroPool(kPppoeHeaderSize);
  if (Frame == NULL) {
    DebugPrint(DEBUG_ERROR, "EFI OUT OF RESOURCES\n");
    return;
  }
  PPPOE_ADDRESS *Address = Service->PPPOEAddress;
  PutHeader(Frame, Address->ServerMac, Address->ClientMac, kPppoeDiscoveryType, kPppoePadt, Address->SessionId, 0);
  PPPOE_Send_Frame(Service, Frame, kPppoeHeaderSize);
}

// A copy of Length bytes in *Copy (the previous one freed).
EFI_STATUS KeepCopy(UINT8 **Copy, UINT32 *CopyLength, const UINT8 *Value, UINTN Length) {
  UINT8 *New = (UINT8 *)DxeAllocatePool(Length == 0 ? 1 : Length);
  if (New == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(New, Value, Length);
  DxeFreePool(*Copy);
  *Copy = New;
  *CopyLength = (UINT32)Length;
  return EFI_SUCCESS;
}

BOOLEAN SameBytes(const UINT8 *A, UINTN ALength, const UINT8 *B, UINTN BLength) {
  return ALength == BLength && (ALength == 0 || DxeCompareMem(A, B, ALength) == 0);
}

// What a PADO or PADS carries (pointers into the frame copy).
struct DISCOVERY_TAGS {
  const UINT8 *ServiceName;
  UINTN ServiceNameLength;
  UINTN ServiceNames;
  BOOLEAN ServiceMatch;
  const UINT8 *AcName;
  UINTN AcNameLength;
  const UINT8 *Cookie;
  UINTN CookieLength;
  BOOLEAN HaveHostUniq;
  BOOLEAN HostUniqLengthBad;
  UINT8 HostUniq[4];
  const CHAR8 *Error;
};

// Walks the tags of a checked frame (the walk was validated before).
VOID ReadTags(const PPPOE_SESSION *Service, const UINT8 *Frame, DISCOVERY_TAGS *Tags) {
  ZeroMem(Tags, sizeof *Tags);
  const PPPOE_CONFIG *Config = Service->Config;
  UINTN Payload = NetGet16(Frame + 18);
  for (UINTN At = 0; At + 4 <= Payload;) {
    const UINT8 *Tag = Frame + kPppoeHeaderSize + At;
    UINT16 Type = NetGet16(Tag);
    UINTN Length = NetGet16(Tag + 2);
    if (Type == kPppoeTagEnd && Length == 0) {
      break;
    }
    const UINT8 *Value = Tag + 4;
    switch (Type) {
      case kPppoeTagServiceName:
        Tags->ServiceNames++;
        Tags->ServiceName = Value;
        Tags->ServiceNameLength = Length;
        // Asking for no name in particular takes any service offered
        // (concentrators list their own names, not always the empty one).
        if (Config->ServiceNameLength == 0 ||
            SameBytes(Value, Length, Config->ServiceName, Config->ServiceNameLength)) {
          Tags->ServiceMatch = TRUE;
        }
        break;
      case kPppoeTagAcName:
        Tags->AcName = Value;
        Tags->AcNameLength = Length;
        break;
      case kPppoeTagAcCookie:
        Tags->Cookie = Value;
        Tags->CookieLength = Length;
        break;
      case kPppoeTagHostUniq:
        if (Length != 4) {
          Tags->HostUniqLengthBad = TRUE;
          DebugPrint(DEBUG_ERROR, "Host-Uniq tag has wrong length: %x\n", Length);
        } else {
          Tags->HaveHostUniq = TRUE;
          CopyMem(Tags->HostUniq, Value, 4);
        }
        break;
      case kPppoeTagServiceNameError:
        Tags->Error = "Service-Name-Error";
        break;
      case kPppoeTagAcSystemError:
        Tags->Error = "AC-System-Error";
        break;
      case kPppoeTagGenericError:
        Tags->Error = "Generic-Error";
        break;
      default:
        break;
    }
    At += 4 + Length;
  }
}

// The whole Host-Uniq is compared with the value of the last PADI or PADR:
// an answer to another client (or an earlier request) is not taken.
BOOLEAN HostUniqMatches(const PPPOE_SESSION *Service, const DISCOVERY_TAGS *Tags) {
  return DxeCompareMem(Tags->HostUniq, &Service->PPPOEHostUniq, 4) == 0;
}

VOID HandlePado(PPPOE_SESSION *Service, const UINT8 *Frame) {
  DISCOVERY_TAGS Tags;
  ReadTags(Service, Frame, &Tags);
  PPPOE_CONFIG *Config = Service->Config;
  if (Tags.HostUniqLengthBad) {
    return;
  }
  if (!Tags.HaveHostUniq) {
    DebugPrint(DEBUG_ERROR, "HaveHostUniq = 0\n");
    return;
  }
  if (Tags.AcName == NULL) {
    DebugPrint(DEBUG_ERROR, "ACName == NULL\n");
    return;
  }
  if (Tags.Error != NULL) {
    DebugPrint(DEBUG_ERROR, "ERROR Type\n");
    return;
  }
  if (!HostUniqMatches(Service, &Tags)) {
    DebugPrint(DEBUG_ERROR, "PADO of another Host-Uniq\n");
    return;
  }
  if (!Tags.ServiceMatch) {
    DebugPrint(DEBUG_ERROR, "PADO without the Service-Name asked for\n");
    return;
  }
  // The PADR must hold the cookie: an offer whose cookie does not fit is
  // refused here, and the PADIs go on.
  if (Tags.Cookie != NULL &&
      4 + Config->ServiceNameLength + 4 + sizeof Service->PPPOEHostUniq + 4 + Tags.CookieLength > kPppoeMaxPayload) {
    DebugPrint(DEBUG_ERROR, "AC Cookie too long: %d\n", Tags.CookieLength);
    return;
  }
  if (Config->ACName != NULL) {
    if (!SameBytes(Tags.AcName, Tags.AcNameLength, Config->ACName, Config->ACNameLength)) {
      DebugPrint(DEBUG_ERROR, "AC Name different with earlier record\n");
      return;
    }
  }
  if (Config->ACCookie != NULL && Tags.Cookie != NULL) {
    if (!SameBytes(Tags.Cookie, Tags.CookieLength, Config->ACCookie, Config->ACCookieLength)) {
      DebugPrint(DEBUG_ERROR, "AC Cookie different with earlier record\n");
      return;
    }
  }
  if (Config->ACName == NULL &&
      EFI_ERROR(KeepCopy(&Config->ACName, &Config->ACNameLength, Tags.AcName, Tags.AcNameLength))) {
    DebugPrint(DEBUG_ERROR, "EFI OUT OF RESOURCES\n");
    return;
  }
  if (Config->ACCookie == NULL && Tags.Cookie != NULL &&
      EFI_ERROR(KeepCopy(&Config->ACCookie, &Config->ACCookieLength, Tags.Cookie, Tags.CookieLength))) {
    DebugPrint(DEBUG_ERROR, "EFI OUT OF RESOURCES\n");
    return;
  }
  CopyMem(Service->PPPOEAddress->ServerMac, Frame + 6, 6);
  Service->PPPOEState = PPPOE_PADR_SENT;
  Config->RetryCounter = 0;
  SendDiscovery(Service, kPppoePadr);
}

VOID HandlePads(PPPOE_SESSION *Service, const UINT8 *Frame) {
  DISCOVERY_TAGS Tags;
  ReadTags(Service, Frame, &Tags);
  PPPOE_CONFIG *Config = Service->Config;
  PPPOE_ADDRESS *Address = Service->PPPOEAddress;
  if (Tags.ServiceNames > 1) {
    DebugPrint(DEBUG_ERROR, "more than one service name received\n");
  }
  UINT16 SessionId = NetGet16(Frame + 16);
  if (!Tags.HaveHostUniq || Tags.ServiceNames == 0 || (Tags.Error != NULL && SessionId != 0)) {
    return;
  }
  if (!HostUniqMatches(Service, &Tags)) {
    DebugPrint(DEBUG_ERROR, "wrong Host-Uniq: 0x%x\n", Tags.HostUniq[0]);
    return;
  }
  // Only the concentrator the PADR went to confirms it.
  if (DxeCompareMem(Frame + 6, Address->ServerMac, 6) != 0) {
    DebugPrint(DEBUG_ERROR, "Packet not from expected server\n");
    return;
  }
  // A PADS with an error tag or session id 0 refuses the session.
  if (Tags.Error != NULL || SessionId == 0) {
    DebugPrint(DEBUG_ERROR, "ErrorType: %a\n", Tags.Error != NULL ? Tags.Error : "session id 0");
    PppoeFail(Service, PPPOE_FAIL_DISCOVERY);
    PPPOETerminate(Service);
    return;
  }
  Address->SessionId[0] = Frame[16];
  Address->SessionId[1] = Frame[17];
  if (Config->ServiceNameLength != 0 &&
      !SameBytes(Tags.ServiceName, Tags.ServiceNameLength, Config->ServiceName, Config->ServiceNameLength)) {
    SendPadt(Service);
    PppoeFail(Service, PPPOE_FAIL_DISCOVERY);
    PPPOETerminate(Service);
    return;
  }
  Config->RetryCounter = 0;
  Service->PPPOEState = PPPOE_SESSION_STAGE;
  Service->Ppp->Open = 1;
  Service->Ppp->Phase = PPP_PHASE_LCP;
  // The session stage takes every type: its frames, and the PADT that
  // can end it (the receive hands on only these two).
  Service->MnpConfig.ProtocolTypeFilter = 0;
  EFI_STATUS Status = Service->Mnp->Configure(Service->Mnp, &Service->MnpConfig);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Mnp Configuration Data Fail = %r\n", Status);
  }
  PppLcp(Service->Ppp)->LCPCurrentState = PPP_REQ_SENT;
}

// Checks the header of a received frame: its length, version and type, and
// a payload length that fits.
BOOLEAN HeaderValid(PPPOE_SESSION *Service, const UINT8 *Frame, UINTN Length) {
  if (Frame[14] != kPppoeVersionType) {
    DebugPrint(DEBUG_ERROR, "Wrong Type: 0x%x\n", Frame[14]);
    DebugPrint(DEBUG_ERROR, "Packet is Invalid\n");
    return FALSE;
  }
  UINTN Payload = NetGet16(Frame + 18);
  if (Payload > Length - kPppoeHeaderSize) {
    DebugPrint(DEBUG_ERROR, "Wrong Length: %d\n", Payload);
    DebugPrint(DEBUG_ERROR, "Packet is Invalid\n");
    return FALSE;
  }
  return TRUE;
}

BOOLEAN TagsValid(const UINT8 *Frame) {
  UINTN Payload = NetGet16(Frame + 18);
  UINTN At = 0;
  while (At < Payload) {
    if (At + 4 > Payload) {
      return FALSE;
    }
    const UINT8 *Tag = Frame + kPppoeHeaderSize + At;
    UINTN Length = NetGet16(Tag + 2);
    if (NetGet16(Tag) == kPppoeTagEnd && Length == 0) {
      return TRUE;
    }
    if (At + 4 + Length > Payload) {
      return FALSE;
    }
    At += 4 + Length;
  }
  return TRUE;
}

VOID Drop(PPPOE_SESSION *Service) { Service->DroppedFrames++; }

VOID EFIAPI PppoeTimer(EFI_EVENT Event, VOID *Context) {
  PPPOE_SESSION *Service = (PPPOE_SESSION *)Context;
  PPPOE_CONFIG *Config = Service->Config;
  switch (Service->PPPOEState) {
    case PPPOE_PADI_SENT:
    case PPPOE_PADR_SENT: {
      BOOLEAN Padi = Service->PPPOEState == PPPOE_PADI_SENT;
      if (Config->RetryCounter < kPppoeMaxRetries) {
        Config->RetryCounter++;
        SendDiscovery(Service, Padi ? kPppoePadi : kPppoePadr);
      } else {
        DebugPrint(DEBUG_ERROR, Padi ? "PPPOE Debug Message:PADI retries exceeded\n"
                                     : "PPPOE Debug Message:PADR retries exceeded\n");
        PppoeFail(Service, PPPOE_FAIL_DISCOVERY);
        PPPOETerminate(Service);
      }
      break;
    }
    case PPPOE_SESSION_STAGE: {
      LcpTimerTick(Service->Ppp);
      IpcpTimerTick(Service->Ppp);
      UINT16 Lcp = PppLcp(Service->Ppp)->LCPCurrentState;
      if (Lcp == PPP_STARTING || Lcp == PPP_CLOSED || Lcp == PPP_STOPPED) {
        PppoeFail(Service, PPPOE_FAIL_LCP);
      }
      UINT8 Ipcp = PppIpcp(Service->Ppp)->IPCPCurrentState;
      if (Ipcp == PPP_STARTING || Ipcp == PPP_CLOSED || Ipcp == PPP_STOPPED) {
        PppoeFail(Service, PPPOE_FAIL_IPCP);
      }
      break;
    }
    default:
      DebugPrint(DEBUG_INFO, "PPPOE Debug Message:strange state %d\n", Service->PPPOEState);
      break;
  }
}

VOID EFIAPI ReceiveNotify(EFI_EVENT Event, VOID *Context) {
  PPPOE_RECEIVE_CONTEXT *Receive = (PPPOE_RECEIVE_CONTEXT *)Context;
  PPPOE_SESSION *Service = Receive->Service;
  EFI_MANAGED_NETWORK_RECEIVE_DATA *Data = Receive->Token.Packet.RxData;
  if (EFI_ERROR(Receive->Token.Status) || Data == NULL) {
    DebugPrint(DEBUG_ERROR, "Mnp error, Status=%r.\n", Receive->Token.Status);
    return;
  }
  if (Data->DestinationAddress == NULL || Data->SourceAddress == NULL || Data->PacketData == NULL ||
      Data->AddressLength != 6 || Data->DataLength > kPppoeMaxFrame - 14) {
    Drop(Service);
  } else {
    UINT8 *Frame = Receive->Frame;
    CopyMem(Frame, Data->DestinationAddress, 6);
    CopyMem(Frame + 6, Data->SourceAddress, 6);
    NetPut16(Frame + 12, Data->ProtocolType);
    CopyMem(Frame + 14, Data->PacketData, Data->DataLength);
    UINTN Length = 14 + Data->DataLength;
    if (Data->ProtocolType == kPppoeDiscoveryType) {
      PppoeDiscoveryHandler(Service, Frame, Length);
    } else if (Data->ProtocolType == kPppoeSessionType) {
      Receive->Handler(Service, Frame, Length);
    }
  }
  gBS->SignalEvent(Data->RecycleEvent);
  Receive->Token.Packet.RxData = NULL;
  EFI_STATUS Status = Service->Mnp->Receive(Service->Mnp, &Receive->Token);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Mnp Receive = %r\n", Status);
  }
}

// Undoes PPPOEInit's steps (each only when it was made).
VOID ReleaseService(PPPOE_SESSION *Service) {
  NetCloseEvent(&Service->Timer);
  if (Service->Receive != NULL) {
    if (Service->Mnp != NULL) {
      Service->Mnp->Cancel(Service->Mnp, &Service->Receive->Token);
    }
    NetCloseEvent(&Service->Receive->Token.Event);
    DxeFreePool(Service->Receive);
    Service->Receive = NULL;
  }
  if (Service->Mnp != NULL) {
    Service->Mnp->Configure(Service->Mnp, NULL);
    gBS->CloseProtocol(Service->MnpChild, &gEfiManagedNetworkProtocolGuid, Service->ImageHandle, Service->MnpChild);
  }
  if (Service->MnpChild != NULL) {
    Service->MnpSb->DestroyChild(Service->MnpSb, Service->MnpChild);
  }
  if (Service->Ip4 != NULL) {
    gBS->CloseProtocol(Service->Ip4Child, &gEfiIp4ProtocolGuid, Service->ImageHandle, Service->Ip4Child);
  }
  if (Service->Ip4Child != NULL) {
    Service->Ip4Sb->DestroyChild(Service->Ip4Sb, Service->Ip4Child);
  }
  if (Service->Ppp != NULL) {
    PppFree(Service->Ppp);
  }
  PPPOE_CONFIG *Config = Service->Config;
  if (Config != NULL) {
    DxeFreePool(Config->ServiceName);
    DxeFreePool(Config->ACName);
    DxeFreePool(Config->ACCookie);
    Config->ServiceName = Config->ACName = Config->ACCookie = NULL;
    Config->ServiceNameLength = Config->ACNameLength = Config->ACCookieLength = 0;
  }
  DxeFreePool(Service->PPPOEAddress);
  DxeFreePool(Service);
}

// A child of the service binding on Controller, opened by driver.
EFI_STATUS OpenChild(EFI_HANDLE Controller, EFI_HANDLE Agent, const EFI_GUID *Binding, const EFI_GUID *Protocol,
                     const CHAR8 *const Texts[3], EFI_SERVICE_BINDING_PROTOCOL **Sb, EFI_HANDLE *Child,
                     VOID **Interface) {
  EFI_STATUS Status = gBS->HandleProtocol(Controller, Binding, (VOID **)Sb);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, Texts[0], Status);
    return Status;
  }
  Status = (*Sb)->CreateChild(*Sb, Child);
  if (EFI_ERROR(Status)) {
    *Child = NULL;
    DebugPrint(DEBUG_ERROR, Texts[1], Status);
    return Status;
  }
  Status = gBS->OpenProtocol(*Child, Protocol, Interface, Agent, *Child, EFI_OPEN_PROTOCOL_BY_DRIVER);
  if (EFI_ERROR(Status)) {
    *Interface = NULL;
    DebugPrint(DEBUG_ERROR, Texts[2], Status);
  }
  return Status;
}

// Length of a zero-terminated text within Size bytes; Size when there is
// no terminator.
UINTN BoundedLength(const CHAR8 *Text, UINTN Size) {
  UINTN Length = 0;
  while (Length < Size && Text[Length] != 0) {
    Length++;
  }
  return Length;
}

EFI_STATUS InitService(KOVO_PPPOE_PROTOCOL *This, EFI_HANDLE Controller, PPPOE_SESSION *Service,
                       PPPOE_CONFIG *Config) {
  static const CHAR8 *const kMnpTexts[3] = {"Locate Mnp Service Binding Fail = %r\n", "Create Mnp Child Fail= %r\n",
                                            "Open Mnp Protocol Fail= %r\n"};
  static const CHAR8 *const kIpTexts[3] = {"Locate Ip Service Binding Protocol Fail= %r\n",
                                           "Create Ip Child Handle Fail = %r\n", "Open Ip Protocol Fail= %r\n"};
  Service->ImageHandle = This->ImageHandle;
  EFI_STATUS Status = OpenChild(Controller, Service->ImageHandle, &gEfiManagedNetworkServiceBindingProtocolGuid,
                                &gEfiManagedNetworkProtocolGuid, kMnpTexts, &Service->MnpSb, &Service->MnpChild,
                                (VOID **)&Service->Mnp);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Status = OpenChild(Controller, Service->ImageHandle, &gEfiIp4ServiceBindingProtocolGuid, &gEfiIp4ProtocolGuid,
                     kIpTexts, &Service->Ip4Sb, &Service->Ip4Child, (VOID **)&Service->Ip4);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_MANAGED_NETWORK_CONFIG_DATA *Mnp = &Service->MnpConfig;
  Mnp->ProtocolTypeFilter = kPppoeDiscoveryType;
  Mnp->EnableUnicastReceive = TRUE;
  Mnp->EnableBroadcastReceive = TRUE;
  Mnp->FlushQueuesOnReset = TRUE;
  Status = Service->Mnp->Configure(Service->Mnp, Mnp);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Include Mnp Configuration Table Fail = %r\n", Status);
    return Status;
  }
  Status = Service->Mnp->GetModeData(Service->Mnp, NULL, &Service->SnpMode);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Get Underlayer Mode(SnpMode) Fail = %r\n", Status);
    return Status;
  }

  // The configuration: the caller's Service-Name when it gave one, else
  // the default setting; the LCP values.
  const UINT8 *Name = Config->ServiceName != NULL ? Config->ServiceName : (const UINT8 *)kPppoeDefaultServiceName;
  UINTN NameLength = Config->ServiceName != NULL ? Config->ServiceNameLength : AsciiStrLen(kPppoeDefaultServiceName);
  Config->ServiceName = NULL;
  Config->ServiceNameLength = 0;
  Config->ACName = Config->ACCookie = NULL;
  Config->ACNameLength = Config->ACCookieLength = 0;
  if (NameLength != 0 && EFI_ERROR(KeepCopy(&Config->ServiceName, &Config->ServiceNameLength, Name, NameLength))) {
    DebugPrint(DEBUG_ERROR, "EFI OUT OF RESOURCES\n");
    return EFI_OUT_OF_RESOURCES;
  }
  Config->RetryCounter = 0;
  Config->RequestLength = 14;
  Config->MruOption = 1;
  Config->Mru = 1492;
  Config->AccmOption = 0;
  Config->NameLength = (UINT8)BoundedLength(Config->Login_Name, sizeof Config->Login_Name);
  Config->PasswordLength = (UINT8)BoundedLength(Config->Login_Password, sizeof Config->Login_Password);
  Service->Config = Config;

  Service->PPPOEAddress = (PPPOE_ADDRESS *)DxeAllocateZeroPool(sizeof(PPPOE_ADDRESS));
  if (Service->PPPOEAddress == NULL) {
    DebugPrint(DEBUG_ERROR, "PPPOE Environment Init Fail = %r\n", EFI_OUT_OF_RESOURCES);
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Service->PPPOEAddress->ClientMac, Service->SnpMode.CurrentAddress.Addr, 6);
  Service->PPPOEState = PPPOE_IDLE;
  Service->PPPOEHostUniq = 0;
  Service->Ppp = PppCreate(Service, Config);
  if (Service->Ppp == NULL) {
    DebugPrint(DEBUG_ERROR, "PPP Environment Init Fail = %r\n", EFI_OUT_OF_RESOURCES);
    return EFI_OUT_OF_RESOURCES;
  }
  Service->TimerNotify = PppoeTimer;
  Status = gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, PppoeTimer, Service, &Service->Timer);
  if (EFI_ERROR(Status)) {
    Service->Timer = NULL;
    DebugPrint(DEBUG_ERROR, "CreateEvent() = %r\n", Status);
    return Status;
  }
  Status = gBS->SetTimer(Service->Timer, TimerPeriodic, kPppoeTimerPeriod);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Set Timer Error, %r\n", Status);
  }
  return Status;
}

}  // namespace

VOID PppoeWaitPass() {
  for (UINTN Read = 0; Read < 10; Read++) {
    IoRead8(0xEB);
  }
}

VOID PppoeFail(PPPOE_SESSION *Service, UINT16 Code) {
  Service->FailureCode = Code;
  if (Service->Published != NULL) {
    Service->Published->Active = 0;
  }
}

EFI_STATUS EFIAPI PPPOEInit(KOVO_PPPOE_PROTOCOL *This, EFI_HANDLE Controller, PPPOE_SESSION **Service,
                            PPPOE_CONFIG *Config) {
  if (Controller == NULL) {
    return EFI_ABORTED;
  }
  if (This == NULL || Service == NULL || Config == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // The secrets must fit the PAP record: refused, never cut.
  if (BoundedLength(Config->Login_Name, sizeof Config->Login_Name) > kPppoeCredentialMax ||
      BoundedLength(Config->Login_Password, sizeof Config->Login_Password) > kPppoeCredentialMax) {
    DebugPrint(DEBUG_ERROR, "PPPOE login name or password too long\n");
    return EFI_INVALID_PARAMETER;
  }
  PppoeSessionFree();
  PPPOE_SESSION *New = (PPPOE_SESSION *)DxeAllocateZeroPool(sizeof(PPPOE_SESSION));
  if (New == NULL) {
    DebugPrint(DEBUG_ERROR, "EFI OUT OF RESOURCES\n");
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_STATUS Status = InitService(This, Controller, New, Config);
  if (EFI_ERROR(Status)) {
    ReleaseService(New);
    return Status;
  }
  mSession = New;
  *Service = New;
  DebugPrint(DEBUG_INFO, "PPPOE Environment Success\n");
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Discovery(KOVO_PPPOE_PROTOCOL *This, PPPOE_SESSION *Service) {
  if (Service == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (Service->Timer == NULL) {
    return EFI_NOT_STARTED;  // stopped: a new session needs PPPOEInit
  }
  EFI_TPL Tpl = gBS->RaiseTPL(TPL_CALLBACK);
  Service->FailureCode = PPPOE_FAIL_NONE;
  Service->PPPOEState = PPPOE_PADI_SENT;
  Service->Config->RetryCounter = 0;
  EFI_STATUS Status = EFI_SUCCESS;
  if (Service->Receive == NULL) {
    PPPOE_RECEIVE_CONTEXT *Receive = (PPPOE_RECEIVE_CONTEXT *)DxeAllocateZeroPool(sizeof(PPPOE_RECEIVE_CONTEXT));
    if (Receive == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
    } else {
      Receive->Service = Service;
      Receive->Handler = PppoeSessionHandler;
      Receive->Token.Status = EFI_NOT_READY;
      Status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, ReceiveNotify, Receive, &Receive->Token.Event);
      if (!EFI_ERROR(Status)) {
        Status = Service->Mnp->Receive(Service->Mnp, &Receive->Token);
        if (EFI_ERROR(Status)) {
          NetCloseEvent(&Receive->Token.Event);
        }
      } else {
        Receive->Token.Event = NULL;
      }
      if (EFI_ERROR(Status)) {
        DebugPrint(DEBUG_ERROR, "Mnp Receive = %r\n", Status);
        DxeFreePool(Receive);
      } else {
        Service->Receive = Receive;
      }
    }
  } else {
    Status = EFI_ALREADY_STARTED;
  }
  // Sent once the receive is armed, so that no quick answer is missed.
  SendDiscovery(Service, kPppoePadi);
  gBS->RestoreTPL(Tpl);
  while (Service->PPPOEState != PPPOE_SESSION_STAGE) {
    if (Service->FailureCode == PPPOE_FAIL_DISCOVERY) {
      DebugPrint(DEBUG_ERROR, "Discovery fail\n");
      return EFI_UNSUPPORTED;
    }
    PppoeWaitPass();
  }
  return Status;
}

VOID PppoeDiscoveryHandler(PPPOE_SESSION *Service, const UINT8 *Frame, UINTN Length) {
  Service->LastDiscoveryFrame = Frame;
  Service->LastDiscoveryLength = Length;
  if (Length < kPppoeHeaderSize) {
    DebugPrint(DEBUG_ERROR, "Receive Discovery Packet Size Error\n");
    Drop(Service);
    return;
  }
  if (!HeaderValid(Service, Frame, Length)) {
    Drop(Service);
    return;
  }
  if (!TagsValid(Frame)) {
    DebugPrint(DEBUG_ERROR, "Tags is Invalid\n");
    Drop(Service);
    return;
  }
  UINT16 SessionId = NetGet16(Frame + 16);
  switch (Frame[15]) {
    case kPppoePado:
      if (SessionId != 0) {
        DebugPrint(DEBUG_ERROR, "PADO with nonzero session id\n");
      } else if (IsBroadcast(Frame)) {
        DebugPrint(DEBUG_ERROR, "PADO Destion is broadcast address\n");
      } else if (Service->PPPOEState == PPPOE_PADI_SENT) {
        HandlePado(Service, Frame);
      } else {
        DebugPrint(DEBUG_ERROR, "State Error: %d\n", Service->PPPOEState);
      }
      break;
    case kPppoePads:
      if (IsBroadcast(Frame)) {
        DebugPrint(DEBUG_ERROR, "PADS Destion is broadcast address\n");
      } else if (Service->PPPOEState == PPPOE_PADR_SENT) {
        HandlePads(Service, Frame);
      } else {
        DebugPrint(DEBUG_ERROR, "State Error: %d\n", Service->PPPOEState);
      }
      break;
    case kPppoePadt:
      if (IsBroadcast(Frame)) {
        DebugPrint(DEBUG_ERROR, "PADT Destion is broadcast address\n");
      } else if (SessionId == 0) {
        DebugPrint(DEBUG_ERROR, "PADT with 0 session id\n");
      } else if (Service->PPPOEState == PPPOE_SESSION_STAGE) {
        // Only the concentrator of the session can end it.
        Service->Config->RetryCounter = 0;
        if (DxeCompareMem(Frame + 16, Service->PPPOEAddress->SessionId, 2) == 0 &&
            DxeCompareMem(Frame + 6, Service->PPPOEAddress->ServerMac, 6) == 0) {
          Service->PPPOEState = PPPOE_PADT_RECEIVED;
          PppoeFail(Service, PPPOE_FAIL_DISCOVERY);
        } else {
          DebugPrint(DEBUG_ERROR, "PADT not of this session\n");
        }
      }
      break;
    default:
      DebugPrint(DEBUG_ERROR, "PPPOE Debug Message: unkown packet code 0x%x\n", Frame[15]);
      break;
  }
  Service->LastDiscoveryFrame = NULL;
}

VOID PppoeSessionHandler(PPPOE_SESSION *Service, const UINT8 *Frame, UINTN Length) {
  const PPPOE_ADDRESS *Address = Service->PPPOEAddress;
  const CHAR8 *Refusal = NULL;
  if (Length < kPppoeHeaderSize) {
    Refusal = "Session stage packet too short\n";
  } else if (!HeaderValid(Service, Frame, Length)) {
    Refusal = "Packet is Invalid\n";
  } else if (Frame[15] != 0) {
    Refusal = "Session stage packet with non-0 code\n";
  } else if (DxeCompareMem(Frame + 16, Address->SessionId, 2) != 0) {
    Refusal = "Session id is no match\n";
  } else if (DxeCompareMem(Frame + 6, Address->ServerMac, 6) != 0) {
    Refusal = "Packet not from expected server\n";
  } else if (DxeCompareMem(Frame, Address->ClientMac, 6) != 0) {
    Refusal = "Packet is not directly for us\n";
  } else if (Service->PPPOEState != PPPOE_SESSION_STAGE) {
    Refusal = "Session stage packet outside the session\n";
  }
  if (Refusal != NULL) {
    DebugPrint(DEBUG_ERROR, Refusal);
    Drop(Service);
    return;
  }
  Service->SessionFrames++;
  PppDispatch(Service->Ppp, Frame, NetGet16(Frame + 18));
}

EFI_STATUS PPPOE_Send_Frame(PPPOE_SESSION *Service, UINT8 *Frame, UINTN Length) {
  UINT16 Payload = NetGet16(Frame + 18);
  UINT16 Protocol = Length >= kPppFrameHeader && Frame[15] == 0 ? NetGet16(Frame + 20) : 0;
  DebugPrint(DEBUG_INFO, "PPPOE send: type %x code %x session %x length %d\n", NetGet16(Frame + 12), Frame[15],
             NetGet16(Frame + 16), Payload);
  // PAP and CHAP frames carry the login name and password: never dumped.
  if (Protocol != kPppPap && Protocol != kPppChap) {
    NetDebugHex(Frame + kPppoeHeaderSize, Length - kPppoeHeaderSize < 30 ? Length - kPppoeHeaderSize : 30);
  }
  PPPOE_TRANSMIT *Transmit = (PPPOE_TRANSMIT *)DxeAllocateZeroPool(sizeof(PPPOE_TRANSMIT));
  if (Transmit == NULL) {
    NetWipe(Frame, Length);
    DxeFreePool(Frame);
    return EFI_OUT_OF_RESOURCES;
  }
  Transmit->Frame = Frame;
  Transmit->Length = Length;
  UINT32 HeaderSize = Service->SnpMode.MediaHeaderSize;
  Transmit->TxData.DataLength = (UINT32)(Length - HeaderSize);
  Transmit->TxData.HeaderLength = (UINT16)HeaderSize;
  Transmit->TxData.FragmentCount = 1;
  Transmit->TxData.FragmentTable[0].FragmentLength = (UINT32)Length;
  Transmit->TxData.FragmentTable[0].FragmentBuffer = Frame;
  Transmit->Token.Packet.TxData = &Transmit->TxData;
  EFI_STATUS Status =
      gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, TransmitDone, Transmit, &Transmit->Token.Event);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Create Event Fail\n");
    Transmit->Token.Event = NULL;
    TransmitFree(Transmit);
    return Status;
  }
  // The completion may run inside Transmit and free everything.
  Status = Service->Mnp->Transmit(Service->Mnp, &Transmit->Token);
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Mnp Transmit Fail\n");
    TransmitFree(Transmit);
  }
  return Status;
}

VOID PPPOETerminate(PPPOE_SESSION *Service) {
  if (Service->PPPOEState == PPPOE_IDLE) {
    DebugPrint(DEBUG_INFO, "PPPOE Current State is IDLE\n");
    return;
  }
  if (Service->PPPOEState == PPPOE_SESSION_STAGE) {
    SendPadt(Service);
  }
  Service->PPPOEState = PPPOE_IDLE;
  DebugPrint(DEBUG_INFO, "PPPOEState set to IDLE\n");
  PPPOE_CONFIG *Config = Service->Config;
  DxeFreePool(Config->ACName);
  DxeFreePool(Config->ServiceName);
  DxeFreePool(Config->ACCookie);
  Config->ACName = Config->ServiceName = Config->ACCookie = NULL;
  Config->ACNameLength = Config->ServiceNameLength = Config->ACCookieLength = 0;
}

VOID PppoeSessionFree() {
  PPPOE_SESSION *Service = mSession;
  if (Service == NULL) {
    return;
  }
  mSession = NULL;
  if (Service->Timer != NULL) {
    PPPOE_Stop(NULL, Service);
  }
  ReleaseService(Service);
}
