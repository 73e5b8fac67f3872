// The cursor image.
#include "gui/controls/CursorImage.h"

#include "gui/controls/InteractiveControl.h"
#include "gui/widget/Widget.h"
#include "protocol/GuiPlatform.h"

// Builds a fixed-size picture widget preset to the arrow. A constructor cannot report failure, so
// it returns early when there is no widget, and Create deletes such an object and gives NULL
// instead.
CCursorImage::CCursorImage(CWidget *Parent) : CControl(Parent) {
  CWidget *Widget = GetWidget();
  if (Widget == NULL) {
    return;
  }
  Widget->SetWidth(CURSOR_IMAGE_SIZE);
  Widget->SetHeight(CURSOR_IMAGE_SIZE);
  Widget->SetShowImage(TRUE);
  Widget->SetImageById(&gGuiImageFileGuid, CURSOR_IMAGE_ARROW);
}

CCursorImage *CCursorImage::Create(CWidget *Parent) {
  CCursorImage *Cursor = new (RtlNoThrow) CCursorImage(Parent);
  if (Cursor != NULL && Cursor->GetWidget() == NULL) {
    delete Cursor;
    return NULL;
  }
  return Cursor;
}
