// The DHCP4 child: the client exchange in frames of its own on a packet
// socket bound to the NIC's link, or on its in-process link (IPv4 and UDP
// headers built here, source 0.0.0.0:68 to 255.255.255.255:67, the
// broadcast flag set so that the server broadcasts its answers).  Retransmissions and time-outs run on the
// platform's clock; a 10 ms timer drives the machine while the caller
// stalls or waits.
#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/bs/Clock.h"
#include "host/bs/Events.h"
#include "host/bs/Faults.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/net/NetPrivate.h"

namespace host {

// The state of one client exchange. State runs from Stopped through Init, Selecting and Requesting
// to Bound; a NAK leads back to Selecting, and running out of tries leads back to Init. While an
// exchange runs, either Fd is open or OnWire is set, and the ticker moves it on.
struct Dhcp4Child {
  EFI_DHCP4_PROTOCOL Protocol;  // first: the interface is the child
  NetworkInterface::Impl *Nic;
  EFI_HANDLE Handle = nullptr;
  EFI_DHCP4_STATE State = Dhcp4Stopped;
  EFI_DHCP4_CONFIG_DATA Config{};
  std::vector<std::vector<uint8_t>> Options;  // the configured options, each OpCode, Length, Data
  // These point into the buffers of Options, and Config.OptionList points at this array, so the
  // three have to be rebuilt together.
  std::vector<EFI_DHCP4_PACKET_OPTION *> OptionPointers;
  // Seconds to wait for each try; the length of a list is also the number of tries.
  std::vector<uint32_t> DiscoverTimeouts, RequestTimeouts;
  int Fd = -1;
  bool OnWire = false;                       // running on the in-process link
  std::deque<std::vector<uint8_t>> Arrived;  // IPv4 packets that came in on it
  EFI_EVENT Ticker = nullptr;
  EFI_EVENT Completion = nullptr;
  uint32_t Xid = 0;
  unsigned Try = 0;
  // In the platform clock's 100 ns units.
  uint64_t Deadline = 0;
  EFI_IPv4_ADDRESS Offered{}, Server{};
  // Set by EndProcess; a DhcpStart without an event waits for it.
  bool Ended = false;
};

namespace {

constexpr uint8_t kCookie[4] = {99, 130, 83, 99};

Dhcp4Child *ChildOf(EFI_DHCP4_PROTOCOL *This) { return host::ChildOf<Dhcp4Child>(This); }

// The Internet checksum over big-endian words; an odd last byte counts as the high half of a word.
// Carries are folded back in: 0x2FFFD becomes 0xFFFD + 2 = 0xFFFF, whose complement is 0. The
// checksum field itself must be zero when this runs.
uint16_t Checksum(const uint8_t *Bytes, size_t Length) {
  uint32_t Sum = 0;
  for (size_t Index = 0; Index + 1 < Length; Index += 2) Sum += (uint32_t)(Bytes[Index] << 8 | Bytes[Index + 1]);
  if (Length & 1) Sum += (uint32_t)Bytes[Length - 1] << 8;
  while (Sum >> 16) Sum = (Sum & 0xFFFF) + (Sum >> 16);
  return (uint16_t)~Sum;
}

void Put16(uint8_t *At, uint16_t Value) {
  At[0] = (uint8_t)(Value >> 8);
  At[1] = (uint8_t)Value;
}

// Sends one DHCP message of Type (1 DISCOVER, 3 REQUEST) as a broadcast.
void SendMessage(Dhcp4Child *Child, uint8_t Type) {
  // 236 bytes of fixed header and the 4-byte cookie; options are appended from 240 on.
  std::vector<uint8_t> Dhcp(240, 0);
  Dhcp[0] = 1;  // BOOTREQUEST
  Dhcp[1] = 1;  // Ethernet
  Dhcp[2] = 6;
  uint32_t Xid = htonl(Child->Xid);
  std::memcpy(&Dhcp[4], &Xid, 4);
  Put16(&Dhcp[10], 0x8000);  // broadcast
  std::memcpy(&Dhcp[28], Child->Nic->Options.Mac.data(), 6);
  std::memcpy(&Dhcp[236], kCookie, 4);
  Dhcp.insert(Dhcp.end(), {53, 1, Type});
  // A REQUEST names the offered address and the chosen server, which Inspect stored from the
  // OFFER.
  if (Type == 3) {
    Dhcp.insert(Dhcp.end(), {50, 4});
    Dhcp.insert(Dhcp.end(), Child->Offered.Addr, Child->Offered.Addr + 4);
    Dhcp.insert(Dhcp.end(), {54, 4});
    Dhcp.insert(Dhcp.end(), Child->Server.Addr, Child->Server.Addr + 4);
  }
  for (const std::vector<uint8_t> &Option : Child->Options) {
    Dhcp.insert(Dhcp.end(), Option.begin(), Option.end());
  }
  Dhcp.push_back(255);
  // Short messages are padded after the end option to 300 bytes, the traditional BOOTP minimum.
  if (Dhcp.size() < 300) Dhcp.resize(300, 0);

  // 20 bytes of IPv4 header and 8 of UDP. A 300-byte message gives an IP length of 328 and a UDP
  // length of 308. The UDP checksum stays 0, which in IPv4 means that none was computed.
  std::vector<uint8_t> Frame(28 + Dhcp.size(), 0);
  Frame[0] = 0x45;
  Put16(&Frame[2], (uint16_t)Frame.size());
  Frame[8] = 64;
  Frame[9] = 17;  // UDP
  std::memset(&Frame[16], 0xFF, 4);
  // Computed once the other header fields are in place and while its own field is still zero; a
  // later change to the header would make it wrong.
  Put16(&Frame[10], Checksum(Frame.data(), 20));
  Put16(&Frame[20], 68);
  Put16(&Frame[22], 67);
  Put16(&Frame[24], (uint16_t)(8 + Dhcp.size()));
  std::memcpy(&Frame[28], Dhcp.data(), Dhcp.size());

  if (Type == 1) Child->Nic->DhcpDiscovers++;
  // The in-process link carries whole Ethernet frames, so the header is built here; on the packet
  // socket the kernel adds it from the address in To.
  if (Child->OnWire) {
    std::vector<uint8_t> Ethernet(6, 0xFF);
    Ethernet.insert(Ethernet.end(), Child->Nic->Options.Mac.begin(), Child->Nic->Options.Mac.end());
    Ethernet.insert(Ethernet.end(), {0x08, 0x00});
    Ethernet.insert(Ethernet.end(), Frame.begin(), Frame.end());
    Child->Nic->SendOnWire(Ethernet);
    return;
  }
  sockaddr_ll To{};
  To.sll_family = AF_PACKET;
  To.sll_protocol = htons(ETH_P_IP);
  To.sll_ifindex = Child->Nic->LinkIndex;
  To.sll_halen = 6;
  std::memset(To.sll_addr, 0xFF, 6);
  ::sendto(Child->Fd, Frame.data(), Frame.size(), 0, (sockaddr *)&To, sizeof To);
}

uint64_t TimeoutOfTry(const std::vector<uint32_t> &Timeouts, unsigned Try) {
  // Seconds to 100 ns units: 4 becomes 40,000,000. Try must be below the list's size.
  return (uint64_t)Timeouts[Try] * 10000000ULL;
}

// Each resource is tested and then reset, so a repeated call does no harm. With both Fd and OnWire
// cleared, LinkOpen is false and the tick does nothing more.
void StopTicker(Dhcp4Child *Child) {
  if (Child->Ticker != nullptr) {
    Child->Nic->Platform.events().Close(Child->Ticker);
    Child->Ticker = nullptr;
  }
  if (Child->Fd >= 0) {
    ::close(Child->Fd);
    Child->Fd = -1;
  }
  Child->OnWire = false;
  Child->Arrived.clear();
}

bool LinkOpen(const Dhcp4Child *Child) { return Child->Fd >= 0 || Child->OnWire; }

// The process ended (bound, or given up): the completion event is signalled.
void EndProcess(Dhcp4Child *Child, EFI_DHCP4_STATE State) {
  Child->State = State;
  Child->Ended = true;
  StopTicker(Child);
  // The event is taken out of the child before it is signalled, so if its notification starts a
  // new exchange, the new event is not erased here.
  EFI_EVENT Completion = Child->Completion;
  Child->Completion = nullptr;
  if (Completion != nullptr) {
    Child->Nic->Platform.events().Signal(Completion);
  }
}

// Takes the wait for the current Try, so callers set State and Try first.
void BeginTry(Dhcp4Child *Child, uint8_t Type) {
  const std::vector<uint32_t> &Timeouts = Type == 1 ? Child->DiscoverTimeouts : Child->RequestTimeouts;
  Child->Deadline = Child->Nic->Platform.clock().Now() + TimeoutOfTry(Timeouts, Child->Try);
  SendMessage(Child, Type);
}

// Checks one received IPv4 packet; a DHCP OFFER or ACK of this exchange
// moves the machine on.  Every field is read within the packet.
void Inspect(Dhcp4Child *Child, const uint8_t *Ip, size_t Length) {
  if (Length < 20 || (Ip[0] >> 4) != 4 || Ip[9] != 17) return;
  // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes.
  size_t Header = (size_t)(Ip[0] & 0x0F) * 4;
  size_t Total = (size_t)(Ip[2] << 8 | Ip[3]);
  // From here the packet's own length is used, not the received one, so padding added by the link
  // is ignored.
  if (Header < 20 || Total > Length || Total < Header + 8) return;
  const uint8_t *Udp = Ip + Header;
  if ((Udp[2] << 8 | Udp[3]) != 68) return;
  const uint8_t *Dhcp = Udp + 8;
  size_t DhcpLength = Total - Header - 8;
  if (DhcpLength < 240 || Dhcp[0] != 2 || std::memcmp(Dhcp + 236, kCookie, 4) != 0) return;
  uint32_t Xid;
  std::memcpy(&Xid, Dhcp + 4, 4);
  // Answers to other clients or to an exchange given up earlier are dropped here.
  if (ntohl(Xid) != Child->Xid) return;
  uint8_t Type = 0;
  EFI_IPv4_ADDRESS Server{}, Router{}, Mask{};
  uint32_t Lease = 0;
  for (size_t At = 240; At < DhcpLength;) {
    uint8_t Code = Dhcp[At];
    if (Code == 255) break;
    // Padding is a single byte with no length after it.
    if (Code == 0) {
      At++;
      continue;
    }
    // The first test keeps the length byte itself in bounds, the second the value. With 250 bytes,
    // an option at 246 of length 4 would end at 252, so the walk stops and keeps what it has
    // found.
    if (At + 2 > DhcpLength || At + 2 + Dhcp[At + 1] > DhcpLength) break;
    uint8_t Size = Dhcp[At + 1];
    const uint8_t *Value = Dhcp + At + 2;
    if (Code == 53 && Size >= 1) Type = Value[0];
    if (Code == 54 && Size >= 4) std::memcpy(Server.Addr, Value, 4);
    if (Code == 3 && Size >= 4) std::memcpy(Router.Addr, Value, 4);
    if (Code == 1 && Size >= 4) std::memcpy(Mask.Addr, Value, 4);
    if (Code == 51 && Size >= 4) Lease = (uint32_t)(Value[0] << 24 | Value[1] << 16 | Value[2] << 8 | Value[3]);
    At += 2 + (size_t)Size;
  }
  // State and type must both fit, so a second OFFER that arrives while requesting is ignored.
  if (Child->State == Dhcp4Selecting && Type == 2) {
    std::memcpy(Child->Offered.Addr, Dhcp + 16, 4);
    Child->Server = Server;
    Child->State = Dhcp4Requesting;
    // The request list has a length of its own; a count carried over from discovery could index
    // past its end.
    Child->Try = 0;
    BeginTry(Child, 3);
  } else if (Child->State == Dhcp4Requesting && Type == 5) {
    // The lease lives on the NIC rather than in the child, so it outlasts the child that won it.
    auto &Nic = Child->Nic->DhcpLease;
    std::memcpy(Nic.Client.Addr, Dhcp + 16, 4);
    Nic.Server = Child->Server;
    Nic.Router = Router;
    Nic.Mask = Mask;
    Nic.Lease = Lease;
    Nic.Bound = true;
    // Last, because it wakes the caller, who may read the lease at once.
    EndProcess(Child, Dhcp4Bound);
  } else if (Child->State == Dhcp4Requesting && Type == 6) {
    Child->State = Dhcp4Selecting;  // NAK: start over
    Child->Try = 0;
    // With a new Xid, late answers to the refused exchange no longer match.
    Child->Xid++;
    BeginTry(Child, 1);
  }
}

void ReadFrames(Dhcp4Child *Child) {
  // The packet is moved out before Inspect, which may end the process and clear the queue; that is
  // also why both conditions are tested again each time round.
  while (Child->OnWire && !Child->Arrived.empty()) {
    std::vector<uint8_t> Packet = std::move(Child->Arrived.front());
    Child->Arrived.pop_front();
    Inspect(Child, Packet.data(), Packet.size());
  }
  if (Child->Fd < 0) return;
  uint8_t Buffer[2048];
  for (;;) {
    ssize_t Count = ::recv(Child->Fd, Buffer, sizeof Buffer, MSG_DONTWAIT);
    if (Count <= 0) return;
    Inspect(Child, Buffer, (size_t)Count);
    // Inspect may have ended the process and closed the socket.
    if (Child->Fd < 0) return;
  }
}

void CheckDeadline(Dhcp4Child *Child) {
  if (!LinkOpen(Child) || Child->Nic->Platform.clock().Now() < Child->Deadline) return;
  bool Discovering = Child->State == Dhcp4Selecting;
  const std::vector<uint32_t> &Timeouts = Discovering ? Child->DiscoverTimeouts : Child->RequestTimeouts;
  // With timeouts {4, 8} the first expiry makes Try 1 and sends again with 8 seconds; the second
  // makes it 2 and gives up. Giving up while requesting also ends in Init, without a new
  // discovery.
  if (++Child->Try >= Timeouts.size()) {
    EndProcess(Child, Dhcp4Init);
    return;
  }
  BeginTry(Child, Discovering ? 1 : 3);
}

void EFIAPI TickNotify(EFI_EVENT Event, VOID *Context) {
  auto *Child = static_cast<Dhcp4Child *>(Context);
  // The pointer is looked up among the live children before it is dereferenced, in case a tick
  // comes after the child was destroyed.
  if (host::LiveChildren<Dhcp4Child>().count(Child) == 0 || !LinkOpen(Child)) return;
  pollfd Fd = {Child->Fd, POLLIN, 0};
  // The poll waits at most 1 ms. Frames are read before the deadline is checked, so an answer
  // already waiting beats the time-out.
  if (Child->OnWire || ::poll(&Fd, 1, 1) > 0) ReadFrames(Child);
  CheckDeadline(Child);
}

EFI_STATUS EFIAPI DhcpGetModeData(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_MODE_DATA *Mode) {
  Dhcp4Child *Child = ChildOf(This);
  if (Child == nullptr || Mode == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // The address and lease fields stay zero unless the child is bound. The returned ConfigData
  // shares the child's option list, which the next successful configuration replaces.
  std::memset(Mode, 0, sizeof *Mode);
  Mode->State = Child->State;
  Mode->ConfigData = Child->Config;
  std::memcpy(Mode->ClientMacAddress.Addr, Child->Nic->Options.Mac.data(), 6);
  if (Child->State == Dhcp4Bound) {
    const auto &Nic = Child->Nic->DhcpLease;
    Mode->ClientAddress = Nic.Client;
    Mode->ServerAddress = Nic.Server;
    Mode->RouterAddress = Nic.Router;
    Mode->SubnetMask = Nic.Mask;
    Mode->LeaseTime = Nic.Lease;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DhcpConfigure(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_CONFIG_DATA *Config) {
  Dhcp4Child *Child = ChildOf(This);
  if (Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // The options and timeouts are in use while an exchange runs, so they change only when stopped
  // or idle.
  if (Child->State != Dhcp4Stopped && Child->State != Dhcp4Init) {
    return EFI_ACCESS_DENIED;
  }
  EFI_STATUS Status;
  if (Child->Nic->Platform.faults().Check("Dhcp4.Configure", &Status)) {
    return Status;
  }
  if (Config == nullptr) {
    Child->State = Dhcp4Stopped;
    Child->Options.clear();
    Child->OptionPointers.clear();
    Child->Config = {};
    return EFI_SUCCESS;
  }
  if (Config->OptionCount != 0 && Config->OptionList == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Collected in a local list first, so a bad option leaves the previous configuration as it was.
  std::vector<std::vector<uint8_t>> Options;
  for (UINT32 Index = 0; Index < Config->OptionCount; Index++) {
    const EFI_DHCP4_PACKET_OPTION *Option = Config->OptionList[Index];
    // 0 and 255 are the padding and end marks, and 53 is the message type that SendMessage writes
    // itself.
    if (Option == nullptr || Option->OpCode == 0 || Option->OpCode == 255 || Option->OpCode == 53) {
      return EFI_INVALID_PARAMETER;
    }
    std::vector<uint8_t> Bytes = {Option->OpCode, Option->Length};
    Bytes.insert(Bytes.end(), Option->Data, Option->Data + Option->Length);
    Options.push_back(std::move(Bytes));
  }
  const std::vector<uint32_t> &Defaults = Child->Nic->Options.DhcpTimeouts;
  auto TimeoutsOf = [&Defaults](UINT32 Count, const UINT32 *List) {
    std::vector<uint32_t> Timeouts;
    if (Count == 0 || List == nullptr) {
      // A list never comes out empty, so the first try always has a timeout; with no defaults it
      // is one try of 4 seconds.
      Timeouts = Defaults.empty() ? std::vector<uint32_t>{4} : Defaults;
    } else {
      Timeouts.assign(List, List + Count);
    }
    return Timeouts;
  };
  Child->DiscoverTimeouts = TimeoutsOf(Config->DiscoverTryCount, Config->DiscoverTimeout);
  Child->RequestTimeouts = TimeoutsOf(Config->RequestTryCount, Config->RequestTimeout);
  Child->Options = std::move(Options);
  Child->OptionPointers.clear();
  for (std::vector<uint8_t> &Option : Child->Options) {
    // The bytes lie as OpCode, Length, Data, so each buffer can be read as a packet option.
    Child->OptionPointers.push_back(reinterpret_cast<EFI_DHCP4_PACKET_OPTION *>(Option.data()));
  }
  Child->Config = *Config;
  // The copied structure still points at the caller's list, so it is redirected to the child's
  // own.
  Child->Config.OptionList = Child->OptionPointers.empty() ? nullptr : Child->OptionPointers.data();
  Child->State = Dhcp4Init;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DhcpStart(EFI_DHCP4_PROTOCOL *This, EFI_EVENT CompletionEvent) {
  Dhcp4Child *Child = ChildOf(This);
  if (Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (Child->State == Dhcp4Stopped) {
    return EFI_NOT_STARTED;
  }
  if (Child->State != Dhcp4Init) {
    return EFI_ALREADY_STARTED;
  }
  Firmware &Platform = Child->Nic->Platform;
  EFI_STATUS Status;
  if (Platform.faults().Check("Dhcp4.Start", &Status)) {
    return Status;
  }
  int Fd = -1;
  if (!Child->Nic->InProcess()) {
    // SOCK_DGRAM delivers packets without their Ethernet header, so they begin at the IPv4 header,
    // as those in Arrived do.
    Fd = OpenSocketInNamespace(Child->Nic->Options.Namespace, AF_PACKET, SOCK_DGRAM, htons(ETH_P_IP));
    if (Fd < 0) {
      return EFI_DEVICE_ERROR;
    }
    sockaddr_ll Link{};
    Link.sll_family = AF_PACKET;
    Link.sll_protocol = htons(ETH_P_IP);
    Link.sll_ifindex = Child->Nic->LinkIndex;
    if (::bind(Fd, (sockaddr *)&Link, sizeof Link) != 0) {
      ::close(Fd);
      return EFI_DEVICE_ERROR;
    }
  }
  // The socket stays in a local until the timer exists, so a failure closes it here and the child
  // remains in Init.
  if (EFI_ERROR(Platform.events().Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, TickNotify, Child, nullptr,
                                         &Child->Ticker))) {
    if (Fd >= 0) ::close(Fd);
    return EFI_OUT_OF_RESOURCES;
  }
  // 100000 units of 100 ns are 10 ms.
  Platform.events().SetTimer(Child->Ticker, TimerPeriodic, 100000);
  Child->Fd = Fd;
  Child->OnWire = Child->Nic->InProcess();
  Child->Completion = CompletionEvent;
  Child->Ended = false;
  // The last MAC byte goes into the top bits, so two NICs that differ in it get different Xids at
  // the same clock reading.
  Child->Xid = (uint32_t)(Platform.clock().Now() * 2654435761ULL) ^ ((uint32_t)Child->Nic->Options.Mac[5] << 24);
  Child->State = Dhcp4Selecting;
  Child->Try = 0;
  BeginTry(Child, 1);
  if (CompletionEvent != nullptr) {
    return EFI_SUCCESS;
  }
  // Without an event the call blocks; the ticker runs the exchange during the stalls until
  // EndProcess sets Ended.
  while (!Child->Ended) {
    Platform.events().Stall(10000);
  }
  return Child->State == Dhcp4Bound ? EFI_SUCCESS : EFI_TIMEOUT;
}

EFI_STATUS EFIAPI DhcpRenewRebind(EFI_DHCP4_PROTOCOL *This, BOOLEAN RebindRequest, EFI_EVENT CompletionEvent) {
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI DhcpRelease(EFI_DHCP4_PROTOCOL *This) { return EFI_UNSUPPORTED; }

// Drops the completion event without signalling it, and gives up the NIC's lease, so children
// created later start as stopped.
EFI_STATUS EFIAPI DhcpStop(EFI_DHCP4_PROTOCOL *This) {
  Dhcp4Child *Child = ChildOf(This);
  if (Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  StopTicker(Child);
  Child->Completion = nullptr;
  Child->State = Dhcp4Stopped;
  Child->Nic->DhcpLease.Bound = false;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DhcpUnused(EFI_DHCP4_PROTOCOL *This, ...) { return EFI_UNSUPPORTED; }

}  // namespace

EFI_STATUS NetworkInterface::Impl::CreateDhcp4(EFI_HANDLE *Handle) {
  auto *Child = new Dhcp4Child{};
  Child->Protocol = {DhcpGetModeData, DhcpConfigure, DhcpStart,  DhcpRenewRebind, DhcpRelease,
                     DhcpStop,        DhcpUnused,    DhcpUnused, DhcpUnused};
  Child->Nic = this;
  // When the NIC already holds a lease the new child starts as bound: it reports that lease, and
  // DhcpStart answers EFI_ALREADY_STARTED until it is stopped.
  Child->State = DhcpLease.Bound ? Dhcp4Bound : Dhcp4Stopped;
  return PublishChild(Platform, gEfiDhcp4ProtocolGuid, Child, Handle, Dhcp4Children);
}

EFI_STATUS NetworkInterface::Impl::DestroyDhcp4(EFI_HANDLE Handle) {
  Dhcp4Child *Child = nullptr;
  EFI_STATUS Status = WithdrawChild(Platform, gEfiDhcp4ProtocolGuid, Handle, Dhcp4Children, &Child);
  // On failure the child is left running; otherwise it is withdrawn before its socket and timer
  // are closed and its memory is freed.
  if (EFI_ERROR(Status)) {
    return Status;
  }
  StopTicker(Child);
  delete Child;
  return EFI_SUCCESS;
}

// The frame must hold at least its 14-byte Ethernet header, which is cut off here. Each running
// child gets its own copy, queued for its next tick rather than handled at once.
void NetworkInterface::Impl::ArriveDhcp(const std::vector<uint8_t> &Frame) {
  if (Frame[12] != 0x08 || Frame[13] != 0x00) return;  // a socket of IPv4 packets
  for (Dhcp4Child *Child : Dhcp4Children) {
    if (Child->OnWire) Child->Arrived.emplace_back(Frame.begin() + 14, Frame.end());
  }
}

void NetworkInterface::Impl::DestroyDhcp4Children() {
  DestroyEach(Dhcp4Children, [this](EFI_HANDLE Handle) { return DestroyDhcp4(Handle); }, "DHCP4");
}

}  // namespace host
