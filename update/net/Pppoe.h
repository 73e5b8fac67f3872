// The PPPoE client (kovopppoe) and the PPP layer above it: discovery and
// session frames over a managed-network child (PppoeDiscovery.cpp), PPP
// framing and LCP (PppLcp.cpp), PAP (PppPap.cpp), CHAP with MD5
// (PppChap.cpp, Md5.cpp), IPCP (PppIpcp.cpp), and the session stage with
// KovoPppoeData and the stop (PppoeSession.cpp).
//
// Choices every part relies on:
//  - One session at a time: PPPOEInit releases the session of an earlier
//    call before it makes a new one (PppoeSessionFree releases the last).
//    PPPOE_Stop ends the session's traffic but leaves its record, so that a
//    caller that still holds the pointer gets EFI_NOT_READY, not freed memory.
//  - Frames are handled, and the state machines run, in the receive
//    notification and the 0.5 s timer at TPL_CALLBACK; the callers' paths
//    that change the same records raise to TPL_CALLBACK around the change.
//  - Every received frame, tag, packet and option is checked against the
//    bytes that arrived before it is read; what fails a check is dropped and
//    counted (DroppedFrames, the LCP discard counter).
//  - Multi-byte fields of frames are big-endian and are built and read byte
//    by byte; the Host-Uniq value is the counter in memory order.
//  - The login name and password never reach the debug output: frames of
//    PAP and CHAP are not dumped, and every sent frame is wiped before it is
//    freed.  The PAP and CHAP copies of the secrets are wiped when Session
//    ends, and the MD5 input as soon as the digest is made.
#pragma once

#include "Uefi.h"
#include "protocol/Ip4.h"
#include "protocol/KovoPppoeData.h"
#include "protocol/ManagedNetwork.h"
#include "protocol/UpdateNetwork.h"
#include "update/net/NetClients.h"

// ---- Frames ----------------------------------------------------------------------
constexpr UINT16 kPppoeDiscoveryType = 0x8863;
constexpr UINT16 kPppoeSessionType = 0x8864;
constexpr UINT8 kPppoeVersionType = 0x11;
constexpr UINT8 kPppoePadi = 0x09;
constexpr UINT8 kPppoePado = 0x07;
constexpr UINT8 kPppoePadr = 0x19;
constexpr UINT8 kPppoePads = 0x65;
constexpr UINT8 kPppoePadt = 0xA7;
constexpr UINT16 kPppoeTagEnd = 0x0000;
constexpr UINT16 kPppoeTagServiceName = 0x0101;
constexpr UINT16 kPppoeTagAcName = 0x0102;
constexpr UINT16 kPppoeTagHostUniq = 0x0103;
constexpr UINT16 kPppoeTagAcCookie = 0x0104;
constexpr UINT16 kPppoeTagServiceNameError = 0x0201;
constexpr UINT16 kPppoeTagAcSystemError = 0x0202;
constexpr UINT16 kPppoeTagGenericError = 0x0203;
constexpr UINTN kPppoeHeaderSize = 20;   // Ethernet 14, PPPoE 6
constexpr UINTN kPppFrameHeader = 22;    // and the PPP protocol
constexpr UINTN kPppoeMaxPayload = 1484;  // tags of a discovery frame
// The largest frame copied from a receive (Ethernet header and 1500 bytes).
constexpr UINTN kPppoeMaxFrame = 1514;
// The Service-Name asked for when the caller names none: empty, any
// service (most concentrators answer nothing else).
extern const CHAR8 kPppoeDefaultServiceName[];
constexpr UINT64 kPppoeTimerPeriod = 5000000;  // 0.5 s
constexpr UINT32 kPppoeMaxRetries = 5;

constexpr UINT16 kPppIpv4 = 0x0021;
constexpr UINT16 kPppIpcp = 0x8021;
constexpr UINT16 kPppLcp = 0xC021;
constexpr UINT16 kPppPap = 0xC023;
constexpr UINT16 kPppChap = 0xC223;

