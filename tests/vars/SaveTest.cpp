// Save, discard and load defaults: the boot and legacy orders written back,
// the stores of every variable, failures that reach the user, the checks
// that stop a save, the discard back to NVRAM and the defaults copied per
// control.
#include <gtest/gtest.h>

#include <cstring>

#include "browser/records/Tables.h"
#include "browser/callbacks/Callbacks.h"
#include "browser/ui/Popups.h"
#include "engine/boot/LegacyOrder.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "host/board/SampleBoard.h"
#include "host/bs/Faults.h"
#include "host/console/KeyInput.h"
#include "host/console/TextConsole.h"
#include "host/legacy/LegacyBios.h"
#include "host/rt/Variables.h"
#include "uefi/UefiSpec.h"
#include "vars/VarsTest.h"

namespace testing_support {
namespace {

// A load option: attributes, an empty description and the end node.
std::vector<uint8_t> LoadOption(UINT32 Attributes) {
  // Only the low 16 attribute bits are stored, low byte first. The 4 is the length of the device
  // path list, which holds just the end node, and the last two zeros end the empty description.
  // LOAD_OPTION_ACTIVE gives 01 00 00 00, 04 00, 00 00 and then the four bytes of the end node.
  std::vector<uint8_t> Bytes = {(uint8_t)Attributes, (uint8_t)(Attributes >> 8), 0, 0, 4, 0, 0, 0};
  Bytes.insert(Bytes.end(), {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0});
  return Bytes;
}

UINT32 StoredAttributes(const std::vector<uint8_t> &Option) {
  // An option shorter than its attributes field gives 0xFFFFFFFF, which equals none of the values
  // the tests expect, so a missing variable fails the comparison and is not read past its end.
  return Option.size() < 4 ? 0xFFFFFFFF : (UINT32)(Option[0] | (Option[1] << 8) | (Option[2] << 16) | (Option[3] << 24));
}

class SaveTest : public VarsTest {
 protected:
  void SetUp() override {
    VarsTest::SetUp();
    WatchEvents();
  }
  std::vector<std::string> Events() {
    std::vector<std::string> Only;
    for (const std::string &Entry : gTrail) {
      // rfind from position 0 can match only at the start, so this is a prefix test. Hooks and
      // message boxes in the trail are left out.
      if (Entry.rfind("event:", 0) == 0) {
        Only.push_back(Entry);
      }
    }
    return Only;
  }
};

// Options A, B and C; C inactive before; the user left B first and disabled
// the two others.
TEST_F(SaveTest, TheBootOrderComesBackFromTheMarkersWithEveryOptionsAttributes) {
  UseVariables();
  const UINT16 A = 1, B = 2, C = 3;
  AddBootOption(A, LOAD_OPTION_ACTIVE);
  AddBootOption(B, LOAD_OPTION_ACTIVE);
  AddBootOption(C, 0);
  Put(u"Boot0001", gEfiGlobalVariableGuid, LoadOption(LOAD_OPTION_ACTIVE));
  Put(u"Boot0002", gEfiGlobalVariableGuid, LoadOption(LOAD_OPTION_ACTIVE));
  Put(u"Boot0003", gEfiGlobalVariableGuid, LoadOption(0));
  Put(u"BootOrder", gEfiGlobalVariableGuid, U16List({A, B, C}));
  ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  const UINT16 M = DisabledOptionMarker;
  // Each marker holds the place of a disabled option without saying which one. The save has to
  // fill the two places from the options that the list doesn't name, here A and then C, which
  // gives {B, A, C}.
  SetCached(VARIABLE_INDEX_BOOT_ORDER, U16List({B, M, M}));

  ASSERT_EQ(SaveAllVariables(), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"BootOrder", gEfiGlobalVariableGuid), U16List({B, A, C}));
  // A was active in NVRAM and loses the bit because it came back through a marker. B is named in
  // the list and keeps it, and C had none to lose.
  EXPECT_EQ(StoredAttributes(Stored(u"Boot0001", gEfiGlobalVariableGuid)), 0u);
  EXPECT_EQ(StoredAttributes(Stored(u"Boot0002", gEfiGlobalVariableGuid)), LOAD_OPTION_ACTIVE);
  EXPECT_EQ(StoredAttributes(Stored(u"Boot0003", gEfiGlobalVariableGuid)), 0u);
  EXPECT_EQ(gTrail, (std::vector<std::string>{"event:SaveValues", "event:BootOrderChanged", "hook:BootOptionsSaved",
                                              "event:DriverOrderChanged"}));

