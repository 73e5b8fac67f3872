// The DHCP client (kovocable's Start): the platform's DHCP4 run to a bound
// lease on one NIC, the lease returned as an address record with one default
// route.
#include "engine/rtl/Rtl.h"
#include "protocol/Dhcp4.h"
#include "update/net/NetClients.h"

namespace {

// Parameter request list: subnet mask, router, domain name server.
struct {
  UINT8 OpCode;
  UINT8 Length;
  UINT8 Data[3];
} const kParameterRequest = {55, 3, {1, 3, 6}};

constexpr UINTN kSecondsToWait = 10;
// The RTC seconds counted can stand still on a board with a stuck clock:
// the stalls are counted as well (22 of 0.5 s).
constexpr UINTN kMaxStalls = 22;

VOID EFIAPI DhcpDone(EFI_EVENT Event, VOID *Context) { *(volatile UINT8 *)Context = 1; }

VOID WriteAddress(const EFI_IPv4_ADDRESS &Address) {
  DebugPrint(DEBUG_INFO, "    %d.%d.%d.%d\n", Address.Addr[0], Address.Addr[1], Address.Addr[2], Address.Addr[3]);
}

}  // namespace

EFI_STATUS EFIAPI Cable_Init(KOVO_CABLE_PROTOCOL *This, EFI_HANDLE Controller, EFI_IP4_IPCONFIG_DATA *IpConfig) {
  if (This == NULL || Controller == NULL || IpConfig == NULL) {
    DebugPrint(DEBUG_ERROR, "Cable_Init invalid parameters!\n");
    return EFI_INVALID_PARAMETER;
  }
  EFI_HANDLE Agent = This->ImageHandle;
  EFI_SERVICE_BINDING_PROTOCOL *Binding = NULL;
  EFI_HANDLE Child = NULL;
  EFI_STATUS Status = gBS->OpenProtocol(Controller, &gEfiDhcp4ServiceBindingProtocolGuid, (VOID **)&Binding, Agent,
                                        Controller, EFI_OPEN_PROTOCOL_GET_PROTOCOL);
  if (!EFI_ERROR(Status)) {
    Status = Binding->CreateChild(Binding, &Child);
    if (!EFI_ERROR(Status) && Child == NULL) {
      Status = EFI_LOAD_ERROR;
    }
  }
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "Cable_Init create service child fail -%r!\n", Status);
    return Status;
  }
  EFI_DHCP4_PROTOCOL *Dhcp4 = NULL;
  Status = gBS->OpenProtocol(Child, &gEfiDhcp4ProtocolGuid, (VOID **)&Dhcp4, Agent, Child, EFI_OPEN_PROTOCOL_BY_DRIVER);
  if (EFI_ERROR(Status) || Dhcp4 == NULL) {
    if (!EFI_ERROR(Status)) {
      gBS->CloseProtocol(Child, &gEfiDhcp4ProtocolGuid, Agent, Child);
      Status = EFI_LOAD_ERROR;
    }
    DebugPrint(DEBUG_ERROR, "Cable_Init open protocol fail -%r!\n", Status);
    Binding->DestroyChild(Binding, Child);
    return Status;
  }

  EFI_EVENT Completion = NULL;
  volatile UINT8 Done = 0;
  EFI_DHCP4_MODE_DATA Mode;
  ZeroMem(&Mode, sizeof Mode);
  Status = Dhcp4->GetModeData(Dhcp4, &Mode);
  if (!EFI_ERROR(Status) && Mode.State == Dhcp4Bound) {
    DebugPrint(DEBUG_INFO, "Cable_Init DHCP already complete!\n");
  } else {
    EFI_DHCP4_PACKET_OPTION *Options[1] = {(EFI_DHCP4_PACKET_OPTION *)&kParameterRequest};
    EFI_DHCP4_CONFIG_DATA Config;
    ZeroMem(&Config, sizeof Config);
    Config.OptionCount = 1;
    Config.OptionList = Options;
    Status = Dhcp4->Configure(Dhcp4, &Config);
    if (EFI_ERROR(Status)) {
      DebugPrint(DEBUG_ERROR, "Cable_Init DHCP configurature fail -%r!\n", Status);
    }
    if (!EFI_ERROR(Status)) {
      Status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, DhcpDone, (VOID *)&Done, &Completion);
      if (EFI_ERROR(Status)) {
        DebugPrint(DEBUG_ERROR, "Cable_Init create event fail -%r!\n", Status);
        Completion = NULL;
      }
    }
    if (!EFI_ERROR(Status)) {
      Done = 0;
      Status = Dhcp4->Start(Dhcp4, Completion);
      if (EFI_ERROR(Status)) {
        DebugPrint(DEBUG_ERROR, "Cable_Init start fail -%r!\n", Status);
      }
    }
    if (!EFI_ERROR(Status)) {
      EFI_TIME Time;
      ZeroMem(&Time, sizeof Time);
      gRT->GetTime(&Time, NULL);
      UINT8 LastSecond = Time.Second;
      UINTN Seconds = 0;
      for (UINTN Stalls = 0; !Done; Stalls++) {
        gRT->GetTime(&Time, NULL);
        if (Time.Second != LastSecond) {
          LastSecond = Time.Second;
          Seconds++;
        }
        if (Seconds > kSecondsToWait || Stalls >= kMaxStalls) {
          Status = EFI_TIMEOUT;
          DebugPrint(DEBUG_ERROR, "Cable_Init timeout fail -%r!\n", Status);
          break;
        }
        gBS->Stall(500000);
      }
    }
  }
  if (!EFI_ERROR(Status)) {
    ZeroMem(&Mode, sizeof Mode);
    Status = Dhcp4->GetModeData(Dhcp4, &Mode);
    if (!EFI_ERROR(Status) && Mode.State != Dhcp4Bound) {
      // Completed without a lease: the caller must not go on with the
      // address record as it was.
      DebugPrint(DEBUG_ERROR, "Cable_Init DHCP ended unbound, state %d\n", Mode.State);
      Status = EFI_NO_RESPONSE;
    }
  }
  if (!EFI_ERROR(Status)) {
    EFI_IP4_ROUTE_TABLE *Route = (EFI_IP4_ROUTE_TABLE *)DxeAllocateZeroPool(sizeof(EFI_IP4_ROUTE_TABLE));
    if (Route == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
    } else {
      Route->GatewayAddress = Mode.RouterAddress;
      IpConfig->StationAddress = Mode.ClientAddress;
      IpConfig->SubnetMask = Mode.SubnetMask;
      IpConfig->RouteTableSize = 1;
      IpConfig->RouteTable = Route;
      DebugPrint(DEBUG_INFO, "Cable_Init start success:\n");
      WriteAddress(Mode.ClientAddress);
      WriteAddress(Mode.SubnetMask);
      WriteAddress(Mode.RouterAddress);
    }
  }
  // The process is left running (no Stop): the lease stays with the NIC.
  NetCloseEvent(&Completion);
  gBS->CloseProtocol(Child, &gEfiDhcp4ProtocolGuid, Agent, Child);
  if (!EFI_ERROR(gBS->OpenProtocol(Controller, &gEfiDhcp4ServiceBindingProtocolGuid, (VOID **)&Binding, Agent,
                                   Controller, EFI_OPEN_PROTOCOL_GET_PROTOCOL))) {
    Binding->DestroyChild(Binding, Child);
  }
  return Status;
}
