// The boot options: a scaling table of their load for 16 to 1,024 Boot####
// options (the name walk, the records, the normalised BootOrder with its
// hidden and inactive options, the count variables), and of the boot-now
// names of as many options.  Their unit is an option; the cost per option
// should not grow with the count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/boot/BootOptions.h"
#include "engine/rtl/Rtl.h"
#include "host/board/StandardPlatform.h"
#include "host/core/Firmware.h"
#include "host/rt/Variables.h"
#include "BenchSupport.h"

namespace {

constexpr size_t kSmallest = 16;
constexpr UINT32 kNvBsRt = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// One platform for every run: the engine keeps protocol pointers it located
// once.
struct Bench {
  Bench() : Fw(std::make_unique<host::Firmware>()) {
    host::InstallStandardPlatform(*Fw);
    Fw->variables().SetCapacity(16u << 20);
  }
  void Bind() {
    gST = Fw->SystemTable();
    gBS = Fw->BootServices();
    gRT = Fw->RuntimeServices();
  }
  static std::u16string Name(size_t Number) {
    char Text[16];
    std::snprintf(Text, sizeof(Text), "Boot%04zX", Number);
    return host::ToU16(Text);
  }
  // Count options, every fourth inactive and every eighth hidden, in a
  // BootOrder that lists them backwards.
  void UseOptions(size_t Count) {
    for (size_t Number = 0; Number < Stored; Number++) Fw->variables().Remove(Name(Number), gEfiGlobalVariableGuid);
    std::vector<uint8_t> Order;
    for (size_t Number = 0; Number < Count; Number++) {
      uint32_t Attributes = (Number % 4 == 3 ? 0 : LOAD_OPTION_ACTIVE) | (Number % 8 == 5 ? LOAD_OPTION_HIDDEN : 0);
      std::vector<uint8_t> Option(6, 0);
      std::memcpy(Option.data(), &Attributes, 4);
      std::vector<uint8_t> Path = {HARDWARE_DEVICE_PATH, HW_VENDOR_DP, 20, 0};
      Path.resize(20, (uint8_t)Number);
      Path.insert(Path.end(), {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0});
      Option[4] = (uint8_t)Path.size();
      for (char C : std::string("Operating system ") + std::to_string(Number)) Option.insert(Option.end(), {(uint8_t)C, 0});
      Option.insert(Option.end(), {0, 0});
      Option.insert(Option.end(), Path.begin(), Path.end());
      Fw->variables().Put(Name(Number), gEfiGlobalVariableGuid, kNvBsRt, Option);
      size_t Listed = Count - 1 - Number;
      Order.insert(Order.end(), {(uint8_t)Listed, (uint8_t)(Listed >> 8)});
    }
    Fw->variables().Put(u"BootOrder", gEfiGlobalVariableGuid, kNvBsRt, Order);
    Stored = Count;
  }
  std::unique_ptr<host::Firmware> Fw;
  size_t Stored = 0;
};

Bench &TheBench() {
  static Bench *Instance = new Bench();
  Instance->Bind();
  return *Instance;
}

void LoadOnce() {
  LoadBootOptions();
  FreeBootOptionArray(&gBootOptions);
  FreeBootOptionArray(&gDriverOptions);
  FreeKeyOptions();
}

void BM_LoadBootOptionsScaling(benchmark::State &State) {
  Bench &B = TheBench();
  B.UseOptions(kSmallest);
  double SmallestPerUnit = bench_support::SecondsPerRun(LoadOnce) / kSmallest;
  size_t Count = (size_t)State.range(0);
  B.UseOptions(Count);
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    LoadOnce();
  }
  bench_support::ReportScaling(State, (double)Count, Clock.SecondsPerIteration(State), SmallestPerUnit);
}
BENCHMARK(BM_LoadBootOptionsScaling)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Every boot-manager entry's name in boot order, as the boot-now list takes
// them, over loaded records.
void NameEveryEntry() {
  static const CHAR16 *Names[1024];
  GetBootEntryNames(TRUE, Names, CountBootManagerEntries());
  benchmark::DoNotOptimize(Names[0]);
}

void BM_BootEntryNamesScaling(benchmark::State &State) {
  Bench &B = TheBench();
  B.UseOptions(kSmallest);
  LoadBootOptions();
  double SmallestPerUnit = bench_support::SecondsPerRun(NameEveryEntry) / kSmallest;
  size_t Count = (size_t)State.range(0);
  B.UseOptions(Count);
  LoadBootOptions();
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    NameEveryEntry();
  }
  bench_support::ReportScaling(State, (double)Count, Clock.SecondsPerIteration(State), SmallestPerUnit);
  LoadOnce();
}
BENCHMARK(BM_BootEntryNamesScaling)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace
