// Fixture of the network client tests: the engine's globals on a fresh
// platform, an image handle for the clients' opens, simulated NICs, and the
// sessions released at the end so that the pool balances.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/rtl/Rtl.h"
#include "host/net/Network.h"
#include "host/statuscode/StatusCodes.h"
#include "support/EngineTest.h"
#include "support/NetPeers.h"
#include "update/net/NetClients.h"

namespace update_tests {

class NetTest : public testing_support::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  host::NetworkInterface &AddNic(const host::NetworkInterfaceOptions &Options);
  // A NIC on loopback whose remote ports 53 and 80 lead to the given ports;
  // station and DNS server 127.0.0.1.
  host::NetworkInterface &LoopbackNic(uint16_t DnsPort, uint16_t HttpPort);
  // DNSInit and DNSConnect on Nic; the session in Dns.
  void ConnectDns(host::NetworkInterface &Nic, EFI_IP4_IPCONFIG_DATA *Routes = nullptr);
  // HTTPInit and HTTPConnect to RemoteIP on Nic; the session in Http.
  EFI_STATUS ConnectHttp(host::NetworkInterface &Nic);
  std::string Log() { return Fw().statusCodes().DebugLog(); }

  std::vector<std::unique_ptr<host::NetworkInterface>> Nics;
  DNS_SESSION *Dns = nullptr;
  HTTP_SESSION *Http = nullptr;
};

EFI_IPv4_ADDRESS Ip(uint8_t A, uint8_t B, uint8_t C, uint8_t D);
EFI_IPv4_ADDRESS Ip(const std::array<uint8_t, 4> &Bytes);

// A DHCP answer of Type (2 offer, 5 ack) to the client's frame Request,
// from Server (also the router), offering Yours with Mask: a whole frame
// for an in-process link.
std::vector<uint8_t> DhcpAnswer(const std::vector<uint8_t> &Request, uint8_t Type, std::array<uint8_t, 4> Yours,
                                std::array<uint8_t, 4> Server = {198, 51, 100, 1},
                                std::array<uint8_t, 4> Mask = {255, 255, 255, 0});

// One ZIP local header and its raw-deflate data for Contents (stored
// instead with method 0 when Stored).
std::string MakeZip(const std::string &Name, const std::string &Contents, bool Stored = false);
uint32_t Crc32Of(const std::string &Bytes);
// PciRoot/Pci(0x14, 0)/USB(Port, 0): a USB drive on the root bridge.
std::vector<uint8_t> UsbDrivePath(uint8_t Port);

}  // namespace update_tests
