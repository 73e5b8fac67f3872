// Parsing throughput of the IFR parser: the sample board's forms and a
// generated formset of 5,000 questions (questions parsed per second), the
// conditions of a condition-heavy page, and three scaling tables: generated
// formsets of 1,000 to 50,000 questions, of 1 to 300 varstores with 100
// questions each, and of 100 to 20,000 forms linked by REFs (the cost per
// question or per form should not grow with any of them).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/conditions/Conditions.h"
#include "browser/expr/Expression.h"
#include "browser/formset/Formset.h"
#include "browser/parser/IfrParser.h"
#include "browser/parser/ParserLists.h"
#include "browser/records/Tables.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "host/board/SampleForms.h"
#include "host/board/StandardPlatform.h"
#include "host/core/Firmware.h"
#include "host/ifr/IfrBuilder.h"
#include "BenchSupport.h"

namespace {

const EFI_GUID kBenchFormset = {0x2B7D41A6, 0x90C3, 0x4E58, {0xA1, 0x7F, 0x3C, 0x06, 0xD2, 0x95, 0xE8, 0x4B}};
const EFI_GUID kBenchStore = {0x6C0E9F83, 0x5A12, 0x4B7D, {0x8E, 0x34, 0x9B, 0x21, 0x0F, 0x6A, 0xC5, 0xD7}};

struct Platform {
  Platform() : Fw(std::make_unique<host::Firmware>()) {
    host::InstallStandardPlatform(*Fw);
    gST = Fw->SystemTable();
    gBS = Fw->BootServices();
    gRT = Fw->RuntimeServices();
    gHiiDatabase = nullptr;
    gHiiString = nullptr;
    LocateHiiProtocols();
  }
  ~Platform() {
    FreeFormsetTables();
    ReleaseExpressionStacks();
    FreeVariableCacheArray(&gVariableCache, gVariableCacheCount);
    FreeVariableCacheArray(&gStdDefaultsCache, gVariableCacheCount);
    FreeVariableCacheArray(&gMfgDefaultsCache, gVariableCacheCount);
    gVariableCacheCount = 0;
  }
  std::unique_ptr<host::Firmware> Fw;
};

// A formset of Questions numeric and one-of questions with defaults,
// conditions and checks, 100 per form, spread in runs over Varstores
// varstores of their own GUIDs.
std::vector<uint8_t> GeneratedFormset(int Questions, int Varstores = 1) {
  host::IfrBuilder B;
  B.FormSet(kBenchFormset, 1, 1);
  for (int Store = 0; Store < Varstores; Store++) {
    EFI_GUID Guid = kBenchStore;
    Guid.Data1 += (UINT32)Store;
    B.Varstore(Guid, (EFI_VARSTORE_ID)(1 + Store), 4096, Store == 0 ? "Setup" : "Store" + std::to_string(Store));
  }
  for (int Index = 0; Index < Questions; Index++) {
    if (Index % 100 == 0) {
      if (Index != 0) {
        B.Close();
      }
      B.Form((EFI_FORM_ID)(1 + Index / 100), 1);
    }
    host::IfrQuestion Q;
    Q.Prompt = 1;
    Q.QuestionId = (EFI_QUESTION_ID)(Index + 1);
    Q.VarStoreId = (EFI_VARSTORE_ID)(1 + (int64_t)Index * Varstores / Questions);
    Q.VarStoreInfo = (uint16_t)(Index % 4000);
    if (Index % 2 == 0) {
      B.SuppressIf();
      B.Expr().EqIdVal((EFI_QUESTION_ID)(Index + 2), 1);
      B.Numeric(Q, EFI_IFR_TYPE_NUM_SIZE_8, 0, 100, 1, true);
      B.Default(0, EFI_IFR_TYPE_NUM_SIZE_8, 5);
      B.InconsistentIf(1);
      B.Expr().QuestionRef1(Q.QuestionId).Uint8(90).Op(EFI_IFR_GREATER_THAN_OP);
      B.Close();
      B.Close();
      B.Close();
    } else {
      B.OneOf(Q, EFI_IFR_TYPE_NUM_SIZE_8);
      B.OneOfOption(1, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, 0);
      B.OneOfOption(1, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1);
      B.Close();
    }
  }
  B.Close();
  B.Close();
  return B.FormPackage();
}

void ParseOnce(Platform &P, std::vector<uint8_t> &Package, EFI_HII_HANDLE Handle) {
  FORMSET_INFO Info = {};
  Info.FormPackage = Package.data();
  Info.HiiHandle = Handle;
  ParseFormPackage(&Info);
}

void BM_ParseGeneratedFormset(benchmark::State &State) {
  Platform P;
  std::vector<uint8_t> Package = GeneratedFormset(5000);
  for (auto _ : State) {
    ParseOnce(P, Package, (EFI_HII_HANDLE)1);
    FreeFormsetTables();
  }
  State.counters["questions/s"] = benchmark::Counter(5000.0 * State.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseGeneratedFormset)->Unit(benchmark::kMillisecond);

void BM_ParseSampleBoardForms(benchmark::State &State) {
  Platform P;
  host::SampleForms Forms(*P.Fw);
  std::vector<std::vector<uint8_t>> Copies;
  for (const host::SampleFormset &Formset : Forms.Formsets()) {
    Copies.push_back(Formset.FormPackage);
  }
  size_t Questions = 0;
  for (auto _ : State) {
    for (size_t I = 0; I < Copies.size(); I++) {
      ParseOnce(P, Copies[I], Forms.Formsets()[I].HiiHandle);
    }
    Questions += ControlList.Used / 64;
    FreeFormsetTables();
  }
  State.counters["records/s"] = benchmark::Counter((double)Questions, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseSampleBoardForms)->Unit(benchmark::kMicrosecond);

// The conditions of every control of a 100-question page, as a page refresh
// evaluates them.
void BM_ConditionHeavyPage(benchmark::State &State) {
  Platform P;
  std::vector<uint8_t> Package = GeneratedFormset(100);
  ParseOnce(P, Package, (EFI_HII_HANDLE)1);
  FinishPageIdList();
  FinishVariableList();
  FinishPageList();
  PAGE_INFO *Page = TablePage(1);
  for (auto _ : State) {
    UINTN Hidden = 0;
    for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
      Hidden += GetControlCondition(TablePageControl(Page, Index));
    }
    benchmark::DoNotOptimize(Hidden);
  }
  State.counters["controls/s"] =
      benchmark::Counter((double)Page->ControlCount * State.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConditionHeavyPage)->Unit(benchmark::kMicrosecond);

// One parse of a generated formset and the tables freed again, in seconds.
double ParseSeconds(Platform &P, std::vector<uint8_t> &Package) {
  return bench_support::SecondsPerRun([&] {
    ParseOnce(P, Package, (EFI_HII_HANDLE)1);
    FreeFormsetTables();
  });
}

// A row of a parser scaling table: Questions questions on Varstores
// varstores, against the table's first row measured in the same process.
void ParseScalingRow(benchmark::State &State, int Questions, int Varstores, int SmallestQuestions,
                     int SmallestVarstores) {
  Platform P;
  std::vector<uint8_t> Smallest = GeneratedFormset(SmallestQuestions, SmallestVarstores);
  double SmallestPerUnit = ParseSeconds(P, Smallest) / SmallestQuestions;
  std::vector<uint8_t> Package = GeneratedFormset(Questions, Varstores);
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    ParseOnce(P, Package, (EFI_HII_HANDLE)1);
    FreeFormsetTables();
  }
  bench_support::ReportScaling(State, Questions, Clock.SecondsPerIteration(State), SmallestPerUnit);
}

void BM_ParseScalingQuestions(benchmark::State &State) {
  ParseScalingRow(State, (int)State.range(0), 1, 1000, 1);
}
BENCHMARK(BM_ParseScalingQuestions)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A formset of Forms forms, each with one question and REFs to two later
// forms (a binary tree; the leaves name forms that never come), as a board
// with many small pages has them.
std::vector<uint8_t> GeneratedForms(int Forms) {
  host::IfrBuilder B;
  B.FormSet(kBenchFormset, 1, 1);
  B.Varstore(kBenchStore, 1, 4096, "Setup");
  EFI_QUESTION_ID Question = 1;
  for (int Form = 0; Form < Forms; Form++) {
    B.Form((EFI_FORM_ID)(1 + Form), 1);
    host::IfrQuestion Q;
    Q.Prompt = 1;
    Q.QuestionId = Question++;
    Q.VarStoreId = 1;
    Q.VarStoreInfo = (uint16_t)(Form % 4000);
    B.Numeric(Q, EFI_IFR_TYPE_NUM_SIZE_8, 0, 100, 1, false);
    for (int Child = 2 * Form + 1; Child <= 2 * Form + 2; Child++) {
      host::IfrQuestion R;
      R.Prompt = 1;
      R.QuestionId = Question++;
      B.Ref(R, (EFI_FORM_ID)(1 + Child));
    }
    B.Close();
  }
  B.Close();
  return B.FormPackage();
}

void BM_ParseScalingForms(benchmark::State &State) {
  int Forms = (int)State.range(0);
  Platform P;
  std::vector<uint8_t> Smallest = GeneratedForms(100);
  double SmallestPerUnit = ParseSeconds(P, Smallest) / 100;
  std::vector<uint8_t> Package = GeneratedForms(Forms);
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    ParseOnce(P, Package, (EFI_HII_HANDLE)1);
    FreeFormsetTables();
  }
  bench_support::ReportScaling(State, Forms, Clock.SecondsPerIteration(State), SmallestPerUnit);
}
BENCHMARK(BM_ParseScalingForms)->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ParseScalingVarstores(benchmark::State &State) {
  int Varstores = (int)State.range(0);
  ParseScalingRow(State, 100 * Varstores, Varstores, 100, 1);
}
BENCHMARK(BM_ParseScalingVarstores)->Arg(1)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
