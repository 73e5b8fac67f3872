// KovoPppoeData: the update tool's PPPoE session, published for the
// firmware's network driver so that it can carry IPv4 over it.  Installed
// with its record on the tool's image handle the first time a session comes
// up and updated in place afterwards; Active drops to 0 when the session
// ends (a stop, or the concentrator's PADT).  A reader copies the fields it
// needs each time it sends: the record can change between sessions.
#pragma once

#include "uefi/UefiBaseType.h"

#pragma pack(push, 1)
struct KOVO_PPPOE_DATA {
  UINT8 Active;            // 1 session up, 0 ended
  UINT8 ClientAddress[6];  // this machine's MAC
  UINT8 ServerAddress[6];  // the access concentrator's MAC
  UINT8 Reserved;
  UINT16 EtherType;   // the value 0x8864
  UINT8 VersionType;  // 0x11
  UINT8 Code;         // 0: session data
  UINT16 SessionId;   // as on the wire (network order)
  UINT16 Protocol;    // the value 0x0021 (IPv4)
};
#pragma pack(pop)
static_assert(offsetof(KOVO_PPPOE_DATA, ServerAddress) == 7, "KovoPppoeData layout");
static_assert(offsetof(KOVO_PPPOE_DATA, EtherType) == 14, "KovoPppoeData layout");
static_assert(offsetof(KOVO_PPPOE_DATA, SessionId) == 18, "KovoPppoeData layout");
static_assert(sizeof(KOVO_PPPOE_DATA) == 22, "KovoPppoeData layout");

inline constexpr EFI_GUID gKovoPppoeDataProtocolGuid = {
    0xA9ED37BF, 0x4A20, 0x469B, {0x86, 0xC2, 0xB9, 0x0F, 0xB6, 0xF3, 0xF7, 0xF4}};
