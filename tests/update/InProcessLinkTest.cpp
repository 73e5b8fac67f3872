// The clients over a NIC whose link is inside the test (no namespaces): a
// DHCP lease from answers built here.
#include <gtest/gtest.h>

#include <cstring>

#include "update/NetFixture.h"

namespace update_tests {
namespace {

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

// A DHCP answer of Type to the frame Request, offering 198.51.100.55.
Frame DhcpAnswer(const Frame &Request, uint8_t Type) {
  Frame Dhcp(240, 0);
  Dhcp[0] = 2;
  std::memcpy(&Dhcp[4], &Request[14 + 28 + 4], 4);  // the transaction id
  const uint8_t Yours[4] = {198, 51, 100, 55}, Cookie[4] = {99, 130, 83, 99};
  std::memcpy(&Dhcp[16], Yours, 4);
  std::memcpy(&Dhcp[236], Cookie, 4);
  Dhcp.insert(Dhcp.end(), {53, 1, Type, 54, 4, 198, 51, 100, 1, 3, 4, 198, 51, 100, 1, 1, 4, 255, 255, 255, 0, 255});
  Frame F(6, 0xFF);
  F.insert(F.end(), kServerMac, kServerMac + 6);
  size_t Total = 28 + Dhcp.size(), Udp = 8 + Dhcp.size();
  F.insert(F.end(), {0x08, 0x00, 0x45, 0, (uint8_t)(Total >> 8), (uint8_t)Total, 0, 0, 0, 0, 64, 17, 0, 0, 198, 51,
                     100, 1, 255, 255, 255, 255, 0, 67, 0, 68, (uint8_t)(Udp >> 8), (uint8_t)Udp, 0, 0});
  F.insert(F.end(), Dhcp.begin(), Dhcp.end());
  return F;
}

TEST_F(InProcessLinkTest, DhcpTakesTheOfferAndTheAckOffTheLink) {
  host::NetworkInterface *Nic = nullptr;
  std::vector<uint8_t> Types;  // of the client's messages
  Nic = &WireNic([&](const Frame &Sent) {
    ASSERT_GE(Sent.size(), 14u + 28 + 243);
    EXPECT_EQ(Frame(Sent.begin(), Sent.begin() + 6), Frame(6, 0xFF));
    EXPECT_EQ(Sent[12] << 8 | Sent[13], 0x0800);
    Types.push_back(Sent[14 + 28 + 242]);  // the first option: the message type
    Nic->Arrive(DhcpAnswer(Sent, Sent[14 + 28 + 242] == 1 ? 2 : 5));
  });
  EFI_IP4_IPCONFIG_DATA Config{};
  ASSERT_EQ(Cable_Init(&gKovoCable, Nic->Handle(), &Config), EFI_SUCCESS);
  EXPECT_EQ(Types, (std::vector<uint8_t>{1, 3}));
  EXPECT_EQ(Frame(Config.StationAddress.Addr, Config.StationAddress.Addr + 4), (Frame{198, 51, 100, 55}));
  EXPECT_EQ(Frame(Config.RouteTable->GatewayAddress.Addr, Config.RouteTable->GatewayAddress.Addr + 4),
            (Frame{198, 51, 100, 1}));
  gBS->FreePool(Config.RouteTable);
}

}  // namespace
}  // namespace update_tests
