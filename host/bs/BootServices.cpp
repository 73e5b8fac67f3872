// The boot-services table: one EFIAPI thunk per service.  Each asks the
// fault injector first (a failing call answers the injected status and does
// nothing), then hands the call to the platform module that owns it.  The
// services that answer no status (RaiseTPL, RestoreTPL, CopyMem, SetMem) are
// counted but cannot be made to fail.
#include <cstring>
#include <utility>
#include <vector>

#include "host/bs/Events.h"
#include "host/bs/Faults.h"
#include "host/bs/Pool.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/image/Images.h"
#include "host/tables/Tables.h"

namespace host {

namespace {

Firmware &Fw() { return Firmware::Current(); }

// True when an injected fault answers this call; *Status is its answer.
bool Injected(const char *Service, EFI_STATUS *Status) { return Fw().faults().Check(Service, Status); }

using InterfacePairs = std::vector<std::pair<const EFI_GUID *, void *>>;

// Reads (protocol GUID, interface) pairs up to a NULL GUID.
InterfacePairs ReadPairs(VA_LIST &Args) {
  InterfacePairs Pairs;
  for (;;) {
    const EFI_GUID *Protocol = VA_ARG(Args, const EFI_GUID *);
    if (Protocol == nullptr) {
      break;
    }
    void *Interface = VA_ARG(Args, void *);
    Pairs.emplace_back(Protocol, Interface);
  }
  return Pairs;
}

// ---- Task priority ----------------------------------------------------------

EFI_TPL EFIAPI BsRaiseTpl(EFI_TPL NewTpl) {
  Injected("RaiseTPL", nullptr);
  return Fw().events().RaiseTpl(NewTpl);
}

VOID EFIAPI BsRestoreTpl(EFI_TPL OldTpl) {
  Injected("RestoreTPL", nullptr);
  Fw().events().RestoreTpl(OldTpl);
}

// ---- Memory -------------------------------------------------------------------

EFI_STATUS EFIAPI BsAllocatePages(EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType, UINTN Pages,
                                  EFI_PHYSICAL_ADDRESS *Memory) {
  EFI_STATUS Status;
  if (Injected("AllocatePages", &Status)) {
    return Status;
  }
  return Fw().pool().AllocatePages(Type, MemoryType, Pages, Memory);
}

EFI_STATUS EFIAPI BsFreePages(EFI_PHYSICAL_ADDRESS Memory, UINTN Pages) {
  EFI_STATUS Status;
  if (Injected("FreePages", &Status)) {
    return Status;
  }
  return Fw().pool().FreePages(Memory, Pages);
}

EFI_STATUS EFIAPI BsGetMemoryMap(UINTN *MemoryMapSize, EFI_MEMORY_DESCRIPTOR *MemoryMap, UINTN *MapKey,
                                 UINTN *DescriptorSize, UINT32 *DescriptorVersion) {
  EFI_STATUS Status;
  if (Injected("GetMemoryMap", &Status)) {
    return Status;
  }
  return Fw().pool().GetMemoryMap(MemoryMapSize, MemoryMap, MapKey, DescriptorSize, DescriptorVersion);
}

EFI_STATUS EFIAPI BsAllocatePool(EFI_MEMORY_TYPE PoolType, UINTN Size, VOID **Buffer) {
  EFI_STATUS Status;
  if (Injected("AllocatePool", &Status)) {
    return Status;
  }
  return Fw().pool().Allocate(PoolType, Size, Buffer);
}

EFI_STATUS EFIAPI BsFreePool(VOID *Buffer) {
  EFI_STATUS Status;
  if (Injected("FreePool", &Status)) {
    return Status;
  }
  return Fw().pool().Free(Buffer);
}

VOID EFIAPI BsCopyMem(VOID *Destination, const VOID *Source, UINTN Length) {
  Injected("CopyMem", nullptr);
  if (Length != 0) {
    std::memmove(Destination, Source, Length);
  }
}

VOID EFIAPI BsSetMem(VOID *Buffer, UINTN Size, UINT8 Value) {
  Injected("SetMem", nullptr);
  if (Size != 0) {
    std::memset(Buffer, Value, Size);
  }
}

// ---- Events and timers --------------------------------------------------------

EFI_STATUS EFIAPI BsCreateEvent(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction,
                                VOID *NotifyContext, EFI_EVENT *Event) {
  EFI_STATUS Status;
  if (Injected("CreateEvent", &Status)) {
    return Status;
  }
  return Fw().events().Create(Type, NotifyTpl, NotifyFunction, NotifyContext, nullptr, Event);
}

EFI_STATUS EFIAPI BsCreateEventEx(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction,
                                  const VOID *NotifyContext, const EFI_GUID *EventGroup, EFI_EVENT *Event) {
  EFI_STATUS Status;
  if (Injected("CreateEventEx", &Status)) {
    return Status;
  }
  return Fw().events().Create(Type, NotifyTpl, NotifyFunction, NotifyContext, EventGroup, Event);
}

EFI_STATUS EFIAPI BsSetTimer(EFI_EVENT Event, EFI_TIMER_DELAY Type, UINT64 TriggerTime) {
  EFI_STATUS Status;
  if (Injected("SetTimer", &Status)) {
    return Status;
  }
  return Fw().events().SetTimer(Event, Type, TriggerTime);
}

EFI_STATUS EFIAPI BsWaitForEvent(UINTN NumberOfEvents, EFI_EVENT *Event, UINTN *Index) {
  EFI_STATUS Status;
  if (Injected("WaitForEvent", &Status)) {
    return Status;
  }
  return Fw().events().WaitFor(NumberOfEvents, Event, Index);
}

EFI_STATUS EFIAPI BsSignalEvent(EFI_EVENT Event) {
  EFI_STATUS Status;
  if (Injected("SignalEvent", &Status)) {
    return Status;
  }
  return Fw().events().Signal(Event);
}

EFI_STATUS EFIAPI BsCloseEvent(EFI_EVENT Event) {
  EFI_STATUS Status;
  if (Injected("CloseEvent", &Status)) {
    return Status;
  }
  return Fw().events().Close(Event);
}

EFI_STATUS EFIAPI BsCheckEvent(EFI_EVENT Event) {
  EFI_STATUS Status;
  if (Injected("CheckEvent", &Status)) {
    return Status;
  }
  return Fw().events().Check(Event);
}

// ---- Protocol handling --------------------------------------------------------

EFI_STATUS EFIAPI BsInstallProtocolInterface(EFI_HANDLE *Handle, const EFI_GUID *Protocol,
                                             EFI_INTERFACE_TYPE InterfaceType, VOID *Interface) {
  EFI_STATUS Status;
  if (Injected("InstallProtocolInterface", &Status)) {
    return Status;
  }
  if ((UINT32)InterfaceType != (UINT32)EFI_NATIVE_INTERFACE) {
    return EFI_INVALID_PARAMETER;
  }
  return Fw().protocols().Install(Handle, Protocol, Interface);
}

EFI_STATUS EFIAPI BsReinstallProtocolInterface(EFI_HANDLE Handle, const EFI_GUID *Protocol, VOID *OldInterface,
                                               VOID *NewInterface) {
  EFI_STATUS Status;
  if (Injected("ReinstallProtocolInterface", &Status)) {
    return Status;
  }
  return Fw().protocols().Reinstall(Handle, Protocol, OldInterface, NewInterface);
}

EFI_STATUS EFIAPI BsUninstallProtocolInterface(EFI_HANDLE Handle, const EFI_GUID *Protocol, VOID *Interface) {
  EFI_STATUS Status;
  if (Injected("UninstallProtocolInterface", &Status)) {
    return Status;
  }
  return Fw().protocols().Uninstall(Handle, Protocol, Interface);
}

EFI_STATUS EFIAPI BsHandleProtocol(EFI_HANDLE Handle, const EFI_GUID *Protocol, VOID **Interface) {
  EFI_STATUS Status;
  if (Injected("HandleProtocol", &Status)) {
    return Status;
  }
  return Fw().protocols().HandleProtocol(Handle, Protocol, Interface);
}

EFI_STATUS EFIAPI BsRegisterProtocolNotify(const EFI_GUID *Protocol, EFI_EVENT Event, VOID **Registration) {
  EFI_STATUS Status;
  if (Injected("RegisterProtocolNotify", &Status)) {
    return Status;
  }
  return Fw().protocols().RegisterNotify(Protocol, Event, Registration);
}

EFI_STATUS EFIAPI BsLocateHandle(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID *Protocol, VOID *SearchKey,
                                 UINTN *BufferSize, EFI_HANDLE *Buffer) {
  EFI_STATUS Status;
  if (Injected("LocateHandle", &Status)) {
    return Status;
  }
  return Fw().protocols().LocateHandle(SearchType, Protocol, SearchKey, BufferSize, Buffer);
}

EFI_STATUS EFIAPI BsLocateDevicePath(const EFI_GUID *Protocol, EFI_DEVICE_PATH_PROTOCOL **DevicePath,
                                     EFI_HANDLE *Device) {
  EFI_STATUS Status;
  if (Injected("LocateDevicePath", &Status)) {
    return Status;
  }
  return Fw().protocols().LocateDevicePath(Protocol, DevicePath, Device);
}

EFI_STATUS EFIAPI BsInstallConfigurationTable(const EFI_GUID *Guid, VOID *Table) {
  EFI_STATUS Status;
  if (Injected("InstallConfigurationTable", &Status)) {
    return Status;
  }
  return Fw().tables().InstallConfigurationTable(Guid, Table);
}

EFI_STATUS EFIAPI BsConnectController(EFI_HANDLE ControllerHandle, EFI_HANDLE *DriverImageHandle,
                                      EFI_DEVICE_PATH_PROTOCOL *RemainingDevicePath, BOOLEAN Recursive) {
  EFI_STATUS Status;
  if (Injected("ConnectController", &Status)) {
    return Status;
  }
  return Fw().protocols().ConnectController(ControllerHandle, DriverImageHandle, RemainingDevicePath, Recursive);
}

EFI_STATUS EFIAPI BsDisconnectController(EFI_HANDLE ControllerHandle, EFI_HANDLE DriverImageHandle,
                                         EFI_HANDLE ChildHandle) {
  EFI_STATUS Status;
  if (Injected("DisconnectController", &Status)) {
    return Status;
  }
  return Fw().protocols().DisconnectController(ControllerHandle, DriverImageHandle, ChildHandle);
}

EFI_STATUS EFIAPI BsOpenProtocol(EFI_HANDLE Handle, const EFI_GUID *Protocol, VOID **Interface,
                                 EFI_HANDLE AgentHandle, EFI_HANDLE ControllerHandle, UINT32 Attributes) {
  EFI_STATUS Status;
  if (Injected("OpenProtocol", &Status)) {
    return Status;
  }
  return Fw().protocols().OpenProtocol(Handle, Protocol, Interface, AgentHandle, ControllerHandle, Attributes);
}

EFI_STATUS EFIAPI BsCloseProtocol(EFI_HANDLE Handle, const EFI_GUID *Protocol, EFI_HANDLE AgentHandle,
                                  EFI_HANDLE ControllerHandle) {
  EFI_STATUS Status;
  if (Injected("CloseProtocol", &Status)) {
    return Status;
  }
  return Fw().protocols().CloseProtocol(Handle, Protocol, AgentHandle, ControllerHandle);
}

EFI_STATUS EFIAPI BsOpenProtocolInformation(EFI_HANDLE Handle, const EFI_GUID *Protocol,
                                            EFI_OPEN_PROTOCOL_INFORMATION_ENTRY **EntryBuffer, UINTN *EntryCount) {
  EFI_STATUS Status;
  if (Injected("OpenProtocolInformation", &Status)) {
    return Status;
  }
  return Fw().protocols().OpenProtocolInformation(Handle, Protocol, EntryBuffer, EntryCount);
}

EFI_STATUS EFIAPI BsProtocolsPerHandle(EFI_HANDLE Handle, EFI_GUID ***ProtocolBuffer, UINTN *ProtocolBufferCount) {
  EFI_STATUS Status;
  if (Injected("ProtocolsPerHandle", &Status)) {
    return Status;
  }
  return Fw().protocols().ProtocolsPerHandle(Handle, ProtocolBuffer, ProtocolBufferCount);
}

EFI_STATUS EFIAPI BsLocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID *Protocol,
                                       VOID *SearchKey, UINTN *NoHandles, EFI_HANDLE **Buffer) {
  EFI_STATUS Status;
  if (Injected("LocateHandleBuffer", &Status)) {
    return Status;
  }
  return Fw().protocols().LocateHandleBuffer(SearchType, Protocol, SearchKey, NoHandles, Buffer);
}

EFI_STATUS EFIAPI BsLocateProtocol(const EFI_GUID *Protocol, VOID *Registration, VOID **Interface) {
  EFI_STATUS Status;
  if (Injected("LocateProtocol", &Status)) {
    return Status;
  }
  return Fw().protocols().LocateProtocol(Protocol, Registration, Interface);
}

EFI_STATUS EFIAPI BsInstallMultipleProtocolInterfaces(EFI_HANDLE *Handle, ...) {
  EFI_STATUS Status;
  if (Injected("InstallMultipleProtocolInterfaces", &Status)) {
    return Status;
  }
  VA_LIST Args;
  VA_START(Args, Handle);
  InterfacePairs Pairs = ReadPairs(Args);
  VA_END(Args);
  return Fw().protocols().InstallMultiple(Handle, Pairs);
}

EFI_STATUS EFIAPI BsUninstallMultipleProtocolInterfaces(EFI_HANDLE Handle, ...) {
  EFI_STATUS Status;
  if (Injected("UninstallMultipleProtocolInterfaces", &Status)) {
    return Status;
  }
  VA_LIST Args;
  VA_START(Args, Handle);
  InterfacePairs Pairs = ReadPairs(Args);
  VA_END(Args);
  return Fw().protocols().UninstallMultiple(Handle, Pairs);
}

// ---- Images ---------------------------------------------------------------------

EFI_STATUS EFIAPI BsLoadImage(BOOLEAN BootPolicy, EFI_HANDLE ParentImageHandle, EFI_DEVICE_PATH_PROTOCOL *DevicePath,
                              VOID *SourceBuffer, UINTN SourceSize, EFI_HANDLE *ImageHandle) {
  EFI_STATUS Status;
  if (Injected("LoadImage", &Status)) {
    return Status;
  }
  return Fw().images().LoadImage(BootPolicy, ParentImageHandle, DevicePath, SourceBuffer, SourceSize, ImageHandle);
}

EFI_STATUS EFIAPI BsStartImage(EFI_HANDLE ImageHandle, UINTN *ExitDataSize, CHAR16 **ExitData) {
  EFI_STATUS Status;
  if (Injected("StartImage", &Status)) {
    return Status;
  }
  return Fw().images().StartImage(ImageHandle, ExitDataSize, ExitData);
}

EFI_STATUS EFIAPI BsExit(EFI_HANDLE ImageHandle, EFI_STATUS ExitStatus, UINTN ExitDataSize, CHAR16 *ExitData) {
  EFI_STATUS Status;
  if (Injected("Exit", &Status)) {
    return Status;
  }
  return Fw().images().Exit(ImageHandle, ExitStatus, ExitDataSize, ExitData);
}

EFI_STATUS EFIAPI BsUnloadImage(EFI_HANDLE ImageHandle) {
  EFI_STATUS Status;
  if (Injected("UnloadImage", &Status)) {
    return Status;
  }
  return Fw().images().UnloadImage(ImageHandle);
}

// ---- The rest ---------------------------------------------------------------------

EFI_STATUS EFIAPI BsExitBootServices(EFI_HANDLE ImageHandle, UINTN MapKey) {
  EFI_STATUS Status;
  if (Injected("ExitBootServices", &Status)) {
    return Status;
  }
  return Fw().events().ExitBootServices(ImageHandle, MapKey);
}

EFI_STATUS EFIAPI BsGetNextMonotonicCount(UINT64 *Count) {
  EFI_STATUS Status;
  if (Injected("GetNextMonotonicCount", &Status)) {
    return Status;
  }
  if (Count == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Count = Fw().events().NextMonotonicCount();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BsStall(UINTN Microseconds) {
  EFI_STATUS Status;
  if (Injected("Stall", &Status)) {
    return Status;
  }
  Fw().events().Stall(Microseconds);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BsSetWatchdogTimer(UINTN Timeout, UINT64 WatchdogCode, UINTN DataSize, CHAR16 *WatchdogData) {
  EFI_STATUS Status;
  if (Injected("SetWatchdogTimer", &Status)) {
    return Status;
  }
  Fw().events().SetWatchdog(Timeout, WatchdogCode);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BsCalculateCrc32(const VOID *Data, UINTN DataSize, UINT32 *Crc32Out) {
  EFI_STATUS Status;
  if (Injected("CalculateCrc32", &Status)) {
    return Status;
  }
  if (Data == nullptr || DataSize == 0 || Crc32Out == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Crc32Out = Crc32(Data, DataSize);
  return EFI_SUCCESS;
}

}  // namespace

// Fills the boot-services table.  The header CRC is left to host::Tables,
// which recomputes it after every change of a table.
void FillBootServices(EFI_BOOT_SERVICES *Table) {
  *Table = EFI_BOOT_SERVICES{};
  Table->Hdr.Signature = EFI_BOOT_SERVICES_SIGNATURE;
  Table->Hdr.Revision = EFI_SPECIFICATION_REVISION;
  Table->Hdr.HeaderSize = sizeof(EFI_BOOT_SERVICES);
  Table->RaiseTPL = BsRaiseTpl;
  Table->RestoreTPL = BsRestoreTpl;
  Table->AllocatePages = BsAllocatePages;
  Table->FreePages = BsFreePages;
  Table->GetMemoryMap = BsGetMemoryMap;
  Table->AllocatePool = BsAllocatePool;
  Table->FreePool = BsFreePool;
  Table->CreateEvent = BsCreateEvent;
  Table->SetTimer = BsSetTimer;
  Table->WaitForEvent = BsWaitForEvent;
  Table->SignalEvent = BsSignalEvent;
  Table->CloseEvent = BsCloseEvent;
  Table->CheckEvent = BsCheckEvent;
  Table->InstallProtocolInterface = BsInstallProtocolInterface;
  Table->ReinstallProtocolInterface = BsReinstallProtocolInterface;
  Table->UninstallProtocolInterface = BsUninstallProtocolInterface;
  Table->HandleProtocol = BsHandleProtocol;
  Table->Reserved = nullptr;
  Table->RegisterProtocolNotify = BsRegisterProtocolNotify;
  Table->LocateHandle = BsLocateHandle;
  Table->LocateDevicePath = BsLocateDevicePath;
  Table->InstallConfigurationTable = BsInstallConfigurationTable;
  Table->LoadImage = BsLoadImage;
  Table->StartImage = BsStartImage;
  Table->Exit = BsExit;
  Table->UnloadImage = BsUnloadImage;
  Table->ExitBootServices = BsExitBootServices;
  Table->GetNextMonotonicCount = BsGetNextMonotonicCount;
  Table->Stall = BsStall;
  Table->SetWatchdogTimer = BsSetWatchdogTimer;
  Table->ConnectController = BsConnectController;
  Table->DisconnectController = BsDisconnectController;
  Table->OpenProtocol = BsOpenProtocol;
  Table->CloseProtocol = BsCloseProtocol;
  Table->OpenProtocolInformation = BsOpenProtocolInformation;
  Table->ProtocolsPerHandle = BsProtocolsPerHandle;
  Table->LocateHandleBuffer = BsLocateHandleBuffer;
  Table->LocateProtocol = BsLocateProtocol;
  Table->InstallMultipleProtocolInterfaces = BsInstallMultipleProtocolInterfaces;
  Table->UninstallMultipleProtocolInterfaces = BsUninstallMultipleProtocolInterfaces;
  Table->CalculateCrc32 = BsCalculateCrc32;
  Table->CopyMem = BsCopyMem;
  Table->SetMem = BsSetMem;
  Table->CreateEventEx = BsCreateEventEx;
}

}  // namespace host
