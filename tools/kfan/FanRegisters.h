// Fan-controller register programs: a fan-curve record and a profile
// turned into the register writes of the board's two fan controllers, in
// the order the controllers need them.
//
// The main controller (fan ids 14, 15, 16, 17, 29, 18 on channels 1 to 6)
// is reached through FanControlProtocol, banks 0 and 2; the extension
// controller (fan ids 20, 21, 22, index 0 to 2) through
// BoardRegisterAccessProtocol, bank 5, where a channel is selected before
// its registers are written.  The main headers' mode lines are two 32-bit
// memory-mapped registers reached through the hardware seam.  Statuses of
// the register interfaces are not examined: a missing interface leaves its
// channels unprogrammed.  Nothing here reads speeds or temperatures, and
// nothing is cached: every read-modify-write reads the register again.
//
// Slopes are in thousandths of a duty unit per degree.  A slope is coded
// for the controller on its full value: steep slopes saturate at the
// steepest code instead of wrapping into a shallow one, and a falling
// slope codes as flat.
#pragma once

#include "Uefi.h"
#include "protocol/FanCurveTable.h"

// The steepest slope code, and the slope value of a segment that does not
// advance in temperature (coded as the steepest).
#define FAN_SLOPE_CODE_MAX 0x7F
#define FAN_SLOPE_VERTICAL 0x40000000LL

// The main controller's channel (1..6) of a fan id, 0 for other fans; the
// extension controller's index (0..2) of a fan id, 0xFF for other fans.
UINT8 MainFanChannel(UINT32 FanId);
UINT8 ExtFanIndex(UINT32 FanId);

// (D1 - D0) x 1000 / (T1 - T0), truncated toward zero; FAN_SLOPE_VERTICAL
// when T1 <= T0.
INT64 FanSlope(UINT32 T0, UINT32 D0, UINT32 T1, UINT32 D1);
// The controller's code of a slope: whole duty units in bits 3..6, eighths
// in bits 0..2; FAN_SLOPE_CODE_MAX from 16 units per degree up, 0 for a
// falling slope.
UINT8 SlopeCode(INT64 Slope);

// Locates FanControlProtocol and keeps it for the main-controller programs
// below (which write nothing while none is kept).
VOID MainFanLocate(VOID);

// The main-controller programs of channel Channel (1..6; others write
// nothing).
VOID MainFanFullSpeed(UINT8 Channel);
// The curve (T0, D0) -> (T1, D1) -> (T2, 255).
VOID MainFanPresetThreePoint(UINT8 Channel, UINT32 T0, UINT32 T1, UINT32 T2, UINT32 D0, UINT32 D1);
// The curve (T0, D0) -> (T1, 255).
VOID MainFanPresetTwoPoint(UINT8 Channel, UINT32 T0, UINT32 T1, UINT32 D0);
// The three inner points of a manual curve.
VOID MainFanManualCurve(UINT8 Channel, UINT32 T1, UINT32 T2, UINT32 T3, UINT32 D1, UINT32 D2, UINT32 D3);
// Profile 0, 1, 2: the Standard, Silent or Turbo curve of Record (three
// points in the mode-3 record, two otherwise); 3: the manual curve, the fan
// stopping below its first point when FanOff is 1 (never on channel 1, the
// CPU FAN); 4: full speed; any other profile writes nothing.
VOID MainFanChannelApply(UINT8 Channel, const FAN_CURVE_RECORD *Record, UINT32 Profile, UINT8 FanOff);

// Programs extension channel Index (0..2) with the profile's three points
// of Record, then its header bit and fan-off bit by ModeFlag (1: mode 2
// with the fan-off bit, 0: mode 3, other flags neither), and enables it.
VOID ExtFanChannelApply(const FAN_CURVE_RECORD *Record, UINT32 Profile, UINT8 FanOff, UINT32 ModeFlag, UINT8 Index);

// Header modes: Mode 2 or 3; other modes change nothing.  SetMainHeaderMode
// takes the main channel as fan id - 14 (0..4: fans 14 to 18).
VOID SetMainHeaderMode(UINT8 Channel, UINT8 Mode);
VOID SetExtHeaderMode(UINT8 Index, UINT8 Mode);
// The extension controller's header register (bank 5, 0x80), read without
// selecting a channel: a set bit (0x10 << index) means mode 3.  FALSE when
// BoardRegisterAccessProtocol is absent (*Value is then untouched).
BOOLEAN ExtFanReadHeader(UINT8 *Value);
// The header bit of extension index Index in that register.
UINT8 ExtFanHeaderBit(UINT8 Index);
