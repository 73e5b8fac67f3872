// Network interfaces of the simulated platform.  Each NetworkInterface is
// one NIC on a handle of its own (device path ACPI/PCI/MAC) carrying the
// service bindings of UDP4 and TCP4 (and, on a NIC with a link, DHCP4,
// the managed network and IPv4); their children run over real Linux
// sockets:
//
//  - UDP4 and TCP4 children are UDP and TCP sockets, opened in the NIC's
//    network namespace (a named one that a test made, or the process's own)
//    and bound to the configured station address.  Remote ports can be
//    mapped (53 to the port of a test's own DNS server on loopback, say).
//  - The DHCP4 child runs the client exchange (DISCOVER, OFFER, REQUEST,
//    ACK) in frames of its own on a packet socket bound to the NIC's link,
//    so a real DHCP server on the other end of a veth pair answers it.
//  - Managed-network children send and receive whole Ethernet frames on a
//    raw packet socket of the link, filtered per child by protocol type
//    and receive switches.  IPv4 children only stand on the NIC: they are
//    never configured (raw IPv4 is not served).
//
// Time: the children's Poll and the DHCP4 machine (a 10 ms timer, so it
// runs during Stall) look at the sockets without blocking; when nothing is
// ready they wait a short real time (PollWaitMicroseconds) before the
// virtual clock moves on, so that a peer on the machine gets to answer
// before a virtual time-out passes.  Time-outs of the protocols (TCP4's
// connection time-out, DHCP's retransmissions) run on the virtual clock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Uefi.h"

namespace host {

class Firmware;

struct NetworkInterfaceOptions {
  // Named network namespace (as `ip netns add` makes them) of the sockets;
  // empty: the process's own.
  std::string Namespace;
  // The link (in Namespace) that carries DHCP and raw frames; empty: the
  // NIC has no DHCP4, managed-network or IPv4 service binding.
  std::string Link;
  // The NIC's MAC address; all zero: the link's own (or a made-up one).
  std::array<uint8_t, 6> Mac{};
  bool Udp4 = true;
  bool Tcp4 = true;
  // Remote port as configured -> the port actually used.
  std::map<uint16_t, uint16_t> RemotePorts;
  // Real time that a poll with nothing ready waits for the sockets.
  uint32_t PollWaitMicroseconds = 100;
  // The DHCP4 driver's time-outs per try (seconds) when the caller gives
  // none: RFC 2131's 4, 8, 16 and 32.
  std::vector<uint32_t> DhcpTimeouts = {4, 8, 16, 32};
  // PCI device number in the device path.
  uint8_t PciDevice = 0x19;
  // A link inside the process instead of a Linux one (Link is then not
  // used): every frame the NIC sends goes to Transmitted, and Arrive puts a
  // frame on the wire towards the NIC.  DHCP4, the managed network and IPv4
  // are served as on a real link, without a socket: the test is the peer,
  // and its frames arrive in the order it put them.
  bool InProcessLink = false;
  std::function<void(const std::vector<uint8_t> &Frame)> Transmitted;
};

// One call of a child's Routes member.
struct NetRouteCall {
  bool Tcp;
  bool Delete;
  std::array<uint8_t, 4> Subnet, Mask, Gateway;
};

class NetworkInterface {
 public:
  NetworkInterface(Firmware &Platform, const NetworkInterfaceOptions &Options);
  ~NetworkInterface();
  NetworkInterface(const NetworkInterface &) = delete;
  NetworkInterface &operator=(const NetworkInterface &) = delete;

  EFI_HANDLE Handle() const { return Handle_; }
  const std::array<uint8_t, 6> &Mac() const;

  // Inspection.
  size_t LiveChildren() const;                  // of all its services
  const std::vector<NetRouteCall> &Routes() const;
  unsigned DhcpDiscovers() const;               // DISCOVER frames sent
  size_t UnrecycledReceives() const;            // UDP4 and MNP receive data not yet recycled

  // With an in-process link: a frame (Ethernet header first) arrives.  Each
  // configured managed-network child and a running DHCP4 exchange take it
  // at their next poll, as each one's packet socket would; a frame shorter
  // than its header or longer than 1514 bytes is not carried.
  void Arrive(const std::vector<uint8_t> &Frame);

  struct Impl;

 private:
  Firmware &Platform_;
  EFI_HANDLE Handle_ = nullptr;
  Impl *P_;
};

// A socket of Domain/Type/Protocol in the named network namespace (the
// process's own when Namespace is empty); -1 with errno on failure.  Tests
// use it for peers of their own inside a namespace.
int OpenSocketInNamespace(const std::string &Namespace, int Domain, int Type, int Protocol);

}  // namespace host
