// The board's drawings on the POST screen (HOOK_DRAW_POST_SCREEN).
#pragma once

#include "Uefi.h"

VOID ShowPostLogo(VOID);
VOID ShowPostUhdImage(VOID);
VOID ShowPostOcGainBanner(VOID);
VOID ShowPostOcGainTens(VOID);
VOID ShowPostOcGainUnits(VOID);
VOID ShowPostOcGainPercent(VOID);
