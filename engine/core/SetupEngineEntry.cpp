#include "browser/fb2/FormBrowser2.h"
#include "engine/core/EngineState.h"
#include "engine/core/Entry.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/glue/EngineGlue.h"
#include "engine/post/PostKeys.h"
#include "engine/post/PostMessage.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "protocol/HiiPackageList.h"
#include "protocol/LogoStatus.h"
#include "protocol/SimpleTextOut.h"

// The engine's own sign-on tokens: the title line and the version line.
#define OWN_TOKEN_SIGN_ON_TITLE 10
#define OWN_TOKEN_SIGN_ON_VERSION 11

static LOGO_STATUS_PROTOCOL mLogoStatusProtocol = {ClearLogoDisplayedStatus};

// The service tables of the first entry call; later calls restore them.
static EFI_HANDLE mSavedImageHandle;
static EFI_SYSTEM_TABLE *mSavedSystemTable;
static EFI_BOOT_SERVICES *mSavedBootServices;
static EFI_RUNTIME_SERVICES *mSavedRuntimeServices;

// What this entry has published so far, for the way back on a failure.
struct STARTUP_PROGRESS {
  BOOLEAN PostMessageInstalled;
  BOOLEAN FormBrowserInstalled;
  BOOLEAN LogoStatusInstalled;
  REMOVED_FORM_BROWSER ForeignBrowser;
};

static VOID RegisterOwnPackageList(EFI_HANDLE ImageHandle) {
  EFI_HII_PACKAGE_LIST_HEADER *PackageList;
  if (EFI_ERROR(gBS->OpenProtocol(ImageHandle, &gEfiHiiPackageListProtocolGuid, (VOID **)&PackageList, ImageHandle,
                                  NULL, EFI_OPEN_PROTOCOL_GET_PROTOCOL))) {
    return;
  }
  EFI_HII_DATABASE_PROTOCOL *Database;
  if (EFI_ERROR(gBS->LocateProtocol(&gEfiHiiDatabaseProtocolGuid, NULL, (VOID **)&Database))) {
    return;
  }
  EFI_HII_HANDLE Handle;
  if (!EFI_ERROR(Database->NewPackageList(Database, PackageList, NULL, &Handle))) {
    EngineHiiHandle = Handle;
  }
}

// The engine's state made before anything was published.
static VOID ReleaseStartupState(VOID) {
  FreeVariableCacheArray(&gVariableCache, gVariableCacheCount);
  gVariableCacheCount = 0;
  ReleaseSetupDataBlob();
  FreeScreenBuffers();
}

// Takes back what the entry published, so that nothing outside the image
// points into it once the firmware unloads it, and puts a Form Browser2 of
// another driver back in place.
static VOID RollBackStartup(STARTUP_PROGRESS *Progress) {
  UnregisterConsoleNotifications();
  if (Progress->LogoStatusInstalled) {
    gBS->UninstallProtocolInterface(EngineProtocolHandle, &gLogoStatusProtocolGuid, &mLogoStatusProtocol);
  }
  if (Progress->FormBrowserInstalled) {
    gBS->UninstallProtocolInterface(EngineProtocolHandle, &gEfiFormBrowser2ProtocolGuid, &gEngineFormBrowser2);
  }
  if (Progress->PostMessageInstalled) {
    gBS->UninstallMultipleProtocolInterfaces(EngineProtocolHandle, &gPostMessageProtocolGuid, &gPostMessageProtocol,
                                             NULL);
  }
  EngineProtocolHandle = NULL;
  RestoreForeignFormBrowser(&Progress->ForeignBrowser);
  UninstallPostHotKeyState();
  ReleaseStartupState();
}

