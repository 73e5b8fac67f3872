// Inside the drawing layer: the libraries' headers and the helpers the
// layer's sources share.  Included only by gui/gfx/.
#pragma once

#include <cairo.h>
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "gui/gfx/Gfx.h"

// The bitmap's surface with every pixel in place (a pending fill done).
inline cairo_surface_t *SurfaceOf(CGfxBitmap *Bitmap) { return (cairo_surface_t *)Bitmap->Surface(); }
// The canvas's context for drawing: the target's pending fill is done first.
inline cairo_t *ContextOf(const CGfxCanvas *Canvas) {
  Canvas->Target()->Surface();
  return (cairo_t *)Canvas->Context();
}
// The context for matrix and clip changes only, which touch no pixel.
inline cairo_t *StateOf(const CGfxCanvas *Canvas) { return (cairo_t *)Canvas->Context(); }

// Premultiplies an unpremultiplied ARGB colour.
UINT32 GfxPremultiply(UINT32 Color);
// Unpremultiplies one pixel.
UINT32 GfxUnpremultiply(UINT32 Pixel);

// The cairo operator of a transfer mode; *Bounded FALSE for the operators
// that would also change pixels outside the drawn shape.
cairo_operator_t GfxOperatorOf(UINT8 Mode, BOOLEAN *Bounded);

// The font engine's library (made on first use); NULL when it cannot start.
FT_Library GfxFreeTypeLibrary(VOID);
// Drops the typeface's entries from the glyph cache.
VOID GfxForgetTypeface(UINT32 Serial);
// Live canvases (the drawing library's static caches may only be reset when
// there are none).
extern UINT32 gGfxLiveCanvases;
