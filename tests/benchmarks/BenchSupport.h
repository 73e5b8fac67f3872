// What the benchmarks share: a plain timed loop for references measured in
// the same process, the report of a scaling table, the embedded fonts, a
// GUI screen on the board's display and the full-frame blit that the GUI
// benchmarks measure themselves against.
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
#include "gui/app/Application.h"
#include "gui/compose/Compositor.h"
#include "gui/compose/GraphicsOutput.h"
#include "gui/font/FontHost.h"
#include "gui/widget/Widget.h"
#include "host/board/StandardPlatform.h"
#include "host/console/TextConsole.h"
#include "host/core/Firmware.h"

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

// The platform with its display in a mode of Width x Height, the service
// tables bound, the fonts, and a screen widget of that size attached to the
// compositor and the graphics output; all ended again with the object.
struct GuiScreen {
  GuiScreen(INT32 Width, INT32 Height) {
    host::StandardPlatformOptions Options;
    Options.GraphicsOutput = true;
    host::InstallStandardPlatform(Platform, Options);
    Platform.console().Graphics().SetModes({{(UINT32)Width, (UINT32)Height}});
    gST = Platform.SystemTable();
    gBS = Platform.BootServices();
    gRT = Platform.RuntimeServices();
    LoadEmbeddedFonts();
    Screen = CWidget::Create(NULL);
    Screen->SetWidth(Width);
    Screen->SetHeight(Height);
    CScreenCompositor::GetInstance()->Attach(Screen);
    CGraphicsOutput *Output = CGraphicsOutput::GetInstance();
    Output->Gop = Platform.console().Graphics().Protocol();
    Output->ScreenWidth = (UINT32)Width;
    Output->ScreenHeight = (UINT32)Height;
  }
  ~GuiScreen() {
    Screen->Release();
    FreeGuiToolkit();
    ReleaseEmbeddedFonts();
    gST = NULL;
    gBS = NULL;
    gRT = NULL;
  }
  void Turn() { CGuiApplication::GetInstance()->RunTurn(FALSE); }
  // Turns until nothing is left to paint or compose.
  void Settle() {
    CGuiApplication *App = CGuiApplication::GetInstance();
    do {
      Turn();
    } while (App->PaintRequest != 0 || App->ComposeRequest != 0);
  }

  host::Firmware Platform;
  CWidget *Screen = NULL;
};

// One full-frame SRC composition (a Width x Height bitmap drawn onto a frame
// of that size): the unit of the GUI benchmarks' ratios.
inline double FullBlitSeconds(INT32 Width, INT32 Height) {
  CGfxBitmap *Frame = CGfxBitmap::Create(Width, Height);
  CGfxBitmap *Layer = CGfxBitmap::Create(Width, Height);
  Layer->Erase(0xFF406080);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Frame);
  GFX_PAINT Paint;
  GfxPaintInit(&Paint);
  Paint.Mode = GFX_MODE_SRC;
  double Seconds = SecondsPerRun([&] {
    Canvas->DrawBitmap(Layer, 0, 0, &Paint);
    benchmark::DoNotOptimize(Frame->Pixels());
  });
  Canvas->Destroy();
  Layer->Release();
  Frame->Release();
  return Seconds;
}

}  // namespace bench_support