// PPPOEState.
enum : UINT16 { PPPOE_IDLE = 0, PPPOE_PADI_SENT = 1, PPPOE_PADR_SENT = 2, PPPOE_SESSION_STAGE = 3, PPPOE_PADT_RECEIVED = 4 };
// The failure code.
enum : UINT16 {
  PPPOE_FAIL_NONE = 0,
  PPPOE_FAIL_DISCOVERY = 1,
  PPPOE_FAIL_LCP = 2,
  PPPOE_FAIL_PAP = 3,
  PPPOE_FAIL_CHAP = 4,
  PPPOE_FAIL_IPCP = 5
};
// RFC 1661 state numbers, shared by LCP and IPCP.
enum : UINT8 {
  PPP_INITIAL = 0,
  PPP_STARTING = 1,
  PPP_CLOSED = 2,
  PPP_STOPPED = 3,
  PPP_CLOSING = 4,
  PPP_STOPPING = 5,
  PPP_REQ_SENT = 6,
  PPP_ACK_RCVD = 7,
  PPP_ACK_SENT = 8,
  PPP_OPENED = 9
};
// Packet codes of LCP and IPCP.
enum : UINT8 {
  PPP_CONFIGURE_REQUEST = 1,
  PPP_CONFIGURE_ACK = 2,
  PPP_CONFIGURE_NAK = 3,
  PPP_CONFIGURE_REJECT = 4,
  PPP_TERMINATE_REQUEST = 5,
  PPP_TERMINATE_ACK = 6,
  PPP_CODE_REJECT = 7,
  PPP_PROTOCOL_REJECT = 8,
  PPP_ECHO_REQUEST = 9,
  PPP_ECHO_REPLY = 10,
  PPP_DISCARD_REQUEST = 11
};
// PPP phases.
enum : UINT16 { PPP_PHASE_NONE = 0, PPP_PHASE_LCP = 1, PPP_PHASE_PAP = 2, PPP_PHASE_CHAP = 3, PPP_PHASE_IPCP = 4 };
// PppAuthMethod.
enum : UINT8 { PPP_AUTH_NONE = 0, PPP_AUTH_CHAP = 1, PPP_AUTH_PAP = 2 };

// ---- Records -----------------------------------------------------------------------
struct PPPOE_SESSION;
struct PPP_SERVICE;

struct PPPOE_ADDRESS {
  UINT8 ServerMac[6];
  UINT8 ClientMac[6];
  UINT8 SessionId[2];  // network order
};

// The receive token with the frame copy it hands to the handlers.
struct PPPOE_RECEIVE_CONTEXT {
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN Token;
  PPPOE_SESSION *Service;
  VOID (*Handler)(PPPOE_SESSION *Service, const UINT8 *Frame, UINTN Length);  // the session stage's
  UINT8 Frame[kPppoeMaxFrame];
};

// PPPOEService.  The first members are read by the connection flow (it
// clears the managed network's configuration after a failed discovery).
struct PPPOE_SESSION {
  EFI_SERVICE_BINDING_PROTOCOL *MnpSb;
  EFI_MANAGED_NETWORK_PROTOCOL *Mnp;
  EFI_SERVICE_BINDING_PROTOCOL *Ip4Sb;
  EFI_IP4_PROTOCOL *Ip4;
  EFI_SIMPLE_NETWORK_MODE SnpMode;
  EFI_HANDLE MnpChild;
  EFI_HANDLE Ip4Child;
  EFI_HANDLE ImageHandle;
  EFI_MANAGED_NETWORK_CONFIG_DATA MnpConfig;
  PPPOE_RECEIVE_CONTEXT *Receive;
  EFI_EVENT Timer;
  volatile UINT16 PPPOEState;
  volatile UINT16 FailureCode;
  UINT32 PPPOEHostUniq;
  PPPOE_ADDRESS *PPPOEAddress;
  const UINT8 *LastDiscoveryFrame;  // valid while a discovery frame is handled
  UINTN LastDiscoveryLength;
  PPP_SERVICE *Ppp;
  PPPOE_CONFIG *Config;
  EFI_EVENT_NOTIFY TimerNotify;
  // Frames dropped by a check, and session frames handed to PPP.
  UINT32 DroppedFrames;
  UINT32 SessionFrames;
  KOVO_PPPOE_DATA *Published;  // once Session published the session
};