  // Saved again unchanged: no order event, the driver-order event all the same.
  gTrail.clear();
  // The markers are set again so that the second save starts from the same input. It works out {B,
  // A, C} once more, equal to what is stored, and so raises no BootOrderChanged.
  SetCached(VARIABLE_INDEX_BOOT_ORDER, U16List({B, M, M}));
  ASSERT_EQ(SaveAllVariables(), EFI_SUCCESS);
  EXPECT_EQ(Events(), (std::vector<std::string>{"event:SaveValues", "event:DriverOrderChanged"}));
}

TEST_F(SaveTest, MoreMarkersThanDisabledOptionsAreDroppedAndTheDriverOrderFollows) {
  UseVariables();
  AddBootOption(1, LOAD_OPTION_ACTIVE);
  AddBootOption(2, LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
  AddDriverOption(1, LOAD_OPTION_ACTIVE);
  AddDriverOption(2, LOAD_OPTION_ACTIVE);
  Put(u"Driver0001", gEfiGlobalVariableGuid, LoadOption(LOAD_OPTION_ACTIVE));
  Put(u"Driver0002", gEfiGlobalVariableGuid, LoadOption(LOAD_OPTION_ACTIVE));
  ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  const UINT16 M = DisabledOptionMarker;
  // One marker is left with no option to stand for, so the stored list shrinks from two entries to
  // one.
  SetCached(VARIABLE_INDEX_BOOT_ORDER, U16List({1, M}));  // the hidden option is no candidate
  // Driver 2 is named and driver 1 is not, so the marker turns into 1 and the stored order is {2,
  // 1}. Driver 1 then loses its active bit in the same way as a boot option.
  SetCached(VARIABLE_INDEX_DRIVER_ORDER, U16List({2, DisabledDriverMarker}));

  ASSERT_EQ(SaveAllVariables(), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"BootOrder", gEfiGlobalVariableGuid), U16List({1}));
  EXPECT_EQ(Stored(u"DriverOrder", gEfiGlobalVariableGuid), U16List({2, 1}));
  EXPECT_EQ(StoredAttributes(Stored(u"Driver0001", gEfiGlobalVariableGuid)), 0u);
  EXPECT_EQ(StoredAttributes(Stored(u"Driver0002", gEfiGlobalVariableGuid)), LOAD_OPTION_ACTIVE);
}

// Two EFI stores and two buffer stores of a driver; one of each changed.
class SaveStoresTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    UseVariables();
    host::IfrBuilder B;
    B.FormSet(TestGuid(1), 1, 1);
    B.VarstoreEfi(1, TestGuid(0xE1), 7, 2, "EfiA");
    B.VarstoreEfi(2, TestGuid(0xE2), 7, 2, "EfiB");
    B.Varstore(TestGuid(0xC1), 3, 2, "CfgA");
    B.Varstore(TestGuid(0xC2), 4, 2, "CfgB");
    B.Form(1, 1);
    // The number serves as question id and as store id, so question 3 edits byte 0 of store 3,
    // CfgA. Stores 1 and 2 are the EFI ones, 3 and 4 the buffers.
    for (EFI_VARSTORE_ID Store = 1; Store <= 4; Store++) {
      B.Numeric(Question(Store, 0, Store), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
    }
    B.Close();
    B.Close();
    ParseFormset(B);
    Put(u"EfiA", TestGuid(0xE1), {1, 1});
    Put(u"EfiB", TestGuid(0xE2), {2, 2});
    // The buffer stores live in the test driver and not in NVRAM, so their contents are checked
    // through Driver() while the EFI stores are checked through Stored().
    Driver().Buffer(TestGuid(0xC1), u"CfgA") = {3, 3};
    Driver().Buffer(TestGuid(0xC2), u"CfgB") = {4, 4};
    ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
    // The formset's four stores are the last four variables of the table, in the order they were
    // declared: EfiA_ is EfiA, + 1 EfiB, + 2 CfgA and + 3 CfgB. With 12 variables EfiA_ would be
    // 8. A store added to the formset shifts these numbers.
    EfiA_ = (UINT32)TableVariableCount() - 4;
  }
  UINT32 EfiA_ = 0;
};

