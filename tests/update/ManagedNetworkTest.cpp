// The simulated managed network: whole frames between a child and a peer on
// the other end of the test's veth pair (namespaces only).
#include <gtest/gtest.h>

#include "host/bs/ProtocolDatabase.h"
#include "protocol/Ip4.h"
#include "protocol/ManagedNetwork.h"
#include "update/NetFixture.h"

namespace update_tests {
namespace {

using Frame = std::vector<uint8_t>;

Frame MakeFrame(const uint8_t *To, const uint8_t *From, uint16_t Type, const std::string &Payload) {
  Frame F(To, To + 6);
  F.insert(F.end(), From, From + 6);
  F.push_back((uint8_t)(Type >> 8));
  F.push_back((uint8_t)Type);
  F.insert(F.end(), Payload.begin(), Payload.end());
  F.resize(std::max<size_t>(F.size(), 60), 0);
  return F;
}

using testing_support::LinkPeer;

class ManagedNetworkTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    if (!testing_support::CanUseNamespaces()) GTEST_SKIP() << "raw frames need network namespaces";
    std::string Why;
    Net = testing_support::TestNet::Start({}, &Why);
    ASSERT_NE(Net, nullptr) << Why;
  }
  void TearDown() override {
    NetTest::TearDown();
    Net.reset();
  }
  std::unique_ptr<testing_support::TestNet> Net;
};

