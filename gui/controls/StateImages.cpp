// The per-state face images.
#include "gui/controls/StateImages.h"

#include "gui/widget/Widget.h"

BOOLEAN HasStateImage(const CInteractiveControl *Control, CONTROL_VISUAL_STATE State) {
  return Control->FileImages[State] != NULL ||
         (Control->IdImages[State].Id != 0 && Control->IdImages[State].Guid != NULL);
}

BOOLEAN ShowStateImage(const CInteractiveControl *Control, CWidget *Widget, CONTROL_VISUAL_STATE State) {
  if (Widget == NULL || !HasStateImage(Control, State)) {
    return FALSE;
  }
  Widget->SetShowImage(TRUE);
  if (Control->FileImages[State] != NULL) {
    Widget->SetImageById(Control->FileImages[State], 0);
  } else {
    Widget->SetImageById(Control->IdImages[State].Guid, Control->IdImages[State].Id);
  }
  return TRUE;
}
