// The PPPoE client and its PPP layer against the scripted access
// concentrator (tests/support/PppoePeer) and pppoe-server on the other end
// of a veth pair in the test's namespaces (skipped where they cannot be
// made), and MD5 against RFC 1321's vectors and OpenSSL.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <chrono>
#include <functional>
#include <thread>

#include "host/bs/Events.h"
#include "support/PppoePeer.h"
#include "update/NetFixture.h"
#include "update/net/Pppoe.h"

namespace update_tests {
namespace {

using testing_support::PppoePeer;
using testing_support::PppoePeerOptions;
using Frame = std::vector<uint8_t>;
using Auth = PppoePeerOptions::Auth;

Frame Bytes(const std::string &Text) { return Frame(Text.begin(), Text.end()); }

std::string Hex(const uint8_t *Data, size_t Length) {
  static const char Digits[] = "0123456789abcdef";
  std::string Text;
  for (size_t Index = 0; Index < Length; Index++) {
    Text += Digits[Data[Index] >> 4];
    Text += Digits[Data[Index] & 15];
  }
  return Text;
}

Frame OpensslMd5(const Frame &Input) {
  unsigned char Digest[EVP_MAX_MD_SIZE];
  unsigned int Length = 0;
  EVP_Digest(Input.data(), Input.size(), Digest, &Length, EVP_md5(), nullptr);
  return Frame(Digest, Digest + Length);
}

TEST(Md5Test, MatchesTheReferenceVectorsAndOpenssl) {
  const std::pair<std::string, std::string> kVectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto &Vector : kVectors) {
    uint8_t Digest[16];
    MD5(Vector.first.data(), (UINT16)Vector.first.size(), Digest);
    EXPECT_EQ(Hex(Digest, 16), Vector.second) << '"' << Vector.first << '"';
  }
  // Every tail length around the block and padding borders, and the
  // largest CHAP input.
  for (size_t Length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 297u, 1000u}) {
    Frame Input(Length);
    for (size_t Index = 0; Index < Length; Index++) Input[Index] = (uint8_t)(Index * 7 + 3);
    uint8_t Digest[16];
    MD5(Input.data(), (UINT16)Length, Digest);
    EXPECT_EQ(Frame(Digest, Digest + 16), OpensslMd5(Input)) << Length << " bytes";
  }
}

class PppoeTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    if (!testing_support::CanUseNamespaces()) GTEST_SKIP() << "PPPoE frames need network namespaces";
    gKovoPppoe.ImageHandle = gImageHandle;
    std::string Why;
    Net = testing_support::TestNet::Start(NetOptions(), &Why);
    if (Net == nullptr && Why.find("not installed") != std::string::npos) GTEST_SKIP() << Why;
    ASSERT_NE(Net, nullptr) << Why;
    Nic = &AddNic(Net->Nic());
    SetLogin("user", "secret");
  }
  void TearDown() override {
    Peer.reset();  // first: its hook may hold the test's locals
    PppoeSessionFree();
    // The driver keeps KovoPppoeData for its life; the test ends it.
    KOVO_PPPOE_DATA *Data = nullptr;
    if (!EFI_ERROR(gBS->LocateProtocol(&gKovoPppoeDataProtocolGuid, nullptr, (VOID **)&Data))) {
      gBS->UninstallProtocolInterface(gImageHandle, &gKovoPppoeDataProtocolGuid, Data);
      gBS->FreePool(Data);
    }
    NetTest::TearDown();
    Net.reset();
  }
  virtual testing_support::TestNetOptions NetOptions() { return {}; }

  void SetLogin(const std::string &Name, const std::string &Password) {
    Login = PPPOE_CONFIG{};
    std::snprintf(Login.Login_Name, sizeof Login.Login_Name, "%s", Name.c_str());
    std::snprintf(Login.Login_Password, sizeof Login.Login_Password, "%s", Password.c_str());
  }
  void StartPeer(PppoePeerOptions Options = {}, PppoePeer::Hook Hook = nullptr) {
    Options.Name = Login.Login_Name;
    if (Options.Password.empty() || Options.Password == "secret") Options.Password = Login.Login_Password;
    Peer = std::make_unique<PppoePeer>(Net->ServerNamespace(), Net->ServerLink(), Options, Hook);
  }
  EFI_STATUS Init() { return gKovoPppoe.PPPOEInit(&gKovoPppoe, Nic->Handle(), &Service, &Login); }
  EFI_STATUS InitAndDiscover() {
    EFI_STATUS Status = Init();
    return EFI_ERROR(Status) ? Status : gKovoPppoe.Discovery(&gKovoPppoe, Service);
  }
  EFI_STATUS RunSession() { return gKovoPppoe.Session(&gKovoPppoe, Service, &Local, &Dns); }

  // Lets platform time pass in 10 ms steps (with a little real time for
  // the peer) until Done, at most Steps of them.
  bool Drive(const std::function<bool()> &Done, int Steps = 300) {
    for (int Step = 0; Step < Steps; Step++) {
      if (Done()) return true;
      gBS->Stall(10000);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return Done();
  }
  // The next frame of the client after the first Seen that Match accepts,
  // driving the client until it comes; Seen moves past it.
  bool NextFrame(size_t *Seen, const std::function<bool(const Frame &)> &Match, Frame *Found, int Steps = 100) {
    return Drive([&] {
      std::vector<Frame> All = Peer->Received();
      for (; *Seen < All.size(); (*Seen)++) {
        if (Match(All[*Seen])) {
          *Found = All[(*Seen)++];
          return true;
        }
      }
      return false;
    }, Steps);
  }
  static std::function<bool(const Frame &)> IsPpp(uint16_t Protocol, int Code = -1) {
    return [=](const Frame &F) {
      return F.size() >= 26 && (F[12] << 8 | F[13]) == 0x8864 && (F[20] << 8 | F[21]) == Protocol &&
             (Code < 0 || F[22] == Code);
    };
  }
  static std::function<bool(const Frame &)> IsDiscovery(uint8_t Code) {
    return [=](const Frame &F) { return PppoePeer::IsDiscovery(F, Code); };
  }
  size_t Padis() const { return Peer->Count(IsDiscovery(kPppoePadi)); }

  LCP_SERVICE *Lcp() { return PppLcp(Service->Ppp); }
  IPCP_SERVICE *Ipcp() { return PppIpcp(Service->Ppp); }
  uint32_t OurMagic() { return Lcp()->Own.Magic; }

  std::unique_ptr<testing_support::TestNet> Net;
  host::NetworkInterface *Nic = nullptr;
  std::unique_ptr<PppoePeer> Peer;
  PPPOE_CONFIG Login{};
  PPPOE_SESSION *Service = nullptr;
  EFI_IPv4_ADDRESS Local{}, Dns{};
};

