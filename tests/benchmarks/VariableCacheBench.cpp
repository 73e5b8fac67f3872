// The variable cache: a session's cache build (defaults caches from NVRAM,
// the forms and the defaults images, then the current cache) for the sample
// board and for a generated board of 300 variables, and one save of 50
// changed variables.  Each reports the pool bytes one run allocates.  Two
// scaling tables: the build and the save for generated boards of 100 to
// 3,000 variables (the cost per variable should not grow).  Their unit is a
// generated variable: the engine's own variables, the same on every board,
// cost next to nothing and would only thin out the small boards' figures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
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
#include "host/console/TextConsole.h"
#include "host/core/Firmware.h"
#include "host/rt/Variables.h"
#include "support/FormsetTables.h"
#include "BenchSupport.h"

namespace {

const EFI_GUID kGeneratedStore = {0x7A2C5E91, 0x3D48, 0x4F06, {0xB2, 0x9A, 0x61, 0xE0, 0x3C, 0x85, 0xD7, 0x14}};
constexpr size_t kGeneratedVariables = 300;
constexpr size_t kLargestBoard = 3000;
constexpr size_t kGeneratedSize = 32;
// NVRAM for the largest board: its variables and both defaults images.
constexpr UINT64 kStoreBytes = 4u << 20;

// A generated board: its setup data and its StdDefaults image.
struct GeneratedBoard {
  std::vector<uint8_t> Blob;
  std::vector<uint8_t> Defaults;
};

// One platform for every run: the engine keeps protocol pointers it located
// once, so the platform must outlive all runs of the binary's benchmarks.
struct Bench {
  Bench() : Fw(std::make_unique<host::Firmware>()) {
    host::InstallStandardPlatform(*Fw);
    Bind();
    Fw->variables().SetCapacity(kStoreBytes);
    Forms = std::make_unique<host::SampleForms>(*Fw);
    host::SampleBoard::InstallDefaultsStores(*Fw);
    size_t First = host::EngineVariablesBlobParts().Variables.size();
    for (size_t Index = First; Index < kLargestBoard; Index++) {
      Fw->variables().Put(GeneratedName(Index), kGeneratedStore, 7,
                          std::vector<uint8_t>(kGeneratedSize, (uint8_t)Index));
    }
  }
  static std::u16string GeneratedName(size_t Index) { return u"Generated" + host::ToU16(std::to_string(Index)); }
  // Variables variables: the engine's and EFI variables of 32 bytes, each
  // also in the StdDefaults image.  Made once per size.
  const GeneratedBoard &Board(size_t Variables) {
    GeneratedBoard &Made = Boards[Variables];
    if (Made.Blob.empty()) {
      host::SetupDataBlobParts Parts = host::EngineVariablesBlobParts();
      host::NvarStoreBuilder Defaults;
      for (size_t Index = Parts.Variables.size(); Index < Variables; Index++) {
        Parts.Variables.push_back(host::MakeVariableRecord(kGeneratedStore, GeneratedName(Index), 7, VARIABLE_FLAG_EFI));
        Defaults.Add(GeneratedName(Index), kGeneratedStore, std::vector<uint8_t>(kGeneratedSize / 2, 0xDF));
      }
      Made.Blob = host::WriteSetupDataBlob(Parts);
      Made.Defaults = Defaults.Build();
    }
    return Made;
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
  void UseGeneratedBoard(size_t Variables = kGeneratedVariables) {
    const GeneratedBoard &Made = Board(Variables);
    UseBlob(Made.Blob);
    Fw->variables().Put(u"StdDefaults", gDefaultsVariableGuid, 3, Made.Defaults);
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
  std::map<size_t, GeneratedBoard> Boards;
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

// Changes 50 variables of the generated board (from its 56th on), each to
// a new value.
void ChangeFiftyVariables() {
  static uint8_t Value = 0;
  Value++;
  UINT32 First = (UINT32)host::EngineVariablesBlobParts().Variables.size();
  for (UINT32 Index = First; Index < First + 50 && Index < TableVariableCount(); Index++) {
    SetVariableValue(Index, 0, 1, &Value);
  }
}

// One save.  A failing save would wait in its message box for a key: the
// key is pressed first, and the failure is reported.
bool SaveOnce(Bench &B) {
  host::KeyInput &Keys = B.Fw->console().Input();
  Keys.Clear();
  Keys.Press(host::KeyStroke::Enter());
  EFI_STATUS Status = SaveAllVariables();
  Keys.Clear();
  return !EFI_ERROR(Status);
}

void BM_Save50Changed(benchmark::State &State) {
  Bench &B = TheBench();
  B.UseGeneratedBoard();
  BuildSessionCache();
  uint64_t Bytes = 0;
  for (auto _ : State) {
    State.PauseTiming();
    ChangeFiftyVariables();
    B.CountBytes();
    State.ResumeTiming();
    bool Saved = SaveOnce(B);
    State.PauseTiming();
    Bytes += B.Bytes;
    State.ResumeTiming();
    if (!Saved) {
      State.SkipWithError("the save failed");
      break;
    }
  }
  B.Bytes = Bytes;
  ReportBytes(State, B);
  B.Release();
}
BENCHMARK(BM_Save50Changed)->Unit(benchmark::kMicrosecond);

// ---- Scaling --------------------------------------------------------------------------------

constexpr size_t kSmallestBoard = 100;

// The generated variables of a board of Variables.
double GeneratedCount(size_t Variables) {
  return (double)(Variables - host::EngineVariablesBlobParts().Variables.size());
}

// Seconds of one session build on a generated board of Variables.
double BuildSeconds(Bench &B, size_t Variables) {
  B.UseGeneratedBoard(Variables);
  double Seconds = bench_support::SecondsPerRun(BuildSessionCache);
  B.Release();
  return Seconds;
}

void BM_BuildCacheScaling(benchmark::State &State) {
  Bench &B = TheBench();
  size_t Variables = (size_t)State.range(0);
  double SmallestPerUnit = BuildSeconds(B, kSmallestBoard) / GeneratedCount(kSmallestBoard);
  B.UseGeneratedBoard(Variables);
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    BuildSessionCache();
  }
  bench_support::ReportScaling(State, GeneratedCount(Variables), Clock.SecondsPerIteration(State), SmallestPerUnit);
  B.Release();
}
BENCHMARK(BM_BuildCacheScaling)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

// Seconds of one save after 50 variables changed (the changes untimed);
// *Failed is set when the save failed.
double TimedSave(Bench &B, bool *Failed) {
  ChangeFiftyVariables();
  std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
  if (!SaveOnce(B)) {
    *Failed = true;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void BM_SaveScaling(benchmark::State &State) {
  Bench &B = TheBench();
  bool Failed = false;
  B.UseGeneratedBoard(kSmallestBoard);
  BuildSessionCache();
  TimedSave(B, &Failed);
  double Smallest = 0;
  int Runs = 0;
  while (!Failed && (Smallest < 0.5 || Runs < 5)) {
    Smallest += TimedSave(B, &Failed);
    Runs++;
  }
  double SmallestPerUnit = Runs == 0 ? 0 : Smallest / Runs / GeneratedCount(kSmallestBoard);
  B.UseGeneratedBoard((size_t)State.range(0));
  BuildSessionCache();
  double Total = 0;
  for (auto _ : State) {
    if (Failed) {
      break;
    }
    double Seconds = TimedSave(B, &Failed);
    State.SetIterationTime(Seconds);
    Total += Seconds;
  }
  if (Failed) {
    State.SkipWithError("a save failed");
  } else {
    bench_support::ReportScaling(State, GeneratedCount((size_t)State.range(0)), Total / (double)State.iterations(),
                                 SmallestPerUnit);
  }
  B.Release();
}
BENCHMARK(BM_SaveScaling)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
