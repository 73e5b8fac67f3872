// The long list's hot paths: laying out and drawing the text labels of a
// list of rows, and scrolling a long vertical list by one row per loop
// turn on a 1024 x 768 screen.
//
// The text layout reports vs_draw_text: its wall time over that of the
// drawing layer drawing the same texts on one line each (no layout),
// measured in the same run.  Scrolling reports vs_full_blit: one turn over
// one full-frame SRC composition.  Both run at two list lengths and report
// vs_smallest, their cost per row (text layout) or per turn (scrolling)
// over the shorter list's: the layout grows with the rows, the scrolling
// not with the list's length.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/Entry.h"
#include "engine/rtl/Rtl.h"
#include "gui/app/Application.h"
#include "gui/compose/Compositor.h"
#include "gui/compose/GraphicsOutput.h"
#include "gui/containers/VerticalListContainer.h"
#include "gui/controls/TextControl.h"
#include "gui/controls/TextLabel.h"
#include "gui/controls/ValueText.h"
#include "gui/font/FontHost.h"
#include "gui/widget/Widget.h"
#include "host/board/StandardPlatform.h"
#include "host/console/TextConsole.h"
#include "host/core/Firmware.h"

namespace {

constexpr INT32 kWidth = 1024;
constexpr INT32 kHeight = 768;
constexpr INT32 kRowHeight = 24;
constexpr int kShortList = 100;

std::u16string RowText(int Index) {
  std::string Ascii = "Setting " + std::to_string(Index) +
                      " keeps the board's fans at the duty of the curve below the chosen temperature";
  return std::u16string(Ascii.begin(), Ascii.end());
}

struct Bench : bench_support::GuiScreen {
  Bench() : GuiScreen(kWidth, kHeight) {}
};

// The labels of Rows rows, 400 wide, wrapping their text onto two lines:
// each iteration gives every label its text again and draws it.
void BM_TextLayoutOfAList(benchmark::State &State) {
  Bench Setup;
  int Rows = (int)State.range(0);
  std::vector<std::u16string> Texts;
  std::vector<CTextLabel *> Labels;
  CWidget *Host = CWidget::Create(Setup.Screen);
  Host->SetWidth(400);
  for (int Index = 0; Index < Rows; Index++) {
    Texts.push_back(RowText(Index));
    CTextLabel *Label = CTextLabel::Create(Host);
    Label->Release();
    Label->GetWidget()->SetWidth(400);
    Label->GetWidget()->SetFitHeight(TRUE);
    Labels.push_back(Label);
  }
  CGfxBitmap *Target = CGfxBitmap::Create(400, 60);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Target);
  GFX_PAINT Paint;
  GfxPaintInit(&Paint);
  Paint.AntiAlias = TRUE;
  Paint.TextSize = TEXT_LABEL_FONT_SIZE;
  Paint.Typeface = TypefaceGetFace(gDefaultTypeface);
  double Reference = bench_support::SecondsPerRun([&] {
    for (const std::u16string &Text : Texts) Canvas->DrawText(Text.c_str(), Text.size(), 0, 20, &Paint);
  });
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    for (int Index = 0; Index < Rows; Index++) {
      Labels[Index]->SetText(Texts[Index].c_str());
      Labels[Index]->DrawContent(Canvas);
    }
  }
  double Seconds = Clock.SecondsPerIteration(State);
  State.counters["vs_draw_text"] = Seconds / Reference;
  // The shorter list runs first; its last run is the unit.
  static double SmallestPerRow = 0;
  if (Rows == kShortList) SmallestPerRow = Seconds / Rows;
  bench_support::ReportScaling(State, Rows, Seconds, SmallestPerRow);
  State.counters["lines_per_row"] = (double)Labels[0]->GetWidget()->GetHeight() / kRowHeight;
  Canvas->Destroy();
  Target->Release();
  Setup.Screen->RemoveChild(Host);
}
BENCHMARK(BM_TextLayoutOfAList)->Arg(kShortList)->Arg(1000)->Unit(benchmark::kMillisecond);

// A vertical list filling the screen over Rows text rows; each turn scrolls
// its content one row further (back to the top at the end), repaints the
// row that comes into view and composes the list.
void BM_ScrollALongList(benchmark::State &State) {
  Bench Setup;
  int Rows = (int)State.range(0);
  CVerticalListContainer *List = CVerticalListContainer::Create(Setup.Screen);
  List->Release();
  CWidget *Own = List->GetWidget();
  Own->SetWidth(kWidth);
  Own->SetHeight(kHeight);
  Own->SetBackgroundColor(0xFF1B2330);
  for (int Index = 0; Index < Rows; Index++) {
    CTextControl *Row = CTextControl::Create(List->GetChildHost());
    Row->Release();
    Row->GetWidget()->SetWidth(kWidth - 40);
    Row->GetWidget()->SetHeight(kRowHeight);
    Row->BackgroundColors[VisualNormal] = Index % 2 ? 0xFF2A3444 : 0xFF242C3A;
    Row->TextColors[VisualNormal] = 0xFFE8ECF2;
    Row->SetDisplayFormat(DISPLAY_FORMAT_STRING);
    std::u16string Text = RowText(Index).substr(0, 24);
    CHAR16 *Bound = (CHAR16 *)DxeAllocatePool((Text.size() + 1) * 2);
    CopyMem(Bound, Text.c_str(), (Text.size() + 1) * 2);
    Row->SetBoundData(Bound);
    Row->SetState(CONTROL_STATE_NORMAL);
    Row->UpdateVisualState();
  }
  Setup.Settle();
  double Reference = bench_support::FullBlitSeconds(kWidth, kHeight);
  CWidget *Content = List->Content;
  INT32 Lowest = kHeight - Content->GetHeight();
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    INT32 Y = Content->GetY() - kRowHeight;
    Content->SetY(Y < Lowest ? 0 : Y);
    Setup.Turn();
  }
  double Seconds = Clock.SecondsPerIteration(State);
  State.counters["vs_full_blit"] = Seconds / Reference;
  static double SmallestPerTurn = 0;
  if (Rows == kShortList) SmallestPerTurn = Seconds;
  bench_support::ReportScaling(State, 1, Seconds, SmallestPerTurn);
}
BENCHMARK(BM_ScrollALongList)->Arg(kShortList)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