// ---- Discovery ----------------------------------------------------------------------

TEST_F(PppoeTest, DiscoveryReachesTheSessionStageWithGoldenPadiAndPadr) {
  for (const std::string &Cookie : {std::string(), std::string("c00k1e"), std::string(200, 'k')}) {
    SCOPED_TRACE("cookie of " + std::to_string(Cookie.size()) + " bytes");
    PppoePeerOptions Options;
    Options.Cookie = Cookie;
    Options.AnswerPpp = false;
    StartPeer(Options);
    ASSERT_EQ(InitAndDiscover(), EFI_SUCCESS);
    const uint8_t *Mac = Nic->Mac().data();
    // PADI: broadcast, session 0, an empty Service-Name (any service) and
    // the Host-Uniq counter in memory order.
    Frame Padi;
    ASSERT_TRUE(Peer->WaitFor(IsDiscovery(kPppoePadi), 100, &Padi));
    Frame Want = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Want.insert(Want.end(), Mac, Mac + 6);
    Want.insert(Want.end(), {0x88, 0x63, 0x11, 0x09, 0, 0, 0, 12, 0x01, 0x01, 0, 0, 0x01, 0x03, 0, 4, 1, 0, 0, 0});
    EXPECT_EQ(Padi, Want);
    // PADR: to the concentrator, the Service-Name, the next Host-Uniq and
    // the cookie as offered.
    Frame Padr;
    ASSERT_TRUE(Peer->WaitFor(IsDiscovery(kPppoePadr), 100, &Padr));
    Want.assign(Peer->Mac(), Peer->Mac() + 6);
    Want.insert(Want.end(), Mac, Mac + 6);
    uint16_t Payload = (uint16_t)(12 + (Cookie.empty() ? 0 : 4 + Cookie.size()));
    Want.insert(Want.end(), {0x88, 0x63, 0x11, 0x19, 0, 0, (uint8_t)(Payload >> 8), (uint8_t)Payload, 0x01, 0x01, 0,
                             0, 0x01, 0x03, 0, 4, 2, 0, 0, 0});
    if (!Cookie.empty()) {
      Want.insert(Want.end(), {0x01, 0x04, 0, (uint8_t)Cookie.size()});
      Want.insert(Want.end(), Cookie.begin(), Cookie.end());
    }
    EXPECT_EQ(Padr, Want);
    EXPECT_EQ(Service->PPPOEState, PPPOE_SESSION_STAGE);
    EXPECT_EQ(NetGet16(Service->PPPOEAddress->SessionId), 0x2A01);
    EXPECT_EQ(std::memcmp(Service->PPPOEAddress->ServerMac, Peer->Mac(), 6), 0);
    EXPECT_EQ(std::string((char *)Login.ACName, Login.ACNameLength), "scripted-ac");
    EXPECT_EQ(Service->MnpConfig.ProtocolTypeFilter, 0) << "session frames and the PADT";
    EXPECT_EQ(Lcp()->LCPCurrentState, PPP_REQ_SENT);
    PppoeSessionFree();
    Peer.reset();
  }
}

TEST_F(PppoeTest, OffersThatCannotBeTakenAreIgnoredUntilThePadiRetriesRunOut) {
  struct Case {
    const char *Name;
    std::function<void(PppoePeerOptions &)> Set;
  } const Cases[] = {
      {"no answer", [](PppoePeerOptions &O) { O.AnswerPadi = false; }},
      {"PADO without Host-Uniq", [](PppoePeerOptions &O) { O.PadoHostUniq = false; }},
      {"PADO without AC-Name", [](PppoePeerOptions &O) { O.PadoAcName = false; }},
      {"cookie too long for a PADR",
       [](PppoePeerOptions &O) {
         O.AcName = "a";
         O.Cookie.assign(1470, 'x');
       }},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    PppoePeerOptions Options;
    C.Set(Options);
    StartPeer(Options);
    ASSERT_EQ(Init(), EFI_SUCCESS);
    uint64_t Start = Fw().clock().Now();
    EXPECT_EQ(gKovoPppoe.Discovery(&gKovoPppoe, Service), EFI_UNSUPPORTED);
    double Seconds = (double)(Fw().clock().Now() - Start) / 1e7;
    EXPECT_GE(Seconds, 2.5);
    EXPECT_LE(Seconds, 3.2);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Padis(), 6u) << "one PADI and five repeats";
    EXPECT_EQ(Peer->Count(IsDiscovery(kPppoePadr)), 0u);
    EXPECT_NE(Log().find("PADI retries exceeded"), std::string::npos);
    PppoeSessionFree();
    Peer.reset();
  }
}

TEST_F(PppoeTest, APadsThatRefusesTheSessionEndsDiscovery) {
  struct Case {
    const char *Name;
    std::function<Frame(PppoePeer &, const Frame &Padr)> Tags;
    uint16_t SessionId;
    bool Padt;
  } const Cases[] = {
      {"another service name",
       [](PppoePeer &, const Frame &Padr) {
         Frame Tags, Uniq;
         PppoePeer::AddTag(Tags, 0x0101, Bytes("OTHER"));
         PppoePeer::FindTag(Padr, 0x0103, &Uniq);
         PppoePeer::AddTag(Tags, 0x0103, Uniq);
         return Tags;
       },
       0x0033, true},
      {"Service-Name-Error with session id 0",
       [](PppoePeer &, const Frame &Padr) {
         Frame Tags, Uniq;
         PppoePeer::AddTag(Tags, 0x0101, Bytes("BIOS"));
         PppoePeer::FindTag(Padr, 0x0103, &Uniq);
         PppoePeer::AddTag(Tags, 0x0103, Uniq);
         PppoePeer::AddTag(Tags, 0x0201, Bytes("no such service"));
         return Tags;
       },
       0, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The program asks for "BIOS" here.
    static uint8_t kBios[] = {'B', 'I', 'O', 'S'};
    Login.ServiceName = kBios;
    Login.ServiceNameLength = 4;
    StartPeer({}, [&C](PppoePeer &Peer, const Frame &In) {
      if (!PppoePeer::IsDiscovery(In, kPppoePadr)) return false;
      Peer.Send(Peer.DiscoveryFrame(kPppoePads, C.SessionId, C.Tags(Peer, In)));
      return true;
    });
    EXPECT_EQ(InitAndDiscover(), EFI_UNSUPPORTED);
    EXPECT_EQ(Service->PPPOEState, PPPOE_IDLE);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Peer->Count(IsDiscovery(kPppoePadt)), C.Padt ? 1u : 0u);
    PppoeSessionFree();
    Peer.reset();
    SetLogin("user", "secret");
  }
}

