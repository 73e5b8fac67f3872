// The update tool's own network interfaces, installed together on one handle
// of the tool: kovocable (an address by DHCP), kovopppoe (a PPPoE session),
// kovodns (name resolution), kovohttp (an HTTP connection and the update
// index) and DownloadFileProtocol (download, unzip and copy to USB drives).
// The member order of each is fixed: the connection flow and other drivers
// call them by position.  The session records are the clients' own; callers
// only keep and pass the pointers.
#pragma once

#include "protocol/Ip4Config.h"
#include "uefi/UefiBaseType.h"

struct DNS_SESSION;
struct HTTP_SESSION;
struct PPPOE_SESSION;

struct KOVO_CABLE_PROTOCOL;
struct KOVO_PPPOE_PROTOCOL;
struct KOVO_DNS_PROTOCOL;
struct KOVO_HTTP_PROTOCOL;
struct DOWNLOAD_FILE_PROTOCOL;

// ---- kovocable --------------------------------------------------------------
typedef EFI_STATUS(EFIAPI *KOVO_CABLE_DEVICE_HANDLE)(KOVO_CABLE_PROTOCOL *This, UINTN *HandleCount,
                                                     EFI_HANDLE **HandleBuffer);
typedef EFI_STATUS(EFIAPI *KOVO_CABLE_START)(KOVO_CABLE_PROTOCOL *This, EFI_HANDLE Controller,
                                             EFI_IP4_IPCONFIG_DATA *IpConfig);
typedef EFI_STATUS(EFIAPI *KOVO_CABLE_STOP)(KOVO_CABLE_PROTOCOL *This);

struct KOVO_CABLE_PROTOCOL {
  EFI_HANDLE ImageHandle;
  KOVO_CABLE_DEVICE_HANDLE DeviceHandle;
  KOVO_CABLE_START Start;
  KOVO_CABLE_STOP Stop;
};

// ---- kovopppoe --------------------------------------------------------------
// The login record the connection flow fills (zeroed, then the two texts)
// and passes to PPPOEInit, which fills the rest and keeps a pointer to it
// for the session's life.  The name and the password are ASCII, zero-
// terminated within their 41 bytes and at most kPppoeCredentialMax
// characters long; they are secrets: the clients copy them only into their
// own records (wiped once the session came up or failed) and never write
// them to the debug output.  The caller wipes its record when it is done.
constexpr UINTN kPppoeCredentialMax = 32;
struct PPPOE_CONFIG {
  UINT8 *ServiceName;  // NULL: the default setting; else a name of the caller's
  UINT32 ServiceNameLength;
  UINT8 *ACName;  // copy of the first accepted AC-Name
  UINT32 ACNameLength;
  UINT8 *ACCookie;  // copy of the first accepted AC-Cookie
  UINT32 ACCookieLength;
  UINT32 RetryCounter;     // discovery retransmissions of the current phase
  UINT16 CurrentProtocol;  // the PPP protocol of the current phase
  UINT16 RequestLength;    // of the LCP Configure-Request: 14
  UINT16 Mru;              // 1492
  UINT8 AccmOption;        // 0: not requested
  UINT8 MruOption;         // 1: requested
  UINT8 NameLength;
  UINT8 PasswordLength;
  CHAR8 Login_Name[41];
  CHAR8 Login_Password[41];
  EFI_IPv4_ADDRESS PeerAddress;  // initial IPCP values; 0.0.0.0 asks the peer
  EFI_IPv4_ADDRESS PrimaryDns;
  EFI_IPv4_ADDRESS SecondaryDns;
};
static_assert(offsetof(PPPOE_CONFIG, RetryCounter) == 44, "PPPoE login record layout");
static_assert(offsetof(PPPOE_CONFIG, Login_Name) == 58, "PPPoE login record layout");
static_assert(offsetof(PPPOE_CONFIG, Login_Password) == 99, "PPPoE login record layout");
static_assert(offsetof(PPPOE_CONFIG, PeerAddress) == 140, "PPPoE login record layout");
static_assert(sizeof(PPPOE_CONFIG) == 152, "PPPoE login record layout");

