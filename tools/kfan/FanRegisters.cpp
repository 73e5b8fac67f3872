#include "tools/kfan/FanRegisters.h"

#include "engine/rtl/Rtl.h"
#include "hw/HardwareAccess.h"
#include "protocol/FanControl.h"

#define MAIN_BANK_CURVE 0  // stop, first and last temperature, first duty, slope
#define MAIN_BANK_MIDDLE 2 // middle temperature and the slope change
#define MAIN_CURVE_UPDATE 0x0A  // bit 7 pulsed after a curve is written
#define MAIN_STOP_NEVER 0x80
#define EXT_BANK 5
#define EXT_PAGE 0xFF
#define EXT_SELECT 0x43
#define EXT_CURVE_FIRST 0x4A  // temperature, duty pairs at 0x4A/0x4B, 0x4C/0x4D, 0x4E/0x4F
#define EXT_HEADER 0x80
#define EXT_FAN_OFF 0x86
#define EXT_ENABLE 0x69
#define HEADER_LINE_FIRST 0xFEC30000ULL
#define HEADER_LINE_SECOND 0xFEC30008ULL

// Codes are whole units in bits 3..6 and eighths in bits 0..2: from 16
// units per degree (16000) up nothing larger fits.
#define SLOPE_SATURATED 16000

