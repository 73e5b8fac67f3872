// Reads and writes of the variable cache by index, offset and width: the
// raw access, the store behind each kind of variable, the language row and
// the order-list slots.
#include <gtest/gtest.h>

#include <cstring>

#include "browser/records/Tables.h"
#include "engine/boot/BootOptions.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "host/rt/Variables.h"
#include "uefi/UefiSpec.h"
#include "vars/VarsTest.h"

namespace testing_support {
namespace {

class VariableAccessTest : public VarsTest {
 protected:
  // Index 55: an EFI variable "Table" holding 8 bytes in NVRAM.
  void SetUp() override {
    VarsTest::SetUp();
    Table_ = UseVariables({host::MakeVariableRecord(kTestStoreGuid, u"Table", 0, VARIABLE_FLAG_EFI)});
    Put(u"Table", kTestStoreGuid, {0, 1, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  }
  UINT32 Table_ = 0;
};

struct AccessCase {
  const char *Name;
  bool Unloaded;  // the entry has no data yet
  BOOLEAN Write;
  UINT32 Offset;
  UINT32 Width;
  EFI_STATUS Status;
  std::vector<uint8_t> Read;   // the bytes read
  std::vector<uint8_t> Entry;  // the entry afterwards
};

TEST_F(VariableAccessTest, RawAccessReadsZerosPastTheEndAndGrowsOnWrite) {
  const std::vector<uint8_t> Stored = {0, 1, 2, 3, 4, 5, 6, 7};
  const AccessCase Cases[] = {
      {"four bytes at 6 of 8", false, FALSE, 6, 4, EFI_SUCCESS, {6, 7, 0, 0}, Stored},
      {"a read at the end", false, FALSE, 8, 4, EFI_SUCCESS, {0, 0, 0, 0}, Stored},
      {"a write at 10 grows the entry", false, TRUE, 10, 2, EFI_SUCCESS, {}, {0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0xAB, 0xAB}},
      {"an unloaded entry is loaded first", true, FALSE, 2, 2, EFI_SUCCESS, {2, 3}, Stored},
      {"a write ending past 64 KB", false, TRUE, 0xFFFF, 2, EFI_INVALID_PARAMETER, {}, Stored},
      {"an end beyond 32 bits", false, TRUE, 0xFFFFFFFF, 4, EFI_INVALID_PARAMETER, {}, Stored},
      {"width 0", false, FALSE, 0, 0, EFI_INVALID_PARAMETER, {}, Stored},
  };
  for (const AccessCase &Case : Cases) {
    SetCached(Table_, Stored);
    if (Case.Unloaded) {
      FreePoolAndNull(&gVariableCache[Table_].Buffer);
      gVariableCache[Table_].Size = 0;
    }
    std::vector<uint8_t> Buffer(Case.Width + 1, 0xAB);
    EXPECT_EQ(AccessCacheValue(Case.Write, gVariableCache, Table_, Case.Offset, Case.Width, Buffer.data()), Case.Status)
        << Case.Name;
    if (!Case.Write && Case.Status == EFI_SUCCESS) {
      EXPECT_EQ(std::vector<uint8_t>(Buffer.begin(), Buffer.begin() + Case.Width), Case.Read) << Case.Name;
    }
    EXPECT_EQ(Cached(Table_), Case.Entry) << Case.Name;
  }
  UINT8 Byte;
  EXPECT_EQ(AccessCacheValue(FALSE, gVariableCache, (UINT32)TableVariableCount(), 0, 1, &Byte), EFI_INVALID_PARAMETER);
}

TEST_F(VariableAccessTest, ValuesOfEveryWidthReadBackAndPastTheEndReadAsZero) {
  for (UINT32 Width : {1u, 2u, 4u, 8u}) {
    const UINT64 Value = 0x8877665544332211ULL;
    ASSERT_EQ(SetVariableValue(Table_, 6, Width, &Value), EFI_SUCCESS) << Width;
    UINT64 Read = ~0ULL;
    ASSERT_EQ(GetVariableValue(Table_, 6, Width, &Read, FALSE), EFI_SUCCESS) << Width;
    EXPECT_EQ(std::memcmp(&Read, &Value, Width), 0) << Width;
    EXPECT_EQ(gVariableCache[Table_].Size, Width > 2 ? 6u + Width : 8u) << Width;
    ASSERT_EQ(GetVariableValue(Table_, 20, Width, &Read, FALSE), EFI_SUCCESS) << Width;
    EXPECT_EQ(std::memcmp(&Read, "\0\0\0\0\0\0\0\0", Width), 0) << Width;
  }
  // The standard defaults are read when asked for; without them nothing is.
  UINT8 Byte;
  EXPECT_EQ(GetVariableValue(Table_, 0, 1, &Byte, TRUE), EFI_INVALID_PARAMETER);
}

TEST_F(VariableAccessTest, EachVariableIsReadAndWrittenThroughItsOwnStore) {
  // An engine-kept variable by its index: SetVariable under its own name.
  UINT16 Timeout = 5;
  ASSERT_EQ(WriteVariableByIndex(VARIABLE_INDEX_TIMEOUT, &Timeout, sizeof(Timeout)), EFI_SUCCESS);
  UINT32 Attributes = 0;
  std::vector<uint8_t> Data;
  ASSERT_TRUE(Fw().variables().Read(u"Timeout", gEfiGlobalVariableGuid, &Data, &Attributes));
  EXPECT_EQ(Data, U16List({5}));
  EXPECT_EQ(Attributes, 7u);
  EXPECT_EQ(Cached(VARIABLE_INDEX_TIMEOUT), U16List({5})) << "reloaded from NVRAM";

  // An EFI varstore beyond the fixed indexes; attributes 0 are read as 7 and
  // kept in the record.
  UINT64 Size = 0;
  VOID *Read = ReadVariableByIndex(Table_, &Size);
  ASSERT_NE(Read, nullptr);
  EXPECT_EQ(Size, 8u);
  DxeFreePool(Read);
  EXPECT_EQ(TableVariable(Table_)->Attributes, 7u);

  // A driver's buffer varstore: through configuration strings.
  host::IfrBuilder B;
  B.FormSet(TestGuid(1), 1, 1);
  B.Varstore(kTestStoreGuid, 1, 4, "Config");
  B.Form(1, 1);
  B.Numeric(Question(1, 0), EFI_IFR_TYPE_NUM_SIZE_16, 0, 0xFFFF, 1);
  B.Close();
  B.Close();
  ParseFormset(B);
  Driver().Buffer(kTestStoreGuid, u"Config") = {9, 8, 7, 6};
  UINT32 Config = (UINT32)TableVariableCount() - 1;
  ASSERT_EQ(std::u16string(TableVariable(Config)->Name), u"Config");
  Read = ReadVariableByIndex(Config, &Size);
  ASSERT_NE(Read, nullptr);
  EXPECT_EQ(std::vector<uint8_t>((uint8_t *)Read, (uint8_t *)Read + Size), (std::vector<uint8_t>{9, 8, 7, 6}));
  DxeFreePool(Read);
  const uint8_t New[] = {1, 2, 3, 4};
  Fw().variables().ClearWrites();
  ASSERT_EQ(WriteVariableByIndex(Config, New, sizeof(New)), EFI_SUCCESS);
  EXPECT_EQ(Driver().Buffer(kTestStoreGuid, u"Config"), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_TRUE(Fw().variables().Writes().empty()) << "no SetVariable for a driver's store";
  EXPECT_EQ(WriteVariableByIndex(Config, nullptr, 4), EFI_INVALID_PARAMETER);
  EXPECT_EQ(WriteVariableByIndex((UINT32)TableVariableCount(), New, 4), EFI_INVALID_PARAMETER);
}

TEST_F(VariableAccessTest, ANeverWrittenVariableDropsTheEditAndACacheOnlyOneLivesInTheCache) {
  UINT32 Never = UseVariables({host::MakeVariableRecord(kTestStoreGuid, u"Table", 7,
                                                        VARIABLE_FLAG_EFI | VARIABLE_FLAG_NEVER_WRITTEN),
                               host::MakeVariableRecord(kTestStoreGuid, u"Scratch", 7,
                                                        VARIABLE_FLAG_EFI | VARIABLE_FLAG_CACHE_ONLY)});
  UINT32 Scratch = Never + 1;
  FreeVariableCacheArray(&gVariableCache, gVariableCacheCount);
  ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);

  // The write succeeds without touching NVRAM, and the reload from NVRAM
  // takes the edit back out of the cache.
  UINT8 Edit = 0xEE;
  ASSERT_EQ(SetVariableValue(Never, 0, 1, &Edit), EFI_SUCCESS);
  Fw().variables().ClearWrites();
  EXPECT_EQ(WriteVariableByIndex(Never, gVariableCache[Never].Buffer, gVariableCache[Never].Size), EFI_SUCCESS);
  EXPECT_TRUE(Fw().variables().Writes().empty());
  EXPECT_EQ(Cached(Never), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));

  // A cache-only variable answers a copy of its entry, and is empty again
  // once the cache is rebuilt.
  SetCached(Scratch, {4, 2});
  UINT64 Size = 0;
  VOID *Copy = ReadVariableByIndex(Scratch, &Size);
  ASSERT_NE(Copy, nullptr);
  EXPECT_EQ(Size, 2u);
  DxeFreePool(Copy);
  ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  EXPECT_TRUE(Cached(Scratch).empty());
  EXPECT_FALSE(Has(u"Scratch", kTestStoreGuid));
}

class LanguageTest : public VarsTest {
 protected:
  void SetUp() override {
    VarsTest::SetUp();
    UseVariables();
    Put(u"PlatformLangCodes", gEfiGlobalVariableGuid, {'e', 'n', '-', 'U', 'S', ';', 'f', 'r', '-', 'F', 'R', ';', 'z',
                                                       'h', '-', 'c', 'h', 't', 0});
    Put(u"PlatformLang", gEfiGlobalVariableGuid, {'f', 'r', '-', 'F', 'R', 0});
    ASSERT_EQ(BuildLanguageTable(), EFI_SUCCESS);
    ASSERT_EQ(SupportedLanguageCount, 3u);
    ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  }
  UINT16 Row() {
    UINT8 Buffer[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(GetVariableValue(VARIABLE_INDEX_LANGUAGE, 0, sizeof(Buffer), Buffer, FALSE), EFI_SUCCESS);
    EXPECT_EQ(Buffer[2] | Buffer[3], 0) << "the rest of the buffer is cleared";
    return (UINT16)(Buffer[0] | (Buffer[1] << 8));
  }
};

TEST_F(LanguageTest, ARowIsStoredAsItsCodeAndWrittenThroughAtOnce) {
  EXPECT_EQ(Row(), 1);
  const struct {
    UINT16 Row;
    std::vector<uint8_t> Code;
  } Cases[] = {{2, {'z', 'h', '-', 'c', 'h', 't', 0}}, {0, {'e', 'n', '-', 'U', 'S', 0}}};
  for (const auto &Case : Cases) {
    gTrail.clear();
    ASSERT_EQ(SetVariableValue(VARIABLE_INDEX_LANGUAGE, 0, 2, &Case.Row), EFI_SUCCESS);
    EXPECT_EQ(Cached(VARIABLE_INDEX_LANGUAGE), Case.Code);
    EXPECT_EQ(Stored(u"PlatformLang", gEfiGlobalVariableGuid), Case.Code);
    EXPECT_EQ(Row(), Case.Row);
  }
}

TEST_F(LanguageTest, ARowBeyondTheTableAndANarrowReadAreRefused) {
  UINT16 Beyond = 3;
  std::vector<uint8_t> Before = Cached(VARIABLE_INDEX_LANGUAGE);
  Fw().variables().ClearWrites();
  EXPECT_EQ(SetVariableValue(VARIABLE_INDEX_LANGUAGE, 0, 2, &Beyond), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Cached(VARIABLE_INDEX_LANGUAGE), Before);
  EXPECT_TRUE(Fw().variables().Writes().empty());
  EXPECT_TRUE(gTrail.empty()) << "no value-changed hook for a refused write";
  UINT8 Narrow = 0;
  EXPECT_EQ(GetVariableValue(VARIABLE_INDEX_LANGUAGE, 0, 1, &Narrow, FALSE), EFI_INVALID_PARAMETER);
}

TEST_F(VariableAccessTest, OrdinaryWritesRunTheValueChangedHookAndTheCountsDoNot) {
  const struct {
    UINT32 Index;
    bool Hook;
  } Cases[] = {{Table_, true}, {VARIABLE_INDEX_TIMEOUT, true}, {VARIABLE_INDEX_BOOT_OPTION_COUNT, false},
               {VARIABLE_INDEX_DYNAMIC_PAGE_COUNT, false}, {VARIABLE_INDEX_DRIVER_OPTION_COUNT, false}};
  for (const auto &Case : Cases) {
    gTrail.clear();
    VariableChangedFlag = 0;
    UINT16 Value = 1;
    ASSERT_EQ(SetVariableValue(Case.Index, 0, 2, &Value), EFI_SUCCESS) << Case.Index;
    EXPECT_EQ(gTrail == std::vector<std::string>{"hook:ValueChanged"}, Case.Hook) << Case.Index;
    EXPECT_EQ(VariableChangedFlag != 0, Case.Hook) << Case.Index;
  }
}

// Boot options 1, 2 and 3 and a hidden option 4 at the end of the order.
class OrderSlotTest : public VarsTest {
 protected:
  void SetUp() override {
    VarsTest::SetUp();
    UseVariables();
    ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
    for (UINT16 Number : {1, 2, 3}) {
      AddBootOption(Number, LOAD_OPTION_ACTIVE);
    }
    AddBootOption(4, LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
    AddDriverOption(1, LOAD_OPTION_ACTIVE);
    AddDriverOption(2, LOAD_OPTION_ACTIVE);
    Marker_ = DisabledOptionMarker;
  }
  UINT16 Marker_ = 0;
};

TEST_F(OrderSlotTest, OneSlotIsEditedAndTheWholeListReplaced) {
  const UINT16 H = 4;
  const UINT16 M = 0xFFFF;
  const struct {
    const char *Name;
    std::vector<UINT16> Cached;
    UINT32 Position;
    UINT16 Value;
    std::vector<UINT16> Expected;
  } Cases[] = {
      {"disable before a hidden tail", {1, 2, 3, H}, 0, M, {2, 3, M, H}},
      {"enable an absent option at the marker", {2, 3, M, H}, 2, 1, {2, 3, 1, H}},
      {"enable an option that is there already", {1, 2, M, H}, 2, 1, {2, 1, M, H}},
      {"enable before no marker at all", {2, 3, M, H}, 2, 3, {2, 3, M, H}},
      {"swap two options", {1, 2, 3, H}, 0, 3, {3, 2, 1, H}},
      {"the value already there", {1, 2, 3, H}, 1, 2, {1, 2, 3, H}},
      {"a short cached list reads as zeros", {1, 2}, 0, M, {2, 0, 0, M}},
  };
  ASSERT_EQ(Marker_, M);
  for (const auto &Case : Cases) {
    SetCached(VARIABLE_INDEX_BOOT_ORDER, U16List(Case.Cached));
    ASSERT_EQ(SetVariableValue(VARIABLE_INDEX_BOOT_ORDER, Case.Position * 2, 2, &Case.Value), EFI_SUCCESS)
        << Case.Name;
    EXPECT_EQ(Cached(VARIABLE_INDEX_BOOT_ORDER), U16List(Case.Expected)) << Case.Name;
  }

  // The driver order: the same over the driver options and their marker.
  SetCached(VARIABLE_INDEX_DRIVER_ORDER, U16List({1, 2}));
  UINT16 Disable = DisabledDriverMarker;
  ASSERT_EQ(SetVariableValue(VARIABLE_INDEX_DRIVER_ORDER, 0, 2, &Disable), EFI_SUCCESS);
  EXPECT_EQ(Cached(VARIABLE_INDEX_DRIVER_ORDER), U16List({2, Disable}));
}

}  // namespace
}  // namespace testing_support
