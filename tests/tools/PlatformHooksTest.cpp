// The board's platform setup hooks: the console-ready group, another
// driver's key poll, the platform's setup request, the count of boot-option
// saves, the CSM fix-up before a save and the TPM items.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/vars/SaveValues.h"
#include "guid/BoardVariables.h"
#include "guid/EngineVariables.h"
#include "host/board/BoardPlatformDrivers.h"
#include "host/console/KeyInput.h"
#include "host/console/TextConsole.h"
#include "host/hw/Hardware.h"
#include "host/rt/Variables.h"
#include "host/tables/HobList.h"
#include "tools/ToolsTest.h"
#include "tools/board/BoardHooks.h"
#include "tools/board/PlatformHooks.h"
#include "uefi/UefiSpec.h"

namespace testing_support {
namespace {

// The counter comes in through Context, so the int behind it must live as long as the event does.
VOID EFIAPI Count(EFI_EVENT Event, VOID *Context) { ++*(int *)Context; }

class PlatformHooksTest : public ToolsTest {
 protected:
  void TearDown() override {
    // Group stays null in tests that never call WatchConsoleReady. Otherwise the event is closed
    // here, because its context points into this fixture and a later signal would write to a dead
    // object.
    if (Group != nullptr) {
      Bs()->CloseEvent(Group);
    }
    // This global outlives the fixture, so a request left at 1 would leak into the next test.
    EnterSetupRequest = 0;
    ToolsTest::TearDown();
  }
  // Counts the signals of the console-ready group.
  void WatchConsoleReady() {
    // Count runs for a signal of the group, not just of this one event, so code that knows only
    // the GUID can trigger it. A failed ASSERT_EQ leaves only this helper, not the calling test.
    ASSERT_EQ(Bs()->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Count, &Signals, &gConsoleReadyEventGroupGuid,
                                  &Group),
              EFI_SUCCESS);
  }
  EFI_EVENT Group = nullptr;
  int Signals = 0;
};

TEST_F(PlatformHooksTest, TheConsoleReadyGroupIsSignalledEachTimeWithConsoleInput) {
  WatchConsoleReady();
  ConInReadySignal();
  ConInReadySignal();
  EXPECT_EQ(Signals, 2);
}

class LateConsoleInputTest : public PlatformHooksTest {
 protected:
  // Leaves the console input out, so that the test itself decides when it arrives.
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options;
    Options.KeyInput = false;
    return Options;
  }
};

TEST_F(LateConsoleInputTest, WithoutConsoleInputTheGroupWaitsForItOnce) {
  WatchConsoleReady();
  ConInReadySignal();
  ConInReadySignal();  // the POST screen again: still one wait
  EXPECT_EQ(Signals, 0);
  Fw().console().Input().Install();
  EXPECT_EQ(Signals, 1) << "signalled when the console input arrived";
  // Takes the input away and brings it back to make a second arrival. The count staying at 1 shows
  // that the wait ended with the first.
  Fw().console().Input().Uninstall();
  Fw().console().Input().Install();
  EXPECT_EQ(Signals, 1) << "once only";
}

TEST_F(PlatformHooksTest, TheConsoleHookIsPolledWithZero) {
  CallConsoleHook(nullptr, 7);  // no driver: nothing
  host::ConsoleHookDriver Driver(Fw());
  CallConsoleHook(nullptr, 7);
  // One entry for two calls: the call made before Driver existed left no trace, and the 7 given to
  // the hook reached the driver as 0.
  EXPECT_EQ(Driver.Polls, (std::vector<UINTN>{0}));
}

