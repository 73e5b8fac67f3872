// The engine's side of the confirm box's actions (see SessionActions.h).
#include "frontend/dialogs/SessionActions.h"

#include "engine/boot/BootLaunch.h"
#include "engine/core/EngineState.h"
#include "engine/hooks/Hooks.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/Snapshot.h"
#include "engine/vars/VariableCache.h"
#include "guid/BoardVariables.h"
#include "gui/app/Application.h"
#include "hw/HardwareAccess.h"

// How long the reset-control port is given before ResetSystem, in
// microseconds.
#define HARD_RESET_GRACE_US 1000000

static VOID EndMainLoop(VOID) { CGuiApplication::GetInstance()->LeaveMain = 1; }

EFI_STATUS SessionSaveAndExit(BOOLEAN Reset) {
  EFI_STATUS Status = SaveAllVariables();
  if (EFI_ERROR(Status)) {
    return Status;
  }
  ValuesSavedFlag = 1;
  if (Reset) {
    ResetRequiredFlag = 1;
  }
  EndMainLoop();
  return EFI_SUCCESS;
}

EFI_STATUS SessionSave(VOID) {
  EFI_STATUS Status = SaveAllVariables();
  if (!EFI_ERROR(Status)) {
    ValuesSavedFlag = 1;
  }
  return Status;
}

VOID SessionDiscard(VOID) {
  if (!ValuesSavedFlag) {
    ResetRequiredFlag = 0;
  }
  DiscardChanges(FALSE);
  ValuesSavedFlag = 0;
}

VOID SessionDiscardAndExit(VOID) {
  SessionDiscard();
  EndMainLoop();
}

VOID SessionResetWithoutSaving(VOID) {
  ResetRequiredFlag = 1;
  ValuesSavedFlag = 0;
  EndMainLoop();
}

VOID SessionLoadPreviousValues(VOID) { DiscardChanges(FALSE); }

VOID SessionLoadOptimizedDefaults(VOID) {
  CallHookWithArgs(HOOK_LOAD_DEFAULTS, EmptyHook, gStdDefaultsCache, 0);
}

VOID SessionSaveUserDefaults(VOID) { SaveVariableSnapshot(); }

VOID SessionRestoreUserDefaults(VOID) { RestoreVariableSnapshot(); }

VOID HardResetAndWait(VOID) {
  IoWrite8(RESET_CONTROL_PORT, RESET_CONTROL_HARD);
  gBS->Stall(HARD_RESET_GRACE_US);
  gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, NULL);
  for (;;) {
    CpuPause();
  }
}

VOID MarkSecureEraseAndReset(VOID) {
  UINT8 Resume = 1;
  gRT->SetVariable((CHAR16 *)u"SecureErase", (EFI_GUID *)&gSecureEraseGuid,
                   EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                   sizeof(Resume), &Resume);
  HardResetAndWait();
}

EFI_STATUS BootBuiltInShell(VOID) {
  EFI_STATUS Status = BootFirmwareVolumeFile(&gBuiltInShellFileGuid);
  if (EFI_ERROR(Status)) {
    Status = BootFileOnFileSystems(SHELL_FALLBACK_PATH);
  }
  return Status;
}
