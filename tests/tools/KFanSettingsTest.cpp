// K-Fan's data: the conversions, loading the records from the variables,
// applying a channel's choice to the cached KFan bytes and switching a
// header mode.
#include <gtest/gtest.h>

#include <cstring>

#include "host/bs/ProtocolDatabase.h"
#include "host/rt/Variables.h"
#include "protocol/FanCurveTable.h"
#include "tools/KFanFixture.h"

namespace testing_support {
namespace {

const std::vector<uint8_t> kCalibration = {30, 40, 50, 60, 99, 25, 35, 45};

TEST(KFanConversionsTest, PercentAndDutyRoundHalfUp) {
  const struct {
    UINT32 Percent, Duty;
  } Duties[] = {{0, 0}, {20, 51}, {40, 102}, {60, 153}, {70, 179}, {100, 255}, {150, 255}};
  for (const auto &Case : Duties) {
    EXPECT_EQ(DutyFromPercent(Case.Percent), Case.Duty) << Case.Percent << " %";
  }
  const struct {
    UINT32 Duty, Percent;
  } Percents[] = {{0, 0}, {1, 0}, {2, 1}, {51, 20}, {153, 60}, {178, 70}, {255, 100}, {400, 100}};
  for (const auto &Case : Percents) {
    EXPECT_EQ(PercentFromDuty(Case.Duty), Case.Percent) << "duty " << Case.Duty;
  }
}

TEST(KFanConversionsTest, ClampKeepsThePointsApartWithinTheRange) {
  const struct {
    std::vector<INT32> In;
    UINT8 Highest, Lowest;
    std::vector<INT32> Out;
  } Cases[] = {
      {{0, 12, 14, 90, 95}, 75, 10, {10, 10, 15, 75, 75}},
      {{0, 55, 60, 60, 100}, 75, 20, {20, 50, 55, 60, 75}},
      {{0, 30, 50, 75, 75}, 75, 10, {10, 30, 50, 75, 75}},  // t3 may equal t4
      {{0, 0, 0, 0, 0}, 75, 70, {70, 65, 70, 75, 75}},      // lowest near highest: t1 falls below t0
      {{0, 1, 2, 3, 4}, 95, 0, {0, 0, 5, 10, 15}},
  };
  for (const auto &Case : Cases) {
    std::vector<INT32> T = Case.In;
    FanCurveClampTemperatures(T.data(), Case.Highest, Case.Lowest);
    EXPECT_EQ(T, Case.Out) << "lowest " << (int)Case.Lowest;
  }
}

TEST(KFanConversionsTest, ChartPositionsSettleAfterOneRoundTrip) {
  FAN_CURVE Curve = {{0, 25, 55, 70, 100}, {0, 51, 178, 230, 255}};
  FanCurveScale(&Curve, KFAN_PLOT_WIDTH, KFAN_PLOT_HEIGHT);
  EXPECT_EQ(Temperatures(Curve), (std::vector<INT32>{0, 124, 272, 347, 495}));
  EXPECT_EQ(Duties(Curve), (std::vector<INT32>{246, 197, 74, 25, 0}));
  FanCurveUnscale(&Curve);
  EXPECT_EQ(Temperatures(Curve), (std::vector<INT32>{0, 25, 55, 70, 100}));
  EXPECT_EQ(Duties(Curve), (std::vector<INT32>{0, 51, 179, 230, 255})) << "178 comes back as 179";
  FAN_CURVE Again = Curve;
  FanCurveScale(&Again, KFAN_PLOT_WIDTH, KFAN_PLOT_HEIGHT);
  FanCurveUnscale(&Again);
  EXPECT_EQ(Duties(Again), Duties(Curve)) << "and stays";

  FAN_CURVE Outside = {{600, 0, 0, 0, 0}, {300, 246, 0, 0, 0}};
  FanCurveUnscale(&Outside);
  EXPECT_EQ(Outside.Y[0], 0u) << "below the plot counts as its edge";
  EXPECT_EQ(Outside.X[0], 121u);

  FAN_CURVE_RECORD Record = {};
  Record.FullSpeed = {{0, 100, 100, 100, 100}, {255, 255, 255, 255, 255}};
  Record.Manual = {{10, 20, 30, 40, 50}, {0, 0, 0, 0, 0}};
  FanRecordScale(&Record);
  EXPECT_EQ(Temperatures(Record.FullSpeed), (std::vector<INT32>{0, 495, 495, 495, 495}));
  EXPECT_EQ(Duties(Record.FullSpeed), (std::vector<INT32>(5, 0)));
  EXPECT_EQ(Record.Manual.X[4], 248u);
  EXPECT_EQ(Record.Standard.Y[0], 246u) << "every curve is scaled, a zero one too";
}

TEST_F(KFanTest, TheHeaderModeProfileAndMinimumDutyFollowTheVariables) {
  UseFanVariables();
  Block(15)[1] = KFAN_PROFILE_TURBO;
  const struct {
    UINT8 ControlMode;
    bool Features;  // readable, with CHA1's byte 1
    bool Calibrated;
    UINT32 ModeFlag, Profile, MinimumDuty;
  } Cases[] = {
      {0, true, true, FAN_RECORD_MODE_2, 4, 102},  {0, false, true, FAN_RECORD_MODE_3, 4, 102},
      {1, true, false, FAN_RECORD_MODE_2, 2, 153}, {1, false, false, FAN_RECORD_MODE_3, 2, 51},
      {2, false, true, FAN_RECORD_MODE_2, 2, 102}, {2, true, false, FAN_RECORD_MODE_2, 2, 153},
      {3, true, true, FAN_RECORD_MODE_3, 2, 102},  {3, true, false, FAN_RECORD_MODE_3, 2, 51},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(testing::Message() << "mode " << (int)Case.ControlMode << (Case.Features ? " features" : "")
                                    << (Case.Calibrated ? " calibrated" : ""));
    Block(15)[0] = Case.ControlMode;
    Case.Features ? SetFeatures({0, 0, 1, 0, 0, 0, 0}) : Fw().variables().Remove(u"SetupHWMFeatures", gSetupVariableGuid);
    Case.Calibrated ? SetCalibration(kCalibration) : Fw().variables().Remove(u"FanCalibrateData", gFanCalibrateDataGuid);
    ASSERT_EQ(KFanLoadSettings(), EFI_SUCCESS);
    EXPECT_EQ(Live(15).FanId, 15u);
    EXPECT_EQ(Live(15).ModeFlag, Case.ModeFlag);
    EXPECT_EQ(Live(15).Profile, Case.Profile);
    EXPECT_EQ(Live(15).MinimumDuty, Case.MinimumDuty);
    EXPECT_EQ(Live(15).Manual.Y[0], Case.MinimumDuty) << "the first manual duty is the minimum";
  }
}

TEST_F(KFanTest, OnlyTheRecordOfTheDecidedModeTakesTheMinimumDuty) {
  UseFanVariables();
  Block(14)[0] = 2;
  SetCalibration(kCalibration);
  ASSERT_EQ(KFanLoadSettings(), EFI_SUCCESS);
  EXPECT_EQ(FanCurveTemplates[1].MinimumDuty, 77u) << "CPU FAN mode 2: 30 %";
  Block(14)[0] = 3;
  Fw().variables().Remove(u"FanCalibrateData", gFanCalibrateDataGuid);
  ASSERT_EQ(KFanLoadSettings(), EFI_SUCCESS);
  EXPECT_EQ(FanCurveTemplates[0].MinimumDuty, 51u) << "mode 3 without calibration";
  EXPECT_EQ(FanCurveTemplates[1].MinimumDuty, 77u) << "the mode-2 record kept its value across loads";
  EXPECT_EQ(FanCurveTemplates[9].MinimumDuty, 153u) << "W_PUMP+ is never calibrated";
}

TEST_F(KFanTest, LoadingBuildsPresetsManualCurvesAndFanOff) {
  UseFanVariables();
  UINT8 *K = Block(16);
  K[0] = 2;
  K[21] = 1;
  K[10] = 80;  // mode-2 t3 beyond 75: clamped
  K[14] = 55;
  K[18] = 12;
  K[20] = 50;
  Block(14)[21] = 1;
  ASSERT_EQ(KFanLoadSettings(), EFI_SUCCESS);
  const FAN_CURVE_RECORD &R = Live(16);
  EXPECT_EQ(R.ModeFlag, (UINT32)FAN_RECORD_MODE_2);
  EXPECT_EQ(R.FanOff, 1);
  EXPECT_EQ(R.FanOffOffered, 1);
  EXPECT_EQ(Temperatures(R.Standard), (std::vector<INT32>{20, 50, 65, 70, 75}));
  EXPECT_EQ(Duties(R.Standard), (std::vector<INT32>{100, 150, 210, 245, 255}));
  EXPECT_EQ(Temperatures(R.Turbo), (std::vector<INT32>{20, 45, 60, 65, 75}));
  EXPECT_EQ(Temperatures(R.Silent), (std::vector<INT32>{20, 55, 70, 75, 75}));
  EXPECT_EQ(Duties(R.Silent), Duties(R.Standard));
  EXPECT_EQ(Temperatures(R.FullSpeed), (std::vector<INT32>{0, 100, 100, 100, 100}));
  EXPECT_EQ(Temperatures(R.Manual), (std::vector<INT32>{10, 12, 55, 75, 75}));
  EXPECT_EQ(Duties(R.Manual), (std::vector<INT32>{153, 128, 153, 255, 255}));
  EXPECT_EQ(FanCurveTemplates[4].FanOff, 0) << "no fan-off in the mode-3 record";
  EXPECT_EQ(FanCurveTemplates[1].FanOff, 0) << "never for the CPU FAN";
  EXPECT_EQ(FanCurveTemplates[1].FanOffOffered, 0);
}

TEST_F(KFanTest, CovFanHasOneModeAndTheExtensionHeadersComeFromTheController) {
  UseFanVariables();
  Block(29)[9] = 90;  // mode-3 t3: within 95 for this fan
  Block(29)[10] = 90;
  Block(21)[0] = 2;
  Block(22)[0] = 3;
  Ext->SetRegister(-1, 0x80, 0x10 | 0x20);  // 20 in mode 3, 21 would be too, 22 not
  ASSERT_EQ(KFanLoadSettings(), EFI_SUCCESS);
  EXPECT_EQ(Live(29).ModeFlag, (UINT32)FAN_RECORD_MODE_FIXED);
  EXPECT_EQ(FanCurveTemplates[16].ModeFlag, (UINT32)FAN_RECORD_MODE_FIXED);
  EXPECT_EQ(Live(29).MinimumDuty, 0u) << "the mode-2 record";
  EXPECT_EQ(Temperatures(Live(29).Manual), (std::vector<INT32>{20, 40, 60, 90, 95}));

  EXPECT_EQ(Live(20).ModeFlag, (UINT32)FAN_RECORD_MODE_3) << "header bit set";
  EXPECT_EQ(Live(21).ModeFlag, (UINT32)FAN_RECORD_MODE_2) << "KFan says mode 2";
  EXPECT_EQ(Live(22).ModeFlag, (UINT32)FAN_RECORD_MODE_3) << "KFan says mode 3";
  EXPECT_EQ(Temperatures(Live(20).Standard), (std::vector<INT32>{10, 55, 60, 60, 100})) << "built-in presets";
  EXPECT_EQ(Temperatures(Live(20).Manual), (std::vector<INT32>{0, 40, 60, 70, 75})) << "t0 clamped to 0";
  EXPECT_EQ(Live(20).MinimumDuty, 51u) << "no calibration: the record's own";
  for (const FAN_CURVE_RECORD &Empty : {Live(19), Live(23), Live(28)}) {
    EXPECT_EQ(Empty.FanId, 0u) << "entries without a fan stay zero";
  }

  Block(20)[0] = 1;
  Ext->SetRegister(-1, 0x80, 0x00);
  SetCalibration(kCalibration);
  ASSERT_EQ(KFanLoadSettings(), EFI_SUCCESS);
  EXPECT_EQ(Live(20).ModeFlag, (UINT32)FAN_RECORD_MODE_2) << "header bit clear";
  EXPECT_EQ(FanCurveTemplates[10].MinimumDuty, 64u) << "calibration byte 5 goes to the mode-3 record (K[0] is not 2)";
  EXPECT_EQ(FanCurveTemplates[11].MinimumDuty, 153u);
}

TEST_F(KFanTest, TheTableIsPublishedOnceAndListenersHearEveryLoad) {
  UseFanVariables();
  int *Heard = CountSignals(gFanCurveTableProtocolGuid);
  for (int Load = 0; Load < 3; Load++) {
    ASSERT_EQ(KFanLoadSettings(), EFI_SUCCESS);
  }
  EXPECT_EQ(Fw().protocols().CountOf(gFanCurveTableProtocolGuid), 1u);
  EXPECT_EQ(*Heard, 3);
  FAN_CURVE_RECORD *Table = nullptr;
  ASSERT_EQ(Bs()->LocateProtocol(&gFanCurveTableProtocolGuid, nullptr, (VOID **)&Table), EFI_SUCCESS);
  EXPECT_EQ(Table, FanCurveTable) << "the interface is the live table";
}

TEST_F(KFanTest, MissingOrShortStoresLoadNothing) {
  EXPECT_EQ(KFanLoadSettings(), EFI_NOT_FOUND) << "no protocol kept";
  const struct {
    const char *Name;
    std::vector<uint8_t> KFan, Config;
    EFI_STATUS Status;
    bool ApplyRefused;  // applying needs KFan only
  } Cases[] = {
      {"short KFan", std::vector<uint8_t>(100, 1), host::SampleKFanConfig(), EFI_BAD_BUFFER_SIZE, true},
      {"KFan one byte short", std::vector<uint8_t>(215, 1), host::SampleKFanConfig(), EFI_BAD_BUFFER_SIZE, true},
      {"short KFanConfig", host::SampleKFan(), std::vector<uint8_t>(181, 1), EFI_BAD_BUFFER_SIZE, false},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    UseFanVariables(Case.KFan, Case.Config);
    std::vector<uint8_t> Before = Cached(KFanIndex);
    EXPECT_EQ(KFanLoadSettings(), Case.Status);
    EXPECT_EQ(Live(14).FanId, 0u) << "nothing loaded";
    if (Case.ApplyRefused) {
      KFanApplyChannel(14, KFAN_PROFILE_STANDARD, nullptr, FAN_RECORD_MODE_3, 0);
      EXPECT_EQ(Cached(KFanIndex), Before) << "nothing applied";
      EXPECT_TRUE(Main->Writes().empty());
    }
  }
  // KFan not in the cache at all.
  Put(u"KFanConfig", gSetupVariableGuid, host::SampleKFanConfig());
  UseVariables({StoreRecord(gSetupVariableGuid, u"KFanConfig")});
  EXPECT_EQ(KFanLoadSettings(), EFI_NOT_FOUND);
}

TEST_F(KFanTest, TheSetupEntryPreparationKeepsTheProtocolAndLoads) {
  UseFanVariables();
  BoardDataAccess = nullptr;
  PrepareBoardData();
  EXPECT_NE(BoardDataAccess, nullptr);
  EXPECT_EQ(Live(14).FanId, 14u);
}

TEST_F(KFanTest, ShortOrLongSideVariablesCountAsAbsent) {
  UseFanVariables();
  Block(15)[0] = 1;
  SetCalibration({90, 90, 90, 90, 90});  // short
  SetFeatures({1, 1, 1, 1, 1, 1, 1, 1});  // long
  ASSERT_EQ(KFanLoadSettings(), EFI_SUCCESS);
  EXPECT_EQ(Live(15).ModeFlag, (UINT32)FAN_RECORD_MODE_3);
  EXPECT_EQ(Live(15).MinimumDuty, 51u);
}

// ---- Applying -------------------------------------------------------------------------

class KFanApplyTest : public KFanTest {
 protected:
  void SetUp() override {
    KFanTest::SetUp();
    UseFanVariables();
    ASSERT_EQ(KFanLoadSettings(), EFI_SUCCESS);
    Main->ClearLog();
    Ext->ClearLog();
  }
};

TEST_F(KFanApplyTest, ManualPointsAreStoredInTheirModesBytes) {
  // Minimum duty 51 (mode 3, no calibration) on CHA1 and 153 on CHA1 in mode 2 after a switch.
  const struct {
    const char *Name;
    UINT32 FanId, Flag;
    FAN_CURVE Points;
    UINT8 FanOff;
    std::map<int, UINT8> Bytes;  // KFan block offset -> value
  } Cases[] = {
      {"t3 capped at 75", 15, 0, {{10, 30, 50, 80, 75}, {51, 102, 153, 204, 255}}, 0,
       {{0, 3}, {1, 3}, {17, 30}, {13, 50}, {9, 75}, {19, 40}, {15, 60}, {11, 80}}},
      {"mode 2 uses the odd bytes", 15, 1, {{10, 30, 50, 70, 75}, {153, 204, 230, 255, 255}}, 1,
       {{0, 2}, {18, 30}, {14, 50}, {10, 70}, {20, 80}, {16, 90}, {12, 100}, {21, 1}}},
      {"d1 below the floor stores the floor", 15, 0, {{10, 30, 50, 70, 75}, {51, 20, 153, 204, 255}}, 0,
       {{19, 20}, {15, 60}}},
      {"d3 below the floor stores full speed", 15, 0, {{10, 30, 50, 70, 75}, {51, 51, 51, 40, 255}}, 0,
       {{11, 100}}},
      {"COV FAN keeps 80", 29, 2, {{20, 30, 50, 80, 95}, {0, 51, 102, 153, 255}}, 0, {{0, 2}, {10, 80}, {12, 60}}},
      {"COV FAN caps at 95", 29, 2, {{20, 30, 50, 100, 95}, {0, 51, 102, 153, 255}}, 0, {{10, 95}}},
      {"no fan-off for the CPU FAN", 14, 1, {{10, 30, 50, 70, 75}, {153, 160, 200, 255, 255}}, 1, {{21, 0}}},
      {"fan-off only in mode 2", 16, 0, {{10, 30, 50, 70, 75}, {51, 102, 153, 204, 255}}, 1, {{21, 0}}},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Block(Case.FanId)[21] = 0;
    KFanApplyChannel(Case.FanId, KFAN_PROFILE_MANUAL, &Case.Points, Case.Flag, Case.FanOff);
    for (const auto &Byte : Case.Bytes) {
      EXPECT_EQ(Block(Case.FanId)[Byte.first], Byte.second) << "byte " << Byte.first;
    }
    EXPECT_EQ(Live(Case.FanId).Profile, (UINT32)KFAN_PROFILE_MANUAL);
    EXPECT_EQ(Duties(Live(Case.FanId).Manual), Duties(Case.Points)) << "the live record takes the points";
  }
  EXPECT_EQ(FanCurveTemplates[17].ModeFlag, (UINT32)FAN_RECORD_MODE_2) << "COV FAN's fixed flag applies as mode 2";
}

TEST_F(KFanApplyTest, PresetsAndFullSpeedTouchOnlyTheirBytes) {
  UINT8 *K = Block(17);
  std::vector<uint8_t> Before(K, K + 24);
  KFanApplyChannel(17, KFAN_PROFILE_SILENT, nullptr, FAN_RECORD_MODE_3, 1);
  EXPECT_EQ(K[0], 3);
  EXPECT_EQ(K[1], KFAN_PROFILE_SILENT);
  KFanApplyChannel(17, KFAN_PROFILE_FULL_SPEED, nullptr, FAN_RECORD_MODE_2, 0);
  EXPECT_EQ(K[0], 0) << "Full Speed is the control mode off";
  EXPECT_EQ(K[1], KFAN_PROFILE_SILENT) << "the profile byte keeps the last profile";
  std::vector<uint8_t> After(K, K + 24);
  for (int Byte = 2; Byte < 24; Byte++) {
    EXPECT_EQ(After[Byte], Before[Byte]) << "byte " << Byte;
  }
  ASSERT_EQ(KFanLoadSettings(), EFI_SUCCESS);
  EXPECT_EQ(Live(17).Profile, (UINT32)KFAN_PROFILE_FULL_SPEED) << "reopening shows Full Speed";
}

TEST_F(KFanApplyTest, UnknownFansAndManualWithoutPointsChangeNothing) {
  std::vector<uint8_t> Before = Cached(KFanIndex);
  FAN_CURVE_RECORD Table[16];
  std::copy(FanCurveTable, FanCurveTable + 16, Table);
  KFanApplyChannel(19, KFAN_PROFILE_STANDARD, nullptr, 0, 0);
  KFanApplyChannel(30, KFAN_PROFILE_TURBO, nullptr, 0, 0);
  KFanApplyChannel(15, KFAN_PROFILE_MANUAL, nullptr, 0, 0);
  KFanSwitchHeaderMode(13, TRUE);
  EXPECT_EQ(Cached(KFanIndex), Before);
  EXPECT_EQ(memcmp(Table, FanCurveTable, sizeof(Table)), 0);
  EXPECT_TRUE(Main->Log().empty());
  EXPECT_TRUE(Ext->Log().empty());
}

TEST_F(KFanApplyTest, AppliedChoicesSurviveTheNextLoad) {
  FAN_CURVE Points = {{10, 35, 55, 70, 75}, {51, 102, 153, 204, 255}};
  KFanApplyChannel(15, KFAN_PROFILE_MANUAL, &Points, FAN_RECORD_MODE_3, 0);
  ASSERT_EQ(KFanLoadSettings(), EFI_SUCCESS);
  EXPECT_EQ(Live(15).Profile, (UINT32)KFAN_PROFILE_MANUAL);
  EXPECT_EQ(Live(15).ModeFlag, (UINT32)FAN_RECORD_MODE_3);
  EXPECT_EQ(Temperatures(Live(15).Manual), (std::vector<INT32>{10, 35, 55, 70, 75}));
  EXPECT_EQ(Duties(Live(15).Manual), (std::vector<INT32>{51, 102, 153, 204, 255}));
}

TEST_F(KFanApplyTest, SwitchingTheHeaderModeSwapsTheLiveRecordAndSetsTheLines) {
  Main->SetHeaderLine(0, 0x100);
  Main->SetHeaderLine(1, 0x100 | (1u << 3));
  KFanSwitchHeaderMode(15, TRUE);
  EXPECT_EQ(Main->HeaderLine(0), 0x100u | (1u << 3));
  EXPECT_EQ(Main->HeaderLine(1), 0x100u) << "mode 2 clears the second line";
  EXPECT_EQ(Live(15).ModeFlag, (UINT32)FAN_RECORD_MODE_2);
  EXPECT_EQ(memcmp(&Live(15), &FanCurveTemplates[3], sizeof(FAN_CURVE_RECORD)), 0);
  EXPECT_EQ(Block(15)[0], 1) << "KFan changes with the next apply";
  KFanSwitchHeaderMode(18, FALSE);
  EXPECT_EQ(Main->HeaderLine(1) & (1u << 2), 1u << 2) << "W_PUMP+ is bit 2";

  Ext->SetRegister(-1, 0x80, 0x70);
  KFanSwitchHeaderMode(22, TRUE);
  EXPECT_EQ(Ext->Register(-1, 0x80), 0x30);
  EXPECT_EQ(Live(22).ModeFlag, (UINT32)FAN_RECORD_MODE_2);

  uint32_t Lines[2] = {Main->HeaderLine(0), Main->HeaderLine(1)};
  KFanSwitchHeaderMode(29, FALSE);
  EXPECT_EQ(Main->HeaderLine(0), Lines[0]) << "COV FAN has no line";
  EXPECT_EQ(Main->HeaderLine(1), Lines[1]);
  EXPECT_EQ(Live(29).FanId, 29u);
}

TEST_F(KFanApplyTest, TheControllerRunsTheAppliedCurve) {
  // CHA1 in mode 3 with the preset 20/60 -> 45/128 -> 60/255.
  KFanApplyChannel(15, KFAN_PROFILE_STANDARD, nullptr, FAN_RECORD_MODE_3, 0);
  EXPECT_EQ(Main->DutyAt(2, 10), 60u);
  EXPECT_NEAR(Main->DutyAt(2, 45), 128, 4);
  EXPECT_EQ(Main->DutyAt(2, 60), 255u);
  KFanApplyChannel(15, KFAN_PROFILE_FULL_SPEED, nullptr, FAN_RECORD_MODE_3, 0);
  EXPECT_EQ(Main->DutyAt(2, 10), 255u);

  // EXT FAN2 in mode 2, manual, stopping below its first point.
  FAN_CURVE Points = {{0, 30, 50, 70, 75}, {153, 160, 200, 240, 255}};
  KFanApplyChannel(21, KFAN_PROFILE_MANUAL, &Points, FAN_RECORD_MODE_2, 1);
  EXPECT_EQ(Ext->DutyAt(1, 20), 0u);
  EXPECT_EQ(Ext->DutyAt(1, 40), 180u);
  EXPECT_EQ(Ext->DutyAt(1, 80), 240u);
  EXPECT_EQ(Ext->DutyAt(0, 40), 255u) << "EXT FAN1 untouched and not enabled";
}

}  // namespace
}  // namespace testing_support
