// K-Fan: the fan-curve data of the board's fan headers and the three
// operations on it.  Loading builds the writable templates (two records
// per channel, one per header mode) and the live table from the engine's
// cached KFan and KFanConfig bytes, FanCalibrateData and SetupHWMFeatures;
// applying stores one channel's choice in the cached KFan bytes and the
// live record and programs the fan controller; switching a header mode
// swaps the live record to the other mode's template.
//
// Units: temperatures in whole degrees Celsius, duties 0..255, percents
// 0..100.  Conversions are single precision, rounded by adding 0.5 and
// truncating; a percent above 100 counts as 100, a duty above 255 as 255.
//
// The live table is FanCurveTableProtocol's interface: other drivers keep
// its address and see every later change.  The templates and the live table
// live for the driver's lifetime.  Applied choices reach NVRAM only when the
// session is saved; the controller runs them at once.
#pragma once

#include "Uefi.h"
#include "FanCurveRecord.h"
#include "protocol/FanCurveTable.h"

// KFanProfile.
#define KFAN_PROFILE_STANDARD 0
#define KFAN_PROFILE_SILENT 1
#define KFAN_PROFILE_TURBO 2
#define KFAN_PROFILE_MANUAL 3
#define KFAN_PROFILE_FULL_SPEED 4
#define KFAN_PROFILE_COUNT 5

// Channel groups: the chassis and extension groups share Apply All.
#define KFAN_GROUP_CPU 0
#define KFAN_GROUP_CHASSIS 1
#define KFAN_GROUP_EXTENSION 2
#define KFAN_GROUP_SINGLE 4

// The fan ids the page and the dashboard tell apart.
#define KFAN_FAN_CPU 14
#define KFAN_FAN_PUMP 18
#define KFAN_FAN_COV 29

// One fan header, in the order of the K-Fan page's fan list.
struct KFAN_CHANNEL {
  UINT32 FanId;
  UINT32 NameToken;  // a token of the driver's own string package
  UINT16 Group;
  UINT8 Present;
  UINT8 Pad;
};
static_assert(sizeof(KFAN_CHANNEL) == 12, "K-Fan channel row");

#define KFAN_CHANNEL_COUNT 9
#define KFAN_TEMPLATE_COUNT 18
extern const KFAN_CHANNEL KFanChannelTable[KFAN_CHANNEL_COUNT];
// Two per channel (mode 3, then mode 2) in the channel order 14, 15, 16,
// 17, 18, 20, 21, 22, 29.
extern FAN_CURVE_RECORD FanCurveTemplates[KFAN_TEMPLATE_COUNT];
// Indexed by fan id - 14; entries of fans that do not exist stay zero.
extern FAN_CURVE_RECORD FanCurveTable[FAN_CURVE_TABLE_ENTRIES];

// The variables.  KFan: one 24-byte block per channel; KFanConfig: the
// preset curves of the six main-controller channels and the Turbo and
// Silent temperature offsets.
#define KFAN_VARIABLE_SIZE 216
#define KFAN_CONFIG_MIN_SIZE 182
#define FAN_CALIBRATE_DATA_SIZE 8
#define SETUP_HWM_FEATURES_SIZE 7
#define KFAN_BLOCK_SIZE 24
#define KFAN_CONTROL_MODE 0  // 0 off (Full Speed), 1 automatic, 2 header mode 2, 3 header mode 3
#define KFAN_PROFILE_BYTE 1
#define KFAN_SPEED_LIMIT 8   // (value + 1) x 100 rpm, for the status texts
#define KFAN_MANUAL_T3 9     // each manual byte: the mode-3 value, then the mode-2 value
#define KFAN_MANUAL_D3 11
#define KFAN_MANUAL_T2 13
#define KFAN_MANUAL_D2 15
#define KFAN_MANUAL_T1 17
#define KFAN_MANUAL_D1 19
#define KFAN_FAN_OFF 21

UINT32 DutyFromPercent(UINT32 Percent);
UINT32 PercentFromDuty(UINT32 Duty);
// Temperatures[0] = Lowest, the others at least 5 degrees apart above it,
// the last no higher than Highest, and the inner ones at least 5 below the
// next (unsigned comparisons).
VOID FanCurveClampTemperatures(INT32 Temperatures[5], UINT8 Highest, UINT8 Lowest);
// A curve in chart pixels, origin at the top left: a temperature becomes
// Width x t / 100, a duty Height - Height x percent / 100.
VOID FanCurveScale(FAN_CURVE *Curve, UINT32 Width, UINT32 Height);
// The inverse for the K-Fan chart's plot area (495 x 246); positions
// left of, above or below it count as its edge.
VOID FanCurveUnscale(FAN_CURVE *Curve);
// Every curve of Record scaled to the K-Fan chart's plot area.
VOID FanRecordScale(FAN_CURVE_RECORD *Record);
#define KFAN_PLOT_WIDTH 495
#define KFAN_PLOT_HEIGHT 246

/**
  Rebuilds the templates and the live table from the variables and
  publishes the table (installed once, reinstalled by later loads so that
  listeners hear of it).

  @return the status of publishing the table; EFI_NOT_FOUND (nothing
          changed) without the kept BoardVariableAccessProtocol or the
          cached KFan or KFanConfig; EFI_BAD_BUFFER_SIZE (nothing changed)
          when either is shorter than its layout.
**/
EFI_STATUS KFanLoadSettings(VOID);

/**
  Stores one channel's choice in the cached KFan bytes, its template and
  its live record, and programs the controller.  Points (the user's five
  points, duties 0..255) are read only for the Manual profile and may be
  NULL for every other; ModeFlag is that of the record shown for the
  channel.  Unknown fan ids, a Manual choice without points and a missing
  or short cached KFan change nothing.
**/
VOID KFanApplyChannel(UINT32 FanId, UINT32 Profile, const FAN_CURVE *Points, UINT32 ModeFlag, UINT8 FanOff);

// Sets a channel's header to mode 2 (ToModeTwo) or 3 and makes that mode's
// template its live record; KFan changes on the next apply.  Unknown fan
// ids are ignored.
VOID KFanSwitchHeaderMode(UINT32 FanId, BOOLEAN ToModeTwo);

// The channel row of a fan id, or NULL.
const KFAN_CHANNEL *KFanFindChannel(UINT32 FanId);
// The live record of a channel's fan id, or NULL for an unknown fan.
FAN_CURVE_RECORD *KFanLiveRecord(UINT32 FanId);
