// The real-time clock through the runtime-services table: date validation,
// time running with the platform clock, and the wake-up alarm.
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

// One platform clock unit is 100 ns, since 10,000,000 of them make a second. Advance() takes these
// units, so a count of seconds must be multiplied by kSecond first.
constexpr uint64_t kSecond = 10000000;  // platform clock units

// No field is checked here, which lets the validation cases build dates such as month 13 or year
// 10000 (which still fits a UINT16). Nanosecond and Daylight stay 0 from the zeroed structure.
EFI_TIME MakeTime(UINT16 Year, UINT8 Month, UINT8 Day, UINT8 Hour = 0, UINT8 Minute = 0, UINT8 Second = 0) {
  EFI_TIME Time{};
  Time.Year = Year;
  Time.Month = Month;
  Time.Day = Day;
  Time.Hour = Hour;
  Time.Minute = Minute;
  Time.Second = Second;
  Time.TimeZone = EFI_UNSPECIFIED_TIMEZONE;
  return Time;
}

// Nanoseconds, time zone and daylight bits are left out, so two times that differ only in those
// give equal text. The buffer has room even for a five-digit year and three-digit fields: 25
// characters and the terminator.
std::string Text(const EFI_TIME &Time) {
  char Buffer[32];
  std::snprintf(Buffer, sizeof(Buffer), "%04u-%02u-%02u %02u:%02u:%02u", Time.Year, Time.Month, Time.Day, Time.Hour,
                Time.Minute, Time.Second);
  return Buffer;
}

class RealTimeClockTest : public PlatformTest {
 protected:
  // EXPECT is used because ASSERT macros need a function that returns void. A failed read
  // therefore still returns a text, and the caller's comparison runs as well.
  std::string Now() {
    EFI_TIME Time{};
    EXPECT_EQ(Rt()->GetTime(&Time, nullptr), EFI_SUCCESS);
    return Text(Time);
  }
};

TEST_F(RealTimeClockTest, SetTimeRefusesDatesAndFieldsThatDoNotExist) {
  struct Case {
    const char *What;
    EFI_TIME Time;
    bool Valid;
  };
  // The time comes in by value, so Base stays as it is for the next case. The lambdas in the table
  // capture nothing and so convert to a plain function pointer.
  auto With = [](EFI_TIME Time, void (*Change)(EFI_TIME &)) {
    Change(Time);
    return Time;
  };
  // Each refused case must leave this time on the clock. Valid cases built from Base by changing
  // nanoseconds, zone or daylight give the same text as Base, so for them the status is the check
  // that tells.
  const EFI_TIME Base = MakeTime(2024, 6, 15, 12, 30, 45);
  const Case Cases[] = {
      {"29 February of a leap year", MakeTime(2024, 2, 29), true},
      {"29 February of a 400-year leap year", MakeTime(2000, 2, 29), true},
      {"30 February", MakeTime(2024, 2, 30), false},
      {"29 February of a common year", MakeTime(2023, 2, 29), false},
      {"29 February of a century year", MakeTime(1900, 2, 29), false},
      {"31 April", MakeTime(2024, 4, 31), false},
      {"31 December 9999", MakeTime(9999, 12, 31, 23, 59, 59), true},
      {"1 January 1900", MakeTime(1900, 1, 1), true},
      {"year 1899", MakeTime(1899, 12, 31), false},
      {"year 10000", MakeTime(10000, 1, 1), false},
      {"month 0", MakeTime(2024, 0, 1), false},
      {"month 13", MakeTime(2024, 13, 1), false},
      {"day 0", MakeTime(2024, 1, 0), false},
      {"hour 24", MakeTime(2024, 1, 1, 24), false},
      {"minute 60", MakeTime(2024, 1, 1, 0, 60), false},
      {"second 60", MakeTime(2024, 1, 1, 0, 0, 60), false},
      {"nanosecond 10^9", With(Base, [](EFI_TIME &T) { T.Nanosecond = 1000000000; }), false},
      {"nanosecond 10^9 - 1", With(Base, [](EFI_TIME &T) { T.Nanosecond = 999999999; }), true},
      {"time zone -1440", With(Base, [](EFI_TIME &T) { T.TimeZone = -1440; }), true},
      {"time zone 1441", With(Base, [](EFI_TIME &T) { T.TimeZone = 1441; }), false},
      {"time zone -1441", With(Base, [](EFI_TIME &T) { T.TimeZone = -1441; }), false},
      {"daylight bits", With(Base, [](EFI_TIME &T) { T.Daylight = EFI_TIME_ADJUST_DAYLIGHT | EFI_TIME_IN_DAYLIGHT; }),
       true},
      {"an undefined daylight bit", With(Base, [](EFI_TIME &T) { T.Daylight = 0x04; }), false},
  };
  for (const Case &C : Cases) {
    // Setting the clock back to Base makes the cases independent of each other. Without it, a
    // refused time would be compared with whatever the last valid case had left.
    EFI_TIME Restart = Base;
    ASSERT_EQ(Rt()->SetTime(&Restart), EFI_SUCCESS);
    EFI_TIME Time = C.Time;
    EXPECT_EQ(Rt()->SetTime(&Time), C.Valid ? EFI_SUCCESS : EFI_INVALID_PARAMETER) << C.What;
    if (C.Valid) {
      EXPECT_EQ(Now(), Text(C.Time)) << C.What;
    } else {
      EXPECT_EQ(Now(), Text(Base)) << C.What << ": a refused time leaves the clock alone";
    }
    // The alarm must accept and refuse the same times as SetTime. In a valid case the clock has
    // just been set to this very time, so an alarm equal to the present moment is accepted too.
    EXPECT_EQ(Rt()->SetWakeupTime(TRUE, &Time), C.Valid ? EFI_SUCCESS : EFI_INVALID_PARAMETER) << C.What;
  }
}

