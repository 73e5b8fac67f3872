// The cache itself: its build from the NVRAM copy with defaults and order
// markers, when the copy is read again, its growth when a formset comes at
// run time, the copies it hands out and the set-up of a session.
#include <gtest/gtest.h>

#include "browser/records/Tables.h"
#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "engine/vars/VariableCache.h"
#include "frontend/pages/FormPages.h"
#include "guid/EngineVariables.h"
#include "host/rt/Variables.h"
#include "uefi/UefiSpec.h"
#include "vars/VarsTest.h"

namespace testing_support {
namespace {

class VariableCacheTest : public VarsTest {};

TEST_F(VariableCacheTest, BuildTakesNvramThenTheDefaultsAndMarksDisabledOptions) {
  UINT32 Present = UseVariables({host::MakeVariableRecord(kTestStoreGuid, u"Present", 7, VARIABLE_FLAG_EFI),
                                 host::MakeVariableRecord(kTestStoreGuid, u"Absent", 7, VARIABLE_FLAG_EFI)});
  UINT32 Absent = Present + 1;
  Put(u"Present", kTestStoreGuid, {1, 2});
  ASSERT_EQ(AllocateDefaultsCaches(), EFI_SUCCESS);
  for (UINT32 Index : {Present, Absent}) {
    gStdDefaultsCache[Index].Buffer = (UINT8 *)DxeAllocatePool(3);
    SetMem(gStdDefaultsCache[Index].Buffer, 3, 0xD0);
    gStdDefaultsCache[Index].Size = 3;
  }
  AddBootOption(1, LOAD_OPTION_ACTIVE);
  AddBootOption(2, 0);
  AddBootOption(3, LOAD_OPTION_HIDDEN);
  AddDriverOption(1, LOAD_OPTION_ACTIVE);
  AddDriverOption(2, 0);
  const UINT16 M = DisabledOptionMarker;
  const UINT16 D = DisabledDriverMarker;
  Put(u"BootOrder", gEfiGlobalVariableGuid, U16List({1, 2, 3, 9}));
  Put(u"DriverOrder", gEfiGlobalVariableGuid, U16List({2, 1}));
  // Two groups, then one whose length runs past the end: it is left alone.
  std::vector<uint8_t> Legacy = {2, 0, 0, 0, 6, 0, 1, 0, 2, 0xFF, 3, 0, 0, 0, 4, 0, 5, 0xFF,
                                 5, 0, 0, 0, 0x40, 0, 7, 0xFF};
  Put(u"LegacyDevOrder", gLegacyDevOrderGuid, Legacy);

  ASSERT_EQ(BuildVariableCache(gStdDefaultsCache), EFI_SUCCESS);
  EXPECT_EQ(Cached(Present), (std::vector<uint8_t>{1, 2})) << "NVRAM wins";
  EXPECT_EQ(Cached(Absent), (std::vector<uint8_t>{0xD0, 0xD0, 0xD0})) << "the default fills in";
  EXPECT_EQ(Cached(VARIABLE_INDEX_BOOT_ORDER), U16List({1, M, 3, 9}));
  EXPECT_EQ(Cached(VARIABLE_INDEX_DRIVER_ORDER), U16List({D, 1}));
  std::vector<uint8_t> Expected = Legacy;
  Expected[8] = (uint8_t)M;
  Expected[9] = (uint8_t)(M >> 8);
  Expected[16] = (uint8_t)M;
  Expected[17] = (uint8_t)(M >> 8);
  EXPECT_EQ(Cached(VARIABLE_INDEX_LEGACY_DEV_ORDER), Expected);

  // Without defaults the absent variable stays empty.
  ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  EXPECT_TRUE(Cached(Absent).empty());
}

TEST_F(VariableCacheTest, TheNvramCopyIsReadAgainOnlyWhenItMayBeStale) {
  UINT32 Value = UseVariables({host::MakeVariableRecord(kTestStoreGuid, u"Value", 7, VARIABLE_FLAG_EFI)});
  Put(u"Value", kTestStoreGuid, {1});
  Put(u"DynamicPageCount", gDynamicPageCountVariableGuid, {1, 0, 0, 0, 0, 0, 0, 0}, EFI_VARIABLE_BOOTSERVICE_ACCESS);
  auto CopyOf = [&](UINT32 Index) {
    VARIABLE_CACHE_ENTRY *Array = nullptr;
    EXPECT_EQ(ReadNvramCopy(&Array), EFI_SUCCESS);
    std::vector<uint8_t> Bytes = CachedIn(Array, Index);
    FreeVariableCacheArray(&Array, TableVariableCount());
    return Bytes;
  };
  gVariableCacheCount = TableVariableCount();

  PostState = POST_STATE_SETUP_SCREEN;
  EXPECT_EQ(CopyOf(Value), (std::vector<uint8_t>{1}));
  Put(u"Value", kTestStoreGuid, {2});
  Put(u"DynamicPageCount", gDynamicPageCountVariableGuid, {3, 0, 7, 7, 7, 7, 7, 7}, EFI_VARIABLE_BOOTSERVICE_ACCESS);
  EXPECT_EQ(CopyOf(Value), (std::vector<uint8_t>{1})) << "the copy is kept during setup";
  EXPECT_EQ(CopyOf(VARIABLE_INDEX_DYNAMIC_PAGE_COUNT), (std::vector<uint8_t>{3, 0, 0, 0, 0, 0, 0, 0}))
      << "only the count's first two bytes come from a fresh read";

  PostState = POST_STATE_SETUP;
  EXPECT_EQ(CopyOf(Value), (std::vector<uint8_t>{2})) << "before setup it is read every time";

  PostState = POST_STATE_SETUP_SCREEN;
  Put(u"Value", kTestStoreGuid, {3});
  Value = UseVariables({host::MakeVariableRecord(kTestStoreGuid, u"Other", 7, VARIABLE_FLAG_EFI),
                        host::MakeVariableRecord(kTestStoreGuid, u"Value", 7, VARIABLE_FLAG_EFI)}) + 1;
  gVariableCacheCount = TableVariableCount();
  EXPECT_EQ(CopyOf(Value), (std::vector<uint8_t>{3})) << "a list of another length makes a new copy";
}

// A formset added at run time with an EFI store that NVRAM does not hold
// (Fresh, the first new variable) and one that it holds (Kept).
TEST_F(VariableCacheTest, AFormsetAddedAtRunTimeKeepsTheStoredValuesOfItsVariables) {
  UseVariables();
  host::IfrBuilder B;
  B.FormSet(TestGuid(1), 1, 1);
  B.VarstoreEfi(1, TestGuid(0xF1), 7, 4, "Fresh");
  B.VarstoreEfi(2, TestGuid(0xF2), 7, 4, "Kept");
  B.Form(1, 1);
  size_t First = B.Numeric(Question(1, 0, 1), EFI_IFR_TYPE_NUM_SIZE_16, 0, 0xFFFF, 1, true);
  B.Default(0, EFI_IFR_TYPE_NUM_SIZE_16, 0x1111);
  B.Default(0x20, EFI_IFR_TYPE_NUM_SIZE_16, 0x2222);
  B.Close();
  B.Numeric(Question(2, 0, 2), EFI_IFR_TYPE_NUM_SIZE_16, 0, 0xFFFF, 1, true);
  B.Default(0, EFI_IFR_TYPE_NUM_SIZE_16, 0x3333);
  B.Default(0x20, EFI_IFR_TYPE_NUM_SIZE_16, 0x4444);
  B.Close();
  B.Close();
  B.Close();
  Put(u"Kept", TestGuid(0xF2), {0x55, 0x55, 0x55, 0x55});
  ParseFormset(B);
  ASSERT_NE(ControlAt(First), nullptr);
  UINT32 Fresh = ControlAt(First)->VariableIndex;
  UINT32 Kept = Fresh + 1;
  ASSERT_EQ(std::u16string(TableVariable(Fresh)->Name), u"Fresh");
  ASSERT_EQ(std::u16string(TableVariable(Kept)->Name), u"Kept");

  // The state the formset table leaves: the arrays grown, the new entries
  // empty.
  ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  ASSERT_EQ(AllocateDefaultsCaches(), EFI_SUCCESS);
  for (UINT32 Index = Fresh; Index < gVariableCacheCount; Index++) {
    FreePoolAndNull(&gVariableCache[Index].Buffer);
    gVariableCache[Index].Size = 0;
  }
  RemovedPageMemo = {1, 1, LastHandle()};
  ASSERT_EQ(GrowVariableCache(LastHandle(), Fresh), EFI_SUCCESS);

  EXPECT_EQ(Cached(Fresh), (std::vector<uint8_t>{0x11, 0x11})) << "the first new variable gets its default";
  EXPECT_EQ(Cached(Kept), (std::vector<uint8_t>{0x55, 0x55, 0x55, 0x55})) << "NVRAM's value stays";
  EXPECT_EQ(CachedIn(gStdDefaultsCache, Kept), (std::vector<uint8_t>{0x33, 0x33, 0x55, 0x55}));
  EXPECT_EQ(CachedIn(gMfgDefaultsCache, Kept), (std::vector<uint8_t>{0x44, 0x44, 0x55, 0x55}));
  EXPECT_EQ(CachedIn(gMfgDefaultsCache, Fresh), (std::vector<uint8_t>{0x22, 0x22}));
  EXPECT_EQ(RemovedPageMemo.Set, 0) << "the page shown before is entered again";
}

TEST_F(VariableCacheTest, CopiesAndLookupsOfTheCurrentCache) {
  UINT32 Marker = UseVariables({host::MakeVariableRecord(kTestStoreGuid, u"Value", 7, VARIABLE_FLAG_EFI),
                                host::MakeVariableRecord(kTestStoreGuid, u"Marker", 7, VARIABLE_FLAG_EFI)}) + 1;
  UINT64 Size = 0;
  EXPECT_EQ(GetCachedVariableCopy(Marker - 1, &Size), nullptr) << "no cache yet";
  EXPECT_EQ(FindVariableF017(nullptr), nullptr);
  TableVariable(Marker)->VarStoreId = VARSTORE_ID_RESET_MARKER;
  UINT32 Found = 0;
  EXPECT_EQ(FindVariableF017(&Found), TableVariable(Marker));
  EXPECT_EQ(Found, Marker);

  Put(u"Value", kTestStoreGuid, {1, 2, 3, 4});
  ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  const struct {
    UINT32 Index;
    UINT64 Wanted;
    UINT64 Copied;
    bool Buffer;
  } Cases[] = {{Marker - 1, 0, 4, true}, {Marker - 1, 2, 2, true}, {Marker - 1, 9, 4, true},
               {Marker, 0, 0, false},    {Marker, 3, 0, true}};
  for (const auto &Case : Cases) {
    Size = Case.Wanted;
    VOID *Copy = GetCachedVariableCopy(Case.Index, &Size);
    EXPECT_EQ(Copy != nullptr, Case.Buffer) << Case.Wanted;
    EXPECT_EQ(Size, Case.Copied) << Case.Wanted;
    DxeFreePool(Copy);
  }
  Size = 0;
  VOID *Stored = ReadCachedOrStoredVariable(Marker - 1, &Size);
  EXPECT_EQ(Size, 4u);
  DxeFreePool(Stored);
}

TEST_F(VariableCacheTest, ASessionStartsWithDefaultsForAbsentVariablesAndAFullEngineStore) {
  UseVariables();
  host::IfrBuilder B;
  B.FormSet(TestGuid(1), 1, 1);
  B.VarstoreEfi(1, TestGuid(0xF1), 7, 4, "Fresh");
  B.Form(1, 1);
  B.Numeric(Question(1, 0, 1), EFI_IFR_TYPE_NUM_SIZE_16, 0, 0xFFFF, 1, true);
  B.Default(0, EFI_IFR_TYPE_NUM_SIZE_16, 0x1234);
  B.Close();
  B.Close();
  B.Close();
  ParseFormset(B);
  UINT32 Fresh = (UINT32)TableVariableCount() - 1;
  Put(u"BRXWIQSetup", gEngineStoreVariableGuid, std::vector<uint8_t>(10, 0x5A), 3);
  PostState = POST_STATE_SETUP;

  ASSERT_EQ(PrepareSetupTables(), EFI_SUCCESS);
  EXPECT_EQ(Cached(Fresh), (std::vector<uint8_t>{0x34, 0x12}));
  std::vector<uint8_t> Store(81, 0);
  std::fill(Store.begin(), Store.begin() + 10, 0x5A);
  EXPECT_EQ(Stored(u"BRXWIQSetup", gEngineStoreVariableGuid), Store);
  EXPECT_EQ(CachedIn(gStdDefaultsCache, VARIABLE_INDEX_ENGINE_STORE), Store);
  EXPECT_EQ(CachedIn(gMfgDefaultsCache, VARIABLE_INDEX_ENGINE_STORE), Store);
  EXPECT_EQ(gNvramVariableCopy, nullptr);
}

}  // namespace
}  // namespace testing_support
