// The GUI message boxes: declared with the other dialogs in Dialogs.h.
#pragma once

#include "frontend/dialogs/Dialogs.h"
