// A scripted PPPoE access concentrator with a PPP peer, written from RFCs
// 2516, 1661, 1334, 1994, 1332 and 1877, on the server's end of a test's
// veth link.  It answers discovery (PADO, PADS), runs LCP with the
// authentication it is told to ask for, checks a PAP request or a CHAP
// response (MD5 from OpenSSL, not from the program), and hands out an
// address and DNS servers with IPCP.  A test's hook sees every frame first
// and can answer it itself (misbehaving peers), and every frame the client
// sent is kept for inspection.  On a link the peer runs in a thread of its
// own and answers at once; it stops when the object ends.  On an in-process
// link (the fuzz targets' seeds) it has no thread: the client's frames are
// handed to Take, and it answers through its sender before Take returns.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/NetPeers.h"

namespace testing_support {

struct PppoePeerOptions {
  // Discovery.
  bool AnswerPadi = true;
  bool AnswerPadr = true;
  bool PadoAcName = true;
  bool PadoHostUniq = true;
  std::string AcName = "scripted-ac";
  std::string Cookie;  // none when empty
  uint16_t SessionId = 0x2A01;
  // PPP, after the PADS.
  enum class Auth { None, Pap, Chap };
  Auth Authentication = Auth::Pap;
  std::string Name = "user";
  std::string Password = "secret";
  bool AnswerPpp = true;  // false: silent after the PADS
  bool RejectSecondaryDns = false;
  uint32_t Magic = 0x11223344;
  std::array<uint8_t, 4> ServerIp{{198, 51, 100, 1}};
  std::array<uint8_t, 4> ClientIp{{198, 51, 100, 55}};
  std::array<uint8_t, 4> PrimaryDns{{198, 51, 100, 1}};
  std::array<uint8_t, 4> SecondaryDns{{198, 51, 100, 3}};
};

class PppoePeer {
 public:
  using Frame = std::vector<uint8_t>;
  // Sees each frame of the client first; true when it handled it.
  using Hook = std::function<bool(PppoePeer &Peer, const Frame &In)>;

  using Sender = std::function<void(const Frame &Bytes)>;

  PppoePeer(const std::string &Namespace, const std::string &Link, PppoePeerOptions Options, Hook Intercept = nullptr);
  // A peer of MAC Mac on an in-process link, sending through Out.
  PppoePeer(const uint8_t *Mac, PppoePeerOptions Options, Sender Out);
  ~PppoePeer();
  PppoePeer(const PppoePeer &) = delete;
  PppoePeer &operator=(const PppoePeer &) = delete;

  const uint8_t *Mac() const { return Link_ ? Link_->Mac() : Mac_; }
  const PppoePeerOptions &Options() const { return Options_; }
  void Send(const Frame &Bytes) { Link_ ? Link_->Send(Bytes) : Out_(Bytes); }
  // A frame of the client, as the thread takes one from the link.
  void Take(const Frame &In);

  // Frames to the client (its MAC as learnt from the PADI, or ClientMac).
  Frame DiscoveryFrame(uint8_t Code, uint16_t SessionId, const Frame &Tags) const;
  Frame SessionFrame(uint16_t Protocol, uint8_t Code, uint8_t Id, const Frame &Data) const;
  static void AddTag(Frame &Tags, uint16_t Type, const Frame &Value);
  void SetClientMac(const uint8_t *Mac);

  // The frames the client sent, in order.
  std::vector<Frame> Received() const;
  size_t Count(const std::function<bool(const Frame &)> &Match) const;
  // Waits up to TimeoutMs of real time for a frame of the client (counted
  // from the first) that matches.
  bool WaitFor(const std::function<bool(const Frame &)> &Match, int TimeoutMs, Frame *Found = nullptr) const;

  // Predicates on frames.
  static bool IsDiscovery(const Frame &F, uint8_t Code);
  static bool IsPpp(const Frame &F, uint16_t Protocol, uint8_t Code);
  // The tag of Type in a discovery frame (false when absent).
  static bool FindTag(const Frame &F, uint16_t Type, Frame *Value);
  // The options of a PPP packet in a session frame.
  static Frame PppData(const Frame &F);

  // What the peer saw of the authentication.
  int GoodAuthentications() const { return GoodAuth_; }
  int BadAuthentications() const { return BadAuth_; }
  bool LcpOpen() const { return LcpOpen_; }
  bool IpcpOpen() const { return IpcpOursAcked_ && IpcpTheirsAcked_; }

  // The peer's own LCP and IPCP requests.
  void SendLcpRequest();
  void SendIpcpRequest();

 private:
  void Run();
  void Handle(const Frame &In);
  void HandleDiscovery(const Frame &In);
  void HandleLcp(uint8_t Code, uint8_t Id, const Frame &Data);
  void HandlePap(uint8_t Code, uint8_t Id, const Frame &Data);
  void HandleChap(uint8_t Code, uint8_t Id, const Frame &Data);
  void HandleIpcp(uint8_t Code, uint8_t Id, const Frame &Data);
  void CheckLcpOpen();
  void Authenticated(bool Good);

  PppoePeerOptions Options_;
  Hook Intercept_;
  std::unique_ptr<LinkPeer> Link_;
  Sender Out_;
  uint8_t Mac_[6] = {};
  uint8_t ClientMac_[6] = {};
  mutable std::mutex Mutex_;
  std::vector<Frame> Received_;
  std::atomic<bool> Stop_{false};
  std::atomic<int> GoodAuth_{0}, BadAuth_{0};
  std::atomic<bool> LcpOpen_{false};
  bool LcpOursAcked_ = false, LcpTheirsAcked_ = false;
  std::atomic<bool> IpcpOursAcked_{false}, IpcpTheirsAcked_{false};
  uint8_t NextId_ = 0x40;
  uint8_t LcpRequestId_ = 0, IpcpRequestId_ = 0;
  Frame Challenge_;
  uint8_t ChallengeId_ = 0;
  std::thread Thread_;
};

}  // namespace testing_support