// ---- Session-stage frames --------------------------------------------------------------

class PppoeSessionTest : public PppoeTest {
 protected:
  // Discovery with a peer that leaves PPP to the test.
  void Discover(PppoePeer::Hook Hook = nullptr) {
    PppoePeerOptions Options;
    Options.AnswerPpp = false;
    StartPeer(Options, Hook);
    ASSERT_EQ(InitAndDiscover(), EFI_SUCCESS);
    Seen = Peer->Received().size();
  }
  // Sends a PPP packet of the peer and drives the client until its answer
  // of Protocol comes (false: none within a second of platform time).
  // Configure-Requests of the client count as answers only with Request
  // (its restart timer repeats them on its own).
  bool Exchange(uint16_t Protocol, uint8_t Code, uint8_t Id, const Frame &Data, uint16_t AnswerProtocol,
                Frame *Answer, bool Request = false) {
    Peer->Send(Peer->SessionFrame(Protocol, Code, Id, Data));
    auto Of = IsPpp(AnswerProtocol);
    return NextFrame(&Seen, [&](const Frame &F) { return Of(F) && (Request || F[22] != PPP_CONFIGURE_REQUEST); },
                     Answer);
  }
  // Feeds a frame straight to the client's session handler.
  void Feed(const Frame &F) { PppoeSessionHandler(Service, F.data(), F.size()); }
  // Opens LCP: the peer's request (Options) and its Ack of the client's.
  void OpenLcp(const Frame &Options = {1, 4, 0x05, 0xD4, 5, 6, 0x11, 0x22, 0x33, 0x44}) {
    Frame Answer;
    ASSERT_TRUE(Exchange(kPppLcp, PPP_CONFIGURE_REQUEST, 0x51, Options, kPppLcp, &Answer));
    ASSERT_EQ(Answer[22], PPP_CONFIGURE_ACK);
    ASSERT_EQ(CheckPppOutput(Service->Ppp, TRUE), EFI_SUCCESS);
    ASSERT_TRUE(NextFrame(&Seen, IsPpp(kPppLcp, PPP_CONFIGURE_REQUEST), &Answer));
    Peer->Send(Peer->SessionFrame(kPppLcp, PPP_CONFIGURE_ACK, Answer[23], PppoePeer::PppData(Answer)));
    ASSERT_TRUE(Drive([&] { return Lcp()->LCPCurrentState == PPP_OPENED; }));
  }
  size_t Seen = 0;
};

TEST_F(PppoeSessionTest, FramesNotOfTheSessionAreDroppedAndCounted) {
  Discover();
  Frame Good = Peer->SessionFrame(kPppLcp, PPP_DISCARD_REQUEST, 1, {0, 0, 0, 0});
  struct Case {
    const char *Name;
    std::function<void(Frame &)> Spoil;
  } const Cases[] = {
      {"shorter than a header", [](Frame &F) { F.resize(19); }},
      {"version 2", [](Frame &F) { F[14] = 0x21; }},
      {"payload past the frame", [](Frame &F) { F[18] = 0x05; }},
      {"code not 0", [](Frame &F) { F[15] = 0x65; }},
      {"another session", [](Frame &F) { F[17] ^= 1; }},
      {"another source", [](Frame &F) { F[11] ^= 1; }},
      {"not for this machine", [](Frame &F) { F[5] ^= 1; }},
      {"PPP length past the payload", [](Frame &F) { F[25] = 0x40; }},
      {"PPP length under 4", [](Frame &F) { F[25] = 0x03; }},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Frame F = Good;
    C.Spoil(F);
    UINT32 Dropped = Service->DroppedFrames;
    UINT16 Discarded = Lcp()->DiscardCounter;
    Feed(F);
    EXPECT_EQ(Service->DroppedFrames + Lcp()->DiscardCounter, Dropped + Discarded + 1u);
  }
  UINT16 Discarded = Lcp()->DiscardCounter;
  Feed(Good);
  EXPECT_EQ(Lcp()->DiscardCounter, Discarded + 1) << "a Discard-Request is counted as such";
  EXPECT_EQ(Service->SessionFrames, 3u);
}

