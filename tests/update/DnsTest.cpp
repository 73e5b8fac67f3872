// The DNS client: the query's bytes, the reply checks, and the session over
// the simulated UDP4 against a scripted responder on loopback.
#include <gtest/gtest.h>

#include "host/bs/Clock.h"
#include "host/bs/Events.h"
#include "host/bs/Faults.h"
#include "host/bs/ProtocolDatabase.h"
#include "protocol/Udp4.h"
#include "update/NetFixture.h"

namespace update_tests {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Query(const char *Name, uint16_t Id = 0x1234) {
  UINT8 Buffer[128];
  UINTN Length = 0, Question = 0;
  EXPECT_EQ(DnsBuildQuery(Id, Name, Buffer, sizeof Buffer, &Length, &Question), EFI_SUCCESS);
  return Bytes(Buffer, Buffer + Length);
}

TEST(DnsQuery, BytesOfTheQuery) {
  EXPECT_EQ(Query("a.b"), (Bytes{0x12, 0x34, 0x01, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 'a', 1, 'b', 0, 0, 1, 0, 1}));
  EXPECT_EQ(Query("host"), (Bytes{0x12, 0x34, 0x01, 0, 0, 1, 0, 0, 0, 0, 0, 0, 4, 'h', 'o', 's', 't', 0, 0, 1, 0, 1}));
}

TEST(DnsQuery, NamesThatDoNotFitAreRefused) {
  UINT8 Buffer[128];
  UINTN Length = 0, Question = 0;
  std::string Label63(63, 'x'), Label64(64, 'x');
  EXPECT_EQ(DnsBuildQuery(1, (Label63 + ".a").c_str(), Buffer, sizeof Buffer, &Length, &Question), EFI_SUCCESS);
  for (const std::string &Name : {Label64, std::string("a..b"), std::string(".a"), std::string(""),
                                   Label63 + "." + Label63}) {
    EXPECT_EQ(DnsBuildQuery(1, Name.c_str(), Buffer, sizeof Buffer, &Length, &Question), EFI_INVALID_PARAMETER)
        << Name;
  }
}

// A reply to Query(Name, Id) with the given answers (each: name bytes, type,
// data).
struct Answer {
  Bytes Name;
  uint16_t Type;
  Bytes Data;
};
Bytes Reply(const Bytes &Q, const std::vector<Answer> &Answers, uint8_t Flags2 = 0x80) {
  Bytes R = Q;
  R[2] = 0x81;
  R[3] = Flags2;
  R[6] = (uint8_t)(Answers.size() >> 8);
  R[7] = (uint8_t)Answers.size();
  for (const Answer &A : Answers) {
    R.insert(R.end(), A.Name.begin(), A.Name.end());
    R.insert(R.end(), {(uint8_t)(A.Type >> 8), (uint8_t)A.Type, 0, 1, 0, 0, 0, 60, (uint8_t)(A.Data.size() >> 8),
                       (uint8_t)A.Data.size()});
    R.insert(R.end(), A.Data.begin(), A.Data.end());
  }
  return R;
}
const Bytes kPointer = {0xC0, 0x0C};

class DnsReply : public NetTest {
 protected:
  EFI_STATUS Parse(const Bytes &Q, const Bytes &R) {
    // The reply alone in a buffer of its size, so that ASan sees any read past it.
    std::unique_ptr<uint8_t[]> Copy(new uint8_t[R.size() + (R.empty() ? 1 : 0)]);
    if (!R.empty()) std::memcpy(Copy.get(), R.data(), R.size());
    return DnsParseReply(Q.data(), Q.size() - 17, Copy.get(), R.size());
  }
};

TEST_F(DnsReply, Cases) {
  Bytes Q = Query("update.kovo.test");
  Bytes Cname = {3, 'c', 'd', 'n', 0xC0, 0x0C};
  struct Case {
    const char *What;
    Bytes Reply;
    EFI_STATUS Result;
    uint8_t Address[4];
  } const Cases[] = {
      {"an A record", Reply(Q, {{kPointer, 1, {10, 1, 2, 3}}}), 0, {10, 1, 2, 3}},
      {"a CNAME, then the A record", Reply(Q, {{kPointer, 5, Cname}, {Cname, 1, {10, 4, 5, 6}}}), 0, {10, 4, 5, 6}},
      {"a long skipped record", Reply(Q, {{kPointer, 16, Bytes(300, 'x')}, {kPointer, 1, {10, 7, 8, 9}}}), 0, {10, 7, 8, 9}},
      {"an uncompressed answer name", Reply(Q, {{Bytes(Q.begin() + 12, Q.end() - 4), 1, {10, 0, 0, 1}}}), 0, {10, 0, 0, 1}},
      {"no answer", Reply(Q, {}), 1, {}},
      {"an A record of 16 bytes", Reply(Q, {{kPointer, 1, Bytes(16, 7)}}), 1, {}},
      {"recursion not available", Reply(Q, {{kPointer, 1, {10, 1, 2, 3}}}, 0x00), 1, {}},
  };
  for (const Case &C : Cases) {
    RemoteIP = Ip(1, 1, 1, 1);
    EXPECT_EQ(Parse(Q, C.Reply), C.Result) << C.What;
    EFI_IPv4_ADDRESS Expected = C.Result == 0 ? Ip(C.Address[0], C.Address[1], C.Address[2], C.Address[3]) : Ip(1, 1, 1, 1);
    EXPECT_EQ(std::memcmp(RemoteIP.Addr, Expected.Addr, 4), 0) << C.What;
  }
}

TEST_F(DnsReply, WrongIdsAndQuestions) {
  Bytes Q = Query("a.b");
  Bytes Good = Reply(Q, {{kPointer, 1, {10, 1, 2, 3}}});
  for (int Byte : {0, 1, 5, 13, 14}) {
    Bytes Bad = Good;
    Bad[Byte] ^= 0x40;
    RemoteIP = Ip(1, 1, 1, 1);
    EXPECT_EQ(Parse(Q, Bad), 1) << "byte " << Byte;
    EXPECT_EQ(RemoteIP.Addr[0], 1);
  }
  EXPECT_NE(Log().find("Transaction ID wrong!"), std::string::npos);
  EXPECT_NE(Log().find("question query wrong!"), std::string::npos);
}

// Every truncation of a reply, and answers whose lengths lie, are refused
// without a read past the reply.
TEST_F(DnsReply, TruncatedAndLyingRepliesAreRefused) {
  Bytes Q = Query("update.kovo.test");
  Bytes Good = Reply(Q, {{kPointer, 5, {3, 'a', 'b', 'c', 0}}, {kPointer, 1, {10, 1, 2, 3}}});
  for (size_t Size = 0; Size < Good.size(); Size++) {
    EXPECT_EQ(Parse(Q, Bytes(Good.begin(), Good.begin() + Size)), 1) << Size;
  }
  Bytes Lying = Reply(Q, {{kPointer, 1, {10, 1, 2, 3}}});
  Lying[Lying.size() - 5] = 0x40;  // RDLENGTH 0x4004
  EXPECT_EQ(Parse(Q, Lying), 1);
  Bytes ManyAnswers = Reply(Q, {{kPointer, 16, {1}}});
  ManyAnswers[6] = 0xFF;
  ManyAnswers[7] = 0xFF;
  EXPECT_EQ(Parse(Q, ManyAnswers), 1);
  Bytes Looping = Reply(Q, {{Bytes{63}, 1, {}}});
  EXPECT_EQ(Parse(Q, Looping), 1);
}

// ---- The session over the simulated UDP4 ------------------------------------------

class DnsSession : public NetTest {};

TEST_F(DnsSession, ResolvesThroughAScriptedServer) {
  testing_support::ScriptedUdpPeer Server([](const Bytes &Q) {
    return std::vector<Bytes>{Reply(Q, {{kPointer, 1, {10, 9, 8, 7}}})};
  });
  host::NetworkInterface &Nic = LoopbackNic(Server.Port(), 0);
  ConnectDns(Nic);
  EXPECT_EQ(DNS_GetIPbyName(&gKovoDns, Dns, "update.kovo.test"), 0u);
  EXPECT_EQ(std::memcmp(RemoteIP.Addr, Ip(10, 9, 8, 7).Addr, 4), 0);
  EXPECT_EQ(DNS_GetIdxIPbyName(&gKovoDns, Dns), 0u);
  EXPECT_EQ(Server.Queries(), 2);
  EXPECT_EQ(Nic.UnrecycledReceives(), 0u) << "the reply's receive data was not recycled";
  EXPECT_NE(Dns->Udp4CfgData->StationPort, 0);
  EXPECT_EQ(Dns->Udp4pack->Udp4SessionData->SourcePort, Dns->Udp4CfgData->StationPort);
}

TEST_F(DnsSession, ChildLifeCycle) {
  testing_support::ScriptedUdpPeer Server([](const Bytes &) { return std::vector<Bytes>{}; });
  host::NetworkInterface &Nic = LoopbackNic(Server.Port(), 0);
  ConnectDns(Nic);
  ASSERT_EQ(Nic.LiveChildren(), 1u);
  auto Opens = Fw().protocols().OpenRecords(Dns->Udp4pack->UdpInstanceHandle, gEfiUdp4ProtocolGuid);
  ASSERT_EQ(Opens.size(), 1u);
  EXPECT_EQ(Opens[0].AgentHandle, gImageHandle);
  EXPECT_EQ(Opens[0].ControllerHandle, Dns->Udp4pack->UdpInstanceHandle);
  EXPECT_EQ(Opens[0].Attributes, EFI_OPEN_PROTOCOL_BY_DRIVER);
  // A second connect and a second init replace the child, not add one.
  ASSERT_EQ(DNSConnect(&gKovoDns, Nic.Handle(), nullptr, Dns), EFI_SUCCESS);
  EXPECT_EQ(Nic.LiveChildren(), 1u);
  size_t Events = Fw().events().OpenCount();
  ConnectDns(Nic);
  EXPECT_EQ(Nic.LiveChildren(), 1u);
  EXPECT_EQ(Fw().events().OpenCount(), Events);
  DnsSessionFree();
  EXPECT_EQ(Nic.LiveChildren(), 0u);
  EXPECT_EQ(DNSConnect(&gKovoDns, nullptr, nullptr, nullptr), EFI_ABORTED);
}

TEST_F(DnsSession, NoReplyTimesOutAfterTenSecondsAndTheNextQueryWorks) {
  std::atomic<int> Answered{0};
  testing_support::ScriptedUdpPeer Server([&Answered](const Bytes &Q) {
    // The first query goes unanswered.
    if (Answered++ == 0) return std::vector<Bytes>{};
    return std::vector<Bytes>{Reply(Q, {{kPointer, 1, {10, 1, 1, 1}}})};
  });
  host::NetworkInterface &Nic = LoopbackNic(Server.Port(), 0);
  ConnectDns(Nic);
  uint64_t Start = Fw().clock().Now();
  EXPECT_EQ(DNS_GetIPbyName(&gKovoDns, Dns, "a.b"), EFI_TIMEOUT);
  uint64_t Waited = Fw().clock().Now() - Start;
  EXPECT_GE(Waited, 100000000u);
  EXPECT_LT(Waited, 110000000u);
  EXPECT_EQ(DNS_GetIPbyName(&gKovoDns, Dns, "a.b"), 0u);
  EXPECT_EQ(RemoteIP.Addr[1], 1);
}

TEST_F(DnsSession, ARepliesWithWrongIdsAreNotTaken) {
  testing_support::ScriptedUdpPeer Server([](const Bytes &Q) {
    Bytes R = Reply(Q, {{kPointer, 1, {10, 6, 6, 6}}});
    R[1] ^= 1;
    return std::vector<Bytes>{R};
  });
  host::NetworkInterface &Nic = LoopbackNic(Server.Port(), 0);
  ConnectDns(Nic);
  EXPECT_EQ(DNS_GetIPbyName(&gKovoDns, Dns, "a.b"), 1u);
  EXPECT_EQ(RemoteIP.Addr[0], 0);
  EXPECT_EQ(Nic.UnrecycledReceives(), 0u);
}

TEST_F(DnsSession, RoutesSkipTheZeroGatewayAndStopAtAFailure) {
  testing_support::ScriptedUdpPeer Server([](const Bytes &) { return std::vector<Bytes>{}; });
  host::NetworkInterface &Nic = LoopbackNic(Server.Port(), 0);
  EFI_IP4_ROUTE_TABLE Table[3] = {{Ip(0, 0, 0, 0), Ip(0, 0, 0, 0), Ip(0, 0, 0, 0)},
                                  {Ip(10, 0, 0, 0), Ip(255, 0, 0, 0), Ip(127, 0, 0, 2)},
                                  {Ip(0, 0, 0, 0), Ip(0, 0, 0, 0), Ip(127, 0, 0, 3)}};
  EFI_IP4_IPCONFIG_DATA Only0{Ip(127, 0, 0, 1), Ip(255, 0, 0, 0), 1, Table};
  ConnectDns(Nic, &Only0);
  EXPECT_TRUE(Nic.Routes().empty());

  EFI_IP4_IPCONFIG_DATA All{Ip(127, 0, 0, 1), Ip(255, 0, 0, 0), 3, Table};
  Fw().faults().Fail("Udp4.Routes", EFI_NO_MAPPING, 1);
  ASSERT_EQ(DNSInit(&gKovoDns, &Dns, Ip(255, 0, 0, 0)), EFI_SUCCESS);
  EXPECT_EQ(DNSConnect(&gKovoDns, Nic.Handle(), &All, Dns), EFI_NO_MAPPING);
  ASSERT_EQ(Nic.Routes().size(), 1u);
  EXPECT_EQ(Nic.Routes()[0].Gateway, (std::array<uint8_t, 4>{127, 0, 0, 2}));
  EXPECT_NE(Log().find("Udp Add Route Fail, Status = "), std::string::npos);
}

}  // namespace
}  // namespace update_tests