TEST_F(SaveStoresTest, TheSaveChangesExactlyTheEditedVariablesInBothKindsOfStore) {
  UINT8 Edit = 9;
  ASSERT_EQ(SetVariableValue(EfiA_, 0, 1, &Edit), EFI_SUCCESS);
  // This edits byte 1 of CfgA, so {3, 3} must become {3, 9}. The edit of EfiA is at byte 0, which
  // shows that the offset is kept in both kinds of store.
  ASSERT_EQ(SetVariableValue(EfiA_ + 2, 1, 1, &Edit), EFI_SUCCESS);
  // Writes made while the fixture was set up would be counted too, so the log is emptied right
  // before the save.
  Fw().variables().ClearWrites();

  ASSERT_EQ(SaveAllVariables(), EFI_SUCCESS);
  // The one write is EfiA. The edit of CfgA reaches the driver's buffer and doesn't show up in
  // this log, and EfiB is not written because it did not change.
  ASSERT_EQ(Fw().variables().Writes().size(), 1u);
  EXPECT_EQ(Fw().variables().Writes()[0].Name, u"EfiA");
  EXPECT_EQ(Stored(u"EfiA", TestGuid(0xE1)), (std::vector<uint8_t>{9, 1}));
  EXPECT_EQ(Stored(u"EfiB", TestGuid(0xE2)), (std::vector<uint8_t>{2, 2}));
  EXPECT_EQ(Driver().Buffer(TestGuid(0xC1), u"CfgA"), (std::vector<uint8_t>{3, 9}));
  EXPECT_EQ(Driver().Buffer(TestGuid(0xC2), u"CfgB"), (std::vector<uint8_t>{4, 4}));
}

TEST_F(SaveStoresTest, AFailedWriteIsReportedAndTheOthersAreStillWritten) {
  UINT8 Edit = 9;
  ASSERT_EQ(SetVariableValue(EfiA_, 0, 1, &Edit), EFI_SUCCESS);
  ASSERT_EQ(SetVariableValue(EfiA_ + 1, 0, 1, &Edit), EFI_SUCCESS);
  // The fault hits a single call. EfiA comes before EfiB in the table and takes it, and the write
  // of EfiB then succeeds.
  Fw().faults().Fail("SetVariable", EFI_DEVICE_ERROR);  // the first write: EfiA
  // No buffer store is edited in this test, so the result expected below is the EFI_DEVICE_ERROR
  // of the variable write and not this status.
  Driver().RouteStatus = EFI_WRITE_PROTECTED;

  EXPECT_EQ(SaveAllVariables(), EFI_DEVICE_ERROR);
  EXPECT_EQ(Stored(u"EfiA", TestGuid(0xE1)), (std::vector<uint8_t>{1, 1}));
  EXPECT_EQ(Stored(u"EfiB", TestGuid(0xE2)), (std::vector<uint8_t>{9, 2})) << "the save goes on";
  EXPECT_EQ(Cached(EfiA_), (std::vector<uint8_t>{9, 1})) << "the failed edit stays in the cache";
  ASSERT_FALSE(gTrail.empty());
  // The box has to be the last entry of the trail, so the user is told after the remaining
  // variables were handled. Its text names the status that the save returns.
  EXPECT_EQ(gTrail.back(), "box:Save Failed: The settings could not be saved (EFI_DEVICE_ERROR).");
}

