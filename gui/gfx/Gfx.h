// The toolkit's drawing layer: bitmaps, a canvas, paints, shaders, colour
// filters, blur masks, typefaces from memory, glyph metrics and text
// measurement.  It sits on cairo (with pixman) and FreeType; this module's
// sources are the only ones that include those libraries, so the rest of the
// toolkit sees plain records and the classes below.
//
// Choices fixed here for the whole toolkit:
// - Pixels are 32-bit premultiplied ARGB, native order: in memory B, G, R, A,
//   the Graphics Output BLT pixel order, row bytes = width x 4.  A bitmap's
//   "opaque" hint has no equivalent and is not kept.  Colours handed to the
//   layer (GFX_PAINT::Color, DrawColor) are unpremultiplied 0xAARRGGBB.
// - Sampling: a bitmap drawn 1:1 (same source and destination size, integer
//   offset, no rotation or scale in the matrix) is sampled nearest; any other
//   bitmap draw is sampled bilinear.
// - Antialiasing: shapes and glyphs follow GFX_PAINT::AntiAlias (off in a
//   fresh paint; glyphs then use grey antialiasing); rectangle clips are
//   aliased (whole pixels), path clips take the caller's choice.
// - Hairlines: a stroke width of 0 is one device pixel wide; lines and
//   polylines of odd integer width are drawn through pixel centres.
// - Blur masks: sigma = 0.57735 x radius + 0.5 (a radius of 0 or less is no
//   blur); the mask is a separable Gaussian over an 8-bit coverage mask, cut
//   at 3 sigma.  Styles: normal (the blurred shape), solid (the shape plus
//   the blur outside it), outer (the blur outside the shape only), inner (the
//   blur inside the shape only).
// - Fonts: hinting is FreeType's light mode (vertical only) for drawing and
//   for metrics alike; advances are the hinted ones in 16.16 fixed point with
//   the hinter's left and right side-bearing deltas, and between two glyphs
//   automatic kerning adds (lsbDelta(this) - rsbDelta(previous) + 32) >> 6
//   whole pixels.
// - Font metrics: Ascent is negative (above the baseline, as the text layout
//   uses it), Descent positive, Leading = line height - (Descent - Ascent).
//
// Objects are reference counted (AddRef / Release); a count starts at 1.
// Failures give NULL (creation) or FALSE; nothing here asserts or aborts.
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"

// ---- Float rectangles ----------------------------------------------------------

struct GFX_RECT {
  float Left;
  float Top;
  float Right;
  float Bottom;
};

struct GFX_IRECT {
  INT32 Left;
  INT32 Top;
  INT32 Right;
  INT32 Bottom;
};

struct GFX_POINT {
  float X;
  float Y;
};

// Empty: no area (Left >= Right or Top >= Bottom).
BOOLEAN GfxRectIsEmpty(const GFX_RECT *Rect);
// Rect becomes the union of Rect and Other; an empty Other changes nothing,
// an empty Rect takes Other.
VOID GfxRectJoin(GFX_RECT *Rect, const GFX_RECT *Other);
// When Rect and Other overlap with a non-empty area, Rect becomes the overlap
// and TRUE is returned; otherwise Rect is left as it was and FALSE returned.
BOOLEAN GfxRectIntersect(GFX_RECT *Rect, const GFX_RECT *Other);
// TRUE when the two overlap with a non-empty area.
BOOLEAN GfxRectIntersects(const GFX_RECT *A, const GFX_RECT *B);
// Whole pixels: each edge rounded to the nearest integer (halves up).
VOID GfxRectRound(const GFX_RECT *Rect, GFX_IRECT *Out);
// Whole pixels that cover the rectangle (floor of the near, ceiling of the
// far edges).
VOID GfxRectRoundOut(const GFX_RECT *Rect, GFX_IRECT *Out);

// The parts of Rect that none of the Count rectangles Holes covers, as
// disjoint rectangles in Out (at most Capacity): their number, or -1 when
// more would be needed.
INT32 GfxRectSubtract(const GFX_IRECT *Rect, const GFX_IRECT *Holes, UINT32 Count, GFX_IRECT *Out, UINT32 Capacity);

// The bounds of Rect rotated by Degrees (clockwise on the screen, as
// CGfxCanvas::Rotate) about (Px, Py).
VOID GfxRotateRectBounds(const GFX_RECT *Rect, float Degrees, float Px, float Py, GFX_RECT *Bounds);

