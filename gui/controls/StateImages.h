// The per-state face images of an interactive control put on a widget: the
// state's whole-file image when it has one, else its image by id.  The
// value field, the image control and the group container show their state
// pictures through it.
#pragma once

#include "Uefi.h"
#include "gui/controls/InteractiveControl.h"

// TRUE when the state has an image: then Widget shows it.
BOOLEAN ShowStateImage(const CInteractiveControl *Control, CWidget *Widget, CONTROL_VISUAL_STATE State);
// TRUE when the state has a whole-file image or an image id.
BOOLEAN HasStateImage(const CInteractiveControl *Control, CONTROL_VISUAL_STATE State);
