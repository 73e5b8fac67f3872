/* Calendar time: the firmware's real-time clock through the runtime
 * services. */
#ifndef RTL_LIBC_TIME_H
#define RTL_LIBC_TIME_H

#include "_libc.h"

typedef long long time_t;

struct tm {
  int tm_sec;
  int tm_min;
  int tm_hour;
  int tm_mday;
  int tm_mon;
  int tm_year;
  int tm_wday;
  int tm_yday;
  int tm_isdst;
};

struct timespec {
  time_t tv_sec;
  long tv_nsec;
};

typedef int clockid_t;
#define CLOCK_REALTIME 0
#define CLOCK_MONOTONIC 1

LIBC_BEGIN
/* Seconds since 1970-01-01 00:00 by the real-time clock, its value taken
 * as UTC; (time_t)-1 when the clock cannot be read. */
time_t time(time_t *Result) LIBC_SYMBOL(time);
/* Both clocks read the real-time clock; -1 with EINVAL for others, or with
 * EIO when the clock cannot be read. */
int clock_gettime(clockid_t Clock, struct timespec *Time) LIBC_SYMBOL(clock_gettime);
LIBC_END

#endif
