#include "host/bs/Clock.h"

namespace host {

// Time never runs backwards: a later position only.
void Clock::SetNow(uint64_t Now) {
  if (Now > Now_) {
    Now_ = Now;
  }
}

}  // namespace host
