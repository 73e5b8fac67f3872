#include "gui/controls/EditStep.h"

UINT16 EditStepKeyState = EDIT_STEP_NONE;