TEST_F(PppoeSessionTest, ThePeersLcpRequestIsAckedNakedOrRejectedOptionByOption) {
  Discover();
  uint32_t Magic = OurMagic();
  Frame OwnMagic = {5, 6, (uint8_t)(Magic >> 24), (uint8_t)(Magic >> 16), (uint8_t)(Magic >> 8), (uint8_t)Magic};
  struct Case {
    const char *Name;
    Frame Options;
    uint8_t Code;          // of the answer
    Frame Answer;          // its options (empty: the request's own)
    uint8_t AuthMethod;
  } const Cases[] = {
      {"MRU and another magic", {1, 4, 0x05, 0xD4, 5, 6, 1, 2, 3, 4}, PPP_CONFIGURE_ACK, {}, PPP_AUTH_NONE},
      {"CHAP with MD5", {3, 5, 0xC2, 0x23, 5}, PPP_CONFIGURE_ACK, {}, PPP_AUTH_CHAP},
      {"PAP", {3, 4, 0xC0, 0x23}, PPP_CONFIGURE_ACK, {}, PPP_AUTH_PAP},
      {"EAP", {3, 4, 0xC2, 0x27}, PPP_CONFIGURE_NAK, {3, 4, 0xC0, 0x23}, PPP_AUTH_NONE},
      {"CHAP with another algorithm", {3, 5, 0xC2, 0x23, 0x81}, PPP_CONFIGURE_NAK, {3, 5, 0xC2, 0x23, 5}, PPP_AUTH_NONE},
      {"unknown option 13 and EAP: only the Nak", {13, 3, 0, 3, 4, 0xC2, 0x27}, PPP_CONFIGURE_NAK, {3, 4, 0xC0, 0x23},
       PPP_AUTH_NONE},
      {"unknown option 13", {13, 3, 0, 1, 4, 0x05, 0xD4}, PPP_CONFIGURE_REJECT, {13, 3, 0}, PPP_AUTH_NONE},
      {"quality protocol", {4, 4, 0xC0, 0x25}, PPP_CONFIGURE_REJECT, {4, 4, 0xC0, 0x25}, PPP_AUTH_NONE},
      {"MRU of the wrong length", {1, 3, 5}, PPP_CONFIGURE_REJECT, {1, 3, 5}, PPP_AUTH_NONE},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Lcp()->LCPCurrentState = PPP_REQ_SENT;
    PppAuthMethod = PPP_AUTH_NONE;
    Frame Answer;
    ASSERT_TRUE(Exchange(kPppLcp, PPP_CONFIGURE_REQUEST, 0x61, C.Options, kPppLcp, &Answer));
    EXPECT_EQ(Answer[22], C.Code);
    EXPECT_EQ(Answer[23], 0x61);
    EXPECT_EQ(PppoePeer::PppData(Answer), C.Answer.empty() ? C.Options : C.Answer);
    EXPECT_EQ(PppAuthMethod, C.AuthMethod);
    EXPECT_EQ(Lcp()->LCPCurrentState, C.Code == PPP_CONFIGURE_ACK ? PPP_ACK_SENT : PPP_REQ_SENT);
  }
  // The program's own magic back: a loop, or a peer that copies it; the
  // Nak suggests another value and the program changes its own.
  Lcp()->LCPCurrentState = PPP_REQ_SENT;
  Frame Answer;
  ASSERT_TRUE(Exchange(kPppLcp, PPP_CONFIGURE_REQUEST, 0x62, OwnMagic, kPppLcp, &Answer));
  EXPECT_EQ(Answer[22], PPP_CONFIGURE_NAK);
  Frame Nak = PppoePeer::PppData(Answer);
  ASSERT_EQ(Nak.size(), 6u);
  EXPECT_NE(Nak, OwnMagic);
  EXPECT_NE(OurMagic(), Magic);
  // Malformed options are dropped without an answer.
  for (const Frame &Bad : {Frame{1, 0, 5, 0xD4}, Frame{1, 4, 5, 0xD4, 5, 9, 1, 2}, Frame{13}}) {
    UINT16 Discarded = Lcp()->DiscardCounter;
    EXPECT_FALSE(Exchange(kPppLcp, PPP_CONFIGURE_REQUEST, 0x63, Bad, kPppLcp, &Answer));
    EXPECT_EQ(Lcp()->DiscardCounter, Discarded + 1);
  }
}

TEST_F(PppoeSessionTest, LcpOpensInBothOrdersAndItsRepliesCarryThePacketAndTheMagic) {
  // Ack of the program's request first, then the peer's request.
  Discover();
  Frame Request;
  ASSERT_EQ(CheckPppOutput(Service->Ppp, TRUE), EFI_SUCCESS);
  ASSERT_TRUE(NextFrame(&Seen, IsPpp(kPppLcp, PPP_CONFIGURE_REQUEST), &Request));
  uint32_t Magic = OurMagic();
  Frame Default = {1, 4, 0x05, 0xD4, 5, 6, (uint8_t)(Magic >> 24), (uint8_t)(Magic >> 16), (uint8_t)(Magic >> 8),
                   (uint8_t)Magic};
  EXPECT_EQ(PppoePeer::PppData(Request), Default) << "MRU 1492 and the negotiation's magic, 14 bytes";
  Peer->Send(Peer->SessionFrame(kPppLcp, PPP_CONFIGURE_ACK, Request[23], PppoePeer::PppData(Request)));
  ASSERT_TRUE(Drive([&] { return Lcp()->LCPCurrentState == PPP_ACK_RCVD; }));
  Frame Answer;
  ASSERT_TRUE(Exchange(kPppLcp, PPP_CONFIGURE_REQUEST, 0x70, {1, 4, 0x05, 0xD4}, kPppLcp, &Answer));
  EXPECT_EQ(Lcp()->LCPCurrentState, PPP_OPENED);

  // Opened: an Echo-Request gets the negotiated magic; code 12 a
  // Code-Reject with the whole packet; protocol 0x80FD a Protocol-Reject.
  ASSERT_TRUE(Exchange(kPppLcp, PPP_ECHO_REQUEST, 0x71, {9, 9, 9, 9, 'h', 'i'}, kPppLcp, &Answer));
  EXPECT_EQ(Answer[22], PPP_ECHO_REPLY);
  EXPECT_EQ(Answer[23], 0x71);
  EXPECT_EQ(PppoePeer::PppData(Answer), (Frame{(uint8_t)(Magic >> 24), (uint8_t)(Magic >> 16), (uint8_t)(Magic >> 8),
                                               (uint8_t)Magic, 'h', 'i'}));
  ASSERT_TRUE(Exchange(kPppLcp, 12, 0x72, {1, 2, 3}, kPppLcp, &Answer));
  EXPECT_EQ(Answer[22], PPP_CODE_REJECT);
  EXPECT_EQ(PppoePeer::PppData(Answer), (Frame{12, 0x72, 0, 7, 1, 2, 3}));
  ASSERT_TRUE(Exchange(0x80FD, 1, 0x73, {0xAB}, kPppLcp, &Answer));
  EXPECT_EQ(Answer[22], PPP_PROTOCOL_REJECT);
  EXPECT_EQ(PppoePeer::PppData(Answer), (Frame{0x80, 0xFD, 1, 0x73, 0, 5, 0xAB}));
  EXPECT_EQ(Lcp()->LCPCurrentState, PPP_OPENED);

  // The peer's request first, then the Ack, on a renegotiation.
  ASSERT_TRUE(Exchange(kPppLcp, PPP_CONFIGURE_REQUEST, 0x74, {1, 4, 0x05, 0xD4}, kPppLcp, &Answer, true));
  ASSERT_EQ(Answer[22], PPP_CONFIGURE_REQUEST) << "Opened: the program's request goes first";
  Frame Ours = Answer;
  ASSERT_TRUE(NextFrame(&Seen, IsPpp(kPppLcp, PPP_CONFIGURE_ACK), &Answer));
  EXPECT_EQ(Lcp()->LCPCurrentState, PPP_ACK_SENT);
  Peer->Send(Peer->SessionFrame(kPppLcp, PPP_CONFIGURE_ACK, Ours[23], PppoePeer::PppData(Ours)));
  ASSERT_TRUE(Drive([&] { return Lcp()->LCPCurrentState == PPP_OPENED; }));
}