TEST_F(SaveTest, ANoSubmitConditionStopsTheSaveBeforeAnythingHappens) {
  UseVariables();
  host::IfrBuilder B;
  B.FormSet(TestGuid(1), 1, 1);
  B.VarstoreEfi(1, TestGuid(0xE1), 7, 2, "EfiA");
  B.Form(1, 1);
  // The last argument opens a scope on the question, and the condition is nested inside it. The
  // four Close calls below end the condition, the question, the form and the formset, in that
  // order.
  B.Numeric(Question(1, 0, 1), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1, true);
  B.NoSubmitIf(1);
  // The condition is constantly true, so the save is refused whatever value the question has.
  B.Expr().True();
  B.Close();
  B.Close();
  B.Close();
  B.Close();
  ParseFormset(B);
  ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  // EfiA is the last variable in the table. Changing it gives the save something to write, so an
  // empty write log proves that the save was stopped and not that there was nothing to do.
  SetCached((UINT32)TableVariableCount() - 1, {5, 5});
  EFI_HANDLE Handle = nullptr;
  // A null handle makes the boot service create a new one. The same handle and interface are
  // needed at the end of the test to take the protocol off again.
  ASSERT_EQ(Bs()->InstallProtocolInterface(&Handle, &gPostMessageProtocolGuid, EFI_NATIVE_INTERFACE,
                                           &gPostMessageProtocol),
            EFI_SUCCESS);
  Fw().variables().ClearWrites();

  EXPECT_EQ(SaveAllVariables(), EFI_ABORTED);
  EXPECT_TRUE(Fw().variables().Writes().empty());
  EXPECT_TRUE(Events().empty());
  // The trail holds one entry and none of them is an event, so not even event:SaveValues was
  // raised before the check.
  EXPECT_EQ(gTrail.size(), 1u) << "only the check's message";
  Bs()->UninstallProtocolInterface(Handle, &gPostMessageProtocolGuid, &gPostMessageProtocol);
}

TEST_F(SaveTest, TheResetMarkerIsWrittenWhenAResetIsRequired) {
  UINT32 Marker = UseVariables({host::MakeVariableRecord(kTestStoreGuid, u"ResetMarker", 7, VARIABLE_FLAG_EFI)});
  // The store id is set on the table record by hand, because the record was built from a name,
  // GUID, attributes and flags only. It has to be in place before the save looks for the marker.
  TableVariable(Marker)->VarStoreId = VARSTORE_ID_RESET_MARKER;
  ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  ASSERT_EQ(SaveAllVariables(), EFI_SUCCESS);
  // The first save runs without a required reset and must leave the marker out of NVRAM. Only the
  // flag differs for the second save, which stores the 16-bit value 1.
  EXPECT_FALSE(Has(u"ResetMarker", kTestStoreGuid));
  ResetRequiredFlag = 1;
  ASSERT_EQ(SaveAllVariables(), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"ResetMarker", kTestStoreGuid), U16List({1}));
}

// BBS entries 0 to 3 and a legacy hard-disk option over devices 0 and 3.
class SaveLegacyTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    UseVariables();
    Legacy_ = std::make_unique<host::LegacyBios>(Fw());
    for (UINT16 Port = 0; Port < 4; Port++) {
      // The devices are added in port order, so port n becomes BBS entry n. The tests rely on this
      // when they turn a device index into a SATA path.
      Legacy_->AddDevice(BBS_TYPE_HARDDRIVE, host::LegacyBios::SataDevicePath(Port));
    }
    AddLegacyOption(1, LOAD_OPTION_ACTIVE, BBS_TYPE_HARDDRIVE, 0, {0, 3});
    Put(u"Boot0001", gEfiGlobalVariableGuid, LoadOption(LOAD_OPTION_ACTIVE));
    Put(u"BootOrder", gEfiGlobalVariableGuid, U16List({1}));
    Put(u"LegacyDevOrder", gLegacyDevOrderGuid, Group({0, 3}));
    ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  }
  void TearDown() override {
    // The legacy BIOS was built over Fw(), so it goes before the base class takes the platform
    // down.
    Legacy_.reset();
    SaveTest::TearDown();
  }
  static std::vector<uint8_t> Group(const std::vector<UINT16> &Indexes) {
    // A group is the device type in four bytes, a 16-bit length and the 16-bit indexes. The length
    // counts itself and the indexes but not the type: {0, 3} gives 2 + 2 * 2 = 6 and ten bytes in
    // all. Only the low byte of the length is filled, which is enough for up to 126 indexes.
    std::vector<uint8_t> Bytes = {BBS_TYPE_HARDDRIVE, 0, 0, 0, (uint8_t)(2 + 2 * Indexes.size()), 0};
    std::vector<uint8_t> List = U16List(Indexes);
    Bytes.insert(Bytes.end(), List.begin(), List.end());
    return Bytes;
  }
  std::unique_ptr<host::LegacyBios> Legacy_;
};

