#include "update/NetFixture.h"

#include <zlib.h>

#include <cstring>

#include "engine/rtl/Rtl.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/devpath/DevicePaths.h"

namespace update_tests {

namespace {
constexpr EFI_GUID kImageTag = {0x1B7E3C55, 0x2D4F, 0x4A61, {0x9E, 0x0A, 0x31, 0x52, 0x73, 0x94, 0xB5, 0xD6}};
}

void NetTest::SetUp() {
  EngineTest::SetUp();
  static int Tag;
  EFI_HANDLE Image = nullptr;
  ASSERT_EQ(Fw().protocols().Install(&Image, &kImageTag, &Tag), EFI_SUCCESS);
  gImageHandle = Image;
  gKovoCable.ImageHandle = Image;
  gKovoDns.ImageHandle = Image;
  gKovoHttp.ImageHandle = Image;
  ZeroMem(&RemoteIP, sizeof RemoteIP);
}

void NetTest::TearDown() {
  DnsSessionFree();
  HttpSessionFree();
  Nics.clear();
  EngineTest::TearDown();
}

host::NetworkInterface &NetTest::AddNic(const host::NetworkInterfaceOptions &Options) {
  Nics.push_back(std::make_unique<host::NetworkInterface>(Fw(), Options));
  return *Nics.back();
}

host::NetworkInterface &NetTest::LoopbackNic(uint16_t DnsPort, uint16_t HttpPort) {
  host::NetworkInterfaceOptions Options;
  if (DnsPort != 0) Options.RemotePorts[53] = DnsPort;
  if (HttpPort != 0) Options.RemotePorts[80] = HttpPort;
  NetStationAddress = Ip(127, 0, 0, 1);
  NetDnsServerAddress = Ip(127, 0, 0, 1);
  return AddNic(Options);
}

void NetTest::ConnectDns(host::NetworkInterface &Nic, EFI_IP4_IPCONFIG_DATA *Routes) {
  ASSERT_EQ(DNSInit(&gKovoDns, &Dns, Ip(255, 0, 0, 0)), EFI_SUCCESS);
  ASSERT_EQ(DNSConnect(&gKovoDns, Nic.Handle(), Routes, Dns), EFI_SUCCESS);
}

EFI_STATUS NetTest::ConnectHttp(host::NetworkInterface &Nic) {
  EFI_STATUS Status = HTTPInit(&gKovoHttp, &Http, NetStationAddress, Ip(255, 0, 0, 0));
  if (EFI_ERROR(Status)) return Status;
  gDownloadFile.Session = Http;
  return HTTPConnect(&gKovoHttp, Nic.Handle(), nullptr, Http);
}

EFI_IPv4_ADDRESS Ip(uint8_t A, uint8_t B, uint8_t C, uint8_t D) { return EFI_IPv4_ADDRESS{{A, B, C, D}}; }
EFI_IPv4_ADDRESS Ip(const std::array<uint8_t, 4> &Bytes) { return Ip(Bytes[0], Bytes[1], Bytes[2], Bytes[3]); }

std::vector<uint8_t> UsbDrivePath(uint8_t Port) {
  return host::paths::PciDevicePath(0x14, host::paths::UsbNode(Port));
}

std::vector<uint8_t> DhcpAnswer(const std::vector<uint8_t> &Request, uint8_t Type, std::array<uint8_t, 4> Yours,
                                std::array<uint8_t, 4> Server, std::array<uint8_t, 4> Mask) {
  static const uint8_t kServerMac[6] = {0x02, 0x00, 0x5E, 0xAC, 0x00, 0x01};
  std::vector<uint8_t> Dhcp(240, 0);
  Dhcp[0] = 2;
  std::memcpy(&Dhcp[4], &Request[14 + 28 + 4], 4);  // the transaction id
  const uint8_t Cookie[4] = {99, 130, 83, 99};
  std::memcpy(&Dhcp[16], Yours.data(), 4);
  std::memcpy(&Dhcp[236], Cookie, 4);
  Dhcp.insert(Dhcp.end(), {53, 1, Type, 54, 4, Server[0], Server[1], Server[2], Server[3], 3, 4, Server[0], Server[1],
                           Server[2], Server[3], 1, 4, Mask[0], Mask[1], Mask[2], Mask[3], 255});
  std::vector<uint8_t> F(6, 0xFF);
  F.insert(F.end(), kServerMac, kServerMac + 6);
  size_t Total = 28 + Dhcp.size(), Udp = 8 + Dhcp.size();
  F.insert(F.end(), {0x08, 0x00, 0x45, 0, (uint8_t)(Total >> 8), (uint8_t)Total, 0, 0, 0, 0, 64, 17, 0, 0, Server[0],
                     Server[1], Server[2], Server[3], 255, 255, 255, 255, 0, 67, 0, 68, (uint8_t)(Udp >> 8), (uint8_t)Udp,
                     0, 0});
  F.insert(F.end(), Dhcp.begin(), Dhcp.end());
  return F;
}

uint32_t Crc32Of(const std::string &Bytes) {
  return (uint32_t)crc32(0, (const Bytef *)Bytes.data(), (uInt)Bytes.size());
}

std::string MakeZip(const std::string &Name, const std::string &Contents, bool Stored) {
  std::string Data;
  if (Stored) {
    Data = Contents;
  } else {
    z_stream Stream{};
    deflateInit2(&Stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Data.resize(deflateBound(&Stream, (uLong)Contents.size()));
    Stream.next_in = (Bytef *)Contents.data();
    Stream.avail_in = (uInt)Contents.size();
    Stream.next_out = (Bytef *)Data.data();
    Stream.avail_out = (uInt)Data.size();
    deflate(&Stream, Z_FINISH);
    Data.resize(Stream.total_out);
    deflateEnd(&Stream);
  }
  auto Le = [](std::string &Out, uint32_t Value, int Bytes) {
    for (int Index = 0; Index < Bytes; Index++) Out.push_back((char)(Value >> (8 * Index)));
  };
  std::string Zip = "PK\x03\x04";
  Le(Zip, 20, 2);
  Le(Zip, 0, 2);
  Le(Zip, Stored ? 0 : 8, 2);
  Le(Zip, 0, 4);
  Le(Zip, Crc32Of(Contents), 4);
  Le(Zip, (uint32_t)Data.size(), 4);
  Le(Zip, (uint32_t)Contents.size(), 4);
  Le(Zip, (uint32_t)Name.size(), 2);
  Le(Zip, 0, 2);
  return Zip + Name + Data;
}

}  // namespace update_tests
