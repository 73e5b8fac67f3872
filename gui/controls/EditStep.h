// The edit control's step keys: while a string field commits on a '+' key
// (bit 0, value 1) or a '-' key (bit 1, value 2), EditStepKeyFlags says
// which, so that a driver's callback run during that commit can step a
// value (other drivers read it through BoardVariableAccessProtocol); 0
// otherwise.
#pragma once

#include "Uefi.h"

#define EDIT_STEP_NONE 0
#define EDIT_STEP_PLUS 1
#define EDIT_STEP_MINUS 2

extern UINT64 EditStepKeyFlags;
