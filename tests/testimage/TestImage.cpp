/*
 * Supplies driver entry points that end in different ways, so that a loader's handling of each
 * ending can be tested. The leaky entry keeps its handle, pool block, event and notification
 * handle in file globals, and the clean-up reads the same globals, so it has to run after that
 * entry and before a second run overwrites them. The exiting entry goes down through two helpers,
 * and each of the three frames sets one shared flag right after its call.
 */
#include "testimage/TestImage.h"

#include "protocol/HiiDatabase.h"
#include "uefi/UefiSpec.h"

namespace {

struct TestInterface {
  UINT32 Revision;
  EFI_STATUS(EFIAPI *Service)();
};

EFI_STATUS EFIAPI TestService() { return EFI_SUCCESS; }

TestInterface gInterface = {1, TestService};
UINT8 gTable[16];
UINT8 gEventContext[8];
EFI_HANDLE gHandle;
void *gPoolInterface;
EFI_EVENT gEvent;
EFI_HANDLE gHiiNotify;

VOID EFIAPI TestNotify(EFI_EVENT Event, VOID *Context) {}

EFI_STATUS EFIAPI TestPackageNotify(UINT8 Type, const EFI_GUID *Guid, const EFI_HII_PACKAGE_HEADER *Package,
                                    EFI_HII_HANDLE Handle, EFI_HII_DATABASE_NOTIFY_TYPE NotifyType) {
  return EFI_SUCCESS;
}

// Kept out of line so that this and ExitShallow are real stack frames between the entry and Exit.
__attribute__((noinline)) void ExitDeep(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  SystemTable->BootServices->Exit(ImageHandle, EFI_ABORTED, 0, nullptr);
  gTestImagePassedExit = true;
}

__attribute__((noinline)) void ExitShallow(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  ExitDeep(ImageHandle, SystemTable);
  gTestImagePassedExit = true;
}

}  // namespace

extern "C" {

bool gTestImagePassedExit = false;

EFI_STATUS EFIAPI TestImageLeakyEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  EFI_BOOT_SERVICES *Bs = SystemTable->BootServices;
  // gHandle starts null, so this install makes a new handle; the pool protocol below is then added
  // to that same handle.
  Bs->InstallProtocolInterface(&gHandle, &kTestImageProtocolGuid, EFI_NATIVE_INTERFACE, &gInterface);
  if (Bs->AllocatePool(EfiBootServicesData, sizeof(TestInterface), &gPoolInterface) == EFI_SUCCESS) {
    *(TestInterface *)gPoolInterface = gInterface;
    // The block lies in pool, outside the image, but its Service pointer still leads to
    // TestService inside it.
    Bs->InstallProtocolInterface(&gHandle, &kTestImagePoolProtocolGuid, EFI_NATIVE_INTERFACE, gPoolInterface);
  }
  Bs->InstallConfigurationTable(&kTestImageTableGuid, gTable);
  Bs->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, TestNotify, gEventContext, &gEvent);
  EFI_HII_DATABASE_PROTOCOL *Hii = nullptr;
  if (Bs->LocateProtocol(&gEfiHiiDatabaseProtocolGuid, nullptr, (VOID **)&Hii) == EFI_SUCCESS) {
    Hii->RegisterPackageNotify(Hii, EFI_HII_PACKAGE_FORMS, nullptr, TestPackageNotify,
                               EFI_HII_DATABASE_NOTIFY_NEW_PACK, &gHiiNotify);
  }
  return EFI_DEVICE_ERROR;
}

void TestImageCleanUp(EFI_SYSTEM_TABLE *SystemTable) {
  EFI_BOOT_SERVICES *Bs = SystemTable->BootServices;
  Bs->UninstallProtocolInterface(gHandle, &kTestImageProtocolGuid, &gInterface);
  Bs->UninstallProtocolInterface(gHandle, &kTestImagePoolProtocolGuid, gPoolInterface);
  // Freed after its protocol is uninstalled, since the handle refers to the block until then.
  Bs->FreePool(gPoolInterface);
  // A null table pointer removes the entry of that GUID.
  Bs->InstallConfigurationTable(&kTestImageTableGuid, nullptr);
  Bs->CloseEvent(gEvent);
  EFI_HII_DATABASE_PROTOCOL *Hii = nullptr;
  if (Bs->LocateProtocol(&gEfiHiiDatabaseProtocolGuid, nullptr, (VOID **)&Hii) == EFI_SUCCESS) {
    Hii->UnregisterPackageNotify(Hii, gHiiNotify);
  }
}

EFI_STATUS EFIAPI TestImageCleanFailingEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI TestImageResidentEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI TestImageExitingEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  ExitShallow(ImageHandle, SystemTable);
  gTestImagePassedExit = true;
  return EFI_SUCCESS;
}

const void *TestImageData() { return &gInterface; }
}