TEST_F(PppoeSessionTest, ANakOrRejectOfTheProgramsRequestChangesTheNextOne) {
  Discover();
  Frame Request;
  ASSERT_EQ(CheckPppOutput(Service->Ppp, TRUE), EFI_SUCCESS);
  ASSERT_TRUE(NextFrame(&Seen, IsPpp(kPppLcp, PPP_CONFIGURE_REQUEST), &Request));
  // A Nak of the MRU: the suggested value; a stale Nak (another id) is
  // not taken.
  Frame Next;
  Peer->Send(Peer->SessionFrame(kPppLcp, PPP_CONFIGURE_NAK, (uint8_t)(Request[23] + 9), {1, 4, 0x05, 0x78}));
  ASSERT_TRUE(Exchange(kPppLcp, PPP_CONFIGURE_NAK, Request[23], {1, 4, 0x05, 0x78}, kPppLcp, &Next, true));
  ASSERT_EQ(Next[22], PPP_CONFIGURE_REQUEST);
  Frame Options = PppoePeer::PppData(Next);
  ASSERT_EQ(Options.size(), 10u);
  EXPECT_EQ(Frame(Options.begin(), Options.begin() + 4), (Frame{1, 4, 0x05, 0x78}));
  // A Reject of the magic: left out.
  ASSERT_TRUE(Exchange(kPppLcp, PPP_CONFIGURE_REJECT, Next[23], Frame(Options.begin() + 4, Options.end()), kPppLcp,
                       &Next, true));
  EXPECT_EQ(PppoePeer::PppData(Next), (Frame{1, 4, 0x05, 0x78}));
  EXPECT_EQ(Next[25], 8);
  Peer->Send(Peer->SessionFrame(kPppLcp, PPP_CONFIGURE_ACK, Next[23], PppoePeer::PppData(Next)));
  ASSERT_TRUE(Drive([&] { return Lcp()->LCPCurrentState == PPP_ACK_RCVD; }));
}

TEST_F(PppoeSessionTest, AuthenticationPacketsOutsideLcpOpenedOrFromTheServerSideAreNotAnswered) {
  Discover();
  // CHAP before LCP is open: dropped.
  Frame Answer;
  EXPECT_FALSE(Exchange(kPppChap, 1, 7, {8, 1, 2, 3, 4, 5, 6, 7, 8}, kPppChap, &Answer));
  Peer->Send(Peer->SessionFrame(kPppChap, 3, 7, {}));
  OpenLcp();
  EXPECT_EQ(Ipcp()->IPCPCurrentState, PPP_INITIAL) << "the early Success was dropped";
  // A peer's Authenticate-Request: the client does not authenticate peers.
  EXPECT_FALSE(Exchange(kPppPap, 1, 3, {4, 'e', 'v', 'i', 'l', 1, 'x'}, kPppPap, &Answer));
  // A Challenge whose Value-Size runs past the packet: no response.
  EXPECT_FALSE(Exchange(kPppChap, 1, 7, {255, 1, 2, 3, 4, 5, 6, 7, 8}, kPppChap, &Answer));
  // Identifier 7 and an 8-byte value: MD5(07, password, value).
  Frame Value = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18};
  Frame Challenge = {8};
  Challenge.insert(Challenge.end(), Value.begin(), Value.end());
  Challenge.insert(Challenge.end(), {'a', 'c'});
  ASSERT_TRUE(Exchange(kPppChap, 1, 7, Challenge, kPppChap, &Answer));
  Frame Input = {7};
  Input.insert(Input.end(), {'s', 'e', 'c', 'r', 'e', 't'});
  Input.insert(Input.end(), Value.begin(), Value.end());
  Frame Want = {16};
  Frame Digest = OpensslMd5(Input);
  Want.insert(Want.end(), Digest.begin(), Digest.end());
  Want.insert(Want.end(), {'u', 's', 'e', 'r'});
  EXPECT_EQ(Answer[22], 2);
  EXPECT_EQ(Answer[23], 7);
  EXPECT_EQ(NetGet16(&Answer[24]), 21 + 4);
  EXPECT_EQ(PppoePeer::PppData(Answer), Want);
}

