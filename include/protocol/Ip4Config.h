// The IPv4 address record shared by the network clients: station address,
// subnet mask and a route table (the layout of the IP4 configuration
// protocol's IP configuration data), and the mode-data records the UDP4
// and TCP4 protocols can report (declared opaque: no caller reads them).
#pragma once

#include "uefi/UefiBaseType.h"

struct EFI_IP4_ROUTE_TABLE {
  EFI_IPv4_ADDRESS SubnetAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  EFI_IPv4_ADDRESS GatewayAddress;
};
static_assert(sizeof(EFI_IP4_ROUTE_TABLE) == 12, "route table layout");

struct EFI_IP4_IPCONFIG_DATA {
  EFI_IPv4_ADDRESS StationAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  UINT32 RouteTableSize;
  EFI_IP4_ROUTE_TABLE *RouteTable;
};
static_assert(offsetof(EFI_IP4_IPCONFIG_DATA, RouteTableSize) == 8, "IP config layout");
static_assert(offsetof(EFI_IP4_IPCONFIG_DATA, RouteTable) == 16, "IP config layout");
static_assert(sizeof(EFI_IP4_IPCONFIG_DATA) == 24, "IP config layout");

struct EFI_IP4_MODE_DATA;
struct EFI_MANAGED_NETWORK_CONFIG_DATA;
struct EFI_SIMPLE_NETWORK_MODE;

inline constexpr EFI_GUID gEfiIp4ConfigProtocolGuid = {
    0x3B95AA31, 0x3793, 0x434B, {0x86, 0x67, 0xC8, 0x07, 0x08, 0x92, 0xE0, 0x5E}};
