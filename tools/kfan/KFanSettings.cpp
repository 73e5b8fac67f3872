// The K-Fan settings: the channel table, the templates and the live table,
// loaded from the variables, changed by applying a channel's choice and by
// switching its header mode.
#include "engine/rtl/Rtl.h"
#include "frontend/setup/SetupEntry.h"
#include "guid/BoardVariables.h"
#include "protocol/BoardVariableAccess.h"
#include "resources/strings/SetupStrings.h"
#include "tools/kfan/FanRegisters.h"
#include "tools/kfan/KFan.h"

// The COV FAN (29) stands before the extension fans here but last in mFans. This file searches
// both tables by fan id, so their orders need not agree.
const KFAN_CHANNEL KFanChannelTable[KFAN_CHANNEL_COUNT] = {
    {14, STR_KFAN_CPU_FAN, KFAN_GROUP_CPU, 1, 0},        {15, STR_KFAN_CHA1_FAN, KFAN_GROUP_CHASSIS, 1, 0},
    {16, STR_KFAN_CHA2_FAN, KFAN_GROUP_CHASSIS, 1, 0},   {17, STR_KFAN_HAMP_FAN, KFAN_GROUP_CHASSIS, 1, 0},
    {18, STR_KFAN_W_PUMP, KFAN_GROUP_SINGLE, 1, 0},      {29, STR_KFAN_COV_FAN, KFAN_GROUP_SINGLE, 1, 0},
    {20, STR_KFAN_EXT_FAN1, KFAN_GROUP_EXTENSION, 1, 0}, {21, STR_KFAN_EXT_FAN2, KFAN_GROUP_EXTENSION, 1, 0},
    {22, STR_KFAN_EXT_FAN3, KFAN_GROUP_EXTENSION, 1, 0},
};

