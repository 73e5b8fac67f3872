// The fan-curve record: one fan header in one header mode with its five
// curves.  K-Fan keeps these records (its templates and the live table,
// which other drivers read through FanCurveTableProtocol, so the layout is
// fixed) and hands scaled copies to the fan-curve chart and the line graph
// as pointers in their attribute lists.  A curve is five points, X[5] then
// Y[5]: in K-Fan's records temperatures in degrees and duties 0..255, in a
// scaled copy pixels relative to the plot origin, x growing to the right
// (temperature) and y downwards (a smaller y is a higher duty).  The curve
// order is not the profile order: Standard (0), Turbo (2), Silent (1), Full
// Speed (4), then the manual curve (3).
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
  UINT32 FanId;         // the chart keeps these four bytes as a float
  UINT32 Profile;       // the curve a line graph shows
  UINT32 ModeFlag;      // 0 the mode-3 record, 1 the mode-2 record, 2 a header of one mode
  UINT8 FanOffOffered;  // the channel offers the fan-off option in this mode
  UINT8 FanOff;         // the fan may stop below the first manual point (the chart's start-at-zero flag)
  UINT8 Reserved[2];
  FAN_CURVE Standard;
  FAN_CURVE Turbo;
  FAN_CURVE Silent;
  FAN_CURVE FullSpeed;
  FAN_CURVE Manual;     // the user's points
  UINT32 MinimumTemperature;  // first temperature of the manual curve
  UINT32 MinimumDuty;         // first duty of the manual curve, floor of the second
};
#pragma pack(pop)
static_assert(sizeof(FAN_CURVE_RECORD) == 224, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Profile) == 4, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, ModeFlag) == 8, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, FanOffOffered) == 12, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, FanOff) == 13, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Standard) == 16, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Turbo) == 56, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Silent) == 96, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, FullSpeed) == 136, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Manual) == 176, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, MinimumTemperature) == 216, "fan-curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, MinimumDuty) == 220, "fan-curve record layout");

// The curve of a profile (0 to 4), or NULL for another value.
inline FAN_CURVE *FanCurveOfMode(FAN_CURVE_RECORD *Record, INT32 Mode) {
  switch (Mode) {
    case 0: return &Record->Standard;
    case 1: return &Record->Silent;
    case 2: return &Record->Turbo;
    case 3: return &Record->Manual;
    case 4: return &Record->FullSpeed;
    default: return NULL;
  }
}
