// DHCP offers and acknowledgements as the platform's DHCP4 driver takes
// them off the link, and the lease the client's cable start makes of what
// it was given: the NIC's in-process link answers the client's DISCOVER
// and REQUEST frames with the input's bursts of frames.  A frame whose
// transaction id is zero gets the id of the exchange (a server answers the
// id it was sent); any other id stays as the input has it.
#include <cstdlib>
#include <cstring>

#include "NetPlatform.h"
#include "engine/rtl/Rtl.h"
#include "update/net/NetClients.h"

namespace {

using fuzz::Burst;
using fuzz::Frame;

constexpr size_t kXid = 14 + 20 + 8 + 4;  // Ethernet, IPv4 and UDP headers, then op, htype, hlen, hops

// A server's answer of Type (2 offer, 5 ack, 6 nak) to the client with the
// options given (code, length, value), transaction id 0.
Frame Answer(uint8_t Type, const std::vector<std::vector<uint8_t>> &Options, uint8_t LastOctet = 55) {
  std::vector<uint8_t> Dhcp(240, 0);
  Dhcp[0] = 2;  // BOOTREPLY
  Dhcp[1] = 1;
  Dhcp[2] = 6;
  const uint8_t Yours[4] = {198, 51, 100, LastOctet};
  std::memcpy(&Dhcp[16], Yours, 4);
  std::memcpy(&Dhcp[28], fuzz::kClientMac, 6);
  const uint8_t Cookie[4] = {99, 130, 83, 99};
  std::memcpy(&Dhcp[236], Cookie, 4);
  Dhcp.insert(Dhcp.end(), {53, 1, Type});
  for (const std::vector<uint8_t> &Option : Options) Dhcp.insert(Dhcp.end(), Option.begin(), Option.end());
  Dhcp.push_back(255);
  Frame F(6, 0xFF);
  F.insert(F.end(), fuzz::kPeerMac, fuzz::kPeerMac + 6);
  F.insert(F.end(), {0x08, 0x00});
  size_t Total = 28 + Dhcp.size();
  F.insert(F.end(), {0x45, 0, (uint8_t)(Total >> 8), (uint8_t)Total, 0, 0, 0, 0, 64, 17, 0, 0, 198, 51, 100, 1,
                     255, 255, 255, 255});
  size_t Udp = 8 + Dhcp.size();
  F.insert(F.end(), {0, 67, 0, 68, (uint8_t)(Udp >> 8), (uint8_t)Udp, 0, 0});
  F.insert(F.end(), Dhcp.begin(), Dhcp.end());
  return F;
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  const std::vector<uint8_t> Server = {54, 4, 198, 51, 100, 1}, Router = {3, 4, 198, 51, 100, 1},
                             Mask = {1, 4, 255, 255, 255, 0}, Lease = {51, 4, 0, 0, 0x0E, 0x10},
                             Dns = {6, 4, 198, 51, 100, 1};
  auto Lease2 = [&](std::vector<std::vector<uint8_t>> Options) {
    return WriteBursts({{}, {Answer(2, Options)}, {Answer(5, Options)}});
  };
  std::vector<uint8_t> Padded = {0, 0, 0};
  return fuzz::Seeds{
      {"lease", Lease2({Server, Router, Mask, Lease, Dns})},
      {"no-router", Lease2({Server, Mask, Lease})},
      {"padded-options", Lease2({Padded, Server, Padded, Router, Mask})},
      {"nak-then-lease", WriteBursts({{}, {Answer(2, {Server})}, {Answer(6, {Server})}, {Answer(2, {Server, Router})},
                                     {Answer(5, {Server, Router, Mask})}})},
      {"two-offers", WriteBursts({{}, {Answer(2, {Server}, 56), Answer(2, {Server}, 57)}, {Answer(5, {Server, Mask})}})},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  std::vector<Burst> Bursts = fuzz::ReadBursts(Data, Size);
  fuzz::NetSession Session;
  fuzz::WireNic Nic(Session.Fw());
  size_t Next = 0;
  Nic.SetResponder([&](const Frame &Sent) {
    if (Next >= Bursts.size()) return;
    for (Frame F : Bursts[Next++]) {
      if (F.size() >= kXid + 4 && Sent.size() >= kXid + 4 && F[kXid] == 0 && F[kXid + 1] == 0 && F[kXid + 2] == 0 &&
          F[kXid + 3] == 0) {
        std::memcpy(&F[kXid], &Sent[kXid], 4);
      }
      Nic.Put(F);
    }
  });
  EFI_IP4_IPCONFIG_DATA Config{};
  EFI_STATUS Status = Cable_Init(&gKovoCable, Nic.Handle(), &Config);
  if (!EFI_ERROR(Status)) {
    if (Config.RouteTableSize != 1 || Config.RouteTable == nullptr) std::abort();
    gBS->FreePool(Config.RouteTable);
  } else if (Config.RouteTable != nullptr) {
    std::abort();
  }
  return 0;
}