namespace {

// Marks a byte or block a fan does not have. It is no valid index, so the fan's kind or the value
// itself must be checked before such a field is used.
#define NONE 0xFF
// The temperature of the last manual point, also the cap on the stored third point. Extension fans
// use it too; only the COV FAN goes up to 95.
#define MAIN_HIGHEST 75
#define COV_HIGHEST 95
// KFanConfig: the Turbo (subtracted) and Silent (added) temperature offsets
// of the mode-3 curves; the mode-2 ones follow five bytes on.
#define CONFIG_BLOCK_SIZE 18
// A block holds two curves of nine bytes, five temperatures and then four duties: mode 3 at 0 to
// 8, mode 2 at 9 to 17.
#define CONFIG_MODE_2_CURVE 9
// Five offsets per mode, one for each curve point: Turbo at 162 to 166 for mode 3 and 167 to 171
// for mode 2, Silent likewise from 172.
#define CONFIG_TURBO_OFFSETS 162
#define CONFIG_SILENT_OFFSETS 172
#define CONFIG_MODE_2_OFFSETS 5
// The minimum duty of a main channel without calibration data.
#define DEFAULT_MINIMUM_DUTY_MODE_2 153
// Duties run from 0 to 255, so 51 is 20 percent and the mode-2 default of 153 is 60 percent.
#define DEFAULT_MINIMUM_DUTY_MODE_3 51
// The manual t0 of the extension channels before the clamp.
#define EXT_MANUAL_T0_MODE_3 20
#define EXT_MANUAL_T0_MODE_2 40

// The kind decides where the presets come from, how the header mode is found and which driver call
// programs the fan. The COV FAN is programmed through the main fan calls.
enum KFAN_KIND { KIND_MAIN, KIND_COV, KIND_EXT };

// Where each fan's data lies.  Slot: its KFan block and its template pair
// (the two orders agree).
struct KFAN_FAN {
  UINT32 FanId;
  // Slot 5 (fan 20), for example, means the sixth KFan block and templates 10 (mode 3) and 11
  // (mode 2).
  UINT8 Slot;
  UINT8 Kind;
  UINT8 ConfigBlock;       // KFanConfig block
  UINT8 CalibrationByte;   // FanCalibrateData byte
  // Read for main fans only; a value of 1 there means mode 2.
  UINT8 FeatureByte;       // SetupHWMFeatures byte
};

const KFAN_FAN mFans[] = {
    {14, 0, KIND_MAIN, 0, 0, 0},       {15, 1, KIND_MAIN, 1, 1, 2},       {16, 2, KIND_MAIN, 2, 2, 3},
    {17, 3, KIND_MAIN, 3, 3, 4},       {18, 4, KIND_MAIN, 4, NONE, 5},    {20, 5, KIND_EXT, NONE, 5, NONE},
    {21, 6, KIND_EXT, NONE, 6, NONE},  {22, 7, KIND_EXT, NONE, 7, NONE},  {29, 8, KIND_COV, 5, NONE, NONE},
};

// Stands in for the curves of the main fans and the COV FAN until LoadFan fills them from the
// variables.
constexpr FAN_CURVE kZeroCurve = {};
constexpr FAN_CURVE kFullSpeedCurve = {{0, 100, 100, 100, 100}, {255, 255, 255, 255, 255}};
// The extension presets are fixed here, because LoadFan reads only the manual curve of these fans.
// Around a second point of 55, Turbo starts 10 degrees earlier (45) and Silent 5 later (60).
constexpr FAN_CURVE kExtStandard3 = {{10, 55, 60, 60, 100}, {51, 178, 255, 255, 255}};
constexpr FAN_CURVE kExtTurbo3 = {{10, 45, 50, 50, 100}, {51, 178, 255, 255, 255}};
constexpr FAN_CURVE kExtSilent3 = {{10, 60, 65, 65, 100}, {51, 178, 255, 255, 255}};
constexpr FAN_CURVE kExtManual3 = {{0, 55, 60, 60, 100}, {0, 178, 255, 255, 255}};
constexpr FAN_CURVE kExtStandard2 = {{20, 60, 60, 60, 100}, {153, 255, 255, 255, 255}};
constexpr FAN_CURVE kExtTurbo2 = {{20, 50, 50, 50, 100}, {153, 255, 255, 255, 255}};
constexpr FAN_CURVE kExtSilent2 = {{20, 65, 65, 65, 100}, {153, 255, 255, 255, 255}};
constexpr FAN_CURVE kExtManual2 = {{0, 60, 60, 60, 100}, {0, 255, 255, 255, 255}};

constexpr FAN_CURVE_RECORD Template(UINT32 FanId, UINT32 ModeFlag, UINT32 MinimumTemperature, UINT32 MinimumDuty,
                                    const FAN_CURVE &Standard = kZeroCurve, const FAN_CURVE &Turbo = kZeroCurve,
                                    const FAN_CURVE &Silent = kZeroCurve, const FAN_CURVE &Manual = kZeroCurve) {
  // Every channel but the CPU FAN offers the fan-off option in mode 2.
  UINT8 FanOffOffered = ModeFlag == FAN_RECORD_MODE_2 && FanId != KFAN_FAN_CPU ? 1 : 0;
  // The values are positional, so they must follow the field order of FAN_CURVE_RECORD; the
  // full-speed curve sits between Silent and Manual.
  return {FanId,    0,     ModeFlag, FanOffOffered,   0,      {0, 0},
          Standard, Turbo, Silent,   kFullSpeedCurve, Manual, MinimumTemperature,
          MinimumDuty};
}

constexpr FAN_CURVE_RECORD MainTemplate3(UINT32 FanId) { return Template(FanId, FAN_RECORD_MODE_3, 10, 51); }
constexpr FAN_CURVE_RECORD MainTemplate2(UINT32 FanId) { return Template(FanId, FAN_RECORD_MODE_2, 10, 153); }
constexpr FAN_CURVE_RECORD ExtTemplate3(UINT32 FanId) {
  return Template(FanId, FAN_RECORD_MODE_3, 20, 51, kExtStandard3, kExtTurbo3, kExtSilent3, kExtManual3);
}
constexpr FAN_CURVE_RECORD ExtTemplate2(UINT32 FanId) {
  return Template(FanId, FAN_RECORD_MODE_2, 20, 153, kExtStandard2, kExtTurbo2, kExtSilent2, kExtManual2);
}

EFI_HANDLE mFanCurveTableHandle = NULL;

const KFAN_FAN *FindFan(UINT32 FanId) {
  for (const KFAN_FAN &Fan : mFans) {
    if (Fan.FanId == FanId) {
      return &Fan;
    }
  }
  return NULL;
}

// Templates lie in pairs by slot, mode 3 first: fan 18 in slot 4 has entries 8 and 9. The order of
// FanCurveTemplates must keep to this.
FAN_CURVE_RECORD *FanTemplate(const KFAN_FAN *Fan, BOOLEAN ModeTwo) {
  return &FanCurveTemplates[2 * Fan->Slot + (ModeTwo ? 1 : 0)];
}

// A variable of exactly Size bytes into Buffer; FALSE when it is missing,
// unreadable or of another size.
BOOLEAN ReadFixedVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINT8 *Buffer, UINTN Size) {
  // GetVariable fails when the variable is larger than the buffer but succeeds when it is smaller,
  // so the returned size has to be compared as well.
  UINTN Read = Size;
  return !EFI_ERROR(gRT->GetVariable(Name, Guid, NULL, &Read, Buffer)) && Read == Size;
}

