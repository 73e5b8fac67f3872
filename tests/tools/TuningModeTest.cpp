// The system-tuning mode in the cached Setup and overclocking stores, the
// board data a session prepares, and the board's setup requests at boot.
#include <gtest/gtest.h>

#include "engine/core/EngineState.h"
#include "host/rt/Variables.h"
#include "host/statuscode/StatusCodes.h"
#include "tools/BoardInfoFixture.h"

namespace testing_support {
namespace {

constexpr UINT32 kPowerSavingCode = 0x0302908E;
constexpr UINT32 kOptimalCode = 0x0302908D;

class TuningModeTest : public BoardInfoTest {
 protected:
  // The variables must be in place before PrepareBoardData runs. The status codes are cleared
  // last, so those reported during preparation do not count in a test.
  void SetUp() override {
    BoardInfoTest::SetUp();
    UseBoardVariables();
    PrepareBoardData();
    ASSERT_NE(BoardDataAccess, nullptr);
    Fw().statusCodes().Clear();
  }
  // Returns a reference into the cached bytes, so a test can both set and read the mode through
  // it.
  UINT8 &Mode() { return SetupBytes()[646]; }
  UINT8 &Oc60() { return OcBytes()[60]; }
  UINT8 &Oc54() { return OcBytes()[54]; }
};

TEST_F(TuningModeTest, ChoosingAModeAppliesItsOverclockingBytesOnlyWhenItChanges) {
  // Read a row as stored mode, chosen mode, expected results. {0, 2, 0, 1, kOptimalCode, true}
  // goes from mode 0 to 2: byte 60 becomes 0, byte 54 becomes 1, one code is reported and a reset
  // is asked for.
  struct Case {
    UINT8 Stored, Chosen;
    UINT8 Byte60, Byte54;  // 0xEE: left as it was
    UINT32 Code;           // 0: none
    bool Reset;
  } Cases[] = {
      {1, 0, 1, 0, kPowerSavingCode, true},
      {0, 1, 0, 0, 0, true},
      {0, 2, 0, 1, kOptimalCode, true},
      {1, 3, 0xEE, 0xEE, 0, true},  // customized keeps the pages' own settings
      {2, 2, 0xEE, 0xEE, 0, false},  // the same mode changes nothing
  };
  for (const Case &C : Cases) {
    // The rows share the engine's globals, so each one sets all of them anew. 0xEE shows whether
    // an overclocking byte was written, and 0xFF in OcSnapshot stands for no snapshot.
    Mode() = C.Stored;
    Oc60() = Oc54() = 0xEE;
    OcSnapshot[0] = OcSnapshot[1] = 0xFF;
    ResetRequiredFlag = 0;
    Fw().statusCodes().Clear();
    EXPECT_EQ(SetTuningModeSetting(C.Chosen), EFI_SUCCESS);
    EXPECT_EQ(Mode(), C.Chosen);
    EXPECT_EQ(Oc60(), C.Byte60) << "mode " << (int)C.Chosen;
    EXPECT_EQ(Oc54(), C.Byte54) << "mode " << (int)C.Chosen;
    if (C.Byte60 != 0xEE) {
      EXPECT_EQ(OcSnapshot[0], C.Byte60);
      EXPECT_EQ(OcSnapshot[1], C.Byte54);
    } else {
      EXPECT_EQ(OcSnapshot[0], 0xFF) << "no snapshot for mode " << (int)C.Chosen;
    }
    // Adding the counts of both codes also catches the wrong code or a double report; the next
    // check tells which one it was.
    EXPECT_EQ(Fw().statusCodes().Count(4, kPowerSavingCode) + Fw().statusCodes().Count(4, kOptimalCode),
              C.Code != 0 ? 1 : 0);
    if (C.Code != 0) EXPECT_TRUE(Fw().statusCodes().Reported(4, C.Code));
    EXPECT_EQ(ResetRequiredFlag, C.Reset ? 1 : 0) << "mode " << (int)C.Chosen;
  }
}

TEST_F(TuningModeTest, TheModeAndItsCountAreRead) {
  Mode() = 2;
  UINT8 Choice = 0, Count = 0;
  EXPECT_EQ(GetTuningModeSetting(&Choice, &Count), EFI_SUCCESS);
  EXPECT_EQ(Choice, 2);
  EXPECT_EQ(Count, TUNING_MODE_COUNT);
  // Callers that go through the callbacks reach the same two functions tested here.
  EXPECT_EQ(BoardTuningGetCallback, &GetTuningModeSetting);
  EXPECT_EQ(BoardTuningSetCallback, &SetTuningModeSetting);
}

TEST_F(TuningModeTest, ALaterChangeOfTheOverclockingBytesShowsCustomized) {
  // The stored mode must differ from the chosen one, or nothing would be applied and no snapshot
  // taken. Mode 0 writes 1 to byte 60 and 0 to byte 54, so the snapshot is {1, 0}.
  Mode() = 1;
  SetTuningModeSetting(0);
  SyncTuningMode();
  EXPECT_EQ(Mode(), 0) << "nothing changed since the mode was applied";
  // The snapshot holds 0 for this byte, so the next sync finds a difference.
  Oc54() = 1;  // an overclocking page's change
  SyncTuningMode();
  EXPECT_EQ(Mode(), TUNING_MODE_CUSTOMIZED);

  // Without a snapshot the first sync only takes one.
  OcSnapshot[0] = OcSnapshot[1] = 0xFF;
  Mode() = 2;
  Oc60() = 7;
  // Takes {7, 1} as the snapshot, since byte 54 is still 1 from above, and leaves the mode alone.
  // The later change of byte 60 from 7 to 8 is then seen as a difference.
  SyncTuningMode();
  EXPECT_EQ(Mode(), 2);
  EXPECT_EQ(OcSnapshot[0], 7);
  SnapshotOcSettings();
  Oc60() = 8;
  SyncTuningMode();
  EXPECT_EQ(Mode(), TUNING_MODE_CUSTOMIZED);
}

// A true result needs the access protocol as well as a zero byte: TuningModeAbsentTest expects
// false without the protocol.
TEST_F(TuningModeTest, SetupByte647IsTested) {
  EXPECT_TRUE(IsSetupByte647Clear());
  SetupBytes()[647] = 1;
  EXPECT_FALSE(IsSetupByte647Clear());
}

TEST_F(TuningModeTest, TheSessionsBoardDataIsPrepared) {
  EXPECT_NE(OcSettings, nullptr) << "kept for the dashboard";
  // Starts at 0, so a value that was not cached would show.
  UINT64 Clock = 0;
  GetBoardValue(0, &Clock);
  EXPECT_EQ(Clock, 3700u) << "the core clock is cached";
  CHAR16 Text[SATA_PORT_TEXT_CHARS];
  EXPECT_EQ(GetSataPortText(0, Text), EFI_SUCCESS);
  EXPECT_EQ(std::u16string((const char16_t *)Text), kNormal + u"SATA6G_1: " + kValue + u"N/A")
      << "the port texts are made (no storage controllers on this board)";
}

// Unlike TuningModeTest it neither makes the board's variables nor prepares the board data, so the
// functions run without the access protocol.
class TuningModeAbsentTest : public BoardInfoTest {};

TEST_F(TuningModeAbsentTest, WithoutTheAccessProtocolNothingIsTouched) {
  // 9 is a marker that shows the outputs were not written on failure.
  UINT8 Choice = 9, Count = 9;
  EXPECT_TRUE(EFI_ERROR(GetTuningModeSetting(&Choice, &Count)));
  EXPECT_EQ(Choice, 9);
  EXPECT_EQ(Count, 9);
  EXPECT_TRUE(EFI_ERROR(SetTuningModeSetting(1)));
  PrepareBoardData();
  EXPECT_EQ(BoardDataAccess, nullptr);
  EXPECT_EQ(OcSettings, nullptr) << "nothing else is prepared";
  EXPECT_FALSE(IsSetupByte647Clear());
}

class BoardSetupRequestTest : public BoardInfoTest {
 protected:
  void Flag(const char16_t *Name, const EFI_GUID &Guid, UINT8 Value) {
    Fw().variables().Put(Name, Guid, EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_NON_VOLATILE, {Value});
  }
};

// Either flag can ask for setup, but the returned status follows the update variable alone: with
// the RAID flag at 1 and no update variable, the request is made and the answer is still
// EFI_NOT_FOUND. An update value of 2 is found but requests nothing.
TEST_F(BoardSetupRequestTest, ARaidWizardOrUpdateRequestEntersSetup) {
  struct Case {
    const char *Name;
    int Raid;    // -1: absent
    int Update;  // -1: absent
    bool Request;
    EFI_STATUS Status;
  } Cases[] = {
      {"neither", -1, -1, false, EFI_NOT_FOUND},
      {"no flag, update 2", -1, 2, false, EFI_SUCCESS},
      {"flag 1, no update: the missing update still answers", 1, -1, true, EFI_NOT_FOUND},
      {"flag 0, update 1", 0, 1, true, EFI_SUCCESS},
  };
  for (const Case &C : Cases) {
    // Removes what the previous row stored, so that -1 really means absent.
    Fw().variables().Remove(u"WizardRaidFlag", gBoardFlagsVariableGuid);
    Fw().variables().Remove(u"EnterJxUpdate", gEnterJxUpdateGuid);
    if (C.Raid >= 0) Flag(u"WizardRaidFlag", gBoardFlagsVariableGuid, (UINT8)C.Raid);
    if (C.Update >= 0) Flag(u"EnterJxUpdate", gEnterJxUpdateGuid, (UINT8)C.Update);
    BootFlowValue = 0;
    EXPECT_EQ(CheckBoardSetupRequests(), C.Status) << C.Name;
    EXPECT_EQ(BootFlowValue, C.Request ? 0xA001u : 0u) << C.Name;
  }
}

}  // namespace
}  // namespace testing_support
