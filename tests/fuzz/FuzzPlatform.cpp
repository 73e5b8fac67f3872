/*
 * Runs every input between a snapshot and a check, on one platform that is never rebuilt. The
 * Session constructor notes the pool serial and copies NVRAM; its destructor frees the engine's
 * state, restores the variables and only then looks for blocks still live. Input hands out the
 * fuzzer's bytes through one cursor that stops at the end. Seed writing happens during libFuzzer's
 * initialisation and ends the process there.
 */
#include "FuzzPlatform.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "browser/expr/Expression.h"
#include "browser/formset/Formset.h"
#include "engine/boot/BootOptions.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "host/bs/Pool.h"
#include "host/ifr/IfrBuilder.h"

namespace fuzz {

namespace {

// Message boxes answer at once: a hostile input must not wait for a key.
EFI_STATUS EFIAPI AnswerMessageBox(const CHAR16 *, const CHAR16 *, UINT8, UINT8 *Result) {
  if (Result != nullptr) {
    *Result = 0;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI AnswerMessageBoxEx(const CHAR16 *, const CHAR16 *, const CHAR16 *, UINT32, UINT8, const UINT16 *,
                                     UINT16, const POST_KEY_RECORD *, UINT16, UINT8 *Result, POST_KEY_RECORD *) {
  return AnswerMessageBox(nullptr, nullptr, 0, Result);
}

}  // namespace

host::Firmware &SharedPlatform(const host::StandardPlatformOptions &Devices) {
  // The static's initialiser runs once, so Devices counts on the first call alone; later calls
  // return the same platform whatever they pass.
  static host::Firmware *Shared = [&] {
    auto *Fw = new host::Firmware();  // lives as long as the process
    host::InstallStandardPlatform(*Fw, Devices);
    gImageHandle = nullptr;
    gST = Fw->SystemTable();
    gBS = Fw->BootServices();
    gRT = Fw->RuntimeServices();
    gPostMessageProtocol.MessageBox = AnswerMessageBox;
    gPostMessageProtocol.MessageBoxEx = AnswerMessageBoxEx;
    LocateHiiProtocols();
    return Fw;
  }();
  return *Shared;
}

// Members initialise in declaration order: the platform is made first, so its own lasting
// allocations come before Mark_ and are not taken for leaks of the input.
Session::Session(const host::StandardPlatformOptions &Devices)
    : Fw_(SharedPlatform(Devices)), Mark_(Fw_.pool().NextSerial()), Nvram_(Fw_.variables().All()) {}

Session::~Session() {
  // Must precede the pool check, or the caches and tables the engine still holds would count as
  // leaks.
  ReleaseEngineSession();
  host::Variables &Nvram = Fw_.variables();
  // A copy, because Remove and Put change the live store while these loops run.
  std::map<host::VariableKey, host::VariableValue> Now = Nvram.All();
  for (const auto &[Key, Value] : Now) {
    if (Nvram_.count(Key) == 0) {
      Nvram.Remove(Key.Name, Key.Guid);
    }
  }
  for (const auto &[Key, Value] : Nvram_) {
    auto It = Now.find(Key);
    if (It == Now.end() || It->second.Attributes != Value.Attributes || It->second.Data != Value.Data) {
      Nvram.Remove(Key.Name, Key.Guid);
      Nvram.Put(Key.Name, Key.Guid, Value.Attributes, Value.Data);
    }
  }
  auto Live = Fw_.pool().LiveSince(Mark_);
  if (!Live.empty() || Fw_.pool().BadFrees() != 0) {
    std::fprintf(stderr, "fuzz: pool not balanced after the input (%zu bad frees):\n%s\n", Fw_.pool().BadFrees(),
                 Fw_.pool().Describe(Live).c_str());
    std::abort();
  }
}

void ReleaseEngineSession() {
  FreeFormsetTables();
  ReleaseExpressionStacks();
  FreeVariableCacheArray(&gVariableCache, gVariableCacheCount);
  FreeDefaultCaches();
  // Cleared only after the array is freed, since the free above needs the old count.
  gVariableCacheCount = 0;
  FreeNvramCopy();
  FreeBootOptionArray(&gBootOptions);
  FreeBootOptionArray(&gDriverOptions);
  FreeKeyOptions();
  FreeLanguageTable();
  ReleaseHiiStringCaches();
  FreeGlyphWidthTable();
  ReleaseSetupDataBlob();
}

uint8_t Input::U8() { return Position_ < Size_ ? Data_[Position_++] : 0; }

uint16_t Input::U16() {
  // Low byte first, in its own statement, because C++ leaves the order of the operands of | open.
  // Bytes 34 12 give 0x1234; a lone last byte 34 gives 0x0034.
  uint16_t Low = U8();
  return (uint16_t)(Low | (U8() << 8));
}

uint32_t Input::U32() {
  uint32_t Low = U16();
  return Low | ((uint32_t)U16() << 16);
}

std::vector<uint8_t> Input::Bytes(size_t Count) {
  // Clipping to Left() keeps Position_ at or below Size_, so Left() cannot wrap.
  size_t Take = Count < Left() ? Count : Left();
  std::vector<uint8_t> Field(Data_ + Position_, Data_ + Position_ + Take);
  Position_ += Take;
  return Field;
}

std::vector<uint8_t> Input::Rest() { return Bytes(Left()); }

namespace {

void WriteSeeds(const char *Dir) {
  Seeds All = BuildSeeds();
  for (const auto &[Name, Bytes] : All) {
    std::ofstream Out(std::string(Dir) + "/" + Name, std::ios::binary);
    Out.write((const char *)Bytes.data(), (std::streamsize)Bytes.size());
    if (!Out) {
      std::fprintf(stderr, "fuzz: cannot write the seed %s into %s\n", Name.c_str(), Dir);
      std::exit(1);
    }
  }
  std::printf("fuzz: %zu seeds written into %s\n", All.size(), Dir);
  std::exit(0);
}

}  // namespace

std::vector<uint8_t> Utf16Bytes(const std::u16string &Text) {
  std::vector<uint8_t> Bytes;
  for (char16_t C : Text) {
    host::PutU16(Bytes, (uint16_t)C);
  }
  return Bytes;
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (const char *Dir = std::getenv("FUZZ_WRITE_SEEDS")) {
    fuzz::WriteSeeds(Dir);
  }
  // Reached only without the variable, as WriteSeeds exits on success and on failure.
  return 0;
}
