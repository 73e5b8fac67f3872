// The toolkit's own bodies of the front end's services.
#include "gui/controls/FrontEndHooks.h"

#include "engine/rtl/Rtl.h"
#include "gui/app/Application.h"
#include "gui/controls/HostedFrameWindow.h"
#include "gui/widget/Control.h"
#include "gui/widget/Widget.h"

HOSTED_WINDOW_STATE HostedWindow;

namespace {

// Without a front end (the setup's GUI start installs its message box):
// nothing is shown, and the answer is "not confirmed".
UINT8 DefaultShowMessageBox(UINT16 TitleToken, UINT16 TextToken, UINT8 Type) { return 1; }

// Without a front end (the setup's GUI start installs its own): the page
// is not rebuilt; the widget only takes the keyboard focus again.
VOID DefaultShowPageFocused(CWidget *Widget, UINT64 Context) {
  CGuiApplication *App = CGuiApplication::Existing();
  if (App != NULL && Widget != NULL) {
    App->SetKeyFocus(Widget);
  }
}

// Without a front end there is no window to host a screen in: the protocol
// is only located and kept, so that the controls see the driver.
EFI_STATUS DefaultHostedWindowOpen(VOID) {
  if (HostedWindow.Protocol != NULL) {
    return EFI_SUCCESS;
  }
  VOID *Interface = NULL;
  EFI_STATUS Status = gBS->LocateProtocol(&gBltHookProtocolGuid, NULL, &Interface);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  HostedWindow.Protocol = (BLT_HOOK_PROTOCOL *)Interface;
  return EFI_SUCCESS;
}

}  // namespace

VOID HostedWindowShow(VOID) {
  if (HostedWindow.Protocol == NULL) {
    return;
  }
  HostedWindow.Protocol->Resume(HostedWindow.Protocol);
  CHostedFrameWindow *Window = HostedWindow.Window;
  if (Window != NULL && Window->GetWidget() != NULL) {
    Window->GetWidget()->SetVisible(TRUE);
    Window->SyncWithHost(TRUE, NULL, 0);
  }
}

VOID HostedWindowHide(VOID) {
  if (HostedWindow.OpenedByEdit != 0) {
    if (HostedWindow.Protocol != NULL) {
      HostedWindow.Protocol->Pause(HostedWindow.Protocol);
    }
    if (HostedWindow.Window != NULL && HostedWindow.Window->GetWidget() != NULL) {
      HostedWindow.Window->GetWidget()->SendToBack();
    }
    HostedWindow.OpenedByEdit = 0;
  }
  if (HostedWindow.Protocol != NULL) {
    HostedWindow.Protocol->SetMode(HostedWindow.Protocol, BLT_HOOK_MODE_NONE);
  }
}

GUI_FRONTEND_HOOKS GuiFrontEndHooks = {DefaultShowMessageBox, DefaultShowPageFocused, DefaultHostedWindowOpen,
                                       HostedWindowShow, HostedWindowHide};

VOID ResetGuiFrontEndHooks(VOID) {
  GuiFrontEndHooks.ShowMessageBox = DefaultShowMessageBox;
  GuiFrontEndHooks.ShowPageFocused = DefaultShowPageFocused;
  GuiFrontEndHooks.HostedWindowOpen = DefaultHostedWindowOpen;
  GuiFrontEndHooks.HostedWindowShow = HostedWindowShow;
  GuiFrontEndHooks.HostedWindowHide = HostedWindowHide;
}

VOID BringHostedWindowToFront(VOID) {
  if (HostedWindow.Window != NULL && HostedWindow.Window->GetWidget() != NULL) {
    HostedWindow.Window->GetWidget()->BringToFront();
  }
}

BOOLEAN HostedDriverActive(VOID) { return HostedWindow.Protocol != NULL && HostedWindow.Protocol->Active != 0; }