// The engine's cached bytes of a fan variable, which must hold MinimumSize.
EFI_STATUS CachedFanVariable(BOARD_VARIABLE_ACCESS_PROTOCOL *Access, const CHAR16 *Name, UINT64 MinimumSize,
                             UINT8 **Data) {
  UINT8 *Bytes = NULL;
  UINT64 Size = 0;
  if (Access == NULL || EFI_ERROR(Access->GetCachedVariable(Name, &gSetupVariableGuid, &Bytes, &Size)) ||
      Bytes == NULL) {
    return EFI_NOT_FOUND;
  }
  // A larger variable is accepted. On failure *Data is left as it was.
  if (Size < MinimumSize) {
    return EFI_BAD_BUFFER_SIZE;
  }
  *Data = Bytes;
  // The caller gets the engine's own pointer, not a copy made here, so what KFanApplyChannel
  // writes through it changes the cached bytes.
  return EFI_SUCCESS;
}

// The preset curves of one mode from its KFanConfig base curve (five
// temperatures, four duties) and the shared offsets.  Temperatures stay
// within a byte.
VOID LoadPresets(FAN_CURVE_RECORD *Record, const UINT8 *Base, const UINT8 *Turbo, const UINT8 *Silent) {
  for (UINTN Index = 0; Index < 5; Index++) {
    // The block holds only four duties; the fifth point is full duty.
    INT32 Duty = Index < 4 ? Base[5 + Index] : 255;
    INT32 Temperature = Base[Index];
    INT32 Raised = Temperature + Silent[Index];
    Record->Standard.X[Index] = Temperature;
    // With a base of 40, a Turbo offset of 10 and a Silent offset of 5, the point lies at 30 for
    // Turbo and 45 for Silent. A Turbo offset larger than the base gives 0 instead of a negative
    // temperature.
    Record->Turbo.X[Index] = Temperature > Turbo[Index] ? Temperature - Turbo[Index] : 0;
    Record->Silent.X[Index] = Raised > 255 ? 255 : Raised;
    Record->Standard.Y[Index] = Record->Turbo.Y[Index] = Record->Silent.Y[Index] = Duty;
  }
}

