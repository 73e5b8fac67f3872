// Pieces every network client shares: the shared addresses, the random id,
// the IPv4 text parser, hex dumps, one-shot timers and the route helper.
#include "engine/rtl/Rtl.h"
#include "hw/HardwareAccess.h"
#include "protocol/Rng.h"
#include "update/net/NetClients.h"

EFI_IPv4_ADDRESS NetStationAddress;
EFI_IPv4_ADDRESS NetDnsServerAddress;
EFI_IPv4_ADDRESS RemoteIP;
volatile UINT8 UdpTimeoutFlag;

UINT32 NetClockId(const EFI_TIME *Time) {
  UINT32 Value = ((UINT32)(~Time->Hour & 0xFF) << 24) | ((UINT32)Time->Day << 16) | ((UINT32)Time->Minute << 8) |
                 (UINT32)Time->Second;
  return Value ^ ((UINT32)Time->Year << 7) ^ Time->Nanosecond;
}

namespace {

// A 64-bit finaliser: spreads every input bit over the result.
UINT64 Mix64(UINT64 Value) {
  Value ^= Value >> 33;
  Value *= 0xFF51AFD7ED558CCDULL;
  Value ^= Value >> 33;
  Value *= 0xC4CEB9FE1A85EC53ULL;
  Value ^= Value >> 33;
  return Value;
}

}  // namespace

// DNS ids and PPP magic numbers must not be guessable: the clock alone
// changes once a second on most boards.  The platform's RNG comes first; the
// fall-back mixes the clock value with the time-stamp counter and the
// monotonic count.
UINT32 NetRandomId() {
  EFI_RNG_PROTOCOL *Rng = NULL;
  UINT32 Value = 0;
  if (gBS != NULL && !EFI_ERROR(gBS->LocateProtocol(&gEfiRngProtocolGuid, NULL, (VOID **)&Rng)) && Rng != NULL &&
      !EFI_ERROR(Rng->GetRNG(Rng, NULL, sizeof Value, (UINT8 *)&Value))) {
    return Value;
  }
  EFI_TIME Time;
  ZeroMem(&Time, sizeof Time);
  if (gRT != NULL) {
    gRT->GetTime(&Time, NULL);
  }
  UINT64 Count = 0;
  if (gBS != NULL) {
    gBS->GetNextMonotonicCount(&Count);
  }
  UINT64 Mixed = Mix64(AsmReadTsc() ^ (Count << 32) ^ NetClockId(&Time));
  return NetClockId(&Time) ^ (UINT32)Mixed ^ (UINT32)(Mixed >> 32);
}

// Narrowed to ASCII (at most 127 characters); leading blanks, tabs and line
// ends skipped; four decimal numbers of at most 255 separated by '.' each
// followed by a digit; after the fourth the end, a blank, a tab or a line
// end.  Anything else leaves Address as it was.
EFI_STATUS EFIAPI TextToIpv4Address(const CHAR16 *Text, EFI_IPv4_ADDRESS *Address) {
  if (Text == NULL) {
    return EFI_SUCCESS;
  }
  CHAR8 Ascii[128];
  UINTN Length = 0;
  while (Text[Length] != 0 && Length < sizeof Ascii - 1) {
    Ascii[Length] = (CHAR8)Text[Length];
    Length++;
  }
  Ascii[Length] = 0;
  UINT8 Result[4] = {0, 0, 0, 0};
  const CHAR8 *At = Ascii;
  while (*At == ' ' || *At == '\t' || *At == '\n' || *At == '\r') {
    At++;
  }
  for (UINTN Part = 0; Part < 4; Part++) {
    while (*At == ' ' || *At == '\t' || (*At == '0' && At[1] >= '0' && At[1] <= '9')) {
      At++;
    }
    if (*At < '0' || *At > '9') {
      return EFI_SUCCESS;
    }
    UINTN Value = 0;
    while (*At >= '0' && *At <= '9') {
      Value = Value * 10 + (UINTN)(*At - '0');
      if (Value > 255) {
        return EFI_SUCCESS;
      }
      At++;
    }
    Result[Part] = (UINT8)Value;
    if (Part < 3) {
      if (At[0] != '.' || At[1] < '0' || At[1] > '9') {
        return EFI_SUCCESS;
      }
      At++;
    } else if (*At != 0 && *At != ' ' && *At != '\t' && *At != '\n' && *At != '\r') {
      return EFI_SUCCESS;
    }
  }
  if (Address != NULL) {
    CopyMem(Address->Addr, Result, 4);
  }
  return EFI_SUCCESS;
}

