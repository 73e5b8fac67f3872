// The JX Mode dashboard in a session on the sample board: its panels filled
// from the simulated board, the refresh of a fan and a reading each second,
// the tuning-mode arrows and the way back to Advanced Mode.
#include <filesystem>
#include <string>

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "frontend/FrontEndTest.h"
#include "frontend/dashboard/Dashboard.h"
#include "frontend/dashboard/DashboardModel.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"

namespace frontend_tests {
namespace {

std::u16string OwnText(UINT16 DashboardId) {
  CHAR16 *Text = GetHiiString(EngineHiiHandle, (EFI_STRING_ID)(1000 + DashboardId), nullptr);
  std::u16string Result = Text != nullptr ? std::u16string((const char16_t *)Text) : std::u16string();
  DxeFreePool(Text);
  return Result;
}

class DashboardTest : public FrontEndTest {};

TEST_F(DashboardTest, ThePanelsShowTheBoardAndTheReadingsMoveEverySecond) {
  std::u16string Firmware, Speed, FanBefore, FanAfter, Voltage;
  bool Shown = false, Back = false;
  UINT8 ModeShown = 0xFF;
  uint64_t Start = 0;
  ASSERT_EQ(RunSession([&](int Turn) {
              if (Turn == 1) {
                EnterDashboard();
                Shown = ShownPage == Dashboard && Dashboard != nullptr;
                Firmware = OwnText(306);
                Speed = OwnText(309);
                FanBefore = OwnText(367);
                Start = Fw().clock().Now();
                return false;
              }
              if (Fw().clock().Now() - Start < 3 * kSecond && Turn < 200000) {
                return false;
              }
              std::filesystem::path Out = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "out";
              std::filesystem::create_directories(Out);
              Display().SavePng((Out / "dashboard.png").string());
              FanAfter = OwnText(367);
              Voltage = OwnText(316);
              ModeShown = ShownTuningMode;
              LeaveDashboard();
              Back = ShownPage == AdvancedModeRoot;
              return true;
            }),
            EFI_SUCCESS);
  EXPECT_TRUE(Shown);
  EXPECT_EQ(Firmware, u"ZEB KESTRA EXTREME BIOS Ver. 2401");
  EXPECT_EQ(Speed.substr(0, 7), u"Speed: ");
  EXPECT_EQ(FanBefore, u"N/A");
  EXPECT_NE(FanAfter, u"N/A") << "the CPU fan was read";
  EXPECT_NE(Voltage, u"N/A");
  EXPECT_LT(ModeShown, 4);
  EXPECT_TRUE(Back);
}

}  // namespace
}  // namespace frontend_tests