/**
  Brings the setup engine up: registers the own string package, reads the
  setup-data blob and builds the variable cache, runs the engine-ready hook,
  publishes PostMessageProtocol, the engine's Form Browser2 (in place of
  another driver's) and LogoStatusProtocol on one handle, and watches the
  consoles.

  @return EFI_SUCCESS with the engine resident; EFI_ALREADY_STARTED, with
          nothing touched, when another instance of the driver is resident;
          otherwise the failing status, with everything the entry
          registered taken back.
**/
EFI_STATUS SetupEngineEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  if (mSavedSystemTable == NULL) {
    mSavedImageHandle = ImageHandle;
    mSavedSystemTable = SystemTable;
    mSavedBootServices = SystemTable->BootServices;
    mSavedRuntimeServices = SystemTable->RuntimeServices;
  }
  gImageHandle = mSavedImageHandle;
  gST = mSavedSystemTable;
  gBS = mSavedBootServices;
  gRT = mSavedRuntimeServices;

  // A second copy of the driver would take the first one's browser for a
  // foreign one and publish its protocols twice.
  VOID *Resident = NULL;
  if (!EFI_ERROR(gBS->LocateProtocol(&gPostMessageProtocolGuid, NULL, &Resident)) && Resident != NULL &&
      Resident != &gPostMessageProtocol) {
    return EFI_ALREADY_STARTED;
  }

  RegisterOwnPackageList(gImageHandle);

  EFI_STATUS Status = LocateHiiProtocols();
  if (EFI_ERROR(Status)) {
    return Status;
  }

  // Every later draw goes through these buffers.
  Status = AllocateScreenBuffers(EFI_LIGHTGRAY);
  if (EFI_ERROR(Status)) {
    return Status;
  }

  Status = LocateSetupDataBlob(gImageHandle);
  if (EFI_ERROR(Status)) {
    FreeScreenBuffers();
    return CleanupSetupSession(Status);
  }
  if (ParseSetupDataBlob() == NULL) {
    ReleaseStartupState();
    return CleanupSetupSession(EFI_OUT_OF_RESOURCES);
  }

  if (SignOnTokenRecord->TitleToken != OWN_TOKEN_SIGN_ON_TITLE) {
    SignOnTokenRecord->TitleToken = OWN_TOKEN_SIGN_ON_TITLE;
  }
  if (SignOnTokenRecord->VersionToken != OWN_TOKEN_SIGN_ON_VERSION) {
    SignOnTokenRecord->VersionToken = OWN_TOKEN_SIGN_ON_VERSION;
  }

  Status = BuildVariableCache(NULL);
  if (EFI_ERROR(Status)) {
    ReleaseStartupState();
    return Status;
  }

  CallHook(HOOK_ENGINE_READY, ResetPostMessageArea);

  PostState = POST_STATE_ENTRY_DONE;

  STARTUP_PROGRESS Progress = {};
  EngineProtocolHandle = NULL;
  Status = gBS->InstallMultipleProtocolInterfaces(&EngineProtocolHandle, &gPostMessageProtocolGuid,
                                                  &gPostMessageProtocol, NULL);
  if (EFI_ERROR(Status)) {
    RollBackStartup(&Progress);
    return Status;
  }
  Progress.PostMessageInstalled = TRUE;

  RemoveForeignFormBrowser(&Progress.ForeignBrowser);
  Status = gBS->InstallProtocolInterface(&EngineProtocolHandle, &gEfiFormBrowser2ProtocolGuid, EFI_NATIVE_INTERFACE,
                                         &gEngineFormBrowser2);
  if (EFI_ERROR(Status)) {
    RollBackStartup(&Progress);
    return Status;
  }
  Progress.FormBrowserInstalled = TRUE;

  Status = gBS->InstallProtocolInterface(&EngineProtocolHandle, &gLogoStatusProtocolGuid, EFI_NATIVE_INTERFACE,
                                         &mLogoStatusProtocol);
  if (EFI_ERROR(Status)) {
    RollBackStartup(&Progress);
    return Status;
  }
  Progress.LogoStatusInstalled = TRUE;

  Status = RegisterConsoleNotifications();
  if (EFI_ERROR(Status)) {
    RollBackStartup(&Progress);
    return Status;
  }
  return EFI_SUCCESS;
}
