// IPCP (RFC 1332) with the DNS server options of RFC 1877: the program's
// request (its address and, while asked, the primary and secondary DNS
// servers), the checks of the peer's request, Nak and Reject, the state
// table and the restart timer.  A peer that rejects a DNS option gets a new
// request without it, so that IPCP still opens; a Nak's options other than
// the three are not asked for.  IPCP shares LCP's reply buffers, counters
// and senders.
#include "engine/rtl/Rtl.h"
#include "update/net/Pppoe.h"

namespace {

constexpr UINT8 kIpAddress = 3;
constexpr UINT8 kPrimaryDns = 0x81;
constexpr UINT8 kSecondaryDns = 0x83;

BOOLEAN IsZero(const UINT8 *Address) { return (Address[0] | Address[1] | Address[2] | Address[3]) == 0; }
BOOLEAN IsKnown(UINT8 Type) { return Type == kIpAddress || Type == kPrimaryDns || Type == kSecondaryDns; }

VOID Count(PPP_SERVICE *Ppp) { PppLcp(Ppp)->DiscardCounter++; }

// The options of a packet, checked: every length at least 2 and within the
// packet, the three known ones exactly 6.
BOOLEAN OptionsValid(const UINT8 *Packet, UINT16 Length) {
  const UINT8 *Options = Packet + 4;
  UINTN Size = Length - 4u;
  if (!PppOptionsValid(Options, Size)) {
    return FALSE;
  }
  for (UINTN At = 0; At < Size; At += Options[At + 1]) {
    if (IsKnown(Options[At]) && Options[At + 1] != 6) {
      return FALSE;
    }
  }
  return TRUE;
}

// Configure-Ack, -Nak and -Reject answer the program's last request only.
BOOLEAN AnswersRequest(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length) {
  if (!Ipcp->Started || Packet[1] != Ipcp->RequestIdentifier || !OptionsValid(Packet, Length)) {
    Count(Ppp);
    return FALSE;
  }
  Ipcp->Restart.Tries = 0;
  return TRUE;
}

VOID BothStopped(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp) {
  Ipcp->IPCPCurrentState = PPP_STOPPED;
  PppLcp(Ppp)->LCPCurrentState = PPP_STOPPED;
}

// The peer's Configure-Request: check; the state that an Ack or a refusal
// leads to (no change for a packet dropped).
VOID TakeRequest(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length, UINT8 Acked,
                 UINT8 Refused) {
  EFI_STATUS Status = NCP_Configure_Req_Check(Ppp, Ipcp, Packet, Length);
  if (Status == EFI_SUCCESS && Acked != 0) {
    Ipcp->IPCPCurrentState = Acked;
  } else if (Status == EFI_UNSUPPORTED && Refused != 0) {
    Ipcp->IPCPCurrentState = Refused;
  }
}

// Codes 7 and above: a Code-Reject, except the count of an Echo-Reply in
// Stopping.
VOID OtherCode(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length) {
  if (Packet[0] == PPP_ECHO_REPLY && Ipcp->IPCPCurrentState == PPP_STOPPING) {
    Count(Ppp);
  } else {
    LCP_Send_Code_Reject(Ppp, PppLcp(Ppp), Packet, Length);
  }
}

VOID NCP_IP_Stopping_State(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length) {
  LCP_SERVICE *Lcp = PppLcp(Ppp);
  switch (Packet[0]) {
    case PPP_CONFIGURE_REQUEST:
    case PPP_CONFIGURE_ACK:
    case PPP_CONFIGURE_NAK:
      Count(Ppp);
      break;
    case PPP_CONFIGURE_REJECT:
      if (AnswersRequest(Ppp, Ipcp, Packet, Length) &&
          NCP_IP_Configure_Reject_Check(Ppp, Ipcp, Packet, Length) == EFI_SUCCESS) {
        BothStopped(Ppp, Ipcp);
      }
      break;
    case PPP_TERMINATE_REQUEST:
      LCP_Send_Terminate_Ack(Ppp, Lcp, Packet, Length);
      Ipcp->IPCPCurrentState = PPP_STARTING;
      Lcp->LCPCurrentState = PPP_STARTING;
      break;
    case PPP_TERMINATE_ACK:
      BothStopped(Ppp, Ipcp);
      break;
    default:
      OtherCode(Ppp, Ipcp, Packet, Length);
      break;
  }
}

// Req-Sent (6), Ack-Rcvd (7) and Ack-Sent (8): the negotiation.  A Reject
// of a DNS option is answered with a request without it.
VOID Negotiating(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length) {
  UINT8 State = Ipcp->IPCPCurrentState;
  switch (Packet[0]) {
    case PPP_CONFIGURE_REQUEST:
      if (State == PPP_ACK_SENT) {
        TakeRequest(Ppp, Ipcp, Packet, Length, 0, PPP_REQ_SENT);
      } else {
        TakeRequest(Ppp, Ipcp, Packet, Length, State == PPP_REQ_SENT ? PPP_ACK_SENT : PPP_OPENED, 0);
      }
      break;
    case PPP_CONFIGURE_ACK:
      if (!AnswersRequest(Ppp, Ipcp, Packet, Length)) {
        break;
      }
      if (State == PPP_REQ_SENT) {
        Ipcp->IPCPCurrentState = PPP_ACK_RCVD;
      } else if (State == PPP_ACK_SENT) {
        Ipcp->IPCPCurrentState = PPP_OPENED;
      } else if (!EFI_ERROR(NCP_IP_Send_Config_Req(Ppp, Ipcp))) {  // a second Ack
        Ipcp->IPCPCurrentState = PPP_REQ_SENT;
      }
      break;
    case PPP_CONFIGURE_NAK:
      if (AnswersRequest(Ppp, Ipcp, Packet, Length) &&
          NCP_Configure_Nak_Check(Ppp, Ipcp, Packet, Length) == EFI_SUCCESS &&
          !EFI_ERROR(NCP_IP_Send_Config_Req(Ppp, Ipcp)) && State == PPP_ACK_RCVD) {
        Ipcp->IPCPCurrentState = PPP_REQ_SENT;
      }
      break;
    case PPP_CONFIGURE_REJECT:
      if (!AnswersRequest(Ppp, Ipcp, Packet, Length)) {
        break;
      }
      if (NCP_IP_Configure_Reject_Check(Ppp, Ipcp, Packet, Length) != EFI_SUCCESS) {
        BothStopped(Ppp, Ipcp);
      } else {
        NCP_IP_Send_Config_Req(Ppp, Ipcp);
        if (State == PPP_ACK_RCVD) {
          Ipcp->IPCPCurrentState = PPP_REQ_SENT;
        }
      }
      break;
    case PPP_TERMINATE_REQUEST:
      LCP_Send_Terminate_Ack(Ppp, PppLcp(Ppp), Packet, Length);
      if (State != PPP_REQ_SENT) {
        Ipcp->IPCPCurrentState = PPP_REQ_SENT;
      }
      break;
    case PPP_TERMINATE_ACK:
      if (State == PPP_ACK_RCVD) {
        Ipcp->IPCPCurrentState = PPP_REQ_SENT;
      }
      break;
    default:
      OtherCode(Ppp, Ipcp, Packet, Length);
      break;
  }
}

VOID NCP_IP_Req_Sent_State(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length) {
  Negotiating(Ppp, Ipcp, Packet, Length);
}
VOID NCP_IP_Ack_Rcvd_State(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length) {
  Negotiating(Ppp, Ipcp, Packet, Length);
}
VOID NCP_IP_Ack_Sent_State(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length) {
  Negotiating(Ppp, Ipcp, Packet, Length);
}

VOID NCP_IP_Opened_State(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length) {
  switch (Packet[0]) {
    case PPP_CONFIGURE_REQUEST:
      if (!EFI_ERROR(NCP_IP_Send_Config_Req(Ppp, Ipcp))) {
        TakeRequest(Ppp, Ipcp, Packet, Length, PPP_ACK_SENT, PPP_REQ_SENT);
      }
      break;
    case PPP_CONFIGURE_ACK:
      if (AnswersRequest(Ppp, Ipcp, Packet, Length) && !EFI_ERROR(NCP_IP_Send_Config_Req(Ppp, Ipcp))) {
        Ipcp->IPCPCurrentState = PPP_REQ_SENT;
      }
      break;
    case PPP_CONFIGURE_NAK:
      if (AnswersRequest(Ppp, Ipcp, Packet, Length)) {
        NCP_Configure_Nak_Check(Ppp, Ipcp, Packet, Length);
        if (!EFI_ERROR(NCP_IP_Send_Config_Req(Ppp, Ipcp))) {
          Ipcp->IPCPCurrentState = PPP_REQ_SENT;
        }
      }
      break;
    case PPP_CONFIGURE_REJECT:
      if (AnswersRequest(Ppp, Ipcp, Packet, Length)) {
        if (NCP_IP_Configure_Reject_Check(Ppp, Ipcp, Packet, Length) != EFI_SUCCESS) {
          if (!EFI_ERROR(LCP_Send_Terminate_Req(Ppp))) {
            Ipcp->IPCPCurrentState = PPP_STOPPING;
          }
        } else if (!EFI_ERROR(NCP_IP_Send_Config_Req(Ppp, Ipcp))) {
          Ipcp->IPCPCurrentState = PPP_REQ_SENT;
        }
      }
      break;
    case PPP_TERMINATE_REQUEST:
      Ipcp->IPCPCurrentState = PPP_STOPPING;
      LCP_Send_Terminate_Ack(Ppp, PppLcp(Ppp), Packet, Length);
      break;
    case PPP_TERMINATE_ACK:
      if (!EFI_ERROR(NCP_IP_Send_Config_Req(Ppp, Ipcp))) {
        Ipcp->IPCPCurrentState = PPP_REQ_SENT;
      }
      break;
    default:
      OtherCode(Ppp, Ipcp, Packet, Length);
      break;
  }
}

typedef VOID (*IPCP_STATE_HANDLER)(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length);
struct IPCP_STATE_ROW {
  UINT8 State;
  IPCP_STATE_HANDLER Handler;
};
// States 0 to 4 have no handler: packets dropped.
const IPCP_STATE_ROW kIpcpStateTable[] = {{PPP_STOPPING, NCP_IP_Stopping_State},
                                          {PPP_REQ_SENT, NCP_IP_Req_Sent_State},
                                          {PPP_ACK_RCVD, NCP_IP_Ack_Rcvd_State},
                                          {PPP_ACK_SENT, NCP_IP_Ack_Sent_State},
                                          {PPP_OPENED, NCP_IP_Opened_State},
                                          {255, NULL}};

VOID PutOption(UINT8 *At, UINT8 Type, const UINT8 *Address) {
  At[0] = Type;
  At[1] = 6;
  CopyMem(At + 2, Address, 4);
}

}  // namespace

