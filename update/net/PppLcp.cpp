// PPP over the PPPoE session: the service record with its protocol list,
// the frame builder, the dispatch by protocol, the phase-driven output, and
// LCP (RFC 1661) with its state table, the options the program asks for and
// takes, its replies and its restart timer.
//
// The program's own options are one record kept across the negotiation: a
// peer's Configure-Nak changes the values it suggests and a Configure-Reject
// drops the options it names, so that the next request is one the peer can
// take.  The magic number is chosen once per negotiation and used in the
// request, the loop check and the echo replies alike.
#include "engine/rtl/Rtl.h"
#include "update/net/Pppoe.h"

UINT8 LcpIdentifier;
UINT8 PppAuthMethod;
PPP_SERVICE *gPppService;

namespace {

constexpr UINT8 kReplyReject = 0x01;
constexpr UINT8 kReplyNak = 0x02;
constexpr UINT16 kMinimumMru = 64;

UINT32 Get32(const UINT8 *At) {
  return (UINT32)At[0] << 24 | (UINT32)At[1] << 16 | (UINT32)At[2] << 8 | (UINT32)At[3];
}
VOID Put32(UINT8 *At, UINT32 Value) {
  NetPut16(At, (UINT16)(Value >> 16));
  NetPut16(At + 2, (UINT16)Value);
}

// A magic number other than 0 and other than Old.
UINT32 NewMagic(UINT32 Old) {
  UINT32 Magic;
  do {
    Magic = NetRandomId();
  } while (Magic == 0 || Magic == Old);
  return Magic;
}

// Bytes of the options the request carries.
UINT16 RequestOptionsLength(const PPP_SERVICE *Ppp, const LCP_OPTIONS &Own) {
  UINT16 Length = 0;
  Length += Own.MruFlag ? 4 : 0;
  Length += Own.AccmFlag ? 6 : 0;
  if (Ppp->Role == 2) {
    Length += Own.AuthProtocol == kPppChap ? 5 : 4;
  }
  Length += Own.Magic != 0 ? 6 : 0;
  Length += Own.Pfc ? 2 : 0;
  Length += Own.Acfc ? 2 : 0;
  return Length;
}

BOOLEAN AppendNak(LCP_SERVICE *Lcp, const UINT8 *Option, UINTN Length) {
  Lcp->ReplyFlags |= kReplyNak;
  return PppBufferAppend(Lcp->NakBuffer, &Lcp->NakLength, Lcp->Mru, Option, Length);
}
BOOLEAN AppendReject(LCP_SERVICE *Lcp, const UINT8 *Option, UINTN Length) {
  Lcp->ReplyFlags |= kReplyReject;
  return PppBufferAppend(Lcp->RejectBuffer, &Lcp->RejectLength, Lcp->Mru, Option, Length);
}

VOID Count(LCP_SERVICE *Lcp) { Lcp->DiscardCounter++; }

// Configure-Ack, -Nak and -Reject answer the last request only.
BOOLEAN AnswersRequest(LCP_SERVICE *Lcp, const UINT8 *Packet) {
  if (Packet[1] != Lcp->RequestIdentifier) {
    Count(Lcp);
    return FALSE;
  }
  Lcp->Restart.Tries = 0;
  return TRUE;
}

// The peer's Configure-Nak of the program's request: its suggestions are
// taken where the program can live with them.
VOID ApplyNak(LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length) {
  const UINT8 *Options = Packet + 4;
  UINTN Size = Length - 4u;
  if (!PppOptionsValid(Options, Size)) {
    Count(Lcp);
    return;
  }
  for (UINTN At = 0; At < Size; At += Options[At + 1]) {
    const UINT8 *Option = Options + At;
    if (Option[0] == 1 && Option[1] == 4) {
      UINT16 Mru = NetGet16(Option + 2);
      // The buffers are sized for the first MRU: never more than that.
      if (Mru >= kMinimumMru && Mru <= Lcp->Mru) {
        Lcp->Mru = Mru;
      }
    } else if (Option[0] == 2 && Option[1] == 6) {
      Lcp->Own.Accm = Get32(Option + 2);
    } else if (Option[0] == 5 && Option[1] == 6) {
      Lcp->Own.Magic = NewMagic(Lcp->Own.Magic);
    }
  }
}

// The peer's Configure-Reject: the options it names are left out.
VOID ApplyReject(LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length) {
  const UINT8 *Options = Packet + 4;
  UINTN Size = Length - 4u;
  if (!PppOptionsValid(Options, Size)) {
    Count(Lcp);
    return;
  }
  for (UINTN At = 0; At < Size; At += Options[At + 1]) {
    switch (Options[At]) {
      case 1:
        Lcp->Own.MruFlag = 0;
        break;
      case 2:
        Lcp->Own.AccmFlag = 0;
        break;
      case 5:
        Lcp->Own.Magic = 0;
        break;
      case 7:
        Lcp->Own.Pfc = 0;
        break;
      case 8:
        Lcp->Own.Acfc = 0;
        break;
      default:
        break;
    }
  }
}

VOID EnterOpened(LCP_SERVICE *Lcp) {
  Lcp->LCPCurrentState = PPP_OPENED;
  Lcp->EchoCounter = 0;
  Lcp->Restart.Tries = 0;
}

// Codes whose handling is the same in every state with a handler (9, 10,
// 11 and unknown codes); Quiet: Closing and Stopping, which only count an
// Echo-Request.
VOID LcpOtherCode(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length, BOOLEAN Quiet) {
  switch (Packet[0]) {
    case PPP_ECHO_REQUEST:
      if (Quiet) {
        Count(Lcp);
      } else {
        LCP_Send_Echo_Reply(Ppp, Lcp, Packet, Length);
      }
      break;
    case PPP_ECHO_REPLY:
      if (Lcp->LCPCurrentState == PPP_OPENED) {
        Lcp->EchoCounter = 0;
      } else {
        LCP_Send_Code_Reject(Ppp, Lcp, Packet, Length);
      }
      break;
    case PPP_DISCARD_REQUEST:
      Count(Lcp);
      break;
    default:
      LCP_Send_Code_Reject(Ppp, Lcp, Packet, Length);
      break;
  }
}

// Closing (4) and Stopping (5).
VOID LcpClosingOrStopping(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length) {
  BOOLEAN Stopping = Lcp->LCPCurrentState == PPP_STOPPING;
  switch (Packet[0]) {
    case PPP_CONFIGURE_REQUEST:
    case PPP_CONFIGURE_ACK:
    case PPP_CONFIGURE_NAK:
    case PPP_CONFIGURE_REJECT:
      Count(Lcp);
      break;
    case PPP_TERMINATE_REQUEST:
      if (!EFI_ERROR(LCP_Send_Terminate_Ack(Ppp, Lcp, Packet, Length)) && Stopping) {
        Lcp->LCPCurrentState = PPP_STARTING;
      }
      break;
    case PPP_TERMINATE_ACK:
    case PPP_CODE_REJECT:
      Lcp->LCPCurrentState = Stopping ? PPP_STOPPED : PPP_CLOSED;
      break;
    default:
      LcpOtherCode(Ppp, Lcp, Packet, Length, TRUE);
      break;
  }
}

// Req-Sent (6), Ack-Rcvd (7) and Ack-Sent (8): the negotiation.
VOID LcpNegotiating(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length) {
  UINT16 State = Lcp->LCPCurrentState;
  switch (Packet[0]) {
    case PPP_CONFIGURE_REQUEST: {
      EFI_STATUS Status = LCP_Configure_Req_Check(Ppp, Lcp, Packet, Length);
      if (Status == EFI_SUCCESS && State == PPP_REQ_SENT) {
        Lcp->LCPCurrentState = PPP_ACK_SENT;
      } else if (Status == EFI_SUCCESS && State == PPP_ACK_RCVD) {
        EnterOpened(Lcp);
      } else if (Status == EFI_UNSUPPORTED && State == PPP_ACK_SENT) {
        Lcp->LCPCurrentState = PPP_REQ_SENT;
      }
      break;
    }
    case PPP_CONFIGURE_ACK:
      if (!AnswersRequest(Lcp, Packet)) {
        break;
      }
      if (State == PPP_REQ_SENT) {
        Lcp->LCPCurrentState = PPP_ACK_RCVD;
      } else if (State == PPP_ACK_SENT) {
        EnterOpened(Lcp);
      } else {  // a second Ack: negotiate again
        LCP_Send_Config_Req(Ppp);
        Lcp->LCPCurrentState = PPP_REQ_SENT;
      }
      break;
    case PPP_CONFIGURE_NAK:
    case PPP_CONFIGURE_REJECT:
      if (AnswersRequest(Lcp, Packet)) {
        if (Packet[0] == PPP_CONFIGURE_NAK) {
          ApplyNak(Lcp, Packet, Length);
        } else {
          ApplyReject(Lcp, Packet, Length);
        }
        LCP_Send_Config_Req(Ppp);
        if (State == PPP_ACK_RCVD) {
          Lcp->LCPCurrentState = PPP_REQ_SENT;  // in any case
        }
      }
      break;
    case PPP_TERMINATE_REQUEST:
      if (!EFI_ERROR(LCP_Send_Terminate_Ack(Ppp, Lcp, Packet, Length)) && State != PPP_REQ_SENT) {
        Lcp->LCPCurrentState = PPP_REQ_SENT;
      }
      break;
    case PPP_TERMINATE_ACK:
      if (State == PPP_ACK_RCVD) {
        Lcp->LCPCurrentState = PPP_REQ_SENT;
      }
      break;
    case PPP_CODE_REJECT:
      Lcp->LCPCurrentState = PPP_STOPPED;
      break;
    default:
      LcpOtherCode(Ppp, Lcp, Packet, Length, FALSE);
      break;
  }
}

VOID LcpOpened(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length) {
  switch (Packet[0]) {
    case PPP_CONFIGURE_REQUEST: {
      // The peer renegotiates: the program's own request goes first.
      if (EFI_ERROR(LCP_Send_Config_Req(Ppp))) {
        break;
      }
      EFI_STATUS Status = LCP_Configure_Req_Check(Ppp, Lcp, Packet, Length);
      if (Status == EFI_SUCCESS) {
        Lcp->LCPCurrentState = PPP_ACK_SENT;
      } else if (Status == EFI_UNSUPPORTED) {
        Lcp->LCPCurrentState = PPP_REQ_SENT;
      }
      break;
    }
    case PPP_CONFIGURE_ACK:
    case PPP_CONFIGURE_NAK:
    case PPP_CONFIGURE_REJECT:
      if (AnswersRequest(Lcp, Packet)) {
        if (Packet[0] == PPP_CONFIGURE_NAK) {
          ApplyNak(Lcp, Packet, Length);
        } else if (Packet[0] == PPP_CONFIGURE_REJECT) {
          ApplyReject(Lcp, Packet, Length);
        }
        if (!EFI_ERROR(LCP_Send_Config_Req(Ppp))) {
          Lcp->LCPCurrentState = PPP_REQ_SENT;
        }
      }
      break;
    case PPP_TERMINATE_REQUEST:
      // The restart counter is zeroed: the first time-out ends Stopping.
      Lcp->LCPCurrentState = PPP_STOPPING;
      Lcp->Restart.Ticks = 0;
      Lcp->Restart.Tries = kPppMaxTerminate;
      LCP_Send_Terminate_Ack(Ppp, Lcp, Packet, Length);
      break;
    case PPP_TERMINATE_ACK:
      if (!EFI_ERROR(LCP_Send_Config_Req(Ppp))) {
        Lcp->LCPCurrentState = PPP_REQ_SENT;
      }
      break;
    case PPP_CODE_REJECT:
      if (!EFI_ERROR(LCP_Send_Terminate_Req(Ppp))) {
        Lcp->LCPCurrentState = PPP_STOPPING;
        Lcp->Restart.Tries = 0;
      }
      break;
    default:
      LcpOtherCode(Ppp, Lcp, Packet, Length, FALSE);
      break;
  }
}

typedef VOID (*LCP_STATE_HANDLER)(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length);
struct LCP_STATE_ROW {
  UINT16 State;
  LCP_STATE_HANDLER Handler;
};
// Initial, Starting, Closed and Stopped have no handler: packets dropped.
const LCP_STATE_ROW kLcpStateTable[] = {
    {PPP_CLOSING, LcpClosingOrStopping},  {PPP_STOPPING, LcpClosingOrStopping}, {PPP_REQ_SENT, LcpNegotiating},
    {PPP_ACK_RCVD, LcpNegotiating},       {PPP_ACK_SENT, LcpNegotiating},       {PPP_OPENED, LcpOpened},
    {255, NULL}};

}  // namespace