TEST_F(RealTimeClockTest, TimeRunsWithThePlatformClockAcrossMonthsAndYears) {
  // One day after 28 February is the 29th in 2024 but 1 March in 2023. The whole of 2024 takes 366
  // days, and 23:59:58 plus 3 seconds passes midnight, month end and year end together.
  struct Case {
    EFI_TIME Start;
    uint64_t Seconds;
    const char *Expected;
  } Cases[] = {
      {MakeTime(2024, 12, 31, 23, 59, 58), 3, "2025-01-01 00:00:01"},
      {MakeTime(2024, 2, 28, 12, 0, 0), 86400, "2024-02-29 12:00:00"},
      {MakeTime(2023, 2, 28, 12, 0, 0), 86400, "2023-03-01 12:00:00"},
      {MakeTime(2024, 1, 1), 366ULL * 86400, "2025-01-01 00:00:00"},
      {MakeTime(1999, 12, 31, 23, 0, 0), 3600, "2000-01-01 00:00:00"},
  };
  for (const Case &C : Cases) {
    EFI_TIME Start = C.Start;
    ASSERT_EQ(Rt()->SetTime(&Start), EFI_SUCCESS);
    EXPECT_EQ(Now(), Text(C.Start)) << "read back at once";
    // Three seconds become 30,000,000 units. The longest case, 31,622,400 seconds, is about 3.2 *
    // 10^14 units and fits easily in 64 bits.
    Fw().events().Advance(C.Seconds * kSecond);
    EXPECT_EQ(Now(), C.Expected) << Text(C.Start) << " + " << C.Seconds << " s";
  }
}

TEST_F(RealTimeClockTest, GetTimeReportsTheZoneLastSetAndOneSecondResolution) {
  EFI_TIME Start = MakeTime(2024, 5, 1, 8, 0, 0);
  // Zone and daylight both get values that MakeTime does not give, so reading them back shows that
  // they were stored and not filled in by default.
  Start.TimeZone = -60;
  Start.Daylight = EFI_TIME_ADJUST_DAYLIGHT;
  ASSERT_EQ(Rt()->SetTime(&Start), EFI_SUCCESS);
  Fw().events().Advance(kSecond / 2);
  EFI_TIME Time{};
  EFI_TIME_CAPABILITIES Capabilities{};
  ASSERT_EQ(Rt()->GetTime(&Time, &Capabilities), EFI_SUCCESS);
  EXPECT_EQ(Text(Time), "2024-05-01 08:00:00") << "half a second is not yet a second";
  EXPECT_EQ(Time.TimeZone, -60);
  EXPECT_EQ(Time.Daylight, EFI_TIME_ADJUST_DAYLIGHT);
  // Resolution is given in counts per second, so 1 stands for a clock that moves in whole seconds.
  EXPECT_EQ(Capabilities.Resolution, 1u);
  // The time is required, whereas the capabilities are optional: Now() passes nullptr for them and
  // expects success.
  EXPECT_EQ(Rt()->GetTime(nullptr, &Capabilities), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Rt()->SetTime(nullptr), EFI_INVALID_PARAMETER);
}

TEST_F(RealTimeClockTest, TheWakeupAlarmBecomesPendingWhenItsTimeComes) {
  EFI_TIME Start = MakeTime(2024, 3, 10, 6, 59, 50);
  ASSERT_EQ(Rt()->SetTime(&Start), EFI_SUCCESS);
  EFI_TIME Alarm = MakeTime(2024, 3, 10, 7, 0, 0);
  ASSERT_EQ(Rt()->SetWakeupTime(TRUE, &Alarm), EFI_SUCCESS);

  // Both flags start as the opposite of the expected answer, so the checks pass only if the call
  // writes both.
  BOOLEAN Enabled = FALSE, Pending = TRUE;
  EFI_TIME Time{};
  ASSERT_EQ(Rt()->GetWakeupTime(&Enabled, &Pending, &Time), EFI_SUCCESS);
  EXPECT_TRUE(Enabled);
  EXPECT_FALSE(Pending);
  EXPECT_EQ(Text(Time), "2024-03-10 07:00:00");

  // Ten seconds from 06:59:50 is exactly 07:00:00, so the alarm must be pending at its own second
  // and not only after it.
  Fw().events().Advance(10 * kSecond);
  ASSERT_EQ(Rt()->GetWakeupTime(&Enabled, &Pending, &Time), EFI_SUCCESS);
  EXPECT_TRUE(Pending);

  EXPECT_EQ(Rt()->SetWakeupTime(FALSE, nullptr), EFI_SUCCESS) << "disarming needs no time";
  // Both flags are still TRUE from the read before, so this also shows that disarming clears a
  // pending alarm.
  ASSERT_EQ(Rt()->GetWakeupTime(&Enabled, &Pending, &Time), EFI_SUCCESS);
  EXPECT_FALSE(Enabled);
  EXPECT_FALSE(Pending);

  EXPECT_EQ(Rt()->SetWakeupTime(TRUE, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Rt()->GetWakeupTime(nullptr, &Pending, &Time), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Rt()->GetWakeupTime(&Enabled, nullptr, &Time), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Rt()->GetWakeupTime(&Enabled, &Pending, nullptr), EFI_INVALID_PARAMETER);
}

}  // namespace
