// Fixture of the K-Fan tests: the board's two fan controllers, the fan
// variables in NVRAM and the engine's cache, and BoardVariableAccessProtocol
// installed and kept as the setup entry keeps it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "frontend/setup/SetupEntry.h"
#include "guid/BoardVariables.h"
#include "host/board/FanControllers.h"
#include "engine/vars/VariableCache.h"
#include "tools/ToolsTest.h"
#include "tools/board/BoardHooks.h"
#include "tools/kfan/KFan.h"

namespace testing_support {

class KFanTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    Main = std::make_unique<host::MainFanController>(Fw());
    Ext = std::make_unique<host::ExtFanController>(Fw());
  }
  void TearDown() override {
    Ext.reset();
    Main.reset();
    BoardDataAccess = nullptr;
    ToolsTest::TearDown();
  }
  // KFan and KFanConfig in NVRAM and the cache, the access protocol found;
  // no settings loaded yet.
  void UseFanVariables(const std::vector<uint8_t> &KFan = host::SampleKFan(),
                       const std::vector<uint8_t> &Config = host::SampleKFanConfig()) {
    Put(u"KFan", gSetupVariableGuid, KFan);
    Put(u"KFanConfig", gSetupVariableGuid, Config);
    KFanIndex = UseVariables({StoreRecord(gSetupVariableGuid, u"KFan"), StoreRecord(gSetupVariableGuid, u"KFanConfig")});
    InstallBoardVariableAccess();
    ASSERT_EQ(Bs()->LocateProtocol(&gBoardVariableAccessProtocolGuid, nullptr, (VOID **)&BoardDataAccess),
              EFI_SUCCESS);
  }
  // The cached KFan block of a fan (blocks follow the fan ids, 29 last).
  UINT8 *Block(UINT32 FanId) {
    static const std::map<UINT32, int> Blocks = {{14, 0}, {15, 1}, {16, 2}, {17, 3}, {18, 4},
                                                 {20, 5}, {21, 6}, {22, 7}, {29, 8}};
    return gVariableCache[KFanIndex].Buffer + 24 * Blocks.at(FanId);
  }
  void SetCalibration(const std::vector<uint8_t> &Percent) { Put(u"FanCalibrateData", gFanCalibrateDataGuid, Percent); }
  void SetFeatures(const std::vector<uint8_t> &Bytes) { Put(u"SetupHWMFeatures", gSetupVariableGuid, Bytes); }
  FAN_CURVE_RECORD &Live(UINT32 FanId) { return FanCurveTable[FanId - 14]; }

  std::unique_ptr<host::MainFanController> Main;
  std::unique_ptr<host::ExtFanController> Ext;
  UINT32 KFanIndex = 0;
};

inline std::vector<INT32> Temperatures(const FAN_CURVE &Curve) {
  return std::vector<INT32>(Curve.X, Curve.X + 5);
}
inline std::vector<INT32> Duties(const FAN_CURVE &Curve) { return std::vector<INT32>(Curve.Y, Curve.Y + 5); }

}  // namespace testing_support
