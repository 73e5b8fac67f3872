#include "browser/BrowserTest.h"

#include <cstring>

#include "browser/expr/Expression.h"
#include "browser/formset/Formset.h"
#include "browser/parser/IfrParser.h"
#include "browser/parser/ParserLists.h"
#include "browser/records/Tables.h"
#include "engine/hii/HiiStrings.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "host/hii/HiiDatabase.h"

namespace testing_support {

const EFI_GUID kTestVarstoreGuid = {0x5F0E8B9A, 0x1C2D, 0x4E3F, {0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07}};

EFI_GUID TestFormsetGuid(uint8_t Tag) {
  return {0x7E1D0C4B, 0x2A3B, 0x4C5D, {0x8E, 0x9F, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, Tag}};
}

void BrowserTest::SetUp() {
  EngineTest::SetUp();
  gHiiDatabase = nullptr;
  gHiiString = nullptr;
  gHiiFont = nullptr;
  gHiiConfigRouting = nullptr;
  LocateHiiProtocols();
}

void BrowserTest::TearDown() {
  FreeFormsetTables();
  DropPackageNotifications();
  ReleaseExpressionStacks();
  FreeVariableCacheArray(&gVariableCache, gVariableCacheCount);
  FreeVariableCacheArray(&gStdDefaultsCache, gVariableCacheCount);
  FreeVariableCacheArray(&gMfgDefaultsCache, gVariableCacheCount);
  gVariableCacheCount = 0;
  FreeNvramCopy();
  Formsets_.clear();
  Driver_.reset();
  EngineTest::TearDown();
}

host::ConfigAccessDriver &BrowserTest::Driver() {
  if (!Driver_) {
    static const EFI_GUID PathGuid = {0x1B8E2C3D, 0x4F5A, 0x4B6C, {0x9D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x5D, 0x6E}};
    Driver_ = std::make_unique<host::ConfigAccessDriver>(Fw(), PathGuid);
  }
  return *Driver_;
}

ParsedFormset &BrowserTest::ParseRaw(const std::vector<uint8_t> &Package, EFI_STATUS *Status) {
  auto Formset = std::make_unique<ParsedFormset>();
  std::map<EFI_STRING_ID, std::u16string> Strings = {{1, u"Test"}};
  std::vector<uint8_t> List = host::IfrBuilder::PackageList(
      TestFormsetGuid((uint8_t)(0x80 + Formsets_.size())), {host::IfrBuilder::StringPackage("en-US", Strings), host::IfrBuilder::StringPackage("fr-FR", Strings)});
  Formset->HiiHandle = Driver().Publish(List);
  Formset->Package = Package;
  Formset->Info.FormPackage = Formset->Package.data();
  Formset->Info.HiiHandle = Formset->HiiHandle;
  EFI_STATUS Result = ParseFormPackage(&Formset->Info);
  if (Status != nullptr) {
    *Status = Result;
  }
  Formsets_.push_back(std::move(Formset));
  return *Formsets_.back();
}

ParsedFormset &BrowserTest::Parse(const host::IfrBuilder &Builder, EFI_STATUS *Status,
                                  const std::map<EFI_STRING_ID, std::u16string> &Strings) {
  auto Formset = std::make_unique<ParsedFormset>();
  std::map<EFI_STRING_ID, std::u16string> All = Strings;
  if (All.empty()) {
    All[1] = u"Test";
  }
  std::vector<uint8_t> Form = Builder.FormPackage();
  std::vector<uint8_t> List = host::IfrBuilder::PackageList(
      TestFormsetGuid((uint8_t)(0x80 + Formsets_.size())),
      {Form, host::IfrBuilder::StringPackage("en-US", All), host::IfrBuilder::StringPackage("fr-FR", All)});
  Formset->HiiHandle = Driver().Publish(List);
  EXPECT_NE(Formset->HiiHandle, nullptr);
  Formset->Package = Form;
  Formset->Info.FormPackage = Formset->Package.data();
  Formset->Info.HiiHandle = Formset->HiiHandle;
  EFI_STATUS Result = ParseFormPackage(&Formset->Info);
  if (Status != nullptr) {
    *Status = Result;
  } else {
    EXPECT_EQ(Result, EFI_SUCCESS);
  }
  Formsets_.push_back(std::move(Formset));
  return *Formsets_.back();
}

void BrowserTest::ReserveEngineVariables() {
  VARIABLE_INFO Placeholder = {};
  for (int Index = 0; Index < 55; Index++) {
    ASSERT_EQ(AddVariableRecord(&Placeholder), EFI_SUCCESS);
  }
}

void BrowserTest::Finish() {
  ASSERT_EQ(FinishPageIdList(), EFI_SUCCESS);
  ASSERT_EQ(FinishVariableList(), EFI_SUCCESS);
  ASSERT_EQ(FinishPageList(), EFI_SUCCESS);
}

PAGE_INFO *BrowserTest::Page(UINT16 PageId) { return TablePage(PageId); }

CONTROL_INFO *BrowserTest::Control(UINT16 PageId, UINT32 Index) {
  PAGE_INFO *P = Page(PageId);
  if (P == nullptr || Index >= P->ControlCount) {
    return nullptr;
  }
  return TablePageControl(P, Index);
}

VARIABLE_INFO *BrowserTest::Variable(UINT32 Index) { return TableVariable(Index); }

CONTROL_INFO *BrowserTest::ControlAt(ParsedFormset &Formset, size_t Offset) {
  for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *P = TablePage(PageId);
    for (UINT32 Index = 0; P != nullptr && Index < P->ControlCount; Index++) {
      CONTROL_INFO *C = TablePageControl(P, Index);
      if (C->QuestionOpcode == Formset.At(Offset)) {
        return C;
      }
    }
  }
  return nullptr;
}

void BrowserTest::SetCache(UINT32 Index, std::vector<uint8_t> Bytes) {
  ASSERT_EQ(SetVariableValue(Index, 0, (UINT32)Bytes.size(), Bytes.data()), EFI_SUCCESS);
}

std::vector<uint8_t> BrowserTest::Cache(UINT32 Index) {
  if (gVariableCache == nullptr || Index >= gVariableCacheCount || gVariableCache[Index].Buffer == nullptr) {
    return {};
  }
  return std::vector<uint8_t>(gVariableCache[Index].Buffer, gVariableCache[Index].Buffer + gVariableCache[Index].Size);
}

}  // namespace testing_support