// ---- Bitmaps -------------------------------------------------------------------

// Larger bitmaps are refused (an image decoded from outside input included).
#define GFX_MAX_BITMAP_SIDE 16384
#define GFX_MAX_BITMAP_PIXELS (64u * 1024u * 1024u)

class CGfxBitmap : public CRtlObject {
 public:
  // A bitmap of its own zero-filled (transparent black) pixels.  A width or
  // height of 0 gives an empty bitmap with no pixels.  NULL for a negative or
  // oversized size or when memory runs out.
  static CGfxBitmap *Create(INT32 Width, INT32 Height);
  // The same with its pixels left as the allocator gives them, for a
  // decoder that writes every one (taken when first needed).
  static CGfxBitmap *CreateUncleared(INT32 Width, INT32 Height);
  // A bitmap over caller pixels (RowBytes >= Width x 4, a multiple of 4);
  // the memory must outlive the bitmap.
  static CGfxBitmap *CreateOver(VOID *Pixels, INT32 Width, INT32 Height, INT32 RowBytes);

  VOID AddRef();
  VOID Release();
  UINT32 RefCount() const { return RefCount_; }

  INT32 Width() const { return Width_; }
  INT32 Height() const { return Height_; }
  INT32 RowBytes() const { return RowBytes_; }
  // The pixels for direct access (NULL for an empty bitmap).  After writing
  // them, MarkDirty tells the drawing layer.
  UINT32 *Pixels();
  VOID MarkDirty();
  // Every pixel becomes Color (unpremultiplied ARGB; 0 = transparent black).
  VOID Erase(UINT32 Color);
  // The premultiplied pixel at (X, Y); 0 outside the bitmap.
  UINT32 GetPixel(INT32 X, INT32 Y);

  // The layer's own use.  Surface: the surface with every pixel in place.
  // A bitmap whose pixels were never handed out may keep a fill of one
  // premultiplied pixel value pending (DeferFill, FALSE when it may not),
  // done when its pixels are first needed; PendingFill tells it.
  // RawSurface: the surface with its pixels taken, a pending fill left.
  VOID *Surface();
  VOID *RawSurface();
  BOOLEAN DeferFill(UINT32 Pixel);
  BOOLEAN PendingFill(UINT32 *Pixel) const;
  VOID Share() { Shared_ = 1; }

 private:
  CGfxBitmap() = default;
  ~CGfxBitmap() = default;
  static CGfxBitmap *Wrap(VOID *Surface, VOID *OwnPixels, INT32 Width, INT32 Height, INT32 RowBytes);
  static CGfxBitmap *CreateOwn(INT32 Width, INT32 Height, BOOLEAN Clear);
  VOID TakePixels();
  UINT32 *Settle();

  VOID *Surface_;  // NULL until pixels left as the allocator gives them are needed
  UINT32 RefCount_;
  INT32 Width_;
  INT32 Height_;
  INT32 RowBytes_;
  VOID *OwnPixels_;
  UINT32 FillPixel_;
  UINT8 FillPending_;
  UINT8 Shared_;  // pixels handed out or read through a pattern: no fill waits
};

// ---- Typefaces -------------------------------------------------------------------

// Called once when the last user of the font bytes (the typeface and the
// drawing library's own caches) has let go of them.
typedef VOID (*GFX_FONT_DATA_RELEASE)(VOID *Context);

// Style bits of a typeface: 0 normal, 1 bold, 2 italic, 3 bold italic.
#define GFX_STYLE_BOLD 0x01
#define GFX_STYLE_ITALIC 0x02

// What the font engine tells of a font file.  FamilyName is a copy, cut at
// 63 characters; empty when the font has none.
struct GFX_FONT_INFO {
  CHAR8 FamilyName[64];
  UINT32 Style;
  BOOLEAN FixedWidth;
};

// Reads the family name, style and fixed-width flag of the first face of a
// font file in memory.  FALSE when the bytes are no font the engine reads.
BOOLEAN GfxQueryFont(const VOID *Data, UINTN Size, GFX_FONT_INFO *Info);

class CGfxTypeface : public CRtlObject {
 public:
  // A typeface over font bytes in memory.  Data must stay valid until
  // Release(Context) is called; it is called exactly once, also when the
  // creation fails (then before returning NULL).
  static CGfxTypeface *CreateFromMemory(const VOID *Data, UINTN Size, GFX_FONT_DATA_RELEASE Release,
                                        VOID *Context);

  VOID AddRef();
  VOID Release();

