// Handles and the protocol interfaces on them, with protocol-notify
// registrations and open-protocol bookkeeping.
//
// Every install and reinstall signals the notify registrations of its
// protocol and queues the handle for each; the queue hands each new handle
// out once (LocateHandle ByRegisterNotify, LocateProtocol with a
// registration).  Changes are made at TPL_NOTIFY, so notifications see the
// database complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Uefi.h"

namespace host {

class Firmware;

struct InterfaceInfo {
  EFI_HANDLE Handle;
  EFI_GUID Protocol;
  void *Interface;
};

class ProtocolDatabase {
 public:
  explicit ProtocolDatabase(Firmware &Platform);
  ~ProtocolDatabase();

  // Boot services.
  EFI_STATUS Install(EFI_HANDLE *Handle, const EFI_GUID *Protocol, void *Interface);
  EFI_STATUS Reinstall(EFI_HANDLE Handle, const EFI_GUID *Protocol, void *OldInterface, void *NewInterface);
  EFI_STATUS Uninstall(EFI_HANDLE Handle, const EFI_GUID *Protocol, void *Interface);
  // Pairs of protocol and interface; all or nothing.
  EFI_STATUS InstallMultiple(EFI_HANDLE *Handle, const std::vector<std::pair<const EFI_GUID *, void *>> &Pairs);
  EFI_STATUS UninstallMultiple(EFI_HANDLE Handle, const std::vector<std::pair<const EFI_GUID *, void *>> &Pairs);
  EFI_STATUS HandleProtocol(EFI_HANDLE Handle, const EFI_GUID *Protocol, void **Interface);
  EFI_STATUS RegisterNotify(const EFI_GUID *Protocol, EFI_EVENT Event, void **Registration);
  EFI_STATUS LocateHandle(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID *Protocol, void *SearchKey,
                          UINTN *BufferSize, EFI_HANDLE *Buffer);
  EFI_STATUS LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID *Protocol, void *SearchKey,
                                UINTN *NoHandles, EFI_HANDLE **Buffer);
  EFI_STATUS LocateDevicePath(const EFI_GUID *Protocol, EFI_DEVICE_PATH_PROTOCOL **DevicePath, EFI_HANDLE *Device);
  EFI_STATUS LocateProtocol(const EFI_GUID *Protocol, void *Registration, void **Interface);
  EFI_STATUS OpenProtocol(EFI_HANDLE Handle, const EFI_GUID *Protocol, void **Interface, EFI_HANDLE Agent,
                          EFI_HANDLE Controller, UINT32 Attributes);
  EFI_STATUS CloseProtocol(EFI_HANDLE Handle, const EFI_GUID *Protocol, EFI_HANDLE Agent, EFI_HANDLE Controller);
  EFI_STATUS OpenProtocolInformation(EFI_HANDLE Handle, const EFI_GUID *Protocol,
                                     EFI_OPEN_PROTOCOL_INFORMATION_ENTRY **Entries, UINTN *Count);
  EFI_STATUS ProtocolsPerHandle(EFI_HANDLE Handle, EFI_GUID ***Buffer, UINTN *Count);
  EFI_STATUS ConnectController(EFI_HANDLE Controller, EFI_HANDLE *DriverImages,
                               EFI_DEVICE_PATH_PROTOCOL *RemainingDevicePath, BOOLEAN Recursive);
  EFI_STATUS DisconnectController(EFI_HANDLE Controller, EFI_HANDLE DriverImage, EFI_HANDLE Child);

  // Host side.
  bool IsHandle(EFI_HANDLE Handle) const;
  std::vector<EFI_HANDLE> Handles() const;  // creation order
  std::vector<EFI_HANDLE> HandlesWith(const EFI_GUID &Protocol) const;
  void *Find(EFI_HANDLE Handle, const EFI_GUID &Protocol) const;
  std::vector<InterfaceInfo> Interfaces() const;
  size_t CountOf(const EFI_GUID &Protocol) const;
  // Connect calls seen, in order (ConnectController has no driver model here
  // unless a board supplies one).
  using ConnectHook = EFI_STATUS (*)(void *Context, EFI_HANDLE Controller, BOOLEAN Recursive);
  void SetConnectHook(ConnectHook Hook, void *Context);
  const std::vector<EFI_HANDLE> &ConnectCalls() const;
  const std::vector<EFI_HANDLE> &DisconnectCalls() const;
  // Open records of a protocol on a handle (empty when there is none).
  std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> OpenRecords(EFI_HANDLE Handle, const EFI_GUID &Protocol) const;
  size_t RegistrationCount() const;

 private:
  struct Impl;
  EFI_STATUS Collect(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID *Protocol, void *SearchKey, bool Consume,
                     std::vector<EFI_HANDLE> &Found);

  Impl *P_;
  Firmware &Platform_;
};

}  // namespace host
