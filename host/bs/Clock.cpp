#include "host/bs/Clock.h"
namespace host {
void Clock::SetNow(uint64_t Now) { Now_ = Now; }
}  // namespace host
