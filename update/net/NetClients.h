// The update tool's network clients: the UDP4 and TCP4 session records and
// their operations, the DNS and HTTP sessions, the update index, the DHCP
// client and the five protocol interfaces that publish them.
//
// Choices every client relies on:
//  - One UDP4 session (owned by the DNS session) and one TCP4 session (owned
//    by the HTTP session) at a time; a new DNSInit or HTTPInit releases the
//    previous session's child, events and buffers before replacing them.
//  - Completion is learnt from byte flags that the token events' notify
//    functions set (context: the session record); the waits poll the
//    protocol and are bounded by timers on the platform clock.
//  - Every field received from the network is read within the received
//    length; a short or lying message is refused, never trusted.
//  - Debug output is one ASCII line per step; payloads are dumped as hex, at
//    most kNetHexDumpLimit bytes of each.  No credential is ever written.
//
// Buffers handed to callers are boot-services pool memory; who frees them is
// said at each function.
#pragma once

#include "Uefi.h"
#include "protocol/Ip4Config.h"
#include "protocol/Tcp4.h"
#include "protocol/Udp4.h"
#include "protocol/UpdateNetwork.h"

// ---- Shared addresses (set by the connection flow before the clients run) ----
extern EFI_IPv4_ADDRESS NetStationAddress;
extern EFI_IPv4_ADDRESS NetDnsServerAddress;
extern EFI_IPv4_ADDRESS RemoteIP;  // the last address DNS_GetIPbyName resolved

// Set by the notify function of every UDP time-out timer.
extern volatile UINT8 UdpTimeoutFlag;

constexpr UINTN kNetHexDumpLimit = 512;
constexpr UINT16 kDnsPort = 53;
constexpr UINT16 kHttpPort = 80;
constexpr UINT64 kUdpTimeout = 100000000ULL;  // 10 s in 100 ns units
constexpr UINTN kTcpReceiveSize = 4096;
// Failure of an HTTP request (all bits set, an error status).
#define HTTP_REQUEST_FAILED ((EFI_STATUS)-1)

// ---- Identifiers and addresses --------------------------------------------------
// A 32-bit random value: from the platform's RNG when it has one, else the
// real-time clock's value mixed with the time-stamp counter.
UINT32 NetRandomId();
// The clock-derived value: ((NOT Hour) & 0xFF) << 24 | Day << 16 | Minute <<
// 8 | Second, XOR Year << 7, XOR Nanosecond.
UINT32 NetClockId(const EFI_TIME *Time);
// Dotted IPv4 text to 4 bytes; always EFI_SUCCESS, Address written only on a
// complete parse.
EFI_STATUS EFIAPI TextToIpv4Address(const CHAR16 *Text, EFI_IPv4_ADDRESS *Address);

// ---- Small helpers ---------------------------------------------------------------
// Big-endian 16-bit fields of network messages.
inline UINT16 NetGet16(const UINT8 *At) { return (UINT16)(At[0] << 8 | At[1]); }
inline VOID NetPut16(UINT8 *At, UINT16 Value) {
  At[0] = (UINT8)(Value >> 8);
  At[1] = (UINT8)Value;
}
// Writes Length bytes of Data as hex lines (at most kNetHexDumpLimit).
VOID NetDebugHex(const VOID *Data, UINTN Length);
// A one-shot timer of Delay (100 ns units) that sets *Flag when it fires.
EFI_STATUS NetTimerStart(EFI_EVENT *Timer, volatile UINT8 *Flag, UINT64 Delay);
VOID NetTimerStop(EFI_EVENT *Timer);
// Adds each route of Routes whose gateway is not 0.0.0.0 through Add; stops
// at the first failure, writing FailText with its status.
typedef EFI_STATUS (*NET_ADD_ROUTE)(VOID *Protocol, EFI_IP4_ROUTE_TABLE *Route);
EFI_STATUS NetAddRoutes(EFI_IP4_IPCONFIG_DATA *Routes, NET_ADD_ROUTE Add, VOID *Protocol, const CHAR8 *FailText);
// Zeroes Length bytes of a secret in a way the compiler keeps.
VOID NetWipe(VOID *Buffer, UINTN Length);
// Closes Event when it is not NULL and clears it.
VOID NetCloseEvent(EFI_EVENT *Event);

