#include "tools/wizard/TuningWizard.h"

#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SaveValues.h"
#include "frontend/pages/StringFormat.h"
#include "gui/app/Application.h"
#include "guid/BoardVariables.h"
#include "protocol/BoardVariableAccess.h"
#include "protocol/TuningEstimate.h"
#include "resources/strings/SetupStrings.h"

TUNING_WIZARD_CHOICES TuningWizardChoices;

// The cached "Setup" buffer when it holds both bytes.
static UINT8 *CachedSetup(VOID) {
  BOARD_VARIABLE_ACCESS_PROTOCOL *Variables = NULL;
  UINT8 *Data = NULL;
  UINT64 Size = 0;
  if (EFI_ERROR(gBS->LocateProtocol(&gBoardVariableAccessProtocolGuid, NULL, (VOID **)&Variables)) ||
      EFI_ERROR(Variables->GetCachedVariable(u"Setup", &gSetupVariableGuid, &Data, &Size)) || Data == NULL ||
      Size <= SETUP_TUNING_COOLER_BYTE) {
    return NULL;
  }
  return Data;
}

static TUNING_ESTIMATE_PROTOCOL *TuningDriver(VOID) {
  TUNING_ESTIMATE_PROTOCOL *Driver = NULL;
  return EFI_ERROR(gBS->LocateProtocol(&gTuningEstimateProtocolGuid, NULL, (VOID **)&Driver)) ? NULL : Driver;
}

EFI_STATUS TuningWizardEstimate(VOID) {
  UINT8 *Setup = CachedSetup();
  if (Setup == NULL) {
    return EFI_NOT_FOUND;
  }
  UINT8 KeptScenario = Setup[SETUP_TUNING_SCENARIO_BYTE];
  UINT8 KeptCooler = Setup[SETUP_TUNING_COOLER_BYTE];
  Setup[SETUP_TUNING_SCENARIO_BYTE] = TuningWizardChoices.Scenario;
  Setup[SETUP_TUNING_COOLER_BYTE] = TuningWizardChoices.Cooler;
  TUNING_ESTIMATE_PROTOCOL *Driver = TuningDriver();
  if (Driver != NULL) {
    SetHiiStringFormatted(EngineHiiHandle, STR_TUNING_CPU_GAIN, u"%d%% up\n",
                          (INT32)Driver->EstimateGain(TUNING_ESTIMATE_PROCESSOR));
    SetHiiStringFormatted(EngineHiiHandle, STR_TUNING_DRAM_GAIN, u"%d%% up\n",
                          (INT32)Driver->EstimateGain(TUNING_ESTIMATE_MEMORY));
  }
  // The driver may have had the cache rebuilt: put the bytes back where
  // they are now.
  Setup = CachedSetup();
  if (Setup != NULL) {
    Setup[SETUP_TUNING_SCENARIO_BYTE] = KeptScenario;
    Setup[SETUP_TUNING_COOLER_BYTE] = KeptCooler;
  }
  return Driver != NULL ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS TuningWizardApply(VOID) {
  UINT8 *Setup = CachedSetup();
  if (Setup == NULL) {
    return EFI_NOT_FOUND;
  }
  TUNING_ESTIMATE_PROTOCOL *Driver = TuningDriver();
  if (Driver == NULL) {
    return EFI_UNSUPPORTED;
  }
  Setup[SETUP_TUNING_SCENARIO_BYTE] = TuningWizardChoices.Scenario;
  Setup[SETUP_TUNING_COOLER_BYTE] = TuningWizardChoices.Cooler;
  Driver->ApplyTuning();
  SaveAllVariables();
  CGuiApplication *App = CGuiApplication::Existing();
  if (App != NULL) {
    App->LeaveMain = 1;
  }
  ResetRequiredFlag = 1;
  return EFI_SUCCESS;
}
