// The clients against real servers: dnsmasq (DNS and DHCP) and nginx (HTTP)
// in namespaces the test makes, or on loopback where it cannot make them
// (DHCP is then skipped).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/bs/Clock.h"
#include "host/storage/Storage.h"
#include "update/NetFixture.h"

namespace update_tests {
namespace {

const char kIndexPath[] = "/pub/KOVO/mb/idx/X399/ZEB-KESTRA-EXTREME.idx";

class RealServerTest : public NetTest {
 protected:
  void Start(const testing_support::TestNetOptions &Options) {
    std::string Why;
    Net = testing_support::TestNet::Start(Options, &Why);
    if (Net == nullptr) {
      GTEST_SKIP() << "no real server here: " << Why;
    }
    NetStationAddress = Ip(Net->ClientAddress());
    NetDnsServerAddress = Ip(Net->ServerAddress());
  }
  void TearDown() override {
    NetTest::TearDown();
    Net.reset();
  }
  std::unique_ptr<testing_support::TestNet> Net;
};

TEST_F(RealServerTest, ResolvesNamesAndAliases) {
  testing_support::TestNetOptions Options;
  Options.Dns = true;
  Options.HostRecords = {{"update.kovo.test", "server"}, {"www.kovo.test", "192.0.2.77"}};
  Options.Aliases = {{"alias.kovo.test", "www.kovo.test"}};
  Start(Options);
  if (Net == nullptr) return;
  host::NetworkInterface &Nic = AddNic(Net->Nic());
  ConnectDns(Nic);
  EXPECT_EQ(DNS_GetIPbyName(&gKovoDns, Dns, "update.kovo.test"), 0u);
  EXPECT_EQ(std::memcmp(RemoteIP.Addr, Net->ServerAddress().data(), 4), 0);
  EXPECT_EQ(DNS_GetIPbyName(&gKovoDns, Dns, "alias.kovo.test"), 0u);
  EXPECT_EQ(std::memcmp(RemoteIP.Addr, Ip(192, 0, 2, 77).Addr, 4), 0);
  EXPECT_EQ(DNS_GetIdxIPbyName(&gKovoDns, Dns), 0u);
  EXPECT_EQ(std::memcmp(RemoteIP.Addr, Net->ServerAddress().data(), 4), 0);
  // A name the server does not know: no usable address, RemoteIP kept.
  EXPECT_EQ(DNS_GetIPbyName(&gKovoDns, Dns, "missing.kovo.test"), 1u);
  EXPECT_EQ(std::memcmp(RemoteIP.Addr, Net->ServerAddress().data(), 4), 0);
  EXPECT_EQ(Nic.UnrecycledReceives(), 0u);
}

class UpdateServerTest : public RealServerTest {
 protected:
  std::string Image = [] {
    std::string Bytes(1 << 20, '\0');
    uint32_t Seed = 1;
    for (char &Byte : Bytes) {
      Seed = Seed * 1103515245 + 12345;
      Byte = (char)((Seed >> 16) % 7 == 0 ? Seed >> 8 : 'F');
    }
    return Bytes;
  }();
};

TEST_F(UpdateServerTest, IndexDownloadUnzipAndCopyToUsb) {
  testing_support::TestNetOptions Options;
  Options.Dns = true;
  Options.Http = true;
  Options.HostRecords = {{"update.kovo.test", "server"}};
  Options.Files = {
      {kIndexPath,
       "[ZEB-KESTRA-EXTREME]\r\n<version>0501\r\n<release-date>05/03/2023\r\n<path>/BIOS/ZEB/A0501.ZIP\r\n"
       "<version>0602\r\n<release-date>14/07/2023\r\n<path>/BIOS/ZEB/A0602.ZIP\r\n"
       "<version>0410\r\n<release-date>01/01/2022\r\n<path>/BIOS/OLD/A0410.ZIP\r\n"},
      {"/BIOS/ZEB/A0602.ZIP", MakeZip("ZEB0602.CAP", Image)},
  };
  Start(Options);
  if (Net == nullptr) return;
  std::filesystem::path Usb = std::filesystem::temp_directory_path() / ("gs-usb-real-" + std::to_string(::getpid()));
  std::filesystem::create_directories(Usb);
  host::DirectoryVolumeOptions Drive;
  Drive.Writable = true;
  Drive.DevicePath = UsbDrivePath(1);
  auto Volume = std::make_unique<host::DirectoryVolume>(Fw(), Usb.string(), u"USB", Drive);

  host::NetworkInterface &Nic = AddNic(Net->Nic());
  ConnectDns(Nic);
  ASSERT_EQ(DNS_GetIPbyName(&gKovoDns, Dns, "update.kovo.test"), 0u);
  ASSERT_EQ(ConnectHttp(Nic), EFI_SUCCESS);
  ASSERT_EQ(GET_Idx(&gKovoHttp, Http, "update.kovo.test", kIndexPath), EFI_SUCCESS);
  ASSERT_EQ(Http->IndexCount, 3);
  EXPECT_EQ(Http->IdexDataptr[0].Version, 602u);
  std::string Path = host::ToAscii(Http->IdexDataptr[0].ROMPath) + "/" + host::ToAscii(Http->IdexDataptr[0].Name);
  EXPECT_EQ(Path, "/BIOS/ZEB/A0602.ZIP");

  VOID *Rom = nullptr;
  UINTN RomSize = 0;
  ASSERT_EQ(Download_File(&gDownloadFile, "update.kovo.test", Path.c_str(), TRUE, TRUE, &Rom, &RomSize), EFI_SUCCESS);
  ASSERT_EQ(RomSize, Image.size());
  EXPECT_EQ(std::memcmp(Rom, Image.data(), RomSize), 0);
  UINT64 Total = 1, Received = 1;
  EXPECT_EQ(DownloadProgress(&gDownloadFile, &Total, &Received), EFI_SUCCESS);
  EXPECT_EQ(Total, 0u);
  Volume.reset();
  std::ifstream Copied(Usb / "ZEB0602.CAP", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Copied), std::istreambuf_iterator<char>()), Image);
  std::filesystem::remove_all(Usb);

