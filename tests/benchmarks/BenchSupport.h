// What the benchmarks share: a plain timed loop for references measured in
// the same process, the report of a scaling table, and the embedded fonts.
//
// A scaling table is one benchmark run at several sizes.  Each size reports
// us_per_unit (its wall time per unit of work) and vs_smallest: that cost
// divided by the smallest size's cost per unit, measured in the same process
// just before, so that the ratio holds even on a busy machine.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "engine/core/Entry.h"
#include "engine/rtl/Rtl.h"
#include "gui/font/FontHost.h"

namespace bench_support {

// The typeface registry the library constructors make and the embedded
// fonts, for benchmarks that draw text (the service tables bound first);
// released again in the library destructors' order.
inline void LoadEmbeddedFonts() {
  TypefaceRegistry = (VOID **)RtlZeroAlloc(TYPEFACE_REGISTRY_SLOTS * sizeof(VOID *));
  RegisterEmbeddedFonts();
}
inline void ReleaseEmbeddedFonts() {
  PurgeFontCache();
  for (UINTN Index = 0; Index < TYPEFACE_REGISTRY_SLOTS; Index++) ReleaseTypeface(TypefaceRegistry[Index]);
  RtlFree(TypefaceRegistry);
  TypefaceRegistry = NULL;
  TypefaceRegistryCount = 0;
  FreeFontNameList();
  GfxPurgeFontCaches();
}

// Wall seconds per call of Run: one warm-up call, then calls until at least
// MinSeconds and five calls have passed.
inline double SecondsPerRun(const std::function<void()> &Run, double MinSeconds = 0.5) {
  using Clock = std::chrono::steady_clock;
  Run();
  int Runs = 0;
  Clock::time_point Start = Clock::now();
  std::chrono::duration<double> Elapsed{};
  do {
    Run();
    Runs++;
    Elapsed = Clock::now() - Start;
  } while (Elapsed.count() < MinSeconds || Runs < 5);
  return Elapsed.count() / Runs;
}

// Wall time of a benchmark's own loop.
struct LoopClock {
  std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
  double SecondsPerIteration(const benchmark::State &State) const {
    std::chrono::duration<double> Elapsed = std::chrono::steady_clock::now() - Start;
    return State.iterations() == 0 ? 0 : Elapsed.count() / (double)State.iterations();
  }
};

// The row of a scaling table: Units of work per iteration, the iteration's
// wall seconds, and the smallest size's seconds per unit.
inline void ReportScaling(benchmark::State &State, double Units, double Seconds, double SmallestPerUnit) {
  double PerUnit = Seconds / Units;
  State.counters["units"] = Units;
  State.counters["us_per_unit"] = PerUnit * 1e6;
  State.counters["vs_smallest"] = SmallestPerUnit > 0 ? PerUnit / SmallestPerUnit : 0;
}

}  // namespace bench_support
