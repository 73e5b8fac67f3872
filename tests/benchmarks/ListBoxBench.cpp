// The list box's hot path: the rows of an option list, built when the list
// gets its options and rebuilt (reused, made, removed) when the options
// change, as a combo box or the selection list does for every question it
// shows.
//
// Each iteration gives the list an option list of Options options, then one
// of half as many, then the full one again.  It reports vs_text_rows: its
// wall time over that of giving the same number of stand-alone text
// controls their texts (the work each row has to do anyway), measured in the
// same run, and vs_smallest, its cost per option over the shortest list's
// (measured in the same process).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchSupport.h"
#include "gui/controls/ListBox.h"
#include "gui/controls/TextControl.h"
#include "gui/controls/ValueRecord.h"
#include "gui/controls/ValueText.h"
#include "gui/widget/Widget.h"

namespace {

constexpr int kShortList = 50;

struct Options {
  std::vector<std::u16string> Texts;
  explicit Options(int Count) {
    for (int Index = 0; Index < Count; Index++) {
      std::string Ascii = "Option " + std::to_string(Index) + " of the list";
      Texts.emplace_back(Ascii.begin(), Ascii.end());
    }
  }
  // A new option list of the first Count texts (the list box owns it).
  VOID *Record(int Count) const {
    VALUE_OPTION_LIST *List = (VALUE_OPTION_LIST *)DxeAllocateZeroPool(sizeof(VALUE_OPTION_LIST));
    VALUE_OPTION_ITEM *Items = (VALUE_OPTION_ITEM *)DxeAllocateZeroPool(Count * sizeof(VALUE_OPTION_ITEM));
    List->Kind = VALUE_KIND_OPTION_LIST;
    List->Count = (UINT16)Count;
    List->Items = Items;
    for (int Index = 0; Index < Count; Index++) {
      Items[Index].Kind = VALUE_KIND_OPTION_ITEM;
      Items[Index].Format = DISPLAY_FORMAT_STRING;
      Items[Index].Text = (CHAR16 *)Texts[Index].c_str();
    }
    return List;
  }
};

VOID *TextCopy(const std::u16string &Text) {
  CHAR16 *Copy = (CHAR16 *)DxeAllocatePool((Text.size() + 1) * sizeof(CHAR16));
  CopyMem(Copy, Text.c_str(), (Text.size() + 1) * sizeof(CHAR16));
  return Copy;
}

// A list box with its rows: the options of one iteration given to it.
struct Rows {
  explicit Rows(CWidget *Screen, int Count) : Texts(Count), Count(Count) {
    List = CListBox::Create(Screen);
    List->Release();
    List->GetWidget()->SetWidth(400);
    List->GetWidget()->SetHeight(300);
    List->SetValueKind(VALUE_KIND_OPTION_LIST);
  }
  void Iteration() {
    List->SetValueRecord(Texts.Record(Count));
    List->SetValueRecord(Texts.Record(Count / 2));
    List->SetValueRecord(Texts.Record(Count));
  }
  Options Texts;
  int Count;
  CListBox *List;
};

void BM_ListBoxRows(benchmark::State &State) {
  bench_support::GuiScreen Setup(1024, 768);
  int Count = (int)State.range(0);
  Options Texts(Count);
  // The reference: as many text controls, each given its text as often as
  // a row is in an iteration.
  CWidget *Host = CWidget::Create(Setup.Screen);
  std::vector<CTextControl *> Plain;
  for (int Index = 0; Index < Count; Index++) {
    CTextControl *Row = CTextControl::Create(Host);
    Row->Release();
    Row->SetDisplayFormat(DISPLAY_FORMAT_STRING);
    Plain.push_back(Row);
  }
  double Reference = bench_support::SecondsPerRun([&] {
    for (int Pass = 0; Pass < 3; Pass++) {
      int Shown = Pass == 1 ? Count / 2 : Count;
      for (int Index = 0; Index < Shown; Index++) Plain[Index]->SetBoundData(TextCopy(Texts.Texts[Index]));
    }
  });
  Setup.Screen->RemoveChild(Host);
  // The shortest list, measured in this run: the unit of vs_smallest.
  Rows Short(Setup.Screen, kShortList);
  double SmallestPerOption = bench_support::SecondsPerRun([&] { Short.Iteration(); }) / kShortList;
  Setup.Screen->RemoveChild(Short.List->GetWidget());
  Rows Long(Setup.Screen, Count);
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    Long.Iteration();
  }
  double Seconds = Clock.SecondsPerIteration(State);
  State.counters["vs_text_rows"] = Seconds / Reference;
  bench_support::ReportScaling(State, Count, Seconds, SmallestPerOption);
  Setup.Screen->RemoveChild(Long.List->GetWidget());
}
BENCHMARK(BM_ListBoxRows)->Arg(kShortList)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
