// Minimal bodies until the font host lands: no typeface or family is made.
#include "gui/font/FontHost.h"

VOID PurgeFontCache(VOID) {}
VOID ReleaseTypeface(VOID *Typeface) {}
VOID FreeFontNameList(VOID) {}
