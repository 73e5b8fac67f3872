// Reference figures of the drawing layer, which every later GUI benchmark is
// compared with: a full repaint of a 1024 x 768 frame with 50 text labels,
// and the composition of a whole frame onto another in SRC and OVER modes.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Entry.h"
#include "engine/rtl/Rtl.h"
#include "gui/font/FontHost.h"
#include "gui/gfx/Gfx.h"
#include "host/board/StandardPlatform.h"
#include "host/core/Firmware.h"
#include "BenchSupport.h"

namespace {

// A platform for the layer's memory, the typeface registry and the embedded
// font; taken down again after each benchmark.
struct GfxBench {
  GfxBench() {
    gST = Platform.SystemTable();
    gBS = Platform.BootServices();
    gRT = Platform.RuntimeServices();
    bench_support::LoadEmbeddedFonts();
  }
  ~GfxBench() {
    bench_support::ReleaseEmbeddedFonts();
    gST = NULL;
    gBS = NULL;
    gRT = NULL;
  }
  host::Firmware Platform;
};

void BM_FullRepaintWithFiftyLabels(benchmark::State &State) {
  GfxBench Bench;
  CGfxBitmap *Frame = CGfxBitmap::Create(1024, 768);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Frame);
  GFX_PAINT Back;
  GfxPaintInit(&Back);
  Back.Color = 0xFF1E2430;
  GFX_PAINT Label;
  GfxPaintInit(&Label);
  Label.AntiAlias = TRUE;
  Label.Color = 0xFFE8ECF2;
  Label.TextSize = 18;
  Label.Typeface = TypefaceGetFace(gDefaultTypeface);
  std::u16string Texts[50];
  for (int Index = 0; Index < 50; Index++) {
    std::string Ascii = "Setting number " + std::to_string(Index) + ": Enabled [Auto]";
    Texts[Index].assign(Ascii.begin(), Ascii.end());
  }
  GFX_RECT All = {0, 0, 1024, 768};
  for (auto _ : State) {
    Canvas->DrawRect(&All, &Back);
    for (int Index = 0; Index < 50; Index++) {
      float X = (float)(20 + (Index % 2) * 512);
      float Y = (float)(40 + (Index / 2) * 29);
      Canvas->DrawText(Texts[Index].data(), Texts[Index].size(), X, Y, &Label);
    }
    benchmark::DoNotOptimize(Frame->Pixels());
  }
  State.SetItemsProcessed(State.iterations() * 50);
  Canvas->Destroy();
  Frame->Release();
}
BENCHMARK(BM_FullRepaintWithFiftyLabels)->Unit(benchmark::kMillisecond);

void BM_ComposeFullFrame(benchmark::State &State) {
  GfxBench Bench;
  CGfxBitmap *Frame = CGfxBitmap::Create(1024, 768);
  CGfxBitmap *Layer = CGfxBitmap::Create(1024, 768);
  Layer->Erase(0x80406080);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Frame);
  GFX_PAINT Paint;
  GfxPaintInit(&Paint);
  Paint.Mode = (UINT8)State.range(0);
  for (auto _ : State) {
    Canvas->DrawBitmap(Layer, 0, 0, &Paint);
    benchmark::DoNotOptimize(Frame->Pixels());
  }
  State.SetBytesProcessed(State.iterations() * 1024 * 768 * 4);
  State.SetLabel(State.range(0) == GFX_MODE_SRC ? "SRC" : "OVER");
  Canvas->Destroy();
  Layer->Release();
  Frame->Release();
}
BENCHMARK(BM_ComposeFullFrame)->Arg(GFX_MODE_SRC)->Arg(GFX_MODE_SRC_OVER)->Unit(benchmark::kMillisecond);

}  // namespace
