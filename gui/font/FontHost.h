// The font host of the 2D graphics library: typefaces, families, the
// default typeface and the fallback chain.
#pragma once

#include "Uefi.h"

// Empties the graphics library's glyph and font caches.
VOID PurgeFontCache(VOID);
// Drops one reference of a typeface; the last one destroys it.
VOID ReleaseTypeface(VOID *Typeface);
// Frees the family name list and clears its pointer and sizes.
VOID FreeFontNameList(VOID);