// The manual curve of one mode (ModeTwo picks the second byte of each
// KFan pair) from T0 to Highest.
VOID LoadManual(FAN_CURVE_RECORD *Record, const UINT8 *K, BOOLEAN ModeTwo, UINT32 T0, UINT32 Highest) {
  // Each manual setting is a pair of bytes, mode 3 first, so S selects the mode within the pair.
  UINTN S = ModeTwo ? 1 : 0;
  FAN_CURVE *Manual = &Record->Manual;
  // Only the three middle points are stored in KFan. The first is built from T0 and the record's
  // minimum duty, the last from Highest and full duty, so MinimumDuty must be set before this
  // runs.
  const INT32 Temperatures[5] = {(INT32)T0, K[KFAN_MANUAL_T1 + S], K[KFAN_MANUAL_T2 + S], K[KFAN_MANUAL_T3 + S],
                                 (INT32)Highest};
  const INT32 Duties[5] = {(INT32)Record->MinimumDuty, (INT32)DutyFromPercent(K[KFAN_MANUAL_D1 + S]),
                           (INT32)DutyFromPercent(K[KFAN_MANUAL_D2 + S]),
                           (INT32)DutyFromPercent(K[KFAN_MANUAL_D3 + S]), 255};
  CopyMem(Manual->X, Temperatures, sizeof(Temperatures));
  CopyMem(Manual->Y, Duties, sizeof(Duties));
}

// Fills both mode templates of one fan from the variables, finds the mode the header runs in, and
// copies that template to the live table last, when the record is complete. Calibration and
// Features may be NULL.
VOID LoadFan(const KFAN_FAN *Fan, const UINT8 *KFan, const UINT8 *Config, const UINT8 *Calibration,
             const UINT8 *Features) {
  const UINT8 *K = KFan + Fan->Slot * KFAN_BLOCK_SIZE;
  FAN_CURVE_RECORD *R3 = FanTemplate(Fan, FALSE);
  FAN_CURVE_RECORD *R2 = FanTemplate(Fan, TRUE);
  UINT8 ControlMode = K[KFAN_CONTROL_MODE];
  // Control mode 0 means full speed whatever the profile byte says, since KFanApplyChannel leaves
  // the last profile in that byte.
  R3->Profile = R2->Profile = ControlMode != 0 ? K[KFAN_PROFILE_BYTE] : KFAN_PROFILE_FULL_SPEED;
  R3->FanOff = 0;
  R2->FanOff = Fan->FanId == KFAN_FAN_CPU ? 0 : K[KFAN_FAN_OFF];

  // The header mode the channel runs in.
  BOOLEAN ModeTwo = ControlMode == 2;
  // Control modes 0 and 1 do not name a header mode, so the feature byte decides; without that
  // variable the channel counts as mode 3.
  if (Fan->Kind == KIND_MAIN && (ControlMode == 0 || ControlMode == 1)) {
    ModeTwo = Features != NULL && Features[Fan->FeatureByte] == 1;
  }
  // Only the template of the mode found so far gets the calibrated minimum. This has to come
  // before LoadManual, which takes it as the first point's duty. Fans without a calibration byte
  // (18 and 29) keep the template's value.
  if (Fan->CalibrationByte != NONE) {
    FAN_CURVE_RECORD *Calibrated = FanTemplate(Fan, ModeTwo);
    if (Calibration != NULL) {
      Calibrated->MinimumDuty = DutyFromPercent(Calibration[Fan->CalibrationByte]);
    } else if (Fan->Kind == KIND_MAIN) {
      Calibrated->MinimumDuty = ModeTwo ? DEFAULT_MINIMUM_DUTY_MODE_2 : DEFAULT_MINIMUM_DUTY_MODE_3;
    }
  }

  UINT32 Highest = Fan->Kind == KIND_COV ? COV_HIGHEST : MAIN_HIGHEST;
  if (Fan->Kind == KIND_EXT) {
    LoadManual(R3, K, FALSE, EXT_MANUAL_T0_MODE_3, Highest);
    LoadManual(R2, K, TRUE, EXT_MANUAL_T0_MODE_2, Highest);
    FanCurveClampTemperatures(R3->Manual.X, (UINT8)Highest, 0);
    FanCurveClampTemperatures(R2->Manual.X, (UINT8)Highest, 0);
    // When KFan names no mode, the header register decides: a clear bit means mode 2, a set bit
    // mode 3.
    if (ControlMode != 2 && ControlMode != 3) {
      UINT8 Header = 0;
      ExtFanReadHeader(&Header);
      ModeTwo = (Header & ExtFanHeaderBit(ExtFanIndex(Fan->FanId))) == 0;
    }
  } else {
    // The COV FAN uses block 5, bytes 90 to 107. Extension fans have no block, so they must not
    // reach this line.
    const UINT8 *Block = Config + Fan->ConfigBlock * CONFIG_BLOCK_SIZE;
    LoadPresets(R3, Block, Config + CONFIG_TURBO_OFFSETS, Config + CONFIG_SILENT_OFFSETS);
    LoadPresets(R2, Block + CONFIG_MODE_2_CURVE, Config + CONFIG_TURBO_OFFSETS + CONFIG_MODE_2_OFFSETS,
                Config + CONFIG_SILENT_OFFSETS + CONFIG_MODE_2_OFFSETS);
    LoadManual(R3, K, FALSE, R3->MinimumTemperature, Highest);
    LoadManual(R2, K, TRUE, R2->MinimumTemperature, Highest);
    FanCurveClampTemperatures(R3->Manual.X, (UINT8)Highest, (UINT8)R3->MinimumTemperature);
    FanCurveClampTemperatures(R2->Manual.X, (UINT8)Highest, (UINT8)R2->MinimumTemperature);
    if (Fan->Kind == KIND_COV) {
      // The COV FAN header has one mode: the mode-2 record, flagged fixed.
      R3->ModeFlag = R2->ModeFlag = FAN_RECORD_MODE_FIXED;
      ModeTwo = TRUE;
    }
  }
  // Copies the whole record, so the live entry can change without touching the template. The live
  // table is indexed by fan id, not by slot.
  FanCurveTable[Fan->FanId - FAN_CURVE_FIRST_FAN_ID] = *FanTemplate(Fan, ModeTwo);
}

}  // namespace