  // The glyph of a Unicode code point; 0 (the missing glyph) when the font
  // has none.
  UINT32 GlyphIndex(UINT32 CodePoint);
  // A number unique among the typefaces made in this driver's life.
  UINT32 Serial() const { return Serial_; }

  VOID *FontFace() const { return FontFace_; }   // the layer's own use
  VOID *MetricsFace() const { return MetricsFace_; }

 private:
  CGfxTypeface() = default;
  ~CGfxTypeface() = default;

  UINT32 RefCount_;
  UINT32 Serial_;
  VOID *FontFace_;     // the drawing library's font face
  VOID *MetricsFace_;  // the font engine's face for metrics
  VOID *Data_;         // the shared font-data record
};

// ---- Shaders ----------------------------------------------------------------------

enum GFX_TILE_MODE { GFX_TILE_CLAMP = 0, GFX_TILE_REPEAT = 1, GFX_TILE_MIRROR = 2 };

class CGfxShader : public CRtlObject {
 public:
  // Colours are unpremultiplied ARGB; Positions (0..1, rising) may be NULL
  // for even spacing.  Count is 2 or more.
  static CGfxShader *CreateLinear(const GFX_POINT *Start, const GFX_POINT *End, const UINT32 *Colors,
                                  const float *Positions, UINT32 Count, GFX_TILE_MODE Tile);
  static CGfxShader *CreateRadial(const GFX_POINT *Center, float Radius, const UINT32 *Colors,
                                  const float *Positions, UINT32 Count, GFX_TILE_MODE Tile);
  // The bitmap's pixels repeated (or clamped) from the canvas origin.
  static CGfxShader *CreateBitmap(CGfxBitmap *Bitmap, GFX_TILE_MODE Tile);

  VOID AddRef();
  VOID Release();
  VOID *Pattern() const { return Pattern_; }  // the layer's own use

 private:
  CGfxShader() = default;
  ~CGfxShader() = default;
  static CGfxShader *Wrap(VOID *Pattern, CGfxBitmap *Bitmap);

  UINT32 RefCount_;
  VOID *Pattern_;
  CGfxBitmap *Bitmap_;
};

// ---- Paints ------------------------------------------------------------------------

enum GFX_PAINT_STYLE { GFX_STYLE_FILL = 0, GFX_STYLE_STROKE = 1, GFX_STYLE_FILL_AND_STROKE = 2 };

// Transfer modes (Porter-Duff and the separable blend modes).
enum GFX_TRANSFER_MODE {
  GFX_MODE_SRC_OVER = 0,
  GFX_MODE_SRC = 1,
  GFX_MODE_CLEAR = 2,
  GFX_MODE_DST_OVER = 3,
  GFX_MODE_SRC_IN = 4,
  GFX_MODE_DST_IN = 5,
  GFX_MODE_SRC_OUT = 6,
  GFX_MODE_DST_OUT = 7,
  GFX_MODE_SRC_ATOP = 8,
  GFX_MODE_XOR = 9,
  GFX_MODE_PLUS = 10,
  GFX_MODE_MULTIPLY = 11,
  GFX_MODE_SCREEN = 12,
};

enum GFX_BLUR_STYLE { GFX_BLUR_NORMAL = 0, GFX_BLUR_SOLID = 1, GFX_BLUR_OUTER = 2, GFX_BLUR_INNER = 3 };

// The colour state of one drawing call.  References are borrowed: the paint
// owns nothing.
struct GFX_PAINT {
  UINT32 Color;            // unpremultiplied ARGB
  BOOLEAN AntiAlias;
  UINT8 Style;             // GFX_PAINT_STYLE
  UINT8 Mode;              // GFX_TRANSFER_MODE
  UINT8 BlurStyle;         // GFX_BLUR_STYLE
  float StrokeWidth;       // 0: hairline
  float TextSize;          // pixels
  float BlurRadius;        // 0 or less: no blur mask
  CGfxTypeface *Typeface;  // NULL: glyphs are not drawn
  CGfxShader *Shader;      // NULL: the colour
  const float *ColorMatrix;  // NULL, or 20 values (4 rows of 5) for bitmaps
};

// Colour opaque black, no antialiasing, fill, source-over, hairline, text
// size 12, no blur, typeface, shader or colour filter.
VOID GfxPaintInit(GFX_PAINT *Paint);

// ---- Colour matrix, blurs ------------------------------------------------------------

