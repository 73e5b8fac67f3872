// The defaults stores: the NVAR store reader over good and damaged images,
// the overlay of one variable, the caches in their three layers with the
// default orders, and the default legacy groups fitted to the current order.
#include <gtest/gtest.h>

#include <cstring>

#include "browser/records/Tables.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "engine/vars/NvarStore.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "host/board/DefaultsStoreBuilder.h"
#include "host/bs/Pool.h"
#include "host/legacy/LegacyBios.h"
#include "uefi/UefiSpec.h"
#include "vars/VarsTest.h"

namespace testing_support {
namespace {

using host::NvarOptions;
using host::NvarStoreBuilder;

// GetStoreVariable over an image held in a buffer of exactly its size,
// walking the store or through its index.
EFI_STATUS ReadStore(const std::vector<uint8_t> &Image, const std::u16string &Name, const EFI_GUID &Guid,
                     std::vector<uint8_t> *Data, bool Indexed = false) {
  std::vector<uint8_t> Exact = Image;
  NVAR_STORE_READER Reader;
  InitNvarStoreReader(&Reader, Exact.data(), Exact.size(), 0);
  if (Indexed) {
    IndexNvarStore(&Reader);
  }
  UINTN Size = 0;
  EFI_STATUS Status = GetStoreVariable(Name.c_str(), &Guid, nullptr, &Size, nullptr, &Reader);
  if (Status == EFI_BUFFER_TOO_SMALL) {
    Data->assign(Size, 0);
    Status = GetStoreVariable(Name.c_str(), &Guid, nullptr, &Size, Data->data(), &Reader);
  }
  FreeNvarStoreIndex(&Reader);
  return Status;
}

// The byte at which a record's data begins in the image (ASCII name, GUID
// index).
size_t DataOffset(const NvarStoreBuilder &Store, size_t Record, const std::u16string &Name) {
  return Store.RecordOffset(Record) + 11 + Name.size() + 1;
}

struct StoreCase {
  const char *Name;
  std::vector<uint8_t> Image;
  std::u16string Query;
  EFI_GUID Guid;
  EFI_STATUS Status;
  std::vector<uint8_t> Data;
};

std::vector<StoreCase> StoreCases() {
  const EFI_GUID A = TestGuid(0xA0), B = TestGuid(0xB0), C = TestGuid(0xC0);
  std::vector<StoreCase> Cases;
  {
    NvarStoreBuilder Store;
    size_t Head = Store.Add(u"Mode", A, {1});
    Store.AddVersion(Head, {2});
    Store.AddVersion(Head, {3});
    Cases.push_back({"the newest of three versions", Store.Build(256), u"Mode", A, EFI_SUCCESS, {3}});
  }
  {
    NvarStoreBuilder Store;
    size_t Head = Store.Add(u"Mode", A, {1}, NvarOptions{true, false, true});
    Store.AddVersion(Head, {2}, true);
    size_t Third = Store.AddVersion(Head, {3}, true);
    std::vector<uint8_t> Image = Store.Build(256);
    Image[Store.RecordOffset(Third) + 10] ^= 0x40;  // the third's data, under its checksum
    Cases.push_back({"a third version failing its checksum gives the second", Image, u"Mode", A, EFI_SUCCESS, {2}});
  }
  {
    NvarStoreBuilder Store;
    Store.Add(u"Setup", A, {4, 5});
    Cases.push_back({"an ASCII name answers the UCS-2 query", Store.Build(), u"Setup", A, EFI_SUCCESS, {4, 5}});
    Cases.push_back({"a longer query does not match", Store.Build(), u"Setup1", A, EFI_NOT_FOUND, {}});
  }
  {
    NvarStoreBuilder Store;
    Store.Add(u"Wide", A, {6}, NvarOptions{false, true, false});
    Cases.push_back({"a UCS-2 name with the GUID inline", Store.Build(), u"Wide", A, EFI_SUCCESS, {6}});
  }
  {
    NvarStoreBuilder Store;
    Store.Add(u"First", A, {1});
    Store.Add(u"Second", B, {2});
    Store.Add(u"Third", C, {3});
    std::vector<uint8_t> Image = Store.Build(200);
    EXPECT_EQ(std::memcmp(&Image[Image.size() - 48], &C, sizeof(EFI_GUID)), 0) << "index 2 at the end - 48";
    Cases.push_back({"GUID index 2", Image, u"Third", C, EFI_SUCCESS, {3}});
    Cases.push_back({"the right name under another GUID", Image, u"Third", B, EFI_NOT_FOUND, {}});
  }
  {
    NvarStoreBuilder Store;
    Store.Add(u"Twice", A, {1});
    Store.Add(u"Other", A, {2});
    Store.Add(u"Twice", A, {3});
    Cases.push_back({"of two head records of one variable the first answers", Store.Build(), u"Twice", A,
                     EFI_SUCCESS, {1}});
  }
  {
    NvarStoreBuilder Store;
    Store.Add(u"First", A, {1}, NvarOptions{true, true, false});
    Store.Add(u"Second", A, {2}, NvarOptions{true, true, false});
    Store.Add(u"Third", A, {3}, NvarOptions{true, true, false});
    std::vector<uint8_t> Image = Store.Build();
    std::vector<uint8_t> Cut(Image.begin(), Image.begin() + Store.RecordOffset(2) - 3);
    Cases.push_back({"a cut store still gives what precedes the cut", Cut, u"First", A, EFI_SUCCESS, {1}});
    Cases.push_back({"and nothing behind it", Cut, u"Third", A, EFI_NOT_FOUND, {}});
    std::vector<uint8_t> Broken = Image;
    Broken[Store.RecordOffset(1)] = 'X';  // a damaged record of plausible size
    Cases.push_back({"a damaged record is stepped over", Broken, u"Third", A, EFI_SUCCESS, {3}});
    std::vector<uint8_t> Huge = Image;
    Huge[Store.RecordOffset(1) + 4] = 0xF0;
    Huge[Store.RecordOffset(1) + 5] = 0x7F;
    Cases.push_back({"an implausible size ends the walk", Huge, u"Third", A, EFI_NOT_FOUND, {}});
  }
  {
    NvarStoreBuilder Store;
    Store.Add(u"Guid", A, {1});
    std::vector<uint8_t> Image = Store.Build();
    Image[10] = 200;  // an index far before the store's start
    Cases.push_back({"a GUID index beyond the table", Image, u"Guid", A, EFI_NOT_FOUND, {}});
  }
  {
    NvarStoreBuilder Store;
    Store.Add(u"Name", A, {1, 2, 3}, NvarOptions{true, true, true});
    std::vector<uint8_t> Image = Store.Build();
    size_t Size = Image[4];
    Image[Size - 2] = (uint8_t)(Size - 12);  // an extended header over the name
    Cases.push_back({"an extended header larger than the record's data", Image, u"Name", A, EFI_NOT_FOUND, {}});
    std::vector<uint8_t> Unterminated = Store.Build();
    for (size_t Index = 26; Index < Unterminated[4]; Index++) {
      Unterminated[Index] = 'N';
    }
    Cases.push_back({"a name without terminator in its record", Unterminated, u"Name", A, EFI_NOT_FOUND, {}});
  }
  return Cases;
}

TEST(NvarStoreTest, TheReaderFindsTheNewestValidVersionWithinTheStore) {
  for (bool Indexed : {false, true}) {
    for (const StoreCase &Case : StoreCases()) {
      std::vector<uint8_t> Data;
      EXPECT_EQ(ReadStore(Case.Image, Case.Query, Case.Guid, &Data, Indexed), Case.Status)
          << Case.Name << (Indexed ? " (indexed)" : "");
      EXPECT_EQ(Data, Case.Data) << Case.Name << (Indexed ? " (indexed)" : "");
    }
  }
}

// The index answers as the walk does, whatever the damage.
TEST(NvarStoreTest, EveryCutAndGarbledByteOfAStoreReadsWithoutFault) {
  const EFI_GUID A = TestGuid(0xA0);
  NvarStoreBuilder Store;
  size_t Head = Store.Add(u"Mode", A, {1, 2, 3}, NvarOptions{true, false, true});
  Store.AddVersion(Head, {4, 5, 6}, true);
  Store.Add(u"Wide", A, {7}, NvarOptions{false, true, false});
  std::vector<uint8_t> Image = Store.Build(160);
  for (size_t Length = 0; Length <= Image.size(); Length++) {
    std::vector<uint8_t> Data;
    ReadStore(std::vector<uint8_t>(Image.begin(), Image.begin() + Length), u"Mode", A, &Data);
    ReadStore(std::vector<uint8_t>(Image.end() - Length, Image.end()), u"Wide", A, &Data, true);
  }
  uint32_t Seed = 12345;
  for (int Round = 0; Round < 2000; Round++) {
    std::vector<uint8_t> Garbled = Image;
    for (int Flip = 0; Flip < 4; Flip++) {
      Seed = Seed * 1103515245 + 12345;
      Garbled[(Seed >> 8) % Garbled.size()] = (uint8_t)(Seed >> 24);
    }
    for (const char16_t *Name : {u"Mode", u"Wide"}) {
      std::vector<uint8_t> Walked, Indexed;
      EFI_STATUS Status = ReadStore(Garbled, Name, A, &Walked);
      EXPECT_EQ(ReadStore(Garbled, Name, A, &Indexed, true), Status) << "round " << Round;
      EXPECT_EQ(Indexed, Walked) << "round " << Round;
    }
  }
}

class DefaultsTest : public VarsTest {};

TEST_F(DefaultsTest, AStoreOverlaysAnEntryButNeverTheEnginePasswords) {
  UINT32 Long = UseVariables({host::MakeVariableRecord(kTestStoreGuid, u"Long", 7, VARIABLE_FLAG_EFI),
                              host::MakeVariableRecord(kTestStoreGuid, u"Short", 7, VARIABLE_FLAG_EFI)});
  UINT32 Short = Long + 1;
  NvarStoreBuilder Store;
  Store.Add(u"Long", kTestStoreGuid, {1, 2});
  Store.Add(u"Short", kTestStoreGuid, {1, 2, 3});
  Store.Add(u"BRXWIQSetup", gEngineStoreVariableGuid, std::vector<uint8_t>(81, 0x77));
  std::vector<uint8_t> Image = Store.Build();
  NVAR_STORE_READER Reader;
  InitNvarStoreReader(&Reader, Image.data(), Image.size(), 0);

  auto Apply = [&](UINT32 Index, const std::vector<uint8_t> &Before) {
    VARIABLE_CACHE_ENTRY Entry = {};
    if (!Before.empty()) {
      Entry.Buffer = (UINT8 *)DxeAllocatePool(Before.size());
      std::memcpy(Entry.Buffer, Before.data(), Before.size());
      Entry.Size = Before.size();
    }
    ApplyStoreDefault(Index, &Reader, &Entry);
    std::vector<uint8_t> After(Entry.Buffer, Entry.Buffer + Entry.Size);
    DxeFreePool(Entry.Buffer);
    return After;
  };
  EXPECT_EQ(Apply(Long, {9, 9, 9, 9}), (std::vector<uint8_t>{1, 2, 9, 9})) << "a longer entry keeps its tail";
  EXPECT_EQ(Apply(Short, {9}), (std::vector<uint8_t>{1, 2, 3})) << "a shorter one is replaced";
  std::vector<uint8_t> Current(81, 0x11);
  std::vector<uint8_t> Kept(80, 0x11);
  Kept.push_back(0x77);
  EXPECT_EQ(Apply(VARIABLE_INDEX_ENGINE_STORE, Current), Kept) << "the passwords stay, byte 80 comes";
  std::vector<uint8_t> Zeroed(80, 0);
  Zeroed.push_back(0x77);
  EXPECT_EQ(Apply(VARIABLE_INDEX_ENGINE_STORE, {}), Zeroed) << "no password comes from a store";
  EXPECT_EQ(Apply(Short + 1, {5}), (std::vector<uint8_t>{5})) << "a variable the store lacks";
}

// A formset whose EFI store "Layered" holds {1, 1, 1, 1} in NVRAM and whose
// question at byte 0 has the standard default 5 and the manufacturing one 6.
class DefaultCachesTest : public VarsTest {
 protected:
  void SetUp() override {
    VarsTest::SetUp();
    UseVariables();
    host::IfrBuilder B;
    B.FormSet(TestGuid(1), 1, 1);
    B.VarstoreEfi(1, kTestStoreGuid, 7, 4, "Layered");
    B.Form(1, 1);
    B.Numeric(Question(1, 0, 1), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1, true);
    B.Default(0, EFI_IFR_TYPE_NUM_SIZE_8, 5);
    B.Default(0x20, EFI_IFR_TYPE_NUM_SIZE_8, 6);
    B.Close();
    B.Close();
    B.Close();
    ParseFormset(B);
    Layered_ = (UINT32)TableVariableCount() - 1;
    Put(u"Layered", kTestStoreGuid, {1, 1, 1, 1});
  }
  void PutImage(const std::u16string &Name, const std::vector<uint8_t> &Image) {
    Put(Name, gDefaultsVariableGuid, Image, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS);
  }
  std::vector<uint8_t> LayeredImage(uint8_t Value) {
    NvarStoreBuilder Store;
    Store.Add(u"Layered", kTestStoreGuid, {Value});
    return Store.Build(128);
  }
  UINT32 Layered_ = 0;
};

TEST_F(DefaultCachesTest, NvramThenTheFormDefaultsThenTheImages) {
  PutImage(u"StdDefaults", LayeredImage(8));
  ASSERT_EQ(LoadDefaultCaches(), EFI_SUCCESS);
  EXPECT_EQ(CachedIn(gStdDefaultsCache, Layered_), (std::vector<uint8_t>{8, 1, 1, 1}));
  EXPECT_EQ(CachedIn(gMfgDefaultsCache, Layered_), (std::vector<uint8_t>{6, 1, 1, 1}));
  EXPECT_EQ(StdDefaultsStatus, EFI_SUCCESS);
  EXPECT_EQ(MfgDefaultsStatus, EFI_NOT_FOUND);
}

TEST_F(DefaultCachesTest, ADamagedImageIsReportedAndTheOtherStillLoads) {
  std::vector<uint8_t> Damaged = LayeredImage(8);
  Damaged[4] = 0xF0;  // a record size past the store's end
  Damaged[5] = 0x7F;
  PutImage(u"StdDefaults", Damaged);
  PutImage(u"MfgDefaults", LayeredImage(9));
  ASSERT_EQ(LoadDefaultCaches(), EFI_SUCCESS);
  EXPECT_EQ(StdDefaultsStatus, EFI_VOLUME_CORRUPTED);
  EXPECT_EQ(CachedIn(gStdDefaultsCache, Layered_), (std::vector<uint8_t>{5, 1, 1, 1}));
  EXPECT_EQ(MfgDefaultsStatus, EFI_SUCCESS);
  EXPECT_EQ(CachedIn(gMfgDefaultsCache, Layered_), (std::vector<uint8_t>{9, 1, 1, 1}));
}

TEST_F(DefaultCachesTest, TheStandardCacheTakesTheDefaultOrdersAndTheLanguageIsKept) {
  Put(u"BootOrder", gEfiGlobalVariableGuid, U16List({1, 2}));
  Put(u"DriverOrder", gEfiGlobalVariableGuid, U16List({3}));
  Put(u"DefaultBootOrder", gDefaultBootOrderGuid, U16List({2, 1}));
  Put(u"DefaultDriverOrder", gDefaultDriverOrderGuid, U16List({3, 4}));
  Put(u"PlatformLang", gEfiGlobalVariableGuid, {'e', 'n', '-', 'U', 'S', 0});
  ASSERT_EQ(LoadDefaultCaches(), EFI_SUCCESS);
  EXPECT_EQ(CachedIn(gStdDefaultsCache, VARIABLE_INDEX_BOOT_ORDER), U16List({2, 1}));
  EXPECT_EQ(CachedIn(gStdDefaultsCache, VARIABLE_INDEX_DRIVER_ORDER), U16List({3, 4}));
  for (UINT32 Index : {VARIABLE_INDEX_BOOT_ORDER, VARIABLE_INDEX_LEGACY_DEV_ORDER, VARIABLE_INDEX_DRIVER_ORDER}) {
    EXPECT_TRUE(CachedIn(gMfgDefaultsCache, Index).empty()) << Index;
  }
  EXPECT_TRUE(CachedIn(gStdDefaultsCache, VARIABLE_INDEX_LEGACY_DEV_ORDER).empty());
  ASSERT_EQ(SavedLanguageSize, 6u);
  EXPECT_EQ(std::memcmp(SavedLanguageCopy, "en-US", 6), 0);
  EXPECT_EQ(gTrail, (std::vector<std::string>{"hook:DefaultOrdersLoaded"}));
}

TEST_F(DefaultCachesTest, TheHookRunsAlsoWhenTheCachesCannotBeMade) {
  const size_t ArraySize = 16 * TableVariableCount();
  Fw().pool().FailWhen([ArraySize](EFI_MEMORY_TYPE, size_t Size, uint64_t) { return Size == ArraySize; });
  EXPECT_EQ(LoadDefaultCaches(), EFI_OUT_OF_RESOURCES);
  Fw().pool().FailWhen(nullptr);
  EXPECT_EQ(gStdDefaultsCache, nullptr);
  EXPECT_EQ(gTrail, (std::vector<std::string>{"hook:DefaultOrdersLoaded"}));
}

// BBS entries: 0 a SATA disk, 1 a USB disk, 2 a CD-ROM, 3 a second SATA disk.
class LegacyDefaultsTest : public VarsTest {
 protected:
  void SetUp() override {
    VarsTest::SetUp();
    UseVariables();
    Legacy_ = std::make_unique<host::LegacyBios>(Fw());
    Legacy_->AddDevice(BBS_TYPE_HARDDRIVE, host::LegacyBios::SataDevicePath(0));
    Legacy_->AddDevice(BBS_TYPE_HARDDRIVE, host::LegacyBios::UsbDevicePath(1));
    Legacy_->AddDevice(BBS_TYPE_CDROM, host::LegacyBios::SataDevicePath(2));
    Legacy_->AddDevice(BBS_TYPE_HARDDRIVE, host::LegacyBios::SataDevicePath(3));
  }
  void TearDown() override {
    Legacy_.reset();
    VarsTest::TearDown();
  }
  static std::vector<uint8_t> Group(uint32_t Type, const std::vector<UINT16> &Indexes) {
    std::vector<uint8_t> Bytes = {(uint8_t)Type, 0, 0, 0, (uint8_t)(2 + 2 * Indexes.size()), 0};
    std::vector<uint8_t> List = U16List(Indexes);
    Bytes.insert(Bytes.end(), List.begin(), List.end());
    return Bytes;
  }
  static std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>> &Groups) {
    std::vector<uint8_t> Bytes;
    for (const auto &G : Groups) {
      Bytes.insert(Bytes.end(), G.begin(), G.end());
    }
    return Bytes;
  }
  std::vector<uint8_t> Filter(const std::vector<uint8_t> &Default) {
    UINT8 *Result = FilterDefaultLegacyDevOrder(Default.data(), Default.size());
    if (Result == nullptr) {
      return {};
    }
    std::vector<uint8_t> Bytes(Result, Result + Default.size());
    DxeFreePool(Result);
    return Bytes;
  }
  std::unique_ptr<host::LegacyBios> Legacy_;
};

TEST_F(LegacyDefaultsTest, DefaultGroupsAreMatchedByTypeAndForDisksByUsb) {
  // Current: the USB disk group, then the SATA disk group, then the CD-ROM.
  std::vector<uint8_t> Current = Join({Group(2, {1}), Group(2, {0, 3}), Group(3, {2})});
  Put(u"LegacyDevOrder", gLegacyDevOrderGuid, Current);
  // The default lists the SATA disks first, in another order.
  std::vector<uint8_t> Default = Join({Group(2, {3, 0}), Group(3, {2}), Group(2, {1})});
  EXPECT_EQ(Filter(Default), Join({Group(2, {1}), Group(2, {3, 0}), Group(3, {2})}));

  const struct {
    const char *Name;
    std::vector<uint8_t> Default;
    std::vector<uint8_t> Expected;
  } Cases[] = {
      {"a default without a match for one group gives the current order",
       Join({Group(2, {3, 0}), Group(3, {2}), Group(6, {2})}), Current},
      {"a default of another size gives nothing", Join({Group(2, {3, 0})}), {}},
      {"a group of length 0 gives nothing", Join({std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0}, Group(2, {0, 3}),
                                                 Group(3, {2})}),
       {}},
      {"a group running past the end gives nothing",
       Join({Group(2, {1}), Group(2, {0, 3}), std::vector<uint8_t>{3, 0, 0, 0, 0x40, 0, 2, 0}}), {}},
      {"a first index beyond the BBS table does not match",
       Join({Group(2, {0x33}), Group(2, {0, 3}), Group(3, {2})}), Current},
  };
  for (const auto &Case : Cases) {
    EXPECT_EQ(Filter(Case.Default), Case.Expected) << Case.Name;
  }
}

TEST_F(LegacyDefaultsTest, ACorruptDefaultLeavesTheStandardLegacyOrderEmpty) {
  Put(u"LegacyDevOrder", gLegacyDevOrderGuid, Join({Group(2, {0, 3})}));
  Put(u"DefaultLegacyDevOrder", gDefaultLegacyDevOrderGuid, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(LoadDefaultCaches(), EFI_SUCCESS);
  EXPECT_TRUE(CachedIn(gStdDefaultsCache, VARIABLE_INDEX_LEGACY_DEV_ORDER).empty());

  Put(u"DefaultLegacyDevOrder", gDefaultLegacyDevOrderGuid, Join({Group(2, {3, 0})}));
  ASSERT_EQ(LoadDefaultCaches(), EFI_SUCCESS);
  EXPECT_EQ(CachedIn(gStdDefaultsCache, VARIABLE_INDEX_LEGACY_DEV_ORDER), Join({Group(2, {3, 0})}));
}

}  // namespace
}  // namespace testing_support
