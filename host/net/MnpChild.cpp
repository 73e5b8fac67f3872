// Managed-network children over a raw packet socket on the NIC's link (or
// the NIC's in-process link): each child's frames filtered by its protocol
// type and its receive switches; a 10 ms timer delivers them in the
// background unless the child turned that off.
#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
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

// Turns a driver's receive tokens into filtered Ethernet frames and its transmit tokens into
// frames on the link. Configure opens the child's source, a packet socket or the in-process queue,
// and Receive just queues a token. Frames move when a pump round or the wire service reaches
// Deliver, which takes them through TakeFrame and Accepted and completes the oldest token. A
// delivered frame stays in Lent until its recycle event is signalled or the child is destroyed.
// Protocol calls find their child through the live set, so a pointer to a destroyed child is
// refused.
struct MnpReceived : LentData {
  EFI_MANAGED_NETWORK_RECEIVE_DATA Data;
  // Data's address, header and payload pointers point into this buffer, so it must not be resized
  // once Deliver has filled them in.
  std::vector<uint8_t> Frame;
};

struct MnpChild {
  EFI_MANAGED_NETWORK_PROTOCOL Protocol;  // first: the interface is the child
  NetworkInterface::Impl *Nic;
  EFI_HANDLE Handle = nullptr;
  bool Configured = false;
  EFI_MANAGED_NETWORK_CONFIG_DATA Config{};
  // -1 while there is no socket, which is also the lasting state of a child on the in-process
  // link.
  int Fd = -1;
  bool OnWire = false;                          // listening on the in-process link
  std::deque<std::vector<uint8_t>> Arrived;     // its frames not yet taken
  // Null when background polling is off; its context is the child, so it has to be closed before
  // the child is deleted.
  EFI_EVENT Ticker = nullptr;
  // Oldest first. The tokens belong to the caller and are held by pointer, so they must stay valid
  // until completed or aborted.
  std::deque<EFI_MANAGED_NETWORK_COMPLETION_TOKEN *> RxTokens;
  // Owned here; ReleaseLent closes the recycle event and deletes the record.
  std::vector<MnpReceived *> Lent;
};

