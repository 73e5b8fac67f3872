// The variable cache: a session's cache build (defaults caches from NVRAM,
// the forms and the defaults images, then the current cache) for the sample
// board and for a generated board of 300 variables, and one save of 50
// changed variables.  Each reports the pool bytes one run allocates.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "browser/expr/Expression.h"
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "host/board/DefaultsStoreBuilder.h"
#include "host/board/SampleBoard.h"
#include "host/board/SampleForms.h"
#include "host/board/SetupDataBlobWriter.h"
#include "host/board/StandardPlatform.h"
#include "host/bs/Pool.h"
#include "host/core/Firmware.h"
#include "host/rt/Variables.h"
#include "support/FormsetTables.h"

namespace {

const EFI_GUID kGeneratedStore = {0x7A2C5E91, 0x3D48, 0x4F06, {0xB2, 0x9A, 0x61, 0xE0, 0x3C, 0x85, 0xD7, 0x14}};
constexpr size_t kGeneratedVariables = 300;
constexpr size_t kGeneratedSize = 32;

// One platform for every run: the engine keeps protocol pointers it located
// once, so the platform must outlive all runs of the binary's benchmarks.
struct Bench {
  Bench() : Fw(std::make_unique<host::Firmware>()) {
    host::InstallStandardPlatform(*Fw);
    Bind();
    Forms = std::make_unique<host::SampleForms>(*Fw);
    host::SampleBoard::InstallDefaultsStores(*Fw);
    host::NvarStoreBuilder Defaults;
    Generated = host::EngineVariablesBlobParts();
    for (size_t Index = Generated.Variables.size(); Index < kGeneratedVariables; Index++) {
      std::u16string Name = u"Generated" + host::ToU16(std::to_string(Index));
      Generated.Variables.push_back(host::MakeVariableRecord(kGeneratedStore, Name, 7, VARIABLE_FLAG_EFI));
      Fw->variables().Put(Name, kGeneratedStore, 7, std::vector<uint8_t>(kGeneratedSize, (uint8_t)Index));
      Defaults.Add(Name, kGeneratedStore, std::vector<uint8_t>(kGeneratedSize / 2, 0xDF));
    }
    GeneratedDefaults = Defaults.Build();
  }
  void Bind() {
    gST = Fw->SystemTable();
    gBS = Fw->BootServices();
    gRT = Fw->RuntimeServices();
    LocateHiiProtocols();
  }
  // Frees what the last benchmark made.
  void Release() {
    Fw->pool().FailWhen(nullptr);
    FreeFormsetTables();
    ReleaseExpressionStacks();
    FreeVariableCacheArray(&gVariableCache, gVariableCacheCount);
    FreeDefaultCaches();
    gVariableCacheCount = 0;
    FreeNvramCopy();
    ReleaseSetupDataBlob();
  }
  void UseBlob(const std::vector<uint8_t> &Bytes) {
    Release();
    Blob = Bytes;
    SetupDataBlob = Blob.data();
    ParseSetupDataBlob();
  }
  // The sample board: its setup data and its main formset parsed on top, as
  // the formset table does.
  void UseSampleBoard() {
    UseBlob(host::SampleSetupDataBlob());
    Fw->variables().Put(u"StdDefaults", gDefaultsVariableGuid, 3, host::SampleStdDefaults());
    const host::SampleFormset *Main = Forms->Find("main");
    Package = Main->FormPackage;
    testing_support::ParseOnCurrentTables(Main->HiiHandle, Package.data());
  }
  // 300 variables: the engine's 55 and EFI variables of 32 bytes, each also
  // in the StdDefaults image.
  void UseGeneratedBoard() {
    UseBlob(host::WriteSetupDataBlob(Generated));
    Fw->variables().Put(u"StdDefaults", gDefaultsVariableGuid, 3, GeneratedDefaults);
  }
  // Counts the pool bytes allocated from now.
  void CountBytes() {
    Bytes = 0;
    Fw->pool().FailWhen([this](EFI_MEMORY_TYPE, size_t Size, uint64_t) {
      Bytes += Size;
      return false;
    });
  }
  std::unique_ptr<host::Firmware> Fw;
  std::unique_ptr<host::SampleForms> Forms;
  host::SetupDataBlobParts Generated;
  std::vector<uint8_t> GeneratedDefaults;
  std::vector<uint8_t> Blob;
  std::vector<uint8_t> Package;
  uint64_t Bytes = 0;
};

Bench &TheBench() {
  static Bench *Instance = new Bench();
  Instance->Bind();
  return *Instance;
}

// The session's build: both defaults caches, then the current cache with
// the standard defaults behind it.
void BuildSessionCache() {
  LoadDefaultCaches();
  BuildVariableCache(gStdDefaultsCache);
}

void ReportBytes(benchmark::State &State, const Bench &B) {
  State.counters["bytes_per_run"] = benchmark::Counter((double)B.Bytes / (double)State.iterations());
  State.counters["variables"] = (double)TableVariableCount();
}

void BM_BuildCacheSampleBoard(benchmark::State &State) {
  Bench &B = TheBench();
  B.UseSampleBoard();
  B.CountBytes();
  for (auto _ : State) {
    BuildSessionCache();
  }
  ReportBytes(State, B);
  B.Release();
}
BENCHMARK(BM_BuildCacheSampleBoard)->Unit(benchmark::kMicrosecond);

void BM_BuildCacheGenerated300(benchmark::State &State) {
  Bench &B = TheBench();
  B.UseGeneratedBoard();
  B.CountBytes();
  for (auto _ : State) {
    BuildSessionCache();
  }
  ReportBytes(State, B);
  B.Release();
}
BENCHMARK(BM_BuildCacheGenerated300)->Unit(benchmark::kMicrosecond);

void BM_Save50Changed(benchmark::State &State) {
  Bench &B = TheBench();
  B.UseGeneratedBoard();
  BuildSessionCache();
  uint8_t Value = 0;
  uint64_t Bytes = 0;
  for (auto _ : State) {
    State.PauseTiming();
    Value++;
    for (UINT32 Index = 100; Index < 150; Index++) {
      SetVariableValue(Index, 0, 1, &Value);
    }
    B.CountBytes();
    State.ResumeTiming();
    SaveAllVariables();
    State.PauseTiming();
    Bytes += B.Bytes;
    State.ResumeTiming();
  }
  B.Bytes = Bytes;
  ReportBytes(State, B);
  B.Release();
}
BENCHMARK(BM_Save50Changed)->Unit(benchmark::kMicrosecond);

}  // namespace
