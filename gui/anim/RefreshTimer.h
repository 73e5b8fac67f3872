// Refresh timers: the callback timers (gui/anim/TimerService.h) through
// which pages and live controls get their periodic refresh event.  An id
// of TIMER_ID_NONE or 0 is no timer; replacing stops the old one first, so
// a control never leaves a timer behind that would call it after it is
// gone.
#pragma once

#include "Uefi.h"
#include "gui/anim/TimerService.h"

// Stops the timer *Id names (if any) and takes a callback timer of Period
// 100 ms ticks for Client; *Id is TIMER_ID_NONE when none was free.
VOID ReplaceRefreshTimer(CTimerClient *Client, UINT32 *Id, UINT32 Period);
// Stops the timer *Id names (if any); *Id becomes TIMER_ID_NONE.
VOID CancelRefreshTimer(UINT32 *Id);
