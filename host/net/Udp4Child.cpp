// UDP4 children over UDP sockets.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/bs/Events.h"
#include "host/bs/Faults.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/net/NetPrivate.h"

namespace host {

// A received datagram, lent to the child's user until RecycleSignal.
struct UdpReceived : LentData {
  // FragmentTable[0] points into Bytes, so Bytes must not be resized once Deliver has filled this
  // in.
  EFI_UDP4_RECEIVE_DATA Data;
  std::vector<uint8_t> Bytes;
};

struct Udp4Child {
  EFI_UDP4_PROTOCOL Protocol;  // first: the interface is the child
  NetworkInterface::Impl *Nic;
  EFI_HANDLE Handle = nullptr;
  bool Configured = false;
  // The caller's settings as given. A StationPort of 0 stays 0 here; the port really in use comes
  // from LocalPort.
  EFI_UDP4_CONFIG_DATA Config{};
  bool Connected = false;
  // Open exactly while Configured is true, otherwise -1.
  int Fd = -1;
  // The callers' tokens, oldest first. They are not copied, so each must stay valid until it is
  // completed. UdpReceive keeps out a second token with the same Event.
  std::deque<EFI_UDP4_COMPLETION_TOKEN *> RxTokens;
  std::vector<UdpReceived *> Lent;
};

namespace {

Udp4Child *ChildOf(EFI_UDP4_PROTOCOL *This) { return host::ChildOf<Udp4Child>(This); }

bool Injected(const char *Service, EFI_STATUS *Status) {
  return Firmware::Current().faults().Check(Service, Status);
}

// Completes the queued tokens with EFI_ABORTED: the one given as Only, or the whole queue when
// Only is null. *Found is set on a match but never cleared, so the caller must start it at false.
void AbortTokens(Udp4Child *Child, EFI_UDP4_COMPLETION_TOKEN *Only, bool *Found) {
  for (auto It = Child->RxTokens.begin(); It != Child->RxTokens.end();) {
    EFI_UDP4_COMPLETION_TOKEN *Token = *It;
    if (Only != nullptr && Token != Only) {
      ++It;
      continue;
    }
    // The token leaves the queue before it is completed, so whatever runs on its event no longer
    // finds it queued.
    It = Child->RxTokens.erase(It);
    if (Found != nullptr) *Found = true;
    CompleteToken(Token->Event, &Token->Status, EFI_ABORTED);
  }
}

// Works on a child that was never configured too: the queue is then empty and Fd is -1. Datagrams
// in Lent are left alone, so a user may still hold them after a reset.
void Unconfigure(Udp4Child *Child) {
  AbortTokens(Child, nullptr, nullptr);
  if (Child->Fd >= 0) {
    ::close(Child->Fd);
  }
  // Forgetting the number keeps a second call from closing a descriptor that has since been
  // reused.
  Child->Fd = -1;
  Child->Configured = false;
  Child->Connected = false;
}

// Asks the kernel, because a child configured with port 0 learns its port only from the bound
// socket. The result is in host byte order, or 0 when the query fails.
uint16_t LocalPort(int Fd) {
  sockaddr_in Local{};
  socklen_t Length = sizeof Local;
  if (::getsockname(Fd, (sockaddr *)&Local, &Length) != 0) {
    return 0;
  }
  return ntohs(Local.sin_port);
}

EFI_STATUS EFIAPI UdpGetModeData(EFI_UDP4_PROTOCOL *This, EFI_UDP4_CONFIG_DATA *ConfigData,
                                 EFI_IP4_MODE_DATA *Ip4ModeData, EFI_MANAGED_NETWORK_CONFIG_DATA *MnpConfigData,
                                 EFI_SIMPLE_NETWORK_MODE *SnpModeData) {
  Udp4Child *Child = ChildOf(This);
  if (Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) {
    return EFI_NOT_STARTED;
  }
  if (ConfigData != nullptr) {
    *ConfigData = Child->Config;
    ConfigData->StationPort = LocalPort(Child->Fd);
  }
  return EFI_SUCCESS;
}

// Configure: a socket bound to the station address and port (port 0: one
// the kernel picks at random), connected to the remote when one is given,
// so that only its datagrams are received.  NULL resets the child.
EFI_STATUS EFIAPI UdpConfigure(EFI_UDP4_PROTOCOL *This, EFI_UDP4_CONFIG_DATA *ConfigData) {
  Udp4Child *Child = ChildOf(This);
  if (Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status;
  // This comes before the NULL test, so an injected fault can fail a reset as well as a
  // configuration.
  if (Injected("Udp4.Configure", &Status)) {
    return Status;
  }
  if (ConfigData == nullptr) {
    Unconfigure(Child);
    return EFI_SUCCESS;
  }
  // New settings need a reset with NULL first; a live socket is never replaced here.
  if (Child->Configured) {
    return EFI_ALREADY_STARTED;
  }
  // Non-blocking, so that the recvfrom in Deliver returns EAGAIN instead of stalling the host when
  // no datagram is there.
  int Fd = OpenSocketInNamespace(Child->Nic->Options.Namespace, AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  if (Fd < 0) {
    return EFI_DEVICE_ERROR;
  }
  int On = 1;
  // Must precede bind, which is where the kernel decides whether a port may be shared.
  if (ConfigData->AllowDuplicatePort) ::setsockopt(Fd, SOL_SOCKET, SO_REUSEADDR, &On, sizeof On);
  if (ConfigData->AcceptBroadcast) ::setsockopt(Fd, SOL_SOCKET, SO_BROADCAST, &On, sizeof On);
  int Ttl = ConfigData->TimeToLive == 0 ? 64 : ConfigData->TimeToLive;
  ::setsockopt(Fd, IPPROTO_IP, IP_TTL, &Ttl, sizeof Ttl);
  int Tos = ConfigData->TypeOfService;
  ::setsockopt(Fd, IPPROTO_IP, IP_TOS, &Tos, sizeof Tos);
  sockaddr_in Local{};
  Local.sin_family = AF_INET;
  Local.sin_addr.s_addr = ConfigData->UseDefaultAddress ? INADDR_ANY : ToInAddr(ConfigData->StationAddress);
  Local.sin_port = htons(ConfigData->StationPort);
  if (::bind(Fd, (sockaddr *)&Local, sizeof Local) != 0) {
    // Saved first, since close may overwrite errno.
    int Error = errno;
    ::close(Fd);
    return Error == EADDRINUSE ? EFI_ACCESS_DENIED : EFI_INVALID_PARAMETER;
  }
  bool Connected = false;
  // Both address and port are needed to connect. With either one zero the socket stays
  // unconnected, takes datagrams from any sender, and needs a destination in the session data of
  // each transmit.
  if (!IsZero(ConfigData->RemoteAddress) && ConfigData->RemotePort != 0) {
    sockaddr_in Remote{};
    Remote.sin_family = AF_INET;
    Remote.sin_addr.s_addr = ToInAddr(ConfigData->RemoteAddress);
    Remote.sin_port = htons(Child->Nic->MapPort(ConfigData->RemotePort));
    if (::connect(Fd, (sockaddr *)&Remote, sizeof Remote) != 0) {
      ::close(Fd);
      return EFI_NO_MAPPING;
    }
    Connected = true;
  }
  // The child changes only after every step that can fail, so a failed call leaves it unconfigured
  // and free to try again.
  Child->Fd = Fd;
  Child->Config = *ConfigData;
  Child->Configured = true;
  Child->Connected = Connected;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI UdpGroups(EFI_UDP4_PROTOCOL *This, BOOLEAN JoinFlag, EFI_IPv4_ADDRESS *MulticastAddress) {
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI UdpRoutes(EFI_UDP4_PROTOCOL *This, BOOLEAN DeleteRoute, EFI_IPv4_ADDRESS *SubnetAddress,
                            EFI_IPv4_ADDRESS *SubnetMask, EFI_IPv4_ADDRESS *GatewayAddress) {
  Udp4Child *Child = ChildOf(This);
  if (Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) {
    return EFI_NOT_STARTED;
  }
  return Child->Nic->AddRoute(false, DeleteRoute, SubnetAddress, SubnetMask, GatewayAddress);
}

// Transmit: the datagram is handed to the socket at once and the token
// completed; a refused earlier datagram (ICMP) shows as EFI_ICMP_ERROR.
EFI_STATUS EFIAPI UdpTransmit(EFI_UDP4_PROTOCOL *This, EFI_UDP4_COMPLETION_TOKEN *Token) {
  Udp4Child *Child = ChildOf(This);
  if (Child == nullptr || Token == nullptr || Token->Event == nullptr || Token->Packet.TxData == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) {
    return EFI_NOT_STARTED;
  }
  EFI_STATUS Status;
  if (Injected("Udp4.Transmit", &Status)) {
    return Status;
  }
  EFI_UDP4_TRANSMIT_DATA *TxData = Token->Packet.TxData;
  // An empty datagram is given as one fragment of length 0, not as zero fragments.
  if (TxData->FragmentCount == 0) {
    return EFI_INVALID_PARAMETER;
  }
  // The fragments are joined first because one send call makes one datagram.
  std::vector<uint8_t> Bytes;
  for (UINT32 Index = 0; Index < TxData->FragmentCount; Index++) {
    const EFI_UDP4_FRAGMENT_DATA &Fragment = TxData->FragmentTable[Index];
    if (Fragment.FragmentLength != 0 && Fragment.FragmentBuffer == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    const uint8_t *From = static_cast<const uint8_t *>(Fragment.FragmentBuffer);
    Bytes.insert(Bytes.end(), From, From + Fragment.FragmentLength);
  }
  // The total must match exactly: fragments of 8 and 100 bytes need a DataLength of 108.
  if (Bytes.size() != TxData->DataLength) {
    return EFI_INVALID_PARAMETER;
  }
  ssize_t Sent;
  EFI_UDP4_SESSION_DATA *Session = TxData->UdpSessionData;
  // Session data picks the destination only on an unconnected child; a connected one sends to its
  // configured remote regardless. With neither there is nowhere to send, and the call fails
  // without completing the token.
  if (Session != nullptr && !IsZero(Session->DestinationAddress) && !Child->Connected) {
    sockaddr_in Remote{};
    Remote.sin_family = AF_INET;
    Remote.sin_addr.s_addr = ToInAddr(Session->DestinationAddress);
    Remote.sin_port = htons(Child->Nic->MapPort(Session->DestinationPort));
    Sent = ::sendto(Child->Fd, Bytes.data(), Bytes.size(), 0, (sockaddr *)&Remote, sizeof Remote);
  } else if (Child->Connected) {
    Sent = ::send(Child->Fd, Bytes.data(), Bytes.size(), 0);
  } else {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Result = EFI_SUCCESS;
  // From here on, errors are reported in the token's Status while the call itself returns
  // EFI_SUCCESS. errno is read before CompleteToken can disturb it.
  if (Sent < 0) {
    Result = errno == ECONNREFUSED ? EFI_ICMP_ERROR : errno == EMSGSIZE ? EFI_BAD_BUFFER_SIZE : EFI_DEVICE_ERROR;
  }
  CompleteToken(Token->Event, &Token->Status, Result);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI UdpReceive(EFI_UDP4_PROTOCOL *This, EFI_UDP4_COMPLETION_TOKEN *Token) {
  Udp4Child *Child = ChildOf(This);
  if (Child == nullptr || Token == nullptr || Token->Event == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) {
    return EFI_NOT_STARTED;
  }
  // One event cannot stand for two pending receives, so a different token that shares a queued
  // Event is refused too.
  for (EFI_UDP4_COMPLETION_TOKEN *Queued : Child->RxTokens) {
    if (Queued == Token || Queued->Event == Token->Event) {
      return EFI_ACCESS_DENIED;
    }
  }
  Token->Status = EFI_NOT_READY;
  Token->Packet.RxData = nullptr;
  Child->RxTokens.push_back(Token);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI UdpCancel(EFI_UDP4_PROTOCOL *This, EFI_UDP4_COMPLETION_TOKEN *Token) {
  Udp4Child *Child = ChildOf(This);
  if (Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) {
    return EFI_NOT_STARTED;
  }
  bool Found = false;
  AbortTokens(Child, Token, &Found);
  // A null Token cancels everything and succeeds even if nothing was queued; a specific token must
  // have been found.
  return Found || Token == nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI UdpPoll(EFI_UDP4_PROTOCOL *This) {
  Udp4Child *Child = ChildOf(This);
  if (Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) {
    Child->Nic->Platform.events().PollStep();  // a busy loop still moves the clock
    return EFI_NOT_STARTED;
  }
  Child->Nic->PollService();
  return EFI_SUCCESS;
}

// A readable socket completes the oldest receive token with the datagram.
void Deliver(Udp4Child *Child) {
  // The queue may have emptied since CollectUdp looked at it. Nothing is read then, so the
  // datagram waits in the socket for the next token.
  if (Child->RxTokens.empty()) {
    return;
  }
  auto *Received = new UdpReceived{};
  // More than the largest UDP payload over IPv4 (65507 bytes), so no datagram is cut short.
  Received->Bytes.resize(65536);
  sockaddr_in From{};
  socklen_t FromLength = sizeof From;
  ssize_t Count = ::recvfrom(Child->Fd, Received->Bytes.data(), Received->Bytes.size(), 0, (sockaddr *)&From,
                             &FromLength);
  // Nothing was received, so the token stays queued for a later attempt.
  if (Count < 0 && (errno == EAGAIN || errno == EINTR)) {
    delete Received;
    return;
  }
  EFI_UDP4_COMPLETION_TOKEN *Token = Child->RxTokens.front();
  Child->RxTokens.pop_front();
  if (Count < 0) {
    delete Received;
    CompleteToken(Token->Event, &Token->Status, errno == ECONNREFUSED ? EFI_ICMP_ERROR : EFI_DEVICE_ERROR);
    return;
  }
  // Done before the data pointer is taken below. A Count of 0 is a valid empty datagram and is
  // delivered like the others.
  Received->Bytes.resize((size_t)Count);
  EFI_UDP4_RECEIVE_DATA &Data = Received->Data;
  Firmware &Platform = Child->Nic->Platform;
  // The datagram has already left the socket, so on failure it is lost and the token reports the
  // error.
  if (!CreateRecycleEvent(Platform, Received)) {
    delete Received;
    CompleteToken(Token->Event, &Token->Status, EFI_OUT_OF_RESOURCES);
    return;
  }
  Data.RecycleSignal = Received->Recycle;
  Data.UdpSession.SourceAddress = FromInAddr(From.sin_addr.s_addr);
  // Reverses the MapPort step used when sending, so a reply shows the port number the user
  // addressed.
  Data.UdpSession.SourcePort = Child->Nic->UnmapPort(ntohs(From.sin_port));
  Data.UdpSession.DestinationAddress = Child->Config.StationAddress;
  Data.UdpSession.DestinationPort = LocalPort(Child->Fd);
  Data.DataLength = (UINT32)Count;
  Data.FragmentCount = 1;
  Data.FragmentTable[0].FragmentLength = (UINT32)Count;
  Data.FragmentTable[0].FragmentBuffer = Received->Bytes.data();
  // Recorded before the token completes, so the datagram is already tracked if the user signals
  // its recycle event straight away.
  Child->Lent.push_back(Received);
  Token->Packet.RxData = &Data;
  CompleteToken(Token->Event, &Token->Status, EFI_SUCCESS);
}

}  // namespace

void NetworkInterface::Impl::CollectUdp(std::vector<PollInterest> &Interests) {
  for (Udp4Child *Child : Udp4Children) {
    // Children without a waiting token are not polled; otherwise an unread datagram would keep
    // waking the poll with nobody to take it.
    if (Child->Configured && !Child->RxTokens.empty()) {
      Interests.push_back({Child->Fd, POLLIN, [Child](short) {
                             // An earlier callback may have destroyed or reset the child since the
                             // list was built. The pointer is looked up among the live children
                             // before it is dereferenced.
                             if (host::LiveChildren<Udp4Child>().count(Child) != 0 && Child->Configured) Deliver(Child);
                           }});
    }
  }
}

void NetworkInterface::Impl::ReleaseRecycled() {
  for (Udp4Child *Child : Udp4Children) ReleaseLent(Platform, Child->Lent, false);
}

size_t NetworkInterface::Impl::Unrecycled() const {
  size_t Count = 0;
  for (Udp4Child *Child : Udp4Children) Count += CountUnrecycled(Child->Lent);
  return Count;
}

EFI_STATUS NetworkInterface::Impl::CreateUdp4(EFI_HANDLE *Handle) {
  auto *Child = new Udp4Child{};
  // Positional, so the order must match the members of EFI_UDP4_PROTOCOL.
  Child->Protocol = {UdpGetModeData, UdpConfigure, UdpGroups, UdpRoutes, UdpTransmit, UdpReceive, UdpCancel, UdpPoll};
  Child->Nic = this;
  return PublishChild(Platform, gEfiUdp4ProtocolGuid, Child, Handle, Udp4Children);
}

EFI_STATUS NetworkInterface::Impl::DestroyUdp4(EFI_HANDLE Handle) {
  Udp4Child *Child = nullptr;
  // The protocol is withdrawn before anything is torn down. If that fails, the child is left whole
  // and still configured.
  EFI_STATUS Status = WithdrawChild(Platform, gEfiUdp4ProtocolGuid, Handle, Udp4Children, &Child);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  // Aborts the pending tokens and closes the socket while the child's memory still exists; the
  // delete must stay last.
  Unconfigure(Child);
  ReleaseLent(Platform, Child->Lent, true);
  delete Child;
  return EFI_SUCCESS;
}

void NetworkInterface::Impl::DestroyUdp4Children() {
  DestroyEach(Udp4Children, [this](EFI_HANDLE Handle) { return DestroyUdp4(Handle); }, "UDP4");
}

}  // namespace host
