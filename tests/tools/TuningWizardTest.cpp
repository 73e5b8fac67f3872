// The tuning wizard's estimate and apply against the board's tuning driver,
// which reads the cached "Setup" bytes through BoardVariableAccessProtocol.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "frontend/pages/StringFormat.h"
#include "guid/BoardVariables.h"
#include "host/board/BoardPlatformDrivers.h"
#include "host/board/SampleBoard.h"
#include "host/hii/HiiDatabase.h"
#include "protocol/TuningEstimate.h"
#include "resources/strings/SetupStrings.h"
#include "tools/ToolsTest.h"
#include "tools/board/BoardHooks.h"
#include "tools/wizard/TuningWizard.h"

namespace host {
// Has to be in namespace host: the comparison inside std::vector finds it by argument-dependent
// lookup, which does not search testing_support.
bool operator==(const TuningEstimateDriver::Call &A, const TuningEstimateDriver::Call &B) {
  return A.Kind == B.Kind && A.Scenario == B.Scenario && A.Cooler == B.Cooler;
}
}  // namespace host

namespace testing_support {
namespace {

// These differ from the choices the driver sees in these tests (scenarios 0 to 2, coolers 0, 1 and
// 3), so a byte that was put back cannot be mistaken for a choice left behind.
constexpr UINT8 kStoredScenario = 7;
constexpr UINT8 kStoredCooler = 9;

// Holds a "Setup" variable with known scenario and cooler bytes, both stored and cached. Variable
// access and the driver are not installed here; each test adds the ones it needs, so that the
// absence of either can be tested.
class TuningWizardTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    Package_ = host::SampleBoard::DriverPackageList();
    ASSERT_EQ(Fw().hii().NewPackageList((const EFI_HII_PACKAGE_LIST_HEADER *)Package_.data(), nullptr,
                                        &EngineHiiHandle),
              EFI_SUCCESS);
    std::vector<uint8_t> Setup(SETUP_VARIABLE_SIZE, 0);
    Setup[SETUP_TUNING_SCENARIO_BYTE] = kStoredScenario;
    Setup[SETUP_TUNING_COOLER_BYTE] = kStoredCooler;
    // Must come before UseVariables, which builds the cache from the stored variables.
    Put(u"Setup", gSetupVariableGuid, Setup);
    SetupIndex = UseVariables({StoreRecord(gSetupVariableGuid, u"Setup")});
    // The flag is an engine global, so an earlier test's restart request is cleared here.
    ResetRequiredFlag = 0;
  }
  void TearDown() override {
    // The driver was built on Fw(), so it goes before the base class takes the platform apart.
    Driver.reset();
    EngineHiiHandle = nullptr;
    ToolsTest::TearDown();
  }
  // Reads a string back from the engine's package. GetHiiString hands over a pool buffer, which is
  // freed here after the copy; a string that is not found reads "(none)".
  std::string Own(EFI_STRING_ID Id) {
    CHAR16 *Text = GetHiiString(EngineHiiHandle, Id, nullptr);
    std::string Ascii = Text != nullptr ? host::ToAscii(Text) : "(none)";
    DxeFreePool(Text);
    return Ascii;
  }
  // Picks the scenario byte, then the cooler byte. The argument must be a full "Setup" value,
  // because the indexes are not checked and Cached and Stored return an empty vector for a missing
  // one.
  std::vector<uint8_t> Bytes(const std::vector<uint8_t> &Setup) {
    return {Setup[SETUP_TUNING_SCENARIO_BYTE], Setup[SETUP_TUNING_COOLER_BYTE]};
  }

  std::vector<uint8_t> Package_;
  UINT32 SetupIndex = 0;
  std::unique_ptr<host::TuningEstimateDriver> Driver;
};

using Call = host::TuningEstimateDriver::Call;

TEST_F(TuningWizardTest, TheEstimateShowsTheDriversGainsForTheChoicesAndPutsTheBytesBack) {
  InstallBoardVariableAccess();
  Driver = std::make_unique<host::TuningEstimateDriver>(Fw());
  TuningWizardChoices = {TUNING_SCENARIO_GAMING, TUNING_COOLER_TOWER};
  EXPECT_EQ(TuningWizardEstimate(), EFI_SUCCESS);
  // One estimate asks the driver twice, first for the processor and then for the memory, both
  // times with scenario 2 and cooler 1 read from the cache. The check after it shows that the
  // cache holds 7 and 9 again.
  EXPECT_EQ(Driver->Calls, (std::vector<Call>{{TUNING_ESTIMATE_PROCESSOR, 2, 1}, {TUNING_ESTIMATE_MEMORY, 2, 1}}))
      << "the driver saw the choices in the cache";
  EXPECT_EQ(Bytes(Cached(SetupIndex)), (std::vector<uint8_t>{kStoredScenario, kStoredCooler}));
  EXPECT_EQ(Own(STR_TUNING_CPU_GAIN), "16% up\n");
  EXPECT_EQ(Own(STR_TUNING_DRAM_GAIN), "6% up\n");

  // Without choices (a first opening): scenario 0 and cooler 0.
  TuningWizardChoices = {};
  // Forgets the first estimate's calls, so that Calls[0] belongs to the second one.
  Driver->Calls.clear();
  EXPECT_EQ(TuningWizardEstimate(), EFI_SUCCESS);
  EXPECT_EQ(Driver->Calls[0], (Call{TUNING_ESTIMATE_PROCESSOR, 0, 0}));
  EXPECT_EQ(Own(STR_TUNING_CPU_GAIN), "5% up\n");
}

