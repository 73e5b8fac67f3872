// The variable snapshot: its byte layout, what it leaves out, the round
// trip, entries found again after the indexes moved, and damaged snapshots.
#include <gtest/gtest.h>

#include <cstring>

#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Snapshot.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "host/rt/Variables.h"
#include "uefi/UefiSpec.h"
#include "vars/VarsTest.h"

namespace testing_support {
namespace {

struct PackedEntry {
  UINT32 Index;
  UINT16 Size;
  EFI_GUID Guid;
  std::u16string Name;
  std::vector<uint8_t> Name80;
  std::vector<uint8_t> Data;
};

// Reads a snapshot back entry by entry; every entry must lie inside.
std::vector<PackedEntry> Unpack(const std::vector<uint8_t> &Snapshot) {
  std::vector<PackedEntry> Entries;
  uint32_t Count;
  std::memcpy(&Count, Snapshot.data(), 4);
  size_t Position = 4;
  for (uint32_t Index = 0; Index < Count; Index++) {
    EXPECT_LE(Position + 102, Snapshot.size());
    if (Position + 102 > Snapshot.size()) {
      break;
    }
    PackedEntry Entry;
    std::memcpy(&Entry.Index, &Snapshot[Position], 4);
    std::memcpy(&Entry.Size, &Snapshot[Position + 4], 2);
    std::memcpy(&Entry.Guid, &Snapshot[Position + 6], 16);
    Entry.Name80.assign(Snapshot.begin() + Position + 22, Snapshot.begin() + Position + 102);
    for (size_t Char = 0; Char < 40; Char++) {
      char16_t Value = (char16_t)(Entry.Name80[2 * Char] | (Entry.Name80[2 * Char + 1] << 8));
      if (Value == 0) {
        break;
      }
      Entry.Name.push_back(Value);
    }
    Entry.Data.assign(Snapshot.begin() + Position + 102, Snapshot.begin() + Position + 102 + Entry.Size);
    Entries.push_back(Entry);
    Position += 102 + Entry.Size;
  }
  EXPECT_EQ(Position, Snapshot.size()) << "no padding, nothing behind";
  return Entries;
}

// Alpha and Beta after the engine's variables, and a cache in which every
// engine variable holds something.
class SnapshotTest : public VarsTest {
 protected:
  void SetUp() override {
    VarsTest::SetUp();
    Alpha_ = UseVariables({host::MakeVariableRecord(kTestStoreGuid, u"Alpha", 7, VARIABLE_FLAG_EFI, 3),
                           host::MakeVariableRecord(kTestStoreGuid, u"Beta", 7, VARIABLE_FLAG_EFI, 9)});
    ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
    SetCached(VARIABLE_INDEX_LANGUAGE, {'e', 'n', '-', 'U', 'S', 0});
    SetCached(VARIABLE_INDEX_TIMEOUT, {5, 0});
    std::vector<uint8_t> Store(81, 0x11);
    Store[80] = 2;
    SetCached(VARIABLE_INDEX_ENGINE_STORE, Store);
    for (UINT32 Index : {VARIABLE_INDEX_HDD_SECURITY, VARIABLE_INDEX_BOOT_ORDER, VARIABLE_INDEX_LEGACY_DEV_ORDER,
                         VARIABLE_INDEX_BOOT_OPTION_COUNT, VARIABLE_INDEX_BOOT_MANAGER_COUNT,
                         VARIABLE_INDEX_LEGACY_GROUP_COUNT, VARIABLE_INDEX_DRIVER_OPTION_COUNT,
                         VARIABLE_INDEX_DRIVER_ORDER, 4}) {
      SetCached(Index, {0x66, 0x66});
    }
    SetCached(Alpha_, {1, 2, 3});
  }
  std::vector<uint8_t> Snapshot() { return Cached(VARIABLE_INDEX_SNAPSHOT); }
  UINT32 Alpha_ = 0;
};

TEST_F(SnapshotTest, EveryVariableButTheOrdersCountsAndSecretsIsPackedByteForByte) {
  SaveVariableSnapshot();
  std::vector<uint8_t> Packed = Snapshot();
  ASSERT_FALSE(Packed.empty());
  std::vector<uint8_t> Written;
  UINT32 Attributes = 0;
  ASSERT_TRUE(Fw().variables().Read(u"VariableSnapshot", host::kVariableSnapshotGuid, &Written, &Attributes));
  EXPECT_EQ(Written, Packed);
  EXPECT_EQ(Attributes & EFI_VARIABLE_RUNTIME_ACCESS, 0u) << "the OS cannot read it";

  std::vector<PackedEntry> Entries = Unpack(Packed);
  std::vector<UINT32> Indexes;
  for (const PackedEntry &Entry : Entries) {
    Indexes.push_back(Entry.Index);
  }
  std::vector<UINT32> Expected;
  for (UINT32 Index = 0; Index < TableVariableCount(); Index++) {
    if (Index != 3 && Index != 4 && Index != 6 && Index != 7 && Index != 8 && Index != 11 && Index != 12 &&
        Index != 15 && Index != 22) {  // DriverOrder (23) goes in
      Expected.push_back(Index);
    }
  }
  EXPECT_EQ(Indexes, Expected);

  // Offsets 0, 4, 6, 22 and 102 of the entries, and entries of size 0.
  const PackedEntry &Language = Entries[1];
  EXPECT_EQ(Language.Index, 1u);
  EXPECT_EQ(Language.Size, 6u);
  EXPECT_TRUE(CompareGuid(&Language.Guid, &gEfiGlobalVariableGuid));
  EXPECT_EQ(Language.Name, u"PlatformLang");
  EXPECT_EQ(std::vector<uint8_t>(Language.Name80.begin() + 26, Language.Name80.end()), std::vector<uint8_t>(54, 0));
  EXPECT_EQ(Language.Data, (std::vector<uint8_t>{'e', 'n', '-', 'U', 'S', 0}));
  EXPECT_EQ(Entries[0].Size, 0u) << "an empty variable is packed too";
  const PackedEntry &Beta = Entries.back();
  EXPECT_EQ(Beta.Name, u"Beta");
  EXPECT_EQ(Beta.Size, 0u);

  // The engine store goes in with its passwords as zeros.
  const PackedEntry *Store = nullptr;
  for (const PackedEntry &Entry : Entries) {
    Store = Entry.Index == VARIABLE_INDEX_ENGINE_STORE ? &Entry : Store;
  }
  ASSERT_NE(Store, nullptr);
  std::vector<uint8_t> Blank(80, 0);
  Blank.push_back(2);
  EXPECT_EQ(Store->Data, Blank);
}

TEST_F(SnapshotTest, ARoundTripBringsTheValuesBackButNotThePasswordsOrTheDiskRecord) {
  SaveVariableSnapshot();
  SetCached(Alpha_, {9, 9, 9});
  SetCached(VARIABLE_INDEX_TIMEOUT, {0, 1});
  std::vector<uint8_t> NewPasswords(81, 0x22);
  NewPasswords[80] = 1;
  SetCached(VARIABLE_INDEX_ENGINE_STORE, NewPasswords);
  SetCached(VARIABLE_INDEX_HDD_SECURITY, {0x77, 0x77});
  gTrail.clear();

  RestoreVariableSnapshot();
  EXPECT_EQ(Cached(Alpha_), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Cached(VARIABLE_INDEX_TIMEOUT), (std::vector<uint8_t>{5, 0}));
  std::vector<uint8_t> Kept(80, 0x22);
  Kept.push_back(2);
  EXPECT_EQ(Cached(VARIABLE_INDEX_ENGINE_STORE), Kept) << "the quiet-boot byte comes back, the passwords stay";
  EXPECT_EQ(Cached(VARIABLE_INDEX_HDD_SECURITY), (std::vector<uint8_t>{0x77, 0x77}));
  EXPECT_EQ(gTrail, (std::vector<std::string>{"hook:SnapshotRestored"}));
  EXPECT_EQ(ResetRequiredFlag, 1);
}

TEST_F(SnapshotTest, AfterTheIndexesMovedEntriesAreFoundByGuidNameAndRecordSize) {
  SaveVariableSnapshot();
  std::vector<uint8_t> Packed = Snapshot();
  // The same variables one place later; Beta's record size no longer fits.
  UINT32 Moved = UseVariables({host::MakeVariableRecord(kTestStoreGuid, u"Inserted", 7, VARIABLE_FLAG_EFI),
                               host::MakeVariableRecord(kTestStoreGuid, u"Alpha", 7, VARIABLE_FLAG_EFI, 3),
                               host::MakeVariableRecord(kTestStoreGuid, u"Beta", 7, VARIABLE_FLAG_EFI, 4)}) +
                 1;
  ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  SetCached(VARIABLE_INDEX_SNAPSHOT, Packed);
  SetCached(Moved - 1, {4, 4, 4});
  SetCached(Moved, {0, 0, 0});
  SetCached(Moved + 1, {8});

  RestoreVariableSnapshot();
  EXPECT_EQ(Cached(Moved - 1), (std::vector<uint8_t>{4, 4, 4})) << "same size at the old index, another name";
  EXPECT_EQ(Cached(Moved), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Cached(Moved + 1), (std::vector<uint8_t>{8}));
}

TEST_F(SnapshotTest, ADamagedOrOldSnapshotIsAppliedAsFarAsItGoes) {
  SaveVariableSnapshot();
  std::vector<uint8_t> Packed = Snapshot();
  std::vector<PackedEntry> Entries = Unpack(Packed);
  ASSERT_EQ(Entries[2].Index, VARIABLE_INDEX_TIMEOUT);

  // Cut inside the entry after the time-out: the language and the time-out
  // are applied, nothing behind the cut.
  size_t Cut = 4 + (102 + Entries[0].Size) + (102 + Entries[1].Size) + (102 + Entries[2].Size) + 50;
  SetCached(VARIABLE_INDEX_SNAPSHOT, std::vector<uint8_t>(Packed.begin(), Packed.begin() + Cut));
  SetCached(VARIABLE_INDEX_TIMEOUT, {0, 1});
  SetCached(Alpha_, {9, 9, 9});
  gTrail.clear();
  RestoreVariableSnapshot();
  EXPECT_EQ(Cached(VARIABLE_INDEX_TIMEOUT), (std::vector<uint8_t>{5, 0}));
  EXPECT_EQ(Cached(Alpha_), (std::vector<uint8_t>{9, 9, 9}));
  EXPECT_EQ(gTrail, (std::vector<std::string>{"hook:SnapshotRestored"}));

  // A snapshot made before the disk record was left out: it is not restored.
  std::vector<uint8_t> Old = {1, 0, 0, 0, VARIABLE_INDEX_HDD_SECURITY, 0, 0, 0, 2, 0};
  Old.insert(Old.end(), (const uint8_t *)&gIdeSecDevVariableGuid, (const uint8_t *)&gIdeSecDevVariableGuid + 16);
  std::vector<uint8_t> Name(80, 0);
  std::u16string Text = u"HddSecurity";
  std::memcpy(Name.data(), Text.data(), Text.size() * 2);
  Old.insert(Old.end(), Name.begin(), Name.end());
  Old.insert(Old.end(), {0x99, 0x99});
  SetCached(VARIABLE_INDEX_SNAPSHOT, Old);
  RestoreVariableSnapshot();
  EXPECT_EQ(Cached(VARIABLE_INDEX_HDD_SECURITY), (std::vector<uint8_t>{0x66, 0x66}));

  // A count of 0 still runs the hook and asks for a reset; no snapshot at all
  // does neither.
  const struct {
    std::vector<uint8_t> Snapshot;
    bool Hook;
  } Cases[] = {{{0, 0, 0, 0}, true}, {{}, false}};
  for (const auto &Case : Cases) {
    gTrail.clear();
    ResetRequiredFlag = 0;
    SetCached(VARIABLE_INDEX_SNAPSHOT, Case.Snapshot);
    RestoreVariableSnapshot();
    EXPECT_EQ(!gTrail.empty(), Case.Hook);
    EXPECT_EQ(ResetRequiredFlag != 0, Case.Hook);
  }
}

TEST_F(SnapshotTest, ANameWithoutRoomForItsTerminatorIsCutAtThirtyNineCharacters) {
  VARIABLE_INFO *Alpha = TableVariable(Alpha_);
  for (size_t Char = 0; Char < VARIABLE_NAME_CHARS; Char++) {
    Alpha->Name[Char] = u'N';
  }
  SaveVariableSnapshot();
  std::vector<PackedEntry> Entries = Unpack(Snapshot());
  const PackedEntry &Packed = Entries[Entries.size() - 2];
  EXPECT_EQ(Packed.Index, Alpha_);
  EXPECT_EQ(Packed.Name, std::u16string(39, u'N'));
  EXPECT_EQ(Packed.Data, (std::vector<uint8_t>{1, 2, 3})) << "the data is where it belongs";
}

}  // namespace
}  // namespace testing_support