TEST_F(PlatformHooksTest, ThePlatformsFlagBlockAsksForSetup) {
  const EFI_GUID Other = {0xA18C3C9D, 0x2818, 0x463F, {0x9D, 0x76, 0xA9, 0xA4, 0xB6, 0x7C, 0x79, 0x85}};
  // Blocks are added in the order listed. Only the first data byte decides: {0, 1} asks for
  // nothing, while {2} gives a request of 1, so the byte is tested for nonzero and not copied.
  struct Case {
    const char *Name;
    std::vector<std::pair<EFI_GUID, std::vector<uint8_t>>> Blocks;
    UINT8 Request;
  } Cases[] = {
      {"no block", {}, 0},
      {"flag clear", {{gPlatformFlagHobGuid, {0, 1}}}, 0},
      {"flag set", {{gPlatformFlagHobGuid, {1}}}, 1},
      {"another block's flag", {{Other, {1}}}, 0},
      {"after another block", {{Other, {0}}, {gPlatformFlagHobGuid, {2}}}, 1},
      {"a block without data", {{gPlatformFlagHobGuid, {}}}, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Without this reset the 1 from "flag set" would still stand in the next case, which expects
    // 0.
    EnterSetupRequest = 0;
    Fw().hobs().ClearBlocks();
    for (const auto &[Name, Data] : C.Blocks) {
      Fw().hobs().AddGuidHob(Name, Data);
    }
    Fw().hobs().Publish();
    CheckPlatformFlagHob(nullptr, 0);
    EXPECT_EQ(EnterSetupRequest, C.Request);
  }
}

TEST_F(PlatformHooksTest, EachBootOptionSaveIsCounted) {
  CountSettingsUpdate();
  UINT32 Attributes = 0;
  std::vector<uint8_t> Data;
  ASSERT_TRUE(Fw().variables().Read(u"SetUpdateCountVar", gSetUpdateCountVarGuid, &Data, &Attributes));
  EXPECT_EQ(Data, (std::vector<uint8_t>{1, 0, 0, 0})) << "created with 1";
  EXPECT_EQ(Attributes, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS);
  // 255 in little-endian order. The next count must carry into the second byte, 255 + 1 = 256 =
  // {0, 1, 0, 0}, which shows that the counter is wider than a byte.
  Put(u"SetUpdateCountVar", gSetUpdateCountVarGuid, {0xFF, 0, 0, 0});
  CountSettingsUpdate();
  EXPECT_EQ(Stored(u"SetUpdateCountVar", gSetUpdateCountVarGuid), (std::vector<uint8_t>{0, 1, 0, 0}));
}

class CsmFixupTest : public PlatformHooksTest {
 protected:
  // Setup and SecureBootSetup as NVRAM and the cache hold them at entry.
  void Enter(UINT8 Choice, UINT8 CsmState, UINT8 SecureBoot, bool ForceCsm) {
    // The 0x99 filler makes untouched bytes recognisable: one that still reads 0x99 after the save
    // was not written by the fix-up.
    std::vector<uint8_t> Setup(SETUP_VARIABLE_SIZE, 0x99);
    Setup[630] = Choice;
    Setup[631] = CsmState;
    Put(u"Setup", gSetupVariableGuid, Setup);
    Put(u"SecureBootSetup", gSecureBootSetupGuid, {SecureBoot, 0});
    if (ForceCsm) {
      Put(u"ForceCsmEnable", gSetupVariableGuid, {1});
    } else {
      // The table test calls Enter repeatedly, so a ForceCsmEnable put there by an earlier case
      // has to be removed explicitly.
      Fw().variables().Remove(u"ForceCsmEnable", gSetupVariableGuid);
    }
    SetupIndex = UseVariables({StoreRecord(gSetupVariableGuid, u"Setup"),
                               StoreRecord(gSecureBootSetupGuid, u"SecureBootSetup")});
    InstallBoardVariableAccess();
    SaveValuesListenerInstall();
  }
  // Picks the bytes in the order of Case::Bytes, with 631 first and then 636 to 640.
  std::vector<uint8_t> CsmBytes() {
    std::vector<uint8_t> Setup = Cached(SetupIndex);
    return {Setup[631], Setup[636], Setup[637], Setup[638], Setup[639], Setup[640]};
  }
  UINT32 SetupIndex = 0;
};

TEST_F(CsmFixupTest, TheCsmStateFollowsTheChoiceOrSecureBootJustBeforeTheSave) {
  // A nonzero Choice goes straight into byte 631 and leaves 636 to 640 alone. Choice 0 derives
  // 631: 2 with Secure Boot on and no ForceCsmEnable, otherwise 1. It also sets the five other
  // bytes to 0, 5, 5, 2, 5.
  struct Case {
    const char *Name;
    UINT8 Choice, SecureBoot;
    bool ForceCsm;
    std::vector<uint8_t> Bytes;  // 631, then 636 to 640
  } Cases[] = {
      {"a choice is taken as it is", 2, 1, false, {2, 0x99, 0x99, 0x99, 0x99, 0x99}},
      {"a choice wins over ForceCsmEnable", 2, 0, true, {2, 0x99, 0x99, 0x99, 0x99, 0x99}},
      {"automatic with Secure Boot", 0, 1, false, {2, 0, 5, 5, 2, 5}},
      {"automatic without Secure Boot", 0, 0, false, {1, 0, 5, 5, 2, 5}},
      {"automatic with Secure Boot and ForceCsmEnable", 0, 1, true, {1, 0, 5, 5, 2, 5}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Enter(C.Choice, 1, C.SecureBoot, C.ForceCsm);
    SignalNamedEvent(&gSaveValuesEventGuid);
    EXPECT_EQ(CsmBytes(), C.Bytes);
    // Overwrites what the first signal produced. A second run of the listener would replace the
    // 0x99 in byte 631, and the next case gets a new listener from Enter.
    SetCached(SetupIndex, std::vector<uint8_t>(SETUP_VARIABLE_SIZE, 0x99));
    SignalNamedEvent(&gSaveValuesEventGuid);
    EXPECT_EQ(Cached(SetupIndex)[631], 0x99) << "the listener ran once";
  }
}

TEST_F(CsmFixupTest, SwitchingTheCsmOffDeletesTheDefaultOrders) {
  // Choice 0 without Secure Boot ends at 1 in both rounds. Starting from 2 is therefore a change
  // and deletes both orders; starting from 1 is none and keeps them.
  for (UINT8 AtEntry : {2, 1}) {
    SCOPED_TRACE(AtEntry);
    Put(u"DefaultBootOrder", gDefaultBootOrderGuid, {1, 0});
    Put(u"DefaultLegacyDevOrder", gDefaultLegacyDevOrderGuid, {2, 0});
    Put(u"VgaNotFoundFlag", gSetupVariableGuid, {1});
    Enter(0, AtEntry, 0, false);
    EXPECT_FALSE(Has(u"VgaNotFoundFlag", gSetupVariableGuid)) << "gone at setup entry";
    SignalNamedEvent(&gSaveValuesEventGuid);
    EXPECT_EQ(Cached(SetupIndex)[631], 1);
    EXPECT_EQ(Has(u"DefaultBootOrder", gDefaultBootOrderGuid), AtEntry != 2);
    EXPECT_EQ(Has(u"DefaultLegacyDevOrder", gDefaultLegacyDevOrderGuid), AtEntry != 2);
  }
}

class TpmItemsTest : public PlatformHooksTest {
 protected:
  void SetUp() override {
    PlatformHooksTest::SetUp();
    std::vector<uint8_t> Setup(SETUP_VARIABLE_SIZE, 0);
    // Byte 75 must be 1 in NVRAM for item 0x35 to report a missing TPM; the last part of the test
    // clears it.
    Setup[75] = 1;
    Put(u"Setup", gSetupVariableGuid, Setup);
    SetupIndex = UseVariables({StoreRecord(gSetupVariableGuid, u"Setup")});
    InstallBoardVariableAccess();
  }
  UINT8 Item(UINT8 Offset) { return Cached(SetupIndex)[Offset]; }
  UINT32 SetupIndex = 0;
};

TEST_F(TpmItemsTest, TheTpmDriversInformationAndThePcrBanksFillTheItems) {
  TpmSetupStatus();
  EXPECT_EQ(Item(0x35), 0) << "nothing written without the TPM driver";

  host::TpmPlatformInfoDriver Tpm(Fw());
  // Gives each byte its own value, so an item reveals its source index: 0x37 must read 0xA0 + 19 =
  // 0xB3, and a mixed-up index would show.
  for (UINT8 Index = 0; Index < 24; Index++) {
    Tpm.Info().Data[Index] = (UINT8)(0xA0 + Index);
  }
  Tpm.Info().Flags = 0x1A;  // bits 1, 3 and 4
  Put(u"PCRBitmap", gPcrBitmapGuid, {0x15, 0xFF});
  TpmSetupStatus();
  // Flags 0x1A is 0x02 + 0x08 + 0x10: items 0x45 and 0x47 keep their bit in place, while 0x48 gets
  // 1 for bit 4. PCRBitmap's first byte 0x15 is 0x01 + 0x04 + 0x10 and fills 0x3F, 0x41 and 0x43;
  // the 0xFF after it shows up in none of the five bank items.
  const std::pair<UINT8, UINT8> Expected[] = {
      {0x37, 0xA0 + 19}, {0x34, 0xA0 + 3}, {0x2C, 0xA0 + 4},  {0x33, 0xA0 + 8},  {0x2D, 0xA0 + 9}, {0x2E, 0xA0 + 10},
      {0x2F, 0xA0 + 11}, {0x31, 0xA0 + 12}, {0x32, 0xA0 + 13}, {0x36, 0xA0 + 14}, {0x3C, 0xA0 + 23},
      {0x35, 1},  // the access register reads all ones: no TPM
      {0x44, 0}, {0x45, 0x02}, {0x46, 0}, {0x47, 0x08}, {0x48, 1},
      {0x3F, 0x01}, {0x40, 0}, {0x41, 0x04}, {0x42, 0}, {0x43, 0x10},
  };
  for (auto [Offset, Value] : Expected) {
    EXPECT_EQ(Item(Offset), Value) << "offset 0x" << std::hex << (int)Offset;
  }
  EXPECT_EQ(Item(0x30), 0) << "no item there";

  Fw().hardware().SetTpmPresent(true);
  // Item 0x41 held 0x04 from the previous call, so reading 0 afterwards proves that the bank items
  // are cleared and not just skipped.
  Fw().variables().Remove(u"PCRBitmap", gPcrBitmapGuid);
  TpmSetupStatus();
  EXPECT_EQ(Item(0x35), 0) << "a TPM answers";
  EXPECT_EQ(Item(0x41), 0) << "no banks without PCRBitmap";

  // The TPM is absent again, as when 0x35 became 1. With byte 75 now 0 in NVRAM, the item has to
  // stay 0.
  Fw().hardware().SetTpmPresent(false);
  std::vector<uint8_t> Setup(SETUP_VARIABLE_SIZE, 0);
  Put(u"Setup", gSetupVariableGuid, Setup);  // the item is off in NVRAM
  TpmSetupStatus();
  EXPECT_EQ(Item(0x35), 0);
}

}  // namespace
}  // namespace testing_support
