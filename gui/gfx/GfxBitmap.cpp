// Bitmaps: 32-bit premultiplied ARGB image surfaces over own or caller
// memory, reference counted.
#include "gui/gfx/GfxPrivate.h"

UINT32 GfxPremultiply(UINT32 Color) {
  UINT32 A = Color >> 24;
  if (A == 255) {
    return Color;
  }
  UINT32 R = ((Color >> 16) & 0xFF) * A;
  UINT32 G = ((Color >> 8) & 0xFF) * A;
  UINT32 B = (Color & 0xFF) * A;
  // x * a / 255, rounded.
  R = (R + 128 + ((R + 128) >> 8)) >> 8;
  G = (G + 128 + ((G + 128) >> 8)) >> 8;
  B = (B + 128 + ((B + 128) >> 8)) >> 8;
  return (A << 24) | (R << 16) | (G << 8) | B;
}

UINT32 GfxUnpremultiply(UINT32 Pixel) {
  UINT32 A = Pixel >> 24;
  if (A == 255 || A == 0) {
    return A == 0 ? 0 : Pixel;
  }
  UINT32 R = (((Pixel >> 16) & 0xFF) * 255 + A / 2) / A;
  UINT32 G = (((Pixel >> 8) & 0xFF) * 255 + A / 2) / A;
  UINT32 B = ((Pixel & 0xFF) * 255 + A / 2) / A;
  R = R > 255 ? 255 : R;
  G = G > 255 ? 255 : G;
  B = B > 255 ? 255 : B;
  return (A << 24) | (R << 16) | (G << 8) | B;
}

namespace {

BOOLEAN SizeAllowed(INT32 Width, INT32 Height) {
  if (Width < 0 || Height < 0 || Width > GFX_MAX_BITMAP_SIDE || Height > GFX_MAX_BITMAP_SIDE) {
    return FALSE;
  }
  return (UINT64)Width * (UINT64)Height <= GFX_MAX_BITMAP_PIXELS;
}

}  // namespace

// A bitmap over a new surface (NULL: its pixels are taken when first
// needed); on failure the surface and OwnPixels are let go and NULL returned.
CGfxBitmap *CGfxBitmap::Wrap(VOID *Surface, VOID *OwnPixels, INT32 Width, INT32 Height, INT32 RowBytes) {
  CGfxBitmap *Bitmap = NULL;
  if (Surface == NULL || cairo_surface_status((cairo_surface_t *)Surface) == CAIRO_STATUS_SUCCESS) {
    Bitmap = new (RtlNoThrow) CGfxBitmap();
  }
  if (Bitmap == NULL) {
    if (Surface != NULL) {
      cairo_surface_destroy((cairo_surface_t *)Surface);
    }
    RtlFree(OwnPixels);
    return NULL;
  }
  Bitmap->Surface_ = Surface;
  Bitmap->OwnPixels_ = OwnPixels;
  Bitmap->RefCount_ = 1;
  Bitmap->Width_ = Width;
  Bitmap->Height_ = Height;
  Bitmap->RowBytes_ = RowBytes;
  Bitmap->FillPixel_ = 0;
  Bitmap->FillPending_ = 0;
  // Caller memory is the caller's to read at any time.
  Bitmap->Shared_ = Surface != NULL && OwnPixels == NULL ? 1 : 0;
  return Bitmap;
}

/**
  A bitmap of Width x Height pixels of its own, zero-filled when Clear is
  set.  NULL for a negative or oversized size, or when memory or the surface
  cannot be had.
**/
CGfxBitmap *CGfxBitmap::CreateOwn(INT32 Width, INT32 Height, BOOLEAN Clear) {
  if (!SizeAllowed(Width, Height)) {
    return NULL;
  }
  UINTN Bytes = (UINTN)Width * (UINTN)Height * 4;
  if (Bytes == 0) {
    return Wrap(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0), NULL, Width, Height, Width * 4);
  }
  // Pixels that may be anything are taken only when first needed: a bitmap
  // that is only ever a fill of one value never takes them.
  if (!Clear) {
    return Wrap(NULL, NULL, Width, Height, Width * 4);
  }
  VOID *Pixels = RtlZeroAlloc(Bytes);
  if (Pixels == NULL) {
    return NULL;
  }
  return Wrap(cairo_image_surface_create_for_data((unsigned char *)Pixels, CAIRO_FORMAT_ARGB32, Width, Height,
                                                  Width * 4),
              Pixels, Width, Height, Width * 4);
}

CGfxBitmap *CGfxBitmap::Create(INT32 Width, INT32 Height) { return CreateOwn(Width, Height, TRUE); }

CGfxBitmap *CGfxBitmap::CreateUncleared(INT32 Width, INT32 Height) { return CreateOwn(Width, Height, FALSE); }

