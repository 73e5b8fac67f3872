// The formset table's build at a session start over a setup-data blob that
// describes a generated formset of 10 to 2,000 forms (20 questions each),
// the formset present in the HII database: every blob page is copied and
// made live.  A scaling table per form; the cost per form should not grow
// with the formset (each page's formset and form are looked up in an index,
// not by walking the package).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "browser/expr/Expression.h"
#include "browser/formset/Formset.h"
#include "browser/parser/IfrParser.h"
#include "browser/parser/ParserLists.h"
#include "browser/records/Tables.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "host/blobgen/BlobParts.h"
#include "host/board/SetupDataBlobWriter.h"
#include "host/board/StandardPlatform.h"
#include "host/core/Firmware.h"
#include "host/hii/ConfigAccessDriver.h"
#include "host/ifr/IfrBuilder.h"
#include "BenchSupport.h"

namespace {

const EFI_GUID kFormset = {0x4C9E2D17, 0x6A30, 0x4B85, {0x9F, 0x12, 0x7D, 0x64, 0xE3, 0x0A, 0xB8, 0x5C}};
const EFI_GUID kStore = {0x5DAF3E28, 0x7B41, 0x4C96, {0xA0, 0x23, 0x8E, 0x75, 0xF4, 0x1B, 0xC9, 0x6D}};
const EFI_GUID kListGuid = {0x6EB04F39, 0x8C52, 0x4DA7, {0xB1, 0x34, 0x9F, 0x86, 0x05, 0x2C, 0xDA, 0x7E}};
const EFI_GUID kPathGuid = {0x7FC1504A, 0x9D63, 0x4EB8, {0xC2, 0x45, 0xA0, 0x97, 0x16, 0x3D, 0xEB, 0x8F}};
constexpr int kQuestionsPerForm = 20;

std::vector<uint8_t> GeneratedFormset(int Forms) {
  host::IfrBuilder B;
  B.FormSet(kFormset, 1, 1);
  B.Varstore(kStore, 1, 4096, "Setup");
  for (int Form = 0; Form < Forms; Form++) {
    B.Form((EFI_FORM_ID)(1 + Form), 1);
    for (int Index = 0; Index < kQuestionsPerForm; Index++) {
      host::IfrQuestion Q;
      Q.Prompt = 1;
      Q.QuestionId = (EFI_QUESTION_ID)(1 + Form * kQuestionsPerForm + Index);
      Q.VarStoreId = 1;
      Q.VarStoreInfo = (uint16_t)((Form * kQuestionsPerForm + Index) % 4000);
      B.Numeric(Q, EFI_IFR_TYPE_NUM_SIZE_8, 0, 100, 1, true);
      B.Default(0, EFI_IFR_TYPE_NUM_SIZE_8, 5);
      B.Close();
    }
    B.Close();
  }
  B.Close();
  return B.FormPackage();
}

// The platform, the formset published, and a blob that describes it, made
// as setup-blobgen makes the board's.
struct BlobSession {
  explicit BlobSession(int Forms) : Fw(std::make_unique<host::Firmware>()) {
    host::InstallStandardPlatform(*Fw);
    gST = Fw->SystemTable();
    gBS = Fw->BootServices();
    gRT = Fw->RuntimeServices();
    gHiiDatabase = nullptr;
    gHiiString = nullptr;
    gHiiConfigRouting = nullptr;
    LocateHiiProtocols();
    Driver = std::make_unique<host::ConfigAccessDriver>(*Fw, kPathGuid);
    Package = GeneratedFormset(Forms);
    Handle = Driver->Publish(
        host::IfrBuilder::PackageList(kListGuid, {Package, host::IfrBuilder::StringPackage("en-US", {{1, u"F"}})}));

    for (const VARIABLE_INFO &Record : host::EngineVariableRecords()) {
      AddVariableRecord(&Record);
    }
    PAGE_ID_INFO Menu{};
    Menu.FormsetGuid = host::kSampleMenuFormsetGuid;
    AddPageIdRecord(&Menu);
    FORMSET_INFO Info{};
    Info.FormPackage = Package.data();
    Info.HiiHandle = Handle;
    ParseFormPackage(&Info);
    Blob = host::WriteSetupDataBlob(host::BlobPartsFromWorkingLists({{Handle, &Package}}, host::kSampleMenuFormsetGuid));
    FreeWorkingLists();
    SetupDataBlob = Blob.data();
    ParseSetupDataBlob();
  }
  ~BlobSession() {
    FreeFormsetTables();
    DropPackageNotifications();
    ReleaseExpressionStacks();
    FreeVariableCacheArray(&gVariableCache, gVariableCacheCount);
    FreeVariableCacheArray(&gStdDefaultsCache, gVariableCacheCount);
    FreeVariableCacheArray(&gMfgDefaultsCache, gVariableCacheCount);
    gVariableCacheCount = 0;
    ReleaseSetupDataBlob();
    Driver.reset();
  }
  // TRUE when the blob's pages went live (none parsed from IFR).
  bool BuildsFromTheBlob(int Forms) {
    bool Live = BuildFormsetTable() == EFI_SUCCESS && DynamicPageCount == 0 &&
                TablePageCount() == (UINTN)Forms + 1 && TablePage((UINTN)Forms)->HiiHandle == Handle;
    FreeFormsetTables();
    return Live;
  }
  void Build() {
    BuildFormsetTable();
    FreeFormsetTables();
  }
  std::unique_ptr<host::Firmware> Fw;
  std::unique_ptr<host::ConfigAccessDriver> Driver;
  EFI_HII_HANDLE Handle = nullptr;
  std::vector<uint8_t> Package;
  std::vector<uint8_t> Blob;
};

constexpr int kSmallestForms = 10;

void BM_FormsetTableScalingForms(benchmark::State &State) {
  int Forms = (int)State.range(0);
  double SmallestPerForm;
  {
    BlobSession Smallest(kSmallestForms);
    SmallestPerForm = bench_support::SecondsPerRun([&] { Smallest.Build(); }) / kSmallestForms;
  }
  BlobSession Session(Forms);
  if (!Session.BuildsFromTheBlob(Forms)) {
    State.SkipWithError("the blob's pages did not go live");
    return;
  }
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    Session.Build();
  }
  bench_support::ReportScaling(State, Forms, Clock.SecondsPerIteration(State), SmallestPerForm);
}
BENCHMARK(BM_FormsetTableScalingForms)->Arg(kSmallestForms)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