TEST_F(SaveLegacyTest, ADisabledDeviceIsStoredWithItsMarkAndItsPathWhileTheCacheKeepsTheMarker) {
  const UINT16 M = DisabledOptionMarker;
  SetCached(VARIABLE_INDEX_LEGACY_DEV_ORDER, Group({3, M}));  // device 0 disabled by the user
  ASSERT_EQ(SaveAllVariables(), EFI_SUCCESS);
  // The marker is resolved to the device that the list lacks, index 0, and stored with 0xFF in the
  // high byte and the index in the low byte. A bare marker in NVRAM would not tell which device
  // was disabled.
  EXPECT_EQ(Stored(u"LegacyDevOrder", gLegacyDevOrderGuid), Group({3, 0xFF00}));
  EXPECT_EQ(Cached(VARIABLE_INDEX_LEGACY_DEV_ORDER), Group({3, M}));
  // Index 0 is the device at port 0, so its path is the one recorded as disabled.
  EXPECT_EQ(Stored(u"DisabledDevs", gBootManagerVariableGuid), host::LegacyBios::SataDevicePath(0));
  // The test doesn't edit the boot order itself. A changed legacy device order is enough to raise
  // BootOrderChanged.
  EXPECT_EQ(Events(), (std::vector<std::string>{"event:SaveValues", "event:BootOrderChanged",
                                                "event:DriverOrderChanged"}));
}

TEST_F(SaveLegacyTest, ABootOrderNumberWithoutARecordLeavesTheStoredOrderAlone) {
  // Only option 1 has a record, so 9 can't be looked up. The order is put into NVRAM after the
  // cache was built, and the cached order still comes from {1}.
  Put(u"BootOrder", gEfiGlobalVariableGuid, U16List({1, 9}));
  SetCached(VARIABLE_INDEX_LEGACY_DEV_ORDER, Group({3, DisabledOptionMarker}));
  // The function is called on its own, right after the 9 was stored. It reports success although
  // it leaves both variables as they were.
  ASSERT_EQ(SaveLegacyDevOrder(&gVariableCache[VARIABLE_INDEX_LEGACY_DEV_ORDER]), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"LegacyDevOrder", gLegacyDevOrderGuid), Group({0, 3})) << "no marker reaches NVRAM";
  EXPECT_FALSE(Has(u"DisabledDevs", gBootManagerVariableGuid));
}

// Value and Absent: EFI stores, Absent not in NVRAM but with a standard
// default; the language en-US when the defaults were loaded.
class DiscardTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    Value_ = UseVariables({host::MakeVariableRecord(kTestStoreGuid, u"Value", 7, VARIABLE_FLAG_EFI),
                           host::MakeVariableRecord(kTestStoreGuid, u"Absent", 7, VARIABLE_FLAG_EFI)});
    Put(u"Value", kTestStoreGuid, {1});
    Put(u"PlatformLangCodes", gEfiGlobalVariableGuid, {'e', 'n', '-', 'U', 'S', ';', 'f', 'r', '-', 'F', 'R', 0});
    Put(u"PlatformLang", gEfiGlobalVariableGuid, {'e', 'n', '-', 'U', 'S', 0});
    // The table follows the order of PlatformLangCodes, so en-US is language 0 and fr-FR is
    // language 1.
    ASSERT_EQ(BuildLanguageTable(), EFI_SUCCESS);
    ASSERT_EQ(LoadDefaultCaches(), EFI_SUCCESS);
    // The entry is filled by hand with one byte, from the engine's own pool allocator, as the
    // default of Absent. Buffer and Size have to agree, since the cache is built from both.
    gStdDefaultsCache[Value_ + 1].Buffer = (UINT8 *)DxeAllocatePool(1);
    gStdDefaultsCache[Value_ + 1].Buffer[0] = 7;
    gStdDefaultsCache[Value_ + 1].Size = 1;
    // Value is read from NVRAM and becomes 1. Absent isn't there and takes the 7 from the
    // defaults.
    ASSERT_EQ(BuildVariableCache(gStdDefaultsCache), EFI_SUCCESS);
    PostState = POST_STATE_SETUP_SCREEN;
  }
  UINT32 Value_ = 0;
};

