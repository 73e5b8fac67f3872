// What the network targets share: the platform with an image handle for the
// clients' opens and a random-number generator that starts alike for every
// input (so that DNS ids and PPP magic numbers replay), a NIC on an
// in-process link whose peer is the input, and the delay port of the
// PPPoE waits made to let time pass quickly.
//
// The peer of a WireNic answers the client the way a scripted peer does:
// each frame the NIC sends puts the next burst of the input's frames on the
// wire (none once the bursts are spent).  An input of bursts is
//   { count (1 byte), count x { length (2 bytes, little-endian), frame } }
// repeated to its end; a count or length past the end takes what is left.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "FuzzPlatform.h"
#include "host/net/Network.h"
#include "update/net/Pppoe.h"

namespace fuzz {

using Frame = std::vector<uint8_t>;
using Burst = std::vector<Frame>;

// The MAC addresses of the client's NIC and of its peer in the seeds.
extern const uint8_t kClientMac[6];
extern const uint8_t kPeerMac[6];

std::vector<Burst> ReadBursts(const uint8_t *Data, size_t Size);
std::vector<uint8_t> WriteBursts(const std::vector<Burst> &Bursts);

// One network input's run: a Session, with the generator restarted and the
// update tool's interfaces given the image handle.
class NetSession {
 public:
  NetSession();
  host::Firmware &Fw() { return Session_.Fw(); }

 private:
  Session Session_;
};

// A NIC on an in-process link (MAC kClientMac) for one input; each frame
// it sends puts the next burst on the wire, unless a responder is set.
class WireNic {
 public:
  explicit WireNic(host::Firmware &Fw);
  WireNic(const WireNic &) = delete;
  WireNic &operator=(const WireNic &) = delete;

  EFI_HANDLE Handle() const { return Nic_->Handle(); }
  void SetBursts(std::vector<Burst> Bursts) {
    Bursts_ = std::move(Bursts);
    Next_ = 0;
  }
  // Puts the next burst on the wire now (as the peer speaking first).
  void NextBurst();
  // A responder instead of the bursts (the scripted parts and the seed
  // builders): it sees each frame the NIC sends and may Put frames.
  void SetResponder(std::function<void(const Frame &Sent)> Responder) { Responder_ = std::move(Responder); }
  void Put(const Frame &F);
  // Records, as bursts, what Put carried in answer to each frame the NIC
  // sent (the first burst: what was Put before the first one).
  void Record(bool On) {
    if (On && !Recording_) Recorded_.assign(1, Burst());
    Recording_ = On;
  }
  const std::vector<Burst> &Recorded() const { return Recorded_; }

 private:
  void Sent(const Frame &F);

  std::unique_ptr<host::NetworkInterface> Nic_;
  std::vector<Burst> Bursts_;
  size_t Next_ = 0;
  std::function<void(const Frame &)> Responder_;
  bool Recording_ = false;
  std::vector<Burst> Recorded_;
};

// Maps the delay port so that each read lets 100 ms of platform time pass:
// the PPPoE waits, which look at the negotiation every ten reads, then end
// within a few hundred, while the managed network still delivers frames
// every 10 ms and the timers fire in their order.  For the process's life.
void UseQuickDelayPort(host::Firmware &Fw);

// A PPPoE client for one input: PPPOEInit on the NIC with the login
// "user" / "secret" (the PPP identifiers counted from the start, as in a
// fresh driver); at the end the session is stopped and freed and its
// KovoPppoeData withdrawn.
class PppoeClient {
 public:
  explicit PppoeClient(WireNic &Nic);
  ~PppoeClient();
  PppoeClient(const PppoeClient &) = delete;
  PppoeClient &operator=(const PppoeClient &) = delete;
  // NULL when PPPOEInit failed.
  PPPOE_SESSION *Service() const { return Service_; }

 private:
  PPPOE_CONFIG Login_{};
  PPPOE_SESSION *Service_ = nullptr;
};

}  // namespace fuzz