// ---- Service record ----------------------------------------------------------------

PPP_SERVICE *PppCreate(PPPOE_SESSION *Service, const PPPOE_CONFIG *Config) {
  PPP_SERVICE *Ppp = (PPP_SERVICE *)DxeAllocateZeroPool(sizeof(PPP_SERVICE));
  if (Ppp == NULL) {
    return NULL;
  }
  Ppp->Role = 1;
  Ppp->Address = Service->PPPOEAddress;
  Ppp->Service = Service;
  static const struct {
    CHAR8 Tag[4];
    UINT16 Index;
    UINTN Size;
  } kProtocols[] = {{{'P', 'L', 'C', 'P'}, PPP_PROTOCOL_LCP, sizeof(LCP_SERVICE)},
                    {{'P', 'P', 'A', 'P'}, PPP_PROTOCOL_PAP, sizeof(PAP_SERVICE)},
                    {{'C', 'H', 'A', 'P'}, PPP_PROTOCOL_CHAP, sizeof(CHAP_SERVICE)},
                    {{'I', 'P', 'C', 'P'}, PPP_PROTOCOL_IPCP, sizeof(IPCP_SERVICE)}};
  LCP_SERVICE *Lcp = NULL;
  for (const auto &Entry : kProtocols) {
    PPP_PROTOCOL *Record = (PPP_PROTOCOL *)DxeAllocateZeroPool(sizeof(PPP_PROTOCOL));
    VOID *Data = Record == NULL ? NULL : DxeAllocateZeroPool(Entry.Size);
    if (Data == NULL) {
      DxeFreePool(Record);
      PppFree(Ppp);
      return NULL;
    }
    CopyMem(Record->Tag, Entry.Tag, 4);
    Record->Index = Entry.Index;
    Record->Data = Data;
    if (Entry.Index == PPP_PROTOCOL_LCP) {
      Lcp = (LCP_SERVICE *)Data;
    }
    Record->Lcp = Lcp;
    Record->Previous = Ppp->Last;
    if (Ppp->Last != NULL) {
      Ppp->Last->Next = Record;
    } else {
      Ppp->First = Record;
    }
    Ppp->Last = Record;
  }
  Lcp->LCPCurrentState = PPP_INITIAL;
  Lcp->Mru = Config->Mru != 0 ? Config->Mru : 1492;
  Lcp->RequestProtocol = kPppLcp;
  Lcp->RequestLength = Config->RequestLength;
  Lcp->Own.Magic = NewMagic(0);
  Lcp->Own.AuthProtocol = kPppPap;
  Lcp->Own.AccmFlag = Config->AccmOption;
  Lcp->Own.MruFlag = Config->MruOption;
  Lcp->NakBuffer = (UINT8 *)DxeAllocateZeroPool(Lcp->Mru);
  Lcp->RejectBuffer = (UINT8 *)DxeAllocateZeroPool(Lcp->Mru);
  if (Lcp->NakBuffer == NULL || Lcp->RejectBuffer == NULL) {
    PppFree(Ppp);
    return NULL;
  }
  IPCP_SERVICE *Ipcp = PppIpcp(Ppp);
  Ipcp->AskPrimaryDns = 1;
  Ipcp->AskSecondaryDns = 1;
  CopyMem(Ipcp->PeerAddress, Config->PeerAddress.Addr, 4);
  CopyMem(Ipcp->PrimaryDns, Config->PrimaryDns.Addr, 4);
  CopyMem(Ipcp->SecondaryDns, Config->SecondaryDns.Addr, 4);
  PppSetCredentials(Ppp, Config);
  PppAuthMethod = PPP_AUTH_NONE;
  gPppService = Ppp;
  return Ppp;
}

