#include "gui/controls/EditStep.h"

UINT64 EditStepKeyFlags = EDIT_STEP_NONE;
