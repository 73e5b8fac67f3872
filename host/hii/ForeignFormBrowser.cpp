/*
 * Publishes a form browser interface that refuses its calls with EFI_UNSUPPORTED and counts
 * SendForm calls in the structure holding the interface.
 */
#include "host/hii/ForeignFormBrowser.h"

#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"

namespace host {

namespace {

// The cast from This works only while Protocol is the first member of Interface.
EFI_STATUS EFIAPI ForeignSendForm(const EFI_FORM_BROWSER2_PROTOCOL *This, EFI_HII_HANDLE *, UINTN, const EFI_GUID *,
                                  EFI_FORM_ID, const EFI_SCREEN_DESCRIPTOR *, EFI_BROWSER_ACTION_REQUEST *) {
  ((ForeignFormBrowser::Interface *)This)->SendFormCalls++;
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI ForeignBrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL *, UINTN *, EFI_STRING, BOOLEAN,
                                         const EFI_GUID *, const CHAR16 *) {
  return EFI_UNSUPPORTED;
}

}  // namespace

ForeignFormBrowser::ForeignFormBrowser(Firmware &Platform) : Platform_(Platform) {
  Interface_.Protocol = {ForeignSendForm, ForeignBrowserCallback};
  Interface_.SendFormCalls = 0;
  Platform_.protocols().InstallMultiple(&Handle_, {{&gEfiFormBrowser2ProtocolGuid, &Interface_}});
}

ForeignFormBrowser::~ForeignFormBrowser() {
  // The order matters: Platform_ may be used only once it is known to be the live Firmware, and
  // Installed() already uses it.
  if (Firmware::Exists() && &Firmware::Current() == &Platform_ && Installed()) {
    Platform_.protocols().UninstallMultiple(Handle_, {{&gEfiFormBrowser2ProtocolGuid, &Interface_}});
  }
}

bool ForeignFormBrowser::Installed() const {
  for (EFI_HANDLE Handle : Platform_.protocols().HandlesWith(gEfiFormBrowser2ProtocolGuid)) {
    // Other handles may carry the same protocol, so the interface pointer decides, not the GUID
    // alone.
    if (Platform_.protocols().Find(Handle, gEfiFormBrowser2ProtocolGuid) == &Interface_) {
      return true;
    }
  }
  return false;
}

}  // namespace host
