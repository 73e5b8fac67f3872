// Inner records of the simulated network: the NIC with its service
// bindings and the children of each service.
#pragma once

#include <netinet/in.h>
#include <poll.h>

#include <deque>
#include <functional>
#include <set>
#include <vector>

#include "host/net/Network.h"
#include "protocol/Dhcp4.h"
#include "protocol/Ip4.h"
#include "protocol/ManagedNetwork.h"
#include "protocol/ServiceBinding.h"
#include "protocol/Tcp4.h"
#include "protocol/Udp4.h"

namespace host {

struct Udp4Child;
struct Tcp4Child;
struct Dhcp4Child;
struct MnpChild;
struct Ip4Child;

// A service binding with the NIC it belongs to.
struct ServiceBindingRecord {
  EFI_SERVICE_BINDING_PROTOCOL Protocol;  // first
  NetworkInterface::Impl *Nic;
  int Kind;  // 0 UDP4, 1 TCP4, 2 DHCP4, 3 MNP, 4 IP4
};

// One readiness interest of a Pump round.
struct PollInterest {
  int Fd;
  short Events;
  std::function<void(short)> Ready;
};

struct NetworkInterface::Impl {
  Firmware &Platform;
  NetworkInterfaceOptions Options;
  std::vector<uint8_t> Path;  // PciRoot/Pci(device, 0)/MAC
  ServiceBindingRecord Udp4Sb{}, Tcp4Sb{}, Dhcp4Sb{}, MnpSb{}, Ip4Sb{};
  std::set<Udp4Child *> Udp4Children;
  std::set<Tcp4Child *> Tcp4Children;
  std::set<Dhcp4Child *> Dhcp4Children;
  std::set<MnpChild *> MnpChildren;
  std::set<Ip4Child *> Ip4Children;
  std::vector<NetRouteCall> RouteCalls;
  unsigned DhcpDiscovers = 0;
  // The NIC's lease: DHCP4 keeps one per NIC, so a later child finds it
  // bound until a child stops the process.
  struct {
    bool Bound = false;
    EFI_IPv4_ADDRESS Client{}, Server{}, Router{}, Mask{};
    uint32_t Lease = 0;
  } DhcpLease;
  int LinkIndex = 0;
  std::vector<std::pair<const EFI_GUID *, void *>> Published;

  Impl(Firmware &Platform, const NetworkInterfaceOptions &Options) : Platform(Platform), Options(Options) {}

  uint16_t MapPort(uint16_t Port) const;
  uint16_t UnmapPort(uint16_t Port) const;
  // One round over the sockets of every child: waits at most WaitUs of real
  // time when nothing is ready, then serves what is.  Then the children's
  // virtual deadlines are checked.
  void Pump(uint32_t WaitUs);
  // Poll of a child: a pump round, then the clock's poll step.
  void PollService();
  void CollectUdp(std::vector<PollInterest> &Interests);
  void CollectTcp(std::vector<PollInterest> &Interests);
  void CollectMnp(std::vector<PollInterest> &Interests);
  void CheckTcpDeadlines();
  void ReleaseRecycled();
  void ReleaseRecycledFrames();

  EFI_STATUS CreateUdp4(EFI_HANDLE *Child);
  EFI_STATUS DestroyUdp4(EFI_HANDLE Child);
  EFI_STATUS CreateTcp4(EFI_HANDLE *Child);
  EFI_STATUS DestroyTcp4(EFI_HANDLE Child);
  EFI_STATUS CreateDhcp4(EFI_HANDLE *Child);
  EFI_STATUS DestroyDhcp4(EFI_HANDLE Child);
  EFI_STATUS CreateMnp(EFI_HANDLE *Child);
  EFI_STATUS DestroyMnp(EFI_HANDLE Child);
  EFI_STATUS CreateIp4(EFI_HANDLE *Child);
  EFI_STATUS DestroyIp4(EFI_HANDLE Child);
  void DestroyUdp4Children();
  void DestroyTcp4Children();
  void DestroyDhcp4Children();
  void DestroyMnpChildren();
  void DestroyIp4Children();
  // At the NIC's end: every child goes; one still held open by a driver is
  // reported and left behind.
  void DestroyAll() {
    DestroyUdp4Children();
    DestroyTcp4Children();
    DestroyDhcp4Children();
    DestroyMnpChildren();
    DestroyIp4Children();
  }
  size_t Unrecycled() const;
  size_t UnrecycledFrames() const;
};

// Address helpers.
inline in_addr_t ToInAddr(const EFI_IPv4_ADDRESS &A) {
  in_addr_t V;
  __builtin_memcpy(&V, A.Addr, 4);
  return V;
}
inline EFI_IPv4_ADDRESS FromInAddr(in_addr_t V) {
  EFI_IPv4_ADDRESS A;
  __builtin_memcpy(A.Addr, &V, 4);
  return A;
}
inline bool IsZero(const EFI_IPv4_ADDRESS &A) { return (A.Addr[0] | A.Addr[1] | A.Addr[2] | A.Addr[3]) == 0; }

// Completes a token: its status, then its event.
void CompleteToken(EFI_EVENT Event, EFI_STATUS *StatusField, EFI_STATUS Status);

}  // namespace host
