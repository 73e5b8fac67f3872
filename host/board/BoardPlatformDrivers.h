// The board's drivers that the board tools call, as recorders: each
// publishes its protocol while it lives, answers as a test or the sample
// board sets it and counts the calls it received.  One of each per
// platform.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Uefi.h"
#include "protocol/BoardPlatform.h"
#include "protocol/TuningEstimate.h"

namespace host {

class Firmware;

// A protocol object published on a handle of its own while it lives.
class PublishedDriver {
 public:
  PublishedDriver(Firmware &Platform, const EFI_GUID &Guid, void *Interface);
  ~PublishedDriver();
  PublishedDriver(const PublishedDriver &) = delete;
  PublishedDriver &operator=(const PublishedDriver &) = delete;

 private:
  Firmware &Platform_;
  const EFI_GUID &Guid_;
  void *Interface_;
  EFI_HANDLE Handle_ = nullptr;
};

// BoardPlatformInfoProtocol: the board's registers and its answers to
// queries as maps; an unknown register or query reads 0.
class BoardPlatformInfoDriver {
 public:
  explicit BoardPlatformInfoDriver(Firmware &Platform);
  std::map<uint32_t, uint8_t> Registers;
  std::vector<uint32_t> Reads;
  std::map<uint32_t, uint64_t> Answers;
  std::vector<uint32_t> Queries;

  struct Interface {
    BOARD_PLATFORM_INFO_PROTOCOL Protocol;
    BoardPlatformInfoDriver *Owner;
  };

 private:
  Interface Interface_{};
  PublishedDriver Published_;
};

// ResetRequestProtocol: its two bytes, as another driver would set them.
class ResetRequestDriver {
 public:
  explicit ResetRequestDriver(Firmware &Platform);
  RESET_REQUEST_PROTOCOL &Request() { return Protocol_; }

 private:
  RESET_REQUEST_PROTOCOL Protocol_{};
  PublishedDriver Published_;
};

// LegacyTableCopyProtocol: each copy lands in a legacy region of its own
// (kept for the driver's life) and is recorded.
class LegacyTableCopyDriver {
 public:
  explicit LegacyTableCopyDriver(Firmware &Platform);
  struct Copy {
    std::vector<uint8_t> Bytes;  // as copied
    UINTN Alignment;
    bool WantedAddress;
    uint8_t *Region;  // where the copy lies
  };
  const std::vector<Copy> &Copies() const { return Copies_; }

  static LegacyTableCopyDriver *Current;
  ~LegacyTableCopyDriver();

 private:
  friend struct LegacyTableCopyAccess;
  LEGACY_TABLE_COPY_PROTOCOL Protocol_{};
  std::vector<Copy> Copies_;
  std::vector<std::vector<uint8_t>> Regions_;
  PublishedDriver Published_;
};

// EfiBootHookProtocol: counts its two calls.
class EfiBootHookDriver {
 public:
  explicit EfiBootHookDriver(Firmware &Platform);
  ~EfiBootHookDriver();
  int BeforeCalls = 0;
  int AfterCalls = 0;

  static EfiBootHookDriver *Current;

 private:
  EFI_BOOT_HOOK_PROTOCOL Protocol_{};
  PublishedDriver Published_;
};

// ConsoleHookProtocol: records the values it was polled with.
class ConsoleHookDriver {
 public:
  explicit ConsoleHookDriver(Firmware &Platform);
  std::vector<UINTN> Polls;

  struct Interface {
    CONSOLE_HOOK_PROTOCOL Protocol;
    ConsoleHookDriver *Owner;
  };

 private:
  Interface Interface_{};
  PublishedDriver Published_;
};

// TpmPlatformInfoProtocol: the data record as the TPM driver fills it.
class TpmPlatformInfoDriver {
 public:
  explicit TpmPlatformInfoDriver(Firmware &Platform);
  TPM_PLATFORM_INFO_PROTOCOL &Info() { return Protocol_; }

 private:
  TPM_PLATFORM_INFO_PROTOCOL Protocol_{};
  PublishedDriver Published_;
};

// SignatureHashProtocol: SHA-256 over the buffers given, one after the
// other; another algorithm answers EFI_UNSUPPORTED.
class SignatureHashDriver {
 public:
  explicit SignatureHashDriver(Firmware &Platform);
  int Calls = 0;

  struct Interface {
    SIGNATURE_HASH_PROTOCOL Protocol;
    SignatureHashDriver *Owner;
  };

 private:
  Interface Interface_{};
  PublishedDriver Published_;
};

// TuningEstimateProtocol: the gains it estimates follow the cached "Setup"
// bytes 649 (scenario) and 650 (cooler), read through
// BoardVariableAccessProtocol as the board's tuning driver reads them; every
// call is recorded with the two bytes it saw (0xFF when it could not read
// them).
class TuningEstimateDriver {
 public:
  explicit TuningEstimateDriver(Firmware &Platform);
  ~TuningEstimateDriver();
  struct Call {
    int Kind;  // TUNING_ESTIMATE_PROCESSOR, TUNING_ESTIMATE_MEMORY, or -1 for the apply
    uint8_t Scenario;
    uint8_t Cooler;
  };
  std::vector<Call> Calls;
  // The processor gain is 5 + 4 x scenario + 3 x cooler percent, the memory
  // gain 2 + 2 x scenario.
  static uint8_t Gain(int Kind, uint8_t Scenario, uint8_t Cooler);

  static TuningEstimateDriver *Current;

 private:
  friend struct TuningEstimateAccess;
  Call Seen(int Kind) const;
  TUNING_ESTIMATE_PROTOCOL Protocol_{};
  PublishedDriver Published_;
};

// SHA-256 of Data (the hash the driver computes).
std::vector<uint8_t> Sha256(const std::vector<uint8_t> &Data);

}  // namespace host
