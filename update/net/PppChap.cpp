// CHAP with MD5 (RFC 1994), the client side: each Challenge of the peer is
// answered with MD5(identifier, password, challenge value) and the login
// name; Success hands over to IPCP, Failure ends the session.  The password
// itself never leaves the program.
#include "engine/rtl/Rtl.h"
#include "update/net/Pppoe.h"

namespace {

constexpr UINTN kChapValueMax = 255;

CHAP_SERVICE *ChapOf(PPP_SERVICE *Ppp) { return (CHAP_SERVICE *)PppProtocolData(Ppp, PPP_PROTOCOL_CHAP); }

}  // namespace

EFI_STATUS CHAP_Send_Response(PPP_SERVICE *Ppp, const UINT8 *Packet, UINT16 Length) {
  CHAP_SERVICE *Chap = ChapOf(Ppp);
  // Value-Size must cover at least one byte and stay within the packet.
  UINTN ValueSize = Length >= 5 ? Packet[4] : 0;
  if (ValueSize == 0 || 5 + ValueSize > Length) {
    DebugPrint(DEBUG_ERROR, "CHAP Challenge with a bad value size\n");
    PppLcp(Ppp)->DiscardCounter++;
    return EFI_INVALID_PARAMETER;
  }
  if (Chap->Wiped) {
    DebugPrint(DEBUG_ERROR, "CHAP Challenge after the session came up: no secret kept\n");
    return EFI_NOT_READY;
  }
  UINT8 Input[1 + sizeof Chap->Password + kChapValueMax];
  UINTN InputLength = 0;
  Input[InputLength++] = Packet[1];
  CopyMem(Input + InputLength, Chap->Password, Chap->PasswordLength);
  InputLength += Chap->PasswordLength;
  CopyMem(Input + InputLength, Packet + 5, ValueSize);
  InputLength += ValueSize;
  UINT8 Digest[16];
  MD5(Input, (UINT16)InputLength, Digest);
  NetWipe(Input, sizeof Input);

  UINTN ResponseLength = 21 + Chap->NameLength;
  UINT8 *Frame = NewPppFrame(Ppp, ResponseLength, kPppChap);
  if (Frame == NULL) {
    NetWipe(Digest, sizeof Digest);
    return EFI_OUT_OF_RESOURCES;
  }
  UINT8 *At = Frame + kPppFrameHeader;
  At[0] = 2;
  At[1] = Packet[1];
  NetPut16(At + 2, (UINT16)ResponseLength);
  At[4] = sizeof Digest;
  CopyMem(At + 5, Digest, sizeof Digest);
  CopyMem(At + 21, Chap->Name, Chap->NameLength);
  NetWipe(Digest, sizeof Digest);
  Chap->Responded = TRUE;
  return PPPOE_Send_Frame(Ppp->Service, Frame, kPppFrameHeader + ResponseLength);
}

VOID PPP_CHAP_Interpret(PPP_SERVICE *Ppp, const UINT8 *Packet, UINT16 Length) {
  if (PppLcp(Ppp)->LCPCurrentState != PPP_OPENED) {
    PppLcp(Ppp)->DiscardCounter++;
    return;
  }
  DebugPrint(DEBUG_INFO, "PPP_CHAP_Interpret\n");
  CHAP_SERVICE *Chap = ChapOf(Ppp);
  switch (Packet[0]) {
    case 1:  // Challenge
      CHAP_Send_Response(Ppp, Packet, Length);
      break;
    case 3:  // Success, of a response that went out, before IPCP began
      if (Chap->Responded && PppIpcp(Ppp)->IPCPCurrentState == PPP_INITIAL) {
        PppIpcp(Ppp)->IPCPCurrentState = PPP_ACK_RCVD;
      }
      break;
    case 4:  // Failure
      if (Chap->Responded) {
        Chap->State = CHAP_FAILED;
      }
      break;
    default:
      break;
  }
}