// Two entries per slot, mode 3 before mode 2, in the slot order of mFans; FanTemplate relies on
// both.
FAN_CURVE_RECORD FanCurveTemplates[KFAN_TEMPLATE_COUNT] = {
    MainTemplate3(14), MainTemplate2(14), MainTemplate3(15), MainTemplate2(15), MainTemplate3(16),
    MainTemplate2(16), MainTemplate3(17), MainTemplate2(17), MainTemplate3(18), MainTemplate2(18),
    ExtTemplate3(20),  ExtTemplate2(20),  ExtTemplate3(21),  ExtTemplate2(21),  ExtTemplate3(22),
    ExtTemplate2(22),  Template(29, FAN_RECORD_MODE_3, 20, 51), Template(29, FAN_RECORD_MODE_2, 20, 0),
};

FAN_CURVE_RECORD FanCurveTable[FAN_CURVE_TABLE_ENTRIES];

const KFAN_CHANNEL *KFanFindChannel(UINT32 FanId) {
  for (const KFAN_CHANNEL &Channel : KFanChannelTable) {
    if (Channel.FanId == FanId) {
      return &Channel;
    }
  }
  return NULL;
}

// Returns a pointer into the live table. It stays valid, but a later load or header switch
// overwrites the record behind it.
FAN_CURVE_RECORD *KFanLiveRecord(UINT32 FanId) {
  return FindFan(FanId) != NULL ? &FanCurveTable[FanId - FAN_CURVE_FIRST_FAN_ID] : NULL;
}

