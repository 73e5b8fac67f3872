#include "tools/board/PlatformHooks.h"

#include "engine/core/EngineState.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SaveValues.h"
#include "guid/BoardVariables.h"
#include "guid/EngineVariables.h"
#include "protocol/BoardPlatform.h"
#include "protocol/BoardVariableAccess.h"
#include "protocol/SimpleTextIn.h"
#include "tools/board/BoardHooks.h"
#include "uefi/PiHob.h"

namespace {

// Set once the console-ready group was signalled for console input that
// came after the POST screen; the notification that waits for it.
BOOLEAN mConInSignalled = FALSE;
EFI_EVENT mConInNotifyEvent = NULL;

// The CSM state and ForceCsmEnable as they were at setup entry.
UINT8 mCsmStateAtEntry = 1;
BOOLEAN mForceCsmEnable = FALSE;

// The flag byte of the platform's hand-off block: its first data byte.
constexpr UINTN kPlatformFlagOffset = sizeof(EFI_HOB_GUID_TYPE);

// The CSM bytes 636 to 640 that go with the automatic choice.
const UINT8 mAutomaticCsmBytes[] = {0, 5, 5, 2, 5};

VOID EFIAPI EmptyNotify(EFI_EVENT Event, VOID *Context) {}

BOOLEAN VariableExists(const CHAR16 *Name, const EFI_GUID *Guid) {
  UINTN Size = 0;
  EFI_STATUS Status = gRT->GetVariable(Name, Guid, NULL, &Size, NULL);
  return Status == EFI_BUFFER_TOO_SMALL || !EFI_ERROR(Status);
}

BOARD_VARIABLE_ACCESS_PROTOCOL *LocateBoardVariableAccess(VOID) {
  BOARD_VARIABLE_ACCESS_PROTOCOL *Access = NULL;
  return EFI_ERROR(gBS->LocateProtocol(&gBoardVariableAccessProtocolGuid, NULL, (VOID **)&Access)) ? NULL : Access;
}

// Console input arrived after the POST screen asked for it: the group is
// signalled once, and the notification is no longer needed.
VOID EFIAPI ConInNotify(EFI_EVENT Event, VOID *Context) {
  if (gST->ConIn == NULL || mConInSignalled) {
    return;
  }
  mConInSignalled = TRUE;
  ConInReadySignal();
  CloseEventAndNull(&mConInNotifyEvent);
}

// Just before a save: the CSM state follows the CSM choice (or, for the
// automatic choice, Secure Boot), with the bytes that go with it, and the
// default orders go when the CSM was switched off.  Runs once.
VOID EFIAPI SaveValuesHandler(EFI_EVENT Event, VOID *Context) {
  gBS->CloseEvent(Event);
  BOARD_VARIABLE_ACCESS_PROTOCOL *Access = LocateBoardVariableAccess();
  UINT8 *Setup = NULL;
  UINT64 SetupSize = 0;
  if (Access == NULL || EFI_ERROR(Access->GetCachedVariable(u"Setup", &gSetupVariableGuid, &Setup, &SetupSize)) ||
      Setup == NULL || SetupSize < SETUP_CSM_BYTES_FIRST + sizeof(mAutomaticCsmBytes)) {
    return;
  }
  UINT8 *SecureBoot = NULL;
  UINT64 SecureBootSize = 0;
  BOOLEAN SecureBootOn =
      !EFI_ERROR(Access->GetCachedVariable(u"SecureBootSetup", &gSecureBootSetupGuid, &SecureBoot, &SecureBootSize)) &&
      SecureBoot != NULL && SecureBootSize != 0 && SecureBoot[0] == 1;
  UINT8 Choice = Setup[SETUP_CSM_CHOICE_BYTE];
  if (Choice != 0) {
    Setup[SETUP_CSM_STATE_BYTE] = Choice;
  } else {
    Setup[SETUP_CSM_STATE_BYTE] = SecureBootOn ? 2 : 1;
    CopyMem(Setup + SETUP_CSM_BYTES_FIRST, mAutomaticCsmBytes, sizeof(mAutomaticCsmBytes));
    if (mForceCsmEnable) {
      Setup[SETUP_CSM_STATE_BYTE] = 1;
    }
  }
  if (mCsmStateAtEntry == 2 && Setup[SETUP_CSM_STATE_BYTE] == 1) {
    gRT->SetVariable(u"DefaultBootOrder", &gDefaultBootOrderGuid, 0, 0, NULL);
    gRT->SetVariable(u"DefaultLegacyDevOrder", &gDefaultLegacyDevOrderGuid, 0, 0, NULL);
  }
}

}  // namespace