/**
  A bitmap over caller memory of RowBytes per row.  NULL for bad arguments
  (no pixels, rows shorter than Width x 4 or not a multiple of 4).
**/
CGfxBitmap *CGfxBitmap::CreateOver(VOID *Pixels, INT32 Width, INT32 Height, INT32 RowBytes) {
  if (Pixels == NULL || !SizeAllowed(Width, Height) || Width == 0 || Height == 0 || RowBytes < Width * 4 ||
      (RowBytes & 3) != 0) {
    return NULL;
  }
  return Wrap(cairo_image_surface_create_for_data((unsigned char *)Pixels, CAIRO_FORMAT_ARGB32, Width, Height,
                                                  RowBytes),
              NULL, Width, Height, RowBytes);
}

VOID CGfxBitmap::AddRef() { RefCount_++; }

VOID CGfxBitmap::Release() {
  if (RefCount_ == 0 || --RefCount_ != 0) {
    return;
  }
  if (Surface_ != NULL) {
    cairo_surface_finish((cairo_surface_t *)Surface_);
    cairo_surface_destroy((cairo_surface_t *)Surface_);
  }
  RtlFree(OwnPixels_);
  delete this;
}

namespace {

VOID FillRows(UINT32 *Row, INT32 Width, INT32 Height, INT32 RowBytes, UINT32 Value) {
  for (INT32 Y = 0; Y < Height; Y++) {
    if (Value == 0) {
      ZeroMem(Row, (UINTN)Width * 4);
    } else {
      for (INT32 X = 0; X < Width; X++) {
        Row[X] = Value;
      }
    }
    Row = (UINT32 *)((UINT8 *)Row + RowBytes);
  }
}

}  // namespace

/**
  Takes the pixels of a bitmap made without them (as the allocator gives
  them).  When memory cannot be had the bitmap gets an empty surface:
  drawing on it does nothing and it has no pixels.
**/
VOID CGfxBitmap::TakePixels() {
  VOID *Pixels = RtlMalloc((UINTN)Width_ * (UINTN)Height_ * 4);
  cairo_surface_t *Own = NULL;
  if (Pixels != NULL) {
    Own = cairo_image_surface_create_for_data((unsigned char *)Pixels, CAIRO_FORMAT_ARGB32, Width_, Height_, RowBytes_);
    if (cairo_surface_status(Own) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(Own);
      Own = NULL;
    }
  }
  if (Own == NULL) {
    RtlFree(Pixels);
    Pixels = NULL;
    Own = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    FillPending_ = 0;
  }
  Surface_ = Own;
  OwnPixels_ = Pixels;
}

VOID *CGfxBitmap::RawSurface() {
  if (Surface_ == NULL) {
    TakePixels();
  }
  return Surface_;
}

// The pixels with a pending fill done (NULL for an empty bitmap or one
// without memory).
UINT32 *CGfxBitmap::Settle() {
  if (Width_ == 0 || Height_ == 0) {
    return NULL;
  }
  cairo_surface_t *Own = (cairo_surface_t *)RawSurface();
  cairo_surface_flush(Own);
  UINT32 *Data = (UINT32 *)cairo_image_surface_get_data(Own);
  if (FillPending_ != 0 && Data != NULL) {
    FillPending_ = 0;
    FillRows(Data, Width_, Height_, RowBytes_, FillPixel_);
    cairo_surface_mark_dirty(Own);
  }
  return Data;
}

VOID *CGfxBitmap::Surface() {
  if (Surface_ == NULL || FillPending_ != 0) {
    Settle();
  }
  return RawSurface();
}

/**
  Lets every pixel become Pixel (premultiplied) later, when the pixels are
  first needed.  Only for own pixels never handed out: memory another holds
  a pointer to must show every drawing at once.
**/
BOOLEAN CGfxBitmap::DeferFill(UINT32 Pixel) {
  if (Shared_ != 0 || Width_ == 0 || Height_ == 0) {
    return FALSE;
  }
  FillPixel_ = Pixel;
  FillPending_ = 1;
  return TRUE;
}

BOOLEAN CGfxBitmap::PendingFill(UINT32 *Pixel) const {
  if (FillPending_ == 0) {
    return FALSE;
  }
  *Pixel = FillPixel_;
  return TRUE;
}

UINT32 *CGfxBitmap::Pixels() {
  Shared_ = 1;
  return Settle();
}

VOID CGfxBitmap::MarkDirty() {
  if (Surface_ != NULL) {
    cairo_surface_mark_dirty((cairo_surface_t *)Surface_);
  }
}

VOID CGfxBitmap::Erase(UINT32 Color) {
  // Every pixel is written: a pending fill is not needed first.
  FillPending_ = 0;
  UINT32 *Row = Settle();
  if (Row == NULL) {
    return;
  }
  FillRows(Row, Width_, Height_, RowBytes_, GfxPremultiply(Color));
  MarkDirty();
}

UINT32 CGfxBitmap::GetPixel(INT32 X, INT32 Y) {
  if (X < 0 || Y < 0 || X >= Width_ || Y >= Height_) {
    return 0;
  }
  UINT32 *Base = Settle();
  if (Base == NULL) {
    return 0;
  }
  return ((UINT32 *)((UINT8 *)Base + (UINTN)Y * (UINTN)RowBytes_))[X];
}