TEST_F(DiscardTest, TheCacheReturnsToNvramAndTheDefaultsOfWhatNvramLacks) {
  SetCached(Value_, {9});
  SetCached(Value_ + 1, {8});
  UINT16 French = 1;
  // Choosing a language writes PlatformLang at once, without a save, as the next check shows. The
  // discard therefore has to restore NVRAM as well as the cache.
  ASSERT_EQ(SetVariableValue(VARIABLE_INDEX_LANGUAGE, 0, 2, &French), EFI_SUCCESS);
  ASSERT_EQ(Stored(u"PlatformLang", gEfiGlobalVariableGuid), (std::vector<uint8_t>{'f', 'r', '-', 'F', 'R', 0}));
  BOOT_OPTION_RECORD *Legacy = AddLegacyOption(1, LOAD_OPTION_ACTIVE, BBS_TYPE_HARDDRIVE, 0, {0, 3});
  CurrentLegacyOption = Legacy;
  ResetRequiredFlag = 1;
  // The language change and the set-up may have left entries in the trail, and the check below
  // compares it as a whole.
  gTrail.clear();

  EXPECT_EQ(DiscardChanges(FALSE), EFI_SUCCESS);
  EXPECT_EQ(Cached(Value_), (std::vector<uint8_t>{1}));
  EXPECT_EQ(Cached(Value_ + 1), (std::vector<uint8_t>{7}));
  EXPECT_EQ(Stored(u"PlatformLang", gEfiGlobalVariableGuid), (std::vector<uint8_t>{'e', 'n', '-', 'U', 'S', 0}));
  EXPECT_EQ(CurrentLegacyOption, Legacy);
  // The count is worked out again for the current legacy option, which has the two devices 0 and
  // 3.
  EXPECT_EQ(Cached(VARIABLE_INDEX_LEGACY_GROUP_COUNT), U16List({2}));
  EXPECT_EQ(ResetRequiredFlag, 0) << "no save in this session";
  EXPECT_EQ(gTrail, (std::vector<std::string>{"hook:ChangesDiscarded", "event:DiscardValues"}));

  // ValuesSavedFlag is the only difference to the first discard. Values already saved may still
  // need the reset, so the flag must survive this time.
  ValuesSavedFlag = 1;
  ResetRequiredFlag = 1;
  EXPECT_EQ(DiscardChanges(FALSE), EFI_SUCCESS);
  EXPECT_EQ(ResetRequiredFlag, 1) << "a save earlier keeps the reset";
}