namespace {

struct MAIN_FAN_CHANNEL {
  UINT32 FanId;
  UINT8 CurveBlock;   // bank 0; +0 is the stop temperature
  UINT8 MiddleBlock;  // bank 2
  UINT8 Control;      // bank 0; bit 7 runs the curve
};

// By channel number - 1.
const MAIN_FAN_CHANNEL mMainChannels[] = {
    {14, 0x60, 0x10, 0x15}, {15, 0x68, 0x20, 0x16}, {16, 0x70, 0x30, 0x17},
    {17, 0x78, 0x40, 0x1E}, {29, 0xA0, 0x50, 0x1F}, {18, 0xA8, 0x60, 0x92},
};
#define MAIN_CHANNEL_COUNT (sizeof(mMainChannels) / sizeof(mMainChannels[0]))
#define CPU_FAN_CHANNEL 1

struct EXT_FAN_CHANNEL {
  UINT32 FanId;
  UINT8 Selector;
  UINT8 FanOffBit;  // in EXT_FAN_OFF
  UINT8 EnableBit;  // in EXT_ENABLE
};

const EXT_FAN_CHANNEL mExtChannels[] = {{20, 10, 0x01, 0x04}, {21, 11, 0x02, 0x08}, {22, 12, 0x04, 0x10}};
#define EXT_CHANNEL_COUNT (sizeof(mExtChannels) / sizeof(mExtChannels[0]))

// The header-line bit of the main headers by fan id - 14 (fans 14 to 18).
const UINT8 mHeaderLineBit[] = {1, 3, 4, 5, 2};

FAN_CONTROL_PROTOCOL *mFanControl = NULL;

const MAIN_FAN_CHANNEL *MainChannel(UINT8 Channel) {
  return Channel >= 1 && Channel <= MAIN_CHANNEL_COUNT ? &mMainChannels[Channel - 1] : NULL;
}

UINT8 MainRead(UINT8 Bank, UINT8 Register) {
  UINT8 Value = 0;
  mFanControl->ReadRegister(Bank, Register, &Value);
  return Value;
}

VOID MainWrite(UINT8 Bank, UINT8 Register, UINT32 Value) { mFanControl->WriteRegister(Bank, Register, (UINT8)Value); }

// Register = (Register AND Keep) OR Set.
VOID MainModify(UINT8 Bank, UINT8 Register, UINT8 Keep, UINT8 Set) {
  MainWrite(Bank, Register, (MainRead(Bank, Register) & Keep) | Set);
}

// Every curve program starts with the slope change and the middle
// registers cleared.
VOID MainClearMiddle(const MAIN_FAN_CHANNEL *C) {
  MainWrite(MAIN_BANK_MIDDLE, C->MiddleBlock + 1, 0);
  MainWrite(MAIN_BANK_MIDDLE, C->MiddleBlock + 5, 0);
  MainWrite(MAIN_BANK_MIDDLE, C->MiddleBlock + 9, 0);
}

// The first segment: from (First, Duty) with slope code Code up to Last;
// bit 7 of the slope register is the controller's own.
VOID MainWriteFirstSegment(const MAIN_FAN_CHANNEL *C, UINT32 First, UINT32 Last, UINT32 Duty, UINT8 Code) {
  MainWrite(MAIN_BANK_CURVE, C->CurveBlock, MAIN_STOP_NEVER);
  MainWrite(MAIN_BANK_CURVE, C->CurveBlock + 1, First);
  MainWrite(MAIN_BANK_CURVE, C->CurveBlock + 2, Last);
  MainWrite(MAIN_BANK_CURVE, C->CurveBlock + 3, Duty);
  MainModify(MAIN_BANK_CURVE, C->CurveBlock + 4, 0x80, Code);
}

// The slope change at the middle temperature; Decrease marks a slope that
// falls there.
VOID MainWriteMiddle(const MAIN_FAN_CHANNEL *C, UINT32 Middle, UINT8 ChangeCode, BOOLEAN Decrease) {
  MainWrite(MAIN_BANK_MIDDLE, C->MiddleBlock, Middle);
  MainWrite(MAIN_BANK_MIDDLE, C->MiddleBlock + 1, ChangeCode | 0x80);
  MainModify(MAIN_BANK_MIDDLE, C->MiddleBlock + 3, 0xFF, Decrease ? 0x80 : 0);
}

// The channel runs its curve, and the controller takes the new values.
VOID MainStartCurve(const MAIN_FAN_CHANNEL *C) {
  MainModify(MAIN_BANK_CURVE, C->Control, 0xFF, 0x80);
  MainModify(MAIN_BANK_CURVE, MAIN_CURVE_UPDATE, 0xFF, 0x80);
  MainModify(MAIN_BANK_CURVE, MAIN_CURVE_UPDATE, 0x7F, 0);
}

INT64 Magnitude(INT64 Value) { return Value < 0 ? -Value : Value; }

BOARD_REGISTER_ACCESS_PROTOCOL *LocateRegisterAccess(VOID) {
  BOARD_REGISTER_ACCESS_PROTOCOL *Access = NULL;
  return EFI_ERROR(gBS->LocateProtocol(&gBoardRegisterAccessProtocolGuid, NULL, (VOID **)&Access)) ? NULL : Access;
}

UINT8 ExtRead(BOARD_REGISTER_ACCESS_PROTOCOL *Access, UINT8 Register) {
  UINT8 Value = 0;
  Access->ReadRegister(EXT_BANK, Register, &Value);
  return Value;
}

VOID ExtWrite(BOARD_REGISTER_ACCESS_PROTOCOL *Access, UINT8 Register, UINT32 Value) {
  Access->WriteRegister(EXT_BANK, Register, (UINT8)Value);
}

VOID ExtSelect(BOARD_REGISTER_ACCESS_PROTOCOL *Access, const EXT_FAN_CHANNEL *C) {
  ExtWrite(Access, EXT_PAGE, 0);
  ExtWrite(Access, EXT_SELECT, C->Selector);
}

// The three points of a channel's curve: temperatures at 0x4A, 0x4C, 0x4E,
// then the duties at 0x4B, 0x4D, 0x4F.
VOID ExtFanWriteCurve(BOARD_REGISTER_ACCESS_PROTOCOL *Access, const EXT_FAN_CHANNEL *C, const FAN_CURVE *Curve,
                      UINTN First) {
  ExtSelect(Access, C);
  for (UINTN Point = 0; Point < 3; Point++) {
    ExtWrite(Access, (UINT8)(EXT_CURVE_FIRST + 2 * Point), Curve->X[First + Point]);
  }
  for (UINTN Point = 0; Point < 3; Point++) {
    ExtWrite(Access, (UINT8)(EXT_CURVE_FIRST + 2 * Point + 1), Curve->Y[First + Point]);
  }
}

}  // namespace

UINT8 MainFanChannel(UINT32 FanId) {
  for (UINTN Index = 0; Index < MAIN_CHANNEL_COUNT; Index++) {
    if (mMainChannels[Index].FanId == FanId) {
      return (UINT8)(Index + 1);
    }
  }
  return 0;
}

UINT8 ExtFanIndex(UINT32 FanId) {
  for (UINTN Index = 0; Index < EXT_CHANNEL_COUNT; Index++) {
    if (mExtChannels[Index].FanId == FanId) {
      return (UINT8)Index;
    }
  }
  return 0xFF;
}

INT64 FanSlope(UINT32 T0, UINT32 D0, UINT32 T1, UINT32 D1) {
  if (T1 <= T0) {
    return FAN_SLOPE_VERTICAL;
  }
  return ((INT64)D1 - (INT64)D0) * 1000 / ((INT64)T1 - (INT64)T0);
}