// A restart timer of a negotiation (RFC 1661), counted in PPPoE timer ticks.
struct PPP_RESTART {
  UINT8 Ticks;  // since the last request
  UINT8 Tries;  // requests the timer repeated without an answer
};
constexpr UINT8 kPppRestartTicks = 6;  // 3 s
constexpr UINT8 kPppMaxConfigure = 10;
constexpr UINT8 kPppMaxTerminate = 2;

struct LCP_OPTIONS {
  UINT32 Magic;  // 0: not requested
  UINT32 Accm;
  UINT16 AuthProtocol;
  UINT8 Pfc;
  UINT8 Acfc;
  UINT8 AccmFlag;
  UINT8 MruFlag;
};

struct LCP_SERVICE {
  UINT8 ReplyFlags;  // bit 0 a Reject, bit 1 a Nak pending
  volatile UINT16 LCPCurrentState;
  UINT16 Mru;
  UINT16 NakLength;
  UINT16 RejectLength;
  UINT16 EchoCounter;
  UINT16 DiscardCounter;
  UINT16 RequestProtocol;
  UINT16 RequestLength;  // of the IPCP Configure-Request, set by Session
  UINT16 PeerMru;
  UINT16 ReceivedProtocol;
  UINT16 ReceivedLength;
  UINT8 ReceiveIdentifier;
  LCP_OPTIONS Own;
  UINT8 PeerOptions[16];
  UINT8 *NakBuffer;     // Mru bytes
  UINT8 *RejectBuffer;  // Mru bytes
  UINT8 RequestIdentifier;  // of the last Configure-Request sent
  PPP_RESTART Restart;
};

enum : UINT8 { PAP_IDLE = 0, PAP_REQUEST_SENT = 1, PAP_FAILED = 3 };
struct PAP_SERVICE {
  volatile UINT8 State;
  UINT8 NameLength;
  UINT8 PasswordLength;
  UINT16 RequestLength;
  UINT16 Protocol;
  CHAR8 Name[kPppoeCredentialMax];
  CHAR8 Password[kPppoeCredentialMax];
};

constexpr UINT16 CHAP_FAILED = 4;
struct CHAP_SERVICE {
  volatile UINT16 State;
  UINT16 NameLength;
  UINT16 PasswordLength;
  CHAR8 Name[41];
  CHAR8 Password[41];
  BOOLEAN Responded;  // a Response went out for a Challenge
  BOOLEAN Wiped;      // the secret is gone: later Challenges go unanswered
};

struct IPCP_SERVICE {
  UINT8 ReplyFlags;
  UINT8 AskPrimaryDns;
  UINT8 AskSecondaryDns;
  volatile UINT8 IPCPCurrentState;
  UINT8 LocalAddress[4];
  UINT8 PeerAddress[4];
  UINT8 PrimaryDns[4];
  UINT8 SecondaryDns[4];
  UINT8 RequestIdentifier;
  BOOLEAN Started;  // the program's first request went out
  PPP_RESTART Restart;
};

enum : UINT16 { PPP_PROTOCOL_LCP = 1, PPP_PROTOCOL_PAP = 2, PPP_PROTOCOL_CHAP = 3, PPP_PROTOCOL_IPCP = 4 };
struct PPP_PROTOCOL {
  CHAR8 Tag[4];
  PPP_PROTOCOL *Next;
  PPP_PROTOCOL *Previous;
  UINT16 Index;
  VOID *Data;
  LCP_SERVICE *Lcp;
};

struct PPP_SERVICE {
  volatile UINT16 Phase;
  UINT16 Open;
  UINT16 Role;  // 1: client, the only role taken
  UINT16 CurrentProtocol;
  PPP_PROTOCOL *First;
  PPP_PROTOCOL *Last;
  PPPOE_ADDRESS *Address;
  PPPOE_SESSION *Service;
};

