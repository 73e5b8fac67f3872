// PPP over a PPPoE session as the client runs it: after a discovery with
// the scripted access concentrator, the session stage's frames (LCP, PAP,
// CHAP, IPCP, echo, terminate, PADT and anything else on the link) come
// from the input's bursts, one burst as the session starts and one for each
// frame the client sends, through the managed network's receive into the
// session handler, until the session is up, fails or its bound passes.
// The seeds are the scripted peer's answers in sessions with PAP, CHAP, no
// authentication and a rejected DNS server, recorded.
#include "NetPlatform.h"
#include "support/PppoePeer.h"

namespace {

using testing_support::PppoePeer;
using testing_support::PppoePeerOptions;

// The client's discovery with the scripted concentrator (no PPP of its own).
bool Discover(fuzz::WireNic &Nic, fuzz::PppoeClient &Client) {
  if (Client.Service() == nullptr) return false;
  PppoePeerOptions Options;
  Options.AnswerPpp = false;
  PppoePeer Concentrator(fuzz::kPeerMac, Options, [&Nic](const fuzz::Frame &F) { Nic.Put(F); });
  Nic.SetResponder([&Concentrator](const fuzz::Frame &F) { Concentrator.Take(F); });
  EFI_STATUS Status = gKovoPppoe.Discovery(&gKovoPppoe, Client.Service());
  Nic.SetResponder(nullptr);
  return !EFI_ERROR(Status);
}

EFI_STATUS RunSession(fuzz::PppoeClient &Client) {
  EFI_IPv4_ADDRESS Local{}, Dns{};
  return gKovoPppoe.Session(&gKovoPppoe, Client.Service(), &Local, &Dns);
}

std::vector<uint8_t> Recorded(PppoePeerOptions::Auth Authentication, bool RejectSecondaryDns) {
  fuzz::NetSession Session;
  fuzz::WireNic Nic(Session.Fw());
  fuzz::UseQuickDelayPort(Session.Fw());
  fuzz::PppoeClient Client(Nic);
  if (!Discover(Nic, Client)) return {};
  PppoePeerOptions Options;
  Options.Authentication = Authentication;
  Options.RejectSecondaryDns = RejectSecondaryDns;
  PppoePeer Peer(fuzz::kPeerMac, Options, [&Nic](const fuzz::Frame &F) { Nic.Put(F); });
  Peer.SetClientMac(fuzz::kClientMac);
  Nic.Record(true);
  Peer.SendLcpRequest();  // the peer speaks first once the session is there
  Nic.SetResponder([&Peer](const fuzz::Frame &F) { Peer.Take(F); });
  RunSession(Client);
  Nic.SetResponder(nullptr);  // the peer ends before the client's last frames
  Nic.Record(false);
  return fuzz::WriteBursts(Nic.Recorded());
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  using Auth = PppoePeerOptions::Auth;
  return fuzz::Seeds{{"pap", Recorded(Auth::Pap, false)},
                     {"chap", Recorded(Auth::Chap, false)},
                     {"none", Recorded(Auth::None, false)},
                     {"secondary-dns-rejected", Recorded(Auth::Pap, true)}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  std::vector<fuzz::Burst> Bursts = fuzz::ReadBursts(Data, Size);
  fuzz::NetSession Session;
  fuzz::WireNic Nic(Session.Fw());
  fuzz::UseQuickDelayPort(Session.Fw());
  fuzz::PppoeClient Client(Nic);
  if (!Discover(Nic, Client)) return 0;
  Nic.SetBursts(std::move(Bursts));
  Nic.NextBurst();
  RunSession(Client);
  return 0;
}