VOID NetDebugHex(const VOID *Data, UINTN Length) {
  static const CHAR8 Digits[] = "0123456789ABCDEF";
  const UINT8 *Bytes = (const UINT8 *)Data;
  UINTN Shown = Length < kNetHexDumpLimit ? Length : kNetHexDumpLimit;
  CHAR8 Line[16 * 3 + 2];
  for (UINTN Start = 0; Start < Shown; Start += 16) {
    UINTN At = 0;
    for (UINTN Index = Start; Index < Shown && Index < Start + 16; Index++) {
      Line[At++] = Digits[Bytes[Index] >> 4];
      Line[At++] = Digits[Bytes[Index] & 0x0F];
      Line[At++] = ' ';
    }
    Line[At++] = '\n';
    Line[At] = 0;
    DebugPrint(DEBUG_INFO, "%a", Line);
  }
  if (Shown < Length) {
    DebugPrint(DEBUG_INFO, "... %d bytes in all\n", Length);
  }
}

namespace {

VOID EFIAPI TimerNotify(EFI_EVENT Event, VOID *Context) { *(volatile UINT8 *)Context = 1; }

}  // namespace

EFI_STATUS NetTimerStart(EFI_EVENT *Timer, volatile UINT8 *Flag, UINT64 Delay) {
  *Flag = 0;
  EFI_STATUS Status =
      gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, TimerNotify, (VOID *)Flag, Timer);
  if (EFI_ERROR(Status)) {
    *Timer = NULL;
    return Status;
  }
  Status = gBS->SetTimer(*Timer, TimerRelative, Delay);
  if (EFI_ERROR(Status)) {
    NetCloseEvent(Timer);
  }
  return Status;
}

VOID NetTimerStop(EFI_EVENT *Timer) {
  if (*Timer != NULL) {
    gBS->SetTimer(*Timer, TimerCancel, 0);
  }
  NetCloseEvent(Timer);
}

VOID NetWipe(VOID *Buffer, UINTN Length) {
  volatile UINT8 *Byte = (volatile UINT8 *)Buffer;
  for (UINTN Index = 0; Index < Length; Index++) {
    Byte[Index] = 0;
  }
}

VOID NetCloseEvent(EFI_EVENT *Event) {
  if (*Event != NULL) {
    gBS->CloseEvent(*Event);
    *Event = NULL;
  }
}

EFI_STATUS NetAddRoutes(EFI_IP4_IPCONFIG_DATA *Routes, NET_ADD_ROUTE Add, VOID *Protocol, const CHAR8 *FailText) {
  DebugPrint(DEBUG_INFO, "RouteTableSize=%x\n", Routes->RouteTableSize);
  if (Routes->RouteTable == NULL) {
    return EFI_SUCCESS;
  }
  for (UINT32 Index = 0; Index < Routes->RouteTableSize; Index++) {
    EFI_IP4_ROUTE_TABLE *Route = &Routes->RouteTable[Index];
    const UINT8 *Gateway = Route->GatewayAddress.Addr;
    if ((Gateway[0] | Gateway[1] | Gateway[2] | Gateway[3]) == 0) {
      continue;
    }
    EFI_STATUS Status = Add(Protocol, Route);
    if (EFI_ERROR(Status)) {
      DebugPrint(DEBUG_ERROR, FailText, Status);
      return Status;
    }
    const UINT8 *Subnet = Route->SubnetAddress.Addr;
    const UINT8 *Mask = Route->SubnetMask.Addr;
    DebugPrint(DEBUG_INFO, "%d.%d.%d.%d %d.%d.%d.%d %d.%d.%d.%d\n", Subnet[0], Subnet[1], Subnet[2], Subnet[3],
               Mask[0], Mask[1], Mask[2], Mask[3], Gateway[0], Gateway[1], Gateway[2], Gateway[3]);
  }
  return EFI_SUCCESS;
}
