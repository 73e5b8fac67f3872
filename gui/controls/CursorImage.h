// The cursor image: the pointer's picture, a 32 x 32 widget showing the
// arrow of the UI image file (the compositor's cursor widget; the
// interactive controls switch it to the hand over a control that reports).
#pragma once

#include "Uefi.h"
#include "gui/widget/Control.h"

#define CURSOR_IMAGE_SIZE 32

class CCursorImage : public CControl {
 public:
  // The control pattern on Parent.  NULL when memory runs out.
  static CCursorImage *Create(CWidget *Parent);

 protected:
  explicit CCursorImage(CWidget *Parent);
};
