/*
 * Puts a simulated NIC on a handle and leads each service-binding call to the Impl method for its
 * protocol. The constructor settles link and MAC address, builds the device path and installs the
 * protocols; the destructor withdraws them. A binding call finds its Impl through the record that
 * holds the protocol. When a child polls, PollService runs Pump, which gathers the descriptors of
 * UDP, TCP and managed-network children, polls them together and hands each result to its owner's
 * callback. Tokens end in CompleteToken, which stores the status and signals the event.
 */
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/bs/Events.h"
#include "host/bs/Faults.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/devpath/DevicePaths.h"
#include "host/net/NetPrivate.h"
#include "protocol/DevicePath.h"

namespace host {

// setns moves the calling thread, so the code enters the namespace, makes the socket and goes
// back. The socket stays in the namespace it was made in, whatever the thread does afterwards.
int OpenSocketInNamespace(const std::string &Namespace, int Domain, int Type, int Protocol) {
  if (Namespace.empty()) {
    return ::socket(Domain, Type | SOCK_CLOEXEC, Protocol);
  }
  std::string Path = "/var/run/netns/" + Namespace;
  int Target = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Target < 0) {
    return -1;
  }
  // The way back is opened before leaving; without it the switch is not tried at all.
  int Own = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
  if (Own < 0) {
    ::close(Target);
    return -1;
  }
  int Fd = -1;
  int Error = 0;
  if (::setns(Target, CLONE_NEWNET) == 0) {
    Fd = ::socket(Domain, Type | SOCK_CLOEXEC, Protocol);
    // Saved at once, because the setns and close calls below can overwrite errno before the caller
    // reads it.
    Error = errno;
    // Staying in the wrong namespace would put this thread's later sockets there too, so a failed
    // return ends the process.
    if (::setns(Own, CLONE_NEWNET) != 0) {
      std::fprintf(stderr, "host: cannot return to the process's network namespace\n");
      std::abort();
    }
  } else {
    Error = errno;
  }
  ::close(Target);
  ::close(Own);
  errno = Error;
  return Fd;
}

// The status is stored before the signal because a notify function may read it right away. A token
// without an event still gets its status, and once no Firmware exists nothing is signalled.
void CompleteToken(EFI_EVENT Event, EFI_STATUS *StatusField, EFI_STATUS Status) {
  *StatusField = Status;
  if (Event != nullptr && Firmware::Exists()) {
    Firmware::Current().events().Signal(Event);
  }
}

namespace {

// Only sets the flag and frees nothing, so the notification stays harmless to whoever signals it.
// The LentData is the event's context and has to live as long as the event.
void EFIAPI MarkRecycled(EFI_EVENT Event, VOID *Context) { static_cast<LentData *>(Context)->Recycled = true; }

}  // namespace

bool CreateRecycleEvent(Firmware &Platform, LentData *Lent) {
  return !EFI_ERROR(Platform.events().Create(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, MarkRecycled, Lent, nullptr, &Lent->Recycle));
}

