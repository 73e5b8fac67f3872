// The K-Fan conversions: percent and duty, the temperature clamp of a
// manual curve and the scaling between curves and chart pixels.
#include "tools/kfan/KFan.h"

namespace {

// Truncation of a non-negative single-precision value; negative values
// count as 0 and values beyond 32 bits as the largest.
UINT32 Truncate(float Value) {
  if (!(Value > 0.0f)) {
    return 0;
  }
  return Value >= 4294967040.0f ? 0xFFFFFFFFu : (UINT32)Value;
}

}  // namespace

UINT32 DutyFromPercent(UINT32 Percent) {
  if (Percent > 100) {
    Percent = 100;
  }
  return Truncate((float)Percent * 255.0f / 100.0f + 0.5f);
}

UINT32 PercentFromDuty(UINT32 Duty) {
  if (Duty > 255) {
    Duty = 255;
  }
  return Truncate((float)Duty * 100.0f / 255.0f + 0.5f);
}

VOID FanCurveClampTemperatures(INT32 Curve[5], UINT8 Highest, UINT8 Lowest) {
  UINT32 *Temperatures = (UINT32 *)Curve;  // compared unsigned
  Temperatures[0] = Lowest;
  for (UINT32 Index = 1; Index < 5; Index++) {
    UINT32 Floor = (UINT32)Lowest + 5 * (Index - 1);
    if (Temperatures[Index] < Floor) {
      Temperatures[Index] = Floor;
    }
  }
  if (Temperatures[4] > Highest) {
    Temperatures[4] = Highest;
  }
  if (Temperatures[3] > Temperatures[4]) {
    Temperatures[3] = Temperatures[4];
  }
  if (Temperatures[2] > Temperatures[3] - 5) {
    Temperatures[2] = Temperatures[3] - 5;
  }
  if (Temperatures[1] > Temperatures[2] - 5) {
    Temperatures[1] = Temperatures[2] - 5;
  }
}

VOID FanCurveScale(FAN_CURVE *Curve, UINT32 Width, UINT32 Height) {
  for (UINT32 Index = 0; Index < 5; Index++) {
    Curve->X[Index] = (INT32)Truncate((float)Width * (float)(UINT32)Curve->X[Index] / 100.0f + 0.5f);
    float Percent = (float)PercentFromDuty((UINT32)Curve->Y[Index]);
    Curve->Y[Index] = (INT32)Truncate((float)Height - Percent * (float)Height / 100.0f + 0.5f);
  }
}

VOID FanCurveUnscale(FAN_CURVE *Curve) {
  for (UINT32 Index = 0; Index < 5; Index++) {
    Curve->X[Index] = (INT32)Truncate((float)Curve->X[Index] * 100.0f / KFAN_PLOT_WIDTH + 0.5f);
    INT32 Y = Curve->Y[Index] < 0 ? 0 : Curve->Y[Index] > KFAN_PLOT_HEIGHT ? KFAN_PLOT_HEIGHT : Curve->Y[Index];
    UINT32 Percent = Truncate((float)(KFAN_PLOT_HEIGHT - Y) * 100.0f / KFAN_PLOT_HEIGHT + 0.5f);
    Curve->Y[Index] = (INT32)DutyFromPercent(Percent);
  }
}

VOID FanRecordScale(FAN_CURVE_RECORD *Record) {
  FAN_CURVE *Curves[] = {&Record->Standard, &Record->Turbo, &Record->Silent, &Record->FullSpeed, &Record->Manual};
  for (FAN_CURVE *Curve : Curves) {
    FanCurveScale(Curve, KFAN_PLOT_WIDTH, KFAN_PLOT_HEIGHT);
  }
}
