// The GUI main loop's hot paths on a 1024 x 768 screen: one loop turn with
// nothing dirty, with one focus move in a list of 30 text rows, and with a
// full page switch (another page of 30 rows shown in place of the first).
// Each turn paints the dirty widgets, composes the dirty rectangles and
// copies them to the display.
//
// Each reports vs_full_blit: its wall time per turn over that of one
// full-frame SRC composition (a 1024 x 768 bitmap drawn onto the frame),
// measured in the same run.  The goals are a focus move of at most 2 and a
// page switch of at most 10.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Entry.h"
#include "engine/rtl/Rtl.h"
#include "gui/app/Application.h"
#include "gui/compose/Compositor.h"
#include "gui/compose/GraphicsOutput.h"
#include "gui/controls/TextControl.h"
#include "gui/controls/ValueText.h"
#include "gui/font/FontHost.h"
#include "gui/input/FocusManager.h"
#include "gui/input/PointerDispatcher.h"
#include "gui/widget/Widget.h"
#include "host/board/StandardPlatform.h"
#include "host/console/TextConsole.h"
#include "host/core/Firmware.h"
#include "BenchSupport.h"

namespace {

constexpr INT32 kWidth = 1024;
constexpr INT32 kHeight = 768;
constexpr int kRows = 30;

// The platform with its display, the fonts, a screen of two pages of 30
// rows each; the second page hidden.
struct LoopBench : bench_support::GuiScreen {
  LoopBench() : GuiScreen(kWidth, kHeight) {
    Focus = CPointerDispatcher::GetInstance()->FocusManager;
    CWidget *Desktop = CWidget::Create(Screen);
    Desktop->SetWidth(kWidth);
    Desktop->SetHeight(kHeight);
    Desktop->SetBackgroundColor(0xFF1B2330);
    for (int Page = 0; Page < 2; Page++) {
      Pages[Page] = CWidget::Create(Desktop);
      Pages[Page]->SetX(40);
      Pages[Page]->SetY(20);
      Pages[Page]->SetWidth(kWidth - 80);
      Pages[Page]->SetHeight(kHeight - 40);
      Pages[Page]->SetBackgroundColor(0xFF131922);
      for (int Index = 0; Index < kRows; Index++) {
        CActionRow *Row = CActionRow::Create(Pages[Page]);
        Row->Release();
        Row->ApplyAttributes(NULL);
        Row->BackgroundColors[VisualNormal] = 0xFF2A3444;
        Row->BackgroundColors[VisualFocused] = 0xFFF2B700;
        Row->TextColors[VisualNormal] = 0xFFE8ECF2;
        Row->TextColors[VisualFocused] = 0xFF1B2330;
        Row->SetDisplayFormat(DISPLAY_FORMAT_STRING);
        std::string Ascii = "Setting " + std::to_string(Page * 100 + Index) + "   [Enabled]";
        std::u16string Text(Ascii.begin(), Ascii.end());
        CHAR16 *Bound = (CHAR16 *)DxeAllocatePool((Text.size() + 1) * 2);
        CopyMem(Bound, Text.c_str(), (Text.size() + 1) * 2);
        Row->SetBoundData(Bound);
        Row->GetWidget()->SetY(4 + Index * 24);
        Row->GetWidget()->SetX(8);
        Row->GetWidget()->SetWidth(kWidth - 96);
        Row->SetState(CONTROL_STATE_NORMAL);
        Rows[Page].push_back(Row->GetWidget());
      }
    }
    Pages[1]->SetVisible(FALSE);
    ShowPage(0);
    Settle();
  }

  // The page's rows make the focus order, the first one focused.
  void ShowPage(int Page) {
    CGuiApplication *App = CGuiApplication::GetInstance();
    App->ClearFocusList();
    for (CWidget *Row : Rows[Page]) App->AddFocusWidget(Row, TRUE);
    App->FocusFirstWidget();
  }
  CWidget *Pages[2] = {};
  std::vector<CWidget *> Rows[2];
  CFocusManager *Focus = NULL;
};

double FullBlitSeconds() { return bench_support::FullBlitSeconds(kWidth, kHeight); }

void Report(benchmark::State &State, double Seconds, double Reference, double Goal) {
  State.counters["vs_full_blit"] = Seconds / Reference;
  State.counters["full_blit_ms"] = Reference * 1e3;
  if (Goal > 0) {
    State.SetLabel("goal <= " + std::to_string((int)Goal) + " full-frame blits");
  }
}

void BM_LoopTurnIdle(benchmark::State &State) {
  LoopBench Bench;
  double Reference = FullBlitSeconds();
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    Bench.Turn();
  }
  Report(State, Clock.SecondsPerIteration(State), Reference, 0);
}
BENCHMARK(BM_LoopTurnIdle)->Unit(benchmark::kMicrosecond);

// The focus moves to the next row: two rows repaint and recompose.
void BM_LoopTurnFocusMove(benchmark::State &State) {
  LoopBench Bench;
  double Reference = FullBlitSeconds();
  CGuiApplication *App = CGuiApplication::GetInstance();
  size_t Next = 1;
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    App->SetKeyFocus(Bench.Rows[0][Next]);
    Next = (Next + 1) % kRows;
    Bench.Turn();
  }
  Report(State, Clock.SecondsPerIteration(State), Reference, 2);
}
BENCHMARK(BM_LoopTurnFocusMove)->Unit(benchmark::kMicrosecond);

// One page hides, the other shows with its rows freshly painted (its
// surfaces were given back while it was hidden) and a new focus order.
void BM_LoopTurnPageSwitch(benchmark::State &State) {
  LoopBench Bench;
  double Reference = FullBlitSeconds();
  int Shown = 0;
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    Bench.Pages[Shown]->SetVisible(FALSE);
    Shown = 1 - Shown;
    Bench.Pages[Shown]->SetVisible(TRUE);
    Bench.ShowPage(Shown);
    Bench.Turn();
  }
  Report(State, Clock.SecondsPerIteration(State), Reference, 10);
}
BENCHMARK(BM_LoopTurnPageSwitch)->Unit(benchmark::kMicrosecond);

}  // namespace
