#include "host/rt/RealTimeClock.h"

#include <ctime>

#include "host/bs/Clock.h"

namespace host {

namespace {

constexpr uint64_t kTicksPerSecond = 10000000;  // the platform clock counts 100 ns
constexpr int64_t kSecondsPerDay = 86400;

bool IsLeapYear(int64_t Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

int DaysInMonth(int64_t Year, int Month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return Month == 2 && IsLeapYear(Year) ? 29 : kDays[Month - 1];
}

// Days from 2000-01-01 to the given date of the proleptic Gregorian
// calendar (negative before it).  Counted in 400-year eras, whose length is
// fixed, from a year that starts in March so that the leap day comes last.
int64_t DaysFromCivil(int64_t Year, int Month, int Day) {
  Year -= Month <= 2 ? 1 : 0;
  int64_t Era = (Year >= 0 ? Year : Year - 399) / 400;
  int64_t YearOfEra = Year - Era * 400;
  int64_t DayOfYear = (153 * (Month > 2 ? Month - 3 : Month + 9) + 2) / 5 + Day - 1;
  int64_t DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  return Era * 146097 + DayOfEra - 730425;  // 730425: 0000-03-01 to 2000-01-01
}

// The inverse of DaysFromCivil.
void CivilFromDays(int64_t Days, int64_t *Year, int *Month, int *Day) {
  Days += 730425;
  int64_t Era = (Days >= 0 ? Days : Days - 146096) / 146097;
  int64_t DayOfEra = Days - Era * 146097;
  int64_t YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  int64_t MonthIndex = (5 * DayOfYear + 2) / 153;
  *Day = (int)(DayOfYear - (153 * MonthIndex + 2) / 5 + 1);
  *Month = (int)(MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9);
  *Year = YearOfEra + Era * 400 + (*Month <= 2 ? 1 : 0);
}

int64_t ToSeconds(const EFI_TIME &Time) {
  return DaysFromCivil(Time.Year, Time.Month, Time.Day) * kSecondsPerDay + Time.Hour * 3600 + Time.Minute * 60 +
         Time.Second;
}

// Fills the date and time fields of Time from seconds since 2000-01-01.
void FromSeconds(int64_t Seconds, EFI_TIME *Time) {
  int64_t Days = Seconds >= 0 ? Seconds / kSecondsPerDay : -((-Seconds + kSecondsPerDay - 1) / kSecondsPerDay);
  int64_t InDay = Seconds - Days * kSecondsPerDay;
  int64_t Year;
  int Month, Day;
  CivilFromDays(Days, &Year, &Month, &Day);
  Time->Year = (UINT16)Year;
  Time->Month = (UINT8)Month;
  Time->Day = (UINT8)Day;
  Time->Hour = (UINT8)(InDay / 3600);
  Time->Minute = (UINT8)(InDay / 60 % 60);
  Time->Second = (UINT8)(InDay % 60);
  Time->Nanosecond = 0;
}

}  // namespace

RealTimeClock::RealTimeClock(Clock &Time) : Time_(Time), BaseSeconds_(0), Template_{} {
  EFI_TIME Start{};
  Start.Year = kDefaultYear;
  Start.Month = 1;
  Start.Day = 1;
  if (Time_.RealTime()) {
    std::time_t Now = std::time(nullptr);
    std::tm Local{};
    if (localtime_r(&Now, &Local) != nullptr) {
      Start.Year = (UINT16)(Local.tm_year + 1900);
      Start.Month = (UINT8)(Local.tm_mon + 1);
      Start.Day = (UINT8)Local.tm_mday;
      Start.Hour = (UINT8)Local.tm_hour;
      Start.Minute = (UINT8)Local.tm_min;
      Start.Second = (UINT8)(Local.tm_sec < 60 ? Local.tm_sec : 59);
    }
  }
  Template_.TimeZone = EFI_UNSPECIFIED_TIMEZONE;
  Template_.Daylight = 0;
  BaseSeconds_ = ToSeconds(Start) - (int64_t)(Time_.Now() / kTicksPerSecond);
  Wake_ = Start;
  Wake_.TimeZone = EFI_UNSPECIFIED_TIMEZONE;
}

// GetTime: the start time plus the platform time elapsed since, with the
// time zone and daylight state last set.  The clock counts whole seconds.
// EFI_INVALID_PARAMETER for a NULL Time.
EFI_STATUS RealTimeClock::GetTime(EFI_TIME *Time, EFI_TIME_CAPABILITIES *Capabilities) {
  if (Time == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_TIME Now = Template_;
  FromSeconds(BaseSeconds_ + (int64_t)(Time_.Now() / kTicksPerSecond), &Now);
  *Time = Now;
  if (Capabilities != nullptr) {
    Capabilities->Resolution = 1;
    Capabilities->Accuracy = 50000000;  // 50 ppm
    Capabilities->SetsToZero = FALSE;
  }
  return EFI_SUCCESS;
}

// SetTime: the clock reads Time from now on.  EFI_INVALID_PARAMETER for a
// NULL or invalid time (see IsValid).
EFI_STATUS RealTimeClock::SetTime(const EFI_TIME *Time) {
  if (Time == nullptr || !IsValid(*Time)) {
    return EFI_INVALID_PARAMETER;
  }
  BaseSeconds_ = ToSeconds(*Time) - (int64_t)(Time_.Now() / kTicksPerSecond);
  Template_.TimeZone = Time->TimeZone;
  Template_.Daylight = Time->Daylight;
  return EFI_SUCCESS;
}

// GetWakeupTime: whether the alarm is on, whether its time has come, and the
// time it is set to.  EFI_INVALID_PARAMETER for any NULL argument.
EFI_STATUS RealTimeClock::GetWakeupTime(BOOLEAN *Enabled, BOOLEAN *Pending, EFI_TIME *Time) {
  if (Enabled == nullptr || Pending == nullptr || Time == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  int64_t Now = BaseSeconds_ + (int64_t)(Time_.Now() / kTicksPerSecond);
  *Enabled = WakeEnabled_ ? TRUE : FALSE;
  *Pending = WakeEnabled_ && Now >= ToSeconds(Wake_) ? TRUE : FALSE;
  *Time = Wake_;
  return EFI_SUCCESS;
}

// SetWakeupTime: arms the alarm at Time, or (Enable FALSE) disarms it, when
// Time may be NULL.  EFI_INVALID_PARAMETER arming with a NULL or invalid time.
EFI_STATUS RealTimeClock::SetWakeupTime(BOOLEAN Enable, const EFI_TIME *Time) {
  if (!Enable) {
    WakeEnabled_ = false;
    return EFI_SUCCESS;
  }
  if (Time == nullptr || !IsValid(*Time)) {
    return EFI_INVALID_PARAMETER;
  }
  Wake_ = *Time;
  WakeEnabled_ = true;
  return EFI_SUCCESS;
}

// The field ranges of EFI_TIME: years 1900..9999, days that exist in their
// month (29 February in leap years only), a time zone within a day of UTC or
// unspecified, and only the two daylight bits.
bool RealTimeClock::IsValid(const EFI_TIME &Time) {
  if (Time.Year < 1900 || Time.Year > 9999 || Time.Month < 1 || Time.Month > 12) {
    return false;
  }
  if (Time.Day < 1 || Time.Day > DaysInMonth(Time.Year, Time.Month)) {
    return false;
  }
  if (Time.Hour > 23 || Time.Minute > 59 || Time.Second > 59 || Time.Nanosecond > 999999999) {
    return false;
  }
  if ((Time.TimeZone < -1440 || Time.TimeZone > 1440) && Time.TimeZone != EFI_UNSPECIFIED_TIMEZONE) {
    return false;
  }
  return (Time.Daylight & ~(EFI_TIME_ADJUST_DAYLIGHT | EFI_TIME_IN_DAYLIGHT)) == 0;
}

}  // namespace host