typedef EFI_STATUS(EFIAPI *KOVO_PPPOE_DEVICE_HANDLE)(KOVO_PPPOE_PROTOCOL *This, UINTN *HandleCount,
                                                     EFI_HANDLE **HandleBuffer);
typedef EFI_STATUS(EFIAPI *KOVO_PPPOE_INIT)(KOVO_PPPOE_PROTOCOL *This, EFI_HANDLE Controller,
                                            PPPOE_SESSION **Session, PPPOE_CONFIG *LoginRecord);
typedef EFI_STATUS(EFIAPI *KOVO_PPPOE_DISCOVERY)(KOVO_PPPOE_PROTOCOL *This, PPPOE_SESSION *Session);
typedef EFI_STATUS(EFIAPI *KOVO_PPPOE_SESSION_STAGE)(KOVO_PPPOE_PROTOCOL *This, PPPOE_SESSION *Session,
                                                     EFI_IPv4_ADDRESS *LocalAddress, EFI_IPv4_ADDRESS *DnsServer);
typedef EFI_STATUS(EFIAPI *KOVO_PPPOE_STOP)(KOVO_PPPOE_PROTOCOL *This, PPPOE_SESSION *Session);

struct KOVO_PPPOE_PROTOCOL {
  EFI_HANDLE ImageHandle;
  EFI_HANDLE Handle;
  KOVO_PPPOE_DEVICE_HANDLE DeviceHandle;
  KOVO_PPPOE_INIT PPPOEInit;
  KOVO_PPPOE_DISCOVERY Discovery;
  KOVO_PPPOE_SESSION_STAGE Session;
  KOVO_PPPOE_STOP PPPOE_Stop;
};

// ---- kovodns ----------------------------------------------------------------
typedef EFI_STATUS(EFIAPI *KOVO_DNS_DEVICE_HANDLE)(KOVO_DNS_PROTOCOL *This, UINTN *HandleCount,
                                                   EFI_HANDLE **HandleBuffer);
typedef EFI_STATUS(EFIAPI *KOVO_DNS_INIT)(KOVO_DNS_PROTOCOL *This, DNS_SESSION **Session,
                                          EFI_IPv4_ADDRESS SubnetMask);
typedef EFI_STATUS(EFIAPI *KOVO_DNS_CONNECT)(KOVO_DNS_PROTOCOL *This, EFI_HANDLE Device,
                                             EFI_IP4_IPCONFIG_DATA *Routes, DNS_SESSION *Session);
// 0: the address is in RemoteIP; 1: a reply without a usable address (not an
// error); otherwise the error of the transmit or the receive.
typedef EFI_STATUS(EFIAPI *KOVO_DNS_GET_IP_BY_NAME)(KOVO_DNS_PROTOCOL *This, DNS_SESSION *Session,
                                                    const CHAR8 *HostName);
typedef EFI_STATUS(EFIAPI *KOVO_DNS_GET_IDX_IP_BY_NAME)(KOVO_DNS_PROTOCOL *This, DNS_SESSION *Session);

struct KOVO_DNS_PROTOCOL {
  EFI_HANDLE ImageHandle;
  EFI_HANDLE Handle;
  KOVO_DNS_DEVICE_HANDLE DNSDeviceHandle;
  KOVO_DNS_INIT DNSInit;
  KOVO_DNS_CONNECT DNSConnect;
  KOVO_DNS_GET_IP_BY_NAME GetIPbyName;
  KOVO_DNS_GET_IDX_IP_BY_NAME GetIdxIPbyName;
};

// ---- kovohttp ---------------------------------------------------------------
typedef EFI_STATUS(EFIAPI *KOVO_HTTP_DEVICE_HANDLE)(KOVO_HTTP_PROTOCOL *This, UINTN *HandleCount,
                                                    EFI_HANDLE **HandleBuffer);
