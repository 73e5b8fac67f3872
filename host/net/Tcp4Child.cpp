// TCP4 children over TCP sockets (active open only).
#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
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

// One TCP4 instance and the socket of its current connection. Protocol calls check the state and
// mostly just queue tokens; the callbacks from CollectTcp and CheckTcpDeadlines complete them
// later. The tokens belong to the caller and are only borrowed, so each path that drops one from
// the child also completes it.
struct Tcp4Child {
  EFI_TCP4_PROTOCOL Protocol;  // first: the interface is the child
  NetworkInterface::Impl *Nic;
  EFI_HANDLE Handle = nullptr;
  // Survives Close and a failed connect, so the child can connect again with the same settings.
  // Only Configure with a null pointer clears it.
  bool Configured = false;
  EFI_TCP4_CONFIG_DATA Config{};
  // The child's own copy; after Configure, Config.ControlOption points here.
  EFI_TCP4_OPTION Option{};
  EFI_TCP4_CONNECTION_STATE State = Tcp4StateClosed;
  int Fd = -1;
  // Set when a receive or the peek in TcpGetModeData finds that no more data will come; later
  // receives are then refused at once.
  bool PeerClosed = false;
  EFI_TCP4_CONNECTION_TOKEN *ConnectToken = nullptr;
  // In the clock's 100 ns units; meaningful only while ConnectToken is waiting.
  uint64_t ConnectDeadline = 0;
  struct PendingSend {
    EFI_TCP4_IO_TOKEN *Token;
    // A copy of the caller's fragments, so a partly sent transmit does not depend on those
    // buffers.
    std::vector<uint8_t> Bytes;
    // How many of Bytes the socket has already taken; the next send starts at this offset.
    size_t Sent;
  };
  std::deque<PendingSend> TxQueue;
  std::deque<EFI_TCP4_IO_TOKEN *> RxQueue;
};