// KFan and KFanConfig are required, and when either fails the function returns before any table
// changes. The calibration and feature variables are optional and are passed on as NULL when they
// cannot be read.
EFI_STATUS KFanLoadSettings(VOID) {
  UINT8 Calibration[FAN_CALIBRATE_DATA_SIZE];
  BOOLEAN HasCalibration = ReadFixedVariable(u"FanCalibrateData", &gFanCalibrateDataGuid, Calibration,
                                             sizeof(Calibration));
  UINT8 *KFan = NULL;
  UINT8 *Config = NULL;
  EFI_STATUS Status = CachedFanVariable(BoardDataAccess, u"KFan", KFAN_VARIABLE_SIZE, &KFan);
  if (!EFI_ERROR(Status)) {
    Status = CachedFanVariable(BoardDataAccess, u"KFanConfig", KFAN_CONFIG_MIN_SIZE, &Config);
  }
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINT8 Features[SETUP_HWM_FEATURES_SIZE];
  BOOLEAN HasFeatures = ReadFixedVariable(u"SetupHWMFeatures", &gSetupVariableGuid, Features, sizeof(Features));
  // All channels are filled before the protocol is installed or reinstalled, so listeners find a
  // complete table.
  for (const KFAN_FAN &Fan : mFans) {
    LoadFan(&Fan, KFan, Config, HasCalibration ? Calibration : NULL, HasFeatures ? Features : NULL);
  }
  // Installed once: the interface is the live table, so later loads only
  // tell the listeners again.
  if (mFanCurveTableHandle == NULL) {
    return gBS->InstallProtocolInterface(&mFanCurveTableHandle, &gFanCurveTableProtocolGuid, EFI_NATIVE_INTERFACE,
                                         FanCurveTable);
  }
  return gBS->ReinstallProtocolInterface(mFanCurveTableHandle, &gFanCurveTableProtocolGuid, FanCurveTable,
                                         FanCurveTable);
}

