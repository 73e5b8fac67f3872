// A change saved through the engine on the sample board survives a reboot:
// the reset writes NVRAM to its file, the next boot reads it back into the
// cache of the board's setup data.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "browser/records/Tables.h"
#include "engine/core/EngineState.h"
#include "engine/core/Entry.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "host/board/SampleBoard.h"
#include "host/board/SampleForms.h"
#include "uefi/UefiSpec.h"
#include "vars/VarsTest.h"

namespace testing_support {
namespace {

class RebootTest : public VarsTest {
 protected:
  static std::string NvramFile() { return ::testing::TempDir() + "vars-reboot-nvram.bin"; }
  host::FirmwareOptions PlatformOptions() override {
    host::FirmwareOptions Options;
    Options.NvramFile = NvramFile();
    return Options;
  }
  void SetUp() override {
    std::remove(NvramFile().c_str());
    VarsTest::SetUp();
  }
  void TearDown() override {
    VarsTest::TearDown();
    std::remove(NvramFile().c_str());
  }
  static UINT32 VariableNamed(const std::u16string &Name) {
    for (UINTN Index = 0; Index < TableVariableCount(); Index++) {
      if (std::u16string(TableVariable(Index)->Name) == Name) {
        return (UINT32)Index;
      }
    }
    ADD_FAILURE() << "no variable " << host::ToAscii(Name);
    return 0;
  }
};

TEST_F(RebootTest, ASavedChangeIsReadBackFromThePersistedNvram) {
  host::SampleBoardOptions Options;
  Options.GuiResources = false;
  auto Board = std::make_unique<host::SampleBoard>(Fw(), _ModuleEntryPoint, Options);
  ASSERT_EQ(Board->StartDriver(), EFI_SUCCESS);
  MarkResident();

  // The session: the board's main formset on top of the setup data.
  const host::SampleFormset *Main = Board->Forms()->Find("main");
  ASSERT_NE(Main, nullptr);
  ParsePublished(Main->HiiHandle, Main->FormPackage);
  PostState = POST_STATE_SETUP;
  ASSERT_EQ(PrepareSetupTables(), EFI_SUCCESS);
  UINT32 Efi = VariableNamed(u"SampleEfi");
  EXPECT_EQ(Cached(Efi), (std::vector<uint8_t>{7, 0, 0, 0})) << "the board's standard default";
  const UINT32 Value = 0x2468ACE0;
  const UINT16 Timeout = 3;
  ASSERT_EQ(SetVariableValue(Efi, 0, sizeof(Value), &Value), EFI_SUCCESS);
  ASSERT_EQ(SetVariableValue(VARIABLE_INDEX_TIMEOUT, 0, sizeof(Timeout), &Timeout), EFI_SUCCESS);
  ASSERT_EQ(SaveAllVariables(), EFI_SUCCESS);

  // The reset after the save writes NVRAM to its file; then the power goes.
  host::ScenarioResult Reset =
      Fw().RunScenario([] { gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr); });
  ASSERT_TRUE(Reset.Reset);
  ReleaseSession();
  Board.reset();
  RestartPlatform();
  gST = St();
  gBS = Bs();
  gRT = Rt();

  ASSERT_TRUE(Has(u"Timeout", gEfiGlobalVariableGuid)) << "the NVRAM file came back";
  // The next boot: the setup data's variables read from the NVRAM kept.
  std::vector<uint8_t> Blob = host::SampleSetupDataBlob();
  SetupDataBlob = Blob.data();
  ASSERT_NE(ParseSetupDataBlob(), nullptr);
  ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  std::vector<uint8_t> Expected(4);
  std::memcpy(Expected.data(), &Value, 4);
  EXPECT_EQ(Cached(VariableNamed(u"SampleEfi")), Expected);
  EXPECT_EQ(Cached(VARIABLE_INDEX_TIMEOUT), U16List({3}));
  ReleaseSetupDataBlob();
}

}  // namespace
}  // namespace testing_support
