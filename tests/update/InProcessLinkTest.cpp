// The clients over a NIC whose link is inside the test (no namespaces): a
// DHCP lease from answers built here, and PPPoE sessions with the scripted
// access concentrator, whose answers reach the client at once and several
// in one delivery.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "host/bs/Events.h"
#include "host/hw/Hardware.h"
#include "protocol/KovoPppoeData.h"
#include "support/PppoePeer.h"
#include "update/NetFixture.h"
#include "update/net/Pppoe.h"

namespace update_tests {
namespace {

using testing_support::PppoePeer;
using testing_support::PppoePeerOptions;
using Frame = std::vector<uint8_t>;

constexpr uint8_t kServerMac[6] = {0x02, 0x00, 0x5E, 0xAC, 0x00, 0x01};

class InProcessLinkTest : public NetTest {
 protected:
  // A NIC whose every sent frame goes to Answer.
  host::NetworkInterface &WireNic(std::function<void(const Frame &)> Answer) {
    host::NetworkInterfaceOptions Options;
    Options.InProcessLink = true;
    Options.Transmitted = std::move(Answer);
    return AddNic(Options);
  }
};

TEST_F(InProcessLinkTest, DhcpTakesTheOfferAndTheAckOffTheLink) {
  host::NetworkInterface *Nic = nullptr;
  std::vector<uint8_t> Types;  // of the client's messages
  Nic = &WireNic([&](const Frame &Sent) {
    ASSERT_GE(Sent.size(), 14u + 28 + 243);
    EXPECT_EQ(Frame(Sent.begin(), Sent.begin() + 6), Frame(6, 0xFF));
    EXPECT_EQ(Sent[12] << 8 | Sent[13], 0x0800);
    Types.push_back(Sent[14 + 28 + 242]);  // the first option: the message type
    Nic->Arrive(DhcpAnswer(Sent, Sent[14 + 28 + 242] == 1 ? 2 : 5, {198, 51, 100, 55}));
  });
  EFI_IP4_IPCONFIG_DATA Config{};
  ASSERT_EQ(Cable_Init(&gKovoCable, Nic->Handle(), &Config), EFI_SUCCESS);
  EXPECT_EQ(Types, (std::vector<uint8_t>{1, 3}));
  EXPECT_EQ(Frame(Config.StationAddress.Addr, Config.StationAddress.Addr + 4), (Frame{198, 51, 100, 55}));
  EXPECT_EQ(Frame(Config.RouteTable->GatewayAddress.Addr, Config.RouteTable->GatewayAddress.Addr + 4),
            (Frame{198, 51, 100, 1}));
  gBS->FreePool(Config.RouteTable);
}

// The session's waits look at the negotiation once per ten delay-port
// reads; with reads of 10 ms here, ten frames are taken between two looks.
// A CHAP Success followed by the peer's IPCP request once opened IPCP
// before the wait for the Success saw it, and the session timed out.
TEST_F(InProcessLinkTest, PppoeSessionsComeUpWhenFramesArriveBetweenTheWaitsLooks) {
  Fw().hardware().MapPorts(
      0xEB, 1,
      [this](uint16_t, int) -> uint32_t {
        Fw().events().Advance(100000);
        return 0xFF;
      },
      nullptr);
  gKovoPppoe.ImageHandle = gImageHandle;
  for (PppoePeerOptions::Auth Method : {PppoePeerOptions::Auth::Pap, PppoePeerOptions::Auth::Chap}) {
    SCOPED_TRACE(Method == PppoePeerOptions::Auth::Pap ? "PAP" : "CHAP");
    auto Peer = std::make_shared<std::unique_ptr<PppoePeer>>();
    host::NetworkInterface &Nic = WireNic([Peer](const Frame &Sent) {
      if (*Peer) (*Peer)->Take(Sent);
    });
    PppoePeerOptions Options;
    Options.Authentication = Method;
    *Peer = std::make_unique<PppoePeer>(kServerMac, Options, [&Nic](const Frame &F) { Nic.Arrive(F); });
    PPPOE_CONFIG Login{};
    std::memcpy(Login.Login_Name, "user", 5);
    std::memcpy(Login.Login_Password, "secret", 7);
    PPPOE_SESSION *Service = nullptr;
    ASSERT_EQ(gKovoPppoe.PPPOEInit(&gKovoPppoe, Nic.Handle(), &Service, &Login), EFI_SUCCESS);
    ASSERT_EQ(gKovoPppoe.Discovery(&gKovoPppoe, Service), EFI_SUCCESS);
    EFI_IPv4_ADDRESS Local{}, Dns{};
    EXPECT_EQ(gKovoPppoe.Session(&gKovoPppoe, Service, &Local, &Dns), EFI_SUCCESS);
    EXPECT_EQ(Frame(Local.Addr, Local.Addr + 4), (Frame{198, 51, 100, 55}));
    EXPECT_EQ((*Peer)->GoodAuthentications(), 1);
    PppoeSessionFree();
    Peer->reset();
    KOVO_PPPOE_DATA *Data = nullptr;
    ASSERT_EQ(gBS->LocateProtocol(&gKovoPppoeDataProtocolGuid, nullptr, (VOID **)&Data), EFI_SUCCESS);
    gBS->UninstallProtocolInterface(gImageHandle, &gKovoPppoeDataProtocolGuid, Data);
    gBS->FreePool(Data);
  }
}

}  // namespace
}  // namespace update_tests
