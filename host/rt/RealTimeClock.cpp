#include "host/rt/RealTimeClock.h"
namespace host {
RealTimeClock::RealTimeClock(Clock &Time) : Time_(Time), BaseSeconds_(0), Template_{} {}
}  // namespace host
