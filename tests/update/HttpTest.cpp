// The HTTP client over the simulated TCP4 against a scripted server on
// loopback: the request, the status, the body by its Content-Length, and the
// ways a server can misbehave.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/bs/Clock.h"
#include "update/NetFixture.h"

namespace update_tests {
namespace {

using Peer = testing_support::ScriptedTcpPeer;

class HttpTest : public NetTest {
 protected:
  // Connects to the scripted server and GETs Path; the body in Body.
  EFI_STATUS Fetch(Peer &Server, const char *Path = "/file") {
    if (Http == nullptr) {
      RemoteIP = Ip(127, 0, 0, 1);
      host::NetworkInterface &Nic = LoopbackNic(0, Server.Port());
      EFI_STATUS Status = ConnectHttp(Nic);
      if (EFI_ERROR(Status)) return Status;
    }
    EFI_STATUS Status = HTTP_GET(Http, "update.kovo.test", Path);
    if (EFI_ERROR(Status)) return Status;
    VOID *Buffer = nullptr;
    UINTN Size = 0;
    Status = HTTP_RecieveFile(Http, Http->Tcp4pack, &Buffer, &Size);
    Body.assign((const char *)Buffer, Size);
    if (Buffer != nullptr) gBS->FreePool(Buffer);
    return Status;
  }
  std::string Body;
};

std::string Response(const std::string &Body, const std::string &Extra = "") {
  return "HTTP/1.1 200 OK\r\nServer: scripted\r\nContent-Length: " + std::to_string(Body.size()) + "\r\n" + Extra +
         "\r\n" + Body;
}

TEST_F(HttpTest, TheRequestAsksForNoEncodingItCannotUndo) {
  Peer Server([](Peer::Connection &C, const std::string &, int) { return C.Send(Response("hello")); });
  EXPECT_EQ(Fetch(Server, "/pub/KOVO/mb/idx/X399/ZEB-KESTRA-EXTREME.idx"), EFI_SUCCESS);
  EXPECT_EQ(Body, "hello");
  ASSERT_EQ(Server.Requests().size(), 1u);
  EXPECT_EQ(Server.Requests()[0],
            "GET /pub/KOVO/mb/idx/X399/ZEB-KESTRA-EXTREME.idx HTTP/1.1\r\nAccept: */*\r\n"
            "Accept-Encoding: identity\r\nHost: update.kovo.test\r\nConnection: Keep-Alive\r\n\r\n");
}

TEST_F(HttpTest, RequestTextFromOutsideCannotAddHeaders) {
  Peer Server([](Peer::Connection &C, const std::string &, int) { return C.Send(Response("x")); });
  EXPECT_EQ(Fetch(Server, "/a\r\nX-Injected: 1"), HTTP_REQUEST_FAILED);
  EXPECT_EQ(Fetch(Server, ("/" + std::string(127, 'p')).c_str()), HTTP_REQUEST_FAILED);
  EXPECT_EQ(Fetch(Server, ("/" + std::string(126, 'p')).c_str()), EFI_SUCCESS);
  EXPECT_EQ(Server.Requests().size(), 1u);
}

// Responses and how they end: one line per case, each on a new connection.
TEST_F(HttpTest, Responses) {
  std::string Long(5000, 'b');
  for (size_t Index = 0; Index < Long.size(); Index++) Long[Index] = (char)('a' + Index % 26);
  struct Case {
    const char *What;
    std::vector<std::string> Segments;  // sent with a pause between them
    bool CloseAfter;
    EFI_STATUS Status;
    std::string Body;
  } const Cases[] = {
      {"404", {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"}, false, HTTP_REQUEST_FAILED, ""},
      {"5000 bytes in segments of 1000 and the rest",
       {Response(Long).substr(0, 1000), Response(Long).substr(1000)}, false, EFI_SUCCESS, Long},
      {"an empty body", {Response("")}, false, EFI_SUCCESS, ""},
      {"no Content-Length", {"HTTP/1.1 200 OK\r\n\r\nbody without length"}, true, EFI_CONNECTION_FIN, ""},
      {"the header split inside its blank line", {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r", "\nabc"}, false,
       EFI_SUCCESS, "abc"},
      {"a header name in another case, blanks around the value",
       {"HTTP/1.1 200 OK\r\ncontent-LENGTH:\t 4 \r\n\r\nwxyz"}, false, EFI_SUCCESS, "wxyz"},
      {"bytes past the Content-Length", {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokJUNK"}, false, EFI_SUCCESS,
       "ok"},
      {"the server closes inside the body", {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort"}, true,
       EFI_CONNECTION_FIN, ""},
      {"no status line", {"garbage\r\n\r\n"}, false, HTTP_REQUEST_FAILED, ""},
      {"a body over the limit", {"HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\n"}, false,
       HTTP_REQUEST_FAILED, ""},
  };
  for (const Case &C : Cases) {
    Peer Server([&C](Peer::Connection &Link, const std::string &, int) {
      for (const std::string &Segment : C.Segments) {
        Link.Send(Segment);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
      }
      return !C.CloseAfter;
    });
    Http = nullptr;
    EXPECT_EQ(Fetch(Server), C.Status) << C.What;
    EXPECT_EQ(Body, C.Body) << C.What;
    HttpSessionFree();
    Nics.clear();
  }
}

TEST_F(HttpTest, ASlowServerIsWaitedFor) {
  Peer Server([](Peer::Connection &C, const std::string &, int) {
    std::string Whole = Response("slowly but surely");
    for (char Byte : Whole) {
      C.Send(std::string(1, Byte));
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return true;
  });
  EXPECT_EQ(Fetch(Server), EFI_SUCCESS);
  EXPECT_EQ(Body, "slowly but surely");
}

TEST_F(HttpTest, ASilentServerEndsTheReceiveAfterThirtySeconds) {
  std::atomic<bool> Done{false};
  Peer Server([&Done](Peer::Connection &C, const std::string &, int) {
    C.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
    for (int Wait = 0; Wait < 6000 && !Done; Wait++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return false;
  });
  uint64_t Start = 0;
  RemoteIP = Ip(127, 0, 0, 1);
  // Polls wait less real time here: 30 s of platform time pass quickly.
  host::NetworkInterfaceOptions Options;
  Options.RemotePorts[80] = Server.Port();
  Options.PollWaitMicroseconds = 20;
  NetStationAddress = Ip(127, 0, 0, 1);
  ASSERT_EQ(ConnectHttp(AddNic(Options)), EFI_SUCCESS);
  Start = Fw().clock().Now();
  EXPECT_EQ(Fetch(Server), EFI_TIMEOUT);
  Done = true;
  EXPECT_GE(Fw().clock().Now() - Start, 300000000u);
  EXPECT_EQ(Body, "");
}

TEST_F(HttpTest, KeptAliveForTheNextRequestAndConnectedAgainAfterTheServerClosed) {
  Peer Server([](Peer::Connection &C, const std::string &, int Index) {
    C.Send(Response("answer " + std::to_string(Index)));
    return Index == 0;  // the second request's connection closes after it
  });
  EXPECT_EQ(Fetch(Server), EFI_SUCCESS);
  EXPECT_EQ(Body, "answer 0");
  EXPECT_EQ(Fetch(Server), EFI_SUCCESS);
  EXPECT_EQ(Body, "answer 1");
  EXPECT_EQ(Server.Connections(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Fetch(Server), EFI_SUCCESS);
  EXPECT_EQ(Body, "answer 0");
  EXPECT_EQ(Server.Connections(), 2);
  EXPECT_EQ(HTTPDisconnect(&gKovoHttp, Http), EFI_SUCCESS);
  EXPECT_EQ(Nics[0]->LiveChildren(), 0u);
}

// A failed response leaves no bytes behind for the next request.
TEST_F(HttpTest, AfterAFailedResponseTheNextRequestStartsClean) {
  std::atomic<int> Served{0};
  Peer Server([&Served](Peer::Connection &C, const std::string &, int) {
    if (Served++ == 0) return C.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
    return C.Send(Response("found"));
  });
  EXPECT_EQ(Fetch(Server, "/missing"), HTTP_REQUEST_FAILED);
  EXPECT_EQ(Fetch(Server, "/present"), EFI_SUCCESS);
  EXPECT_EQ(Body, "found");
  EXPECT_EQ(Server.Connections(), 2);
  EXPECT_EQ(HTTPDisconnect(&gKovoHttp, Http), EFI_SUCCESS);
  EXPECT_EQ(Nics[0]->LiveChildren(), 0u);
}

TEST_F(HttpTest, ARefusedConnectionFails) {
  uint16_t Closed;
  {
    Peer Gone([](Peer::Connection &, const std::string &, int) { return false; });
    Closed = Gone.Port();
  }
  RemoteIP = Ip(127, 0, 0, 1);
  EXPECT_EQ(ConnectHttp(LoopbackNic(0, Closed)), EFI_CONNECTION_REFUSED);
}

}  // namespace
}  // namespace update_tests