// ---- UDP4 session ------------------------------------------------------------------
struct UDP4_PACK {
  EFI_EVENT_NOTIFY TransmitCallback;
  EFI_EVENT_NOTIFY ReceiveCallback;
  EFI_HANDLE UdpInstanceHandle;
  EFI_UDP4_PROTOCOL *Udp4;
  EFI_SERVICE_BINDING_PROTOCOL *Udp4Sb;
  EFI_UDP4_COMPLETION_TOKEN TransmitToken;
  EFI_UDP4_COMPLETION_TOKEN ReceiveToken;
  EFI_UDP4_SESSION_DATA *Udp4SessionData;
  EFI_UDP4_TRANSMIT_DATA TxData;
  EFI_IPv4_ADDRESS StationAddress;
  EFI_IPv4_ADDRESS RemoteAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  volatile UINT8 TxFlag;
  volatile UINT8 RxFlag;
  UINT16 RemotePort;
  EFI_HANDLE DeviceHandle;  // the one the last DNSConnect received
};

struct DNS_SESSION {
  EFI_IP4_IPCONFIG_DATA *Routes;
  UDP4_PACK *Udp4pack;
  EFI_HANDLE ImageHandle;
  EFI_HANDLE Handle;
  EFI_UDP4_CONFIG_DATA *Udp4CfgData;
  UINT16 TransactionID;
};

EFI_STATUS Udp4OpenChild(UDP4_PACK *Pack, EFI_HANDLE Agent);
EFI_STATUS Udp4InitializeInstanceData(UDP4_PACK *Pack);
EFI_STATUS ConfigureUdp4Instance(DNS_SESSION *Session);
EFI_STATUS DNSAddRoutes(UDP4_PACK *Pack, EFI_IP4_IPCONFIG_DATA *Routes);
EFI_STATUS DNSTransmit(UDP4_PACK *Pack, const UINT8 *Data, UINTN Length);
// Receive and wait (10 s); a time-out cancels the receive.
EFI_STATUS UDPReceive(UDP4_PACK *Pack);
EFI_STATUS Udp4CloseChild(UDP4_PACK *Pack, EFI_HANDLE Agent);

// ---- TCP4 session ------------------------------------------------------------------
struct TCP4_PACK {
  EFI_EVENT_NOTIFY ConnectCallback;
  EFI_EVENT_NOTIFY TransmitCallback;
  EFI_EVENT_NOTIFY ReceiveCallback;
  EFI_EVENT_NOTIFY CloseCallback;
  EFI_HANDLE TcpInstanceHandle;
  EFI_TCP4_PROTOCOL *Tcp4;
  EFI_SERVICE_BINDING_PROTOCOL *Tcp4Sb;
  EFI_TCP4_CONNECTION_TOKEN ConnectToken;
  EFI_TCP4_IO_TOKEN TransmitToken;
  EFI_TCP4_IO_TOKEN ReceiveToken;
  EFI_TCP4_TRANSMIT_DATA TxData;
  EFI_TCP4_RECEIVE_DATA RxData;
  UINT8 *RxBuffer;  // kTcpReceiveSize + 1 bytes
  EFI_TCP4_CLOSE_TOKEN CloseToken;
  EFI_IPv4_ADDRESS StationAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  volatile UINT8 ConnectFlag;
  volatile UINT8 TxFlag;
  volatile UINT8 RxFlag;
  volatile UINT8 CloseFlag;
  UINT16 RemotePort;
  EFI_HANDLE DeviceHandle;  // the one the last HTTPConnect received
};

// One release of the update index.
struct UPDATE_INDEX_ENTRY {
  CHAR16 *Name;
  UINT64 Version;
  UINT16 Year;  // (year + 48) mod 256
  UINT8 Month;
  UINT8 Day;
  CHAR16 *ROMPath;
};
constexpr UINTN kUpdateIndexEntries = 20;

struct HTTP_SESSION {
  EFI_IP4_IPCONFIG_DATA *Routes;
  VOID *Rom;
  UINTN RomSize;
  VOID *Zip;
  UINTN zipRomSize;
  CHAR16 outFileName[128];
  TCP4_PACK *Tcp4pack;
  EFI_HANDLE ImageHandle;
  EFI_HANDLE Handle;
  UINT8 IndexCount;
  UPDATE_INDEX_ENTRY *IdexDataptr;
  EFI_TCP4_CONFIG_DATA *Tcp4CfgData;
};

