// The board's fan controllers as other drivers see them: register files
// behind their protocols, the extension controller's channel select, the
// fans' speeds, and the optimiser that answers KFanApplyProtocol.
#include <memory>
#include <vector>

#include "guid/BoardVariables.h"
#include "host/board/FanControllers.h"
#include "host/hw/Hardware.h"
#include "host/rt/Variables.h"
#include "protocol/FanControl.h"
#include "protocol/FanCurveTable.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

// Fixture with both controllers in place. Tests write through the protocols as a driver would and
// read back through the host objects.
class FanControllersTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Main = std::make_unique<host::MainFanController>(Fw());
    Ext = std::make_unique<host::ExtFanController>(Fw());
    // Constructing the controllers is what makes their protocols available, so the lookups have to
    // come after it.
    ASSERT_EQ(Bs()->LocateProtocol(&gFanControlProtocolGuid, nullptr, (VOID **)&MainAccess), EFI_SUCCESS);
    ASSERT_EQ(Bs()->LocateProtocol(&gBoardRegisterAccessProtocolGuid, nullptr, (VOID **)&ExtAccess), EFI_SUCCESS);
  }
  void TearDown() override {
    // The optimiser was built on both controllers, so it goes before them; in tests that made none
    // the reset does nothing. All three go before the base teardown because they were built on
    // Fw().
    Optimiser.reset();
    Ext.reset();
    Main.reset();
    PlatformTest::TearDown();
  }
  std::unique_ptr<host::MainFanController> Main;
  std::unique_ptr<host::ExtFanController> Ext;
  std::unique_ptr<host::FanOptimiser> Optimiser;
  FAN_CONTROL_PROTOCOL *MainAccess = nullptr;
  BOARD_REGISTER_ACCESS_PROTOCOL *ExtAccess = nullptr;
};

TEST_F(FanControllersTest, TheExtensionChannelRegistersFollowTheSelect) {
  ExtAccess->WriteRegister(5, 0x4A, 1);  // nothing selected yet: the shared register
  for (UINT8 Selector : {10, 11, 12}) {
    ExtAccess->WriteRegister(5, 0xFF, 0);
    // Register 0x43 selects the channel: 10, 11 and 12 stand for channels 0, 1 and 2. The
    // following writes to 0x4A and 0x86 land in the selected channel.
    ExtAccess->WriteRegister(5, 0x43, Selector);
    ExtAccess->WriteRegister(5, 0x4A, Selector * 2);
    ExtAccess->WriteRegister(5, 0x86, Selector);
    ExtAccess->WriteRegister(5, 0x80, Selector);  // shared
  }
  for (int Channel = 0; Channel < 3; Channel++) {
    EXPECT_EQ(Ext->Register(Channel, 0x4A), (10 + Channel) * 2);
    EXPECT_EQ(Ext->Register(Channel, 0x86), 10 + Channel);
  }
  // Channel -1 reads the shared registers. 0x4A still holds the 1 written before any select, while
  // 0x80 was overwritten on each pass and ends at 12.
  EXPECT_EQ(Ext->Register(-1, 0x4A), 1);
  EXPECT_EQ(Ext->Register(-1, 0x80), 12);
  // With no channel behind the select, 0x4A falls back to the shared register and reads 1, not the
  // 24 of the channel selected before.
  ExtAccess->WriteRegister(5, 0x43, 13);  // no such channel
  UINT8 Value = 0;
  ExtAccess->ReadRegister(5, 0x4A, &Value);
  EXPECT_EQ(Value, 1);
  // One write at the start, five in each of three passes, then the last select and the read make
  // 18, so reads are logged too.
  EXPECT_EQ(Ext->Log().size(), 18u);
  EXPECT_TRUE(Ext->Log().back() == (host::FanRegisterAccess{5, 0x4A, 1, false}));
}

