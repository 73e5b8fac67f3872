// DNS replies as the client takes them: the query the client would send for
// a host name (the update server's, or one the input names), then a reply
// matched against it, its answers walked for the first A record.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzPlatform.h"
#include "update/net/NetClients.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The input: the name's length (0: the update server's) and the name, the
// query id (2 bytes), then the reply.
Bytes Query(const std::string &Name, uint16_t Id, UINTN *QuestionLength) {
  UINT8 Buffer[128];
  UINTN Length = 0;
  if (EFI_ERROR(DnsBuildQuery(Id, Name.c_str(), Buffer, sizeof Buffer, &Length, QuestionLength))) return {};
  return Bytes(Buffer, Buffer + Length);
}

Bytes Answer(const Bytes &Name, uint16_t Type, const Bytes &Data) {
  Bytes A = Name;
  A.insert(A.end(), {(uint8_t)(Type >> 8), (uint8_t)Type, 0, 1, 0, 0, 0, 60, (uint8_t)(Data.size() >> 8),
                     (uint8_t)Data.size()});
  A.insert(A.end(), Data.begin(), Data.end());
  return A;
}

// An input whose reply answers the query for Name with Answers.
Bytes Seed(const std::string &Name, const std::vector<Bytes> &Answers) {
  UINTN Question = 0;
  Bytes Q = Query(Name.empty() ? "update.kovo.test" : Name, 0x4A21, &Question);
  Bytes Input = {(uint8_t)Name.size()};
  Input.insert(Input.end(), Name.begin(), Name.end());
  Input.insert(Input.end(), {0x21, 0x4A});
  Bytes Reply = Q;
  Reply[2] = 0x81;
  Reply[3] = 0x80;
  Reply[7] = (uint8_t)Answers.size();
  for (const Bytes &A : Answers) Reply.insert(Reply.end(), A.begin(), A.end());
  Input.insert(Input.end(), Reply.begin(), Reply.end());
  return Input;
}

const Bytes kPointer = {0xC0, 0x0C};

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  Bytes Cname = {3, 'c', 'd', 'n', 0xC0, 0x0C};
  Bytes Plain = {6, 'u', 'p', 'd', 'a', 't', 'e', 4, 'k', 'o', 'v', 'o', 4, 't', 'e', 's', 't', 0};
  return fuzz::Seeds{
      {"a-record", Seed("", {Answer(kPointer, 1, {10, 1, 2, 3})})},
      {"cname-then-a", Seed("", {Answer(kPointer, 5, Cname), Answer(Cname, 1, {10, 4, 5, 6})})},
      {"skipped-record", Seed("", {Answer(kPointer, 16, Bytes(300, 'x')), Answer(kPointer, 1, {10, 7, 8, 9})})},
      {"uncompressed-name", Seed("", {Answer(Plain, 1, {10, 0, 0, 1})})},
      {"no-answer", Seed("", {})},
      {"other-name", Seed("mirror.example", {Answer(kPointer, 1, {192, 0, 2, 7})})},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::Input In(Data, Size);
  Bytes NameBytes = In.Bytes(In.U8());
  std::string Name = NameBytes.empty() ? "update.kovo.test" : std::string(NameBytes.begin(), NameBytes.end());
  Name = Name.substr(0, Name.find('\0'));
  uint16_t Id = In.U16();
  fuzz::Session Session;
  UINTN QuestionLength = 0;
  Bytes Q = Query(Name, Id, &QuestionLength);
  if (Q.empty()) return 0;
  // The reply alone in a block of its size: a read past it is seen.
  Bytes Reply = In.Rest();
  std::unique_ptr<uint8_t[]> Copy(new uint8_t[Reply.size() + 1]);
  if (!Reply.empty()) std::memcpy(Copy.get(), Reply.data(), Reply.size());
  EFI_IPv4_ADDRESS Before = {{1, 1, 1, 1}};
  RemoteIP = Before;
  EFI_STATUS Result = DnsParseReply(Q.data(), QuestionLength, Copy.get(), Reply.size());
  if (Result != 0 && std::memcmp(RemoteIP.Addr, Before.Addr, 4) != 0) std::abort();  // a refusal changed the address
  return 0;
}
