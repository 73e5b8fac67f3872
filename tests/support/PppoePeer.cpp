/*
 * Plays the access concentrator of PPPoE for a client under test, from discovery through LCP and
 * optional PAP or CHAP to IPCP, with options that withhold or change its answers. Take is the
 * entry for frames: it records PPPoE ones, offers them to the hook and passes the rest to Handle,
 * which dispatches by protocol. With a link, a thread feeds Take; the other constructor starts
 * none and sends through a callback. Authentication waits until both LCP directions are
 * acknowledged, and IPCP follows it. The mutex covers the recorded frames.
 */
#include "support/PppoePeer.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstring>

namespace testing_support {

namespace {

constexpr uint16_t kDiscovery = 0x8863;
constexpr uint16_t kSession = 0x8864;
constexpr uint16_t kLcp = 0xC021, kPap = 0xC023, kChap = 0xC223, kIpcp = 0x8021;

// Network byte order, with no bounds check: callers test the frame's size first.
uint16_t Get16(const uint8_t *At) { return (uint16_t)(At[0] << 8 | At[1]); }
void Put16(PppoePeer::Frame &F, uint16_t Value) {
  F.push_back((uint8_t)(Value >> 8));
  F.push_back((uint8_t)Value);
}
void Put32(PppoePeer::Frame &F, uint32_t Value) {
  Put16(F, (uint16_t)(Value >> 16));
  Put16(F, (uint16_t)Value);
}
PppoePeer::Frame Bytes(const std::string &Text) { return PppoePeer::Frame(Text.begin(), Text.end()); }

}  // namespace

PppoePeer::PppoePeer(const std::string &Namespace, const std::string &Link, PppoePeerOptions Options, Hook Intercept)
    : Options_(std::move(Options)), Intercept_(std::move(Intercept)),
      Link_(std::make_unique<LinkPeer>(Namespace, Link)) {
  // Started last, because Run uses Link_ at once.
  Thread_ = std::thread([this] { Run(); });
}

PppoePeer::PppoePeer(const uint8_t *Mac, PppoePeerOptions Options, Sender Out)
    : Options_(std::move(Options)), Out_(std::move(Out)) {
  std::memcpy(Mac_, Mac, 6);
}

PppoePeer::~PppoePeer() {
  Stop_ = true;
  // Without a link there is no thread, and joining one that never started would throw.
  if (Thread_.joinable()) Thread_.join();
}

void PppoePeer::Run() {
  Frame In;
  while (!Stop_) {
    // The 20 ms limit bounds how long the destructor waits for the loop to see Stop_.
    if (Link_->Receive(&In, 20)) Take(In);
  }
}

void PppoePeer::Take(const Frame &In) {
  if (In.size() < 14) return;
  uint16_t Type = Get16(&In[12]);
  if (Type != kDiscovery && Type != kSession) return;
  {
    // The lock ends with this block, so the hook below may call Received, Count or WaitFor without
    // deadlock.
    std::lock_guard<std::mutex> Lock(Mutex_);
    Received_.push_back(In);
  }
  // A hook that returns true has dealt with the frame and suppresses the normal answer; the frame
  // stays recorded either way.
  if (Intercept_ && Intercept_(*this, In)) return;
  Handle(In);
}

void PppoePeer::SetClientMac(const uint8_t *Mac) { std::memcpy(ClientMac_, Mac, 6); }

// The header is 14 bytes of Ethernet and 6 of PPPoE, so tags begin at offset 20, where FindTag
// starts reading.
PppoePeer::Frame PppoePeer::DiscoveryFrame(uint8_t Code, uint16_t SessionId, const Frame &Tags) const {
  Frame F(ClientMac_, ClientMac_ + 6);
  F.insert(F.end(), Mac(), Mac() + 6);
  Put16(F, kDiscovery);
  F.push_back(0x11);
  F.push_back(Code);
  Put16(F, SessionId);
  Put16(F, (uint16_t)Tags.size());
  F.insert(F.end(), Tags.begin(), Tags.end());
  return F;
}

PppoePeer::Frame PppoePeer::SessionFrame(uint16_t Protocol, uint8_t Code, uint8_t Id, const Frame &Data) const {
  Frame F(ClientMac_, ClientMac_ + 6);
  F.insert(F.end(), Mac(), Mac() + 6);
  Put16(F, kSession);
  F.push_back(0x11);
  F.push_back(0);
  Put16(F, Options_.SessionId);
  // The PPPoE length covers the two protocol bytes as well as the PPP packet, whose own length
  // below counts its four header bytes. Four bytes of Data give 10 here and 8 there.
  Put16(F, (uint16_t)(Data.size() + 6));
  Put16(F, Protocol);
  F.push_back(Code);
  F.push_back(Id);
  Put16(F, (uint16_t)(Data.size() + 4));
  F.insert(F.end(), Data.begin(), Data.end());
  return F;
}

// An empty Value is allowed and gives a four-byte tag with length 0.
void PppoePeer::AddTag(Frame &Tags, uint16_t Type, const Frame &Value) {
  Put16(Tags, Type);
  Put16(Tags, (uint16_t)Value.size());
  Tags.insert(Tags.end(), Value.begin(), Value.end());
}

std::vector<PppoePeer::Frame> PppoePeer::Received() const {
  std::lock_guard<std::mutex> Lock(Mutex_);
  return Received_;
}

size_t PppoePeer::Count(const std::function<bool(const Frame &)> &Match) const {
  size_t Found = 0;
  // Received hands over a copy, so Match runs without the lock held.
  for (const Frame &F : Received()) Found += Match(F) ? 1 : 0;
  return Found;
}

// Searches everything recorded since the start, so a frame that came before the call satisfies it
// at once. At least one search is made, even with a TimeoutMs of 0.
bool PppoePeer::WaitFor(const std::function<bool(const Frame &)> &Match, int TimeoutMs, Frame *Found) const {
  auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  do {
    for (const Frame &F : Received()) {
      if (Match(F)) {
        if (Found != nullptr) *Found = F;
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < Deadline);
  return false;
}

bool PppoePeer::IsDiscovery(const Frame &F, uint8_t Code) {
  return F.size() >= 20 && Get16(&F[12]) == kDiscovery && F[15] == Code;
}

bool PppoePeer::IsPpp(const Frame &F, uint16_t Protocol, uint8_t Code) {
  // 26 bytes reach through the 20 bytes of headers, the protocol at 20, and the code, id and
  // length at 22 to 25.
  return F.size() >= 26 && Get16(&F[12]) == kSession && Get16(&F[20]) == Protocol && F[22] == Code;
}

bool PppoePeer::FindTag(const Frame &F, uint16_t Type, Frame *Value) {
  if (F.size() < 20) return false;
  // The header's length wins over the frame's size, because Ethernet pads short frames: with a
  // length of 12 in a 60-byte frame, End is 32 and the padding is not read as tags. A length
  // beyond the frame is cut to the frame.
  size_t End = std::min(F.size(), (size_t)20 + Get16(&F[18]));
  for (size_t At = 20; At + 4 <= End;) {
    size_t Length = Get16(&F[At + 2]);
    // A tag running past the end stops the search, and *Value keeps what it had.
    if (At + 4 + Length > End) return false;
    if (Get16(&F[At]) == Type) {
      if (Value != nullptr) Value->assign(F.begin() + (long)At + 4, F.begin() + (long)(At + 4 + Length));
      return true;
    }
    At += 4 + Length;
  }
  return false;
}

PppoePeer::Frame PppoePeer::PppData(const Frame &F) {
  if (F.size() < 26) return {};
  size_t Length = Get16(&F[24]);
  // The length at 24 starts counting at offset 22, so a length of 10 means data in bytes 26 to 31,
  // and padding is left out. A bad length gives the same empty result as a packet without data.
  if (Length < 4 || 22 + Length > F.size()) return {};
  return Frame(F.begin() + 26, F.begin() + 22 + (long)Length);
}

void PppoePeer::Handle(const Frame &In) {
  if (Get16(&In[12]) == kDiscovery) {
    HandleDiscovery(In);
    return;
  }
  // Packets for another session are ignored, as is all PPP when the peer serves discovery alone.
  if (!Options_.AnswerPpp || In.size() < 26 || Get16(&In[16]) != Options_.SessionId) return;
  uint16_t Protocol = Get16(&In[20]);
  Frame Data = PppData(In);
  uint8_t Code = In[22], Id = In[23];
  switch (Protocol) {
    case kLcp:
      HandleLcp(Code, Id, Data);
      break;
    case kPap:
      HandlePap(Code, Id, Data);
      break;
    case kChap:
      HandleChap(Code, Id, Data);
      break;
    case kIpcp:
      HandleIpcp(Code, Id, Data);
      break;
    default:
      break;
  }
}

void PppoePeer::HandleDiscovery(const Frame &In) {
  Frame Service, HostUniq, Cookie;
  FindTag(In, 0x0101, &Service);
  bool HaveHostUniq = FindTag(In, 0x0103, &HostUniq);
  if (IsDiscovery(In, 0x09)) {  // PADI
    // Learnt even if no answer follows, so that frames a test sends later still reach this client.
    std::memcpy(ClientMac_, &In[6], 6);
    if (!Options_.AnswerPadi) return;
    Frame Tags;
    AddTag(Tags, 0x0101, Service);
    if (Options_.PadoAcName) AddTag(Tags, 0x0102, Bytes(Options_.AcName));
    if (Options_.PadoHostUniq && HaveHostUniq) AddTag(Tags, 0x0103, HostUniq);
    if (!Options_.Cookie.empty()) AddTag(Tags, 0x0104, Bytes(Options_.Cookie));
    Send(DiscoveryFrame(0x07, 0, Tags));
  } else if (IsDiscovery(In, 0x19)) {  // PADR
    if (!Options_.AnswerPadr) return;
    // With a cookie set, a PADR that lacks it or returns other bytes gets silence, not an error
    // reply.
    if (!Options_.Cookie.empty() && (!FindTag(In, 0x0104, &Cookie) || Cookie != Bytes(Options_.Cookie))) return;
    Frame Tags;
    AddTag(Tags, 0x0101, Service);
    if (HaveHostUniq) AddTag(Tags, 0x0103, HostUniq);
    Send(DiscoveryFrame(0x65, Options_.SessionId, Tags));
    // Sent after the session is confirmed, since the client learns the session id from that frame.
    if (Options_.AnswerPpp) SendLcpRequest();
  }
}

void PppoePeer::SendLcpRequest() {
  Frame Options;
  Options.insert(Options.end(), {1, 4, 0x05, 0xD4});
  if (Options_.Authentication == PppoePeerOptions::Auth::Pap) Options.insert(Options.end(), {3, 4, 0xC0, 0x23});
  if (Options_.Authentication == PppoePeerOptions::Auth::Chap) {
    Options.insert(Options.end(), {3, 5, 0xC2, 0x23, 5});
  }
  // An option's length includes its type and length bytes: 6 here for the four bytes Put32 adds
  // next.
  Options.insert(Options.end(), {5, 6});
  Put32(Options, Options_.Magic);
  // A new id for each request, so an acknowledgement of an earlier one does not count in
  // HandleLcp.
  LcpRequestId_ = NextId_++;
  Send(SessionFrame(kLcp, 1, LcpRequestId_, Options));
}

void PppoePeer::SendIpcpRequest() {
  Frame Options = {3, 6};
  Options.insert(Options.end(), Options_.ServerIp.begin(), Options_.ServerIp.end());
  IpcpRequestId_ = NextId_++;
  Send(SessionFrame(kIpcp, 1, IpcpRequestId_, Options));
}

void PppoePeer::HandleLcp(uint8_t Code, uint8_t Id, const Frame &Data) {
  switch (Code) {
    case 1:  // the client's request: taken as it is
      Send(SessionFrame(kLcp, 2, Id, Data));
      LcpTheirsAcked_ = true;
      CheckLcpOpen();
      break;
    case 2:
      if (Id == LcpRequestId_) LcpOursAcked_ = true;
      CheckLcpOpen();
      break;
    case 3:
    case 4:
      // A Nak or Reject does not change the options: the same ones go out under a new id.
      SendLcpRequest();
      break;
    case 5:
      Send(SessionFrame(kLcp, 6, Id, Data));
      break;
    case 9: {  // Echo-Request: the reply carries the peer's magic
      Frame Reply = Data;
      // The first four bytes are the magic number, and the rest is echoed back. Shorter data
      // returns unchanged.
      if (Reply.size() >= 4) {
        Frame Magic;
        Put32(Magic, Options_.Magic);
        std::copy(Magic.begin(), Magic.end(), Reply.begin());
      }
      Send(SessionFrame(kLcp, 10, Id, Reply));
      break;
    }
    default:
      break;
  }
}

// Called after either acknowledgement, since they can come in any order. LcpOpen_ makes the next
// phase start once, even when the client repeats its request.
void PppoePeer::CheckLcpOpen() {
  if (!LcpOursAcked_ || !LcpTheirsAcked_ || LcpOpen_) return;
  LcpOpen_ = true;
  switch (Options_.Authentication) {
    case PppoePeerOptions::Auth::None:
      SendIpcpRequest();
      break;
    case PppoePeerOptions::Auth::Pap:
      break;  // the client speaks first
    case PppoePeerOptions::Auth::Chap: {
      Challenge_ = {0x5A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
      // HandleChap accepts a response with this id alone.
      ChallengeId_ = 7;
      // The challenge is laid out as its size, here 16, then its bytes, then the name, which runs
      // to the end of the packet.
      Frame Data = {(uint8_t)Challenge_.size()};
      Data.insert(Data.end(), Challenge_.begin(), Challenge_.end());
      Frame Name = Bytes(Options_.AcName);
      Data.insert(Data.end(), Name.begin(), Name.end());
      Send(SessionFrame(kChap, 1, ChallengeId_, Data));
      break;
    }
  }
}

void PppoePeer::Authenticated(bool Good) {
  (Good ? GoodAuth_ : BadAuth_)++;
  // After a bad login nothing more is sent: the client has had its refusal and IPCP does not
  // begin.
  if (Good) SendIpcpRequest();
}

void PppoePeer::HandlePap(uint8_t Code, uint8_t Id, const Frame &Data) {
  if (Code != 1 || Data.empty()) return;
  size_t NameLength = Data[0];
  // Makes sure that the password's length byte exists before it is read. For
  // {4,'u','s','e','r',2,'p','w'} that byte is at index 5, and the next check compares 2 + 4 + 2
  // with the size of 8.
  if (1 + NameLength >= Data.size()) return;
  size_t PasswordLength = Data[1 + NameLength];
  if (2 + NameLength + PasswordLength > Data.size()) return;
  std::string Name(Data.begin() + 1, Data.begin() + 1 + (long)NameLength);
  std::string Password(Data.begin() + 2 + (long)NameLength, Data.begin() + 2 + (long)(NameLength + PasswordLength));
  bool Good = Name == Options_.Name && Password == Options_.Password;
  Frame Message = Bytes(Good ? "welcome" : "denied");
  // PAP messages carry a length byte in front, 7 for "welcome"; the CHAP ones below go without.
  Message.insert(Message.begin(), (uint8_t)Message.size());
  Send(SessionFrame(kPap, Good ? 2 : 3, Id, Message));
  Authenticated(Good);
}

void PppoePeer::HandleChap(uint8_t Code, uint8_t Id, const Frame &Data) {
  if (Code != 2 || Data.empty() || Id != ChallengeId_) return;
  size_t ValueSize = Data[0];
  if (1 + ValueSize > Data.size()) return;
  Frame Value(Data.begin() + 1, Data.begin() + 1 + (long)ValueSize);
  std::string Name(Data.begin() + 1 + (long)ValueSize, Data.end());
  // The digest covers id, password and challenge in exactly this order, the one the client uses as
  // well.
  Frame Input = {Id};
  Input.insert(Input.end(), Options_.Password.begin(), Options_.Password.end());
  Input.insert(Input.end(), Challenge_.begin(), Challenge_.end());
  unsigned char Digest[EVP_MAX_MD_SIZE];
  unsigned int DigestLength = 0;
  EVP_Digest(Input.data(), Input.size(), Digest, &DigestLength, EVP_md5(), nullptr);
  bool Good = Name == Options_.Name && Value == Frame(Digest, Digest + DigestLength);
  Send(SessionFrame(kChap, Good ? 3 : 4, Id, Bytes(Good ? "welcome" : "denied")));
  Authenticated(Good);
}

void PppoePeer::HandleIpcp(uint8_t Code, uint8_t Id, const Frame &Data) {
  switch (Code) {
    case 1: {
      Frame Nak, Reject;
      // The minimum length of 2 keeps the scan moving forward; an option that is shorter or
      // overruns the data ends it.
      for (size_t At = 0; At + 2 <= Data.size() && Data[At + 1] >= 2 && At + Data[At + 1] <= Data.size();
           At += Data[At + 1]) {
        uint8_t Type = Data[At];
        Frame Option(Data.begin() + (long)At, Data.begin() + (long)(At + Data[At + 1]));
        const std::array<uint8_t, 4> *Want = Type == 3      ? &Options_.ClientIp
                                             : Type == 0x81 ? &Options_.PrimaryDns
                                             : Type == 0x83 ? &Options_.SecondaryDns
                                                            : nullptr;
        if (Want == nullptr || (Type == 0x83 && Options_.RejectSecondaryDns)) {
          Reject.insert(Reject.end(), Option.begin(), Option.end());
        } else if (Option.size() == 6 && !std::equal(Want->begin(), Want->end(), Option.begin() + 2)) {
          Nak.insert(Nak.end(), {Type, 6});
          Nak.insert(Nak.end(), Want->begin(), Want->end());
        }
      }
      // One request gets one reply, and rejection goes first. Wrong values are not lost: they are
      // found again when the client asks without the rejected options.
      if (!Reject.empty()) {
        Send(SessionFrame(kIpcp, 4, Id, Reject));
      } else if (!Nak.empty()) {
        Send(SessionFrame(kIpcp, 3, Id, Nak));
      } else {
        // An acknowledgement must repeat the client's options unchanged, so Data goes back whole.
        Send(SessionFrame(kIpcp, 2, Id, Data));
        IpcpTheirsAcked_ = true;
      }
      break;
    }
    case 2:
      // As in LCP, an acknowledgement counts if it matches the latest request.
      if (Id == IpcpRequestId_) IpcpOursAcked_ = true;
      break;
    case 3:
    case 4:
      SendIpcpRequest();
      break;
    case 5:
      Send(SessionFrame(kIpcp, 6, Id, Data));
      break;
    default:
      break;
  }
}

}  // namespace testing_support