VOID PppFree(PPP_SERVICE *Ppp) {
  PppWipeCredentials(Ppp);
  for (PPP_PROTOCOL *Record = Ppp->First; Record != NULL;) {
    PPP_PROTOCOL *Next = Record->Next;
    if (Record->Index == PPP_PROTOCOL_LCP) {
      LCP_SERVICE *Lcp = (LCP_SERVICE *)Record->Data;
      DxeFreePool(Lcp->NakBuffer);
      DxeFreePool(Lcp->RejectBuffer);
    }
    DxeFreePool(Record->Data);
    DxeFreePool(Record);
    Record = Next;
  }
  if (gPppService == Ppp) {
    gPppService = NULL;
  }
  DxeFreePool(Ppp);
}

VOID *PppProtocolData(PPP_SERVICE *Ppp, UINT16 Index) {
  for (PPP_PROTOCOL *Record = Ppp->First; Record != NULL; Record = Record->Next) {
    if (Record->Index == Index) {
      return Record->Data;
    }
  }
  return NULL;
}

LCP_SERVICE *PppLcp(PPP_SERVICE *Ppp) { return (LCP_SERVICE *)PppProtocolData(Ppp, PPP_PROTOCOL_LCP); }
IPCP_SERVICE *PppIpcp(PPP_SERVICE *Ppp) { return (IPCP_SERVICE *)PppProtocolData(Ppp, PPP_PROTOCOL_IPCP); }

