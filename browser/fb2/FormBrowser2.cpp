#include "browser/fb2/FormBrowser2.h"

#include "engine/rtl/Rtl.h"

EFI_HII_HANDLE *SendFormHandles;
UINTN SendFormHandleCount;
const EFI_GUID *SendFormFormsetGuid;

// Minimal bodies until the forms browser lands.
static EFI_STATUS EFIAPI SendForm(const EFI_FORM_BROWSER2_PROTOCOL *This, EFI_HII_HANDLE *Handle,
                                  UINTN HandleCount, const EFI_GUID *FormSetGuid, EFI_FORM_ID FormId,
                                  const EFI_SCREEN_DESCRIPTOR *ScreenDimensions,
                                  EFI_BROWSER_ACTION_REQUEST *ActionRequest) {
  return EFI_UNSUPPORTED;
}

static EFI_STATUS EFIAPI BrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL *This, UINTN *ResultsDataSize,
                                         EFI_STRING ResultsData, BOOLEAN RetrieveData,
                                         const EFI_GUID *VariableGuid, const CHAR16 *VariableName) {
  return EFI_UNSUPPORTED;
}

EFI_FORM_BROWSER2_PROTOCOL gEngineFormBrowser2 = {SendForm, BrowserCallback};

/**
  Uninstalls an EFI_FORM_BROWSER2_PROTOCOL installed by another driver: the
  interface of the first handle that carries one.  Failures are ignored.
**/
VOID RemoveForeignFormBrowser(REMOVED_FORM_BROWSER *Removed) {
  if (Removed != NULL) {
    Removed->Handle = NULL;
    Removed->Interface = NULL;
  }
  UINTN Size = 0;
  EFI_STATUS Status = gBS->LocateHandle(ByProtocol, &gEfiFormBrowser2ProtocolGuid, NULL, &Size, NULL);
  if (Status != EFI_BUFFER_TOO_SMALL || Size < sizeof(EFI_HANDLE)) {
    return;
  }
  EFI_HANDLE *Handles = (EFI_HANDLE *)DxeAllocatePool(Size);
  if (Handles == NULL) {
    return;
  }
  Status = gBS->LocateHandle(ByProtocol, &gEfiFormBrowser2ProtocolGuid, NULL, &Size, Handles);
  VOID *Interface = NULL;
  if (!EFI_ERROR(Status) && !EFI_ERROR(gBS->LocateProtocol(&gEfiFormBrowser2ProtocolGuid, NULL, &Interface))) {
    if (!EFI_ERROR(gBS->UninstallMultipleProtocolInterfaces(Handles[0], &gEfiFormBrowser2ProtocolGuid, Interface,
                                                            NULL)) &&
        Removed != NULL) {
      Removed->Handle = Handles[0];
      Removed->Interface = Interface;
    }
  }
  DxeFreePool(Handles);
}

VOID RestoreForeignFormBrowser(const REMOVED_FORM_BROWSER *Removed) {
  if (Removed == NULL || Removed->Interface == NULL) {
    return;
  }
  // Its old handle is gone when the browser was the last protocol on it.
  EFI_HANDLE Handle = Removed->Handle;
  if (EFI_ERROR(gBS->InstallProtocolInterface(&Handle, &gEfiFormBrowser2ProtocolGuid, EFI_NATIVE_INTERFACE,
                                              Removed->Interface))) {
    Handle = NULL;
    gBS->InstallProtocolInterface(&Handle, &gEfiFormBrowser2ProtocolGuid, EFI_NATIVE_INTERFACE, Removed->Interface);
  }
}
