#include "boot/BootTest.h"

#include <cstring>

#include "browser/expr/Expression.h"
#include "browser/formset/Formset.h"
#include "browser/records/Tables.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "host/board/SampleBoard.h"
#include "host/board/SetupDataBlobWriter.h"
#include "host/hii/HiiDatabase.h"
#include "host/rt/Variables.h"

namespace boot_tests {

Bytes LoadOption(UINT32 Attributes, const std::u16string &Description, const Bytes &FilePath, const Bytes &Optional) {
  Bytes Out(6, 0);
  std::memcpy(Out.data(), &Attributes, 4);
  Out[4] = (uint8_t)FilePath.size();
  Out[5] = (uint8_t)(FilePath.size() >> 8);
  for (char16_t Char : Description) Out.insert(Out.end(), {(uint8_t)Char, (uint8_t)(Char >> 8)});
  Out.insert(Out.end(), {0, 0});
  Out.insert(Out.end(), FilePath.begin(), FilePath.end());
  Out.insert(Out.end(), Optional.begin(), Optional.end());
  return Out;
}

Bytes U16List(const std::vector<UINT16> &Values) {
  Bytes Out(Values.size() * 2);
  if (!Values.empty()) std::memcpy(Out.data(), Values.data(), Out.size());
  return Out;
}

std::u16string OptionName(const char *Prefix, UINT16 Number) {
  char Text[16];
  std::snprintf(Text, sizeof(Text), "%s%04X", Prefix, Number);
  return host::ToU16(Text);
}

void BootTest::SetUp() {
  EngineTest::SetUp();
  ForgetEngineHii();
  LocateHiiProtocols();
  std::vector<uint8_t> List = host::SampleBoard::DriverPackageList();
  EFI_HII_DATABASE_PROTOCOL *Db = Fw().hii().Database();
  ASSERT_EQ(Db->NewPackageList(Db, (const EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &EngineHiiHandle),
            EFI_SUCCESS);
  DisabledOptionMarker = DisabledDriverMarker = 0xFFFF;
}

void BootTest::TearDown() {
  FreeBootOptionArray(&gBootOptions);
  FreeBootOptionArray(&gDriverOptions);
  FreeKeyOptions();
  FreeLanguageTable();
  FreeVariableCacheArray(&gVariableCache, gVariableCacheCount);
  gVariableCacheCount = 0;
  FreeNvramCopy();
  if (!Blob_.empty()) {
    FreeFormsetTables();
    ReleaseExpressionStacks();
    ReleaseSetupDataBlob();
    // The lists pointed into the blob, which goes with the fixture.
    PageList = BlobPageList = VariableList = BlobVariableList = PageIdList = BlobPageIdList = SpecialGuidList = nullptr;
    ControlArea = FirstPageIdInfo = BlobFirstPageIdInfo = FormPackageLengthTable = nullptr;
    SignOnTokenRecord = nullptr;
  }
  ReleaseHiiStringCaches();
  CurrentLegacyOption = nullptr;
  EngineHiiHandle = nullptr;
  EngineTest::TearDown();
}

void BootTest::UseEngineVariables() { UseBlob(host::EngineVariablesBlobParts()); }

void BootTest::UseBlob(const host::SetupDataBlobParts &Parts) {
  Blob_ = host::WriteSetupDataBlob(Parts);
  SetupDataBlob = Blob_.data();
  ASSERT_NE(ParseSetupDataBlob(), nullptr);
  ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
}

void BootTest::Put(const std::u16string &Name, const EFI_GUID &Guid, const Bytes &Data, UINT32 Attributes) {
  Fw().variables().Put(Name, Guid, Attributes, Data);
}

Bytes BootTest::Stored(const std::u16string &Name, const EFI_GUID &Guid) {
  Bytes Data;
  Fw().variables().Read(Name, Guid, &Data);
  return Data;
}

bool BootTest::Has(const std::u16string &Name, const EFI_GUID &Guid) {
  Bytes Data;
  return Fw().variables().Read(Name, Guid, &Data);
}

Bytes BootTest::VendorPath(UINT16 Number) {
  EFI_GUID Guid = {0x5E1A0000u | Number, 0x1234, 0x4321, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87}};
  return paths::Path({paths::VendorHwNode(Guid)});
}

void BootTest::PutOption(const char *Prefix, UINT16 Number, UINT32 Attributes, const std::u16string &Description,
                         const Bytes &Path, const Bytes &Optional) {
  Put(OptionName(Prefix, Number), gEfiGlobalVariableGuid,
      LoadOption(Attributes, Description, Path.empty() ? VendorPath(Number) : Path, Optional));
}

void BootTest::SetOrder(const std::u16string &Name, const std::vector<UINT16> &Values) {
  Put(Name, gEfiGlobalVariableGuid, U16List(Values));
}

std::vector<UINT16> BootTest::Order(const std::u16string &Name) {
  Bytes Data = Stored(Name);
  std::vector<UINT16> Values(Data.size() / 2);
  if (!Values.empty()) std::memcpy(Values.data(), Data.data(), Values.size() * 2);
  return Values;
}

std::vector<UINT16> BootTest::Numbers(const BOOT_OPTION_ARRAY &Array) {
  std::vector<UINT16> Values;
  for (UINT64 Index = 0; Index < Array.Count; Index++) Values.push_back(Array.Records[Index].OptionNumber);
  return Values;
}

}  // namespace boot_tests