EFI_STATUS Tcp4OpenChild(TCP4_PACK *Pack, EFI_HANDLE Agent);
EFI_STATUS Tcp4InitializeInstanceData(TCP4_PACK *Pack);
EFI_STATUS ConfigureTcp4Instance(HTTP_SESSION *Session);
EFI_STATUS HTTPAddRoutes(TCP4_PACK *Pack, EFI_IP4_IPCONFIG_DATA *Routes);
// Sends Text (without its terminator); waits (bounded) for a transmit still
// in flight before the token is used again, not for this one.
EFI_STATUS HttpTransmit(TCP4_PACK *Pack, const CHAR8 *Text);
EFI_STATUS Tcp4CloseChild(TCP4_PACK *Pack, EFI_HANDLE Agent);
VOID Tcp4CloseEvents(TCP4_PACK *Pack);

// ---- DNS -----------------------------------------------------------------------
EFI_STATUS EFIAPI DNSInit(KOVO_DNS_PROTOCOL *This, DNS_SESSION **Session, EFI_IPv4_ADDRESS SubnetMask);
EFI_STATUS EFIAPI DNSConnect(KOVO_DNS_PROTOCOL *This, EFI_HANDLE Device, EFI_IP4_IPCONFIG_DATA *Routes,
                             DNS_SESSION *Session);
EFI_STATUS EFIAPI DNS_GetIPbyName(KOVO_DNS_PROTOCOL *This, DNS_SESSION *Session, const CHAR8 *HostName);
EFI_STATUS EFIAPI DNS_GetIdxIPbyName(KOVO_DNS_PROTOCOL *This, DNS_SESSION *Session);
// The query for HostName into Query (at most QuerySize bytes); its length in
// *Length and the question's name length (without the root byte) in
// *QuestionLength.  EFI_INVALID_PARAMETER for an empty label, a label over
// 63 characters or a query that does not fit.
EFI_STATUS DnsBuildQuery(UINT16 Id, const CHAR8 *HostName, UINT8 *Query, UINTN QuerySize, UINTN *Length,
                         UINTN *QuestionLength);
// 0 with the first A record's address in RemoteIP, or 1 (RemoteIP unchanged)
// for a reply that does not answer Query or holds no usable address.
EFI_STATUS DnsParseReply(const UINT8 *Query, UINTN QuestionLength, const UINT8 *Reply, UINTN ReplyLength);
// Releases the DNS session (child, events, records); the module's one.
VOID DnsSessionFree();

// ---- HTTP, download and unzip ----------------------------------------------------------
EFI_STATUS EFIAPI HTTPInit(KOVO_HTTP_PROTOCOL *This, HTTP_SESSION **Session, EFI_IPv4_ADDRESS StationAddress,
                           EFI_IPv4_ADDRESS SubnetMask);
EFI_STATUS EFIAPI HTTPConnect(KOVO_HTTP_PROTOCOL *This, EFI_HANDLE Device, EFI_IP4_IPCONFIG_DATA *Routes,
                              HTTP_SESSION *Session);
EFI_STATUS EFIAPI GET_Idx(KOVO_HTTP_PROTOCOL *This, HTTP_SESSION *Session, const CHAR8 *Host, const CHAR8 *Path);
EFI_STATUS EFIAPI HTTPDisconnect(KOVO_HTTP_PROTOCOL *This, HTTP_SESSION *Session);
EFI_STATUS EFIAPI Download_File(DOWNLOAD_FILE_PROTOCOL *This, const CHAR8 *Host, const CHAR8 *Path, BOOLEAN Unzip,
                                BOOLEAN Copy, VOID **Rom, UINTN *RomSize);
