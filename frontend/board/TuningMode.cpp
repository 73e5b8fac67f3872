// The system-tuning mode: Setup byte 646, mirrored into the overclocking
// store's bytes 60 and 54, in the engine's cached copies.
#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "frontend/board/BoardInfo.h"
#include "frontend/board/BoardInfoPrivate.h"
#include "frontend/setup/SetupEntry.h"
#include "guid/BoardVariables.h"

#define SETUP_TUNING_MODE 646
#define SETUP_BYTE_647 647
#define OC_TUNING_BYTE_60 60
#define OC_TUNING_BYTE_54 54
// Status codes reported when a mode is applied (type 4).
#define TUNING_STATUS_CODE_TYPE 4
#define TUNING_STATUS_POWER_SAVING 0x0302908E
#define TUNING_STATUS_OPTIMAL 0x0302908D

#define OC_SNAPSHOT_NONE 0xFF
UINT8 OcSnapshot[2] = {OC_SNAPSHOT_NONE, OC_SNAPSHOT_NONE};
OC_SETTINGS_PROTOCOL *OcSettings = NULL;

// The mode's bytes 60 and 54 and its status code (0: none).
struct TUNING_MODE_ROW {
  UINT8 Byte60;
  UINT8 Byte54;
  UINT32 StatusCode;
};
static const TUNING_MODE_ROW TuningModeTable[TUNING_MODE_CUSTOMIZED] = {
    {1, 0, TUNING_STATUS_POWER_SAVING},
    {0, 0, 0},
    {0, 1, TUNING_STATUS_OPTIMAL},
};

static EFI_STATUS CachedSetup(UINT8 **Setup) {
  return BoardCachedVariable(u"Setup", &gSetupVariableGuid, SETUP_BYTE_647 + 1, Setup);
}

static EFI_STATUS CachedOcSettings(UINT8 **Oc) {
  return BoardCachedVariable(OCMR_SETTINGS_VARIABLE_NAME, &gOcmrSettingsVariableGuid, OC_TUNING_BYTE_60 + 1, Oc);
}

/**
  The stored mode into *Choice and the number of modes into *Count.

  @return EFI_SUCCESS, or the status of the failing variable access
          (nothing written then).
**/
EFI_STATUS GetTuningModeSetting(UINT8 *Choice, UINT8 *Count) {
  UINT8 *Setup = NULL;
  EFI_STATUS Status = CachedSetup(&Setup);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  *Choice = Setup[SETUP_TUNING_MODE];
  *Count = TUNING_MODE_COUNT;
  return EFI_SUCCESS;
}

/**
  Stores a new mode: when it differs from the cached one, the mode is
  applied to the overclocking store and a reset is asked for.

  @return EFI_SUCCESS, or the status of the failing variable access.
**/
EFI_STATUS SetTuningModeSetting(UINT8 Choice) {
  UINT8 *Setup = NULL;
  EFI_STATUS Status = CachedSetup(&Setup);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (Setup[SETUP_TUNING_MODE] != Choice) {
    Setup[SETUP_TUNING_MODE] = Choice;
    ApplyTuningMode();
    ResetRequiredFlag = 1;
  }
  return EFI_SUCCESS;
}

VOID ApplyTuningMode(VOID) {
  UINT8 *Setup = NULL;
  UINT8 *Oc = NULL;
  if (BoardDataAccess == NULL || EFI_ERROR(CachedSetup(&Setup)) || EFI_ERROR(CachedOcSettings(&Oc))) {
    return;
  }
  UINT8 Mode = Setup[SETUP_TUNING_MODE];
  if (Mode >= ARRAY_SIZE(TuningModeTable)) {
    return;  // customized: the overclocking pages' own settings stay
  }
  const TUNING_MODE_ROW *Row = &TuningModeTable[Mode];
  Oc[OC_TUNING_BYTE_60] = Row->Byte60;
  Oc[OC_TUNING_BYTE_54] = Row->Byte54;
  OcSnapshot[0] = Row->Byte60;
  OcSnapshot[1] = Row->Byte54;
  if (Row->StatusCode != 0) {
    ReportStatusCode(TUNING_STATUS_CODE_TYPE, Row->StatusCode);
  }
}

/**
  The first call takes the snapshot of the overclocking bytes; a later one
  that finds either byte changed shows the mode as customized.
**/
VOID SyncTuningMode(VOID) {
  UINT8 *Setup = NULL;
  UINT8 *Oc = NULL;
  if (BoardDataAccess == NULL || EFI_ERROR(CachedSetup(&Setup)) || EFI_ERROR(CachedOcSettings(&Oc))) {
    return;
  }
  const UINTN Offsets[2] = {OC_TUNING_BYTE_60, OC_TUNING_BYTE_54};
  for (UINTN Index = 0; Index < 2; Index++) {
    if (OcSnapshot[Index] == OC_SNAPSHOT_NONE) {
      OcSnapshot[Index] = Oc[Offsets[Index]];
    } else if (OcSnapshot[Index] != Oc[Offsets[Index]]) {
      Setup[SETUP_TUNING_MODE] = TUNING_MODE_CUSTOMIZED;
    }
  }
}

VOID SnapshotOcSettings(VOID) {
  UINT8 *Oc = NULL;
  if (BoardDataAccess == NULL || EFI_ERROR(CachedOcSettings(&Oc))) {
    return;
  }
  OcSnapshot[0] = Oc[OC_TUNING_BYTE_60];
  OcSnapshot[1] = Oc[OC_TUNING_BYTE_54];
}

BOOLEAN IsSetupByte647Clear(VOID) {
  UINT8 *Setup = NULL;
  if (BoardDataAccess == NULL || EFI_ERROR(CachedSetup(&Setup))) {
    return FALSE;
  }
  return Setup[SETUP_BYTE_647] == 0 ? TRUE : FALSE;
}
