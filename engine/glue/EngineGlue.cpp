#include "engine/glue/EngineGlue.h"

#include "engine/boot/BootMenu.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/vars/SaveValues.h"
#include "guid/EngineVariables.h"

EFI_EVENT PostWaitTimer;

UINT8 EngineColorSet[15] = {0x08, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x01, 0x70, 0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10};

// Output position of HOOK_GET_CONTROL_COLORS -> entry of the colour set: the
// first eight come in swapped pairs.
static const UINT8 mColorTargetEntry[15] = {2, 1, 4, 3, 6, 5, 8, 7, 9, 10, 11, 12, 13, 14, 15};

VOID ResetPostMessageArea(VOID) {
  PostMessageArea.Bottom = 24;
  PostMessageArea.Right = 80;
  PostMessageArea.Top = 0;
  PostMessageArea.Left = 0;
  PostMessageArea.CursorColumn = 0;
  PostMessageArea.CursorRow = 0;
  HandleOsIndications();
}

/**
  Publishes firmware-UI support and turns a firmware-UI request of the
  operating system into boot-flow 4 (enter setup), clearing the request.

  @return the status of the OsIndicationsSupported write, else EFI_SUCCESS or
          the status of the last variable write.
**/
EFI_STATUS HandleOsIndications(VOID) {
  UINT64 Supported = EFI_OS_INDICATIONS_BOOT_TO_FW_UI;
  EFI_STATUS Status = gRT->SetVariable(u"OsIndicationsSupported", &gEfiGlobalVariableGuid,
                                       EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                                       sizeof(Supported), &Supported);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINT64 Indications = 0;
  UINTN Size = sizeof(Indications);
  UINT32 Attributes = 0;
  Status = gRT->GetVariable(u"OsIndications", &gEfiGlobalVariableGuid, &Attributes, &Size, &Indications);
  if (EFI_ERROR(Status)) {
    Indications = 0;
    return gRT->SetVariable(u"OsIndications", &gEfiGlobalVariableGuid,
                            EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS |
                                EFI_VARIABLE_RUNTIME_ACCESS,
                            sizeof(Indications), &Indications);
  }
  if ((Indications & EFI_OS_INDICATIONS_BOOT_TO_FW_UI) == 0) {
    return EFI_SUCCESS;
  }
  UINT32 BootFlow = 4;
  gRT->SetVariable(u"BootFlow", &gBootFlowVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(BootFlow),
                   &BootFlow);
  Indications &= ~EFI_OS_INDICATIONS_BOOT_TO_FW_UI;
  return gRT->SetVariable(u"OsIndications", &gEfiGlobalVariableGuid, Attributes, Size, &Indications);
}

// Minimal body until the disk-security handling lands.
BOOLEAN WatchHddSecurityInit(VOID) { return FALSE; }

// Minimal body until the EDID mode choice lands.
VOID SelectVideoModeFromEdid(VOID) {}

VOID DeleteLastBootVariable(VOID) {
  gRT->SetVariable(u"LastBoot", &gLastBootVariableGuid, EFI_VARIABLE_NON_VOLATILE, 0, NULL);
}

VOID ClosePostWaitTimer(VOID) {
  if (PostWaitTimer != NULL) {
    gBS->SetTimer(PostWaitTimer, TimerCancel, 0);
    gBS->CloseEvent(PostWaitTimer);
    PostWaitTimer = NULL;
  }
}

UINT64 GetEngineColors(UINT8 **Targets) {
  for (UINTN Index = 0; Index < ARRAY_SIZE(mColorTargetEntry); Index++) {
    if (Targets[Index] != NULL) {
      *Targets[Index] = EngineColorSet[mColorTargetEntry[Index] - 1];
    }
  }
  return EFI_SUCCESS;
}

VOID MarkBootMenuUsed(VOID) {
  UINT32 Marker = 0x55AA55AA;
  gRT->SetVariable(u"BbsPopupCalled", &gLastBootVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(Marker),
                   &Marker);
  BootFromBootMenu();
}

// The default of HOOK_LOAD_DEFAULTS: Object is the defaults cache, Value a
// confirmation record of the message table or 0.
VOID RunLoadDefaults(VOID *Object, UINTN Value) {
  LoadDefaults((VARIABLE_CACHE_ENTRY *)Object, (const MESSAGE_TEXT_RECORD *)Value);
}

// Minimal body until the disk list handling lands.
VOID DisableDriveSettingsPreservation(VOID) {}

// Minimal body until the page records land.
VOID ApplyPageFixups(VOID) {}
