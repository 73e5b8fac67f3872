// Fixture of the board information tests: the board's simulated
// information drivers, the Setup, KFan and overclocking stores in NVRAM and
// the engine's cache, and BoardVariableAccessProtocol installed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/board/BoardInfo.h"
#include "frontend/setup/SetupEntry.h"
#include "guid/BoardVariables.h"
#include "host/board/BoardInfoDrivers.h"
#include "host/board/FanControllers.h"
#include "tools/ToolsTest.h"
#include "tools/board/BoardHooks.h"
#include "tools/kfan/KFan.h"

namespace testing_support {

class BoardInfoTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    MakeBoard(host::BoardInfoOptions());
  }
  void TearDown() override {
    Board.reset();
    BoardDataAccess = nullptr;
    ToolsTest::TearDown();
  }
  void MakeBoard(const host::BoardInfoOptions &Options) {
    Board.reset();
    Board = std::make_unique<host::BoardInfoDrivers>(Fw(), Options);
  }
  // Setup (674 bytes), KFan and the overclocking store in NVRAM and the
  // cache; the access protocol installed but not yet found.
  void UseBoardVariables(const std::vector<uint8_t> &KFan = host::SampleKFan()) {
    Put(u"Setup", gSetupVariableGuid, std::vector<uint8_t>(SETUP_VARIABLE_SIZE, 0));
    Put(u"KFan", gSetupVariableGuid, KFan);
    Put(OCMR_SETTINGS_VARIABLE_NAME, gOcmrSettingsVariableGuid, std::vector<uint8_t>(OCMR_SETTINGS_SIZE, 0));
    SetupIndex = UseVariables({StoreRecord(gSetupVariableGuid, u"Setup"), StoreRecord(gSetupVariableGuid, u"KFan"),
                               StoreRecord(gOcmrSettingsVariableGuid, OCMR_SETTINGS_VARIABLE_NAME)});
    InstallBoardVariableAccess();
  }
  UINT8 *SetupBytes() { return gVariableCache[SetupIndex].Buffer; }
  UINT8 *KFanBytes() { return gVariableCache[SetupIndex + 1].Buffer; }
  UINT8 *OcBytes() { return gVariableCache[SetupIndex + 2].Buffer; }

  // A status text (empty when none was made) and its raw reading.
  std::u16string Status(UINTN Item, UINT64 *Raw = nullptr) {
    CHAR16 *Text = nullptr;
    GetBoardStatusText(Item, &Text, Raw);
    return Take(Text);
  }
  static std::u16string Take(CHAR16 *Text) {
    std::u16string Result = Text != nullptr ? std::u16string((const char16_t *)Text) : std::u16string();
    DxeFreePool(Text);
    return Result;
  }

  std::unique_ptr<host::BoardInfoDrivers> Board;
  UINT32 SetupIndex = 0;
};

// The colour escapes as the texts begin with them.
inline const std::u16string kNormal = u"\x1b[;37;m";
inline const std::u16string kValue = u"\x1b[;45;m";
inline const std::u16string kWarn = u"\x1b[;42;m";

}  // namespace testing_support