TEST_F(DiscardTest, ADiscardAnsweredNoIsAFailureAndChangesNothing) {
  EFI_HII_HANDLE Own = nullptr;
  std::vector<uint8_t> List = host::SampleBoard::DriverPackageList();
  ASSERT_EQ(gHiiDatabase->NewPackageList(gHiiDatabase, (EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &Own),
            EFI_SUCCESS);
  // With TRUE the discard asks the user first, so the driver's own package list is published and
  // made the engine's handle before the call.
  EngineHiiHandle = Own;
  SetCached(Value_, {9});
  // The key is queued before the call, because the call doesn't return until the question is
  // answered. Esc declines and Enter, below, accepts.
  Fw().console().Input().Press(host::KeyStroke::Esc());
  EXPECT_EQ(DiscardChanges(TRUE), EFI_ABORTED);
  EXPECT_EQ(Cached(Value_), (std::vector<uint8_t>{9}));
  EXPECT_TRUE(Events().empty());
  Fw().console().Input().Press(host::KeyStroke::Enter());
  EXPECT_EQ(DiscardChanges(TRUE), EFI_SUCCESS);
  EXPECT_EQ(Cached(Value_), (std::vector<uint8_t>{1}));
  gHiiDatabase->RemovePackageList(gHiiDatabase, Own);
  // The handle is cleared together with its package list, so that later code doesn't use a removed
  // handle.
  EngineHiiHandle = nullptr;
}

// Questions on engine variables (bound by name and GUID) and on a store of
// the formset, with a defaults cache that differs from the current one.
class LoadDefaultsTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    UseVariables();
    host::IfrBuilder B;
    B.FormSet(TestGuid(1), 1, 1);
    B.VarstoreEfi(1, TestGuid(0xE1), 7, 4, "Plain");
    // Stores 2 to 7 carry the name and GUID of engine variables, so their questions are bound to
    // the fixed VARIABLE_INDEX entries. Plain has no such match and gets a variable of its own.
    B.VarstoreEfi(2, gEfiGlobalVariableGuid, 7, 8, "PlatformLang");
    B.VarstoreEfi(3, gEfiGlobalVariableGuid, 7, 2, "Timeout");
    B.VarstoreEfi(4, host::kVariableSnapshotGuid, 3, 4, "VariableSnapshot");
    B.VarstoreEfi(5, gEngineStoreVariableGuid, 3, 81, "BRXWIQSetup");
    B.VarstoreEfi(6, gIdeSecDevVariableGuid, 2, 4, "HddSecurity");
    B.VarstoreEfi(7, gEfiGlobalVariableGuid, 7, 4, "BootOrder");
    B.Form(1, 1);
    // The four bytes of Plain belong to four kinds of question: byte 0 is ordinary, byte 1 has a
    // driver callback, byte 2 a default given by an expression, and byte 3 the question id 0x3812.
    Ordinary_ = B.Numeric(Question(0x10, 0, 1), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
    B.Numeric(Question(0x11, 1, 1, EFI_IFR_FLAG_CALLBACK), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
    B.Numeric(Question(0x12, 2, 1), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1, true);
    B.DefaultScoped(0);
    B.Value();
    // The expression gives 3 + 4 = 7, which is neither 0x11 nor 0xDD. The test can thus tell
    // whether the byte was left alone, copied or calculated.
    B.Expr().Uint8(3).Uint8(4).Op(EFI_IFR_ADD_OP);
    B.Close();
    B.Close();
    B.Close();
    B.Numeric(Question(0x3812, 3, 1, EFI_IFR_FLAG_CALLBACK), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
    for (EFI_VARSTORE_ID Store = 2; Store <= 6; Store++) {
      B.Numeric(Question((EFI_QUESTION_ID)(0x20 + Store), 0, Store), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
    }
    // Offset 80 is the last byte of the 81-byte store. The loop above has already put a question
    // on byte 0 of it, so one store has both a skipped and a copied byte.
    B.Numeric(Question(0x30, 80, 5), EFI_IFR_TYPE_NUM_SIZE_8, 0, 255, 1);
    B.OrderedList(Question(0x31, 0, 7), 2);
    B.OneOfOption(1, 0, EFI_IFR_TYPE_NUM_SIZE_16, 1);
    B.OneOfOption(1, 0, EFI_IFR_TYPE_NUM_SIZE_16, 2);
    // The form's own default is the order 1, 2, while the defaults cache gets {2, 1}. The result
    // {2, 1} therefore shows that the cache was the source.
    B.DefaultBytes(0, EFI_IFR_TYPE_BUFFER, {1, 0, 2, 0});
    B.Close();
    B.Close();
    B.Close();
    ParseFormset(B);
    // The index is known only after the formset has been parsed, so the control is found by the
    // opcode offset kept in Ordinary_.
    Plain_ = ControlAt(Ordinary_)->VariableIndex;
    ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
    ASSERT_EQ(AllocateDefaultsCaches(), EFI_SUCCESS);
    // Current values are filled with 0x11 and defaults with 0xDD, so each byte checked later shows
    // whether it was copied or kept.
    for (UINT32 Index : {Plain_, (UINT32)VARIABLE_INDEX_LANGUAGE, (UINT32)VARIABLE_INDEX_TIMEOUT,
                         (UINT32)VARIABLE_INDEX_SNAPSHOT, (UINT32)VARIABLE_INDEX_HDD_SECURITY}) {
      Fill(Index, 4, 0x11);
    }
    Fill(VARIABLE_INDEX_ENGINE_STORE, 81, 0x11);
    SetDefault(VARIABLE_INDEX_BOOT_ORDER, U16List({2, 1}));
    for (UINT32 Index : {Plain_, (UINT32)VARIABLE_INDEX_LANGUAGE, (UINT32)VARIABLE_INDEX_TIMEOUT,
                         (UINT32)VARIABLE_INDEX_SNAPSHOT, (UINT32)VARIABLE_INDEX_HDD_SECURITY}) {
      SetDefault(Index, std::vector<uint8_t>(4, 0xDD));
    }
    SetDefault(VARIABLE_INDEX_ENGINE_STORE, std::vector<uint8_t>(81, 0xDD));
  }
  void Fill(UINT32 Index, size_t Size, uint8_t Value) { SetCached(Index, std::vector<uint8_t>(Size, Value)); }
  void SetDefault(UINT32 Index, const std::vector<uint8_t> &Bytes) {
    VARIABLE_CACHE_ENTRY *Entry = &gStdDefaultsCache[Index];
    // The entry owns its buffer, so the old one is freed before a new one from the same pool
    // replaces it. Size is set last to match the new bytes.
    DxeFreePool(Entry->Buffer);
    Entry->Buffer = (UINT8 *)DxeAllocatePool(Bytes.size());
    std::memcpy(Entry->Buffer, Bytes.data(), Bytes.size());
    Entry->Size = Bytes.size();
  }
  size_t Ordinary_ = 0;
  UINT32 Plain_ = 0;
};

TEST_F(LoadDefaultsTest, EachControlTakesItsDefaultUnlessItsDriverOrTheSkipListTakesIt) {
  Driver().CallbackStatus = EFI_SUCCESS;  // the driver sets its interactive question itself
  // The null message means that no confirmation is asked for. The test that declines passes a
  // message in its place.
  ASSERT_EQ(LoadDefaults(gStdDefaultsCache, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Cached(Plain_), (std::vector<uint8_t>{0xDD, 0x11, 0x11, 0x11}))
      << "copied; the driver's, the expression's and question 0x3812's bytes stay";
  EXPECT_EQ(Cached(VARIABLE_INDEX_TIMEOUT), (std::vector<uint8_t>{0xDD, 0x11, 0x11, 0x11}));
  for (UINT32 Skipped : {VARIABLE_INDEX_LANGUAGE, VARIABLE_INDEX_SNAPSHOT, VARIABLE_INDEX_HDD_SECURITY}) {
    EXPECT_EQ(Cached(Skipped), std::vector<uint8_t>(4, 0x11)) << Skipped;
  }
  std::vector<uint8_t> Store(81, 0x11);
  // Both byte 0 and byte 80 have a question, but only byte 80 may take the default.
  Store[80] = 0xDD;
  EXPECT_EQ(Cached(VARIABLE_INDEX_ENGINE_STORE), Store) << "the quiet-boot byte, never the passwords";
  EXPECT_EQ(Cached(VARIABLE_INDEX_BOOT_ORDER), U16List({2, 1})) << "the order is copied whole";
  // The driver's answer to DEFAULT_STANDARD is written back into the cache.
  EXPECT_EQ(gTrail,
            (std::vector<std::string>{"hook:ValueChanged", "event:LoadDefaults", "hook:DefaultsLoaded(reset)"}));
  EXPECT_EQ(InCallbackFlag, 0);

  // A driver that doesn't support the callback leaves the default to the engine, so byte 1 becomes
  // 0xDD as well. Byte 3 keeps 0x11 although its question has the callback flag too.
  Driver().CallbackStatus = EFI_UNSUPPORTED;  // now the engine copies it
  ASSERT_EQ(LoadDefaults(gStdDefaultsCache, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Cached(Plain_), (std::vector<uint8_t>{0xDD, 0xDD, 0x11, 0x11}));
}

TEST_F(LoadDefaultsTest, ADeclinedConfirmationLoadsNothing) {
  EFI_HII_HANDLE Own = nullptr;
  std::vector<uint8_t> List = host::SampleBoard::DriverPackageList();
  ASSERT_EQ(gHiiDatabase->NewPackageList(gHiiDatabase, (EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &Own),
            EFI_SUCCESS);
  EngineHiiHandle = Own;
  Fw().console().Input().Press(host::KeyStroke::Esc());
  EXPECT_EQ(LoadDefaults(gStdDefaultsCache, &MessageTextTable[MESSAGE_LOAD_OPTIMIZED]), EFI_ABORTED);
  EXPECT_EQ(Cached(Plain_), std::vector<uint8_t>(4, 0x11));
  // Declining must not leave a reset pending for values that were never loaded.
  EXPECT_EQ(ResetRequiredFlag, 0);
  gHiiDatabase->RemovePackageList(gHiiDatabase, Own);
  EngineHiiHandle = nullptr;
}

}  // namespace
}  // namespace testing_support