TEST_F(ManagedNetworkTest, FramesBothWaysFilteredByProtocolType) {
  host::NetworkInterface &Nic = AddNic(Net->Nic());
  LinkPeer Peer(Net->ServerNamespace(), Net->ServerLink());
  EFI_SERVICE_BINDING_PROTOCOL *Binding = nullptr;
  ASSERT_EQ(gBS->HandleProtocol(Nic.Handle(), &gEfiManagedNetworkServiceBindingProtocolGuid, (VOID **)&Binding),
            EFI_SUCCESS);
  EFI_HANDLE Child = nullptr;
  ASSERT_EQ(Binding->CreateChild(Binding, &Child), EFI_SUCCESS);
  EFI_MANAGED_NETWORK_PROTOCOL *Mnp = nullptr;
  ASSERT_EQ(gBS->HandleProtocol(Child, &gEfiManagedNetworkProtocolGuid, (VOID **)&Mnp), EFI_SUCCESS);
  EFI_MANAGED_NETWORK_CONFIG_DATA Config{};
  Config.ProtocolTypeFilter = 0x8863;
  Config.EnableUnicastReceive = TRUE;
  Config.EnableBroadcastReceive = TRUE;
  Config.FlushQueuesOnReset = TRUE;
  ASSERT_EQ(Mnp->Configure(Mnp, &Config), EFI_SUCCESS);
  EFI_SIMPLE_NETWORK_MODE Mode;
  ASSERT_EQ(Mnp->GetModeData(Mnp, nullptr, &Mode), EFI_SUCCESS);
  EXPECT_EQ(std::memcmp(Mode.CurrentAddress.Addr, Nic.Mac().data(), 6), 0);
  EXPECT_EQ(Mode.MediaHeaderSize, 14u);

  // Out: a frame with its media header in the fragment.
  static const uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  Frame Out = MakeFrame(kBroadcast, Nic.Mac().data(), 0x8863, "PADI");
  EFI_MANAGED_NETWORK_TRANSMIT_DATA TxData{};
  TxData.DataLength = (UINT32)(Out.size() - 14);
  TxData.HeaderLength = 14;
  TxData.FragmentCount = 1;
  TxData.FragmentTable[0] = {(UINT32)Out.size(), Out.data()};
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN Tx{};
  ASSERT_EQ(gBS->CreateEvent(0, TPL_CALLBACK, nullptr, nullptr, &Tx.Event), EFI_SUCCESS);
  Tx.Packet.TxData = &TxData;
  ASSERT_EQ(Mnp->Transmit(Mnp, &Tx), EFI_SUCCESS);
  EXPECT_EQ(Tx.Status, EFI_SUCCESS);
  Frame Seen = Peer.Next(0x8863);
  ASSERT_EQ(Seen.size(), Out.size());
  EXPECT_EQ(Seen, Out);

  // In: a session frame the filter drops, then a discovery frame, delivered
  // by the background polling while the caller stalls.
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN Rx{};
  ASSERT_EQ(gBS->CreateEvent(0, TPL_CALLBACK, nullptr, nullptr, &Rx.Event), EFI_SUCCESS);
  ASSERT_EQ(Mnp->Receive(Mnp, &Rx), EFI_SUCCESS);
  EXPECT_EQ(Mnp->Receive(Mnp, &Rx), EFI_ACCESS_DENIED);
  Peer.Send(MakeFrame(Nic.Mac().data(), Peer.Mac(), 0x8864, "SESSION"));
  Peer.Send(MakeFrame(Nic.Mac().data(), Peer.Mac(), 0x8863, "PADO"));
  for (int Stalls = 0; Stalls < 200 && Rx.Status == EFI_NOT_READY; Stalls++) gBS->Stall(10000);
  ASSERT_EQ(Rx.Status, EFI_SUCCESS);
  EFI_MANAGED_NETWORK_RECEIVE_DATA *Data = Rx.Packet.RxData;
  EXPECT_EQ(Data->ProtocolType, 0x8863);
  EXPECT_EQ(Data->HeaderLength, 14u);
  EXPECT_EQ(Data->PacketLength, 60u);
  EXPECT_EQ(std::memcmp(Data->PacketData, "PADO", 4), 0);
  EXPECT_EQ(std::memcmp(Data->SourceAddress, Peer.Mac(), 6), 0);
  EXPECT_FALSE(Data->BroadcastFlag);
  EXPECT_EQ(Nic.UnrecycledReceives(), 1u);
  gBS->SignalEvent(Data->RecycleEvent);
  Mnp->Poll(Mnp);
  EXPECT_EQ(Nic.UnrecycledReceives(), 0u);

  // Reset, then the child goes; an IPv4 child stands beside it unconfigured.
  ASSERT_EQ(Mnp->Configure(Mnp, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Mnp->Transmit(Mnp, &Tx), EFI_NOT_STARTED);
  gBS->CloseEvent(Tx.Event);
  gBS->CloseEvent(Rx.Event);
  EXPECT_EQ(Binding->DestroyChild(Binding, Child), EFI_SUCCESS);
  EFI_SERVICE_BINDING_PROTOCOL *Ip4Binding = nullptr;
  ASSERT_EQ(gBS->HandleProtocol(Nic.Handle(), &gEfiIp4ServiceBindingProtocolGuid, (VOID **)&Ip4Binding), EFI_SUCCESS);
  EFI_HANDLE Ip4Child = nullptr;
  ASSERT_EQ(Ip4Binding->CreateChild(Ip4Binding, &Ip4Child), EFI_SUCCESS);
  EXPECT_EQ(Nic.LiveChildren(), 1u);
  EXPECT_EQ(Ip4Binding->DestroyChild(Ip4Binding, Ip4Child), EFI_SUCCESS);
  EXPECT_EQ(Nic.LiveChildren(), 0u);
}

TEST_F(ManagedNetworkTest, PppoeInterfaceListsTheNicsWithAManagedNetwork) {
  host::NetworkInterface &Nic = AddNic(Net->Nic());
  LoopbackNic(0, 0);  // no link: no managed network
  UINTN Count = 0;
  EFI_HANDLE *Handles = nullptr;
  ASSERT_EQ(gKovoPppoe.DeviceHandle(&gKovoPppoe, &Count, &Handles), EFI_SUCCESS);
  ASSERT_EQ(Count, 1u);
  EXPECT_EQ(Handles[0], Nic.Handle());
  gBS->FreePool(Handles);
  ASSERT_EQ(gKovoHttp.DeviceHandle(&gKovoHttp, &Count, &Handles), EFI_SUCCESS);
  EXPECT_EQ(Count, 2u);
  gBS->FreePool(Handles);
}

}  // namespace
}  // namespace update_tests
