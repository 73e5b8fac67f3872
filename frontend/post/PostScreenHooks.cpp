// Minimal bodies until the POST-screen drawings land: nothing is drawn.
#include "frontend/post/PostScreenHooks.h"

VOID ShowPostLogo(VOID) {}
VOID ShowPostUhdImage(VOID) {}
VOID ShowPostOcGainBanner(VOID) {}
VOID ShowPostOcGainTens(VOID) {}
VOID ShowPostOcGainUnits(VOID) {}
VOID ShowPostOcGainPercent(VOID) {}