// Keeps the call for Routes() and changes no routing table. A delete becomes one more entry; it
// does not remove an earlier one.
EFI_STATUS NetworkInterface::Impl::AddRoute(bool Tcp, BOOLEAN Delete, const EFI_IPv4_ADDRESS *Subnet,
                                           const EFI_IPv4_ADDRESS *Mask, const EFI_IPv4_ADDRESS *Gateway) {
  if (Subnet == nullptr || Mask == nullptr || Gateway == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status;
  // Checked after the pointers and before the recording, so an injected failure leaves no entry
  // behind.
  if (Platform.faults().Check(Tcp ? "Tcp4.Routes" : "Udp4.Routes", &Status)) {
    return Status;
  }
  NetRouteCall Call{Tcp, Delete != FALSE, {}, {}, {}};
  std::memcpy(Call.Subnet.data(), Subnet->Addr, 4);
  std::memcpy(Call.Mask.data(), Mask->Addr, 4);
  std::memcpy(Call.Gateway.data(), Gateway->Addr, 4);
  RouteCalls.push_back(Call);
  return EFI_SUCCESS;
}

namespace {

NetworkInterface::Impl *NicOf(EFI_SERVICE_BINDING_PROTOCOL *This, int Kind) {
  if (This == nullptr) {
    return nullptr;
  }
  // The cast relies on the protocol being the first member of ServiceBindingRecord. The Kind test
  // then turns away a record that belongs to another service.
  auto *Record = reinterpret_cast<ServiceBindingRecord *>(This);
  return Record->Kind == Kind ? Record->Nic : nullptr;
}

template <int Kind>
EFI_STATUS EFIAPI SbCreateChild(EFI_SERVICE_BINDING_PROTOCOL *This, EFI_HANDLE *Child) {
  NetworkInterface::Impl *Nic = NicOf(This, Kind);
  if (Nic == nullptr || Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status;
  // Indexed by Kind, so the order has to match the switch below and the numbers the constructor
  // puts in the records.
  static const char *const kServices[] = {"Udp4.CreateChild", "Tcp4.CreateChild", "Dhcp4.CreateChild",
                                          "Mnp.CreateChild", "Ip4.CreateChild"};
  if (Nic->Platform.faults().Check(kServices[Kind], &Status)) {
    return Status;
  }
  switch (Kind) {
    case 0:
      return Nic->CreateUdp4(Child);
    case 1:
      return Nic->CreateTcp4(Child);
    case 2:
      return Nic->CreateDhcp4(Child);
    case 3:
      return Nic->CreateMnp(Child);
    default:
      return Nic->CreateIp4(Child);
  }
}

template <int Kind>
EFI_STATUS EFIAPI SbDestroyChild(EFI_SERVICE_BINDING_PROTOCOL *This, EFI_HANDLE Child) {
  NetworkInterface::Impl *Nic = NicOf(This, Kind);
  if (Nic == nullptr || Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  switch (Kind) {
    case 0:
      return Nic->DestroyUdp4(Child);
    case 1:
      return Nic->DestroyTcp4(Child);
    case 2:
      return Nic->DestroyDhcp4(Child);
    case 3:
      return Nic->DestroyMnp(Child);
    default:
      return Nic->DestroyIp4(Child);
  }
}

}  // namespace

// With 53 mapped to 5300, MapPort(53) gives 5300 and UnmapPort(5300) gives 53. A port without an
// entry passes through unchanged in both directions.
uint16_t NetworkInterface::Impl::MapPort(uint16_t Port) const {
  auto It = Options.RemotePorts.find(Port);
  return It == Options.RemotePorts.end() ? Port : It->second;
}

// If two configured ports map to the same real one, the lowest configured port wins, because the
// map is walked in ascending order.
uint16_t NetworkInterface::Impl::UnmapPort(uint16_t Port) const {
  for (const auto &Entry : Options.RemotePorts) {
    if (Entry.second == Port) {
      return Entry.first;
    }
  }
  return Port;
}

void NetworkInterface::Impl::Pump(uint32_t WaitUs) {
  ReleaseRecycled();
  ReleaseRecycledFrames();
  ServeWireMnp();
  std::vector<PollInterest> Interests;
  CollectUdp(Interests);
  CollectTcp(Interests);
  CollectMnp(Interests);
  if (!Interests.empty()) {
    std::vector<pollfd> Fds;
    for (const PollInterest &Interest : Interests) {
      // Fds and Interests are filled in step, so one index finds both the poll result and the
      // callback that belongs to it.
      Fds.push_back({Interest.Fd, Interest.Events, 0});
    }
    // The first look does not block, so ready sockets cost no waiting. Only when nothing is ready
    // does ppoll wait, 100 microseconds becoming 100000 ns; with no interests at all there is no
    // wait either.
    int Ready = ::poll(Fds.data(), Fds.size(), 0);
    if (Ready == 0 && WaitUs != 0) {
      timespec Wait = {0, (long)WaitUs * 1000};
      Ready = ::ppoll(Fds.data(), Fds.size(), &Wait, nullptr);
    }
    if (Ready > 0) {
      for (size_t Index = 0; Index < Fds.size(); Index++) {
        if (Fds[Index].revents != 0) {
          Interests[Index].Ready(Fds[Index].revents);
        }
      }
    }
  }
  // Deadlines come after the sockets, so a connection that became ready in this round is completed
  // before its time-out is looked at.
  CheckTcpDeadlines();
}

void NetworkInterface::Impl::PollService() {
  Pump(Options.PollWaitMicroseconds);
  Platform.events().PollStep();
}

NetworkInterface::NetworkInterface(Firmware &Platform, const NetworkInterfaceOptions &Options)
    : Platform_(Platform), P_(new Impl(Platform, Options)) {
  std::array<uint8_t, 6> &Mac = P_->Options.Mac;
  bool NoMac = Mac == std::array<uint8_t, 6>{};
  if (!Options.Link.empty() && !Options.InProcessLink) {
    int Fd = OpenSocketInNamespace(Options.Namespace, AF_INET, SOCK_DGRAM, 0);
    ifreq Request{};
    std::snprintf(Request.ifr_name, sizeof Request.ifr_name, "%s", Options.Link.c_str());
    if (Fd >= 0 && ::ioctl(Fd, SIOCGIFINDEX, &Request) == 0) {
      // The index must be read before the next ioctl: ifreq keeps index and hardware address in
      // one union, so SIOCGIFHWADDR overwrites it. The name lies outside that union and serves
      // both calls.
      P_->LinkIndex = Request.ifr_ifindex;
      if (NoMac && ::ioctl(Fd, SIOCGIFHWADDR, &Request) == 0) {
        std::memcpy(Mac.data(), Request.ifr_hwaddr.sa_data, 6);
        NoMac = false;
      }
    }
    if (Fd >= 0) {
      ::close(Fd);
    }
  }
  if (NoMac) {
    // The first made-up address ends in 01, the next in 02. The 0x02 in the first byte marks the
    // address as locally administered.
    static uint8_t Serial = 0;
    Mac = {0x02, 0x00, 0x5E, 0x10, 0x00, ++Serial};
  }

  P_->Path = paths::PciDevicePath(Options.PciDevice, paths::MacNode(paths::Bytes(Mac.begin(), Mac.end())));

  P_->Udp4Sb = {{SbCreateChild<0>, SbDestroyChild<0>}, P_, 0};
  P_->Tcp4Sb = {{SbCreateChild<1>, SbDestroyChild<1>}, P_, 1};
  P_->Dhcp4Sb = {{SbCreateChild<2>, SbDestroyChild<2>}, P_, 2};
  P_->MnpSb = {{SbCreateChild<3>, SbDestroyChild<3>}, P_, 3};
  P_->Ip4Sb = {{SbCreateChild<4>, SbDestroyChild<4>}, P_, 4};
  std::vector<std::pair<const EFI_GUID *, void *>> Pairs = {{&gEfiDevicePathProtocolGuid, P_->Path.data()}};
  if (Options.Udp4) Pairs.push_back({&gEfiUdp4ServiceBindingProtocolGuid, &P_->Udp4Sb});
  if (Options.Tcp4) Pairs.push_back({&gEfiTcp4ServiceBindingProtocolGuid, &P_->Tcp4Sb});
  // Linux numbers its links from 1, so 0 means that no link was found; the NIC then goes without
  // these bindings instead of failing.
  if (P_->LinkIndex != 0 || Options.InProcessLink) {
    Pairs.push_back({&gEfiDhcp4ServiceBindingProtocolGuid, &P_->Dhcp4Sb});
    Pairs.push_back({&gEfiManagedNetworkServiceBindingProtocolGuid, &P_->MnpSb});
    Pairs.push_back({&gEfiIp4ServiceBindingProtocolGuid, &P_->Ip4Sb});
    Pairs.push_back({&gEfiIp4ConfigProtocolGuid, P_->Ip4Config});
  }
  // Kept so that the destructor withdraws exactly what was installed. The pairs point into the
  // Impl, which therefore has to outlive the installation.
  P_->Published = Pairs;
  if (EFI_ERROR(Platform_.protocols().InstallMultiple(&Handle_, Pairs))) {
    std::fprintf(stderr, "host: a network interface could not be published\n");
    std::abort();
  }
}

NetworkInterface::~NetworkInterface() {
  // The handle is known only to the Firmware it was installed in. If that one is gone or another
  // is current, withdrawing is skipped and just the Impl is deleted.
  bool Alive = Firmware::Exists() && &Firmware::Current() == &Platform_;
  if (Alive) {
    P_->DestroyAll();
    Platform_.protocols().UninstallMultiple(Handle_, P_->Published);
  }
  delete P_;
}

// The constructor writes a found or made-up address back into these options, so this is the
// address in use, not necessarily the one asked for.
const std::array<uint8_t, 6> &NetworkInterface::Mac() const { return P_->Options.Mac; }
size_t NetworkInterface::LiveChildren() const {
  return P_->Udp4Children.size() + P_->Tcp4Children.size() + P_->Dhcp4Children.size() + P_->MnpChildren.size() +
         P_->Ip4Children.size();
}
const std::vector<NetRouteCall> &NetworkInterface::Routes() const { return P_->RouteCalls; }
unsigned NetworkInterface::DhcpDiscovers() const { return P_->DhcpDiscovers; }
size_t NetworkInterface::UnrecycledReceives() const { return P_->Unrecycled() + P_->UnrecycledFrames(); }

void NetworkInterface::Arrive(const std::vector<uint8_t> &Frame) {
  // 14 bytes are the Ethernet header and 1514 are that header plus a 1500-byte payload; both
  // limits themselves still pass.
  if (!P_->InProcess() || Frame.size() < 14 || Frame.size() > 1514) return;
  P_->ArriveMnp(Frame);
  P_->ArriveDhcp(Frame);
}

}  // namespace host