UINT8 SlopeCode(INT64 Slope) {
  if (Slope <= 0) {
    return 0;
  }
  if (Slope >= SLOPE_SATURATED) {
    return FAN_SLOPE_CODE_MAX;
  }
  return (UINT8)(8 * (Slope / 1000) + (Slope % 1000) / 125);
}

VOID MainFanLocate(VOID) {
  FAN_CONTROL_PROTOCOL *Control = NULL;
  mFanControl = EFI_ERROR(gBS->LocateProtocol(&gFanControlProtocolGuid, NULL, (VOID **)&Control)) ? NULL : Control;
}

VOID MainFanFullSpeed(UINT8 Channel) {
  const MAIN_FAN_CHANNEL *C = MainChannel(Channel);
  if (C == NULL || mFanControl == NULL) {
    return;
  }
  MainClearMiddle(C);
  MainWrite(MAIN_BANK_CURVE, C->CurveBlock, MAIN_STOP_NEVER);
  MainWrite(MAIN_BANK_CURVE, C->CurveBlock + 3, 0xFF);
}

VOID MainFanPresetThreePoint(UINT8 Channel, UINT32 T0, UINT32 T1, UINT32 T2, UINT32 D0, UINT32 D1) {
  const MAIN_FAN_CHANNEL *C = MainChannel(Channel);
  if (C == NULL || mFanControl == NULL) {
    return;
  }
  INT64 S1 = FanSlope(T0, D0, T1, D1);
  INT64 S2 = FanSlope(T1, D1, T2, 255);
  MainClearMiddle(C);
  MainWriteFirstSegment(C, T0, T2, D0, SlopeCode(S1));
  MainWrite(MAIN_BANK_CURVE, C->CurveBlock + 5, 0);
  MainWriteMiddle(C, T1, SlopeCode(Magnitude(S2 - S1)), S2 < S1);
  MainStartCurve(C);
}

VOID MainFanPresetTwoPoint(UINT8 Channel, UINT32 T0, UINT32 T1, UINT32 D0) {
  const MAIN_FAN_CHANNEL *C = MainChannel(Channel);
  if (C == NULL || mFanControl == NULL) {
    return;
  }
  MainClearMiddle(C);
  MainWriteFirstSegment(C, T0, T1, D0, SlopeCode(FanSlope(T0, D0, T1, 255)));
  MainWrite(MAIN_BANK_CURVE, C->CurveBlock + 5, 0);
  MainStartCurve(C);
}

/**
  The three inner points of a manual curve.  The first slope code is 0 when
  the duty falls to the second point; when that slope is the steepest the
  change at the middle point is the steepest too, without a decrease.
  Otherwise the change is the difference of the two slopes (the steepest
  when the third point does not advance in temperature), 0 when the duty
  falls to the third point.
**/
VOID MainFanManualCurve(UINT8 Channel, UINT32 T1, UINT32 T2, UINT32 T3, UINT32 D1, UINT32 D2, UINT32 D3) {
  const MAIN_FAN_CHANNEL *C = MainChannel(Channel);
  if (C == NULL || mFanControl == NULL) {
    return;
  }
  INT64 S1 = FanSlope(T1, D1, T2, D2);
  UINT8 FirstCode = SlopeCode(S1);
  BOOLEAN Saturated = S1 >= SLOPE_SATURATED;
  if (D2 < D1) {
    FirstCode = 0;
    Saturated = FALSE;
    if (T2 <= T1) {
      S1 = 0;  // a drop at one temperature: the controller runs flat
    }
  }
  UINT8 ChangeCode = FAN_SLOPE_CODE_MAX;
  BOOLEAN Decrease = FALSE;
  if (!Saturated) {
    if (T3 > T2) {
      INT64 S2 = FanSlope(T2, D2, T3, D3);
      ChangeCode = SlopeCode(Magnitude(S2 - S1));
      Decrease = S2 < S1;
    }
    if (D3 < D2) {
      ChangeCode = 0;
    }
  }
  MainClearMiddle(C);
  MainWriteFirstSegment(C, T1, T3, D1, FirstCode);
  MainWriteMiddle(C, T2, ChangeCode, Decrease);
  MainStartCurve(C);
}

