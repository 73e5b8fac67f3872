// The board's hooks around the POST screen, boots and the reset on leaving
// setup, each with the outside driver it calls as a recorder.
#include <gtest/gtest.h>

#include <memory>

#include "engine/boot/BootOptions.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "guid/BoardVariables.h"
#include "host/board/BoardPlatformDrivers.h"
#include "host/hw/Hardware.h"
#include "host/legacy/LegacyBios.h"
#include "host/rt/Variables.h"
#include "host/tables/Tables.h"
#include "tools/ToolsTest.h"
#include "tools/board/BoardHooks.h"
#include "uefi/ConfigurationTables.h"
#include "uefi/DevicePath.h"

namespace testing_support {
namespace {

// Each hook runs inside a scenario, so a reset it asks for comes back as a result the test can
// examine. The engine's tables, snapshot and boot options are globals that outlast a test, which
// is why TearDown() clears them all.
class BoardHooksTest : public ToolsTest {
 protected:
  void TearDown() override {
    ReleaseTables();
    TakeAmdSetupSnapshot();  // with no AmdSetup listed, the snapshot goes
    DxeFreePool(gBootOptions.Records);
    // Clearing the list after the free keeps the next test from finding a pointer to released
    // records.
    gBootOptions = {};
    ToolsTest::TearDown();
  }
  // The hook, and how the platform ended it.
  host::ScenarioResult Run(VOID (*Hook)(VOID)) { return Fw().RunScenario([&] { Hook(); }); }
};

TEST_F(BoardHooksTest, AResetAnotherDriverRequestedIsCarriedOutWithItsType) {
  EXPECT_FALSE(Run(PendingResetCheck).Reset) << "no such driver";
  host::ResetRequestDriver Driver(Fw());
  EXPECT_FALSE(Run(PendingResetCheck).Reset) << "nothing pending";
  Driver.Request().ResetPending = 1;
  Driver.Request().ResetType = EfiResetWarm;
  host::ScenarioResult Result = Run(PendingResetCheck);
  EXPECT_TRUE(Result.Reset);
  EXPECT_EQ(Result.ResetType, EfiResetWarm);
  EXPECT_EQ(Result.ResetStatus, EFI_SUCCESS);
  // Taking the request matters because a flag left set would ask for the same reset again at the
  // next check.
  EXPECT_EQ(Driver.Request().ResetPending, 0) << "the request is taken";
}

TEST_F(BoardHooksTest, ProcessorSettingsThatNeedTheirOwnResetType) {
  // A reset follows when byte 118 differs at all, or when byte 119 goes from 0 to 1 or back. Going
  // from 0 to 2 does not count, so byte 119 is not simply compared for a difference.
  struct Case {
    const char *Name;
    UINT8 Entry118, Entry119;  // the cache at setup entry
    UINT8 Saved118, Saved119;  // NVRAM when setup is left
    bool Reset;
  } Cases[] = {
      {"unchanged", 4, 0, 4, 0, false},
      {"byte 118 changed", 4, 0, 5, 0, true},
      {"byte 119 turned on", 4, 0, 4, 1, true},
      {"byte 119 turned off", 4, 1, 4, 0, false},
      {"byte 119 set to 2", 4, 0, 4, 2, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Entry(AMD_SETUP_SIZE, 0);
    Entry[118] = C.Entry118;
    Entry[119] = C.Entry119;
    Put(u"AmdSetup", gAmdSetupGuid, Entry);
    UINT32 Index = UseVariables({StoreRecord(gAmdSetupGuid, u"AmdSetup")});
    // The snapshot is taken between loading the cache and editing it. The hook compares it with
    // NVRAM: 4 against 5 in byte 118 asks for a reset. Were the edited cache compared instead, its
    // 0x77 would differ in every case, even "unchanged".
    TakeAmdSetupSnapshot();
    SetCached(Index, std::vector<uint8_t>(AMD_SETUP_SIZE, 0x77));  // later edits are not the snapshot
    std::vector<uint8_t> Saved = Entry;
    Saved[118] = C.Saved118;
    Saved[119] = C.Saved119;
    Put(u"AmdSetup", gAmdSetupGuid, Saved);
    host::ScenarioResult Result = Run(AmdSetupResetCheck);
    EXPECT_EQ(Result.Reset, C.Reset);
    if (C.Reset) {
      EXPECT_EQ((UINT32)Result.ResetType, 0x80u) << "the platform's own type, passed as it stands";
    }
  }
  // A setup entry without AmdSetup in the list keeps no snapshot.
  UseVariables({});
  TakeAmdSetupSnapshot();
  // These bytes differ from the snapshot of the last case, so a snapshot that had survived would
  // cause a reset here.
  Put(u"AmdSetup", gAmdSetupGuid, std::vector<uint8_t>(AMD_SETUP_SIZE, 0x55));
  EXPECT_FALSE(Run(AmdSetupResetCheck).Reset);
}

class LegacyTablesTest : public BoardHooksTest {
 protected:
  void SetUp() override {
    BoardHooksTest::SetUp();
    for (size_t Index = 0; Index < Rsdp.size(); Index++) {
      // Every byte is different, so a copy that is shifted or cut short cannot compare equal.
      // Neither table carries a real length field, so the expected 36 and 31 bytes cannot have
      // been read from the tables.
      Rsdp[Index] = (uint8_t)(0xA0 + Index);
    }
    Smbios.assign(31, 0x5F);
  }
  void TearDown() override {
    // Installing a null pointer removes the entry. The entries point into this fixture's vectors,
    // so they have to go before those are destroyed.
    Fw().tables().InstallConfigurationTable(&gEfiAcpi20TableGuid, nullptr);
    Fw().tables().InstallConfigurationTable(&gEfiAcpi10TableGuid, nullptr);
    Fw().tables().InstallConfigurationTable(&gEfiSmbiosTableGuid, nullptr);
    BoardHooksTest::TearDown();
  }
  std::vector<uint8_t> Rsdp = std::vector<uint8_t>(36);
  std::vector<uint8_t> Smbios;
};

TEST_F(LegacyTablesTest, TheRootPointerMarkerAndSmbiosEntryAreCopiedUnlessExitflagExists) {
  host::LegacyTableCopyDriver Copier(Fw());
  CopyTablesToLegacyRegion();
  EXPECT_TRUE(Copier.Copies().empty()) << "no ACPI root pointer";

  Fw().tables().InstallConfigurationTable(&gEfiAcpi20TableGuid, Rsdp.data());
  Fw().tables().InstallConfigurationTable(&gEfiSmbiosTableGuid, Smbios.data());
  Put(u"Exitflag", gExitFlagGuid, {1});
  CopyTablesToLegacyRegion();
  EXPECT_TRUE(Copier.Copies().empty()) << "Exitflag exists";
  // The variable's existence counts, not its value or size, so one that does not fit a single byte
  // must block the copy too.
  Put(u"Exitflag", gExitFlagGuid, {1, 2});
  CopyTablesToLegacyRegion();
  EXPECT_TRUE(Copier.Copies().empty()) << "Exitflag exists, larger than one byte";

  Fw().variables().Remove(u"Exitflag", gExitFlagGuid);
  CopyTablesToLegacyRegion();
  // The order is the root pointer, the five-byte marker with its closing zero, then the SMBIOS
  // entry. An address is asked for only with the root pointer, the copy that ClearLegacyRsdpCopy()
  // wipes later.
  ASSERT_EQ(Copier.Copies().size(), 3u);
  EXPECT_EQ(Copier.Copies()[0].Bytes, Rsdp);
  EXPECT_TRUE(Copier.Copies()[0].WantedAddress);
  EXPECT_EQ(Copier.Copies()[1].Bytes, (std::vector<uint8_t>{'I', 'F', 'E', '$', 0}));
  EXPECT_FALSE(Copier.Copies()[1].WantedAddress);
  EXPECT_EQ(Copier.Copies()[2].Bytes, Smbios);
  for (const auto &Copy : Copier.Copies()) {
    EXPECT_EQ(Copy.Alignment, 16u);
  }
}

TEST_F(LegacyTablesTest, TheAcpi1RootPointerServesWithoutTheAcpi2One) {
  host::LegacyTableCopyDriver Copier(Fw());
  Fw().tables().InstallConfigurationTable(&gEfiAcpi10TableGuid, Rsdp.data());
  CopyTablesToLegacyRegion();
  // The two copies are the root pointer and the marker; a missing SMBIOS table leaves out only its
  // own copy.
  ASSERT_EQ(Copier.Copies().size(), 2u) << "no SMBIOS entry point";
  EXPECT_EQ(Copier.Copies()[0].Bytes, Rsdp);
}

TEST_F(LegacyTablesTest, TheCopyIsWipedBeforeALegacyBootWhenTheCsmStateAsks) {
  host::LegacyTableCopyDriver Copier(Fw());
  ClearLegacyRsdpCopy();  // no copy made yet: nothing to do
  Fw().tables().InstallConfigurationTable(&gEfiAcpi20TableGuid, Rsdp.data());
  CopyTablesToLegacyRegion();
  ASSERT_FALSE(Copier.Copies().empty());
  uint8_t *Copy = Copier.Copies()[0].Region;
  host::Hardware &Board = Fw().hardware();
  // A recognisable value is set beforehand, so the check at the end can tell whether the wipe put
  // the register back.
  Board.SetMsr(0x26C, 0x1111);

  std::vector<uint8_t> Setup(SETUP_VARIABLE_SIZE, 0);
  // Byte 631 of Setup decides: with 2 the copy stays, with 1 it is wiped.
  Setup[631] = 2;
  Put(u"Setup", gSetupVariableGuid, Setup);
  ClearLegacyRsdpCopy();
  EXPECT_EQ(std::vector<uint8_t>(Copy, Copy + 36), Rsdp) << "CSM state 2 keeps it";

  Setup[631] = 1;
  Put(u"Setup", gSetupVariableGuid, Setup);
  // The log is emptied so that whatever it holds afterwards comes from the wipe.
  Board.ClearLog();
  ClearLegacyRsdpCopy();
  EXPECT_EQ(std::vector<uint8_t>(Copy, Copy + 36), std::vector<uint8_t>(36, 0));
  EXPECT_EQ(Board.ReadMsr(0x26C), 0x1111u) << "the DRAM window is closed again";
  EXPECT_FALSE(Board.Log().empty()) << "through the window";
}

class LegacyRetryTest : public BoardHooksTest {
 protected:
  // Boot option 3: a BBS path whose group has Devices devices.
  void UseOption(uint16_t Devices, uint8_t PathType = BBS_DEVICE_PATH) {
    // The first nine bytes are the BBS node, with its length 9 in the third and fourth, followed
    // by the four-byte node that ends the path.
    Path = {PathType, BBS_BBS_DP, 9, 0, 2, 0, 0, 0, 0, END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0};
    gBootOptions.Records = (BOOT_OPTION_RECORD *)DxeAllocateZeroPool(sizeof(BOOT_OPTION_RECORD));
    gBootOptions.Count = gBootOptions.Capacity = 1;
    gBootOptions.Records[0].OptionNumber = 3;
    // The record points into Path and does not own it, so Path must stay unchanged while the
    // option is in use; only Records comes from the pool.
    gBootOptions.Records[0].FilePath = (EFI_DEVICE_PATH_PROTOCOL *)Path.data();
    gBootOptions.Records[0].FilePathSize = Path.size();
    gBootOptions.Records[0].LegacyDeviceCount = Devices;
    // The bytes 3, 0 are the 16-bit number 3 with the low byte first, matching OptionNumber, by
    // which the hook finds the record.
    Put(u"BootCurrent", gEfiGlobalVariableGuid, {3, 0});
  }
  std::vector<uint8_t> Path;
};

TEST_F(LegacyRetryTest, AGroupOfThreeDevicesIsBootedTwiceMore) {
  host::LegacyBios Legacy(Fw());
  UseOption(3);
  RetryLegacyGroupBoot();
  // The first device has had its turn in the ordinary boot, so a group of three leaves 3 - 1 = 2
  // attempts. Each one passes the BBS node alone, without the end node.
  ASSERT_EQ(Legacy.BootRequests.size(), 2u);
  const std::vector<uint8_t> BbsNode(Path.begin(), Path.begin() + 9);
  EXPECT_EQ(Legacy.BootRequests[0], BbsNode);
  EXPECT_EQ(Legacy.BootRequests[1], BbsNode);
}

TEST_F(LegacyRetryTest, NothingIsRetriedWithoutAGroupToRetry) {
  host::LegacyBios Legacy(Fw());
  // Each case spoils one condition and keeps the others valid, so the missing retry has a single
  // cause.
  struct Case {
    const char *Name;
    uint16_t Devices;
    uint8_t PathType;
    bool BootCurrent;
  } Cases[] = {
      {"one device", 1, BBS_DEVICE_PATH, true},
      {"not a legacy option", 3, MEDIA_DEVICE_PATH, true},
      {"no BootCurrent", 3, BBS_DEVICE_PATH, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // UseOption() replaces the Records pointer without freeing the old array, so that is done
    // first.
    DxeFreePool(gBootOptions.Records);
    UseOption(C.Devices, C.PathType);
    if (!C.BootCurrent) {
      // This has to follow UseOption(), which writes BootCurrent each time.
      Fw().variables().Remove(u"BootCurrent", gEfiGlobalVariableGuid);
    }
    RetryLegacyGroupBoot();
    EXPECT_TRUE(Legacy.BootRequests.empty());
  }
  Legacy.GetBbsInfoStatus = EFI_DEVICE_ERROR;
  DxeFreePool(gBootOptions.Records);
  // Sets up a valid group again, including the BootCurrent that the last case removed, so only the
  // failing BBS query can stop the retry.
  UseOption(3);
  RetryLegacyGroupBoot();
  EXPECT_TRUE(Legacy.BootRequests.empty()) << "no BBS information";
}

TEST_F(BoardHooksTest, TheBootHooksCallTheOtherDriversFunctions) {
  CallEfiBootHookBefore();  // no driver: nothing
  CallEfiBootHookAfter();
  host::EfiBootHookDriver Driver(Fw());
  CallEfiBootHookBefore();
  EXPECT_EQ(Driver.BeforeCalls, 1);
  EXPECT_EQ(Driver.AfterCalls, 0);
  CallEfiBootHookAfter();
  EXPECT_EQ(Driver.AfterCalls, 1);
}

}  // namespace
}  // namespace testing_support
