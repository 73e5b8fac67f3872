// The fan controllers' register programs: slope codes, the golden write
// sequences of the main controller's curves, the extension controller's
// channel-selected writes and the header modes.
#include <gtest/gtest.h>

#include "tools/KFanFixture.h"
#include "tools/kfan/FanRegisters.h"

namespace testing_support {
namespace {

using host::FanRegisterAccess;

// Builds an expected log entry. The trailing true marks it as a write, so a logged read never
// compares equal to it.
FanRegisterAccess W(uint8_t Bank, uint8_t Register, uint8_t Value) { return {Bank, Register, Value, true}; }

// Each expected code is the slope divided by 125, rounded down and held between 0 and 0x7F. A
// slope of 2822 has 2 whole units and 6 eighths, so it codes as 2 x 8 + 6 = 22 = 0x16. 15999 still
// divides to 127, while 16000 would give 128 and is held at 0x7F.
TEST(SlopeCodeTest, WholeUnitsAndEighthsSaturatingOnTheFullValue) {
  const struct {
    INT64 Slope;
    UINT8 Code;
  } Cases[] = {
      {0, 0},        {124, 0},       {125, 1},       {2822, 0x16},  {4500, 0x24},
      {12578, 0x64}, {15999, 0x7F},  {16000, 0x7F},  {20000, 0x7F}, {40000, 0x7F},
      {70000, 0x7F},  // would wrap to 0x23 in 16 bits: a far shallower ramp than drawn
      {-1000, 0},    {FAN_SLOPE_VERTICAL, 0x7F},
  };
  for (const auto &Case : Cases) {
    EXPECT_EQ(SlopeCode(Case.Slope), Case.Code) << Case.Slope;
  }
  // The arguments are temperature, duty, temperature, duty, and the result is duty per degree
  // times 1000: (178 - 51) x 1000 / (55 - 10) = 2822. Equal temperatures leave nothing to divide
  // by and return FAN_SLOPE_VERTICAL. A falling pair keeps its sign: -100 x 1000 / 10 = -10000.
  EXPECT_EQ(FanSlope(10, 51, 55, 178), 2822);
  EXPECT_EQ(FanSlope(55, 178, 60, 255), 15400);
  EXPECT_EQ(FanSlope(40, 100, 40, 200), FAN_SLOPE_VERTICAL);
  EXPECT_EQ(FanSlope(40, 200, 50, 100), -10000);
}

class FanRegistersTest : public KFanTest {
 protected:
  void SetUp() override {
    KFanTest::SetUp();
    // Runs after the base set-up, so that the register calls in the tests find the simulated
    // controllers already located.
    MainFanLocate();
  }
  // Each profile starts its curve at a different temperature or uses different points, so a single
  // register read shows which one was chosen: 10 for standard, 20 for silent, 5 for turbo. The
  // manual profile uses its three inner points, so it shows 30 and not its outer 10.
  FAN_CURVE_RECORD Record(UINT32 ModeFlag) {
    FAN_CURVE_RECORD R = {};
    R.ModeFlag = ModeFlag;
    R.Standard = {{10, 55, 60, 60, 100}, {51, 178, 255, 255, 255}};
    R.Silent = {{20, 60, 65, 65, 100}, {60, 170, 255, 255, 255}};
    R.Turbo = {{5, 45, 50, 50, 100}, {70, 190, 255, 255, 255}};
    R.FullSpeed = {{0, 100, 100, 100, 100}, {255, 255, 255, 255, 255}};
    R.Manual = {{10, 30, 50, 70, 75}, {51, 100, 150, 200, 255}};
    return R;
  }
};

TEST_F(FanRegistersTest, TheThreePointPresetIsWrittenInTheControllersOrder) {
  Main->SetRegister(0, 0x64, 0x80);  // the controller's own bit
  Main->SetRegister(2, 0x13, 0x85);
  Main->SetRegister(0, 0x15, 0x01);
  Main->SetRegister(0, 0x0A, 0x03);
  // The first slope, 2822, codes as 0x16 and joins the preserved bit 7 of 0x64, giving 0x96. The
  // last segment runs from 178 to 255 over 5 degrees, a slope of 15400. Bank 2 receives the change
  // between the two slopes, not the second slope itself: 15400 - 2822 = 12578 codes as 0x64,
  // written with bit 7 as 0xE4. The final two writes raise and drop bit 7 of 0x0A and leave its
  // low bits at 3.
  MainFanPresetThreePoint(1, 10, 55, 60, 51, 178);
  EXPECT_EQ(Main->Writes(), (std::vector<FanRegisterAccess>{
                                W(2, 0x11, 0), W(2, 0x15, 0), W(2, 0x19, 0), W(0, 0x60, 0x80), W(0, 0x61, 10),
                                W(0, 0x62, 60), W(0, 0x63, 51), W(0, 0x64, 0x96), W(0, 0x65, 0), W(2, 0x10, 55),
                                W(2, 0x11, 0xE4), W(2, 0x13, 0x85), W(0, 0x15, 0x81), W(0, 0x0A, 0x83),
                                W(0, 0x0A, 0x03)}));
  // Every read-modify-write reads the register just before it writes it.
  const std::vector<FanRegisterAccess> &Log = Main->Log();
  // A read must be followed at once by a write to the same register, so a read in last place fails
  // the assertion before the next entry is indexed.
  for (size_t Index = 0; Index < Log.size(); Index++) {
    if (!Log[Index].Write) {
      ASSERT_LT(Index + 1, Log.size());
      EXPECT_TRUE(Log[Index + 1].Write && Log[Index + 1].Register == Log[Index].Register);
    }
  }

  Main->ClearLog();
  Main->SetRegister(2, 0x23, 0x00);
  // The slopes are (200 - 50) x 1000 / 10 = 15000 and (255 - 200) x 1000 / 50 = 1100. The change
  // is written as a magnitude, and its direction goes to bit 7 of 0x23.
  MainFanPresetThreePoint(2, 20, 30, 80, 50, 200);  // steep, then shallow
  EXPECT_EQ(Main->Register(2, 0x23), 0x80) << "the slope decreases at the middle point";
  EXPECT_EQ(Main->Register(2, 0x21), 0x80 | 0x6F) << "15000 - 1100 = 13900 codes 0x6F";
}

TEST_F(FanRegistersTest, TwoPointPresetsAndFullSpeed) {
  MainFanPresetTwoPoint(6, 30, 60, 153);
  EXPECT_EQ(Main->Writes(), (std::vector<FanRegisterAccess>{
                                W(2, 0x61, 0), W(2, 0x65, 0), W(2, 0x69, 0), W(0, 0xA8, 0x80), W(0, 0xA9, 30),
                                W(0, 0xAA, 60), W(0, 0xAB, 153), W(0, 0xAC, 0x80 | 0x1B), W(0, 0xAD, 0),
                                W(0, 0x92, 0x80), W(0, 0x0A, 0x80), W(0, 0x0A, 0x00)}))
      << "W_PUMP+ is channel 6; 102 x 1000 / 30 = 3400 codes 0x1B";
  Main->ClearLog();
  MainFanPresetTwoPoint(5, 40, 40, 0);
  EXPECT_EQ(Main->Register(0, 0xA4), 0x80 | 0x7F) << "a pair that does not rise codes the steepest";
  Main->ClearLog();
  // Full speed needs no temperatures or slope: the starting duty of 0xFF is enough, after the
  // three bank 2 registers are cleared so that no earlier slope change stays in force.
  MainFanFullSpeed(4);
  EXPECT_EQ(Main->Writes(), (std::vector<FanRegisterAccess>{W(2, 0x41, 0), W(2, 0x45, 0), W(2, 0x49, 0),
                                                             W(0, 0x78, 0x80), W(0, 0x7B, 0xFF)}));
}

// First is the code of the slope between points one and two, Change that of the step to the next
// slope. In the second row 100 to 200 over 20 degrees is 5000, or 0x28, and 200 to 220 is 1000, so
// the change of 4000 codes as 0x20. In the third row the first code is held at 0, yet the change
// still counts from the signed slope: 5000 + 2500 = 7500, or 0x3C.
TEST_F(FanRegistersTest, ManualCurveCodes) {
  const struct {
    const char *Name;
    UINT32 T1, T2, T3, D1, D2, D3;
    UINT8 First, Change;
    bool Decrease;
  } Cases[] = {
      {"rising then steeper", 30, 50, 70, 100, 150, 250, 0x14, 0x14, false},  // 2500 then 5000
      {"rising then shallower", 30, 50, 70, 100, 200, 220, 0x28, 0x20, true},  // 5000 then 1000
      {"falling first segment", 30, 50, 70, 150, 100, 200, 0x00, 0x3C, false},  // -2500 then 5000
      {"third point not later", 30, 50, 50, 100, 150, 200, 0x14, 0x7F, false},
      {"falling third segment", 30, 50, 70, 100, 150, 120, 0x14, 0x00, true},
      {"steep first segment saturates both", 40, 41, 70, 50, 120, 125, 0x7F, 0x7F, false},  // 70000
      {"vertical first segment", 40, 40, 70, 50, 120, 125, 0x7F, 0x7F, false},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each row starts with the direction bit clear, so a bit set by the row before cannot decide
    // the result.
    Main->SetRegister(2, 0x23, 0);
    MainFanManualCurve(2, Case.T1, Case.T2, Case.T3, Case.D1, Case.D2, Case.D3);
    EXPECT_EQ(Main->Register(0, 0x69), Case.T1);
    EXPECT_EQ(Main->Register(0, 0x6A), Case.T3);
    EXPECT_EQ(Main->Register(0, 0x6B), Case.D1);
    // Bit 7 is not part of the slope code and is masked off.
    EXPECT_EQ(Main->Register(0, 0x6C) & 0x7F, Case.First);
    EXPECT_EQ(Main->Register(2, 0x20), Case.T2);
    EXPECT_EQ(Main->Register(2, 0x21), 0x80 | Case.Change);
    EXPECT_EQ((Main->Register(2, 0x23) & 0x80) != 0, Case.Decrease);
  }
}

TEST_F(FanRegistersTest, ChannelApplyPicksTheCurveByProfileAndMode) {
  FAN_CURVE_RECORD Three = Record(FAN_RECORD_MODE_3);
  FAN_CURVE_RECORD Two = Record(FAN_RECORD_MODE_2);
  MainFanChannelApply(2, &Three, KFAN_PROFILE_SILENT, 0);
  EXPECT_EQ(Main->Register(0, 0x69), 20);
  EXPECT_EQ(Main->Register(0, 0x6A), 65) << "three points end at t2";
  EXPECT_EQ(Main->Register(2, 0x20), 60);
  // The three-point curve applied just before left a slope change in 0x21. The two-point curve has
  // to clear it, or the fan would still bend at the old middle point.
  MainFanChannelApply(2, &Two, KFAN_PROFILE_TURBO, 0);
  EXPECT_EQ(Main->Register(0, 0x69), 5);
  EXPECT_EQ(Main->Register(0, 0x6A), 45) << "two points end at t1";
  EXPECT_EQ(Main->Register(2, 0x21), 0) << "no slope change";

  // With fan-off requested, 0x68 takes the first manual temperature, 30, in place of the plain
  // 0x80.
  MainFanChannelApply(2, &Two, KFAN_PROFILE_MANUAL, 1);
  EXPECT_EQ(Main->Register(0, 0x68), 30) << "fan-off: stops below the first manual point";
  MainFanChannelApply(1, &Two, KFAN_PROFILE_MANUAL, 1);
  EXPECT_EQ(Main->Register(0, 0x60), 0x80) << "the CPU FAN never stops";
  MainFanChannelApply(2, &Two, KFAN_PROFILE_MANUAL, 0);
  EXPECT_EQ(Main->Register(0, 0x68), 0x80);

  // The log also holds reads, so an empty log proves that the arguments are rejected before the
  // controller is touched at all.
  Main->ClearLog();
  MainFanChannelApply(2, &Two, 5, 0);
  MainFanChannelApply(2, &Two, 0xFFFFFFFF, 0);
  MainFanChannelApply(7, &Two, KFAN_PROFILE_STANDARD, 0);
  EXPECT_TRUE(Main->Log().empty()) << "unknown profiles and channels write nothing";
}

TEST_F(FanRegistersTest, ExtensionChannelsAreSelectedBeforeEachStep) {
  FAN_CURVE_RECORD Two = Record(FAN_RECORD_MODE_2);
  // Bank -1 addresses the registers shared by all channels. The seeds show which bits survive:
  // 0x70 becomes 0x50, because mode 2 clears only bit 5 for channel 1, and 0x01 becomes 0x09,
  // because enabling that channel adds bit 3.
  Ext->SetRegister(-1, 0x80, 0x70);
  Ext->SetRegister(-1, 0x69, 0x01);
  ExtFanChannelApply(&Two, KFAN_PROFILE_STANDARD, 1, FAN_RECORD_MODE_2, 1);
  EXPECT_EQ(Ext->Writes(), (std::vector<FanRegisterAccess>{
                               W(5, 0xFF, 0), W(5, 0x43, 11),                                         // select
                               W(5, 0xFF, 0), W(5, 0x43, 11), W(5, 0x4A, 10), W(5, 0x4C, 55), W(5, 0x4E, 60),
                               W(5, 0x4B, 51), W(5, 0x4D, 178), W(5, 0x4F, 255),                        // curve
                               W(5, 0xFF, 0), W(5, 0x43, 11), W(5, 0x80, 0x50),                         // mode 2
                               W(5, 0xFF, 0), W(5, 0x43, 11), W(5, 0x86, 0x02),                         // fan-off
                               W(5, 0x69, 0x09)}));                                                     // enable
  EXPECT_EQ(Ext->Register(1, 0x4C), 55) << "the curve landed in the selected channel";
  EXPECT_EQ(Ext->Register(0, 0x4C), 0);
  EXPECT_EQ(Ext->Register(2, 0x4C), 0);

  // Channel 2 owns bit 6 of the shared mode register, so mode 3 turns 0x10 into 0x50 and leaves
  // the other bits alone.
  Ext->SetRegister(-1, 0x80, 0x10);
  ExtFanChannelApply(&Two, KFAN_PROFILE_MANUAL, 0, FAN_RECORD_MODE_3, 2);
  EXPECT_EQ(Ext->Register(2, 0x4A), 30) << "manual: the three inner points";
  EXPECT_EQ(Ext->Register(2, 0x4F), 200);
  EXPECT_EQ(Ext->Register(-1, 0x80), 0x50) << "mode 3 sets the header bit";
  EXPECT_EQ(Ext->Register(2, 0x86), 0) << "no fan-off step in mode 3";

  ExtFanChannelApply(&Two, KFAN_PROFILE_FULL_SPEED, 0, FAN_RECORD_MODE_2, 1);
  EXPECT_EQ(Ext->Register(1, 0x4B), 255);
  EXPECT_EQ(Ext->Register(1, 0x86), 0) << "fan-off cleared";

  Ext->ClearLog();
  ExtFanChannelApply(&Two, 7, 0, FAN_RECORD_MODE_FIXED, 0);
  // Enable bits add up over the calls: the seeded 0x01, then 0x08 for channel 1, 0x10 for channel
  // 2 and now 0x04 for channel 0 make 0x1D.
  EXPECT_EQ(Ext->Writes(), (std::vector<FanRegisterAccess>{W(5, 0xFF, 0), W(5, 0x43, 10), W(5, 0x69, 0x1D)}))
      << "another profile and flag: select and enable only";
}

TEST_F(FanRegistersTest, HeaderModes) {
  Main->SetHeaderLine(0, 0xF0000001);
  Main->SetHeaderLine(1, 0xF0000001);
  SetMainHeaderMode(3, 3);  // fan 17: bit 5
  EXPECT_EQ(Main->HeaderLine(0), 0xF0000021u);
  EXPECT_EQ(Main->HeaderLine(1), 0xF0000021u);
  SetMainHeaderMode(0, 2);  // fan 14: bit 1
  EXPECT_EQ(Main->HeaderLine(0), 0xF0000023u);
  EXPECT_EQ(Main->HeaderLine(1), 0xF0000021u);
  SetMainHeaderMode(3, 2);
  EXPECT_EQ(Main->HeaderLine(1), 0xF0000001u);
  SetMainHeaderMode(1, 4);
  SetMainHeaderMode(5, 3);
  EXPECT_EQ(Main->HeaderLine(0), 0xF0000023u) << "other modes and channels change nothing";
  EXPECT_EQ(Main->HeaderLine(1), 0xF0000001u);

  Ext->SetRegister(-1, 0x80, 0x20);
  Ext->ClearLog();
  UINT8 Header = 0;
  ASSERT_TRUE(ExtFanReadHeader(&Header));
  EXPECT_EQ(Header, 0x20);
  EXPECT_EQ(Ext->Log().size(), 1u) << "read without selecting a channel";
  // Mode 1 is neither of the two header modes, so the shared register must not be rewritten.
  SetExtHeaderMode(0, 1);
  EXPECT_TRUE(Ext->Writes().empty());
}

class NoFanControllersTest : public FanRegistersTest {
 protected:
  void SetUp() override {
    FanRegistersTest::SetUp();
    Main.reset();
    Ext.reset();
    // Locating again after both controllers are gone replaces the result of the first search,
    // which had found them.
    MainFanLocate();
  }
};

TEST_F(NoFanControllersTest, MissingControllersLeaveTheirChannelsAlone) {
  FAN_CURVE_RECORD Three = Record(FAN_RECORD_MODE_3);
  MainFanChannelApply(1, &Three, KFAN_PROFILE_STANDARD, 0);
  MainFanChannelApply(1, &Three, KFAN_PROFILE_FULL_SPEED, 0);
  ExtFanChannelApply(&Three, KFAN_PROFILE_STANDARD, 0, FAN_RECORD_MODE_3, 0);
  // The value 0x55 is a marker: a failed read must leave the caller's byte as it was.
  UINT8 Header = 0x55;
  EXPECT_FALSE(ExtFanReadHeader(&Header));
  EXPECT_EQ(Header, 0x55);
}

}  // namespace
}  // namespace testing_support
