// Calendar time from the platform's real-time clock.
#include "include/errno.h"
#include "include/time.h"

#include "engine/rtl/Rtl.h"

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long long DaysFromCivil(long long Year, unsigned Month, unsigned Day) {
  Year -= Month <= 2;
  long long Era = (Year >= 0 ? Year : Year - 399) / 400;
  unsigned YearOfEra = (unsigned)(Year - Era * 400);
  unsigned DayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
  unsigned DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  return Era * 146097 + (long long)DayOfEra - 719468;
}

// Reads the clock as seconds and nanoseconds since the epoch, its value
// taken as UTC (no caller here needs more than differences of it).
bool ReadClock(struct timespec *Time) {
  if (gRT == NULL || gRT->GetTime == NULL) {
    errno = EIO;
    return false;
  }
  EFI_TIME Now;
  if (EFI_ERROR(gRT->GetTime(&Now, NULL)) || Now.Month < 1 || Now.Month > 12 || Now.Day < 1 || Now.Day > 31) {
    errno = EIO;
    return false;
  }
  long long Seconds = DaysFromCivil(Now.Year, Now.Month, Now.Day) * 86400LL + Now.Hour * 3600LL +
                      Now.Minute * 60LL + Now.Second;
  Time->tv_sec = Seconds;
  Time->tv_nsec = Now.Nanosecond < 1000000000U ? (long)Now.Nanosecond : 0;
  return true;
}

}  // namespace

extern "C" int clock_gettime(clockid_t Clock, struct timespec *Time) {
  if (Clock != CLOCK_REALTIME && Clock != CLOCK_MONOTONIC) {
    errno = EINVAL;
    return -1;
  }
  return ReadClock(Time) ? 0 : -1;
}

extern "C" time_t time(time_t *Result) {
  struct timespec Now;
  time_t Seconds = ReadClock(&Now) ? Now.tv_sec : (time_t)-1;
  if (Result != NULL) {
    *Result = Seconds;
  }
  return Seconds;
}