VOID MainFanChannelApply(UINT8 Channel, const FAN_CURVE_RECORD *Record, UINT32 Profile, UINT8 FanOff) {
  const MAIN_FAN_CHANNEL *C = MainChannel(Channel);
  if (C == NULL || mFanControl == NULL || Record == NULL) {
    return;
  }
  const FAN_CURVE *Preset = Profile == 0 ? &Record->Standard : Profile == 1 ? &Record->Silent : &Record->Turbo;
  switch (Profile) {
    case 0:
    case 1:
    case 2:
      if (Record->ModeFlag == FAN_RECORD_MODE_3) {
        MainFanPresetThreePoint(Channel, Preset->X[0], Preset->X[1], Preset->X[2],
                                Preset->Y[0], Preset->Y[1]);
      } else {
        MainFanPresetTwoPoint(Channel, Preset->X[0], Preset->X[1], Preset->Y[0]);
      }
      break;
    case 3: {
      const FAN_CURVE *Manual = &Record->Manual;
      MainFanManualCurve(Channel, Manual->X[1], Manual->X[2], Manual->X[3],
                         Manual->Y[1], Manual->Y[2], Manual->Y[3]);
      BOOLEAN Stops = FanOff == 1 && Channel != CPU_FAN_CHANNEL;
      MainWrite(MAIN_BANK_CURVE, C->CurveBlock, Stops ? Manual->X[1] : MAIN_STOP_NEVER);
      break;
    }
    case 4:
      MainFanFullSpeed(Channel);
      break;
    default:
      break;
  }
}

VOID ExtFanChannelApply(const FAN_CURVE_RECORD *Record, UINT32 Profile, UINT8 FanOff, UINT32 ModeFlag, UINT8 Index) {
  if (Record == NULL || Index >= EXT_CHANNEL_COUNT) {
    return;
  }
  BOARD_REGISTER_ACCESS_PROTOCOL *Access = LocateRegisterAccess();
  if (Access == NULL) {
    return;
  }
  const EXT_FAN_CHANNEL *C = &mExtChannels[Index];
  ExtSelect(Access, C);
  const FAN_CURVE *Curves[] = {&Record->Standard, &Record->Silent, &Record->Turbo, &Record->Manual,
                               &Record->FullSpeed};
  if (Profile < sizeof(Curves) / sizeof(Curves[0])) {
    // The manual curve's outer points are fixed; its inner three are the ones drawn.
    ExtFanWriteCurve(Access, C, Curves[Profile], Profile == 3 ? 1 : 0);
  }
  if (ModeFlag == FAN_RECORD_MODE_2) {
    SetExtHeaderMode(Index, 2);
    ExtSelect(Access, C);
    UINT8 FanOffBits = ExtRead(Access, EXT_FAN_OFF);
    ExtWrite(Access, EXT_FAN_OFF, FanOff != 0 ? FanOffBits | C->FanOffBit : FanOffBits & ~C->FanOffBit);
  } else if (ModeFlag == FAN_RECORD_MODE_3) {
    SetExtHeaderMode(Index, 3);
  }
  ExtWrite(Access, EXT_ENABLE, ExtRead(Access, EXT_ENABLE) | C->EnableBit);
}

VOID SetMainHeaderMode(UINT8 Channel, UINT8 Mode) {
  if (Channel >= sizeof(mHeaderLineBit) || (Mode != 2 && Mode != 3)) {
    return;
  }
  UINT32 Bit = 1u << mHeaderLineBit[Channel];
  MmioWrite32(HEADER_LINE_FIRST, MmioRead32(HEADER_LINE_FIRST) | Bit);
  UINT32 Second = MmioRead32(HEADER_LINE_SECOND);
  MmioWrite32(HEADER_LINE_SECOND, Mode == 3 ? Second | Bit : Second & ~Bit);
}

VOID SetExtHeaderMode(UINT8 Index, UINT8 Mode) {
  BOARD_REGISTER_ACCESS_PROTOCOL *Access = LocateRegisterAccess();
  if (Index >= EXT_CHANNEL_COUNT || (Mode != 2 && Mode != 3) || Access == NULL) {
    return;
  }
  ExtSelect(Access, &mExtChannels[Index]);
  UINT8 Header = ExtRead(Access, EXT_HEADER);
  UINT8 Bit = ExtFanHeaderBit(Index);
  ExtWrite(Access, EXT_HEADER, Mode == 3 ? Header | Bit : Header & ~Bit);
}

BOOLEAN ExtFanReadHeader(UINT8 *Value) {
  BOARD_REGISTER_ACCESS_PROTOCOL *Access = LocateRegisterAccess();
  if (Access == NULL) {
    return FALSE;
  }
  *Value = ExtRead(Access, EXT_HEADER);
  return TRUE;
}

UINT8 ExtFanHeaderBit(UINT8 Index) { return (UINT8)(0x10 << Index); }
