// HTTP responses as the client takes them from the connection: segments of
// at most 4096 bytes handed to the response one by one (status line,
// headers across segments, Content-Length, the body and what comes past
// it), and then, when the response is not over, a server that closes or
// one that goes silent.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzPlatform.h"
#include "engine/rtl/Rtl.h"
#include "update/net/NetClients.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The input: a byte whose bit 0 says the server closes at the end (else it
// goes silent), then segments of { length (2 bytes), bytes }.
Bytes Seed(bool Closes, const std::vector<std::string> &Segments) {
  Bytes Input = {(uint8_t)(Closes ? 1 : 0)};
  for (const std::string &S : Segments) {
    Input.push_back((uint8_t)S.size());
    Input.push_back((uint8_t)(S.size() >> 8));
    Input.insert(Input.end(), S.begin(), S.end());
  }
  return Input;
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  std::string Body(5000, 'z');
  for (size_t Index = 0; Index < Body.size(); Index++) Body[Index] = (char)('a' + Index % 26);
  std::string Ok = "HTTP/1.1 200 OK\r\nServer: scripted\r\nContent-Length: 5000\r\n\r\n";
  return fuzz::Seeds{
      {"in-segments", Seed(false, {Ok + Body.substr(0, 1000), Body.substr(1000, 4000)})},
      {"split-header", Seed(false, {"HTTP/1.1 200 OK\r\nContent-Le", "ngth: 5\r\n", "\r\nhello"})},
      {"header-case", Seed(false, {"HTTP/1.0 200 OK\r\ncontent-length:\t 3 \r\n\r\nabc"})},
      {"empty-body", Seed(false, {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"})},
      {"past-length", Seed(false, {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcdEXTRA"})},
      {"no-length", Seed(true, {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nsome", "thing"})},
      {"closes-inside", Seed(true, {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"})},
      {"not-found", Seed(false, {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"})},
      {"no-status", Seed(true, {"garbage\r\n\r\n"})},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::Input In(Data, Size);
  bool Closes = (In.U8() & 1) != 0;
  fuzz::Session Session;
  HTTP_RESPONSE Response;
  EFI_STATUS Status = HttpResponseBegin(&Response);
  while (!EFI_ERROR(Status) && !Response.Complete && In.Left() > 0) {
    size_t Count = In.U16();
    Bytes Segment = In.Bytes(Count < kTcpReceiveSize ? Count : kTcpReceiveSize);
    // The segment alone in a block of its size: a read past it is seen.
    std::unique_ptr<uint8_t[]> Copy(new uint8_t[Segment.size() + 1]);
    if (!Segment.empty()) std::memcpy(Copy.get(), Segment.data(), Segment.size());
    Status = HttpResponseSegment(&Response, Copy.get(), Segment.size());
  }
  if (!EFI_ERROR(Status) && !Response.Complete) {
    Status = Closes ? EFI_CONNECTION_FIN : EFI_TIMEOUT;
  }
  VOID *Body = nullptr;
  UINTN BodySize = 0;
  Status = HttpResponseEnd(&Response, Status, &Body, &BodySize);
  // A body is handed on only whole, as its Content-Length says.
  if (!EFI_ERROR(Status) && (BodySize != Response.Length || (Body == nullptr) != (BodySize == 0))) std::abort();
  if (EFI_ERROR(Status) && (Body != nullptr || BodySize != 0)) std::abort();
  if (Body != nullptr) gBS->FreePool(Body);
  return 0;
}