// Applies a colour matrix (4 rows of 5: R' = m0 R + m1 G + m2 B + m3 A + m4,
// and likewise G', B', A'; channels 0..255, the fifth column in 0..255 units)
// to Count premultiplied pixels: each is unpremultiplied, transformed,
// clamped to 0..255 and premultiplied again.  In and Out may be the same.
VOID GfxApplyColorMatrix(const float *Matrix, const UINT32 *In, UINT32 *Out, UINTN Count);

// A box blur of 21 taps (radius 10) over the red, green and blue channels of
// the bitmap, first along each row and then along each column, in place;
// samples beyond an edge repeat the edge pixel.  Every alpha becomes 0xFF.
VOID GfxBoxBlur(CGfxBitmap *Bitmap);

// The sigma of a blur radius (0 for a radius of 0 or less).
float GfxBlurSigma(float Radius);
// Blurs an 8-bit coverage mask of Width x Height (RowBytes apart) in place
// with the Gaussian of Sigma, then combines it with the unblurred mask by
// Style.  FALSE when scratch memory runs out (the mask is left as it was).
BOOLEAN GfxBlurMask(UINT8 *Mask, INT32 Width, INT32 Height, INT32 RowBytes, float Sigma, GFX_BLUR_STYLE Style);

// ---- Glyph metrics and text measurement ---------------------------------------------------

struct GFX_GLYPH_METRICS {
  INT32 Advance;   // 16.16 pixels
  INT32 LsbDelta;  // 26.6, the hinter's left side-bearing change
  INT32 RsbDelta;  // 26.6, the hinter's right side-bearing change
};

struct GFX_FONT_METRICS {
  float Ascent;   // negative
  float Descent;  // positive
  float Leading;
};

// The font engine behind the glyph cache.  The default reads FreeType; tests
// replace it to measure with known numbers.
struct GFX_FONT_ENGINE {
  UINT32 (*GlyphIndex)(CGfxTypeface *Typeface, UINT32 CodePoint);
  BOOLEAN (*GlyphMetrics)(CGfxTypeface *Typeface, float Size, UINT32 Glyph, GFX_GLYPH_METRICS *Metrics);
  BOOLEAN (*FontMetrics)(CGfxTypeface *Typeface, float Size, GFX_FONT_METRICS *Metrics);
};
// NULL puts the FreeType engine back.  The glyph cache is emptied.
VOID GfxSetFontEngine(const GFX_FONT_ENGINE *Engine);

// The metrics of one glyph at a text size, from the per-(typeface, size)
// glyph cache; on a miss the font engine is asked once.  FALSE (and zero
// metrics) without a typeface or when the engine has none.
BOOLEAN GfxGetGlyphMetrics(CGfxTypeface *Typeface, float Size, UINT32 Glyph, GFX_GLYPH_METRICS *Metrics);
// The glyph of a code point through the font engine (cached with the
// metrics).
UINT32 GfxGlyphIndex(CGfxTypeface *Typeface, UINT32 CodePoint);
// The glyph of a code point and its metrics at a text size, as
// GfxGlyphIndex and GfxGetGlyphMetrics give them; the ASCII code points of
// the last few typefaces and sizes come from a table of their own.
UINT32 GfxGlyphOf(CGfxTypeface *Typeface, float Size, UINT32 CodePoint, GFX_GLYPH_METRICS *Metrics);
// Ascent, descent and leading of the paint's typeface at its text size;
// zeros without a typeface.
VOID GfxGetFontMetrics(const GFX_PAINT *Paint, GFX_FONT_METRICS *Metrics);
// The kerning between two neighbours, 16.16: the previous glyph's rsbDelta
// and this glyph's lsbDelta give (lsb - rsb + 32) >> 6 whole pixels.
INT32 GfxAutoKern(const GFX_GLYPH_METRICS *Previous, const GFX_GLYPH_METRICS *Current);
// The advance of UTF-16 text (surrogate pairs combined; a lone surrogate is
// U+FFFD) in the paint's typeface and size, with automatic kerning, 16.16.
INT32 GfxMeasureText(const GFX_PAINT *Paint, const CHAR16 *Text, UINTN Length);
// Empties the glyph cache.
VOID GfxPurgeGlyphCache(VOID);
// The driver's font clean-up: the glyph cache, and the drawing library's own
// font caches when no canvas and no typeface is alive.  Until then those
// caches may hold released typefaces' faces, and so their bytes; the last
// typeface's release empties them too.
VOID GfxPurgeFontCaches(VOID);