TEST_F(FanControllersTest, TheMainControllerKeepsItsBanksAndLines) {
  UINT8 Value = 0;
  MainAccess->ReadRegister(0, 0x64, &Value);
  EXPECT_EQ(Value, 0x80) << "the controller's own slope bit";
  // The refusal comes from the bank number; the same register is accepted in bank 2 below.
  EXPECT_EQ(MainAccess->WriteRegister(3, 0x10, 1), EFI_INVALID_PARAMETER) << "banks 0 and 2 only";
  MainAccess->WriteRegister(2, 0x10, 45);
  EXPECT_EQ(Main->Register(2, 0x10), 45);
  Fw().hardware().MmioWriteValue(host::MainFanController::kHeaderLineSecond, 4, 0x24);
  EXPECT_EQ(Main->HeaderLine(1), 0x24u);
  // Writing the second line must leave the first untouched.
  EXPECT_EQ(Fw().hardware().MmioReadValue(host::MainFanController::kHeaderLineFirst, 4), 0u);
  // A channel that runs no curve holds its first duty.
  EXPECT_EQ(Main->DutyAt(3, 50), 255u);
  MainAccess->WriteRegister(0, 0x73, 100);
  // Register 0x73 in bank 0 holds the first duty of channel 3, so the answer changes from 255 to
  // the 100 just written.
  EXPECT_EQ(Main->DutyAt(3, 50), 100u);
}

TEST_F(FanControllersTest, FansStandStillBelowTheirStallPoint) {
  // The fan stalls below 30 percent and reaches 2550 rpm at duty 255. Thirty percent of 255 is
  // 76.5, so 76 stands still and 77 turns at 77 * 2550 / 255 = 770.
  host::SimulatedFan Fan{30, 2550};
  EXPECT_EQ(Fan.Rpm(76), 0u);
  EXPECT_EQ(Fan.Rpm(77), 770u);
  EXPECT_EQ(Fan.Rpm(255), 2550u);
}

TEST_F(FanControllersTest, TheOptimiserWritesTheCalibrationInsideTheInstall) {
  // It has to exist before the protocol is installed, since the install is what sets it off.
  Optimiser = std::make_unique<host::FanOptimiser>(Fw(), *Main, *Ext);
  // The values all differ, so each byte of the result can be traced to its channel.
  const unsigned Stall[] = {22, 25, 31, 18};
  for (int Channel = 1; Channel <= 4; Channel++) {
    // The main controller's channels count from 1, hence the minus 1; those of the extension
    // controller count from 0.
    Main->Fan(Channel).StallPercent = Stall[Channel - 1];
  }
  for (int Channel = 0; Channel < 3; Channel++) {
    Ext->Fan(Channel).StallPercent = 40 + Channel;
  }
  EFI_HANDLE Handle = nullptr;
  // The first null is the interface of the pair and the second ends the list. The optimiser runs
  // within this call, so the variable can be read straight after it.
  ASSERT_EQ(Bs()->InstallMultipleProtocolInterfaces(&Handle, &gKFanApplyProtocolGuid, nullptr, nullptr), EFI_SUCCESS);
  std::vector<uint8_t> Data;
  ASSERT_TRUE(Fw().variables().Read(u"FanCalibrateData", gFanCalibrateDataGuid, &Data));
  // Four main channels come first, then a zero byte, then the three extension channels.
  EXPECT_EQ(Data, (std::vector<uint8_t>{22, 25, 31, 18, 0, 40, 41, 42}));
  EXPECT_EQ(Optimiser->Runs(), 1);
}

TEST_F(FanControllersTest, TheSampleSettingsKeepWhatNvramHolds) {
  // Stored before the samples are installed, with contents that can be recognised afterwards, to
  // show that an existing variable is not overwritten.
  Fw().variables().Put(u"KFan", gSetupVariableGuid, 7, {1, 2, 3});
  host::InstallSampleFanSettings(Fw());
  std::vector<uint8_t> Data;
  ASSERT_TRUE(Fw().variables().Read(u"KFan", gSetupVariableGuid, &Data));
  EXPECT_EQ(Data, (std::vector<uint8_t>{1, 2, 3}));
  // This one was absent before, so the install has to create it.
  ASSERT_TRUE(Fw().variables().Read(u"KFanConfig", gSetupVariableGuid, &Data));
  EXPECT_EQ(Data.size(), 182u);
  ASSERT_TRUE(Fw().variables().Read(u"SetupHWMFeatures", gSetupVariableGuid, &Data));
  EXPECT_EQ(Data.size(), 7u);
}

}  // namespace
