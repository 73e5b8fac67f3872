// PAP (RFC 1334), the client side: one Authenticate-Request with the login
// name and password, and the peer's Ack or Nak.  The program never takes
// the authenticating side, so it keeps no list of peers' credentials and an
// Authenticate-Request of the peer goes unanswered.  The copies of the
// login name and password that PAP and CHAP use are made and wiped here.
#include "engine/rtl/Rtl.h"
#include "update/net/Pppoe.h"

namespace {

PAP_SERVICE *PapOf(PPP_SERVICE *Ppp) { return (PAP_SERVICE *)PppProtocolData(Ppp, PPP_PROTOCOL_PAP); }
CHAP_SERVICE *ChapOf(PPP_SERVICE *Ppp) { return (CHAP_SERVICE *)PppProtocolData(Ppp, PPP_PROTOCOL_CHAP); }

}  // namespace

VOID PppSetCredentials(PPP_SERVICE *Ppp, const PPPOE_CONFIG *Config) {
  PAP_SERVICE *Pap = PapOf(Ppp);
  CHAP_SERVICE *Chap = ChapOf(Ppp);
  // PPPOEInit refused texts longer than the PAP record.
  UINT8 Name = Config->NameLength <= kPppoeCredentialMax ? Config->NameLength : (UINT8)kPppoeCredentialMax;
  UINT8 Password =
      Config->PasswordLength <= kPppoeCredentialMax ? Config->PasswordLength : (UINT8)kPppoeCredentialMax;
  Pap->NameLength = Name;
  Pap->PasswordLength = Password;
  CopyMem(Pap->Name, Config->Login_Name, Name);
  CopyMem(Pap->Password, Config->Login_Password, Password);
  Chap->NameLength = Name;
  Chap->PasswordLength = Password;
  CopyMem(Chap->Name, Config->Login_Name, Name);
  CopyMem(Chap->Password, Config->Login_Password, Password);
}

VOID PppWipeCredentials(PPP_SERVICE *Ppp) {
  PAP_SERVICE *Pap = PapOf(Ppp);
  CHAP_SERVICE *Chap = ChapOf(Ppp);
  if (Pap != NULL) {
    NetWipe(Pap->Name, sizeof Pap->Name);
    NetWipe(Pap->Password, sizeof Pap->Password);
    Pap->NameLength = Pap->PasswordLength = 0;
  }
  if (Chap != NULL) {
    NetWipe(Chap->Name, sizeof Chap->Name);
    NetWipe(Chap->Password, sizeof Chap->Password);
    Chap->NameLength = Chap->PasswordLength = 0;
    Chap->Wiped = TRUE;
  }
}

EFI_STATUS PAP_Send_Authentication(PPP_SERVICE *Ppp, PAP_SERVICE *Pap) {
  DebugPrint(DEBUG_INFO, "PAP Send Authentication\n");
  UINTN Length = (UINTN)Pap->NameLength + Pap->PasswordLength + 6;
  if (Pap->RequestLength != Length) {
    return EFI_INVALID_PARAMETER;
  }
  UINT8 *Frame = NewPppFrame(Ppp, Length, kPppPap);
  if (Frame == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINT8 *At = Frame + kPppFrameHeader;
  At[0] = 1;
  At[1] = ++LcpIdentifier;
  NetPut16(At + 2, (UINT16)Length);
  At[4] = Pap->NameLength;
  CopyMem(At + 5, Pap->Name, Pap->NameLength);
  At[5 + Pap->NameLength] = Pap->PasswordLength;
  CopyMem(At + 6 + Pap->NameLength, Pap->Password, Pap->PasswordLength);
  return PPPOE_Send_Frame(Ppp->Service, Frame, kPppFrameHeader + Length);
}

VOID PPP_PAP_Interpret(PPP_SERVICE *Ppp, const UINT8 *Packet, UINT16 Length) {
  DebugPrint(DEBUG_INFO, "PPP_PAP_Interpret\n");
  PAP_SERVICE *Pap = PapOf(Ppp);
  // An answer counts only for the request the program sent.
  if (Packet[0] != 1 && Pap->State != PAP_REQUEST_SENT) {
    PppLcp(Ppp)->DiscardCounter++;
    return;
  }
  switch (Packet[0]) {
    case 2:  // Authenticate-Ack (a repeated one leaves IPCP as it is)
      if (PppIpcp(Ppp)->IPCPCurrentState == PPP_INITIAL) {
        PppIpcp(Ppp)->IPCPCurrentState = PPP_REQ_SENT;
        DebugPrint(DEBUG_INFO, "IPCP CurrentState set to REQ_SENT\n");
      }
      break;
    case 3:  // Authenticate-Nak
      Pap->State = PAP_FAILED;
      break;
    default:  // the peer's Authenticate-Request: the client does not answer
      break;
  }
}