TEST_F(TuningWizardTest, WithoutTheDriverTheTextsKeepTheirValues) {
  InstallBoardVariableAccess();
  TuningWizardChoices = {TUNING_SCENARIO_DAILY, TUNING_COOLER_WATER};
  EXPECT_EQ(TuningWizardEstimate(), EFI_UNSUPPORTED);
  // A single space is what the string holds before any estimate has filled it.
  EXPECT_EQ(Own(STR_TUNING_CPU_GAIN), " ");
  EXPECT_EQ(Bytes(Cached(SetupIndex)), (std::vector<uint8_t>{kStoredScenario, kStoredCooler}));
}

TEST_F(TuningWizardTest, TheApplyKeepsTheChoicesSavesThemAndAsksForTheRestart) {
  InstallBoardVariableAccess();
  Driver = std::make_unique<host::TuningEstimateDriver>(Fw());
  TuningWizardChoices = {TUNING_SCENARIO_DAILY, TUNING_COOLER_NOT_SURE};
  EXPECT_EQ(TuningWizardApply(), EFI_SUCCESS);
  // The driver logs an apply as kind -1. Unlike the estimate, the apply leaves the choices in
  // place: scenario 1 and cooler 3 stay in the cache and reach the stored variable.
  EXPECT_EQ(Driver->Calls, (std::vector<Call>{{-1, 1, 3}})) << "applied with the choices in the cache";
  EXPECT_EQ(Bytes(Cached(SetupIndex)), (std::vector<uint8_t>{1, 3}));
  EXPECT_EQ(Bytes(Stored(u"Setup", gSetupVariableGuid)), (std::vector<uint8_t>{1, 3})) << "saved";
  EXPECT_EQ(ResetRequiredFlag, 1);
}

// Without the driver the user's Yes changes nothing at all: a later,
// unrelated save must not store a tuning that was never applied.
TEST_F(TuningWizardTest, WithoutTheDriverTheApplyChangesNothing) {
  InstallBoardVariableAccess();
  TuningWizardChoices = {TUNING_SCENARIO_GAMING, TUNING_COOLER_WATER};
  EXPECT_EQ(TuningWizardApply(), EFI_UNSUPPORTED);
  EXPECT_EQ(Bytes(Cached(SetupIndex)), (std::vector<uint8_t>{kStoredScenario, kStoredCooler}));
  EXPECT_EQ(Bytes(Stored(u"Setup", gSetupVariableGuid)), (std::vector<uint8_t>{kStoredScenario, kStoredCooler}));
  // No restart is asked for either, as nothing was applied.
  EXPECT_EQ(ResetRequiredFlag, 0);
}

// The driver is present here, so the failure comes from the missing variable access alone. It
// answers EFI_NOT_FOUND, while a missing driver answers EFI_UNSUPPORTED, and the driver is not
// called.
TEST_F(TuningWizardTest, WithoutTheVariableAccessNothingIsAsked) {
  Driver = std::make_unique<host::TuningEstimateDriver>(Fw());
  EXPECT_EQ(TuningWizardEstimate(), EFI_NOT_FOUND);
  EXPECT_EQ(TuningWizardApply(), EFI_NOT_FOUND);
  EXPECT_TRUE(Driver->Calls.empty());
  EXPECT_EQ(ResetRequiredFlag, 0);
}

// The formatted texts the wizards put into their own strings are cut at
// 1,023 characters.
TEST_F(TuningWizardTest, AFormattedOwnStringIsCutAtItsBuffer) {
  // 1,500 characters and the "!" exceed the buffer, so the result is 1,023 x's and the "!" is
  // lost; the last place is kept for the terminator.
  std::u16string Long(1500, u'x');
  EXPECT_EQ(SetHiiStringFormatted(EngineHiiHandle, STR_TUNING_CPU_GAIN, u"%s!", Long.c_str()), EFI_SUCCESS);
  EXPECT_EQ(Own(STR_TUNING_CPU_GAIN), std::string(FORMATTED_STRING_CHARS - 1, 'x'));
  // A shorter text then replaces the long one completely, with no x's left behind it.
  EXPECT_EQ(SetHiiStringFormatted(EngineHiiHandle, STR_TUNING_CPU_GAIN, u"%d%% up", 12), EFI_SUCCESS);
  EXPECT_EQ(Own(STR_TUNING_CPU_GAIN), "12% up");
}

}  // namespace
}  // namespace testing_support