extern UINT8 LcpIdentifier;
extern UINT8 PppAuthMethod;
extern PPP_SERVICE *gPppService;

// ---- PPPoE (PppoeDiscovery.cpp) ----------------------------------------------------
EFI_STATUS EFIAPI PPPOEInit(KOVO_PPPOE_PROTOCOL *This, EFI_HANDLE Controller, PPPOE_SESSION **Service,
                            PPPOE_CONFIG *Config);
EFI_STATUS EFIAPI Discovery(KOVO_PPPOE_PROTOCOL *This, PPPOE_SESSION *Service);
// Sends PADT in the session stage; back to IDLE with the names and the
// cookie freed.
VOID PPPOETerminate(PPPOE_SESSION *Service);
// Sends Length bytes of Frame (pool memory, header included) and owns it
// from then on: it is wiped and freed when the transmit completes or fails.
EFI_STATUS PPPOE_Send_Frame(PPPOE_SESSION *Service, UINT8 *Frame, UINTN Length);
// Handlers of a received frame copy (Length bytes from the Ethernet header).
VOID PppoeDiscoveryHandler(PPPOE_SESSION *Service, const UINT8 *Frame, UINTN Length);
VOID PppoeSessionHandler(PPPOE_SESSION *Service, const UINT8 *Frame, UINTN Length);
// Sets the failure code; a published session is no longer active.
VOID PppoeFail(PPPOE_SESSION *Service, UINT16 Code);
// One pass of a wait: ten reads of the delay port (about 10 us).
VOID PppoeWaitPass();
// Releases the module's session (children, events, records); the stop's
// steps first when it is still running.
VOID PppoeSessionFree();

// ---- PPP framing and LCP (PppLcp.cpp) -----------------------------------------------
// Makes the PPP service with its protocol records (LCP, PAP, CHAP, IPCP)
// from Config; NULL when memory is short.  PppFree releases it.
PPP_SERVICE *PppCreate(PPPOE_SESSION *Service, const PPPOE_CONFIG *Config);
VOID PppFree(PPP_SERVICE *Ppp);
VOID *PppProtocolData(PPP_SERVICE *Ppp, UINT16 Index);
LCP_SERVICE *PppLcp(PPP_SERVICE *Ppp);
IPCP_SERVICE *PppIpcp(PPP_SERVICE *Ppp);
// A zeroed frame of Length + 22 bytes with its Ethernet, PPPoE and PPP
// protocol fields; NULL when memory is short.
UINT8 *NewPppFrame(PPP_SERVICE *Ppp, UINTN Length, UINT16 Protocol);
// Sends a PPP packet: Code, Identifier and Data of DataLength bytes.
EFI_STATUS PppSendPacket(PPP_SERVICE *Ppp, UINT16 Protocol, UINT8 Code, UINT8 Identifier, const UINT8 *Data,
                         UINTN DataLength);
// A PPP frame of the session (PayloadLength: the checked PPPoE payload
// length) to its protocol.
VOID PppDispatch(PPP_SERVICE *Ppp, const UINT8 *Frame, UINTN PayloadLength);
EFI_STATUS CheckPppOutput(PPP_SERVICE *Ppp, BOOLEAN SendRequest);
// True when every option of the Length bytes at Options has a length of at
// least 2 that fits.
BOOLEAN PppOptionsValid(const UINT8 *Options, UINTN Length);
// Appends Length bytes to a reply buffer of Capacity bytes; FALSE when
// they do not fit.
BOOLEAN PppBufferAppend(UINT8 *Buffer, UINT16 *Used, UINTN Capacity, const UINT8 *Data, UINTN Length);
// The restart timer: TRUE when its time ran out on this tick.
BOOLEAN PppRestartTick(PPP_RESTART *Restart);
// A negotiation (Req-Sent, Ack-Rcvd, Ack-Sent) whose restart timer ran
// out: Stopped once kPppMaxConfigure requests went unanswered, else the
// state in which the caller repeats its request (Req-Sent for Ack-Rcvd).
UINT8 PppRestartExpired(PPP_RESTART *Restart, UINT8 State, const CHAR8 *Name);

