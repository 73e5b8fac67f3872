// Shaders: linear and radial gradients and bitmap patterns.
#include "gui/gfx/GfxPrivate.h"

namespace {

cairo_extend_t ExtendOf(GFX_TILE_MODE Tile) {
  switch (Tile) {
    case GFX_TILE_REPEAT:
      return CAIRO_EXTEND_REPEAT;
    case GFX_TILE_MIRROR:
      return CAIRO_EXTEND_REFLECT;
    // Any other tile value extends the edge colour outward.
    default:
      return CAIRO_EXTEND_PAD;
  }
}

// Adds the colour stops to a gradient; FALSE (pattern destroyed) when the
// pattern is in error.
BOOLEAN AddStops(cairo_pattern_t *Pattern, const UINT32 *Colors, const float *Positions, UINT32 Count,
                 GFX_TILE_MODE Tile) {
  // Cairo reports a failed creation through an error pattern, not NULL, so the status is what must
  // be tested. Destroying it here lets the callers simply return NULL.
  if (cairo_pattern_status(Pattern) != CAIRO_STATUS_SUCCESS) {
    cairo_pattern_destroy(Pattern);
    return FALSE;
  }
  for (UINT32 Index = 0; Index < Count; Index++) {
    // Without positions the stops are spread evenly: three colours land at 0, 0.5 and 1. The
    // division relies on both callers refusing a Count below 2.
    double Offset = Positions != NULL ? Positions[Index] : (double)Index / (double)(Count - 1);
    UINT32 C = Colors[Index];
    // Colours are 0xAARRGGBB and go in unpremultiplied, as cairo expects: 0x80FF0000 is full red
    // at alpha 128/255.
    cairo_pattern_add_color_stop_rgba(Pattern, Offset, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0,
                                      (C & 0xFF) / 255.0, (C >> 24) / 255.0);
  }
  cairo_pattern_set_extend(Pattern, ExtendOf(Tile));
  return TRUE;
}

}  // namespace

// A shader over Pattern (and a reference of Bitmap when it has one); NULL,
// with the pattern destroyed, when memory runs out.
CGfxShader *CGfxShader::Wrap(VOID *Pattern, CGfxBitmap *Bitmap) {
  CGfxShader *Shader = new (RtlNoThrow) CGfxShader();
  if (Shader == NULL) {
    cairo_pattern_destroy((cairo_pattern_t *)Pattern);
    return NULL;
  }
  if (Bitmap != NULL) {
    Bitmap->AddRef();
  }
  Shader->RefCount_ = 1;
  Shader->Pattern_ = Pattern;
  Shader->Bitmap_ = Bitmap;
  return Shader;
}

CGfxShader *CGfxShader::CreateLinear(const GFX_POINT *Start, const GFX_POINT *End, const UINT32 *Colors,
                                     const float *Positions, UINT32 Count, GFX_TILE_MODE Tile) {
  if (Start == NULL || End == NULL || Colors == NULL || Count < 2) {
    return NULL;
  }
  cairo_pattern_t *Pattern = cairo_pattern_create_linear(Start->X, Start->Y, End->X, End->Y);
  if (!AddStops(Pattern, Colors, Positions, Count, Tile)) {
    return NULL;
  }
  return Wrap(Pattern, NULL);
}

CGfxShader *CGfxShader::CreateRadial(const GFX_POINT *Center, float Radius, const UINT32 *Colors,
                                     const float *Positions, UINT32 Count, GFX_TILE_MODE Tile) {
  // Written as a negation so that a NaN radius is refused along with zero and negative ones.
  if (Center == NULL || Colors == NULL || Count < 2 || !(Radius > 0)) {
    return NULL;
  }
  // The inner circle has radius 0 at the same centre, so offset 0 is the centre and offset 1 lies
  // at Radius.
  cairo_pattern_t *Pattern = cairo_pattern_create_radial(Center->X, Center->Y, 0, Center->X, Center->Y, Radius);
  if (!AddStops(Pattern, Colors, Positions, Count, Tile)) {
    return NULL;
  }
  return Wrap(Pattern, NULL);
}

CGfxShader *CGfxShader::CreateBitmap(CGfxBitmap *Bitmap, GFX_TILE_MODE Tile) {
  if (Bitmap == NULL || Bitmap->Width() == 0 || Bitmap->Height() == 0) {
    return NULL;
  }
  // The pattern reads the pixels whenever it is drawn.
  Bitmap->Share();
  // SurfaceOf completes a pending fill first, so the pattern starts from finished pixels.
  cairo_pattern_t *Pattern = cairo_pattern_create_for_surface(SurfaceOf(Bitmap));
  if (cairo_pattern_status(Pattern) != CAIRO_STATUS_SUCCESS) {
    cairo_pattern_destroy(Pattern);
    return NULL;
  }
  cairo_pattern_set_extend(Pattern, ExtendOf(Tile));
  // Nearest sampling keeps source pixels unblended when the pattern is scaled or falls between
  // pixels.
  cairo_pattern_set_filter(Pattern, CAIRO_FILTER_NEAREST);
  return Wrap(Pattern, Bitmap);
}

VOID CGfxShader::AddRef() { RefCount_++; }

// The last reference frees everything; a call with the count already at 0 does nothing.
VOID CGfxShader::Release() {
  if (RefCount_ == 0 || --RefCount_ != 0) {
    return;
  }
  // The pattern goes before the bitmap reference, since it draws from that bitmap's surface.
  // Gradients have no bitmap to release.
  cairo_pattern_destroy((cairo_pattern_t *)Pattern_);
  if (Bitmap_ != NULL) {
    Bitmap_->Release();
  }
  delete this;
}
