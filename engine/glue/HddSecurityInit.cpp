// The disk-security notification: when the platform's disk-security driver
// announces itself, the drives' passwords are asked for and the disks
// connected.
#include "engine/glue/EngineGlue.h"
#include "engine/password/HddSecurity.h"
#include "engine/rtl/Rtl.h"
#include "guid/EngineVariables.h"

static EFI_EVENT mHddSecurityInitEvent;
static VOID *mHddSecurityInitRegistration;
// The first notification takes every announcing handle; later ones the
// handles the registration hands out.
static BOOLEAN mFirstHddSecurityInit;
static EFI_HANDLE mHddSecurityNotifyHandle;

static VOID WriteIdeSecDev(UINT16 DriveCount) {
  HDD_SECURITY_VARIABLE Variable;
  ZeroMem(&Variable, sizeof(Variable));
  Variable.DriveCount = DriveCount;
  gRT->SetVariable(u"IDESecDev", &gIdeSecDevVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(Variable),
                   &Variable);
}

static BOOLEAN AnyDriveLocked(VOID) {
  for (UINTN Index = 0; Index < HddSecurityDeviceCount; Index++) {
    if (HddSecurityDeviceList[Index].Locked) {
      return TRUE;
    }
  }
  return FALSE;
}

/**
  One announcement of IdeSecurityInitProtocol: IDESecDev made when absent,
  the drives scanned and, when one is locked, their passwords asked for;
  every drive connected (recursively), HddSecurityDataReadyProtocol
  installed on each announcing handle, and HddSecurityNotifyProtocol
  reinstalled (installed the first time) so that its listeners run.
**/
VOID EFIAPI OnHddSecurityInit(EFI_EVENT Event, VOID *Context) {
  UINT32 Attributes = 0;
  UINTN Size = 0;
  if (gRT->GetVariable(u"IDESecDev", &gIdeSecDevVariableGuid, &Attributes, &Size, NULL) == EFI_NOT_FOUND) {
    WriteIdeSecDev(0);
  }
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  EFI_STATUS Status =
      mFirstHddSecurityInit
          ? gBS->LocateHandleBuffer(ByProtocol, &gIdeSecurityInitProtocolGuid, NULL, &Count, &Handles)
          : gBS->LocateHandleBuffer(ByRegisterNotify, NULL, mHddSecurityInitRegistration, &Count, &Handles);
  mFirstHddSecurityInit = FALSE;
  if (EFI_ERROR(Status)) {
    return;
  }
  ScanHddSecurityDevices();
  if (AnyDriveLocked()) {
    UnlockLockedHdds();
  } else {
    WriteIdeSecDev(HddSecurityDeviceCount);
  }
  for (UINTN Index = 0; Index < HddSecurityDeviceCount; Index++) {
    gBS->ConnectController(HddSecurityDeviceList[Index].DeviceHandle, NULL, NULL, TRUE);
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    EFI_HANDLE Handle = Handles[Index];
    gBS->InstallProtocolInterface(&Handle, &gHddSecurityDataReadyProtocolGuid, EFI_NATIVE_INTERFACE, NULL);
  }
  DxeFreePool(Handles);
  if (mHddSecurityNotifyHandle == NULL ||
      EFI_ERROR(gBS->ReinstallProtocolInterface(mHddSecurityNotifyHandle, &gHddSecurityNotifyProtocolGuid, NULL,
                                                NULL))) {
    mHddSecurityNotifyHandle = NULL;
    gBS->InstallProtocolInterface(&mHddSecurityNotifyHandle, &gHddSecurityNotifyProtocolGuid, EFI_NATIVE_INTERFACE,
                                  NULL);
  }
}

BOOLEAN WatchHddSecurityInit(VOID) {
  if (mHddSecurityInitEvent != NULL) {
    return FALSE;
  }
  if (EFI_ERROR(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnHddSecurityInit, NULL, &mHddSecurityInitEvent))) {
    mHddSecurityInitEvent = NULL;
    return FALSE;
  }
  if (EFI_ERROR(gBS->RegisterProtocolNotify(&gIdeSecurityInitProtocolGuid, mHddSecurityInitEvent,
                                            &mHddSecurityInitRegistration))) {
    gBS->CloseEvent(mHddSecurityInitEvent);
    mHddSecurityInitEvent = NULL;
    return FALSE;
  }
  mFirstHddSecurityInit = TRUE;
  gBS->SignalEvent(mHddSecurityInitEvent);
  return FALSE;
}
