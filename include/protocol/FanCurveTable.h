// The fan-curve records of the K-Fan settings as other drivers read them:
// FanCurveTableProtocol's interface is the live table itself (sixteen
// records, indexed by fan id - 14), so a reader sees every later change.
// KFanApplyProtocol carries no interface: its installation asks the
// platform's fan-optimising driver to optimise every fan, which writes
// FanCalibrateData before the install returns.
#pragma once

#include "uefi/UefiBaseType.h"

// Five points (Temperature[i], Duty[i]); temperatures in degrees Celsius,
// duties 0..255 (255 full speed).
struct FAN_CURVE {
  UINT32 Temperature[5];
  UINT32 Duty[5];
};
static_assert(sizeof(FAN_CURVE) == 40, "fan curve layout");

// Values of ModeFlag.
#define FAN_RECORD_MODE_3 0      // the record of header mode 3
#define FAN_RECORD_MODE_2 1      // the record of header mode 2
#define FAN_RECORD_MODE_FIXED 2  // a header whose mode cannot be chosen

// One channel in one header mode.  The curve order is not the profile
// order (0 Standard, 1 Silent, 2 Turbo, 3 Manual, 4 Full Speed).
struct FAN_CURVE_RECORD {
  UINT32 FanId;
  UINT32 Profile;
  UINT32 ModeFlag;
  UINT8 FanOffOffered;  // the channel offers the fan-off option in this mode
  UINT8 FanOff;         // the fan may stop below the first manual point
  UINT8 Reserved[2];
  FAN_CURVE Standard;
  FAN_CURVE Turbo;
  FAN_CURVE Silent;
  FAN_CURVE FullSpeed;
  FAN_CURVE Manual;
  UINT32 MinimumTemperature;  // first temperature of the manual curve
  UINT32 MinimumDuty;         // first duty of the manual curve, floor of the second
};
static_assert(sizeof(FAN_CURVE_RECORD) == 224, "fan curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, FanOffOffered) == 12, "fan curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, FanOff) == 13, "fan curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Standard) == 16, "fan curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Turbo) == 56, "fan curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Silent) == 96, "fan curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, FullSpeed) == 136, "fan curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, Manual) == 176, "fan curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, MinimumTemperature) == 216, "fan curve record layout");
static_assert(offsetof(FAN_CURVE_RECORD, MinimumDuty) == 220, "fan curve record layout");

#define FAN_CURVE_TABLE_ENTRIES 16
#define FAN_CURVE_FIRST_FAN_ID 14

inline constexpr EFI_GUID gFanCurveTableProtocolGuid = {
    0x668A01C6, 0x3A88, 0x4C0A, {0x91, 0x52, 0xA1, 0xB8, 0x3F, 0xB8, 0x41, 0x96}};
inline constexpr EFI_GUID gKFanApplyProtocolGuid = {
    0x11E1E16E, 0x6536, 0x45B2, {0xB4, 0xBD, 0x1B, 0xD9, 0x2C, 0x05, 0x16, 0xDC}};
