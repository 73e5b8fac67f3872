// PPPoE discovery as the client runs it: its PADI and PADR frames answered
// by the input's bursts of frames (PADO, PADS, PADT and anything else on
// the link), through the managed network's receive into the discovery and
// session handlers, until the session stage or the retries run out.  The
// seeds are the scripted access concentrator's answers, recorded.
#include "NetPlatform.h"
#include "support/PppoePeer.h"

namespace {

using testing_support::PppoePeer;
using testing_support::PppoePeerOptions;

std::vector<uint8_t> Recorded(const PppoePeerOptions &Options, PPPOE_CONFIG *Ask = nullptr) {
  fuzz::NetSession Session;
  fuzz::WireNic Nic(Session.Fw());
  fuzz::UseQuickDelayPort(Session.Fw());
  PppoePeer Peer(fuzz::kPeerMac, Options, [&Nic](const fuzz::Frame &F) { Nic.Put(F); });
  Nic.SetResponder([&Peer](const fuzz::Frame &F) { Peer.Take(F); });
  fuzz::PppoeClient Client(Nic);
  Nic.Record(true);
  if (Client.Service() != nullptr) gKovoPppoe.Discovery(&gKovoPppoe, Client.Service());
  return fuzz::WriteBursts(Nic.Recorded());
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  PppoePeerOptions Plain, Cookie, Long, NoName;
  Plain.AnswerPpp = Cookie.AnswerPpp = Long.AnswerPpp = NoName.AnswerPpp = false;
  Cookie.Cookie = "c00k1e";
  Long.Cookie.assign(200, 'k');
  Long.AcName = std::string(40, 'a');
  NoName.PadoAcName = false;
  NoName.AnswerPadi = true;
  return fuzz::Seeds{{"session", Recorded(Plain)},
                     {"cookie", Recorded(Cookie)},
                     {"long-cookie-and-name", Recorded(Long)},
                     {"pado-without-name", Recorded(NoName)}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  std::vector<fuzz::Burst> Bursts = fuzz::ReadBursts(Data, Size);
  fuzz::NetSession Session;
  fuzz::WireNic Nic(Session.Fw());
  fuzz::UseQuickDelayPort(Session.Fw());
  Nic.SetBursts(std::move(Bursts));
  fuzz::PppoeClient Client(Nic);
  if (Client.Service() == nullptr) return 0;
  Nic.NextBurst();
  gKovoPppoe.Discovery(&gKovoPppoe, Client.Service());
  return 0;
}