// ---- Frames and dispatch ----------------------------------------------------------------

UINT8 *NewPppFrame(PPP_SERVICE *Ppp, UINTN Length, UINT16 Protocol) {
  UINT8 *Frame = (UINT8 *)DxeAllocateZeroPool(Length + kPppFrameHeader);
  if (Frame == NULL) {
    DebugPrint(DEBUG_ERROR, "EFI OUT OF RESOURCES\n");
    return NULL;
  }
  const PPPOE_ADDRESS *Address = Ppp->Address;
  CopyMem(Frame, Address->ServerMac, 6);
  CopyMem(Frame + 6, Address->ClientMac, 6);
  NetPut16(Frame + 12, kPppoeSessionType);
  Frame[14] = kPppoeVersionType;
  Frame[15] = 0;
  Frame[16] = Address->SessionId[0];
  Frame[17] = Address->SessionId[1];
  NetPut16(Frame + 18, (UINT16)(Length + 2));
  NetPut16(Frame + 20, Protocol);
  return Frame;
}

EFI_STATUS PppSendPacket(PPP_SERVICE *Ppp, UINT16 Protocol, UINT8 Code, UINT8 Identifier, const UINT8 *Data,
                         UINTN DataLength) {
  UINT8 *Frame = NewPppFrame(Ppp, 4 + DataLength, Protocol);
  if (Frame == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Frame[22] = Code;
  Frame[23] = Identifier;
  NetPut16(Frame + 24, (UINT16)(4 + DataLength));
  if (DataLength != 0) {
    CopyMem(Frame + 26, Data, DataLength);
  }
  return PPPOE_Send_Frame(Ppp->Service, Frame, kPppFrameHeader + 4 + DataLength);
}

VOID PppDispatch(PPP_SERVICE *Ppp, const UINT8 *Frame, UINTN PayloadLength) {
  LCP_SERVICE *Lcp = PppLcp(Ppp);
  if (PayloadLength < 2) {
    Count(Lcp);
    return;
  }
  UINT16 Protocol = NetGet16(Frame + 20);
  if (Frame[20] == 0x21 || Protocol == kPppIpv4) {
    return;  // IPv4 data: not for the program
  }
  Ppp->CurrentProtocol = Protocol;
  VOID (*Handler)(PPP_SERVICE *, const UINT8 *, UINT16) = NULL;
  switch (Protocol) {
    case kPppIpcp:
      Handler = PPP_NCP_IP_Interpret;
      break;
    case kPppLcp:
      Handler = PPP_LCP_Interpret;
      break;
    case kPppPap:
      Handler = PPP_PAP_Interpret;
      break;
    case kPppChap:
      Handler = PPP_CHAP_Interpret;
      break;
    default:
      LCP_Send_Protocol_Reject(Ppp, Frame, PayloadLength);
      return;
  }
  // Every control protocol's packet: code, identifier and a length field
  // of at least 4 that the bytes received cover (padding after it is
  // ignored).
  const UINT8 *Packet = Frame + kPppFrameHeader;
  UINTN Available = PayloadLength - 2;
  if (Available < 4 || NetGet16(Packet + 2) < 4 || NetGet16(Packet + 2) > Available) {
    DebugPrint(DEBUG_ERROR, "PPP packet of protocol %x with a bad length\n", Protocol);
    Count(Lcp);
    return;
  }
  Handler(Ppp, Packet, NetGet16(Packet + 2));
}

BOOLEAN PppOptionsValid(const UINT8 *Options, UINTN Length) {
  for (UINTN At = 0; At < Length;) {
    if (At + 2 > Length || Options[At + 1] < 2 || At + Options[At + 1] > Length) {
      return FALSE;
    }
    At += Options[At + 1];
  }
  return TRUE;
}

BOOLEAN PppBufferAppend(UINT8 *Buffer, UINT16 *Used, UINTN Capacity, const UINT8 *Data, UINTN Length) {
  if (*Used + Length > Capacity) {
    return FALSE;
  }
  CopyMem(Buffer + *Used, Data, Length);
  *Used = (UINT16)(*Used + Length);
  return TRUE;
}

BOOLEAN PppRestartTick(PPP_RESTART *Restart) {
  if (++Restart->Ticks < kPppRestartTicks) {
    return FALSE;
  }
  Restart->Ticks = 0;
  return TRUE;
}

UINT8 PppRestartExpired(PPP_RESTART *Restart, UINT8 State, const CHAR8 *Name) {
  if (Restart->Tries >= kPppMaxConfigure) {
    DebugPrint(DEBUG_ERROR, "%a: no answer to %d requests\n", Name, Restart->Tries);
    return PPP_STOPPED;
  }
  Restart->Tries++;
  return State == PPP_ACK_RCVD ? PPP_REQ_SENT : State;
}

EFI_STATUS CheckPppOutput(PPP_SERVICE *Ppp, BOOLEAN SendRequest) {
  DebugPrint(DEBUG_INFO, "Check PPP Output\n");
  LCP_SERVICE *Lcp = PppLcp(Ppp);
  BOOLEAN Opened = Lcp->LCPCurrentState == PPP_OPENED;
  EFI_STATUS Status = EFI_SUCCESS;
  switch (Ppp->Phase) {
    case PPP_PHASE_LCP:
      if (SendRequest && (Lcp->LCPCurrentState == PPP_CLOSED || Opened)) {
        Status = LCP_Send_Config_Req(Ppp);
      }
      if (SendRequest && Ppp->Open) {
        Status = LCP_Send_Config_Req(Ppp);
      }
      return Status;
    case PPP_PHASE_PAP: {
      if (!Opened) {
        return EFI_INVALID_PARAMETER;
      }
      PAP_SERVICE *Pap = (PAP_SERVICE *)PppProtocolData(Ppp, PPP_PROTOCOL_PAP);
      Status = PAP_Send_Authentication(Ppp, Pap);
      Pap->State = PAP_REQUEST_SENT;
      return Status;
    }
    case PPP_PHASE_CHAP:
      return Opened ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
    case PPP_PHASE_IPCP:
      return Opened ? NCP_IP_Send_Config_Req(Ppp, PppIpcp(Ppp)) : EFI_INVALID_PARAMETER;
    default:
      return EFI_SUCCESS;
  }
}

// ---- LCP ------------------------------------------------------------------------------------

VOID PPP_LCP_Interpret(PPP_SERVICE *Ppp, const UINT8 *Packet, UINT16 Length) {
  LCP_SERVICE *Lcp = PppLcp(Ppp);
  Lcp->ReceiveIdentifier = Packet[1];
  Lcp->ReceivedLength = Length;
  Lcp->ReceivedProtocol = Ppp->CurrentProtocol;
  DebugPrint(DEBUG_INFO, "LCPCurrentState = %x\n", Lcp->LCPCurrentState);
  for (const LCP_STATE_ROW *Row = kLcpStateTable; Row->State != 255; Row++) {
    if (Row->State == Lcp->LCPCurrentState) {
      Row->Handler(Ppp, Lcp, Packet, Length);
      return;
    }
  }
}

EFI_STATUS LCP_Send_Config_Req(PPP_SERVICE *Ppp) {
  LCP_SERVICE *Lcp = PppLcp(Ppp);
  const LCP_OPTIONS &Own = Lcp->Own;
  UINT16 Length = (UINT16)(4 + RequestOptionsLength(Ppp, Own));
  UINT8 *Frame = NewPppFrame(Ppp, Length, kPppLcp);
  if (Frame == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINT8 *At = Frame + kPppFrameHeader + 4;
  if (Own.MruFlag) {
    At[0] = 1;
    At[1] = 4;
    NetPut16(At + 2, Lcp->Mru);
    At += 4;
  }
  if (Own.AccmFlag) {
    At[0] = 2;
    At[1] = 6;
    Put32(At + 2, Own.Accm);
    At += 6;
  }
  if (Ppp->Role == 2) {
    At[0] = 3;
    At[1] = Own.AuthProtocol == kPppChap ? 5 : 4;
    NetPut16(At + 2, Own.AuthProtocol);
    if (Own.AuthProtocol == kPppChap) {
      At[4] = 5;  // MD5
    }
    At += At[1];
  }
  if (Own.Magic != 0) {
    At[0] = 5;
    At[1] = 6;
    Put32(At + 2, Own.Magic);
    At += 6;
  }
  if (Own.Pfc) {
    At[0] = 7;
    At[1] = 2;
    At += 2;
  }
  if (Own.Acfc) {
    At[0] = 8;
    At[1] = 2;
    At += 2;
  }
  if ((UINTN)(At - Frame) != kPppFrameHeader + Length) {
    DxeFreePool(Frame);
    return EFI_INVALID_PARAMETER;
  }
  Lcp->RequestIdentifier = ++LcpIdentifier;
  Frame[22] = PPP_CONFIGURE_REQUEST;
  Frame[23] = Lcp->RequestIdentifier;
  NetPut16(Frame + 24, Length);
  Lcp->Restart.Ticks = 0;
  return PPPOE_Send_Frame(Ppp->Service, Frame, kPppFrameHeader + Length);
}

EFI_STATUS LCP_Configure_Req_Check(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length) {
  Lcp->ReplyFlags = 0;
  Lcp->NakLength = 0;
  Lcp->RejectLength = 0;
  if (Packet[0] != PPP_CONFIGURE_REQUEST || Length == 4) {
    LCP_Send_Config_Ack(Ppp, Lcp, Packet, Length);
    return EFI_SUCCESS;
  }
  const UINT8 *Options = Packet + 4;
  UINTN Size = Length - 4u;
  if (!PppOptionsValid(Options, Size)) {
    DebugPrint(DEBUG_ERROR, "LCP Configure-Request with malformed options\n");
    Count(Lcp);
    return EFI_ABORTED;
  }
  BOOLEAN Fits = TRUE;
  for (UINTN At = 0; At < Size; At += Options[At + 1]) {
    const UINT8 *Option = Options + At;
    UINT8 OptionLength = Option[1];
    switch (Option[0]) {
      case 1:
        if (OptionLength != 4) {
          Fits &= AppendReject(Lcp, Option, OptionLength);
        } else {
          Lcp->PeerMru = NetGet16(Option + 2);
        }
        break;
      case 2:
        if (OptionLength != 6) {
          Fits &= AppendReject(Lcp, Option, OptionLength);
        }
        break;
      case 3: {
        UINT16 Protocol = OptionLength >= 4 ? NetGet16(Option + 2) : 0;
        if (Protocol == kPppChap && OptionLength == 5 && Option[4] == 5) {
          PppAuthMethod = PPP_AUTH_CHAP;
          DebugPrint(DEBUG_INFO, "PPP_CHAP_PROTOCOL\n");
        } else if (Protocol == kPppPap && OptionLength == 4) {
          PppAuthMethod = PPP_AUTH_PAP;
          DebugPrint(DEBUG_INFO, "PPP_PAP_PROTOCOL\n");
        } else if (Protocol == kPppChap) {
          // CHAP with another algorithm than MD5: MD5 is what the program
          // can answer.
          static const UINT8 kChapMd5[] = {3, 5, 0xC2, 0x23, 5};
          Fits &= AppendNak(Lcp, kChapMd5, sizeof kChapMd5);
        } else {
          const UINT8 Pap[] = {3, 4, (UINT8)(Lcp->Own.AuthProtocol >> 8), (UINT8)Lcp->Own.AuthProtocol};
          Fits &= AppendNak(Lcp, Pap, sizeof Pap);
        }
        break;
      }
      case 5:
        if (OptionLength != 6) {
          Fits &= AppendReject(Lcp, Option, OptionLength);
        } else if (Lcp->Own.Magic != 0 && Get32(Option + 2) == Lcp->Own.Magic) {
          // Maybe a loop: the peer is told another value, and the
          // program's next request carries a new one too.
          UINT8 Nak[6] = {5, 6};
          Put32(Nak + 2, NewMagic(Lcp->Own.Magic));
          Fits &= AppendNak(Lcp, Nak, sizeof Nak);
          Lcp->Own.Magic = NewMagic(Get32(Nak + 2));
        }
        break;
      case 7:
      case 8:
      case 9:
        break;
      default:  // 0, 4, 6, 10 and above
        Fits &= AppendReject(Lcp, Option, OptionLength);
        break;
    }
  }
  if (!Fits) {
    Count(Lcp);
    return EFI_ABORTED;
  }
  if (Lcp->ReplyFlags & kReplyNak) {
    LCP_Send_Config_Nak(Ppp, Lcp);  // the rejects wait for the next round
    Lcp->NakLength = 0;
    return EFI_UNSUPPORTED;
  }
  if (Lcp->ReplyFlags & kReplyReject) {
    LCP_Send_Config_Reject(Ppp, Lcp);
    Lcp->RejectLength = 0;
    return EFI_UNSUPPORTED;
  }
  LCP_Send_Config_Ack(Ppp, Lcp, Packet, Length);
  return EFI_SUCCESS;
}

EFI_STATUS LCP_Send_Config_Ack(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length) {
  return PppSendPacket(Ppp, Lcp->ReceivedProtocol, PPP_CONFIGURE_ACK, Lcp->ReceiveIdentifier, Packet + 4,
                       Length - 4u);
}

EFI_STATUS LCP_Send_Config_Nak(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp) {
  return PppSendPacket(Ppp, Lcp->ReceivedProtocol, PPP_CONFIGURE_NAK, Lcp->ReceiveIdentifier, Lcp->NakBuffer,
                       Lcp->NakLength);
}

EFI_STATUS LCP_Send_Config_Reject(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp) {
  return PppSendPacket(Ppp, Lcp->ReceivedProtocol, PPP_CONFIGURE_REJECT, Lcp->ReceiveIdentifier, Lcp->RejectBuffer,
                       Lcp->RejectLength);
}

// Sized like a Configure-Request, its bytes after the LCP header zero.
EFI_STATUS LCP_Send_Terminate_Req(PPP_SERVICE *Ppp) {
  LCP_SERVICE *Lcp = PppLcp(Ppp);
  UINT16 Size = (UINT16)(4 + RequestOptionsLength(Ppp, Lcp->Own));
  UINT8 *Frame = NewPppFrame(Ppp, Size, kPppLcp);
  if (Frame == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Frame[22] = PPP_TERMINATE_REQUEST;
  Frame[23] = ++LcpIdentifier;
  NetPut16(Frame + 24, 4);
  Lcp->Restart.Ticks = 0;
  return PPPOE_Send_Frame(Ppp->Service, Frame, kPppFrameHeader + Size);
}

EFI_STATUS LCP_Send_Terminate_Ack(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length) {
  if (Lcp->ReceivedProtocol == kPppLcp) {
    Ppp->Phase = PPP_PHASE_LCP;
  } else if (Lcp->ReceivedProtocol == kPppIpcp) {
    Ppp->Phase = PPP_PHASE_IPCP;
  }
  return PppSendPacket(Ppp, Lcp->ReceivedProtocol, PPP_TERMINATE_ACK, Lcp->ReceiveIdentifier, Packet + 4,
                       Length - 4u);
}

// The whole packet, cut to what a reply of the MRU holds.
EFI_STATUS LCP_Send_Code_Reject(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length) {
  UINTN Room = Lcp->Mru - 4u;
  return PppSendPacket(Ppp, Lcp->ReceivedProtocol, PPP_CODE_REJECT, Lcp->ReceiveIdentifier, Packet,
                       Length < Room ? Length : Room);
}

// The rejected protocol number and its packet: the bytes of the PPPoE
// payload, cut to what a reply of the MRU holds.
EFI_STATUS LCP_Send_Protocol_Reject(PPP_SERVICE *Ppp, const UINT8 *Frame, UINTN PayloadLength) {
  LCP_SERVICE *Lcp = PppLcp(Ppp);
  UINTN Room = Lcp->Mru - 4u;
  UINT8 Identifier = PayloadLength >= 4 ? Frame[23] : 0;
  return PppSendPacket(Ppp, kPppLcp, PPP_PROTOCOL_REJECT, Identifier, Frame + 20,
                       PayloadLength < Room ? PayloadLength : Room);
}

EFI_STATUS LCP_Send_Echo_Reply(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length) {
  if (Length < 8) {
    Count(Lcp);  // no magic number
    return EFI_INVALID_PARAMETER;
  }
  UINT8 *Frame = NewPppFrame(Ppp, Length, Lcp->ReceivedProtocol);
  if (Frame == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Frame + kPppFrameHeader, Packet, Length);
  Frame[22] = PPP_ECHO_REPLY;
  Put32(Frame + 26, Lcp->Own.Magic);
  return PPPOE_Send_Frame(Ppp->Service, Frame, kPppFrameHeader + Length);
}

VOID LcpTimerTick(PPP_SERVICE *Ppp) {
  LCP_SERVICE *Lcp = PppLcp(Ppp);
  switch (Lcp->LCPCurrentState) {
    case PPP_REQ_SENT:
    case PPP_ACK_RCVD:
    case PPP_ACK_SENT:
      if (PppRestartTick(&Lcp->Restart)) {
        Lcp->LCPCurrentState = PppRestartExpired(&Lcp->Restart, (UINT8)Lcp->LCPCurrentState, "LCP");
        if (Lcp->LCPCurrentState != PPP_STOPPED) {
          LCP_Send_Config_Req(Ppp);
        }
      }
      break;
    case PPP_CLOSING:
    case PPP_STOPPING:
      if (PppRestartTick(&Lcp->Restart)) {
        if (Lcp->Restart.Tries >= kPppMaxTerminate) {
          Lcp->LCPCurrentState = Lcp->LCPCurrentState == PPP_CLOSING ? PPP_CLOSED : PPP_STOPPED;
        } else {
          Lcp->Restart.Tries++;
          LCP_Send_Terminate_Req(Ppp);
        }
      }
      break;
    default:
      break;
  }
}
