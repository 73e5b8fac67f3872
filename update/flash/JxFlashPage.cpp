// The update tool's page.
#include "update/flash/JxFlashPage.h"

#include "gui/app/Application.h"

// Minimal body until the tool's page lands with the GuiNode tree: there is
// no page to show the status line, the help and the progress bar on.
VOID JxFlashShowStatus(EFI_STRING_ID) {}
VOID JxFlashHideHelp(VOID) {}
VOID SetProgressBarVisible(BOOLEAN) {}
VOID JxFlashShowProgress(UINT32, UINT32) {}

VOID JxFlashRepaint(VOID) {
  CGuiApplication *App = CGuiApplication::Existing();
  if (App == NULL) {
    return;
  }
  ModalLoopSinglePass = 1;
  App->RunModalLoop();
  ModalLoopSinglePass = 0;
}