// Stores a channel's choice in the cached KFan bytes and the live record, then programs the fan
// from the template of the chosen mode. Points is needed for the manual profile only. An unknown
// fan, a manual choice without points or an unavailable KFan variable ends the call before any
// setting changes.
VOID KFanApplyChannel(UINT32 FanId, UINT32 Profile, const FAN_CURVE *Points, UINT32 ModeFlag, UINT8 FanOff) {
  const KFAN_FAN *Fan = FindFan(FanId);
  if (Fan == NULL || (Profile == KFAN_PROFILE_MANUAL && Points == NULL)) {
    return;
  }
  MainFanLocate();
  BOARD_VARIABLE_ACCESS_PROTOCOL *Access = NULL;
  UINT8 *KFan = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gBoardVariableAccessProtocolGuid, NULL, (VOID **)&Access)) ||
      EFI_ERROR(CachedFanVariable(Access, u"KFan", KFAN_VARIABLE_SIZE, &KFan))) {
    return;
  }
  UINT8 *K = KFan + Fan->Slot * KFAN_BLOCK_SIZE;
  FAN_CURVE_RECORD *Live = &FanCurveTable[FanId - FAN_CURVE_FIRST_FAN_ID];
  // The fixed flag only marks the COV FAN's single mode, so it is turned into mode 2 here, also in
  // the template, which is handed to the fan driver below.
  if (Fan->Kind == KIND_COV && ModeFlag == FAN_RECORD_MODE_FIXED) {
    ModeFlag = FAN_RECORD_MODE_2;
    FanTemplate(Fan, TRUE)->ModeFlag = FAN_RECORD_MODE_2;
  }
  BOOLEAN ModeTwo = ModeFlag != FAN_RECORD_MODE_3;
  FAN_CURVE_RECORD *Record = FanTemplate(Fan, ModeTwo);
  if (Profile != KFAN_PROFILE_FULL_SPEED) {
    K[KFAN_CONTROL_MODE] = ModeTwo ? 2 : 3;
  }
  Live->Profile = Profile;
  if (Profile == KFAN_PROFILE_MANUAL) {
    // The fan-off choice is stored only with a manual curve in mode 2, and never for the CPU FAN.
    if (ModeTwo && FanId != KFAN_FAN_CPU) {
      K[KFAN_FAN_OFF] = FanOff;
      Live->FanOff = FanOff;
    }
    // The template gets the curve too, because KFanSwitchHeaderMode overwrites the live record
    // from it and would otherwise bring back the old curve.
    Record->Manual = *Points;
    Live->Manual = *Points;
    K[KFAN_PROFILE_BYTE] = KFAN_PROFILE_MANUAL;
    UINTN S = ModeTwo ? 1 : 0;
    UINT32 Highest = Fan->Kind == KIND_COV ? COV_HIGHEST : MAIN_HIGHEST;
    UINT32 T3 = (UINT32)Points->X[3];
    K[KFAN_MANUAL_T1 + S] = (UINT8)Points->X[1];
    K[KFAN_MANUAL_T2 + S] = (UINT8)Points->X[2];
    // A third point at 80 is stored as 75 for a main or extension fan but stays 80 for the COV
    // FAN, whose limit is 95.
    K[KFAN_MANUAL_T3 + S] = (UINT8)(T3 > Highest ? Highest : T3);
    UINT32 D1 = (UINT32)Points->Y[1], D2 = (UINT32)Points->Y[2], D3 = (UINT32)Points->Y[3];
    // A first stored duty below the minimum is raised to it: with a minimum of 51, a duty of 40 is
    // stored as the percentage of 51. The curve in the live record keeps the 40.
    K[KFAN_MANUAL_D1 + S] = (UINT8)PercentFromDuty(D1 > Live->MinimumDuty ? D1 : Live->MinimumDuty);
    K[KFAN_MANUAL_D2 + S] = (UINT8)PercentFromDuty(D2);
    // A third point below the minimum duty is stored as full speed.
    K[KFAN_MANUAL_D3 + S] = (UINT8)(D3 < Live->MinimumDuty ? 100 : PercentFromDuty(D3));
  } else if (Profile < KFAN_PROFILE_MANUAL) {
    // Only the profile number changes; the stored manual points stay and are loaded again with the
    // next KFanLoadSettings.
    K[KFAN_PROFILE_BYTE] = (UINT8)Profile;
  } else if (Profile == KFAN_PROFILE_FULL_SPEED) {
    K[KFAN_CONTROL_MODE] = 0;  // the profile byte keeps the last profile
  }
  // Mode 3 has no fan-off option, so 0 is programmed whatever the caller passed.
  UINT8 ProgrammedFanOff = ModeTwo ? FanOff : 0;
  if (Fan->Kind == KIND_EXT) {
    ExtFanChannelApply(Record, Profile, ProgrammedFanOff, ModeFlag, ExtFanIndex(FanId));
  } else {
    MainFanChannelApply(MainFanChannel(FanId), Record, Profile, ProgrammedFanOff);
  }
}

// Switches the header in hardware and shows the other mode's settings. It does not touch the KFan
// bytes; KFanApplyChannel records the mode there.
VOID KFanSwitchHeaderMode(UINT32 FanId, BOOLEAN ToModeTwo) {
  const KFAN_FAN *Fan = FindFan(FanId);
  if (Fan == NULL) {
    return;
  }
  UINT8 Mode = ToModeTwo ? 2 : 3;
  // The COV FAN matches neither branch, so for it only the live record is replaced.
  if (Fan->Kind == KIND_MAIN) {
    SetMainHeaderMode((UINT8)(FanId - FAN_CURVE_FIRST_FAN_ID), Mode);
  } else if (Fan->Kind == KIND_EXT) {
    SetExtHeaderMode(ExtFanIndex(FanId), Mode);
  }
  // Replaces the whole live record, profile and fan-off included, with the template of the new
  // mode. Live values that were not also written to that template are lost.
  FanCurveTable[FanId - FAN_CURVE_FIRST_FAN_ID] = *FanTemplate(Fan, ToModeTwo);
}