namespace {

constexpr uint32_t kDefaultConnectionTimeout = 75;  // seconds

Tcp4Child *ChildOf(EFI_TCP4_PROTOCOL *This) { return host::ChildOf<Tcp4Child>(This); }

bool Injected(const char *Service, EFI_STATUS *Status) {
  return Firmware::Current().faults().Check(Service, Status);
}

// Shared by connect, send and receive, so a given errno yields the same status wherever it turns
// up.
EFI_STATUS StatusOfErrno(int Error) {
  switch (Error) {
    case ECONNREFUSED:
      return EFI_CONNECTION_REFUSED;
    case ECONNRESET:
    case EPIPE:
      return EFI_CONNECTION_RESET;
    case ETIMEDOUT:
      return EFI_TIMEOUT;
    case ENETUNREACH:
    case EHOSTUNREACH:
      return EFI_NO_MAPPING;
    default:
      return EFI_DEVICE_ERROR;
  }
}

// Every pending token ends with Status (the connection went away).
void FlushTokens(Tcp4Child *Child, EFI_STATUS Status) {
  // Each token leaves the child before it is completed, here and in the loops below. A notify
  // function that calls back into the child then does not find a token that has already ended.
  if (Child->ConnectToken != nullptr) {
    EFI_TCP4_CONNECTION_TOKEN *Token = Child->ConnectToken;
    Child->ConnectToken = nullptr;
    CompleteToken(Token->CompletionToken.Event, &Token->CompletionToken.Status, Status);
  }
  while (!Child->TxQueue.empty()) {
    EFI_TCP4_IO_TOKEN *Token = Child->TxQueue.front().Token;
    Child->TxQueue.pop_front();
    CompleteToken(Token->CompletionToken.Event, &Token->CompletionToken.Status, Status);
  }
  while (!Child->RxQueue.empty()) {
    EFI_TCP4_IO_TOKEN *Token = Child->RxQueue.front();
    Child->RxQueue.pop_front();
    CompleteToken(Token->CompletionToken.Event, &Token->CompletionToken.Status, Status);
  }
}

// Resets the connection but completes no token, so callers deal with those themselves. It also
// works without a socket, when only the state is reset.
void CloseSocket(Tcp4Child *Child, bool Abort) {
  if (Child->Fd >= 0) {
    if (Abort) {
      // Lingering switched on with zero seconds makes close send a reset and drop unsent data,
      // instead of closing in the normal way.
      linger Linger = {1, 0};
      ::setsockopt(Child->Fd, SOL_SOCKET, SO_LINGER, &Linger, sizeof Linger);
    }
    ::close(Child->Fd);
  }
  Child->Fd = -1;
  Child->State = Tcp4StateClosed;
  Child->PeerClosed = false;
}

EFI_STATUS EFIAPI TcpGetModeData(EFI_TCP4_PROTOCOL *This, EFI_TCP4_CONNECTION_STATE *State,
                                 EFI_TCP4_CONFIG_DATA *ConfigData, EFI_IP4_MODE_DATA *Ip4ModeData,
                                 EFI_MANAGED_NETWORK_CONFIG_DATA *MnpConfigData, EFI_SIMPLE_NETWORK_MODE *SnpModeData) {
  Tcp4Child *Child = ChildOf(This);
  if (Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) {
    return EFI_NOT_STARTED;
  }
  // A peer that closed its side shows before the next receive.
  char Byte;
  // Peeking leaves the byte for the real receive. A result of 1 means data is still waiting, so
  // the state stays Established until it has been read; 0 is the end of the stream; -1 changes
  // nothing. With a receive queued the peek is skipped, since ReceiveReady will find the end
  // itself.
  if (Child->State == Tcp4StateEstablished && Child->RxQueue.empty() &&
      ::recv(Child->Fd, &Byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
    Child->PeerClosed = true;
    Child->State = Tcp4StateCloseWait;
  }
  if (State != nullptr) *State = Child->State;
  if (ConfigData != nullptr) {
    // The structure copy would replace the caller's ControlOption with a pointer into the child.
    // It is saved, put back and, if not null, filled with the option values.
    EFI_TCP4_OPTION *Option = ConfigData->ControlOption;
    *ConfigData = Child->Config;
    ConfigData->ControlOption = Option;
    if (Option != nullptr) *Option = Child->Option;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI TcpConfigure(EFI_TCP4_PROTOCOL *This, EFI_TCP4_CONFIG_DATA *ConfigData) {
  Tcp4Child *Child = ChildOf(This);
  if (Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status;
  if (Injected("Tcp4.Configure", &Status)) {
    return Status;
  }
  // A null configuration resets the child from any state: pending tokens end with EFI_ABORTED and
  // the connection is reset. It succeeds on an unconfigured child as well.
  if (ConfigData == nullptr) {
    FlushTokens(Child, EFI_ABORTED);
    CloseSocket(Child, true);
    Child->Configured = false;
    return EFI_SUCCESS;
  }
  // Settings cannot be changed in place; the child has to be reset with null first.
  if (Child->Configured) {
    return EFI_ACCESS_DENIED;
  }
  if (!ConfigData->AccessPoint.ActiveFlag) {
    return EFI_UNSUPPORTED;  // no listening children here
  }
  Child->Config = *ConfigData;
  // The defaults stand only if the caller passes no options. Options that are passed replace the
  // whole structure, so their time-out may be 0, which TcpConnect handles.
  Child->Option = {};
  Child->Option.ConnectionTimeout = kDefaultConnectionTimeout;
  if (ConfigData->ControlOption != nullptr) {
    Child->Option = *ConfigData->ControlOption;
  }
  // The copied pointer still leads to the caller's memory, which may be gone after this call, so
  // it is turned to the child's copy.
  Child->Config.ControlOption = &Child->Option;
  Child->Configured = true;
  Child->State = Tcp4StateClosed;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI TcpRoutes(EFI_TCP4_PROTOCOL *This, BOOLEAN DeleteRoute, EFI_IPv4_ADDRESS *SubnetAddress,
                            EFI_IPv4_ADDRESS *SubnetMask, EFI_IPv4_ADDRESS *GatewayAddress) {
  Tcp4Child *Child = ChildOf(This);
  if (Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) {
    return EFI_NOT_STARTED;
  }
  // Only records the call on the NIC; the connection's path is not affected.
  return Child->Nic->AddRoute(true, DeleteRoute, SubnetAddress, SubnetMask, GatewayAddress);
}

// Connect: a non-blocking connect from the station address; the token
// completes in a later Poll, or with EFI_TIMEOUT once the connection
// time-out has passed on the platform's clock.
EFI_STATUS EFIAPI TcpConnect(EFI_TCP4_PROTOCOL *This, EFI_TCP4_CONNECTION_TOKEN *Token) {
  Tcp4Child *Child = ChildOf(This);
  if (Child == nullptr || Token == nullptr || Token->CompletionToken.Event == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) {
    return EFI_NOT_STARTED;
  }
  if (Child->State != Tcp4StateClosed) {
    return EFI_ACCESS_DENIED;
  }
  EFI_STATUS Status;
  if (Injected("Tcp4.Connect", &Status)) {
    return Status;
  }
  // The descriptor stays in a local until the connect is under way. Each error return before that
  // leaves the child Closed and the token untouched, so the caller can try again.
  int Fd = OpenSocketInNamespace(Child->Nic->Options.Namespace, AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (Fd < 0) {
    return EFI_DEVICE_ERROR;
  }
  const EFI_TCP4_ACCESS_POINT &Point = Child->Config.AccessPoint;
  // A configured value of 0 means 64 here.
  int Ttl = Child->Config.TimeToLive == 0 ? 64 : Child->Config.TimeToLive;
  ::setsockopt(Fd, IPPROTO_IP, IP_TTL, &Ttl, sizeof Ttl);
  // The option is inverted: TCP_NODELAY switches Nagle's algorithm off. Without options from the
  // caller EnableNagle is zero, so small segments go out at once.
  int NoDelay = Child->Option.EnableNagle ? 0 : 1;
  ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &NoDelay, sizeof NoDelay);
  sockaddr_in Local{};
  Local.sin_family = AF_INET;
  // With the default address the kernel picks the source address; likewise a station port of 0
  // lets it pick a free port.
  Local.sin_addr.s_addr = Point.UseDefaultAddress ? INADDR_ANY : ToInAddr(Point.StationAddress);
  Local.sin_port = htons(Point.StationPort);
  if (::bind(Fd, (sockaddr *)&Local, sizeof Local) != 0) {
    ::close(Fd);
    return EFI_NO_MAPPING;
  }
  sockaddr_in Remote{};
  Remote.sin_family = AF_INET;
  Remote.sin_addr.s_addr = ToInAddr(Point.RemoteAddress);
  // Only the socket sees the mapped port. Config keeps the configured one, and that is what
  // TcpGetModeData returns.
  Remote.sin_port = htons(Child->Nic->MapPort(Point.RemotePort));
  // EINPROGRESS is the normal answer of a non-blocking connect. An immediate success takes the
  // same way through SynSent, so the token never completes inside this call.
  if (::connect(Fd, (sockaddr *)&Remote, sizeof Remote) != 0 && errno != EINPROGRESS) {
    int Error = errno;
    ::close(Fd);
    return StatusOfErrno(Error);
  }
  Child->Fd = Fd;
  Child->State = Tcp4StateSynSent;
  Child->ConnectToken = Token;
  Token->CompletionToken.Status = EFI_NOT_READY;
  uint32_t Timeout = Child->Option.ConnectionTimeout == 0 ? kDefaultConnectionTimeout : Child->Option.ConnectionTimeout;
  // One second is 10000000 units of 100 ns, so the default of 75 seconds puts the deadline
  // 750000000 units after now.
  Child->ConnectDeadline = Child->Nic->Platform.clock().Now() + (uint64_t)Timeout * 10000000ULL;
  return EFI_SUCCESS;
}

// TcpConfigure refuses passive access points, so there is no listening socket to accept from.
EFI_STATUS EFIAPI TcpAccept(EFI_TCP4_PROTOCOL *This, EFI_TCP4_LISTEN_TOKEN *ListenToken) { return EFI_UNSUPPORTED; }

// Sends from the front of the queue until it is empty or the socket is full. If the socket takes
// 3000 of 5000 bytes and then reports EAGAIN, Sent stays at 3000 and the next round goes on from
// there. A token completes once the kernel has taken its bytes, which does not mean that the peer
// has them.
void SendSome(Tcp4Child *Child) {
  while (!Child->TxQueue.empty()) {
    Tcp4Child::PendingSend &Pending = Child->TxQueue.front();
    while (Pending.Sent < Pending.Bytes.size()) {
      // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and
      // by default end the whole process; this way it comes back as EPIPE.
      ssize_t Count = ::send(Child->Fd, Pending.Bytes.data() + Pending.Sent, Pending.Bytes.size() - Pending.Sent,
                             MSG_NOSIGNAL);
      if (Count < 0) {
        if (errno == EAGAIN || errno == EINTR) {
          return;
        }
        // The failed entry is still at the front of TxQueue, so the flush ends its token together
        // with the others. Pending refers to a removed entry after that and must not be used.
        EFI_STATUS Failure = StatusOfErrno(errno);
        FlushTokens(Child, Failure);
        CloseSocket(Child, true);
        return;
      }
      Pending.Sent += (size_t)Count;
    }
    // Copied out first, because pop_front destroys the entry that Pending refers to.
    EFI_TCP4_IO_TOKEN *Token = Pending.Token;
    Child->TxQueue.pop_front();
    CompleteToken(Token->CompletionToken.Event, &Token->CompletionToken.Status, EFI_SUCCESS);
  }
}

EFI_STATUS EFIAPI TcpTransmit(EFI_TCP4_PROTOCOL *This, EFI_TCP4_IO_TOKEN *Token) {
  Tcp4Child *Child = ChildOf(This);
  if (Child == nullptr || Token == nullptr || Token->CompletionToken.Event == nullptr ||
      Token->Packet.TxData == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) {
    return EFI_NOT_STARTED;
  }
  // CloseWait is allowed too: the peer has ended its own direction only and can still receive.
  if (Child->State != Tcp4StateEstablished && Child->State != Tcp4StateCloseWait) {
    return EFI_ACCESS_DENIED;
  }
  // A token or event may wait only once in this queue; otherwise a signal could not be matched to
  // one transmit.
  for (const auto &Pending : Child->TxQueue) {
    if (Pending.Token == Token || Pending.Token->CompletionToken.Event == Token->CompletionToken.Event) {
      return EFI_ACCESS_DENIED;
    }
  }
  EFI_STATUS Status;
  if (Injected("Tcp4.Transmit", &Status)) {
    return Status;
  }
  EFI_TCP4_TRANSMIT_DATA *TxData = Token->Packet.TxData;
  std::vector<uint8_t> Bytes;
  // The fragments are joined into one buffer. A null buffer is accepted only for a fragment of
  // length 0.
  for (UINT32 Index = 0; Index < TxData->FragmentCount; Index++) {
    const EFI_TCP4_FRAGMENT_DATA &Fragment = TxData->FragmentTable[Index];
    if (Fragment.FragmentLength != 0 && Fragment.FragmentBuffer == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    const uint8_t *From = static_cast<const uint8_t *>(Fragment.FragmentBuffer);
    Bytes.insert(Bytes.end(), From, From + Fragment.FragmentLength);
  }
  // The lengths must add up exactly: fragments of 100 and 50 bytes need a DataLength of 150, and
  // 140 is refused.
  if (TxData->FragmentCount == 0 || Bytes.size() != TxData->DataLength) {
    return EFI_INVALID_PARAMETER;
  }
  // Set before SendSome, which may complete the token within this very call; setting it later
  // would overwrite the result.
  Token->CompletionToken.Status = EFI_NOT_READY;
  Child->TxQueue.push_back({Token, std::move(Bytes), 0});
  // A failed send is reported through the token only; the call itself still returns EFI_SUCCESS.
  SendSome(Child);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI TcpReceive(EFI_TCP4_PROTOCOL *This, EFI_TCP4_IO_TOKEN *Token) {
  Tcp4Child *Child = ChildOf(This);
  if (Child == nullptr || Token == nullptr || Token->CompletionToken.Event == nullptr ||
      Token->Packet.RxData == nullptr || Token->Packet.RxData->FragmentCount == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) {
    return EFI_NOT_STARTED;
  }
  // Tested before the state, because a closed peer also moves the state to CloseWait and the check
  // below would answer EFI_ACCESS_DENIED instead of the end of the stream.
  if (Child->PeerClosed) {
    return EFI_CONNECTION_FIN;
  }
  if (Child->State != Tcp4StateEstablished) {
    return EFI_ACCESS_DENIED;
  }
  for (EFI_TCP4_IO_TOKEN *Queued : Child->RxQueue) {
    if (Queued == Token || Queued->CompletionToken.Event == Token->CompletionToken.Event) {
      return EFI_ACCESS_DENIED;
    }
  }
  Token->CompletionToken.Status = EFI_NOT_READY;
  // Nothing is read here. The token waits until a Pump round finds data, and tokens are served in
  // the order they were queued.
  Child->RxQueue.push_back(Token);
  return EFI_SUCCESS;
}

// Close: a graceful close (or a reset with AbortOnClose); pending tokens end
// with EFI_ABORTED and the close token completes at once.
EFI_STATUS EFIAPI TcpClose(EFI_TCP4_PROTOCOL *This, EFI_TCP4_CLOSE_TOKEN *Token) {
  Tcp4Child *Child = ChildOf(This);
  if (Child == nullptr || Token == nullptr || Token->CompletionToken.Event == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) {
    return EFI_NOT_STARTED;
  }
  if (Child->State == Tcp4StateClosed) {
    return EFI_ACCESS_DENIED;
  }
  // Queued transmits end here as well, so bytes the socket has not yet taken are not sent, even on
  // a graceful close.
  FlushTokens(Child, EFI_ABORTED);
  if (!Token->AbortOnClose && Child->Fd >= 0) {
    ::shutdown(Child->Fd, SHUT_WR);
  }
  CloseSocket(Child, Token->AbortOnClose != FALSE);
  CompleteToken(Token->CompletionToken.Event, &Token->CompletionToken.Status, EFI_SUCCESS);
  return EFI_SUCCESS;
}

// Cancelling a connect closes its socket and leaves the child Closed, while cancelling a receive
// keeps the connection up. A null Token stands for each token these two steps find.
EFI_STATUS EFIAPI TcpCancel(EFI_TCP4_PROTOCOL *This, EFI_TCP4_COMPLETION_TOKEN *Token) {
  Tcp4Child *Child = ChildOf(This);
  if (Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) {
    return EFI_NOT_STARTED;
  }
  bool Found = false;
  // Compares with the completion token embedded in the larger token, because a pointer to that
  // part is what the caller passes.
  auto Matches = [Token](EFI_TCP4_COMPLETION_TOKEN *Candidate) { return Token == nullptr || Candidate == Token; };
  if (Child->ConnectToken != nullptr && Matches(&Child->ConnectToken->CompletionToken)) {
    EFI_TCP4_CONNECTION_TOKEN *Connect = Child->ConnectToken;
    Child->ConnectToken = nullptr;
    CloseSocket(Child, true);
    CompleteToken(Connect->CompletionToken.Event, &Connect->CompletionToken.Status, EFI_ABORTED);
    Found = true;
  }
  for (auto It = Child->RxQueue.begin(); It != Child->RxQueue.end();) {
    if (Matches(&(*It)->CompletionToken)) {
      EFI_TCP4_IO_TOKEN *Io = *It;
      It = Child->RxQueue.erase(It);
      CompleteToken(Io->CompletionToken.Event, &Io->CompletionToken.Status, EFI_ABORTED);
      Found = true;
    } else {
      ++It;
    }
  }
  // With a null Token, finding nothing is still a success; a particular token that was not found
  // gives EFI_NOT_FOUND.
  return Found || Token == nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI TcpPoll(EFI_TCP4_PROTOCOL *This) {
  Tcp4Child *Child = ChildOf(This);
  if (Child == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) {
    Child->Nic->Platform.events().PollStep();  // a busy loop still moves the clock
    return EFI_NOT_STARTED;
  }
  // Serves the whole NIC, so tokens of its other children can complete during this call too.
  Child->Nic->PollService();
  return EFI_SUCCESS;
}

// Writability only says that the connect has ended; SO_ERROR tells how, with 0 for success.
// SynSent goes together with a ConnectToken, which is why the token is used without a null test.
void ConnectReady(Tcp4Child *Child) {
  int Error = 0;
  socklen_t Length = sizeof Error;
  ::getsockopt(Child->Fd, SOL_SOCKET, SO_ERROR, &Error, &Length);
  EFI_TCP4_CONNECTION_TOKEN *Token = Child->ConnectToken;
  Child->ConnectToken = nullptr;
  if (Error == 0) {
    // The state changes before the signal, so a notify function that transmits or receives at once
    // passes the state checks.
    Child->State = Tcp4StateEstablished;
    CompleteToken(Token->CompletionToken.Event, &Token->CompletionToken.Status, EFI_SUCCESS);
    return;
  }
  CloseSocket(Child, true);
  CompleteToken(Token->CompletionToken.Event, &Token->CompletionToken.Status, StatusOfErrno(Error));
}

// Fills the oldest receive token's fragments with what the socket has.
void ReceiveReady(Tcp4Child *Child) {
  if (Child->RxQueue.empty()) {
    return;
  }
  EFI_TCP4_IO_TOKEN *Token = Child->RxQueue.front();
  EFI_TCP4_RECEIVE_DATA *RxData = Token->Packet.RxData;
  std::vector<iovec> Vectors;
  UINT32 Room = 0;
  // DataLength caps what the fragments offer: with two fragments of 1000 bytes and a DataLength of
  // 1500, the parts are 1000 and 500.
  for (UINT32 Index = 0; Index < RxData->FragmentCount && Room < RxData->DataLength; Index++) {
    EFI_TCP4_FRAGMENT_DATA &Fragment = RxData->FragmentTable[Index];
    UINT32 Take = Fragment.FragmentLength < RxData->DataLength - Room ? Fragment.FragmentLength : RxData->DataLength - Room;
    Vectors.push_back({Fragment.FragmentBuffer, Take});
    Room += Take;
  }
  // One read serves one token, even if it fills only part of the room. Further tokens wait for the
  // next round, so a round does not block on a socket that is already drained.
  ssize_t Count = ::readv(Child->Fd, Vectors.data(), (int)Vectors.size());
  if (Count < 0 && (errno == EAGAIN || errno == EINTR)) {
    return;
  }
  Child->RxQueue.pop_front();
  if (Count > 0) {
    // DataLength works both ways: the caller gives the room in it and gets back the number of
    // bytes received.
    RxData->DataLength = (UINT32)Count;
    RxData->UrgentFlag = FALSE;
    CompleteToken(Token->CompletionToken.Event, &Token->CompletionToken.Status, EFI_SUCCESS);
    return;
  }
  // The status is worked out first, since the calls below could change errno.
  EFI_STATUS Status = Count == 0 ? EFI_CONNECTION_FIN : StatusOfErrno(errno);
  RxData->DataLength = 0;
  Child->PeerClosed = true;
  Child->State = Count == 0 ? Tcp4StateCloseWait : Tcp4StateClosed;
  CompleteToken(Token->CompletionToken.Event, &Token->CompletionToken.Status, Status);
  // Receives queued behind this one can get no more data either, so they end now with the same
  // status.
  FlushTokens(Child, Status);
}

}  // namespace

// A child that waits for nothing is left out, so an idle connection neither wakes nor delays Pump.
// Its peer's close then shows through TcpGetModeData or the next receive.
void NetworkInterface::Impl::CollectTcp(std::vector<PollInterest> &Interests) {
  for (Tcp4Child *Child : Tcp4Children) {
    if (Child->Fd < 0) {
      continue;
    }
    short Events = 0;
    if (Child->State == Tcp4StateSynSent) Events |= POLLOUT;
    if (!Child->TxQueue.empty()) Events |= POLLOUT;
    if (!Child->RxQueue.empty()) Events |= POLLIN;
    if (Events == 0) {
      continue;
    }
    Interests.push_back({Child->Fd, Events, [Child](short Revents) {
                           // An earlier callback in the same round may have destroyed this child
                           // or closed its socket. The pointer is therefore looked up among the
                           // live children before it is followed.
                           if (host::LiveChildren<Tcp4Child>().count(Child) == 0 || Child->Fd < 0) return;
                           // Decided by state rather than by Revents, because a failed connect may
                           // report POLLERR or POLLHUP; ConnectReady sorts out both outcomes.
                           if (Child->State == Tcp4StateSynSent) {
                             ConnectReady(Child);
                             return;
                           }
                           if ((Revents & POLLOUT) != 0 && !Child->TxQueue.empty()) SendSome(Child);
                           // SendSome can close the socket on an error, hence the second look at
                           // Fd. POLLHUP and POLLERR arrive even if not asked for, and the read
                           // then fetches the end or the error.
                           if (Child->Fd >= 0 && (Revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReceiveReady(Child);
                         }});
  }
}

void NetworkInterface::Impl::CheckTcpDeadlines() {
  uint64_t Now = Platform.clock().Now();
  for (Tcp4Child *Child : Tcp4Children) {
    // The clock is read once per round, so all children are measured against the same moment. A
    // deadline equal to now has already passed.
    if (Child->State == Tcp4StateSynSent && Child->ConnectToken != nullptr && Now >= Child->ConnectDeadline) {
      EFI_TCP4_CONNECTION_TOKEN *Token = Child->ConnectToken;
      Child->ConnectToken = nullptr;
      CloseSocket(Child, true);
      CompleteToken(Token->CompletionToken.Event, &Token->CompletionToken.Status, EFI_TIMEOUT);
    }
  }
}

EFI_STATUS NetworkInterface::Impl::CreateTcp4(EFI_HANDLE *Handle) {
  auto *Child = new Tcp4Child{};
  // Filled by position, so the order has to follow the members of EFI_TCP4_PROTOCOL.
  Child->Protocol = {TcpGetModeData, TcpConfigure, TcpRoutes, TcpConnect, TcpAccept,
                     TcpTransmit,    TcpReceive,   TcpClose,  TcpCancel,  TcpPoll};
  Child->Nic = this;
  return PublishChild(Platform, gEfiTcp4ProtocolGuid, Child, Handle, Tcp4Children);
}

EFI_STATUS NetworkInterface::Impl::DestroyTcp4(EFI_HANDLE Handle) {
  Tcp4Child *Child = nullptr;
  // Withdrawn first: if that fails, the child stays as it was, with its tokens and connection
  // untouched.
  EFI_STATUS Status = WithdrawChild(Platform, gEfiTcp4ProtocolGuid, Handle, Tcp4Children, &Child);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  // The tokens must end before the delete; nothing would complete them afterwards and their owners
  // would go on waiting.
  FlushTokens(Child, EFI_ABORTED);
  CloseSocket(Child, true);
  delete Child;
  return EFI_SUCCESS;
}

void NetworkInterface::Impl::DestroyTcp4Children() {
  // Goes through DestroyTcp4, so tokens still pending at teardown end with EFI_ABORTED as on a
  // single destroy.
  DestroyEach(Tcp4Children, [this](EFI_HANDLE Handle) { return DestroyTcp4(Handle); }, "TCP4");
}

}  // namespace host
