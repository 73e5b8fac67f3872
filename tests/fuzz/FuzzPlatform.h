// The fuzz targets' common ground: one simulated platform for the life of
// the process (as the driver lives in one platform: the engine keeps the
// protocols it located), a session per input that leaves the platform as it
// found it and checks the pool balance (a block left live or a bad free
// aborts, so that libFuzzer keeps the input), a reader that splits an input
// into fields, and the seed corpus each target writes from our own builders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/board/StandardPlatform.h"
#include "host/core/Firmware.h"
#include "host/rt/Variables.h"

namespace fuzz {

// The process's platform with the engine's service-table globals bound to
// it; the first call's options make it.
host::Firmware &SharedPlatform(const host::StandardPlatformOptions &Devices = {});

// One input's run.  At its end the engine's session state is released,
// NVRAM is put back as it was at its start and the pool must be balanced.
class Session {
 public:
  explicit Session(const host::StandardPlatformOptions &Devices = {});
  ~Session();
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;
  host::Firmware &Fw() { return Fw_; }

 private:
  host::Firmware &Fw_;
  uint64_t Mark_;
  std::map<host::VariableKey, host::VariableValue> Nvram_;
};

// Fields of an input, front to back; past the end they read as zero.
class Input {
 public:
  Input(const uint8_t *Data, size_t Size) : Data_(Data), Size_(Size) {}
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  // Up to Count bytes.
  std::vector<uint8_t> Bytes(size_t Count);
  std::vector<uint8_t> Rest();
  size_t Left() const { return Size_ - Position_; }

 private:
  const uint8_t *Data_;
  size_t Size_;
  size_t Position_ = 0;
};

// The seeds of a target: name -> input.
using Seeds = std::map<std::string, std::vector<uint8_t>>;

// The target's seed inputs, made by our own builders; each target defines
// it.  A run with FUZZ_WRITE_SEEDS=DIR in the environment writes them into
// DIR and exits instead of fuzzing.
Seeds BuildSeeds();

// Frees what an engine session keeps between calls: the tables built from
// forms, the expression stacks, the caches and defaults, the boot-option
// records and hot keys, the language and string caches and the setup-data
// blob.
void ReleaseEngineSession();

// Text as the UTF-16 bytes an input carries (little-endian, no terminator).
std::vector<uint8_t> Utf16Bytes(const std::u16string &Text);

}  // namespace fuzz