/**
  Signals the console-ready event group when console input exists; without
  it, waits for the simple text input protocol (once) and signals then.
**/
VOID ConInReadySignal(VOID) {
  if (gST->ConIn != NULL) {
    EFI_EVENT Event = NULL;
    if (!EFI_ERROR(gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, EmptyNotify, NULL,
                                      &gConsoleReadyEventGroupGuid, &Event))) {
      gBS->SignalEvent(Event);
      gBS->CloseEvent(Event);
    }
    return;
  }
  if (mConInSignalled || mConInNotifyEvent != NULL) {
    return;
  }
  VOID *Registration = NULL;
  if (EFI_ERROR(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, ConInNotify, NULL, &mConInNotifyEvent)) ||
      EFI_ERROR(gBS->RegisterProtocolNotify(&gEfiSimpleTextInProtocolGuid, mConInNotifyEvent, &Registration))) {
    CloseEventAndNull(&mConInNotifyEvent);
  }
}

VOID CallConsoleHook(VOID *Object, UINTN Value) {
  CONSOLE_HOOK_PROTOCOL *Hook = NULL;
  if (!EFI_ERROR(gBS->LocateProtocol(&gConsoleHookProtocolGuid, NULL, (VOID **)&Hook)) && Hook != NULL) {
    Hook->Poll(Hook, 0);
  }
}

// The platform asks for setup through the flag byte of its hand-off block.
VOID CheckPlatformFlagHob(VOID *Object, UINTN Value) {
  VOID *Hob = GetSystemConfigurationTable(&gEfiHobListGuid);
  while (Hob != NULL && !EFI_ERROR(DxeFindNextHob(EFI_HOB_TYPE_GUID_EXTENSION, &Hob))) {
    const EFI_HOB_GUID_TYPE *Block = (const EFI_HOB_GUID_TYPE *)Hob;
    if (DxeCompareMem(&Block->Name, &gPlatformFlagHobGuid, sizeof(EFI_GUID)) != 0) {
      continue;
    }
    if (Block->Header.HobLength > kPlatformFlagOffset && ((const UINT8 *)Block)[kPlatformFlagOffset] != 0) {
      EnterSetupRequest = 1;
    }
    return;
  }
}

VOID CountSettingsUpdate(VOID) {
  UINT32 Count = 0;
  UINTN Size = sizeof(Count);
  if (EFI_ERROR(gRT->GetVariable(u"SetUpdateCountVar", &gSetUpdateCountVarGuid, NULL, &Size, &Count)) ||
      Size != sizeof(Count)) {
    Count = 0;
  }
  Count++;
  gRT->SetVariable(u"SetUpdateCountVar", &gSetUpdateCountVarGuid,
                   EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                   sizeof(Count), &Count);
}

/**
  At setup entry: VgaNotFoundFlag goes, the CSM state and ForceCsmEnable are
  kept as they are now, and a one-shot listener waits for the save.  (A
  session left without saving leaves its listener behind; the next one adds
  another, and both make the same change.)
**/
VOID SaveValuesListenerInstall(VOID) {
  // Attributes 0: a delete naming other attributes than the variable's is
  // refused by the variable service.
  gRT->SetVariable(u"VgaNotFoundFlag", &gSetupVariableGuid, 0, 0, NULL);
  UINT8 Setup[SETUP_VARIABLE_SIZE];
  UINTN Size = sizeof(Setup);
  mCsmStateAtEntry = 1;
  if (!EFI_ERROR(gRT->GetVariable(u"Setup", &gSetupVariableGuid, NULL, &Size, Setup)) && Size > SETUP_CSM_STATE_BYTE) {
    mCsmStateAtEntry = Setup[SETUP_CSM_STATE_BYTE];
  }
  mForceCsmEnable = VariableExists(u"ForceCsmEnable", &gSetupVariableGuid);
  EFI_EVENT Event = NULL;
  VOID *Registration = NULL;
  if (EFI_ERROR(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, SaveValuesHandler, NULL, &Event))) {
    return;
  }
  if (EFI_ERROR(gBS->RegisterProtocolNotify(&gSaveValuesEventGuid, Event, &Registration))) {
    gBS->CloseEvent(Event);
  }
}
