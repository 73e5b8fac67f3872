// Inner records of the simulated network: the NIC with its service
// bindings and the children of each service.
#pragma once

#include <netinet/in.h>
#include <poll.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <set>
#include <vector>

#include "host/bs/Events.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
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
  // The IPv4 configuration protocol of a NIC with IPv4: only its presence
  // is looked for (its members are not served).
  uint64_t Ip4Config[4] = {};
  std::set<Udp4Child *> Udp4Children;
  std::set<Tcp4Child *> Tcp4Children;
  std::set<Dhcp4Child *> Dhcp4Children;
  std::set<MnpChild *> MnpChildren;
  std::set<Ip4Child *> Ip4Children;
  std::vector<NetRouteCall> RouteCalls;
  // Routes of a UDP4 or TCP4 child: recorded (the namespace's own routing
  // carries the traffic); "Udp4.Routes" and "Tcp4.Routes" can fail.
  EFI_STATUS AddRoute(bool Tcp, BOOLEAN Delete, const EFI_IPv4_ADDRESS *Subnet, const EFI_IPv4_ADDRESS *Mask,
                      const EFI_IPv4_ADDRESS *Gateway);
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

  // The in-process link: what the NIC sends, and the frames that arrived
  // handed to the children listening on it.
  bool InProcess() const { return Options.InProcessLink; }
  void SendOnWire(const std::vector<uint8_t> &Frame) const {
    if (Options.Transmitted) Options.Transmitted(Frame);
  }
  void ArriveMnp(const std::vector<uint8_t> &Frame);
  void ArriveDhcp(const std::vector<uint8_t> &Frame);
  void ServeWireMnp();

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

// ---- What the children of every service share ---------------------------------
// Every live child of type CHILD, on any NIC: a protocol pointer is taken
// only when it is one of them.
template <typename CHILD>
std::set<CHILD *> &LiveChildren() {
  static std::set<CHILD *> Live;
  return Live;
}
template <typename CHILD, typename PROTOCOL>
CHILD *ChildOf(PROTOCOL *This) {
  auto *Child = reinterpret_cast<CHILD *>(This);  // the protocol is the child's first member
  return This != nullptr && LiveChildren<CHILD>().count(Child) != 0 ? Child : nullptr;
}

// Installs the child's protocol on *Handle (a new handle when NULL) and
// records the child; a failure deletes it.
template <typename CHILD>
EFI_STATUS PublishChild(Firmware &Platform, const EFI_GUID &Guid, CHILD *Child, EFI_HANDLE *Handle,
                        std::set<CHILD *> &Owned) {
  EFI_HANDLE New = *Handle;
  EFI_STATUS Status = Platform.protocols().Install(&New, &Guid, &Child->Protocol);
  if (EFI_ERROR(Status)) {
    delete Child;
    return Status;
  }
  Child->Handle = New;
  Owned.insert(Child);
  LiveChildren<CHILD>().insert(Child);
  *Handle = New;
  return EFI_SUCCESS;
}

// Uninstalls the protocol of the child on Handle (EFI_ACCESS_DENIED while a
// driver holds it open) and forgets the child, which the caller then ends.
template <typename CHILD>
EFI_STATUS WithdrawChild(Firmware &Platform, const EFI_GUID &Guid, EFI_HANDLE Handle, std::set<CHILD *> &Owned,
                         CHILD **Child) {
  auto *Found = static_cast<CHILD *>(Platform.protocols().Find(Handle, Guid));
  if (Found == nullptr || Owned.count(Found) == 0) {
    return EFI_UNSUPPORTED;
  }
  EFI_STATUS Status = Platform.protocols().Uninstall(Handle, &Guid, &Found->Protocol);
  if (!EFI_ERROR(Status)) {
    Owned.erase(Found);
    LiveChildren<CHILD>().erase(Found);
    *Child = Found;
  }
  return Status;
}

// At the NIC's end: every child goes; one still held open by a driver is
// reported and left behind.
template <typename CHILD, typename DESTROY>
void DestroyEach(const std::set<CHILD *> &Owned, DESTROY Destroy, const char *Kind) {
  for (CHILD *Child : std::vector<CHILD *>(Owned.begin(), Owned.end())) {
    if (EFI_ERROR(Destroy(Child->Handle))) {
      std::fprintf(stderr, "host: a %s child is still open at the end of its NIC\n", Kind);
    }
  }
}

// Received data lent to a child's user until its recycle event is
// signalled.
struct LentData {
  EFI_EVENT Recycle = nullptr;
  bool Recycled = false;
};
// Makes Lent's recycle event; false when none could be made.
bool CreateRecycleEvent(Firmware &Platform, LentData *Lent);
// Frees the lent data whose event was signalled (all of it with All).
template <typename LENT>
void ReleaseLent(Firmware &Platform, std::vector<LENT *> &Lent, bool All) {
  for (auto It = Lent.begin(); It != Lent.end();) {
    if (All || (*It)->Recycled) {
      Platform.events().Close((*It)->Recycle);
      delete *It;
      It = Lent.erase(It);
    } else {
      ++It;
    }
  }
}
template <typename LENT>
size_t CountUnrecycled(const std::vector<LENT *> &Lent) {
  size_t Count = 0;
  for (const LENT *Data : Lent) Count += Data->Recycled ? 0 : 1;
  return Count;
}

}  // namespace host
