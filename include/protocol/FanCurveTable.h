// The fan-curve records of the K-Fan settings as other drivers read them:
// FanCurveTableProtocol's interface is the live table itself (sixteen
// records, indexed by fan id - 14), so a reader sees every later change.
// KFanApplyProtocol carries no interface: its installation asks the
// platform's fan-optimising driver to optimise every fan, which writes
// FanCalibrateData before the install returns.
#pragma once

#include "FanCurveRecord.h"
#include "uefi/UefiBaseType.h"

// Values of a record's ModeFlag.
#define FAN_RECORD_MODE_3 0      // the record of header mode 3
#define FAN_RECORD_MODE_2 1      // the record of header mode 2
#define FAN_RECORD_MODE_FIXED 2  // a header whose mode cannot be chosen

#define FAN_CURVE_TABLE_ENTRIES 16
#define FAN_CURVE_FIRST_FAN_ID 14

inline constexpr EFI_GUID gFanCurveTableProtocolGuid = {
    0x668A01C6, 0x3A88, 0x4C0A, {0x91, 0x52, 0xA1, 0xB8, 0x3F, 0xB8, 0x41, 0x96}};
inline constexpr EFI_GUID gKFanApplyProtocolGuid = {
    0x11E1E16E, 0x6536, 0x45B2, {0xB4, 0xBD, 0x1B, 0xD9, 0x2C, 0x05, 0x16, 0xDC}};
