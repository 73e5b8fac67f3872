// The toolkit's clock: the processor's time-stamp counter, its frequency
// measured once across a 1 ms Stall, and milliseconds derived from it.  On
// the host the counter follows the platform's virtual clock, so tests move
// GUI time by advancing that clock.
#pragma once

#include "Uefi.h"

// Counter ticks per second: the counter difference across Stall(1000)
// times 1000, measured on the first call and kept.
UINT64 GetTscFrequency(VOID);
// Milliseconds of a counter value: whole seconds times 1000 plus the
// remainder scaled, in 64-bit arithmetic without overflow.
UINT64 TicksToMilliseconds(UINT64 Ticks);
// Nanoseconds of a counter difference, likewise.
UINT64 TicksToNanoseconds(UINT64 Ticks);
// The millisecond clock: TicksToMilliseconds of the counter now.
UINT64 GuiClockMs(VOID);
// The counter now.
UINT64 GuiReadCounter(VOID);
// Forgets the measured frequency (tests that change the counter's rate).
VOID ResetTscFrequency(VOID);
