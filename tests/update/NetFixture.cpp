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
