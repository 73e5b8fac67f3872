/*
 * Turns an input's bytes into bursts of frames and plays them to the network clients through a
 * simulated NIC. A frame the client sends reaches Sent, which hands it to the responder or puts
 * the next burst on the wire; recorded answers can be written out and replayed the same way. The
 * image handle and the delay port are set up once per process, while NetSession restarts the
 * generator for each input. A NetSession must exist before a PppoeClient, whose destructor uses
 * the image handle set there.
 */
#include "NetPlatform.h"

#include <cstring>

#include "engine/rtl/Rtl.h"
#include "host/bs/Events.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/hw/Hardware.h"
#include "host/statuscode/StatusCodes.h"
#include "protocol/KovoPppoeData.h"
#include "protocol/Rng.h"
#include "update/net/NetClients.h"

namespace fuzz {

const uint8_t kClientMac[6] = {0x02, 0x00, 0x5E, 0x10, 0x00, 0x01};
const uint8_t kPeerMac[6] = {0x02, 0x00, 0x5E, 0xAC, 0x00, 0x01};

namespace {

constexpr EFI_GUID kImageTag = {0x5D0F2B61, 0x7C3A, 0x4E19, {0x8B, 0x44, 0x1A, 0x6E, 0x92, 0x3C, 0x07, 0xF5}};

// The generator: the same sequence from the start of every input.
uint64_t gRngState;
EFI_STATUS EFIAPI RngGetInfo(EFI_RNG_PROTOCOL *, UINTN *Size, EFI_RNG_ALGORITHM *) {
  if (Size != nullptr) *Size = 0;
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI RngGetRng(EFI_RNG_PROTOCOL *, EFI_RNG_ALGORITHM *, UINTN Length, UINT8 *Value) {
  for (UINTN Index = 0; Index < Length; Index++) {
    // A linear congruential step modulo 2^64; the top byte is taken because the low bits of such a
    // generator repeat after short periods.
    gRngState = gRngState * 6364136223846793005ULL + 1442695040888963407ULL;
    Value[Index] = (UINT8)(gRngState >> 56);
  }
  return EFI_SUCCESS;
}
EFI_RNG_PROTOCOL gRng = {RngGetInfo, RngGetRng};

// The image handle of the clients, made once with the generator.
EFI_HANDLE SharedImage(host::Firmware &Fw) {
  static EFI_HANDLE Image = [&Fw] {
    static int Tag;
    EFI_HANDLE Handle = nullptr;
    Fw.protocols().Install(&Handle, &kImageTag, &Tag);
    EFI_HANDLE RngHandle = nullptr;
    Fw.protocols().Install(&RngHandle, &gEfiRngProtocolGuid, &gRng);
    return Handle;
  }();
  return Image;
}

}  // namespace

std::vector<Burst> ReadBursts(const uint8_t *Data, size_t Size) {
  Input In(Data, Size);
  std::vector<Burst> Bursts;
  while (In.Left() > 0) {
    // The count makes that many empty frames to fill. The bytes 01 02 00 AA BB give one burst with
    // the frame AA BB; a count of 0 still adds an empty burst.
    Burst B(In.U8());
    for (Frame &F : B) {
      F = In.Bytes(In.U16());
    }
    Bursts.push_back(std::move(B));
  }
  return Bursts;
}

// The inverse of ReadBursts, for bursts of at most 255 frames and frames of at most 65535 bytes,
// as larger sizes are cut.
std::vector<uint8_t> WriteBursts(const std::vector<Burst> &Bursts) {
  std::vector<uint8_t> Bytes;
  for (const Burst &B : Bursts) {
    Bytes.push_back((uint8_t)B.size());
    for (const Frame &F : B) {
      Bytes.push_back((uint8_t)F.size());
      Bytes.push_back((uint8_t)(F.size() >> 8));
      Bytes.insert(Bytes.end(), F.begin(), F.end());
    }
  }
  return Bytes;
}

NetSession::NetSession() {
  EFI_HANDLE Image = SharedImage(Session_.Fw());
  gRngState = 0x853C49E6748FEA9BULL;
  Session_.Fw().statusCodes().Clear();  // the clients' debug lines of the last input
  gImageHandle = Image;
  gKovoCable.ImageHandle = Image;
  gKovoDns.ImageHandle = Image;
  gKovoHttp.ImageHandle = Image;
  gKovoPppoe.ImageHandle = Image;
}

WireNic::WireNic(host::Firmware &Fw) {
  host::NetworkInterfaceOptions Options;
  Options.InProcessLink = true;
  std::memcpy(Options.Mac.data(), kClientMac, 6);
  Options.Transmitted = [this](const std::vector<uint8_t> &F) { Sent(F); };
  Nic_ = std::make_unique<host::NetworkInterface>(Fw, Options);
}

void WireNic::Put(const Frame &F) {
  if (Recording_) Recorded_.back().push_back(F);
  Nic_->Arrive(F);
}

void WireNic::NextBurst() {
  if (Next_ < Bursts_.size()) {
    for (const Frame &F : Bursts_[Next_++]) Put(F);
  }
}

void WireNic::Sent(const Frame &F) {
  // A new burst is opened before the responder runs, so its answers land there. A frame without an
  // answer leaves an empty burst, which keeps the replay at one burst for each frame sent.
  if (Recording_) Recorded_.emplace_back();
  if (Responder_) {
    Responder_(F);
  } else {
    NextBurst();
  }
}

void UseQuickDelayPort(host::Firmware &Fw) {
  static bool Mapped = [&Fw] {
    host::Firmware *Platform = &Fw;
    Fw.hardware().MapPorts(
        0xEB, 1,
        [Platform](uint16_t, int Width) -> uint32_t {
          Platform->events().Advance(1000000);
          return Width == 1 ? 0xFF : Width == 2 ? 0xFFFF : 0xFFFFFFFF;
        },
        nullptr);
    return true;
  }();
  (void)Mapped;
}

PppoeClient::PppoeClient(WireNic &Nic) {
  // The sizes 5 and 7 include the terminating zeros.
  std::memcpy(Login_.Login_Name, "user", 5);
  std::memcpy(Login_.Login_Password, "secret", 7);
  LcpIdentifier = 0;
  if (EFI_ERROR(gKovoPppoe.PPPOEInit(&gKovoPppoe, Nic.Handle(), &Service_, &Login_))) Service_ = nullptr;
}

PppoeClient::~PppoeClient() {
  PppoeSessionFree();
  KOVO_PPPOE_DATA *Data = nullptr;
  if (!EFI_ERROR(gBS->LocateProtocol(&gKovoPppoeDataProtocolGuid, nullptr, (VOID **)&Data))) {
    // Withdrawn before it is freed, so the protocol database does not keep a pointer to released
    // memory.
    gBS->UninstallProtocolInterface(gImageHandle, &gKovoPppoeDataProtocolGuid, Data);
    gBS->FreePool(Data);
  }
}

}  // namespace fuzz