UINT16 IpcpRequestLength(const IPCP_SERVICE *Ipcp) {
  return (UINT16)(10 + (Ipcp->AskPrimaryDns ? 6 : 0) + (Ipcp->AskSecondaryDns ? 6 : 0));
}

EFI_STATUS NCP_IP_Send_Config_Req(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp) {
  DebugPrint(DEBUG_INFO, "NCP_IP_Send_Config_Req\n");
  LCP_SERVICE *Lcp = PppLcp(Ppp);
  UINT16 Length = Lcp->RequestLength;
  if (Length != IpcpRequestLength(Ipcp)) {
    return EFI_INVALID_PARAMETER;
  }
  UINT8 *Frame = NewPppFrame(Ppp, Length, kPppIpcp);
  if (Frame == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINT8 *At = Frame + kPppFrameHeader + 4;
  PutOption(At, kIpAddress, Ipcp->LocalAddress);
  At += 6;
  if (Ipcp->AskPrimaryDns) {
    PutOption(At, kPrimaryDns, Ipcp->PrimaryDns);
    At += 6;
  }
  if (Ipcp->AskSecondaryDns) {
    PutOption(At, kSecondaryDns, Ipcp->SecondaryDns);
  }
  Ipcp->RequestIdentifier = ++LcpIdentifier;
  Frame[22] = PPP_CONFIGURE_REQUEST;
  Frame[23] = Ipcp->RequestIdentifier;
  NetPut16(Frame + 24, Length);
  // Without authentication nothing moved IPCP on yet: the first request
  // enters Req-Sent, so that the answers are taken.
  if (Ipcp->IPCPCurrentState == PPP_INITIAL) {
    Ipcp->IPCPCurrentState = PPP_REQ_SENT;
  }
  Ipcp->Started = TRUE;
  Ipcp->Restart.Ticks = 0;
  return PPPOE_Send_Frame(Ppp->Service, Frame, kPppFrameHeader + Length);
}

VOID PPP_NCP_IP_Interpret(PPP_SERVICE *Ppp, const UINT8 *Packet, UINT16 Length) {
  DebugPrint(DEBUG_INFO, "PPP NCP IP Interpret\n");
  LCP_SERVICE *Lcp = PppLcp(Ppp);
  IPCP_SERVICE *Ipcp = PppIpcp(Ppp);
  Lcp->ReceiveIdentifier = Packet[1];
  Lcp->ReceivedLength = Length;
  Lcp->ReceivedProtocol = Ppp->CurrentProtocol;
  for (const IPCP_STATE_ROW *Row = kIpcpStateTable; Row->State != 255; Row++) {
    if (Row->State == Ipcp->IPCPCurrentState) {
      Row->Handler(Ppp, Ipcp, Packet, Length);
      return;
    }
  }
  Count(Ppp);
}

EFI_STATUS NCP_Configure_Req_Check(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length) {
  DebugPrint(DEBUG_INFO, "NCP_Configure_Req_Check\n");
  LCP_SERVICE *Lcp = PppLcp(Ppp);
  Ipcp->ReplyFlags = 0;
  Lcp->NakLength = 0;
  Lcp->RejectLength = 0;
  if (Length == 4) {
    LCP_Send_Config_Ack(Ppp, Lcp, Packet, Length);
    return EFI_SUCCESS;
  }
  const UINT8 *Options = Packet + 4;
  UINTN Size = Length - 4u;
  if (!PppOptionsValid(Options, Size)) {
    DebugPrint(DEBUG_ERROR, "IPCP Configure-Request with malformed options\n");
    Count(Ppp);
    return EFI_ABORTED;
  }
  BOOLEAN Fits = TRUE;
  for (UINTN At = 0; At < Size; At += Options[At + 1]) {
    const UINT8 *Option = Options + At;
    BOOLEAN Reject = FALSE;
    if (!IsKnown(Option[0]) || Option[1] != 6) {
      Reject = TRUE;  // unknown, or a known option of another length
    } else if (Option[0] == kIpAddress) {
      if (IsZero(Option + 2)) {
        Count(Ppp);
      } else {
        CopyMem(Ipcp->PeerAddress, Option + 2, 4);
        DebugPrint(DEBUG_INFO, "PPPoE NCP_IP_ADDRESS IP = %d.%d.%d.%d\n", Option[2], Option[3], Option[4],
                   Option[5]);
      }
    } else if (IsZero(Option + 2)) {
      Reject = TRUE;
    } else {
      CopyMem(Option[0] == kPrimaryDns ? Ipcp->PrimaryDns : Ipcp->SecondaryDns, Option + 2, 4);
    }
    if (Reject) {
      Ipcp->ReplyFlags |= 0x01;
      Fits &= PppBufferAppend(Lcp->RejectBuffer, &Lcp->RejectLength, Lcp->Mru, Option, Option[1]);
    }
  }
  if (!Fits) {
    Count(Ppp);
    return EFI_ABORTED;
  }
  if (Lcp->RejectLength != 0) {
    LCP_Send_Config_Reject(Ppp, Lcp);
    Lcp->RejectLength = 0;
    return EFI_UNSUPPORTED;
  }
  LCP_Send_Config_Ack(Ppp, Lcp, Packet, Length);
  return EFI_SUCCESS;
}

// The peer's Nak of the program's request (options checked by the caller):
// the addresses it supplies are taken; other options are not asked for.
EFI_STATUS NCP_Configure_Nak_Check(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length) {
  PppLcp(Ppp)->RejectLength = 0;
  Ipcp->ReplyFlags = 0;
  const UINT8 *Options = Packet + 4;
  UINTN Size = Length - 4u;
  for (UINTN At = 0; At < Size; At += Options[At + 1]) {
    const UINT8 *Option = Options + At;
    if (Option[0] == kIpAddress) {
      CopyMem(Ipcp->LocalAddress, Option + 2, 4);
    } else if (Option[0] == kPrimaryDns) {
      CopyMem(Ipcp->PrimaryDns, Option + 2, 4);
    } else if (Option[0] == kSecondaryDns) {
      CopyMem(Ipcp->SecondaryDns, Option + 2, 4);
    }
  }
  return EFI_SUCCESS;
}

// The peer's Reject of the program's request (options checked by the
// caller): the IP address cannot be left out; a DNS option can.
EFI_STATUS NCP_IP_Configure_Reject_Check(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet,
                                         UINT16 Length) {
  EFI_STATUS Status = EFI_SUCCESS;
  const UINT8 *Options = Packet + 4;
  UINTN Size = Length - 4u;
  for (UINTN At = 0; At < Size; At += Options[At + 1]) {
    if (Options[At] == kIpAddress) {
      Status = EFI_UNSUPPORTED;
    } else if (Options[At] == kPrimaryDns) {
      Ipcp->AskPrimaryDns = 0;
    } else if (Options[At] == kSecondaryDns) {
      Ipcp->AskSecondaryDns = 0;
    }
  }
  PppLcp(Ppp)->RequestLength = IpcpRequestLength(Ipcp);
  DebugPrint(DEBUG_INFO, "[NCP_IP_Configure_Reject_Check] Status = %x\n", Status);
  return Status;
}

VOID IpcpTimerTick(PPP_SERVICE *Ppp) {
  IPCP_SERVICE *Ipcp = PppIpcp(Ppp);
  UINT8 State = Ipcp->IPCPCurrentState;
  if (!Ipcp->Started || (State != PPP_REQ_SENT && State != PPP_ACK_RCVD && State != PPP_ACK_SENT) ||
      !PppRestartTick(&Ipcp->Restart)) {
    return;
  }
  Ipcp->IPCPCurrentState = PppRestartExpired(&Ipcp->Restart, State, "IPCP");
  if (Ipcp->IPCPCurrentState != PPP_STOPPED) {
    NCP_IP_Send_Config_Req(Ppp, Ipcp);
  }
}
