// The millisecond clock over the time-stamp counter.
#include "gui/anim/Clock.h"

#include "engine/rtl/Rtl.h"
#include "hw/HardwareAccess.h"

namespace {

UINT64 gTscFrequency;

// The index of the highest set bit; -1 for 0.
INT32 HighestBit(UINT64 Value) {
  INT32 Index = -1;
  while (Value != 0) {
    Value >>= 1;
    Index++;
  }
  return Index;
}

// (Ticks / f) x Unit + ((r >> s) x Unit) / (f >> s), r = Ticks mod f, with
// s the highest bit of r minus Headroom (at least 0), so that the product
// stays within 64 bits.
UINT64 ScaleTicks(UINT64 Ticks, UINT64 Unit, INT32 Headroom) {
  UINT64 Frequency = GetTscFrequency();
  if (Frequency == 0) {
    return 0;
  }
  UINT64 Remainder = Ticks % Frequency;
  INT32 Shift = HighestBit(Remainder) - Headroom;
  if (Shift < 0) {
    Shift = 0;
  }
  UINT64 Divisor = Frequency >> Shift;
  if (Divisor == 0) {
    Divisor = 1;
  }
  return (Ticks / Frequency) * Unit + ((Remainder >> Shift) * Unit) / Divisor;
}

}  // namespace

UINT64 GetTscFrequency(VOID) {
  if (gTscFrequency == 0 && gBS != NULL) {
    UINT64 Start = AsmReadTsc();
    gBS->Stall(1000);
    gTscFrequency = (AsmReadTsc() - Start) * 1000;
  }
  return gTscFrequency;
}

VOID ResetTscFrequency(VOID) { gTscFrequency = 0; }

UINT64 TicksToMilliseconds(UINT64 Ticks) { return ScaleTicks(Ticks, 1000, 33); }

UINT64 TicksToNanoseconds(UINT64 Ticks) { return ScaleTicks(Ticks, 1000000000, 32); }

UINT64 GuiReadCounter(VOID) { return AsmReadTsc(); }

UINT64 GuiClockMs(VOID) { return TicksToMilliseconds(AsmReadTsc()); }