EFI_STATUS EFIAPI DownloadProgress(DOWNLOAD_FILE_PROTOCOL *This, UINT64 *Total, UINT64 *Received);
// 0 or HTTP_REQUEST_FAILED.
EFI_STATUS HTTP_GET(HTTP_SESSION *Session, const CHAR8 *Host, const CHAR8 *Path);
// The body of the response into a new pool buffer (*Buffer, freed by the
// caller; NULL for an empty body) and its size.
EFI_STATUS HTTP_RecieveFile(HTTP_SESSION *Session, TCP4_PACK *Pack, VOID **Buffer, UINTN *Size);
// A response as HTTP_RecieveFile takes it, segment by segment: the header
// gathered up to its blank line (16 KiB at most, across segments), a status
// other than 200 refused, then the body into one buffer of the
// Content-Length (bytes past it dropped; without a Content-Length the body
// is dropped and the response never completes).
struct HTTP_RESPONSE {
  UINT8 *Header;
  UINTN HeaderLength;
  BOOLEAN HeaderDone;
  UINT64 Length;  // the Content-Length; ~0 without one
  UINT8 *Body;
  UINTN Received;
  BOOLEAN Complete;  // the whole body is in
};
// EFI_OUT_OF_RESOURCES when the header buffer cannot be had.
EFI_STATUS HttpResponseBegin(HTTP_RESPONSE *Response);
// One received segment of Count bytes.  HTTP_REQUEST_FAILED for a status
// other than 200, a header or body over its limit; EFI_OUT_OF_RESOURCES.
EFI_STATUS HttpResponseSegment(HTTP_RESPONSE *Response, const UINT8 *Segment, UINTN Count);
// Ends the response with the outcome of the receive (Status): on success
// the body and its size go to the caller, else the body is freed; returns
// Status.
EFI_STATUS HttpResponseEnd(HTTP_RESPONSE *Response, EFI_STATUS Status, VOID **Buffer, UINTN *Size);
// The 3-digit status code of the status line that starts Text (Length
// bytes); 0 when there is none.
UINTN GetResponseCode(const CHAR8 *Text, UINTN Length);
// Unzips the first entry of the session's archive into Rom/RomSize and
// outFileName.  EFI_CRC_ERROR, EFI_VOLUME_CORRUPTED (fields past the
// archive), EFI_BAD_BUFFER_SIZE (sizes over the limit) or EFI_OUT_OF_RESOURCES.
EFI_STATUS UnzipArchive(HTTP_SESSION *Session);
// Writes the unzipped file (or the archive) to the root of every USB drive
// as entry 0 of gStg2BackupFileNames1, truncating what was there.
EFI_STATUS CopyFileToUSB(HTTP_SESSION *Session, BOOLEAN Unzipped);
// Entry 0: the name under which files are written to USB drives.
extern CHAR16 gStg2BackupFileNames1[1][128];
extern UINT64 DownloadTotalBytes;
extern UINT64 DownloadReceivedBytes;
// The largest response body or unzipped file taken.
constexpr UINTN kNetMaxDownload = 128u << 20;
// Releases the HTTP session (child, events, buffers, index); the module's one.
VOID HttpSessionFree();

// ---- Update index -----------------------------------------------------------------
// Parses Size bytes of Text (no terminator needed) into a new array of
// kUpdateIndexEntries entries (*Entries; the session owns it), entry 0
// describing the highest version listed; the count goes to the session.
EFI_STATUS AnalyzeIdx(HTTP_SESSION *Session, const CHAR8 *Text, UINTN Size, UPDATE_INDEX_ENTRY **Entries);
// Frees an entry array of AnalyzeIdx with its texts.
VOID FreeUpdateIndex(UPDATE_INDEX_ENTRY *Entries);

// ---- DHCP --------------------------------------------------------------------------
EFI_STATUS EFIAPI Cable_Init(KOVO_CABLE_PROTOCOL *This, EFI_HANDLE Controller, EFI_IP4_IPCONFIG_DATA *IpConfig);

// ---- The protocol set ------------------------------------------------------------------
// The tool's five interfaces (their image and handle fields filled by
// InstallNetworkProtocols).
extern KOVO_CABLE_PROTOCOL gKovoCable;
extern KOVO_PPPOE_PROTOCOL gKovoPppoe;
extern KOVO_DNS_PROTOCOL gKovoDns;
extern KOVO_HTTP_PROTOCOL gKovoHttp;
extern DOWNLOAD_FILE_PROTOCOL gDownloadFile;
