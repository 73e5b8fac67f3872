// The dashboard's model fed by the simulated board: the refresh cadence of
// fans and readings, the fan images, the tuning-mode arrows and the memory
// profile options.
#include <gtest/gtest.h>

#include "frontend/dashboard/DashboardModel.h"
#include "tools/BoardInfoFixture.h"

namespace testing_support {
namespace {

// Steps the dashboard model against the simulated board and checks the texts, readings and samples
// it leaves in globals. Each DashboardRefreshStep handles one fan row and moves a cursor on, so
// what a test sees depends on how many steps came before. The fan image and tuning arrow tests
// need no board, as those functions work from their arguments alone. TearDown frees the
// dashboard's texts before the board goes.
class DashboardModelTest : public BoardInfoTest {
 protected:
  void TearDown() override {
    FreeDashboardTexts();
    BoardInfoTest::TearDown();
  }
  // Copies without freeing, unlike Take, because the dashboard keeps its texts and replaces them
  // itself.
  static std::u16string Text(const CHAR16 *Value) {
    return Value != nullptr ? std::u16string((const char16_t *)Value) : std::u16string();
  }
};

// The temperature rises by one degree after each tick, so a sample tells when it was taken.
// Samples fall on the second tick of each pair: the first holds 46 degrees and the twelfth, at the
// last tick, 45 + 23 = 68. The thirteenth from the end is therefore still 0.
TEST_F(DashboardModelTest, TwelveShownFansTakeTwelveTicksAndTheGraphASampleEveryTwo) {
  UseBoardVariables();
  Board->Tenths[900] = 455;  // 45 degrees
  std::vector<int> Rows;
  int Samples = 0;
  int Restarts = 0;
  for (int Tick = 0; Tick < 24; Tick++) {
    DASHBOARD_TICK Step = DashboardRefreshStep();
    Rows.push_back(Step.FanRow);
    Samples += Step.Sampled ? 1 : 0;
    Restarts += Step.FansRestarted ? 1 : 0;
    Board->Tenths[900] += 10;
  }
  std::vector<int> Cycle = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(std::vector<int>(Rows.begin(), Rows.begin() + 12), Cycle);
  EXPECT_EQ(std::vector<int>(Rows.begin() + 12, Rows.end()), Cycle) << "the hidden rows are passed over";
  // Two cycles contain a single wrap from row 11 back to row 0; the very first tick is no restart.
  EXPECT_EQ(Restarts, 1) << "the animation restarts once a cycle";
  EXPECT_EQ(Samples, 12);
  // The newest sample last, the oldest dropped off the front.
  EXPECT_EQ(DashboardTemperatureSamples[DASHBOARD_TEMPERATURE_SAMPLES - 1], 46 + 22);
  EXPECT_EQ(DashboardTemperatureSamples[DASHBOARD_TEMPERATURE_SAMPLES - 2], 46 + 20);
  EXPECT_EQ(DashboardTemperatureSamples[DASHBOARD_TEMPERATURE_SAMPLES - 13], 0);

  EXPECT_EQ(Text(DashboardTexts.FanValue[0]).substr(Text(DashboardTexts.FanValue[0]).size() - 4), u" RPM");
  EXPECT_EQ(Text(DashboardTexts.FanValue[10]), u"3 L/M");
  EXPECT_EQ(Text(DashboardTexts.CpuTemperature), u"68\u00B0C");
  // The readings are indexed by status item, 16 here, and not by fan row.
  EXPECT_EQ(DashboardReadings[16], Board->SimulatedValue(907)) << "the fan's reading is kept for its image";
  EXPECT_FALSE(Text(DashboardTexts.CoreVoltage).empty());
  EXPECT_FALSE(Text(DashboardTexts.BoardTemperature).empty());
}

TEST_F(DashboardModelTest, WithoutBoardTextsThePreviousOnesStay) {
  UseBoardVariables();
  DashboardRefreshStep();
  CHAR16 *Before = DashboardTexts.FanValue[0];
  ASSERT_NE(Before, nullptr);
  BoardDataAccess = nullptr;
  ReleaseTables();  // no cached Setup: the board gives no text
  // Brings the next step back to row 0. Without this it would go on to row 1, and the text checked
  // below would be unchanged in any case.
  DashboardFanCursor = 0;
  DashboardRefreshStep();
  EXPECT_EQ(DashboardTexts.FanValue[0], Before);
}

// A pump gets its still image whatever it reads. Other fans show the stopped image at 0, turn
// slowly up to 999 and normally from 1000. With On FALSE a turning fan is not running, and Still
// stays 0.
TEST(DashboardFanImageTest, PumpsStandStillStoppedFansShowItAndSlowOnesTurnSlowly) {
  const struct {
    UINT32 Item;
    UINT64 Reading;
    BOOLEAN On;
    UINT32 Still;
    BOOLEAN Running, Slow;
  } Cases[] = {
      {16, 0, TRUE, FAN_IMAGE_STOPPED, FALSE, FALSE},    {16, 999, TRUE, 0, TRUE, TRUE},
      {16, 1000, TRUE, 0, TRUE, FALSE},                  {16, 1000, FALSE, 0, FALSE, FALSE},
      {20, 2400, TRUE, FAN_IMAGE_STILL_PUMP, FALSE, FALSE}, {31, 1500, TRUE, FAN_IMAGE_STILL_PUMP, FALSE, FALSE},
      {33, 0, TRUE, FAN_IMAGE_STILL_PUMP, FALSE, FALSE},
  };
  for (const auto &C : Cases) {
    DASHBOARD_FAN_IMAGE Image = DashboardFanImage(C.Item, C.Reading, C.On);
    EXPECT_EQ(Image.Still, C.Still) << C.Item << " at " << C.Reading;
    EXPECT_EQ(Image.Running, C.Running) << C.Item << " at " << C.Reading;
    EXPECT_EQ(Image.Slow, C.Slow) << C.Item << " at " << C.Reading;
  }
}

// With four modes the last, 3, is skipped: next from 2 is 0, and previous from 0 is 2. Both arrows
// still lead out of 3 itself, and a stored 200 steps back to 2 just as 3 does.
TEST(TuningArrowsTest, TheArrowsPassOverCustomized) {
  const struct {
    UINT8 From, Next, Previous;
  } Cases[] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {3, 0, 2}};
  for (const auto &C : Cases) {
    EXPECT_EQ(NextTuningModeOf(C.From, 4), C.Next) << "from " << (int)C.From;
    EXPECT_EQ(PreviousTuningModeOf(C.From, 4), C.Previous) << "from " << (int)C.From;
  }
  EXPECT_EQ(PreviousTuningModeOf(0, 1), 0) << "a count of 1 never leaves the table";
  EXPECT_EQ(NextTuningModeOf(0, 0), 0);
  EXPECT_EQ(PreviousTuningModeOf(200, 4), 2) << "a stored mode past the table";
}

TEST_F(DashboardModelTest, TheStoredModeIsClampedToTheLast) {
  UseBoardVariables();
  SetupBytes()[646] = 7;
  ReadTuningMode();
  EXPECT_EQ(TuningMode, 3);
  EXPECT_EQ(TuningModeCount, 4);
  SetupBytes()[646] = 1;
  ReadTuningMode();
  EXPECT_EQ(TuningMode, 1);
}

// Offered is a bit mask: bit 0 lists 459 and bit 1 lists 460, with 462 added last. For 3 with
// current profile 1 the list has three ids and index 1 is selected; OC_PROFILE_NONE or Off selects
// the last entry. An offer of 5 gives an empty list.
TEST_F(DashboardModelTest, MemoryProfileOptionsFollowWhatTheModulesOffer) {
  OC_SETTINGS_PROTOCOL *Settings = nullptr;
  ASSERT_EQ(Bs()->LocateProtocol(&gOcSettingsProtocolGuid, nullptr, (VOID **)&Settings), EFI_SUCCESS);
  const struct {
    UINT8 Offered, Current;
    BOOLEAN Off;
    std::vector<UINT16> Ids;
    UINT8 Selected;
  } Cases[] = {
      {0, 0, FALSE, {462}, 0},
      {1, 0, FALSE, {459, 462}, 0},
      {1, OC_PROFILE_NONE, FALSE, {459, 462}, 1},
      {2, OC_PROFILE_NONE, FALSE, {460, 462}, 1},
      {3, 1, FALSE, {459, 460, 462}, 1},
      {3, OC_PROFILE_NONE, FALSE, {459, 460, 462}, 2},
      {3, 0, TRUE, {459, 460, 462}, 2},
      {5, 0, FALSE, {}, 0},
  };
  for (const auto &C : Cases) {
    Board->Profiles = C.Offered;
    Board->CurrentProfile = C.Current;
    MEMORY_PROFILE_OPTIONS Options;
    BuildMemoryProfileOptions(Settings, C.Off, &Options);
    EXPECT_EQ(std::vector<UINT16>(Options.Ids, Options.Ids + Options.Count), C.Ids) << "offered " << (int)C.Offered;
    EXPECT_EQ(Options.Selected, C.Selected) << "offered " << (int)C.Offered << " current " << (int)C.Current;
  }
  MEMORY_PROFILE_OPTIONS None;
  // Without the settings protocol the list is not empty but holds the single disabled entry.
  BuildMemoryProfileOptions(nullptr, FALSE, &None);
  EXPECT_EQ(None.Count, 1);
  EXPECT_EQ(None.Ids[0], STR_PROFILE_DISABLED);
}

}  // namespace
}  // namespace testing_support
