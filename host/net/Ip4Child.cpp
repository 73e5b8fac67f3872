// IPv4 children: the simulated NIC's IPv4 traffic runs through its UDP4 and
// TCP4 sockets, so an IPv4 child only stands on the NIC for drivers that
// open one beside their other children; it is never configured (raw IPv4 is
// not served) and answers EFI_NOT_STARTED.
#include <cstdio>

#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/net/NetPrivate.h"
#include "protocol/Ip4.h"

namespace host {

struct Ip4Child {
  EFI_IP4_PROTOCOL Protocol;  // first
  NetworkInterface::Impl *Nic;
  EFI_HANDLE Handle = nullptr;
};

namespace {

EFI_STATUS EFIAPI IpGetModeData(EFI_IP4_PROTOCOL *, EFI_IP4_MODE_DATA *, EFI_MANAGED_NETWORK_CONFIG_DATA *,
                                EFI_SIMPLE_NETWORK_MODE *) {
  return EFI_NOT_STARTED;
}
EFI_STATUS EFIAPI IpConfigure(EFI_IP4_PROTOCOL *, EFI_IP4_CONFIG_DATA *Config) {
  return Config == nullptr ? EFI_SUCCESS : EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI IpGroups(EFI_IP4_PROTOCOL *, BOOLEAN, EFI_IPv4_ADDRESS *) { return EFI_NOT_STARTED; }
EFI_STATUS EFIAPI IpRoutes(EFI_IP4_PROTOCOL *, BOOLEAN, EFI_IPv4_ADDRESS *, EFI_IPv4_ADDRESS *, EFI_IPv4_ADDRESS *) {
  return EFI_NOT_STARTED;
}
EFI_STATUS EFIAPI IpToken(EFI_IP4_PROTOCOL *, EFI_IP4_COMPLETION_TOKEN *) { return EFI_NOT_STARTED; }
EFI_STATUS EFIAPI IpPoll(EFI_IP4_PROTOCOL *) { return EFI_NOT_STARTED; }

}  // namespace

EFI_STATUS NetworkInterface::Impl::CreateIp4(EFI_HANDLE *Handle) {
  auto *Child = new Ip4Child{{IpGetModeData, IpConfigure, IpGroups, IpRoutes, IpToken, IpToken, IpToken, IpPoll},
                             this};
  return PublishChild(Platform, gEfiIp4ProtocolGuid, Child, Handle, Ip4Children);
}

EFI_STATUS NetworkInterface::Impl::DestroyIp4(EFI_HANDLE Handle) {
  Ip4Child *Child = nullptr;
  EFI_STATUS Status = WithdrawChild(Platform, gEfiIp4ProtocolGuid, Handle, Ip4Children, &Child);
  if (!EFI_ERROR(Status)) {
    delete Child;
  }
  return Status;
}

void NetworkInterface::Impl::DestroyIp4Children() {
  DestroyEach(Ip4Children, [this](EFI_HANDLE Handle) { return DestroyIp4(Handle); }, "IPv4");
}

}  // namespace host
