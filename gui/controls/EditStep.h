// The edit box's step keys: while an edit box passes a '+' key (1) or a '-'
// key (2) on to its owner as an activation, EditStepKeyState says which, so
// that a driver's callback run during that activation can step a value; 0
// otherwise.
#pragma once

#include "Uefi.h"

#define EDIT_STEP_NONE 0
#define EDIT_STEP_PLUS 1
#define EDIT_STEP_MINUS 2

extern UINT16 EditStepKeyState;
