// EFI_DHCP4_PROTOCOL and its service binding: the platform's DHCP client on
// one NIC (the members past Stop are declared only for the table's layout).
#pragma once

#include "protocol/ServiceBinding.h"
#include "uefi/UefiBaseType.h"

struct EFI_DHCP4_PROTOCOL;

enum EFI_DHCP4_STATE {
  Dhcp4Stopped = 0,
  Dhcp4Init = 1,
  Dhcp4Selecting = 2,
  Dhcp4Requesting = 3,
  Dhcp4Bound = 4,
  Dhcp4Renewing = 5,
  Dhcp4Rebinding = 6,
  Dhcp4InitReboot = 7,
  Dhcp4Rebooting = 8
};

#pragma pack(push, 1)
struct EFI_DHCP4_PACKET_OPTION {
  UINT8 OpCode;
  UINT8 Length;
  UINT8 Data[1];
};
#pragma pack(pop)

struct EFI_DHCP4_PACKET;

typedef EFI_STATUS(EFIAPI *EFI_DHCP4_CALLBACK)(EFI_DHCP4_PROTOCOL *This, VOID *Context, EFI_DHCP4_STATE CurrentState,
                                               UINT32 Dhcp4Event, EFI_DHCP4_PACKET *Packet,
                                               EFI_DHCP4_PACKET **NewPacket);

// Zero counts and NULL time-out lists take the driver's defaults.
struct EFI_DHCP4_CONFIG_DATA {
  UINT32 DiscoverTryCount;
  UINT32 *DiscoverTimeout;  // seconds, one per try
  UINT32 RequestTryCount;
  UINT32 *RequestTimeout;
  EFI_IPv4_ADDRESS ClientAddress;
  EFI_DHCP4_CALLBACK Dhcp4Callback;
  VOID *CallbackContext;
  UINT32 OptionCount;
  EFI_DHCP4_PACKET_OPTION **OptionList;  // an array of pointers
};
static_assert(offsetof(EFI_DHCP4_CONFIG_DATA, ClientAddress) == 32, "DHCP4 config layout");
static_assert(offsetof(EFI_DHCP4_CONFIG_DATA, OptionCount) == 56, "DHCP4 config layout");
static_assert(sizeof(EFI_DHCP4_CONFIG_DATA) == 72, "DHCP4 config layout");

struct EFI_DHCP4_MODE_DATA {
  EFI_DHCP4_STATE State;
  EFI_DHCP4_CONFIG_DATA ConfigData;
  EFI_IPv4_ADDRESS ClientAddress;
  EFI_MAC_ADDRESS ClientMacAddress;
  EFI_IPv4_ADDRESS ServerAddress;
  EFI_IPv4_ADDRESS RouterAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  UINT32 LeaseTime;  // seconds
  EFI_DHCP4_PACKET *ReplyPacket;
};
static_assert(offsetof(EFI_DHCP4_MODE_DATA, ClientAddress) == 80, "DHCP4 mode layout");
static_assert(offsetof(EFI_DHCP4_MODE_DATA, RouterAddress) == 120, "DHCP4 mode layout");
static_assert(offsetof(EFI_DHCP4_MODE_DATA, ReplyPacket) == 136, "DHCP4 mode layout");

typedef EFI_STATUS(EFIAPI *EFI_DHCP4_GET_MODE_DATA)(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_MODE_DATA *Dhcp4ModeData);
// Allowed in the Stopped and Init states; NULL returns the child to Stopped.
typedef EFI_STATUS(EFIAPI *EFI_DHCP4_CONFIGURE)(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_CONFIG_DATA *Dhcp4CfgData);
// With an event: returns at once and signals it when the process ends
// (bound, or given up); without one: runs the exchange to its end.
typedef EFI_STATUS(EFIAPI *EFI_DHCP4_START)(EFI_DHCP4_PROTOCOL *This, EFI_EVENT CompletionEvent);
typedef EFI_STATUS(EFIAPI *EFI_DHCP4_RENEW_REBIND)(EFI_DHCP4_PROTOCOL *This, BOOLEAN RebindRequest,
                                                   EFI_EVENT CompletionEvent);
typedef EFI_STATUS(EFIAPI *EFI_DHCP4_RELEASE)(EFI_DHCP4_PROTOCOL *This);
typedef EFI_STATUS(EFIAPI *EFI_DHCP4_STOP)(EFI_DHCP4_PROTOCOL *This);
typedef EFI_STATUS(EFIAPI *EFI_DHCP4_UNUSED)(EFI_DHCP4_PROTOCOL *This, ...);

struct EFI_DHCP4_PROTOCOL {
  EFI_DHCP4_GET_MODE_DATA GetModeData;
  EFI_DHCP4_CONFIGURE Configure;
  EFI_DHCP4_START Start;
  EFI_DHCP4_RENEW_REBIND RenewRebind;
  EFI_DHCP4_RELEASE Release;
  EFI_DHCP4_STOP Stop;
  EFI_DHCP4_UNUSED Build;
  EFI_DHCP4_UNUSED TransmitReceive;
  EFI_DHCP4_UNUSED Parse;
};

inline constexpr EFI_GUID gEfiDhcp4ServiceBindingProtocolGuid = {
    0x9D9A39D8, 0xBD42, 0x4A73, {0xA4, 0xD5, 0x8E, 0xE9, 0x4B, 0xE1, 0x13, 0x80}};
inline constexpr EFI_GUID gEfiDhcp4ProtocolGuid = {
    0x8A219718, 0x4EF5, 0x4761, {0x91, 0xC8, 0xC0, 0xF0, 0x4B, 0xDA, 0x9E, 0x56}};