// No This: always EFI_SUCCESS; Address is written only for a complete parse.
typedef EFI_STATUS(EFIAPI *KOVO_TEXT_TO_IPV4)(const CHAR16 *Text, EFI_IPv4_ADDRESS *Address);
typedef EFI_STATUS(EFIAPI *KOVO_HTTP_INIT)(KOVO_HTTP_PROTOCOL *This, HTTP_SESSION **Session,
                                           EFI_IPv4_ADDRESS StationAddress, EFI_IPv4_ADDRESS SubnetMask);
typedef EFI_STATUS(EFIAPI *KOVO_HTTP_CONNECT)(KOVO_HTTP_PROTOCOL *This, EFI_HANDLE Device,
                                              EFI_IP4_IPCONFIG_DATA *Routes, HTTP_SESSION *Session);
typedef EFI_STATUS(EFIAPI *KOVO_HTTP_GET_IDX)(KOVO_HTTP_PROTOCOL *This, HTTP_SESSION *Session, const CHAR8 *Host,
                                              const CHAR8 *Path);
typedef EFI_STATUS(EFIAPI *KOVO_HTTP_DISCONNECT)(KOVO_HTTP_PROTOCOL *This, HTTP_SESSION *Session);

struct KOVO_HTTP_PROTOCOL {
  EFI_HANDLE ImageHandle;
  EFI_HANDLE Handle;
  HTTP_SESSION *Session;
  KOVO_HTTP_DEVICE_HANDLE DeviceHandle;
  KOVO_TEXT_TO_IPV4 TextToIpv4Address;
  KOVO_HTTP_INIT HTTPInit;
  KOVO_HTTP_CONNECT HTTPConnect;
  KOVO_HTTP_GET_IDX GET_Idx;
  VOID *Reserved;  // an empty member
  KOVO_HTTP_DISCONNECT HTTPDisconnect;
  const CHAR16 *DefaultFileName;  // "\Download.zip"
};
static_assert(offsetof(KOVO_HTTP_PROTOCOL, HTTPDisconnect) == 72, "kovohttp layout");

// ---- DownloadFileProtocol ---------------------------------------------------------
// Unzip and Copy are booleans; Rom and RomSize receive the unzipped file.
typedef EFI_STATUS(EFIAPI *DOWNLOAD_FILE)(DOWNLOAD_FILE_PROTOCOL *This, const CHAR8 *Host, const CHAR8 *Path,
                                          BOOLEAN Unzip, BOOLEAN Copy, VOID **Rom, UINTN *RomSize);
typedef EFI_STATUS(EFIAPI *DOWNLOAD_PROGRESS)(DOWNLOAD_FILE_PROTOCOL *This, UINT64 *Total, UINT64 *Received);

struct DOWNLOAD_FILE_PROTOCOL {
  HTTP_SESSION *Session;
  DOWNLOAD_FILE Download_File;
  DOWNLOAD_PROGRESS DownloadProgress;
};

inline constexpr EFI_GUID gKovoCableProtocolGuid = {
    0xAD5308BB, 0x8507, 0x4A42, {0xA9, 0x17, 0x45, 0x37, 0x0E, 0xDB, 0xCF, 0xFB}};
inline constexpr EFI_GUID gKovoPppoeProtocolGuid = {
    0x22F737C9, 0xF55B, 0x4DAF, {0xAC, 0x4E, 0xD7, 0x5E, 0xB6, 0x0F, 0xE6, 0x5A}};
inline constexpr EFI_GUID gKovoDnsProtocolGuid = {
    0x523E5D4F, 0x0EEA, 0x44E3, {0x95, 0x13, 0xD1, 0x5B, 0x92, 0xD2, 0x0F, 0x96}};
inline constexpr EFI_GUID gKovoHttpProtocolGuid = {
    0x91B026B9, 0x6411, 0x4E82, {0x84, 0x26, 0x3A, 0xB1, 0x7C, 0x27, 0xFC, 0x56}};
inline constexpr EFI_GUID gDownloadFileProtocolGuid = {
    0xF43B7AC1, 0xF230, 0x4037, {0xB2, 0x08, 0x09, 0x5D, 0x64, 0x85, 0x8C, 0xB6}};