// Bob Jenkins' one-at-a-time hash of Length bytes (the toolkit's caches).
UINT32 GfxJenkinsHash(const VOID *Key, UINTN Length);

// One UTF-16 code point from Text[*Index...Length), advancing *Index.
UINT32 GfxNextCodePoint(const CHAR16 *Text, UINTN Length, UINTN *Index);

// ---- Canvas -------------------------------------------------------------------------------

class CGfxCanvas : public CRtlObject {
 public:
  // A canvas drawing on Target (which it keeps a reference of).  NULL when
  // the target is NULL or empty or memory runs out.
  static CGfxCanvas *Create(CGfxBitmap *Target);
  // Ends the canvas; the bitmap holds what was drawn.
  VOID Destroy();

  CGfxBitmap *Target() const { return Target_; }

  // Matrix and clip.
  VOID Save();
  VOID Restore();
  VOID Translate(float Dx, float Dy);
  VOID Scale(float Sx, float Sy);
  // Rotates by Degrees (clockwise on the screen, y pointing down) about
  // (Px, Py).
  VOID Rotate(float Degrees, float Px, float Py);
  VOID ResetMatrix();
  // The bounds, in device pixels, of Rect mapped through the current matrix.
  VOID MapRect(const GFX_RECT *Rect, GFX_RECT *Bounds);
  // Intersects the clip with Rect (mapped through the matrix, whole pixels).
  VOID ClipRect(const GFX_RECT *Rect);
  // Intersects the clip with a closed polygon.
  VOID ClipPath(const GFX_POINT *Points, UINT32 Count, BOOLEAN AntiAlias);
  // The clip's device bounds; FALSE when the clip is empty.
  BOOLEAN GetClipBounds(GFX_IRECT *Bounds);

  // Fills the clip with a colour (unpremultiplied ARGB) in Mode.
  VOID DrawColor(UINT32 Color, GFX_TRANSFER_MODE Mode);
  VOID DrawRect(const GFX_RECT *Rect, const GFX_PAINT *Paint);
  // Corner radius clamped to half the shorter side.
  VOID DrawRoundRect(const GFX_RECT *Rect, float Radius, const GFX_PAINT *Paint);
  VOID DrawCircle(float Cx, float Cy, float Radius, const GFX_PAINT *Paint);
  // A closed polygon.
  VOID DrawPolygon(const GFX_POINT *Points, UINT32 Count, const GFX_PAINT *Paint);
  // Lines are always stroked, whatever the paint's style.
  VOID DrawLine(float X0, float Y0, float X1, float Y1, const GFX_PAINT *Paint);
  // Count - 1 consecutive segments (an open polyline).
  VOID DrawPolyline(const GFX_POINT *Points, UINT32 Count, const GFX_PAINT *Paint);

  // Bitmaps.  Paint may be NULL (source-over, opaque).  The paint's alpha is
  // a global alpha, its colour matrix filters the pixels, its mode applies.
  VOID DrawBitmap(CGfxBitmap *Bitmap, float X, float Y, const GFX_PAINT *Paint);
  // Source part Src (NULL: the whole bitmap) into Dst, stretched.
  VOID DrawBitmapRect(CGfxBitmap *Bitmap, const GFX_IRECT *Src, const GFX_RECT *Dst, const GFX_PAINT *Paint);

  // One glyph of the paint's typeface with its origin at (X, Baseline).
  VOID DrawGlyph(UINT32 Glyph, float X, float Baseline, const GFX_PAINT *Paint);
  // Count glyphs at their own X on one baseline, drawn together (where two
  // overlap, their coverage adds up before it is blended once).
  VOID DrawGlyphRun(const UINT32 *Glyphs, const float *Xs, UINT32 Count, float Baseline, const GFX_PAINT *Paint);
  // UTF-16 text in the paint's typeface, glyph by glyph with the glyph
  // cache's advances and automatic kerning.
  VOID DrawText(const CHAR16 *Text, UINTN Length, float X, float Baseline, const GFX_PAINT *Paint);

  // The layer's own use: the drawing context, made when first needed (with
  // the saves asked for before it).
  VOID *Context() const;

 private:
  CGfxCanvas() = default;
  ~CGfxCanvas() = default;

  mutable VOID *Context_;
  mutable UINT32 PendingSaves_;  // saves asked for before the context was made
  CGfxBitmap *Target_;
  UINT8 Clipped_;  // a clip was set since the canvas was made
};
