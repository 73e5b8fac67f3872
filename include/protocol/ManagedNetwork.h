// The managed network service: raw frames on a NIC, shared by several
// clients.  Only the service binding is named here, which is what lists the
// NICs that can carry a PPPoE session.
#pragma once

#include "protocol/ServiceBinding.h"

inline constexpr EFI_GUID gEfiManagedNetworkServiceBindingProtocolGuid = {
    0xF36FF770, 0xA7E1, 0x42CF, {0x9E, 0xD2, 0x56, 0xF0, 0xF2, 0x71, 0xF4, 0x4C}};
inline constexpr EFI_GUID gEfiManagedNetworkProtocolGuid = {
    0x7AB33A91, 0xACE5, 0x4326, {0xB5, 0x72, 0xE7, 0xEE, 0x33, 0xD3, 0x9F, 0x16}};