namespace {

// Two 6-byte addresses and the 2-byte protocol type: 6 + 6 + 2 = 14.
constexpr size_t kHeader = 14;
// The lookup compares the pointer with the live children before anything is read through it, so
// null or stale pointers give null.
MnpChild *ChildOf(EFI_MANAGED_NETWORK_PROTOCOL *This) { return host::ChildOf<MnpChild>(This); }

// Completes queued tokens with EFI_ABORTED: the one given as Only, or all of them when Only is
// null. Found may be null; otherwise it is set to true on a match and left alone if there is none,
// so the caller initialises it.
void AbortTokens(MnpChild *Child, EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Only, bool *Found) {
  for (auto It = Child->RxTokens.begin(); It != Child->RxTokens.end();) {
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Token = *It;
    if (Only != nullptr && Token != Only) {
      ++It;
      continue;
    }
    It = Child->RxTokens.erase(It);
    if (Found != nullptr) *Found = true;
    CompleteToken(Token->Event, &Token->Status, EFI_ABORTED);
  }
}

// Returns the child to its unconfigured state; each step also copes with a child that was never
// configured. Frames in Lent are left alone, because the driver may still be reading them after a
// reset.
void Unconfigure(MnpChild *Child) {
  AbortTokens(Child, nullptr, nullptr);
  if (Child->Ticker != nullptr) {
    Child->Nic->Platform.events().Close(Child->Ticker);
    Child->Ticker = nullptr;
  }
  if (Child->Fd >= 0) ::close(Child->Fd);
  Child->Fd = -1;
  Child->OnWire = false;
  Child->Arrived.clear();
  Child->Configured = false;
}

void EFIAPI TickNotify(EFI_EVENT Event, VOID *Context) {
  auto *Child = static_cast<MnpChild *>(Context);
  // The live check comes first, before the child is read. Without a queued token the tick does
  // nothing, and waiting frames stay where they are.
  if (host::LiveChildren<MnpChild>().count(Child) != 0 && Child->Configured && !Child->RxTokens.empty()) {
    Child->Nic->Pump(0);
  }
}

// Decides whether the child wants a frame and classifies it for the receive flags. The frame must
// hold at least 14 bytes, and the three flags are not written when the type filter rejects it.
bool Accepted(const MnpChild *Child, const uint8_t *Frame, bool *Broadcast, bool *Multicast, bool *Promiscuous) {
  const EFI_MANAGED_NETWORK_CONFIG_DATA &Config = Child->Config;
  // The type is big-endian on the wire: bytes 0x08 0x00 give 0x0800. A filter of 0 lets all types
  // through.
  uint16_t Type = (uint16_t)(Frame[12] << 8 | Frame[13]);
  if (Config.ProtocolTypeFilter != 0 && Type != Config.ProtocolTypeFilter) return false;
  static const uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  *Broadcast = std::memcmp(Frame, kBroadcast, 6) == 0;
  *Multicast = !*Broadcast && (Frame[0] & 1) != 0;
  *Promiscuous = false;
  // Broadcast is settled before multicast because FF in the first byte also has the multicast bit
  // set. A frame let in by the promiscuous switch here still reports Promiscuous as false; that
  // flag is for unicast frames to another address.
  if (*Broadcast) return Config.EnableBroadcastReceive || Config.EnablePromiscuousReceive;
  if (*Multicast) return Config.EnableMulticastReceive || Config.EnablePromiscuousReceive;
  if (std::memcmp(Frame, Child->Nic->Options.Mac.data(), 6) == 0) return Config.EnableUnicastReceive;
  *Promiscuous = true;
  return Config.EnablePromiscuousReceive;
}

// The next frame that came in on the child's link (its own sends left out);
// false when none is waiting.
bool TakeFrame(MnpChild *Child, std::vector<uint8_t> *Frame) {
  if (Child->OnWire) {
    if (Child->Arrived.empty()) return false;
    *Frame = std::move(Child->Arrived.front());
    Child->Arrived.pop_front();
    return true;
  }
  for (;;) {
    // Room for 1514 + 64 = 1578 bytes; the buffer is cut down to the received length below, since
    // Deliver takes the packet length from its size.
    Frame->resize(ETH_FRAME_LEN + 64);
    sockaddr_ll From{};
    socklen_t Length = sizeof From;
    ssize_t Count =
        ::recvfrom(Child->Fd, Frame->data(), Frame->size(), MSG_DONTWAIT, (sockaddr *)&From, &Length);
    // MSG_DONTWAIT makes an empty socket fail at once, and any other receive error is likewise
    // treated as no frame waiting.
    if (Count < 0) return false;
    if (From.sll_pkttype == PACKET_OUTGOING) continue;
    Frame->resize((size_t)Count);
    return true;
  }
}

// Takes the frames waiting on the link; the first one the child accepts
// completes its oldest receive token.
void Deliver(MnpChild *Child) {
  // Frames are taken only while a token can receive them. With none queued, they wait in the
  // socket or in Arrived for a later Receive.
  while (!Child->RxTokens.empty()) {
    auto *Received = new MnpReceived{};
    if (!TakeFrame(Child, &Received->Frame)) {
      delete Received;
      return;
    }
    size_t Count = Received->Frame.size();
    bool Broadcast, Multicast, Promiscuous;
    // The length test must come first, as Accepted reads bytes 12 and 13. A short or unwanted
    // frame is consumed and dropped, and the token stays queued for the next one.
    if (Count < kHeader || !Accepted(Child, Received->Frame.data(), &Broadcast, &Multicast, &Promiscuous)) {
      delete Received;
      continue;
    }
    EFI_MANAGED_NETWORK_RECEIVE_DATA &Data = Received->Data;
    if (!CreateRecycleEvent(Child->Nic->Platform, Received)) {
      delete Received;
      return;
    }
    uint8_t *Frame = Received->Frame.data();
    Data.RecycleEvent = Received->Recycle;
    Data.PacketLength = (UINT32)Count;
    Data.HeaderLength = kHeader;
    Data.AddressLength = 6;
    // The payload without its header: a 60-byte frame reports 60 - 14 = 46.
    Data.DataLength = (UINT32)(Count - kHeader);
    Data.BroadcastFlag = Broadcast;
    Data.MulticastFlag = Multicast;
    Data.PromiscuousFlag = Promiscuous;
    Data.ProtocolType = (UINT16)(Frame[12] << 8 | Frame[13]);
    Data.DestinationAddress = Frame;
    Data.SourceAddress = Frame + 6;
    Data.MediaHeader = Frame;
    Data.PacketData = Frame + kHeader;
    Child->Lent.push_back(Received);
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Token = Child->RxTokens.front();
    // The token leaves the queue before it is completed, so a notification that hands the same
    // token back to Receive is not refused as a duplicate.
    Child->RxTokens.pop_front();
    // Must be set before completion, since the notification reads it. Data sits inside the heap
    // record, so its address holds while Lent grows.
    Token->Packet.RxData = &Data;
    CompleteToken(Token->Event, &Token->Status, EFI_SUCCESS);
  }
}

// Describes a fixed Ethernet interface with media present, whatever the child's configuration.
// Fields not set here read as zero.
void FillMode(const MnpChild *Child, EFI_SIMPLE_NETWORK_MODE *Mode) {
  std::memset(Mode, 0, sizeof *Mode);
  Mode->State = EfiSimpleNetworkInitialized;
  Mode->HwAddressSize = 6;
  Mode->MediaHeaderSize = kHeader;
  Mode->MaxPacketSize = ETH_DATA_LEN;
  Mode->ReceiveFilterMask = EFI_SIMPLE_NETWORK_RECEIVE_UNICAST | EFI_SIMPLE_NETWORK_RECEIVE_MULTICAST |
                            EFI_SIMPLE_NETWORK_RECEIVE_BROADCAST | EFI_SIMPLE_NETWORK_RECEIVE_PROMISCUOUS;
  Mode->MaxMCastFilterCount = MAX_MCAST_FILTER_CNT;
  std::memcpy(Mode->CurrentAddress.Addr, Child->Nic->Options.Mac.data(), 6);
  std::memcpy(Mode->PermanentAddress.Addr, Child->Nic->Options.Mac.data(), 6);
  std::memset(Mode->BroadcastAddress.Addr, 0xFF, 6);
  Mode->IfType = 1;
  Mode->MediaPresentSupported = TRUE;
  Mode->MediaPresent = TRUE;
}

EFI_STATUS EFIAPI MnpGetModeData(EFI_MANAGED_NETWORK_PROTOCOL *This, EFI_MANAGED_NETWORK_CONFIG_DATA *ConfigData,
                                 EFI_SIMPLE_NETWORK_MODE *SnpModeData) {
  MnpChild *Child = ChildOf(This);
  if (Child == nullptr) return EFI_INVALID_PARAMETER;
  // Filled in before the configured check, so an unconfigured child still learns the MAC address
  // although the call returns EFI_NOT_STARTED.
  if (SnpModeData != nullptr) FillMode(Child, SnpModeData);
  if (!Child->Configured) return EFI_NOT_STARTED;
  if (ConfigData != nullptr) *ConfigData = Child->Config;
  return EFI_SUCCESS;
}

// Null resets the child; otherwise the settings are applied, also over earlier ones. The injected
// fault and a failed socket return before the settings change, so the child keeps its previous
// configuration.
EFI_STATUS EFIAPI MnpConfigure(EFI_MANAGED_NETWORK_PROTOCOL *This, EFI_MANAGED_NETWORK_CONFIG_DATA *ConfigData) {
  MnpChild *Child = ChildOf(This);
  if (Child == nullptr) return EFI_INVALID_PARAMETER;
  EFI_STATUS Status;
  if (Child->Nic->Platform.faults().Check("Mnp.Configure", &Status)) return Status;
  if (ConfigData == nullptr) {
    Unconfigure(Child);
    return EFI_SUCCESS;
  }
  if (Child->Nic->InProcess()) {
    Child->OnWire = true;
  } else if (Child->Fd < 0) {
    // ETH_P_ALL brings in frames of every type and outgoing copies too, which is why Accepted
    // checks the type and TakeFrame skips PACKET_OUTGOING.
    int Fd = OpenSocketInNamespace(Child->Nic->Options.Namespace, AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
    sockaddr_ll Link{};
    Link.sll_family = AF_PACKET;
    Link.sll_protocol = htons(ETH_P_ALL);
    Link.sll_ifindex = Child->Nic->LinkIndex;
    if (Fd < 0 || ::bind(Fd, (sockaddr *)&Link, sizeof Link) != 0) {
      if (Fd >= 0) ::close(Fd);
      return EFI_DEVICE_ERROR;
    }
    Child->Fd = Fd;
  }
  // Without the flush flag, queued tokens survive a reconfiguration and are served under the new
  // filters.
  if (ConfigData->FlushQueuesOnReset && Child->Configured) {
    AbortTokens(Child, nullptr, nullptr);
  }
  Child->Config = *ConfigData;
  Child->Configured = true;
  Firmware &Platform = Child->Nic->Platform;
  // An existing ticker is kept. If no ticker can be made, Configure still succeeds and frames
  // arrive through polling alone.
  if (!ConfigData->DisableBackgroundPolling && Child->Ticker == nullptr &&
      !EFI_ERROR(Platform.events().Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, TickNotify, Child, nullptr,
                                          &Child->Ticker))) {
    // The period counts in 100 ns units: 100000 x 100 ns = 10 ms.
    Platform.events().SetTimer(Child->Ticker, TimerPeriodic, 100000);
  } else if (ConfigData->DisableBackgroundPolling && Child->Ticker != nullptr) {
    Platform.events().Close(Child->Ticker);
    Child->Ticker = nullptr;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MnpMcastIpToMac(EFI_MANAGED_NETWORK_PROTOCOL *This, BOOLEAN Ipv6Flag, EFI_IP_ADDRESS *IpAddress,
                                  EFI_MAC_ADDRESS *MacAddress) {
  return EFI_UNSUPPORTED;
}

// No group list is kept: Accepted passes multicast frames of the right type to any group once
// EnableMulticastReceive is set.
EFI_STATUS EFIAPI MnpGroups(EFI_MANAGED_NETWORK_PROTOCOL *This, BOOLEAN JoinFlag, EFI_MAC_ADDRESS *MacAddress) {
  return EFI_UNSUPPORTED;
}

// Transmit: the frame goes to the link at once and the token completes.
EFI_STATUS EFIAPI MnpTransmit(EFI_MANAGED_NETWORK_PROTOCOL *This, EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Token) {
  // All checks run before the frame is sent, so a refused call leaves the token untouched. Once
  // sending is tried the call returns EFI_SUCCESS, and a failed send shows only in the token's
  // status.
  MnpChild *Child = ChildOf(This);
  if (Child == nullptr || Token == nullptr || Token->Event == nullptr || Token->Packet.TxData == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Child->Configured) return EFI_NOT_STARTED;
  EFI_STATUS Status;
  if (Child->Nic->Platform.faults().Check("Mnp.Transmit", &Status)) return Status;
  const EFI_MANAGED_NETWORK_TRANSMIT_DATA *TxData = Token->Packet.TxData;
  std::vector<uint8_t> Frame;
  // A header length of 0 asks for the header to be built here, with the NIC's own address as
  // source when none is given. With 14, the fragments already begin with the header.
  if (TxData->HeaderLength == 0) {
    if (TxData->DestinationAddress == nullptr) return EFI_INVALID_PARAMETER;
    const uint8_t *Source =
        TxData->SourceAddress != nullptr ? TxData->SourceAddress->Addr : Child->Nic->Options.Mac.data();
    Frame.insert(Frame.end(), TxData->DestinationAddress->Addr, TxData->DestinationAddress->Addr + 6);
    Frame.insert(Frame.end(), Source, Source + 6);
    Frame.push_back((uint8_t)(TxData->ProtocolType >> 8));
    Frame.push_back((uint8_t)TxData->ProtocolType);
  } else if (TxData->HeaderLength != kHeader) {
    return EFI_INVALID_PARAMETER;
  }
  size_t Before = Frame.size();
  for (UINT16 Index = 0; Index < TxData->FragmentCount; Index++) {
    const EFI_MANAGED_NETWORK_FRAGMENT_DATA &Fragment = TxData->FragmentTable[Index];
    if (Fragment.FragmentLength != 0 && Fragment.FragmentBuffer == nullptr) return EFI_INVALID_PARAMETER;
    const uint8_t *From = static_cast<const uint8_t *>(Fragment.FragmentBuffer);
    Frame.insert(Frame.end(), From, From + Fragment.FragmentLength);
  }
  // Counts only what the fragments added. For 100 data bytes they must total 100 when the header
  // was built here, and 14 + 100 = 114 when they carry it. Either way the frame holds at least 14
  // bytes, which the address copy below relies on.
  if (TxData->FragmentCount == 0 || Frame.size() - Before != (size_t)TxData->HeaderLength + TxData->DataLength ||
      TxData->DataLength > ETH_DATA_LEN) {
    return EFI_INVALID_PARAMETER;
  }
  bool Sent = true;
  if (Child->OnWire) {
    Child->Nic->SendOnWire(Frame);
  } else {
    sockaddr_ll To{};
    To.sll_family = AF_PACKET;
    To.sll_ifindex = Child->Nic->LinkIndex;
    To.sll_halen = 6;
    std::memcpy(To.sll_addr, Frame.data(), 6);
    // A partial send counts as a failure.
    Sent = ::sendto(Child->Fd, Frame.data(), Frame.size(), 0, (sockaddr *)&To, sizeof To) == (ssize_t)Frame.size();
  }
  CompleteToken(Token->Event, &Token->Status, Sent ? EFI_SUCCESS : EFI_DEVICE_ERROR);
  return EFI_SUCCESS;
}

// Queues the token without looking for a frame; a later tick or poll completes it.
EFI_STATUS EFIAPI MnpReceive(EFI_MANAGED_NETWORK_PROTOCOL *This, EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Token) {
  MnpChild *Child = ChildOf(This);
  if (Child == nullptr || Token == nullptr || Token->Event == nullptr) return EFI_INVALID_PARAMETER;
  if (!Child->Configured) return EFI_NOT_STARTED;
  for (EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Queued : Child->RxTokens) {
    // A shared event is refused as well as a repeated token, since its signal could not tell which
    // of the two had completed.
    if (Queued == Token || Queued->Event == Token->Event) return EFI_ACCESS_DENIED;
  }
  Token->Status = EFI_NOT_READY;
  Token->Packet.RxData = nullptr;
  Child->RxTokens.push_back(Token);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MnpCancel(EFI_MANAGED_NETWORK_PROTOCOL *This, EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Token) {
  MnpChild *Child = ChildOf(This);
  if (Child == nullptr) return EFI_INVALID_PARAMETER;
  if (!Child->Configured) return EFI_NOT_STARTED;
  bool Found = false;
  AbortTokens(Child, Token, &Found);
  // Cancelling everything succeeds even on an empty queue. A named token that has already
  // completed is no longer queued and gives EFI_NOT_FOUND.
  return Found || Token == nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI MnpPoll(EFI_MANAGED_NETWORK_PROTOCOL *This) {
  MnpChild *Child = ChildOf(This);
  if (Child == nullptr) return EFI_INVALID_PARAMETER;
  if (!Child->Configured) {
    Child->Nic->Platform.events().PollStep();  // a busy loop still moves the clock
    return EFI_NOT_STARTED;
  }
  Child->Nic->PollService();
  return EFI_SUCCESS;
}

}  // namespace

void NetworkInterface::Impl::CollectMnp(std::vector<PollInterest> &Interests) {
  for (MnpChild *Child : MnpChildren) {
    // A child without tokens is left out, so frames it cannot take yet do not make its socket
    // count as ready. In-process children have no socket and are served by ServeWireMnp.
    if (Child->Configured && Child->Fd >= 0 && !Child->RxTokens.empty()) {
      Interests.push_back({Child->Fd, POLLIN, [Child](short) {
                             // Another callback of the same round may have destroyed or reset the
                             // child since the interest was collected, so it is checked again
                             // before use.
                             if (host::LiveChildren<MnpChild>().count(Child) != 0 && Child->Configured) Deliver(Child);
                           }});
    }
  }
}

void NetworkInterface::Impl::ArriveMnp(const std::vector<uint8_t> &Frame) {
  for (MnpChild *Child : MnpChildren) {
    // Each listening child gets its own copy, unfiltered; Deliver applies the filters in force
    // when the frame is taken.
    if (Child->OnWire) Child->Arrived.push_back(Frame);
  }
}

void NetworkInterface::Impl::ServeWireMnp() {
  // Walks a copy, because destroying a child erases it from MnpChildren; the membership test then
  // comes before the pointer is used.
  for (MnpChild *Child : std::vector<MnpChild *>(MnpChildren.begin(), MnpChildren.end())) {
    // A receive notification may end a child (or configure it anew).
    if (MnpChildren.count(Child) != 0 && Child->OnWire && !Child->Arrived.empty()) Deliver(Child);
  }
}

void NetworkInterface::Impl::ReleaseRecycledFrames() {
  // False frees just the frames whose recycle event was signalled and leaves the others with their
  // drivers.
  for (MnpChild *Child : MnpChildren) ReleaseLent(Platform, Child->Lent, false);
}

size_t NetworkInterface::Impl::UnrecycledFrames() const {
  size_t Count = 0;
  for (MnpChild *Child : MnpChildren) Count += CountUnrecycled(Child->Lent);
  return Count;
}

EFI_STATUS NetworkInterface::Impl::CreateMnp(EFI_HANDLE *Handle) {
  auto *Child = new MnpChild{};
  Child->Protocol = {MnpGetModeData, MnpConfigure, MnpMcastIpToMac, MnpGroups,
                     MnpTransmit,    MnpReceive,   MnpCancel,       MnpPoll};
  Child->Nic = this;
  // PublishChild takes over the child: it deletes it if the install fails, and otherwise fills in
  // its handle and records it.
  return PublishChild(Platform, gEfiManagedNetworkProtocolGuid, Child, Handle, MnpChildren);
}

EFI_STATUS NetworkInterface::Impl::DestroyMnp(EFI_HANDLE Handle) {
  MnpChild *Child = nullptr;
  // Withdrawing comes first, so a child that a driver still holds open stays configured and
  // usable. Once withdrawn it is out of the live set, and a notification run by the aborts below
  // gets EFI_INVALID_PARAMETER if it calls back into it.
  EFI_STATUS Status = WithdrawChild(Platform, gEfiManagedNetworkProtocolGuid, Handle, MnpChildren, &Child);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  Unconfigure(Child);
  // True frees frames that were never recycled too, so a driver's pointers into them end with the
  // child.
  ReleaseLent(Platform, Child->Lent, true);
  delete Child;
  return EFI_SUCCESS;
}

void NetworkInterface::Impl::DestroyMnpChildren() {
  DestroyEach(MnpChildren, [this](EFI_HANDLE Handle) { return DestroyMnp(Handle); }, "MNP");
}

}  // namespace host