// Packet handlers take the packet from its code on, Length = its checked
// length field.
VOID PPP_LCP_Interpret(PPP_SERVICE *Ppp, const UINT8 *Packet, UINT16 Length);
EFI_STATUS LCP_Configure_Req_Check(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length);
EFI_STATUS LCP_Send_Config_Req(PPP_SERVICE *Ppp);
EFI_STATUS LCP_Send_Config_Ack(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length);
EFI_STATUS LCP_Send_Config_Nak(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp);
EFI_STATUS LCP_Send_Config_Reject(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp);
EFI_STATUS LCP_Send_Terminate_Req(PPP_SERVICE *Ppp);
EFI_STATUS LCP_Send_Terminate_Ack(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length);
EFI_STATUS LCP_Send_Code_Reject(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length);
EFI_STATUS LCP_Send_Protocol_Reject(PPP_SERVICE *Ppp, const UINT8 *Frame, UINTN PayloadLength);
EFI_STATUS LCP_Send_Echo_Reply(PPP_SERVICE *Ppp, LCP_SERVICE *Lcp, const UINT8 *Packet, UINT16 Length);
// The restart timer of LCP (called by the PPPoE timer in the session stage).
VOID LcpTimerTick(PPP_SERVICE *Ppp);

// ---- PAP and CHAP (PppPap.cpp, PppChap.cpp, Md5.cpp) --------------------------------
EFI_STATUS PAP_Send_Authentication(PPP_SERVICE *Ppp, PAP_SERVICE *Pap);
VOID PPP_PAP_Interpret(PPP_SERVICE *Ppp, const UINT8 *Packet, UINT16 Length);
VOID PPP_CHAP_Interpret(PPP_SERVICE *Ppp, const UINT8 *Packet, UINT16 Length);
EFI_STATUS CHAP_Send_Response(PPP_SERVICE *Ppp, const UINT8 *Packet, UINT16 Length);
// Fills the PAP and CHAP records from Config; WipeCredentials clears them.
VOID PppSetCredentials(PPP_SERVICE *Ppp, const PPPOE_CONFIG *Config);
VOID PppWipeCredentials(PPP_SERVICE *Ppp);
// MD5 (RFC 1321) of Length bytes into Digest (16 bytes).
VOID MD5(const VOID *Input, UINT16 Length, UINT8 *Digest);

// ---- IPCP (PppIpcp.cpp) ----------------------------------------------------------------
EFI_STATUS NCP_IP_Send_Config_Req(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp);
VOID PPP_NCP_IP_Interpret(PPP_SERVICE *Ppp, const UINT8 *Packet, UINT16 Length);
EFI_STATUS NCP_Configure_Req_Check(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length);
EFI_STATUS NCP_Configure_Nak_Check(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length);
EFI_STATUS NCP_IP_Configure_Reject_Check(PPP_SERVICE *Ppp, IPCP_SERVICE *Ipcp, const UINT8 *Packet, UINT16 Length);
// The length of the program's request as the ask flags make it (10, 16, 22).
UINT16 IpcpRequestLength(const IPCP_SERVICE *Ipcp);
VOID IpcpTimerTick(PPP_SERVICE *Ppp);

// ---- Session stage (PppoeSession.cpp) ---------------------------------------------------
// The overall bound of Session's waits.
constexpr UINT64 kPppSessionTimeout = 300000000ULL;  // 30 s
EFI_STATUS EFIAPI Session(KOVO_PPPOE_PROTOCOL *This, PPPOE_SESSION *Service, EFI_IPv4_ADDRESS *LocalAddress,
                          EFI_IPv4_ADDRESS *DnsServer);
EFI_STATUS EFIAPI PPPOE_Stop(KOVO_PPPOE_PROTOCOL *This, PPPOE_SESSION *Service);
