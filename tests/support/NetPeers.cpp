/*
 * Gives network tests something to talk to: real daemons run as child processes, and small
 * in-process peers driven by callbacks. TestNet::Start runs Setup, which picks namespaces or
 * loopback, spawns the requested servers and waits for them, while the destructor undoes whatever
 * stage was reached. Nic turns the chosen mode into the options a test's interface needs. LinkPeer
 * carries raw frames on one link. Each scripted peer owns one thread that polls in short slices,
 * so that its stop flag is noticed and the destructor can join it.
 */
#include "support/NetPeers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace testing_support {

namespace {

// Goes through the shell with all output discarded. A command that cannot be found reads as false,
// just like one that fails.
bool Run(const std::string &Command) { return std::system((Command + " >/dev/null 2>&1").c_str()) == 0; }

// /usr/sbin is looked at directly because an ordinary user's PATH often leaves it out.
bool Installed(const char *Program) {
  return Run(std::string("command -v ") + Program) || std::filesystem::exists(std::string("/usr/sbin/") + Program);
}

std::string Program(const char *Name) {
  std::string Sbin = std::string("/usr/sbin/") + Name;
  return std::filesystem::exists(Sbin) ? Sbin : Name;
}

// Binds to port 0 so that the kernel picks a number, then reads it back. The socket is closed
// before returning so that the server can bind the port itself: the number is a pick, not a
// reservation. Type matters because UDP and TCP ports are numbered separately.
uint16_t FreePort(int Type) {
  int Fd = ::socket(AF_INET, Type, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(Fd, (sockaddr *)&Address, sizeof Address);
  socklen_t Length = sizeof Address;
  ::getsockname(Fd, (sockaddr *)&Address, &Length);
  ::close(Fd);
  return ntohs(Address.sin_port);
}

std::array<uint8_t, 4> Parse(const std::string &Text) {
  std::array<uint8_t, 4> Bytes{};
  in_addr Address{};
  ::inet_pton(AF_INET, Text.c_str(), &Address);
  std::memcpy(Bytes.data(), &Address, 4);
  return Bytes;
}

// Namespaces of test processes that ended without taking theirs down.
void RemoveStaleNamespaces() {
  // With an error code passed in, a missing directory gives an empty loop instead of an exception.
  std::error_code Error;
  for (const auto &Entry : std::filesystem::directory_iterator("/var/run/netns", Error)) {
    std::string Name = Entry.path().filename().string();
    unsigned Pid = 0;
    char Side = 0;
    // A name such as gsnet4321c0 yields pid 4321 and side 'c'. Signal 0 sends nothing and just
    // tests for the process; ESRCH is required because EPERM also fails the call but means that
    // the process is alive under another user.
    if (std::sscanf(Name.c_str(), "gsnet%u%c", &Pid, &Side) == 2 && ::kill((pid_t)Pid, 0) != 0 && errno == ESRCH) {
      Run("ip netns del " + Name);
    }
  }
}

// Waits until a socket made by Open reaches the server (a TCP connect, or a
// DNS query answered).
bool WaitServer(const std::string &Namespace, const std::string &Address, uint16_t Port, bool Tcp) {
  sockaddr_in To{};
  To.sin_family = AF_INET;
  To.sin_port = htons(Port);
  ::inet_pton(AF_INET, Address.c_str(), &To.sin_addr);
  auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < Deadline) {
    // Each attempt gets a fresh socket, since a stream socket whose connect failed cannot be
    // relied on for another try.
    int Fd = host::OpenSocketInNamespace(Namespace, AF_INET, Tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
    bool Up = false;
    if (Fd >= 0 && Tcp) {
      Up = ::connect(Fd, (sockaddr *)&To, sizeof To) == 0;
    } else if (Fd >= 0) {
      static const uint8_t Query[] = {0x12, 0x34, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 'x', 0, 0, 1, 0, 1};
      ::sendto(Fd, Query, sizeof Query, 0, (sockaddr *)&To, sizeof To);
      pollfd Wait = {Fd, POLLIN, 0};
      // The arrival of a datagram is enough; its content is not looked at. With length 0 nothing
      // is written into the const array, and a pending socket error makes recv negative, so it
      // does not count as an answer.
      Up = ::poll(&Wait, 1, 200) > 0 && ::recv(Fd, (void *)Query, 0, MSG_DONTWAIT) >= 0;
    }
    if (Fd >= 0) ::close(Fd);
    if (Up) return true;
    // A refused connect returns at once, so without this pause the loop would spin until the
    // server listens.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

bool CanUseNamespaces() {
  // Read on every call, ahead of the cached result, so the variable wins even after a successful
  // probe. Values other than exactly "1" are ignored.
  const char *Loopback = std::getenv("GS_NET_LOOPBACK");
  if (Loopback != nullptr && std::strcmp(Loopback, "1") == 0) {
    return false;
  }
  // -1 means not probed yet. The outcome is kept for the life of the process, so the ip commands
  // run once.
  static int Known = -1;
  if (Known < 0) {
    // The pid keeps concurrent test processes apart, and the name also fits the pattern
    // RemoveStaleNamespaces looks for, so a leftover probe is swept later.
    std::string Probe = "gsnet" + std::to_string(::getpid()) + "p";
    Known = Run("ip netns add " + Probe) ? 1 : 0;
    if (Known) Run("ip netns del " + Probe);
  }
  return Known == 1;
}

// When Setup fails, dropping Net runs the destructor, which removes the servers, namespaces and
// folder made up to that point.
std::unique_ptr<TestNet> TestNet::Start(const TestNetOptions &Options, std::string *Why) {
  std::unique_ptr<TestNet> Net(new TestNet());
  if (!Net->Setup(Options, Why)) {
    return nullptr;
  }
  return Net;
}

// Returns to the parent right after the fork, so a child that cannot start its program is noticed
// by the caller's wait for the server, not here. A failed fork gives -1, which the destructor
// skips.
pid_t TestNet::Spawn(const std::vector<std::string> &Args, const std::string &Log) {
  pid_t Parent = ::getpid();
  pid_t Pid = ::fork();
  if (Pid != 0) {
    return Pid;
  }
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The death signal covers a parent that ends after prctl. One that ended between fork and prctl
  // would send nothing, but the child then has a different parent and leaves here.
  if (::getppid() != Parent) _exit(127);
  int Out = ::open(Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (Out >= 0) {
    ::dup2(Out, 1);
    ::dup2(Out, 2);
  }
  if (Namespaces_) {
    int Ns = ::open(("/var/run/netns/" + ServerNs_).c_str(), O_RDONLY);
    // Only the child moves into the server's namespace; the test process stays where it was.
    if (Ns < 0 || ::setns(Ns, CLONE_NEWNET) != 0) _exit(126);
  }
  std::vector<char *> Argv;
  for (const std::string &Arg : Args) Argv.push_back(const_cast<char *>(Arg.c_str()));
  Argv.push_back(nullptr);
  ::execv(Argv[0], Argv.data());
  // _exit skips the exit handlers and stdio buffers copied from the test process, which must not
  // run or be flushed twice.
  _exit(127);
}

// Stores each name in its member before or as soon as the thing exists, so that a return through
// Fail leaves the destructor enough to clean up.
bool TestNet::Setup(const TestNetOptions &Options, std::string *Why) {
  auto Fail = [Why](const std::string &Reason) {
    if (Why != nullptr) *Why = Reason;
    return false;
  };
  if ((Options.Dns || Options.Dhcp) && !Installed("dnsmasq")) return Fail("dnsmasq is not installed");
  if (Options.Http && !Installed("nginx")) return Fail("nginx is not installed");
  char Template[] = "/tmp/gsnet-XXXXXX";
  if (::mkdtemp(Template) == nullptr) return Fail("no temporary folder");
  Dir_ = Template;
  std::filesystem::permissions(Dir_, std::filesystem::perms::all);
  Namespaces_ = CanUseNamespaces();
  if (Options.Dhcp && !Namespaces_) return Fail("DHCP needs network namespaces (root or CAP_NET_ADMIN)");
  if (Namespaces_) {
    RemoveStaleNamespaces();
    std::string Base = "gsnet" + std::to_string(::getpid());
    // Tells apart several TestNets of one process. With pid 4321 the second one gets gsnet4321c1,
    // gsnet4321s1, gsc1 and gss1. The link names can do without the pid because each link is
    // created inside its own namespace; they must also stay short, as Linux allows 15 characters.
    static int Serial = 0;
    std::string Tag = std::to_string(Serial++);
    ClientNs_ = Base + "c" + Tag;
    ServerNs_ = Base + "s" + Tag;
    ClientLink_ = "gsc" + Tag;
    ServerLink_ = "gss" + Tag;
    ClientText_ = "198.51.100.2";
    ServerText_ = "198.51.100.1";
    // The chain stops at the first failure. Both veth ends are created straight in their
    // namespaces, then addressed, then brought up; loopback needs the same because interfaces of a
    // new namespace start down.
    bool Made = Run("ip netns add " + ClientNs_) && Run("ip netns add " + ServerNs_) &&
                Run("ip link add " + ClientLink_ + " netns " + ClientNs_ + " type veth peer name " + ServerLink_ +
                    " netns " + ServerNs_) &&
                Run("ip -n " + ClientNs_ + " addr add " + ClientText_ + "/24 dev " + ClientLink_) &&
                Run("ip -n " + ServerNs_ + " addr add " + ServerText_ + "/24 dev " + ServerLink_) &&
                Run("ip -n " + ClientNs_ + " link set lo up") && Run("ip -n " + ServerNs_ + " link set lo up") &&
                Run("ip -n " + ClientNs_ + " link set " + ClientLink_ + " up") &&
                Run("ip -n " + ServerNs_ + " link set " + ServerLink_ + " up");
    if (!Made) return Fail("the test namespaces could not be made");
  } else {
    // Without namespaces the servers share the machine's loopback, so they get free ports in place
    // of 53 and 80, and Nic hands out the mapping.
    DnsPort_ = FreePort(SOCK_DGRAM);
    HttpPort_ = FreePort(SOCK_STREAM);
  }
  bool Root = ::geteuid() == 0;
  if (Options.Dns || Options.Dhcp) {
    // Staying in the foreground keeps the spawned pid the one to stop. The machine's own
    // configuration, resolvers and hosts file are shut out, so answers come from the records given
    // here. Port 0 turns DNS off when just DHCP is wanted.
    std::vector<std::string> Args = {Program("dnsmasq"), "--no-daemon", "--conf-file=/dev/null", "--no-resolv",
                                     "--no-hosts", "--bind-interfaces", "--listen-address=" + ServerText_,
                                     "--port=" + std::to_string(Options.Dns ? DnsPort_ : 0), "--pid-file=",
                                     "--log-facility=-", "--log-queries"};
    if (Root) Args.push_back("--user=root");
    for (const auto &Record : Options.HostRecords) {
      Args.push_back("--host-record=" + Record.first + "," + (Record.second == "server" ? ServerText_ : Record.second));
    }
    for (const auto &Alias : Options.Aliases) {
      Args.push_back("--cname=" + Alias.first + "," + Alias.second);
    }
    if (Options.Dhcp) {
      // Using the client's address as both ends makes a pool of one. That address is already up on
      // the link, so --no-ping matters: a ping before the offer would find it in use.
      std::string Range = Options.DhcpOffersClientAddress ? ClientText_ + "," + ClientText_ : "198.51.100.50,198.51.100.60";
      Args.insert(Args.end(), {"--dhcp-range=" + Range + ",255.255.255.0,1h", "--no-ping",
                               "--dhcp-authoritative", "--log-dhcp", "--dhcp-leasefile=" + Dir_ + "/leases"});
      // Option 3 without a value stops dnsmasq from announcing itself as the router, which it does
      // by default.
      Args.push_back(Options.DhcpRouter ? "--dhcp-option=option:router," + ServerText_ : "--dhcp-option=3");
    }
    // The pid is stored before the wait, so a server that never answers is still stopped by the
    // destructor.
    Servers_.push_back(Spawn(Args, Dir_ + "/dnsmasq.log"));
    if (Options.Dns && !WaitServer(Namespaces_ ? ServerNs_ : "", ServerText_, DnsPort_, false)) {
      return Fail("dnsmasq did not answer (see " + Dir_ + "/dnsmasq.log)");
    }
    // There is no probe for DHCP, so a short pause stands in for one.
    if (Options.Dhcp) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (Options.PppoeServer) {
    if (!Installed("pppoe-server")) return Fail("pppoe-server is not installed (Debian package pppoe)");
    if (!Namespaces_) return Fail("pppoe-server needs network namespaces (root or CAP_NET_ADMIN)");
    std::string PidFile = Dir_ + "/pppoe-server.pid";
    Servers_.push_back(Spawn({Program("pppoe-server"), "-F", "-I", ServerLink_, "-C", Options.PppoeAcName, "-S",
                              Options.PppoeService, "-X", PidFile},
                             Dir_ + "/pppoe-server.log"));
    // It writes its pid file once it listens on the link.
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Ends on either the file or the deadline, which is why the file is tested again below.
    while (!std::filesystem::exists(PidFile) && std::chrono::steady_clock::now() < Deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!std::filesystem::exists(PidFile)) return Fail("pppoe-server did not start (see " + Dir_ + ")");
  }
  if (Options.Http) {
    WebRoot_ = Dir_ + "/www";
    for (const auto &File : Options.Files) {
      // The key is joined as plain text and needs its leading slash: "/a/b.zip" lands in
      // www/a/b.zip, but "b.zip" would become a file wwwb.zip beside the root.
      std::filesystem::path Path = WebRoot_ + File.first;
      std::filesystem::create_directories(Path.parent_path());
      std::ofstream(Path, std::ios::binary) << File.second;
    }
    // Needed even after the loop, since with no Files nothing else creates the root.
    std::filesystem::create_directories(WebRoot_);
    // nginx makes the folders named in its configuration under tmp, but not tmp itself.
    std::filesystem::create_directories(Dir_ + "/tmp");
    std::ofstream Config(Dir_ + "/nginx.conf");
    // One foreground process with no master means that the spawned pid is the whole server. The
    // temporary paths replace built-in defaults that an ordinary user may be unable to write.
    Config << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << Dir_ << "/nginx.pid;\n"
           << "error_log " << Dir_ << "/nginx-error.log;\nevents { worker_connections 64; }\n"
           << "http {\n  access_log off;\n  default_type application/octet-stream;\n"
           << "  types { application/zip zip; text/plain idx; }\n  keepalive_timeout 75s;\n"
           << "  client_body_temp_path " << Dir_ << "/tmp/body;\n  proxy_temp_path " << Dir_ << "/tmp/proxy;\n"
           << "  fastcgi_temp_path " << Dir_ << "/tmp/fastcgi;\n  uwsgi_temp_path " << Dir_ << "/tmp/uwsgi;\n"
           << "  scgi_temp_path " << Dir_ << "/tmp/scgi;\n"
           << "  server { listen " << ServerText_ << ":" << HttpPort_ << "; root " << WebRoot_ << "; }\n}\n";
    // Flushes the text to disk before nginx reads it; the stream would otherwise stay open until
    // the end of this block.
    Config.close();
    // -e repeats the log path because nginx opens an error log before it has read the
    // configuration.
    Servers_.push_back(Spawn({Program("nginx"), "-e", Dir_ + "/nginx-error.log", "-p", Dir_, "-c", Dir_ + "/nginx.conf"},
                             Dir_ + "/nginx.log"));
    if (!WaitServer(Namespaces_ ? ServerNs_ : "", ServerText_, HttpPort_, true)) {
      return Fail("nginx did not start (see " + Dir_ + "/nginx-error.log)");
    }
  }
  return true;
}

// The servers go first: a running process keeps its network namespace alive after the name is
// deleted, and may still write into the folder. An empty name means that Setup never got that far.
// Setting GS_NET_KEEP, to whatever value, leaves the logs for inspection.
TestNet::~TestNet() {
  for (pid_t Pid : Servers_) {
    // A failed fork left -1 here, and kill with -1 would signal every process the user may signal.
    if (Pid > 0) {
      ::kill(Pid, SIGTERM);
      ::waitpid(Pid, nullptr, 0);
    }
  }
  if (!ClientNs_.empty()) Run("ip netns del " + ClientNs_);
  if (!ServerNs_.empty()) Run("ip netns del " + ServerNs_);
  std::error_code Error;
  if (!Dir_.empty() && std::getenv("GS_NET_KEEP") == nullptr) std::filesystem::remove_all(Dir_, Error);
}

// With namespaces the real ports are used and no map is needed. On loopback, a free port 40053 for
// DNS gives the entry 53 -> 40053.
host::NetworkInterfaceOptions TestNet::Nic() const {
  host::NetworkInterfaceOptions Options;
  if (Namespaces_) {
    Options.Namespace = ClientNs_;
    Options.Link = ClientLink_;
  } else {
    Options.RemotePorts = {{53, DnsPort_}, {80, HttpPort_}};
  }
  return Options;
}

std::array<uint8_t, 4> TestNet::ClientAddress() const { return Parse(ClientText_); }
std::array<uint8_t, 4> TestNet::ServerAddress() const { return Parse(ServerText_); }

// ---- Raw frames on a link ---------------------------------------------------------------

LinkPeer::LinkPeer(const std::string &Namespace, const std::string &Link) {
  Fd_ = host::OpenSocketInNamespace(Namespace, AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
  ifreq Request{};
  std::snprintf(Request.ifr_name, sizeof Request.ifr_name, "%s", Link.c_str());
  ::ioctl(Fd_, SIOCGIFINDEX, &Request);
  // Must be read before the next ioctl: index and hardware address share a union in ifreq. The
  // name lies outside it, so the request can be reused.
  Index_ = Request.ifr_ifindex;
  ::ioctl(Fd_, SIOCGIFHWADDR, &Request);
  std::memcpy(Mac_, Request.ifr_hwaddr.sa_data, 6);
  // Before this bind the socket takes frames from every interface of the namespace; afterwards
  // just from this link.
  sockaddr_ll Bind{};
  Bind.sll_family = AF_PACKET;
  Bind.sll_protocol = htons(ETH_P_ALL);
  Bind.sll_ifindex = Index_;
  ::bind(Fd_, (sockaddr *)&Bind, sizeof Bind);
}

LinkPeer::~LinkPeer() {
  if (Fd_ >= 0) ::close(Fd_);
}

// Bytes is a whole frame with its Ethernet header, and must hold at least the six destination
// bytes copied into the address.
void LinkPeer::Send(const Frame &Bytes) {
  sockaddr_ll To{};
  To.sll_family = AF_PACKET;
  To.sll_ifindex = Index_;
  To.sll_halen = 6;
  std::memcpy(To.sll_addr, Bytes.data(), 6);
  ::sendto(Fd_, Bytes.data(), Bytes.size(), 0, (sockaddr *)&To, sizeof To);
}

// The first poll happens even with a TimeoutMs of 0, and each poll may last 10 ms, so the call can
// overrun by about that much. *Bytes is untouched when the result is false.
bool LinkPeer::Receive(Frame *Bytes, int TimeoutMs) {
  auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  do {
    pollfd Wait = {Fd_, POLLIN, 0};
    if (::poll(&Wait, 1, 10) <= 0) continue;
    Frame Got(2048);
    sockaddr_ll From{};
    socklen_t Length = sizeof From;
    ssize_t Count = ::recvfrom(Fd_, Got.data(), Got.size(), MSG_DONTWAIT, (sockaddr *)&From, &Length);
    // 14 bytes is a full Ethernet header, which lets callers index the type field unchecked. The
    // packet type test is needed because a socket for all protocols also sees frames this machine
    // sends.
    if (Count >= 14 && From.sll_pkttype != PACKET_OUTGOING) {
      Got.resize((size_t)Count);
      *Bytes = std::move(Got);
      return true;
    }
  } while (std::chrono::steady_clock::now() < Deadline);
  return false;
}

LinkPeer::Frame LinkPeer::Next(uint16_t Type) {
  auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  Frame Got;
  while (std::chrono::steady_clock::now() < Deadline) {
    // Frames of other types are read and dropped, so a later call will not find them. The type is
    // big-endian: bytes 0x88, 0x63 compare as 0x8863.
    if (Receive(&Got, 20) && (Got[12] << 8 | Got[13]) == Type) return Got;
  }
  return {};
}

// ---- Scripted peers ------------------------------------------------------------------

namespace {

// Unlike FreePort, keeps the socket open, so the port stays taken. SOCK_CLOEXEC keeps the
// descriptor out of programs started by Spawn.
int LoopbackSocket(int Type, uint16_t *Port) {
  int Fd = ::socket(AF_INET, Type | SOCK_CLOEXEC, 0);
  int On = 1;
  ::setsockopt(Fd, SOL_SOCKET, SO_REUSEADDR, &On, sizeof On);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(Fd, (sockaddr *)&Address, sizeof Address);
  socklen_t Length = sizeof Address;
  ::getsockname(Fd, (sockaddr *)&Address, &Length);
  *Port = ntohs(Address.sin_port);
  return Fd;
}

}  // namespace

// The thread starts last, once the socket, port and handler are in place. Reply runs on that
// thread, so state it shares with the test needs its own locking.
ScriptedUdpPeer::ScriptedUdpPeer(Handler Reply) : Reply_(std::move(Reply)) {
  Fd_ = LoopbackSocket(SOCK_DGRAM, &Port_);
  Thread_ = std::thread([this] {
    while (!Stop_) {
      pollfd Wait = {Fd_, POLLIN, 0};
      if (::poll(&Wait, 1, 20) <= 0) continue;
      // Larger than the biggest UDP datagram, so no query is cut short.
      std::vector<uint8_t> Query(65536);
      sockaddr_in From{};
      socklen_t Length = sizeof From;
      ssize_t Count = ::recvfrom(Fd_, Query.data(), Query.size(), 0, (sockaddr *)&From, &Length);
      if (Count < 0) continue;
      Query.resize((size_t)Count);
      // Counted before the handler runs, so queries met with silence are included.
      Queries_++;
      for (const std::vector<uint8_t> &Reply : Reply_(Query)) {
        ::sendto(Fd_, Reply.data(), Reply.size(), 0, (sockaddr *)&From, Length);
      }
    }
  });
}

ScriptedUdpPeer::~ScriptedUdpPeer() {
  // The thread must be joined before the descriptor is closed, or it could poll a number already
  // reused for something else.
  Stop_ = true;
  Thread_.join();
  ::close(Fd_);
}

bool ScriptedTcpPeer::Connection::Send(const std::string &Bytes) {
  size_t Sent = 0;
  while (Sent < Bytes.size()) {
    // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished client
    // into a false result instead of a SIGPIPE that would end the test program.
    ssize_t Count = ::send(Fd, Bytes.data() + Sent, Bytes.size() - Sent, MSG_NOSIGNAL);
    if (Count <= 0) return false;
    Sent += (size_t)Count;
  }
  return true;
}

// Connections are served one after another on a single thread; further clients wait in the listen
// queue until the current one closes.
ScriptedTcpPeer::ScriptedTcpPeer(Handler Serve) : Serve_(std::move(Serve)) {
  Fd_ = LoopbackSocket(SOCK_STREAM, &Port_);
  ::listen(Fd_, 8);
  Thread_ = std::thread([this] {
    while (!Stop_) {
      pollfd Wait = {Fd_, POLLIN, 0};
      if (::poll(&Wait, 1, 20) <= 0) continue;
      int Client = ::accept(Fd_, nullptr, nullptr);
      if (Client < 0) continue;
      Connections_++;
      Connection Link{Client};
      std::string Pending;
      bool Open = true;
      for (int Index = 0; Open && !Stop_;) {
        size_t End = Pending.find("\r\n\r\n");
        if (End != std::string::npos) {
          // The blank line belongs to the request, and anything after it stays in Pending. Two
          // requests arriving in one read are thus served in turn, as Index 0 and 1.
          std::string Request = Pending.substr(0, End + 4);
          Pending.erase(0, End + 4);
          {
            std::lock_guard<std::mutex> Lock(Mutex_);
            // Recorded before Serve_ answers, so a test that has seen the reply finds the request
            // in Requests. The lock is released first, which lets the handler call Requests
            // itself.
            Requests_.push_back(Request);
          }
          Open = Serve_(Link, Request, Index++);
          continue;
        }
        pollfd In = {Client, POLLIN, 0};
        if (::poll(&In, 1, 20) <= 0) continue;
        char Buffer[4096];
        ssize_t Count = ::recv(Client, Buffer, sizeof Buffer, 0);
        // Covers both a closed connection and an error; an unfinished request in Pending is
        // dropped.
        if (Count <= 0) break;
        Pending.append(Buffer, (size_t)Count);
      }
      ::close(Client);
    }
  });
}

ScriptedTcpPeer::~ScriptedTcpPeer() {
  Stop_ = true;
  // A handler still running has to return before the join completes.
  Thread_.join();
  ::close(Fd_);
}

std::vector<std::string> ScriptedTcpPeer::Requests() const {
  std::lock_guard<std::mutex> Lock(Mutex_);
  // Returns a copy, as the thread may append as soon as the lock is gone.
  return Requests_;
}

}  // namespace testing_support