  // A file the index names but the server does not have.
  Rom = &RomSize;
  EXPECT_EQ(Download_File(&gDownloadFile, "update.kovo.test", "/BIOS/OLD/A0410.ZIP", TRUE, FALSE, &Rom, &RomSize),
            HTTP_REQUEST_FAILED);
  EXPECT_EQ(HTTPDisconnect(&gKovoHttp, Http), EFI_SUCCESS);
  EXPECT_EQ(Nic.LiveChildren(), 1u);  // the DNS child only
}

// ---- DHCP ------------------------------------------------------------------------------

class DhcpTest : public RealServerTest {
 protected:
  EFI_STATUS Lease(host::NetworkInterface &Nic) { return Cable_Init(&gKovoCable, Nic.Handle(), &Config); }
  void TearDown() override {
    if (Config.RouteTable != nullptr) gBS->FreePool(Config.RouteTable);
    RealServerTest::TearDown();
  }
  EFI_IP4_IPCONFIG_DATA Config{};
};

TEST_F(DhcpTest, ALeaseFromTheServerAndTheSameLeaseAgain) {
  testing_support::TestNetOptions Options;
  Options.Dhcp = true;
  Start(Options);
  if (Net == nullptr) return;
  host::NetworkInterface &Nic = AddNic(Net->Nic());
  ASSERT_EQ(Lease(Nic), EFI_SUCCESS);
  EXPECT_EQ(Config.StationAddress.Addr[0], 198);
  EXPECT_GE(Config.StationAddress.Addr[3], 50);
  EXPECT_LE(Config.StationAddress.Addr[3], 60);
  EXPECT_EQ(std::memcmp(Config.SubnetMask.Addr, Ip(255, 255, 255, 0).Addr, 4), 0);
  ASSERT_EQ(Config.RouteTableSize, 1u);
  EXPECT_EQ(std::memcmp(Config.RouteTable[0].GatewayAddress.Addr, Net->ServerAddress().data(), 4), 0);
  EXPECT_EQ(std::memcmp(Config.RouteTable[0].SubnetAddress.Addr, Ip(0, 0, 0, 0).Addr, 4), 0);
  EXPECT_EQ(Nic.LiveChildren(), 0u);
  EXPECT_EQ(Nic.DhcpDiscovers(), 1u);

  EFI_IPv4_ADDRESS First = Config.StationAddress;
  gBS->FreePool(Config.RouteTable);
  Config = {};
  ASSERT_EQ(Lease(Nic), EFI_SUCCESS);
  EXPECT_EQ(Nic.DhcpDiscovers(), 1u) << "a bound NIC needs no new exchange";
  EXPECT_EQ(std::memcmp(Config.StationAddress.Addr, First.Addr, 4), 0);
  EXPECT_NE(Log().find("Cable_Init DHCP already complete!"), std::string::npos);
}

TEST_F(DhcpTest, ALeaseWithoutARouterAddsNoRoute) {
  testing_support::TestNetOptions Options;
  Options.Dhcp = true;
  Options.DhcpRouter = false;
  Start(Options);
  if (Net == nullptr) return;
  host::NetworkInterface &Nic = AddNic(Net->Nic());
  ASSERT_EQ(Lease(Nic), EFI_SUCCESS);
  EXPECT_EQ(std::memcmp(Config.RouteTable[0].GatewayAddress.Addr, Ip(0, 0, 0, 0).Addr, 4), 0);
  NetStationAddress = Ip(Net->ClientAddress());
  NetDnsServerAddress = Ip(Net->ServerAddress());
  ConnectDns(Nic, &Config);
  EXPECT_TRUE(Nic.Routes().empty());
}

TEST_F(DhcpTest, NoServer) {
  testing_support::TestNetOptions Options;
  Options.Dns = true;  // a link, but no DHCP server on it
  Start(Options);
  if (Net == nullptr) return;
  if (!Net->Namespaces()) GTEST_SKIP() << "DHCP needs network namespaces (root or CAP_NET_ADMIN)";
  host::NetworkInterface &Nic = AddNic(Net->Nic());
  uint64_t Start = Fw().clock().Now();
  EXPECT_EQ(Lease(Nic), EFI_TIMEOUT);
  uint64_t Waited = Fw().clock().Now() - Start;
  EXPECT_GE(Waited, 100000000u);
  EXPECT_LE(Waited, 115000000u);
  EXPECT_EQ(Nic.LiveChildren(), 0u);
  EXPECT_EQ(Config.RouteTable, nullptr);

  // A DHCP process that gives up before the wait does: an error, not a lease.
  host::NetworkInterfaceOptions Quick = Net->Nic();
  Quick.DhcpTimeouts = {1, 1};
  Quick.PciDevice = 0x1A;
  host::NetworkInterface &Short = AddNic(Quick);
  EXPECT_EQ(Lease(Short), EFI_NO_RESPONSE);
  EXPECT_EQ(Config.RouteTable, nullptr);
  EXPECT_EQ(Short.LiveChildren(), 0u);
}

TEST_F(DhcpTest, InvalidParameters) {
  EXPECT_EQ(Cable_Init(nullptr, (EFI_HANDLE)1, &Config), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Cable_Init(&gKovoCable, nullptr, &Config), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Cable_Init(&gKovoCable, (EFI_HANDLE)1, nullptr), EFI_INVALID_PARAMETER);
}

}  // namespace
}  // namespace update_tests
