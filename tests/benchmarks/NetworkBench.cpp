// The network clients against real servers on this machine: the download
// of a 64 MiB file from nginx through the simulated TCP4 (HTTP_GET and
// HTTP_RecieveFile), and one name resolution against dnsmasq through the
// simulated UDP4.  Each reports vs_reference: our wall time divided by a
// reference client's on the same server in the same run, curl fetching the
// same file and dig resolving the same name (dig resolves a batch of names
// in one process, so that its start-up is not counted).  Both servers run
// in test namespaces where the machine allows, else on loopback.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "engine/rtl/Rtl.h"
#include "host/board/StandardPlatform.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/net/Network.h"
#include "support/NetPeers.h"
#include "update/net/NetClients.h"
#include "BenchSupport.h"

namespace {

constexpr size_t kFileBytes = 64u << 20;
constexpr int kDigBatch = 200;
const EFI_GUID kBenchImage = {0x52C0A1F7, 0x0B3E, 0x4D29, {0x8F, 0x61, 0x2A, 0x93, 0x4C, 0x07, 0xE5, 0x1D}};

// One platform, one NIC and one pair of servers for the process.
struct Bench {
  Bench() {
    testing_support::TestNetOptions Options;
    Options.Dns = true;
    Options.Http = true;
    Options.HostRecords = {{"update.kovo.test", "server"}};
    std::string File(kFileBytes, '\0');
    for (size_t Index = 0; Index < File.size(); Index++) File[Index] = (char)(Index * 131 >> 7);
    Options.Files = {{"/big.bin", File}};
    Net = testing_support::TestNet::Start(Options, &Why);
    if (Net == nullptr) return;
    Fw = std::make_unique<host::Firmware>();
    host::InstallStandardPlatform(*Fw);
    gST = Fw->SystemTable();
    gBS = Fw->BootServices();
    gRT = Fw->RuntimeServices();
    static int Tag;
    EFI_HANDLE Image = nullptr;
    Fw->protocols().Install(&Image, &kBenchImage, &Tag);
    gImageHandle = Image;
    gKovoDns.ImageHandle = Image;
    gKovoHttp.ImageHandle = Image;
    Nic = std::make_unique<host::NetworkInterface>(*Fw, Net->Nic());
    auto Address = Net->ClientAddress();
    CopyMem(NetStationAddress.Addr, Address.data(), 4);
    Address = Net->ServerAddress();
    CopyMem(NetDnsServerAddress.Addr, Address.data(), 4);
    CopyMem(RemoteIP.Addr, Address.data(), 4);
    EFI_IPv4_ADDRESS Mask = {{255, 255, 255, 0}};
    if (EFI_ERROR(DNSInit(&gKovoDns, &Dns, Mask)) || EFI_ERROR(DNSConnect(&gKovoDns, Nic->Handle(), nullptr, Dns)) ||
        EFI_ERROR(HTTPInit(&gKovoHttp, &Http, NetStationAddress, Mask)) ||
        EFI_ERROR(HTTPConnect(&gKovoHttp, Nic->Handle(), nullptr, Http))) {
      Why = "the clients could not connect";
      Net.reset();
    }
  }
  // The sessions, the NIC and the platform go before the servers and the
  // namespaces, which must not outlive the process.
  ~Bench() {
    if (Fw != nullptr) {
      DnsSessionFree();
      HttpSessionFree();
      Nic.reset();
      Fw.reset();
    }
    Net.reset();
  }
  // A command run in the client's namespace (or here on loopback).
  std::string InClient(const std::string &Command) const {
    return Net->Namespaces() ? "ip netns exec " + Net->Nic().Namespace + " " + Command : Command;
  }
  std::unique_ptr<testing_support::TestNet> Net;
  std::unique_ptr<host::Firmware> Fw;
  std::unique_ptr<host::NetworkInterface> Nic;
  DNS_SESSION *Dns = nullptr;
  HTTP_SESSION *Http = nullptr;
  std::string Why;
};

Bench &TheBench() {
  static Bench Instance;
  return Instance;
}

bool Download(Bench &B) {
  if (EFI_ERROR(HTTP_GET(B.Http, "update.kovo.test", "/big.bin"))) return false;
  VOID *Body = nullptr;
  UINTN Size = 0;
  EFI_STATUS Status = HTTP_RecieveFile(B.Http, B.Http->Tcp4pack, &Body, &Size);
  if (Body != nullptr) gBS->FreePool(Body);
  return !EFI_ERROR(Status) && Size == kFileBytes;
}

void BM_HttpDownload64MiB(benchmark::State &State) {
  Bench &B = TheBench();
  if (B.Net == nullptr) {
    State.SkipWithError(("no server: " + B.Why).c_str());
    return;
  }
  std::string Curl = B.InClient("curl -s -o /dev/null http://" + B.Net->ServerText() + ":" +
                                std::to_string(B.Net->HttpPort()) + "/big.bin");
  double Reference = bench_support::SecondsPerRun([&] { std::system(Curl.c_str()); }, 1.0);
  if (!Download(B)) {
    State.SkipWithError("the download failed");
    return;
  }
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    if (!Download(B)) {
      State.SkipWithError("the download failed");
      return;
    }
  }
  double Ours = Clock.SecondsPerIteration(State);
  State.counters["MiB_per_s"] = (double)kFileBytes / (1 << 20) / Ours;
  State.counters["curl_ms"] = Reference * 1e3;
  State.counters["vs_reference"] = Ours / Reference;
}
BENCHMARK(BM_HttpDownload64MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DnsResolve(benchmark::State &State) {
  Bench &B = TheBench();
  if (B.Net == nullptr) {
    State.SkipWithError(("no server: " + B.Why).c_str());
    return;
  }
  std::string Batch = "/tmp/gs-dig-" + std::to_string(::getpid());
  {
    std::ofstream Names(Batch);
    for (int Index = 0; Index < kDigBatch; Index++) Names << "update.kovo.test\n";
  }
  std::string Dig = B.InClient("dig +short +tries=1 @" + B.Net->ServerText() + " -p " +
                               std::to_string(B.Net->DnsPort()) + " -f " + Batch + " >/dev/null");
  double Reference = bench_support::SecondsPerRun([&] { std::system(Dig.c_str()); }, 1.0) / kDigBatch;
  std::remove(Batch.c_str());
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    if (DNS_GetIPbyName(&gKovoDns, B.Dns, "update.kovo.test") != 0) {
      State.SkipWithError("the name was not resolved");
      return;
    }
  }
  double Ours = Clock.SecondsPerIteration(State);
  State.counters["dig_us"] = Reference * 1e6;
  State.counters["vs_reference"] = Ours / Reference;
}
BENCHMARK(BM_DnsResolve)->Unit(benchmark::kMicrosecond);

}  // namespace
