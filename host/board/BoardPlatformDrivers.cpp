#include "host/board/BoardPlatformDrivers.h"

#include <openssl/evp.h>

#include <cstring>

#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "guid/BoardVariables.h"
#include "protocol/BoardVariableAccess.h"
#include "uefi/ImageAuthentication.h"

namespace host {

LegacyTableCopyDriver *LegacyTableCopyDriver::Current;
EfiBootHookDriver *EfiBootHookDriver::Current;
TuningEstimateDriver *TuningEstimateDriver::Current;

PublishedDriver::PublishedDriver(Firmware &Platform, const EFI_GUID &Guid, void *Interface)
    : Platform_(Platform), Guid_(Guid), Interface_(Interface) {
  Platform_.protocols().Install(&Handle_, &Guid_, Interface_);
}

PublishedDriver::~PublishedDriver() {
  if (Firmware::Exists() && &Firmware::Current() == &Platform_) {
    Platform_.protocols().Uninstall(Handle_, &Guid_, Interface_);
  }
}

std::vector<uint8_t> Sha256(const std::vector<uint8_t> &Data) {
  std::vector<uint8_t> Digest(SHA256_DIGEST_SIZE);
  unsigned Length = 0;
  EVP_Digest(Data.data(), Data.size(), Digest.data(), &Length, EVP_sha256(), nullptr);
  return Digest;
}

namespace {

bool SameGuid(const EFI_GUID *A, const EFI_GUID &B) { return A != nullptr && std::memcmp(A, &B, sizeof(B)) == 0; }

EFI_STATUS EFIAPI PlatformReadRegister(BOARD_PLATFORM_INFO_PROTOCOL *This, UINT32 Register, UINT8 *Value) {
  BoardPlatformInfoDriver *Driver = ((BoardPlatformInfoDriver::Interface *)This)->Owner;
  Driver->Reads.push_back(Register);
  if (Value == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  auto It = Driver->Registers.find(Register);
  *Value = It == Driver->Registers.end() ? 0 : It->second;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformQuery(BOARD_PLATFORM_INFO_PROTOCOL *This, UINT32 Code, UINT64 *Answer) {
  BoardPlatformInfoDriver *Driver = ((BoardPlatformInfoDriver::Interface *)This)->Owner;
  Driver->Queries.push_back(Code);
  if (Answer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  auto It = Driver->Answers.find(Code);
  *Answer = It == Driver->Answers.end() ? 0 : It->second;
  return EFI_SUCCESS;
}

VOID EFIAPI BootHookBefore(VOID) {
  if (EfiBootHookDriver::Current != nullptr) EfiBootHookDriver::Current->BeforeCalls++;
}
VOID EFIAPI BootHookAfter(VOID) {
  if (EfiBootHookDriver::Current != nullptr) EfiBootHookDriver::Current->AfterCalls++;
}

EFI_STATUS EFIAPI ConsoleHookPoll(CONSOLE_HOOK_PROTOCOL *This, UINTN Value) {
  ((ConsoleHookDriver::Interface *)This)->Owner->Polls.push_back(Value);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HashBuffers(SIGNATURE_HASH_PROTOCOL *This, const EFI_GUID *Algorithm, UINTN Count,
                              const UINT8 **Buffers, const UINTN *Lengths, UINT8 *Digest) {
  ((SignatureHashDriver::Interface *)This)->Owner->Calls++;
  if (!SameGuid(Algorithm, gEfiHashAlgorithmSha256Guid)) {
    return EFI_UNSUPPORTED;
  }
  if (Digest == nullptr || (Count != 0 && (Buffers == nullptr || Lengths == nullptr))) {
    return EFI_INVALID_PARAMETER;
  }
  EVP_MD_CTX *Context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(Context, EVP_sha256(), nullptr);
  for (UINTN Index = 0; Index < Count; Index++) {
    EVP_DigestUpdate(Context, Buffers[Index], Lengths[Index]);
  }
  unsigned Length = 0;
  EVP_DigestFinal_ex(Context, Digest, &Length);
  EVP_MD_CTX_free(Context);
  return EFI_SUCCESS;
}

}  // namespace

struct LegacyTableCopyAccess {
  static EFI_STATUS EFIAPI Copy(VOID *Source, UINTN Alignment, UINTN Length, VOID **Copy) {
    LegacyTableCopyDriver *Driver = LegacyTableCopyDriver::Current;
    if (Driver == nullptr || Source == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    const uint8_t *Bytes = (const uint8_t *)Source;
    Driver->Regions_.emplace_back(Bytes, Bytes + Length);
    uint8_t *Region = Driver->Regions_.back().data();
    Driver->Copies_.push_back({std::vector<uint8_t>(Bytes, Bytes + Length), Alignment, Copy != nullptr, Region});
    if (Copy != nullptr) {
      *Copy = Region;
    }
    return EFI_SUCCESS;
  }
};

BoardPlatformInfoDriver::BoardPlatformInfoDriver(Firmware &Platform)
    : Interface_{{PlatformQuery, PlatformReadRegister}, this},
      Published_(Platform, gBoardPlatformInfoProtocolGuid, &Interface_) {}

ResetRequestDriver::ResetRequestDriver(Firmware &Platform)
    : Published_(Platform, gResetRequestProtocolGuid, &Protocol_) {}

LegacyTableCopyDriver::LegacyTableCopyDriver(Firmware &Platform)
    : Protocol_{nullptr, LegacyTableCopyAccess::Copy}, Published_(Platform, gLegacyTableCopyProtocolGuid, &Protocol_) {
  Current = this;
}

LegacyTableCopyDriver::~LegacyTableCopyDriver() { Current = nullptr; }

EfiBootHookDriver::EfiBootHookDriver(Firmware &Platform)
    : Protocol_{BootHookBefore, BootHookAfter}, Published_(Platform, gEfiBootHookProtocolGuid, &Protocol_) {
  Current = this;
}

EfiBootHookDriver::~EfiBootHookDriver() { Current = nullptr; }

ConsoleHookDriver::ConsoleHookDriver(Firmware &Platform)
    : Interface_{{ConsoleHookPoll}, this}, Published_(Platform, gConsoleHookProtocolGuid, &Interface_) {}

TpmPlatformInfoDriver::TpmPlatformInfoDriver(Firmware &Platform)
    : Published_(Platform, gTpmPlatformInfoProtocolGuid, &Protocol_) {}

SignatureHashDriver::SignatureHashDriver(Firmware &Platform)
    : Interface_{{nullptr, nullptr, HashBuffers}, this}, Published_(Platform, gSignatureHashProtocolGuid, &Interface_) {}

}  // namespace host

namespace host {

struct TuningEstimateAccess {
  static UINT8 EFIAPI Estimate(UINT8 Kind) {
    TuningEstimateDriver *Driver = TuningEstimateDriver::Current;
    if (Driver == nullptr) {
      return 0;
    }
    TuningEstimateDriver::Call Seen = Driver->Seen(Kind);
    Driver->Calls.push_back(Seen);
    return Seen.Scenario == 0xFF ? 0 : TuningEstimateDriver::Gain(Kind, Seen.Scenario, Seen.Cooler);
  }
  static VOID EFIAPI Apply(VOID) {
    if (TuningEstimateDriver::Current != nullptr) {
      TuningEstimateDriver::Current->Calls.push_back(TuningEstimateDriver::Current->Seen(-1));
    }
  }
};

TuningEstimateDriver::TuningEstimateDriver(Firmware &Platform)
    : Protocol_{TuningEstimateAccess::Estimate, TuningEstimateAccess::Apply},
      Published_(Platform, gTuningEstimateProtocolGuid, &Protocol_) {
  Current = this;
}

TuningEstimateDriver::~TuningEstimateDriver() { Current = nullptr; }

uint8_t TuningEstimateDriver::Gain(int Kind, uint8_t Scenario, uint8_t Cooler) {
  return Kind == TUNING_ESTIMATE_PROCESSOR ? (uint8_t)(5 + 4 * Scenario + 3 * Cooler) : (uint8_t)(2 + 2 * Scenario);
}

TuningEstimateDriver::Call TuningEstimateDriver::Seen(int Kind) const {
  Call Seen{Kind, 0xFF, 0xFF};
  BOARD_VARIABLE_ACCESS_PROTOCOL *Access = nullptr;
  UINT8 *Setup = nullptr;
  UINT64 Size = 0;
  if (Firmware::Current().BootServices()->LocateProtocol(&gBoardVariableAccessProtocolGuid, nullptr,
                                                          (VOID **)&Access) == EFI_SUCCESS &&
      Access->GetCachedVariable(u"Setup", &gSetupVariableGuid, &Setup, &Size) == EFI_SUCCESS && Setup != nullptr &&
      Size > SETUP_TUNING_COOLER_BYTE) {
    Seen.Scenario = Setup[SETUP_TUNING_SCENARIO_BYTE];
    Seen.Cooler = Setup[SETUP_TUNING_COOLER_BYTE];
  }
  return Seen;
}

}  // namespace host
