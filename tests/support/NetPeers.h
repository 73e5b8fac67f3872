// Peers of the network tests: real servers from Debian packages (dnsmasq
// for DNS and DHCP, nginx for HTTP) in a pair of network namespaces made for
// the test (client and server joined by a veth pair), or on loopback with
// ports of the test's own choosing where namespaces cannot be made; and
// scripted peers (a UDP responder, a TCP server) on loopback for replies no
// real server gives.  Everything is taken down when the object ends: no
// server and no namespace is left behind.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <array>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/net/Network.h"

namespace testing_support {

struct TestNetOptions {
  bool Dns = false;   // dnsmasq answering for the host records below
  bool Dhcp = false;  // dnsmasq's DHCP server too (namespaces only)
  bool DhcpRouter = true;
  // The DHCP server leases the client link's own address, so that sockets
  // bound to the lease work in the client's namespace.
  bool DhcpOffersClientAddress = false;
  bool Http = false;  // nginx serving Files
  // Host name -> address ("server" stands for the server's own address).
  std::map<std::string, std::string> HostRecords;
  // Alias -> target name (CNAME records).
  std::map<std::string, std::string> Aliases;
  // Path under the web root -> contents.
  std::map<std::string, std::string> Files;
  // pppoe-server on the server's link (namespaces only), offering Service
  // as AC-Name AcName.  Its sessions' pppd cannot run on a kernel without
  // PPP: it serves discovery.
  bool PppoeServer = false;
  std::string PppoeAcName = "gsnet-ac";
  std::string PppoeService = "BIOS";
};

class TestNet {
 public:
  // Starts the servers; nullptr (with the reason in *Why) when a server
  // cannot be started here.
  static std::unique_ptr<TestNet> Start(const TestNetOptions &Options, std::string *Why);
  ~TestNet();

  bool Namespaces() const { return Namespaces_; }
  // The NIC options that reach the servers (namespace and link, or the
  // loopback port map).
  host::NetworkInterfaceOptions Nic() const;
  std::array<uint8_t, 4> ClientAddress() const;
  std::array<uint8_t, 4> ServerAddress() const;
  const std::string &ServerText() const { return ServerText_; }
  const std::string &ServerNamespace() const { return ServerNs_; }
  const std::string &ServerLink() const { return ServerLink_; }
  uint16_t DnsPort() const { return DnsPort_; }
  uint16_t HttpPort() const { return HttpPort_; }
  const std::string &WebRoot() const { return WebRoot_; }

 private:
  TestNet() = default;
  bool Setup(const TestNetOptions &Options, std::string *Why);
  pid_t Spawn(const std::vector<std::string> &Args, const std::string &Log);

  bool Namespaces_ = false;
  std::string ClientNs_, ServerNs_, ClientLink_, ServerLink_;
  std::string ClientText_ = "127.0.0.1", ServerText_ = "127.0.0.1";
  uint16_t DnsPort_ = 53, HttpPort_ = 80;
  std::string Dir_, WebRoot_;
  std::vector<pid_t> Servers_;
};

// True when the machine can make network namespaces (and the test did not
// ask for loopback with GS_NET_LOOPBACK=1).
bool CanUseNamespaces();

// A raw packet socket on a link of a namespace: whole Ethernet frames, the
// machine's own outgoing ones left out.
class LinkPeer {
 public:
  using Frame = std::vector<uint8_t>;
  LinkPeer(const std::string &Namespace, const std::string &Link);
  ~LinkPeer();
  LinkPeer(const LinkPeer &) = delete;
  LinkPeer &operator=(const LinkPeer &) = delete;
  const uint8_t *Mac() const { return Mac_; }
  int Fd() const { return Fd_; }
  void Send(const Frame &Bytes);
  // The next incoming frame within TimeoutMs; false when none came.
  bool Receive(Frame *Bytes, int TimeoutMs);
  // The next incoming frame of Type within a second, or an empty one.
  Frame Next(uint16_t Type);

 private:
  int Fd_ = -1;
  int Index_ = 0;
  uint8_t Mac_[6] = {};
};

// A UDP responder on 127.0.0.1: for each datagram, Reply gives the
// datagrams to send back (none: silence).
class ScriptedUdpPeer {
 public:
  using Handler = std::function<std::vector<std::vector<uint8_t>>(const std::vector<uint8_t> &Query)>;
  explicit ScriptedUdpPeer(Handler Reply);
  ~ScriptedUdpPeer();
  uint16_t Port() const { return Port_; }
  int Queries() const { return Queries_; }

 private:
  int Fd_ = -1;
  uint16_t Port_ = 0;
  std::atomic<bool> Stop_{false};
  std::atomic<int> Queries_{0};
  Handler Reply_;
  std::thread Thread_;
};

// A TCP server on 127.0.0.1: each connection's requests (read up to their
// blank line) go to Serve, which answers through the connection.
class ScriptedTcpPeer {
 public:
  struct Connection {
    int Fd;
    // Sends Bytes; false when the peer is gone.
    bool Send(const std::string &Bytes);
  };
  // Request: the request text; Index: the request's number on this
  // connection.  Answers false to close the connection.
  using Handler = std::function<bool(Connection &Client, const std::string &Request, int Index)>;
  explicit ScriptedTcpPeer(Handler Serve);
  ~ScriptedTcpPeer();
  uint16_t Port() const { return Port_; }
  int Connections() const { return Connections_; }
  std::vector<std::string> Requests() const;

 private:
  int Fd_ = -1;
  uint16_t Port_ = 0;
  std::atomic<bool> Stop_{false};
  std::atomic<int> Connections_{0};
  Handler Serve_;
  mutable std::mutex Mutex_;
  std::vector<std::string> Requests_;
  std::thread Thread_;
};

}  // namespace testing_support
