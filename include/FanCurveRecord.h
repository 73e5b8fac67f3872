// The fan-curve record: the 224 bytes the fan-tuning page builds for one
// fan and hands to the fan-curve chart and the line graph (as pointers in
// their attribute lists).  Curves are five points, x[5] then y[5], in
// pixels relative to the plot origin; x grows to the right (temperature),
// y downwards (a smaller y is a higher duty).  The byte order of the preset
// curves is not their mode order: modes 0, 2, 1, 4, then the manual curve
// of mode 3.
#pragma once

#include "Uefi.h"

#define FAN_CURVE_POINTS 5
#define FAN_CURVE_MODE_MANUAL 3

#pragma pack(push, 1)
struct FAN_CURVE {
  INT32 X[FAN_CURVE_POINTS];
  INT32 Y[FAN_CURVE_POINTS];
};

struct FAN_CURVE_RECORD {
  UINT32 Value0;     // kept by the chart as a float
  INT32 Selector;    // the curve a line graph shows
  UINT32 Value8;     // copied to and from the chart
  UINT8 Reserved12;
  UINT8 StartAtZero;
  UINT8 Reserved14[2];
  FAN_CURVE Mode0;
  FAN_CURVE Mode2;
  FAN_CURVE Mode1;
  FAN_CURVE Mode4;
  FAN_CURVE Manual;  // mode 3
  UINT8 Reserved216[8];
};
#pragma pack(pop)
static_assert(sizeof(FAN_CURVE_RECORD) == 224, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Selector) == 4, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Value8) == 8, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, StartAtZero) == 13, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Mode0) == 16, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Mode2) == 56, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Mode1) == 96, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Mode4) == 136, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Manual) == 176, "fan-curve record layout");

// The curve of a mode (0 to 4), or NULL for another value.
inline FAN_CURVE *FanCurveOfMode(FAN_CURVE_RECORD *Record, INT32 Mode) {
  switch (Mode) {
    case 0: return &Record->Mode0;
    case 1: return &Record->Mode1;
    case 2: return &Record->Mode2;
    case 3: return &Record->Manual;
    case 4: return &Record->Mode4;
    default: return NULL;
  }
}
