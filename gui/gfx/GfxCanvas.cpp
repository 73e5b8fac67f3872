// The canvas: matrix and clip state, shapes, bitmaps and glyphs drawn with a
// paint, and the blur mask filter.
#include "gui/gfx/GfxPrivate.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

enum SHAPE_KIND { SHAPE_RECT, SHAPE_ROUND_RECT, SHAPE_CIRCLE, SHAPE_POLYGON, SHAPE_LINE, SHAPE_POLYLINE, SHAPE_GLYPHS };

// One thing to draw, in user space.
struct SHAPE {
  UINT8 Kind;
  GFX_RECT Rect;  // rectangles; a circle's bounds; a line's two ends
  float Radius;
  const GFX_POINT *Points;
  UINT32 Count;
  const cairo_glyph_t *Glyphs;
  INT32 GlyphCount;
};

BOOLEAN IsLine(const SHAPE *Shape) { return Shape->Kind == SHAPE_LINE || Shape->Kind == SHAPE_POLYLINE; }

BOOLEAN IsStroked(const SHAPE *Shape, const GFX_PAINT *Paint) {
  return IsLine(Shape) || (Shape->Kind != SHAPE_GLYPHS && Paint->Style != GFX_STYLE_FILL);
}

BOOLEAN IsFilled(const SHAPE *Shape, const GFX_PAINT *Paint) {
  return !IsLine(Shape) && Shape->Kind != SHAPE_GLYPHS && Paint->Style != GFX_STYLE_STROKE;
}

BOOLEAN IsAxisAligned(cairo_t *Cr) {
  cairo_matrix_t M;
  cairo_get_matrix(Cr, &M);
  return M.xy == 0 && M.yx == 0;
}

// The stroke width in user units: a hairline is one device pixel.
double StrokeWidthOf(cairo_t *Cr, const GFX_PAINT *Paint) {
  if (Paint->StrokeWidth > 0) {
    return Paint->StrokeWidth;
  }
  double Dx = 1;
  double Dy = 0;
  cairo_device_to_user_distance(Cr, &Dx, &Dy);
  double Length = Dx * Dx + Dy * Dy;
  // sqrt by a few Newton steps (no math library here).
  double Root = Length > 1 ? Length : 1;
  for (int Step = 0; Step < 24; Step++) {
    Root = 0.5 * (Root + Length / Root);
  }
  return Root > 0 ? Root : 1;
}

// Lines of odd whole-pixel width (hairlines too) run through pixel centres.
double LineOffset(const GFX_PAINT *Paint) {
  float Width = Paint->StrokeWidth;
  if (Width <= 0) {
    return 0.5;
  }
  INT32 Whole = (INT32)Width;
  return ((float)Whole == Width && (Whole & 1) != 0) ? 0.5 : 0.0;
}