TEST_F(PppoeSessionTest, IpcpChecksThePeersRequestAndTakesItsNakAndReject) {
  Discover();
  // Before authentication is over IPCP drops everything.
  Frame Answer;
  EXPECT_FALSE(Exchange(kPppIpcp, PPP_CONFIGURE_REQUEST, 1, {3, 6, 198, 51, 100, 1}, kPppIpcp, &Answer));
  OpenLcp();
  Ipcp()->IPCPCurrentState = PPP_REQ_SENT;
  struct Case {
    const char *Name;
    Frame Options;
    uint8_t Code;
    Frame Answer;
  } const Cases[] = {
      {"only the address", {3, 6, 198, 51, 100, 1}, PPP_CONFIGURE_ACK, {3, 6, 198, 51, 100, 1}},
      {"primary DNS 0.0.0.0", {3, 6, 198, 51, 100, 1, 0x81, 6, 0, 0, 0, 0}, PPP_CONFIGURE_REJECT,
       {0x81, 6, 0, 0, 0, 0}},
      {"IP-Compression", {2, 6, 0, 0x2D, 0x0F, 1}, PPP_CONFIGURE_REJECT, {2, 6, 0, 0x2D, 0x0F, 1}},
      {"an address of 5 bytes", {3, 5, 198, 51, 100}, PPP_CONFIGURE_REJECT, {3, 5, 198, 51, 100}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Ipcp()->IPCPCurrentState = PPP_REQ_SENT;
    ASSERT_TRUE(Exchange(kPppIpcp, PPP_CONFIGURE_REQUEST, 0x21, C.Options, kPppIpcp, &Answer));
    EXPECT_EQ(Answer[22], C.Code);
    EXPECT_EQ(PppoePeer::PppData(Answer), C.Answer);
  }
  EXPECT_EQ(Frame(Ipcp()->PeerAddress, Ipcp()->PeerAddress + 4), (Frame{198, 51, 100, 1}));

  // The program's request: 0.0.0.0 and both DNS options; the Nak's values
  // go into the next one; a Reject of the secondary DNS leaves it out.
  Service->Ppp->Phase = PPP_PHASE_IPCP;
  Lcp()->RequestLength = IpcpRequestLength(Ipcp());
  Ipcp()->IPCPCurrentState = PPP_ACK_SENT;
  ASSERT_EQ(CheckPppOutput(Service->Ppp, TRUE), EFI_SUCCESS);
  ASSERT_TRUE(NextFrame(&Seen, IsPpp(kPppIpcp, PPP_CONFIGURE_REQUEST), &Answer));
  EXPECT_EQ(PppoePeer::PppData(Answer), (Frame{3, 6, 0, 0, 0, 0, 0x81, 6, 0, 0, 0, 0, 0x83, 6, 0, 0, 0, 0}));
  ASSERT_TRUE(Exchange(kPppIpcp, PPP_CONFIGURE_NAK, Answer[23], {3, 6, 198, 51, 100, 55, 0x81, 6, 198, 51, 100, 2},
                       kPppIpcp, &Answer, true));
  EXPECT_EQ(PppoePeer::PppData(Answer),
            (Frame{3, 6, 198, 51, 100, 55, 0x81, 6, 198, 51, 100, 2, 0x83, 6, 0, 0, 0, 0}));
  ASSERT_TRUE(Exchange(kPppIpcp, PPP_CONFIGURE_REJECT, Answer[23], {0x83, 6, 0, 0, 0, 0}, kPppIpcp, &Answer, true));
  EXPECT_EQ(PppoePeer::PppData(Answer), (Frame{3, 6, 198, 51, 100, 55, 0x81, 6, 198, 51, 100, 2}));
  EXPECT_EQ(Ipcp()->AskSecondaryDns, 0);
  Peer->Send(Peer->SessionFrame(kPppIpcp, PPP_CONFIGURE_ACK, Answer[23], PppoePeer::PppData(Answer)));
  ASSERT_TRUE(Drive([&] { return Ipcp()->IPCPCurrentState == PPP_OPENED; }));

  // A Reject of the address cannot be lived with: LCP and IPCP stop, and
  // the timer makes that the IPCP failure.
  Ipcp()->IPCPCurrentState = PPP_REQ_SENT;
  ASSERT_EQ(NCP_IP_Send_Config_Req(Service->Ppp, Ipcp()), EFI_SUCCESS);
  ASSERT_TRUE(NextFrame(&Seen, IsPpp(kPppIpcp, PPP_CONFIGURE_REQUEST), &Answer));
  Peer->Send(Peer->SessionFrame(kPppIpcp, PPP_CONFIGURE_REJECT, Answer[23], {3, 6, 198, 51, 100, 55}));
  ASSERT_TRUE(Drive([&] { return Service->FailureCode == PPPOE_FAIL_IPCP; }));
  EXPECT_EQ(Ipcp()->IPCPCurrentState, PPP_STOPPED);
  EXPECT_EQ(Lcp()->LCPCurrentState, PPP_STOPPED);
}

TEST_F(PppoeSessionTest, MutatedFramesOfEveryKindAreReadWithinTheirBytes) {
  Discover();
  OpenLcp();
  Ipcp()->IPCPCurrentState = PPP_REQ_SENT;
  Ipcp()->Started = TRUE;
  Frame Tags;
  PppoePeer::AddTag(Tags, 0x0101, {});
  PppoePeer::AddTag(Tags, 0x0102, Bytes("ac"));
  PppoePeer::AddTag(Tags, 0x0103, {1, 0, 0, 0});
  PppoePeer::AddTag(Tags, 0x0104, Bytes("cookie"));
  const Frame Seeds[] = {
      Peer->DiscoveryFrame(kPppoePado, 0, Tags),
      Peer->DiscoveryFrame(kPppoePads, 0x2A01, Tags),
      Peer->SessionFrame(kPppLcp, PPP_CONFIGURE_REQUEST, 1, {1, 4, 5, 0xD4, 3, 5, 0xC2, 0x23, 5, 5, 6, 1, 2, 3, 4}),
      Peer->SessionFrame(kPppLcp, PPP_CONFIGURE_NAK, Lcp()->RequestIdentifier, {1, 4, 5, 0x78, 5, 6, 1, 2, 3, 4}),
      Peer->SessionFrame(kPppLcp, PPP_ECHO_REQUEST, 2, {1, 2, 3, 4, 5}),
      Peer->SessionFrame(kPppChap, 1, 3, {8, 1, 2, 3, 4, 5, 6, 7, 8, 'a', 'c'}),
      Peer->SessionFrame(kPppPap, 2, 4, {2, 'o', 'k'}),
      Peer->SessionFrame(kPppIpcp, PPP_CONFIGURE_REQUEST, 5, {3, 6, 1, 2, 3, 4, 0x81, 6, 0, 0, 0, 0}),
      Peer->SessionFrame(kPppIpcp, PPP_CONFIGURE_NAK, Ipcp()->RequestIdentifier, {3, 6, 1, 2, 3, 4}),
      Peer->SessionFrame(kPppIpcp, PPP_CONFIGURE_REJECT, Ipcp()->RequestIdentifier, {0x83, 6, 0, 0, 0, 0}),
  };
  // Flipped bytes past the addresses, cut frames and lying lengths: ASan
  // and UBSan judge every read.
  uint32_t Random = 0x2545F491;
  auto Next = [&Random] { return Random = Random * 1103515245u + 12345u; };
  for (int Round = 0; Round < 400; Round++) {
    for (const Frame &Seed : Seeds) {
      Frame F = Seed;
      for (int Flips = 1 + (int)(Next() >> 28) % 4; Flips > 0; Flips--) {
        F[14 + (Next() >> 8) % (F.size() - 14)] = (uint8_t)(Next() >> 16);
      }
      if ((Next() >> 20) % 4 == 0) F.resize(14 + (Next() >> 8) % (F.size() - 13));
      // The states the handlers act in, again and again.
      Service->PPPOEState = (F[12] << 8 | F[13]) == 0x8863 && F[15] == kPppoePado ? PPPOE_PADI_SENT
                            : F[15] == kPppoePads                                   ? PPPOE_PADR_SENT
                                                                                    : PPPOE_SESSION_STAGE;
      (F[13] == 0x63 ? PppoeDiscoveryHandler : PppoeSessionHandler)(Service, F.data(), F.size());
    }
  }
  Service->PPPOEState = PPPOE_SESSION_STAGE;
  EXPECT_GT(Service->DroppedFrames + Lcp()->DiscardCounter, 0u);
}

// ---- Whole sessions -----------------------------------------------------------------------

class PppoeWholeSessionTest : public PppoeTest {
 protected:
  void SetUp() override {
    PppoeTest::SetUp();
    SetLogin("alice-login", "Pw-s3cret!");
  }
  // No byte of the login name or password in the debug output, as text or
  // as the hex of a dump.
  void ExpectNoSecretsInTheLog() {
    std::string Text = Log();
    for (const std::string Secret : {"alice-login", "Pw-s3cret!"}) {
      EXPECT_EQ(Text.find(Secret), std::string::npos) << Secret;
      std::string HexDump;
      for (unsigned char Byte : Secret.substr(0, 4)) {
        char Two[4];
        std::snprintf(Two, sizeof Two, "%02X ", Byte);
        HexDump += Two;
      }
      EXPECT_EQ(Text.find(HexDump), std::string::npos) << "hex of " << Secret;
    }
  }
};

TEST_F(PppoeWholeSessionTest, PapChapAndNoAuthenticationBringTheSessionUp) {
  for (Auth Method : {Auth::Pap, Auth::Chap, Auth::None}) {
    SCOPED_TRACE(Method == Auth::Pap ? "PAP" : Method == Auth::Chap ? "CHAP" : "none");
    PppoePeerOptions Options;
    Options.Authentication = Method;
    StartPeer(Options);
    ASSERT_EQ(InitAndDiscover(), EFI_SUCCESS);
    EXPECT_EQ(RunSession(), EFI_SUCCESS);
    EXPECT_EQ(Frame(Local.Addr, Local.Addr + 4), (Frame{198, 51, 100, 55}));
    EXPECT_EQ(Frame(Dns.Addr, Dns.Addr + 4), (Frame{198, 51, 100, 1}));
    EXPECT_EQ(Peer->GoodAuthentications(), Method == Auth::None ? 0 : 1);
    EXPECT_TRUE(Drive([&] { return Peer->IpcpOpen(); }, 50));
    if (Method == Auth::Pap) {
      // The Authenticate-Request: name length, name, password length,
      // password; length name + password + 6.
      Frame Pap;
      ASSERT_TRUE(Peer->WaitFor(IsPpp(kPppPap, 1), 10, &Pap));
      Frame Want = {11};
      Want.insert(Want.end(), {'a', 'l', 'i', 'c', 'e', '-', 'l', 'o', 'g', 'i', 'n', 10});
      Want.insert(Want.end(), {'P', 'w', '-', 's', '3', 'c', 'r', 'e', 't', '!'});
      EXPECT_EQ(PppoePeer::PppData(Pap), Want);
      EXPECT_EQ(NetGet16(&Pap[24]), 11 + 10 + 6);
    }
    // KovoPppoeData, byte for byte.
    KOVO_PPPOE_DATA *Data = nullptr;
    ASSERT_EQ(gBS->LocateProtocol(&gKovoPppoeDataProtocolGuid, nullptr, (VOID **)&Data), EFI_SUCCESS);
    Frame Want = {1};
    Want.insert(Want.end(), Nic->Mac().begin(), Nic->Mac().end());
    Want.insert(Want.end(), Peer->Mac(), Peer->Mac() + 6);
    Want.insert(Want.end(), {0, 0x64, 0x88, 0x11, 0, 0x2A, 0x01, 0x21, 0x00});
    EXPECT_EQ(Frame((uint8_t *)Data, (uint8_t *)Data + sizeof *Data), Want);
    VOID *OnImage = nullptr;
    EXPECT_EQ(gBS->HandleProtocol(gImageHandle, &gKovoPppoeDataProtocolGuid, &OnImage), EFI_SUCCESS);
    EXPECT_EQ(OnImage, Data);
    // The copies of the secrets are gone.
    auto *Chap = (CHAP_SERVICE *)PppProtocolData(Service->Ppp, PPP_PROTOCOL_CHAP);
    auto *Pap = (PAP_SERVICE *)PppProtocolData(Service->Ppp, PPP_PROTOCOL_PAP);
    EXPECT_EQ(Frame(Chap->Password, Chap->Password + sizeof Chap->Password), Frame(sizeof Chap->Password, 0));
    EXPECT_EQ(Frame(Pap->Password, Pap->Password + sizeof Pap->Password), Frame(sizeof Pap->Password, 0));

    // Stop: one PADT, the record inactive, no timer or receive left.
    EFI_EVENT Timer = Service->Timer;
    EXPECT_EQ(gKovoPppoe.PPPOE_Stop(&gKovoPppoe, Service), EFI_SUCCESS);
    Frame Padt;
    ASSERT_TRUE(Peer->WaitFor(IsDiscovery(kPppoePadt), 200, &Padt));
    EXPECT_EQ(NetGet16(&Padt[16]), 0x2A01);
    Drive([] { return false; }, 20);
    EXPECT_EQ(Peer->Count(IsDiscovery(kPppoePadt)), 1u);
    EXPECT_EQ(Data->Active, 0);
    EXPECT_FALSE(Fw().events().IsValid(Timer));
    EXPECT_EQ(Service->Receive, nullptr);
    EXPECT_EQ(RunSession(), EFI_NOT_READY);
    ExpectNoSecretsInTheLog();
    PppoeSessionFree();
    Peer.reset();
  }
}

TEST_F(PppoeWholeSessionTest, ARefusedLoginOrASilentPeerFailsTheSession) {
  struct Case {
    const char *Name;
    std::function<void(PppoePeerOptions &)> Set;
    EFI_STATUS Status;
    double MinSeconds;
  } const Cases[] = {
      {"PAP Authenticate-Nak", [](PppoePeerOptions &O) { O.Password = "other"; }, EFI_INVALID_PARAMETER, 0},
      {"CHAP Failure",
       [](PppoePeerOptions &O) {
         O.Authentication = Auth::Chap;
         O.Password = "other";
       },
       EFI_INVALID_PARAMETER, 0},
      {"silent after the PADS", [](PppoePeerOptions &O) { O.AnswerPpp = false; }, EFI_UNSUPPORTED, 29.9},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    PppoePeerOptions Options;
    C.Set(Options);
    StartPeer(Options);
    ASSERT_EQ(InitAndDiscover(), EFI_SUCCESS);
    uint64_t Start = Fw().clock().Now();
    EXPECT_EQ(RunSession(), C.Status);
    double Seconds = (double)(Fw().clock().Now() - Start) / 1e7;
    EXPECT_GE(Seconds, C.MinSeconds);
    EXPECT_LE(Seconds, 30.5);
    if (!Options.AnswerPpp) {
      EXPECT_GE(Peer->Count(IsPpp(kPppLcp, PPP_CONFIGURE_REQUEST)), 9u) << "repeated every 3 s";
    }
    EXPECT_EQ(gKovoPppoe.PPPOE_Stop(&gKovoPppoe, Service), EFI_SUCCESS);
    ExpectNoSecretsInTheLog();
    PppoeSessionFree();
    Peer.reset();
  }
}

TEST_F(PppoeWholeSessionTest, APeerThatRejectsTheSecondaryDnsStillOpensIpcp) {
  PppoePeerOptions Options;
  Options.RejectSecondaryDns = true;
  StartPeer(Options);
  ASSERT_EQ(InitAndDiscover(), EFI_SUCCESS);
  EXPECT_EQ(RunSession(), EFI_SUCCESS);
  EXPECT_EQ(Frame(Local.Addr, Local.Addr + 4), (Frame{198, 51, 100, 55}));
  Frame Last;
  for (const Frame &F : Peer->Received()) {
    if (IsPpp(kPppIpcp, PPP_CONFIGURE_REQUEST)(F)) Last = F;
  }
  EXPECT_EQ(NetGet16(&Last[24]), 16) << "the last request without the secondary DNS";
}

TEST_F(PppoeWholeSessionTest, MalformedPacketsOfThePeerAreDroppedAndTheSessionStillComesUp) {
  // Before its good answers the peer sends an LCP request with an option
  // of length 0, one whose option runs past the packet, and an IPCP Nak
  // with an address of 5 bytes.
  bool Sent = false;
  StartPeer({}, [&Sent](PppoePeer &Peer, const Frame &In) {
    if (!Sent && PppoePeer::IsPpp(In, kPppLcp, PPP_CONFIGURE_REQUEST)) {
      Sent = true;
      Peer.Send(Peer.SessionFrame(kPppLcp, PPP_CONFIGURE_REQUEST, 0x31, {1, 0, 5, 0xD4}));
      Peer.Send(Peer.SessionFrame(kPppLcp, PPP_CONFIGURE_REQUEST, 0x32, {1, 4, 5, 0xD4, 3, 40, 0xC0, 0x23}));
    }
    if (PppoePeer::IsPpp(In, kPppIpcp, PPP_CONFIGURE_REQUEST) && In[31] == 0) {
      Peer.Send(Peer.SessionFrame(kPppIpcp, PPP_CONFIGURE_NAK, In[23], {3, 5, 198, 51, 100}));
    }
    return false;
  });
  ASSERT_EQ(InitAndDiscover(), EFI_SUCCESS);
  EXPECT_EQ(RunSession(), EFI_SUCCESS);
  EXPECT_EQ(Frame(Local.Addr, Local.Addr + 4), (Frame{198, 51, 100, 55}));
  EXPECT_GE(Lcp()->DiscardCounter, 3);
}

TEST_F(PppoeWholeSessionTest, APadtOfTheConcentratorEndsTheSessionAndItsPublication) {
  StartPeer();
  ASSERT_EQ(InitAndDiscover(), EFI_SUCCESS);
  ASSERT_EQ(RunSession(), EFI_SUCCESS);
  KOVO_PPPOE_DATA *Data = nullptr;
  ASSERT_EQ(gBS->LocateProtocol(&gKovoPppoeDataProtocolGuid, nullptr, (VOID **)&Data), EFI_SUCCESS);
  // From another machine: ignored.
  Frame Padt = Peer->DiscoveryFrame(kPppoePadt, 0x2A01, {});
  Frame Spoofed = Padt;
  Spoofed[11] ^= 0x01;
  Peer->Send(Spoofed);
  Drive([] { return false; }, 30);
  EXPECT_EQ(Service->PPPOEState, PPPOE_SESSION_STAGE);
  EXPECT_EQ(Data->Active, 1);
  Peer->Send(Padt);
  ASSERT_TRUE(Drive([&] { return Service->PPPOEState == PPPOE_PADT_RECEIVED; }));
  EXPECT_EQ(Service->FailureCode, PPPOE_FAIL_DISCOVERY);
  EXPECT_EQ(Data->Active, 0);
}

TEST_F(PppoeTest, BadArgumentsAndSessionBeforeDiscovery) {
  EXPECT_EQ(gKovoPppoe.PPPOEInit(&gKovoPppoe, nullptr, &Service, &Login), EFI_ABORTED);
  SetLogin(std::string(33, 'n'), "pw");
  EXPECT_EQ(Init(), EFI_INVALID_PARAMETER);
  SetLogin("user", std::string(40, 'p'));
  EXPECT_EQ(Init(), EFI_INVALID_PARAMETER);
  SetLogin(std::string(32, 'n'), std::string(32, 'p'));
  ASSERT_EQ(Init(), EFI_SUCCESS);
  EXPECT_EQ(RunSession(), EFI_NOT_READY);
  EXPECT_EQ(Nic->LiveChildren(), 2u) << "a managed-network and an IPv4 child";
  PppoeSessionFree();
  EXPECT_EQ(Nic->LiveChildren(), 0u);
}

// ---- pppoe-server ----------------------------------------------------------------------------

class PppoeServerTest : public PppoeTest {
 protected:
  testing_support::TestNetOptions NetOptions() override {
    testing_support::TestNetOptions Options;
    Options.PppoeServer = true;
    return Options;
  }
};

TEST_F(PppoeServerTest, DiscoveryReachesTheSessionStageOfARealConcentrator) {
  struct Case {
    const char *Name;
    std::string Service;
  } const Cases[] = {{"its service BIOS", "BIOS"}, {"any service", ""}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    SetLogin("user", "secret");
    if (!C.Service.empty()) {
      Login.ServiceName = (UINT8 *)C.Service.data();
      Login.ServiceNameLength = (UINT32)C.Service.size();
    }
    ASSERT_EQ(InitAndDiscover(), EFI_SUCCESS);
    EXPECT_EQ(Service->PPPOEState, PPPOE_SESSION_STAGE);
    EXPECT_NE(NetGet16(Service->PPPOEAddress->SessionId), 0);
    EXPECT_EQ(std::string((char *)Login.ACName, Login.ACNameLength), "gsnet-ac");
    EXPECT_EQ(gKovoPppoe.PPPOE_Stop(&gKovoPppoe, Service), EFI_SUCCESS);
    PppoeSessionFree();
  }
}

}  // namespace
}  // namespace update_tests