VOID AddPath(cairo_t *Cr, const SHAPE *Shape, const GFX_PAINT *Paint) {
  const GFX_RECT &R = Shape->Rect;
  switch (Shape->Kind) {
    case SHAPE_RECT:
      cairo_rectangle(Cr, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
      break;
    case SHAPE_ROUND_RECT: {
      double Width = R.Right - R.Left;
      double Height = R.Bottom - R.Top;
      double Radius = Shape->Radius;
      if (Radius > Width / 2) Radius = Width / 2;
      if (Radius > Height / 2) Radius = Height / 2;
      if (!(Radius > 0)) {
        cairo_rectangle(Cr, R.Left, R.Top, Width, Height);
        break;
      }
      cairo_new_sub_path(Cr);
      cairo_arc(Cr, R.Right - Radius, R.Top + Radius, Radius, -kPi / 2, 0);
      cairo_arc(Cr, R.Right - Radius, R.Bottom - Radius, Radius, 0, kPi / 2);
      cairo_arc(Cr, R.Left + Radius, R.Bottom - Radius, Radius, kPi / 2, kPi);
      cairo_arc(Cr, R.Left + Radius, R.Top + Radius, Radius, kPi, 3 * kPi / 2);
      cairo_close_path(Cr);
      break;
    }
    case SHAPE_CIRCLE:
      cairo_new_sub_path(Cr);
      cairo_arc(Cr, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, Shape->Radius, 0, 2 * kPi);
      cairo_close_path(Cr);
      break;
    case SHAPE_POLYGON:
    case SHAPE_POLYLINE: {
      double Offset = Shape->Kind == SHAPE_POLYLINE ? LineOffset(Paint) : 0;
      for (UINT32 Index = 0; Index < Shape->Count; Index++) {
        if (Index == 0) {
          cairo_move_to(Cr, Shape->Points[0].X + Offset, Shape->Points[0].Y + Offset);
        } else {
          cairo_line_to(Cr, Shape->Points[Index].X + Offset, Shape->Points[Index].Y + Offset);
        }
      }
      if (Shape->Kind == SHAPE_POLYGON) {
        cairo_close_path(Cr);
      }
      break;
    }
    case SHAPE_LINE: {
      double Offset = LineOffset(Paint);
      cairo_move_to(Cr, R.Left + Offset, R.Top + Offset);
      cairo_line_to(Cr, R.Right + Offset, R.Bottom + Offset);
      break;
    }
    default:
      break;
  }
}

// The font state of a glyph draw: the typeface, the size and the options.
VOID SetFont(cairo_t *Cr, const GFX_PAINT *Paint) {
  cairo_set_font_face(Cr, (cairo_font_face_t *)Paint->Typeface->FontFace());
  cairo_set_font_size(Cr, Paint->TextSize);
  cairo_font_options_t *Options = cairo_font_options_create();
  cairo_font_options_set_antialias(Options, Paint->AntiAlias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(Options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(Options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(Cr, Options);
  cairo_font_options_destroy(Options);
}

VOID SetSource(cairo_t *Cr, const GFX_PAINT *Paint) {
  if (Paint->Shader != NULL) {
    cairo_set_source(Cr, (cairo_pattern_t *)Paint->Shader->Pattern());
    return;
  }
  UINT32 C = Paint->Color;
  cairo_set_source_rgba(Cr, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, (C & 0xFF) / 255.0,
                        (C >> 24) / 255.0);
}

// Fills and strokes the shape with the source already set.
VOID Render(cairo_t *Cr, const SHAPE *Shape, const GFX_PAINT *Paint) {
  cairo_set_antialias(Cr, Paint->AntiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  if (Shape->Kind == SHAPE_GLYPHS) {
    cairo_show_glyphs(Cr, Shape->Glyphs, Shape->GlyphCount);
    return;
  }
  AddPath(Cr, Shape, Paint);
  if (IsStroked(Shape, Paint)) {
    cairo_set_line_width(Cr, StrokeWidthOf(Cr, Paint));
    cairo_set_line_cap(Cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(Cr, CAIRO_LINE_JOIN_MITER);
  }
  if (IsFilled(Shape, Paint) && IsStroked(Shape, Paint)) {
    cairo_fill_preserve(Cr);
    cairo_stroke(Cr);
  } else if (IsFilled(Shape, Paint)) {
    cairo_fill(Cr);
  } else {
    cairo_stroke(Cr);
  }
}

// The device bounds of a user-space rectangle.
VOID DeviceBounds(cairo_t *Cr, double X1, double Y1, double X2, double Y2, GFX_RECT *Out) {
  double Xs[4] = {X1, X2, X2, X1};
  double Ys[4] = {Y1, Y1, Y2, Y2};
  for (int Index = 0; Index < 4; Index++) {
    cairo_user_to_device(Cr, &Xs[Index], &Ys[Index]);
    if (Index == 0 || Xs[Index] < Out->Left) Out->Left = (float)Xs[Index];
    if (Index == 0 || Ys[Index] < Out->Top) Out->Top = (float)Ys[Index];
    if (Index == 0 || Xs[Index] > Out->Right) Out->Right = (float)Xs[Index];
    if (Index == 0 || Ys[Index] > Out->Bottom) Out->Bottom = (float)Ys[Index];
  }
}

// The blur mask filter: the shape's coverage is drawn into an 8-bit mask
// around its device bounds, blurred and combined by the blur style, and the
// paint's source is drawn through it.
VOID DrawBlurred(CGfxCanvas *Canvas, const SHAPE *Shape, const GFX_PAINT *Paint) {
  cairo_t *Cr = ContextOf(Canvas);
  float Sigma = GfxBlurSigma(Paint->BlurRadius);
  double Margin = (INT32)(3.0f * Sigma + 0.999f) + 2;

  double X1, Y1, X2, Y2;
  cairo_save(Cr);
  if (Shape->Kind == SHAPE_GLYPHS) {
    SetFont(Cr, Paint);
    cairo_text_extents_t Extents;
    cairo_glyph_extents(Cr, Shape->Glyphs, Shape->GlyphCount, &Extents);
    // The bearings are taken from the first glyph's origin.
    X1 = Shape->Glyphs[0].x + Extents.x_bearing;
    Y1 = Shape->Glyphs[0].y + Extents.y_bearing;
    X2 = X1 + Extents.width;
    Y2 = Y1 + Extents.height;
  } else {
    AddPath(Cr, Shape, Paint);
    if (IsStroked(Shape, Paint)) {
      cairo_set_line_width(Cr, StrokeWidthOf(Cr, Paint));
      cairo_stroke_extents(Cr, &X1, &Y1, &X2, &Y2);
    } else {
      cairo_fill_extents(Cr, &X1, &Y1, &X2, &Y2);
    }
    cairo_new_path(Cr);
  }
  GFX_RECT Bounds;
  DeviceBounds(Cr, X1, Y1, X2, Y2, &Bounds);
  cairo_restore(Cr);

  Bounds.Left -= (float)Margin;
  Bounds.Top -= (float)Margin;
  Bounds.Right += (float)Margin;
  Bounds.Bottom += (float)Margin;
  GFX_RECT Target = {0, 0, (float)Canvas->Target()->Width(), (float)Canvas->Target()->Height()};
  if (!GfxRectIntersect(&Bounds, &Target)) {
    return;
  }
  GFX_IRECT Area;
  GfxRectRoundOut(&Bounds, &Area);
  INT32 Width = Area.Right - Area.Left;
  INT32 Height = Area.Bottom - Area.Top;

  cairo_surface_t *Mask = cairo_image_surface_create(CAIRO_FORMAT_A8, Width, Height);
  if (cairo_surface_status(Mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(Mask);
    return;
  }
  cairo_t *MaskCr = cairo_create(Mask);
  cairo_matrix_t Matrix;
  cairo_get_matrix(Cr, &Matrix);
  Matrix.x0 -= Area.Left;
  Matrix.y0 -= Area.Top;
  cairo_set_matrix(MaskCr, &Matrix);
  if (Shape->Kind == SHAPE_GLYPHS) {
    SetFont(MaskCr, Paint);
  }
  cairo_set_source_rgba(MaskCr, 0, 0, 0, 1);
  Render(MaskCr, Shape, Paint);
  cairo_destroy(MaskCr);

  cairo_surface_flush(Mask);
  GfxBlurMask(cairo_image_surface_get_data(Mask), Width, Height, cairo_image_surface_get_stride(Mask), Sigma,
              (GFX_BLUR_STYLE)Paint->BlurStyle);
  cairo_surface_mark_dirty(Mask);

  BOOLEAN Bounded;
  cairo_save(Cr);
  cairo_set_operator(Cr, GfxOperatorOf(Paint->Mode, &Bounded));
  SetSource(Cr, Paint);
  cairo_identity_matrix(Cr);
  cairo_mask_surface(Cr, Mask, Area.Left, Area.Top);
  cairo_restore(Cr);
  cairo_surface_destroy(Mask);
}

// Dst filled with one premultiplied pixel value as an upright bitmap of it
// would be drawn there (whole pixels, no antialiasing).
VOID DrawUniform(CGfxCanvas *Canvas, UINT32 Pixel, UINT8 Mode, const GFX_RECT *Dst) {
  if (Pixel == 0 && Mode == GFX_MODE_SRC_OVER) {
    return;
  }
  cairo_t *Cr = ContextOf(Canvas);
  cairo_save(Cr);
  BOOLEAN Bounded;
  cairo_set_operator(Cr, GfxOperatorOf(Mode, &Bounded));
  UINT32 Alpha = Pixel >> 24;
  // Only opaque values and 0 wait as fills: the components are unpremultiplied.
  cairo_set_source_rgba(Cr, ((Pixel >> 16) & 0xFF) / 255.0, ((Pixel >> 8) & 0xFF) / 255.0, (Pixel & 0xFF) / 255.0,
                        Alpha / 255.0);
  cairo_set_antialias(Cr, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(Cr, Dst->Left, Dst->Top, Dst->Right - Dst->Left, Dst->Bottom - Dst->Top);
  if (Bounded) {
    cairo_fill(Cr);
  } else {
    cairo_clip(Cr);
    cairo_paint(Cr);
  }
  cairo_restore(Cr);
}

// Draws one shape with a paint: through the blur mask when the paint has
// one; fills with an operator that is not bounded by the shape are clipped
// to it, so that only the shape's pixels change.
VOID DrawShape(CGfxCanvas *Canvas, const SHAPE *Shape, const GFX_PAINT *Paint) {
  if (Shape->Kind == SHAPE_GLYPHS && Paint->Typeface == NULL) {
    return;
  }
  if (Paint->BlurRadius > 0) {
    DrawBlurred(Canvas, Shape, Paint);
    return;
  }
  cairo_t *Cr = ContextOf(Canvas);
  cairo_save(Cr);
  BOOLEAN Bounded;
  cairo_set_operator(Cr, GfxOperatorOf(Paint->Mode, &Bounded));
  if (Shape->Kind == SHAPE_GLYPHS) {
    SetFont(Cr, Paint);
  }
  SetSource(Cr, Paint);
  UINT32 Alpha = Paint->Color >> 24;
  BOOLEAN ShaderAlpha = Paint->Shader != NULL && Alpha != 255;
  if (IsFilled(Shape, Paint) && !IsStroked(Shape, Paint) && (!Bounded || ShaderAlpha)) {
    cairo_set_antialias(Cr, Paint->AntiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    AddPath(Cr, Shape, Paint);
    cairo_clip(Cr);
    if (ShaderAlpha) {
      cairo_paint_with_alpha(Cr, Alpha / 255.0);
    } else {
      cairo_paint(Cr);
    }
  } else {
    Render(Cr, Shape, Paint);
  }
  cairo_restore(Cr);
}

}  // namespace

cairo_operator_t GfxOperatorOf(UINT8 Mode, BOOLEAN *Bounded) {
  *Bounded = TRUE;
  switch (Mode) {
    case GFX_MODE_SRC:
      *Bounded = FALSE;
      return CAIRO_OPERATOR_SOURCE;
    case GFX_MODE_CLEAR:
      *Bounded = FALSE;
      return CAIRO_OPERATOR_CLEAR;
    case GFX_MODE_DST_OVER:
      return CAIRO_OPERATOR_DEST_OVER;
    case GFX_MODE_SRC_IN:
      *Bounded = FALSE;
      return CAIRO_OPERATOR_IN;
    case GFX_MODE_DST_IN:
      *Bounded = FALSE;
      return CAIRO_OPERATOR_DEST_IN;
    case GFX_MODE_SRC_OUT:
      *Bounded = FALSE;
      return CAIRO_OPERATOR_OUT;
    case GFX_MODE_DST_OUT:
      return CAIRO_OPERATOR_DEST_OUT;
    case GFX_MODE_SRC_ATOP:
      return CAIRO_OPERATOR_ATOP;
    case GFX_MODE_XOR:
      return CAIRO_OPERATOR_XOR;
    case GFX_MODE_PLUS:
      return CAIRO_OPERATOR_ADD;
    case GFX_MODE_MULTIPLY:
      return CAIRO_OPERATOR_MULTIPLY;
    case GFX_MODE_SCREEN:
      return CAIRO_OPERATOR_SCREEN;
    default:
      return CAIRO_OPERATOR_OVER;
  }
}

VOID GfxPaintInit(GFX_PAINT *Paint) {
  ZeroMem(Paint, sizeof(*Paint));
  Paint->Color = 0xFF000000;
  Paint->Style = GFX_STYLE_FILL;
  Paint->Mode = GFX_MODE_SRC_OVER;
  Paint->BlurStyle = GFX_BLUR_NORMAL;
  Paint->TextSize = 12.0f;
}

/**
  A canvas on a non-empty bitmap, holding a reference of it.  NULL without a
  target or when the drawing context cannot be made.
**/
CGfxCanvas *CGfxCanvas::Create(CGfxBitmap *Target) {
  if (Target == NULL || Target->Width() == 0 || Target->Height() == 0) {
    return NULL;
  }
  CGfxCanvas *Canvas = new (RtlNoThrow) CGfxCanvas();
  if (Canvas == NULL) {
    return NULL;
  }
  Target->AddRef();
  Canvas->Context_ = NULL;
  Canvas->PendingSaves_ = 0;
  Canvas->Target_ = Target;
  Canvas->Clipped_ = 0;
  gGfxLiveCanvases++;
  return Canvas;
}

/**
  The drawing context on the target's surface (whose pixels are then
  taken, a pending fill left waiting), with the saves asked for before.  A
  context that cannot be made is one in an error state, which draws nothing.
**/
VOID *CGfxCanvas::Context() const {
  if (Context_ == NULL) {
    cairo_t *Cr = cairo_create((cairo_surface_t *)Target_->RawSurface());
    for (UINT32 Index = 0; Index < PendingSaves_; Index++) {
      cairo_save(Cr);
    }
    Context_ = Cr;
  }
  return Context_;
}

VOID CGfxCanvas::Destroy() {
  if (Context_ != NULL) {
    cairo_destroy((cairo_t *)Context_);
    cairo_surface_flush((cairo_surface_t *)Target_->RawSurface());
  }
  Target_->Release();
  gGfxLiveCanvases--;
  delete this;
}

// Before the context is made, matrix and clip are untouched: a save or a
// restore only counts.
VOID CGfxCanvas::Save() {
  if (Context_ == NULL) {
    PendingSaves_++;
    return;
  }
  cairo_save(StateOf(this));
}

VOID CGfxCanvas::Restore() {
  if (Context_ == NULL) {
    PendingSaves_ -= PendingSaves_ > 0 ? 1 : 0;
    return;
  }
  cairo_restore(StateOf(this));
}
VOID CGfxCanvas::Translate(float Dx, float Dy) { cairo_translate(StateOf(this), Dx, Dy); }
VOID CGfxCanvas::Scale(float Sx, float Sy) { cairo_scale(StateOf(this), Sx, Sy); }
VOID CGfxCanvas::ResetMatrix() { cairo_identity_matrix(StateOf(this)); }

VOID CGfxCanvas::Rotate(float Degrees, float Px, float Py) {
  cairo_t *Cr = StateOf(this);
  cairo_translate(Cr, Px, Py);
  cairo_rotate(Cr, Degrees * kPi / 180.0);
  cairo_translate(Cr, -Px, -Py);
}

VOID GfxRotateRectBounds(const GFX_RECT *Rect, float Degrees, float Px, float Py, GFX_RECT *Bounds) {
  cairo_matrix_t Matrix;
  cairo_matrix_init_translate(&Matrix, Px, Py);
  cairo_matrix_rotate(&Matrix, Degrees * kPi / 180.0);
  cairo_matrix_translate(&Matrix, -Px, -Py);
  double Xs[4] = {Rect->Left, Rect->Right, Rect->Right, Rect->Left};
  double Ys[4] = {Rect->Top, Rect->Top, Rect->Bottom, Rect->Bottom};
  for (int Index = 0; Index < 4; Index++) {
    cairo_matrix_transform_point(&Matrix, &Xs[Index], &Ys[Index]);
    if (Index == 0 || Xs[Index] < Bounds->Left) Bounds->Left = (float)Xs[Index];
    if (Index == 0 || Ys[Index] < Bounds->Top) Bounds->Top = (float)Ys[Index];
    if (Index == 0 || Xs[Index] > Bounds->Right) Bounds->Right = (float)Xs[Index];
    if (Index == 0 || Ys[Index] > Bounds->Bottom) Bounds->Bottom = (float)Ys[Index];
  }
}

VOID CGfxCanvas::MapRect(const GFX_RECT *Rect, GFX_RECT *Bounds) {
  DeviceBounds(StateOf(this), Rect->Left, Rect->Top, Rect->Right, Rect->Bottom, Bounds);
}

/**
  Intersects the clip with Rect.  Without rotation the mapped rectangle is
  rounded to whole device pixels; with one, the rotated rectangle clips
  aliased.
**/
VOID CGfxCanvas::ClipRect(const GFX_RECT *Rect) {
  cairo_t *Cr = StateOf(this);
  Clipped_ = 1;
  cairo_antialias_t Previous = cairo_get_antialias(Cr);
  cairo_set_antialias(Cr, CAIRO_ANTIALIAS_NONE);
  cairo_new_path(Cr);
  if (IsAxisAligned(Cr)) {
    GFX_RECT Device;
    MapRect(Rect, &Device);
    GFX_IRECT Whole;
    GfxRectRound(&Device, &Whole);
    cairo_matrix_t Matrix;
    cairo_get_matrix(Cr, &Matrix);
    cairo_identity_matrix(Cr);
    INT32 Width = Whole.Right > Whole.Left ? Whole.Right - Whole.Left : 0;
    INT32 Height = Whole.Bottom > Whole.Top ? Whole.Bottom - Whole.Top : 0;
    cairo_rectangle(Cr, Whole.Left, Whole.Top, Width, Height);
    cairo_clip(Cr);
    cairo_set_matrix(Cr, &Matrix);
  } else {
    cairo_rectangle(Cr, Rect->Left, Rect->Top, Rect->Right - Rect->Left, Rect->Bottom - Rect->Top);
    cairo_clip(Cr);
  }
  cairo_set_antialias(Cr, Previous);
}

VOID CGfxCanvas::ClipPath(const GFX_POINT *Points, UINT32 Count, BOOLEAN AntiAlias) {
  cairo_t *Cr = StateOf(this);
  Clipped_ = 1;
  cairo_antialias_t Previous = cairo_get_antialias(Cr);
  cairo_set_antialias(Cr, AntiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_new_path(Cr);
  for (UINT32 Index = 0; Index < Count; Index++) {
    if (Index == 0) {
      cairo_move_to(Cr, Points[0].X, Points[0].Y);
    } else {
      cairo_line_to(Cr, Points[Index].X, Points[Index].Y);
    }
  }
  cairo_close_path(Cr);
  cairo_clip(Cr);
  cairo_set_antialias(Cr, Previous);
}

BOOLEAN CGfxCanvas::GetClipBounds(GFX_IRECT *Bounds) {
  cairo_t *Cr = StateOf(this);
  cairo_save(Cr);
  cairo_identity_matrix(Cr);
  double X1, Y1, X2, Y2;
  cairo_clip_extents(Cr, &X1, &Y1, &X2, &Y2);
  cairo_restore(Cr);
  GFX_RECT Device = {(float)X1, (float)Y1, (float)X2, (float)Y2};
  GfxRectRoundOut(&Device, Bounds);
  return !GfxRectIsEmpty(&Device);
}

/**
  Fills the clip with a colour.  When that sets every pixel of the target to
  one value (no clip yet, an opaque colour copied or drawn over, or a clear),
  the fill may wait until the pixels are needed: a surface painted in its
  background colour and then only composed is never filled.
**/
VOID CGfxCanvas::DrawColor(UINT32 Color, GFX_TRANSFER_MODE Mode) {
  if (Clipped_ == 0) {
    BOOLEAN Opaque = (Color >> 24) == 0xFF && (Mode == GFX_MODE_SRC || Mode == GFX_MODE_SRC_OVER);
    if ((Opaque || Mode == GFX_MODE_CLEAR) && Target_->DeferFill(Opaque ? Color : 0)) {
      return;
    }
  }
  cairo_t *Cr = ContextOf(this);
  BOOLEAN Bounded;
  cairo_save(Cr);
  cairo_set_operator(Cr, GfxOperatorOf((UINT8)Mode, &Bounded));
  cairo_set_source_rgba(Cr, ((Color >> 16) & 0xFF) / 255.0, ((Color >> 8) & 0xFF) / 255.0, (Color & 0xFF) / 255.0,
                        (Color >> 24) / 255.0);
  cairo_paint(Cr);
  cairo_restore(Cr);
}

VOID CGfxCanvas::DrawRect(const GFX_RECT *Rect, const GFX_PAINT *Paint) {
  SHAPE Shape = {};
  Shape.Kind = SHAPE_RECT;
  Shape.Rect = *Rect;
  DrawShape(this, &Shape, Paint);
}

VOID CGfxCanvas::DrawRoundRect(const GFX_RECT *Rect, float Radius, const GFX_PAINT *Paint) {
  SHAPE Shape = {};
  Shape.Kind = SHAPE_ROUND_RECT;
  Shape.Rect = *Rect;
  Shape.Radius = Radius;
  DrawShape(this, &Shape, Paint);
}

VOID CGfxCanvas::DrawCircle(float Cx, float Cy, float Radius, const GFX_PAINT *Paint) {
  SHAPE Shape = {};
  Shape.Kind = SHAPE_CIRCLE;
  Shape.Rect = {Cx - Radius, Cy - Radius, Cx + Radius, Cy + Radius};
  Shape.Radius = Radius;
  DrawShape(this, &Shape, Paint);
}

VOID CGfxCanvas::DrawPolygon(const GFX_POINT *Points, UINT32 Count, const GFX_PAINT *Paint) {
  if (Points == NULL || Count < 2) {
    return;
  }
  SHAPE Shape = {};
  Shape.Kind = SHAPE_POLYGON;
  Shape.Points = Points;
  Shape.Count = Count;
  DrawShape(this, &Shape, Paint);
}

VOID CGfxCanvas::DrawLine(float X0, float Y0, float X1, float Y1, const GFX_PAINT *Paint) {
  SHAPE Shape = {};
  Shape.Kind = SHAPE_LINE;
  Shape.Rect = {X0, Y0, X1, Y1};
  DrawShape(this, &Shape, Paint);
}

VOID CGfxCanvas::DrawPolyline(const GFX_POINT *Points, UINT32 Count, const GFX_PAINT *Paint) {
  if (Points == NULL || Count < 2) {
    return;
  }
  SHAPE Shape = {};
  Shape.Kind = SHAPE_POLYLINE;
  Shape.Points = Points;
  Shape.Count = Count;
  DrawShape(this, &Shape, Paint);
}

VOID CGfxCanvas::DrawBitmap(CGfxBitmap *Bitmap, float X, float Y, const GFX_PAINT *Paint) {
  if (Bitmap == NULL) {
    return;
  }
  GFX_RECT Dst = {X, Y, X + (float)Bitmap->Width(), Y + (float)Bitmap->Height()};
  DrawBitmapRect(Bitmap, NULL, &Dst, Paint);
}

/**
  Draws source part Src of Bitmap (clamped to the bitmap; NULL: all of it)
  stretched into Dst.  Sampling is nearest for a 1:1 draw at a whole-pixel
  offset and bilinear otherwise; the paint's alpha is a global alpha, its
  colour matrix filters the pixels first, its mode is the operator.
**/
VOID CGfxCanvas::DrawBitmapRect(CGfxBitmap *Bitmap, const GFX_IRECT *Src, const GFX_RECT *Dst,
                                const GFX_PAINT *Paint) {
  if (Bitmap == NULL || Dst == NULL || Bitmap->Width() == 0 || Bitmap->Height() == 0 || GfxRectIsEmpty(Dst)) {
    return;
  }
  GFX_IRECT Part = {0, 0, Bitmap->Width(), Bitmap->Height()};
  if (Src != NULL) {
    Part.Left = Src->Left > 0 ? Src->Left : 0;
    Part.Top = Src->Top > 0 ? Src->Top : 0;
    Part.Right = Src->Right < Bitmap->Width() ? Src->Right : Bitmap->Width();
    Part.Bottom = Src->Bottom < Bitmap->Height() ? Src->Bottom : Bitmap->Height();
  }
  INT32 PartWidth = Part.Right - Part.Left;
  INT32 PartHeight = Part.Bottom - Part.Top;
  if (PartWidth <= 0 || PartHeight <= 0) {
    return;
  }

  // A bitmap still waiting for its fill of one value is drawn as that
  // colour: the same pixels for any part, scale or sampling, without filling
  // it first (upright at full alpha, unfiltered, copied or drawn over).
  UINT32 Uniform;
  UINT8 Mode = Paint != NULL ? Paint->Mode : (UINT8)GFX_MODE_SRC_OVER;
  if (Bitmap->PendingFill(&Uniform) && (Paint == NULL || (Paint->ColorMatrix == NULL && (Paint->Color >> 24) == 255)) &&
      (Mode == GFX_MODE_SRC || Mode == GFX_MODE_SRC_OVER) && IsAxisAligned(ContextOf(this))) {
    DrawUniform(this, Uniform, Mode, Dst);
    return;
  }

  cairo_surface_t *Source = SurfaceOf(Bitmap);
  CGfxBitmap *Filtered = NULL;
  if (Paint != NULL && Paint->ColorMatrix != NULL) {
    Filtered = CGfxBitmap::Create(PartWidth, PartHeight);
    if (Filtered == NULL) {
      return;
    }
    UINT32 *Out = Filtered->Pixels();
    UINT32 *In = Bitmap->Pixels();
    for (INT32 Row = 0; Row < PartHeight; Row++) {
      const UINT32 *From = (const UINT32 *)((UINT8 *)In + (UINTN)(Part.Top + Row) * Bitmap->RowBytes()) + Part.Left;
      GfxApplyColorMatrix(Paint->ColorMatrix, From, Out + (UINTN)Row * PartWidth, (UINTN)PartWidth);
    }
    Filtered->MarkDirty();
    Source = SurfaceOf(Filtered);
    Part = {0, 0, PartWidth, PartHeight};
  }

  cairo_t *Cr = ContextOf(this);
  cairo_save(Cr);
  BOOLEAN Bounded;
  cairo_set_operator(Cr, GfxOperatorOf(Paint != NULL ? Paint->Mode : (UINT8)GFX_MODE_SRC_OVER, &Bounded));

  double DstWidth = Dst->Right - Dst->Left;
  double DstHeight = Dst->Bottom - Dst->Top;
  // A source part is sampled as a picture of its own, so that scaling never
  // blends in the pixels around it.
  cairo_surface_t *SubSurface = NULL;
  if (PartWidth != cairo_image_surface_get_width(Source) || PartHeight != cairo_image_surface_get_height(Source)) {
    SubSurface = cairo_surface_create_for_rectangle(Source, Part.Left, Part.Top, PartWidth, PartHeight);
    Source = SubSurface;
  }
  cairo_pattern_t *Pattern = cairo_pattern_create_for_surface(Source);
  cairo_matrix_t Map;
  cairo_matrix_init_identity(&Map);
  cairo_matrix_scale(&Map, PartWidth / DstWidth, PartHeight / DstHeight);
  cairo_matrix_translate(&Map, -Dst->Left, -Dst->Top);
  cairo_pattern_set_matrix(Pattern, &Map);

  cairo_matrix_t User;
  cairo_get_matrix(Cr, &User);
  double X0 = User.x0 + Dst->Left * User.xx;
  double Y0 = User.y0 + Dst->Top * User.yy;
  BOOLEAN OneToOne = User.xx == 1 && User.yy == 1 && User.xy == 0 && User.yx == 0 && DstWidth == PartWidth &&
                     DstHeight == PartHeight && X0 == (double)(INT64)X0 && Y0 == (double)(INT64)Y0;
  cairo_pattern_set_filter(Pattern, OneToOne ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(Pattern, CAIRO_EXTEND_PAD);
  cairo_set_source(Cr, Pattern);

  cairo_set_antialias(Cr, IsAxisAligned(Cr) ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
  cairo_rectangle(Cr, Dst->Left, Dst->Top, DstWidth, DstHeight);
  UINT32 Alpha = Paint != NULL ? Paint->Color >> 24 : 255;
  if (Alpha == 255 && Bounded) {
    cairo_fill(Cr);
  } else {
    cairo_clip(Cr);
    cairo_paint_with_alpha(Cr, Alpha / 255.0);
  }
  cairo_restore(Cr);
  cairo_pattern_destroy(Pattern);
  if (SubSurface != NULL) {
    cairo_surface_destroy(SubSurface);
  }
  if (Filtered != NULL) {
    Filtered->Release();
  }
}

VOID CGfxCanvas::DrawGlyph(UINT32 Glyph, float X, float Baseline, const GFX_PAINT *Paint) {
  cairo_glyph_t One = {Glyph, X, Baseline};
  SHAPE Shape = {};
  Shape.Kind = SHAPE_GLYPHS;
  Shape.Glyphs = &One;
  Shape.GlyphCount = 1;
  DrawShape(this, &Shape, Paint);
}

VOID CGfxCanvas::DrawGlyphRun(const UINT32 *Glyphs, const float *Xs, UINT32 Count, float Baseline,
                              const GFX_PAINT *Paint) {
  // A blurred glyph takes its own mask.
  if (Paint->BlurRadius > 0) {
    for (UINT32 Index = 0; Index < Count; Index++) {
      DrawGlyph(Glyphs[Index], Xs[Index], Baseline, Paint);
    }
    return;
  }
  cairo_glyph_t Run[64];
  SHAPE Shape = {};
  Shape.Kind = SHAPE_GLYPHS;
  Shape.Glyphs = Run;
  for (UINT32 Done = 0; Done < Count;) {
    UINT32 Part = Count - Done < 64 ? Count - Done : 64;
    for (UINT32 Index = 0; Index < Part; Index++) {
      Run[Index] = {Glyphs[Done + Index], Xs[Done + Index], Baseline};
    }
    Shape.GlyphCount = (INT32)Part;
    DrawShape(this, &Shape, Paint);
    Done += Part;
  }
}

/**
  Draws UTF-16 text from (X, Baseline), placing each glyph by the glyph
  cache's advances and automatic kerning, in runs of up to 64 glyphs.
**/
VOID CGfxCanvas::DrawText(const CHAR16 *Text, UINTN Length, float X, float Baseline, const GFX_PAINT *Paint) {
  if (Text == NULL || Paint->Typeface == NULL) {
    return;
  }
  cairo_glyph_t Run[64];
  INT32 Count = 0;
  INT64 Pen = 0;  // 16.16 from X
  GFX_GLYPH_METRICS Previous;
  BOOLEAN HavePrevious = FALSE;
  UINTN Index = 0;
  SHAPE Shape = {};
  Shape.Kind = SHAPE_GLYPHS;
  Shape.Glyphs = Run;
  while (Index < Length) {
    UINT32 Glyph = GfxGlyphIndex(Paint->Typeface, GfxNextCodePoint(Text, Length, &Index));
    GFX_GLYPH_METRICS Metrics;
    GfxGetGlyphMetrics(Paint->Typeface, Paint->TextSize, Glyph, &Metrics);
    if (HavePrevious) {
      Pen += GfxAutoKern(&Previous, &Metrics);
    }
    Run[Count].index = Glyph;
    Run[Count].x = X + (double)Pen / 65536.0;
    Run[Count].y = Baseline;
    Count++;
    Pen += Metrics.Advance;
    Previous = Metrics;
    HavePrevious = TRUE;
    if (Count == 64 || Index >= Length) {
      Shape.GlyphCount = Count;
      DrawShape(this, &Shape, Paint);
      Count = 0;
    }
  }
}
