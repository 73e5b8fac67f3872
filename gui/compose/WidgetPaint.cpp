// The compositor's passes over the widget tree: the paint pass into each
// widget's surface, the composition of the surfaces into the frame, the
// cached-group bitmaps.
#include "gui/compose/Compositor.h"
#include "gui/widget/Control.h"
#include "gui/widget/Widget.h"

namespace {

// The opaque children a part of a widget is cut by, and the pieces it may
// fall into; beyond them the part is composed whole.
constexpr UINT32 COMPOSE_HOLES = 64;
constexpr UINT32 COMPOSE_PIECES = 16;

}  // namespace

/**
  Repaints this widget (when dirty and drawing content) and then its
  children, parents first.  An off-screen widget is skipped with its subtree
  (the off-screen test has released their surfaces).  A repaint clears the
  surface unless the widget keeps it, fills the background, draws the image
  stretched, lets the control draw, then invalidates the widget's area and
  makes the group caches above it stale.
**/
VOID CWidget::PaintTree() {
  if (IsOffScreen()) {
    return;
  }
  if (Dirty_ != 0 && DrawsContent_ != 0) {
    GFX_IRECT Area = DrawnArea();
    INT32 AreaWidth = Area.Right - Area.Left;
    INT32 AreaHeight = Area.Bottom - Area.Top;
    if (Surface_ != NULL && (Surface_->Width != AreaWidth || Surface_->Height != AreaHeight)) {
      FreeSurface();
    }
    // An opaque background colour covers every pixel: what the surface held
    // before never shows, so it is neither cleared nor zero-filled.
    BOOLEAN Covered = (BackgroundColor_ >> 24) == 0xFF;
    // Nothing drawn: no surface to compose.
    if (Surface_ == NULL && AreaWidth > 0 && AreaHeight > 0) {
      CreateSurface(AreaWidth, AreaHeight, !Covered);
    }
    if (Surface_ != NULL) {
      CGfxCanvas *Canvas = Surface_->Canvas;
      // A new surface is transparent already.
      if (KeepSurface_ == 0 && Surface_->Fresh == 0 && !Covered) {
        Surface_->Bitmap->Erase(0);
      }
      Surface_->Fresh = 0;
      Surface_->Opaque = Covered;
      Surface_->OriginX = Area.Left;
      Surface_->OriginY = Area.Top;
      Canvas->Save();
      if (Area.Left != 0 || Area.Top != 0) {
        Canvas->Translate((float)-Area.Left, (float)-Area.Top);
      }
      if (Scale_ != 1.0f) {
        Canvas->Scale(Scale_, Scale_);
      }
      if (BackgroundColor_ != 0) {
        Canvas->DrawColor(BackgroundColor_, GFX_MODE_SRC_OVER);
      }
      if (ShowImage_ != 0 && Image_ != NULL) {
        GFX_RECT Whole = {0, 0, (float)Width_, (float)Height_};
        Canvas->DrawBitmapRect(Image_, NULL, &Whole, NULL);
      }
      if (Control_ != NULL) {
        Control_->DrawContent(Canvas);
      }
      Canvas->Restore();
    }
    Invalidate();
    Dirty_ = 0;
    MarkGroupsStale();
  }
  for (CWidget *Child = FirstChild_; Child != NULL;) {
    Child->AddRef();
    Child->PaintTree();
    CWidget *Next = Child->NextSibling_;
    Child->Release();
    Child = Next;
  }
}

/**
  The part of the widget its paint can touch: the whole widget, or only what
  the control says it draws when nothing else is painted (no background,
  no image, no scale) and the surface is not kept between paints.
**/
GFX_IRECT CWidget::DrawnArea() {
  GFX_IRECT Whole = {0, 0, Width_, Height_};
  GFX_IRECT Area;
  if (Control_ == NULL || BackgroundColor_ != 0 || (ShowImage_ != 0 && Image_ != NULL) || Scale_ != 1.0f ||
      KeepSurface_ != 0 || !Control_->GetDrawnArea(&Area)) {
    return Whole;
  }
  Area.Left = Area.Left > 0 ? Area.Left : 0;
  Area.Top = Area.Top > 0 ? Area.Top : 0;
  Area.Right = Area.Right < Width_ ? Area.Right : Width_;
  Area.Bottom = Area.Bottom < Height_ ? Area.Bottom : Height_;
  if (Area.Right <= Area.Left || Area.Bottom <= Area.Top) {
    return {0, 0, 0, 0};
  }
  return Area;
}

/**
  Draws the part of Bitmap (the surface or the group bitmap, in the widget's
  own coordinates) under each dirty rectangle inside Own, shifted by
  (-OffsetX, -OffsetY), with the effective alpha and, when asked, the colour
  matrix.
**/
VOID CWidget::ComposeSelf(CGfxCanvas *Canvas, INT32 Count, const GFX_RECT *Rects, const GFX_RECT *Own,
                          INT32 OffsetX, INT32 OffsetY, CGfxBitmap *Bitmap, BOOLEAN WithFilter) {
  UINT8 Alpha = GetEffectiveAlpha();
  GFX_PAINT Paint;
  const GFX_PAINT *Use = NULL;
  if (Alpha != 255 || WithFilter) {
    GfxPaintInit(&Paint);
    Paint.Color = (UINT32)Alpha << 24;
    Paint.ColorMatrix = WithFilter ? ColorMatrix_ : NULL;
    Use = &Paint;
  } else if (Bitmap == (Surface_ != NULL ? Surface_->Bitmap : NULL) && Surface_->Opaque != 0 && !IsTurned()) {
    // An opaque surface drawn upright replaces what lies below: a copy.
    GfxPaintInit(&Paint);
    Paint.Mode = GFX_MODE_SRC;
    Use = &Paint;
  }
  // A surface of part of the widget covers only that part.
  INT32 BitmapX = ScreenX_;
  INT32 BitmapY = ScreenY_;
  GFX_RECT Covered = *Own;
  if (Surface_ != NULL && Bitmap == Surface_->Bitmap) {
    BitmapX += Surface_->OriginX;
    BitmapY += Surface_->OriginY;
    GFX_RECT Drawn = {(float)BitmapX, (float)BitmapY, (float)(BitmapX + Surface_->Width),
                      (float)(BitmapY + Surface_->Height)};
    if (!GfxRectIntersect(&Covered, &Drawn)) {
      return;
    }
  }
  // Under the opaque widget a dirty rectangle's composition reaches later,
  // nothing shows (a turned widget draws outside the rectangle too); nor
  // under the opaque children composed over this widget.
  CScreenCompositor *Screen = CScreenCompositor::Existing();
  BOOLEAN Turned = IsTurned();
  BOOLEAN Occludable = Screen != NULL && Rects == Screen->ComposeRects && !Turned;
  for (INT32 Index = 0; Index < Count; Index++) {
    GFX_RECT Part = Rects[Index];
    if (Occludable && Screen->Occluders[Index] != NULL && Screen->OccluderReached[Index] == 0) {
      continue;
    }
    if (Part.Right - Part.Left <= 0 || !GfxRectIntersect(&Part, &Covered)) {
      continue;
    }
    GFX_IRECT Pieces[COMPOSE_PIECES];
    INT32 PieceCount = Occludable && Screen->OccludeOn != 0 ? UncoveredParts(&Part, Pieces, COMPOSE_PIECES) : -1;
    for (INT32 Piece = 0; Piece < (PieceCount < 0 ? 1 : PieceCount); Piece++) {
      GFX_RECT Shown = Part;
      if (PieceCount >= 0) {
        Shown = {(float)Pieces[Piece].Left, (float)Pieces[Piece].Top, (float)Pieces[Piece].Right,
                 (float)Pieces[Piece].Bottom};
      }
      GFX_IRECT Source = {(INT32)(Shown.Left - (float)BitmapX), (INT32)(Shown.Top - (float)BitmapY),
                          (INT32)(Shown.Right - (float)BitmapX), (INT32)(Shown.Bottom - (float)BitmapY)};
      GFX_RECT Target = {Shown.Left - (float)OffsetX, Shown.Top - (float)OffsetY, Shown.Right - (float)OffsetX,
                         Shown.Bottom - (float)OffsetY};
      Canvas->DrawBitmapRect(Bitmap, &Source, &Target, Use);
    }
  }
}

// TRUE when the composition copies this widget's surface over everything
// below it: visible, upright, not a cached group, an opaque surface at full
// alpha without a colour filter.
BOOLEAN CWidget::ReplacesWhatIsBelow() const {
  return Visible_ != 0 && Rotation_ == 0 && CachedGroup_ == 0 && Surface_ != NULL && Surface_->Opaque != 0 &&
         ColorMatrixOn_ == 0 && GetEffectiveAlpha() == 255;
}

/**
  The parts of Part (screen pixels inside this widget's surface) that no
  child composed later replaces, in at most Capacity pieces; -1 when every
  pixel shows (or the part is not in whole pixels, or there would be more
  pieces).  The children lie inside this widget where it shows, so each
  replaces what this widget put there.
**/
INT32 CWidget::UncoveredParts(const GFX_RECT *Part, GFX_IRECT *Pieces, UINT32 Capacity) const {
  GFX_IRECT Whole;
  GfxRectRound(Part, &Whole);
  if ((float)Whole.Left != Part->Left || (float)Whole.Top != Part->Top || (float)Whole.Right != Part->Right ||
      (float)Whole.Bottom != Part->Bottom) {
    return -1;
  }
  GFX_IRECT Holes[COMPOSE_HOLES];
  UINT32 HoleCount = 0;
  for (CWidget *Child = FirstChild_; Child != NULL && HoleCount < COMPOSE_HOLES; Child = Child->NextSibling_) {
    if (!Child->ReplacesWhatIsBelow()) {
      continue;
    }
    INT32 X = Child->ScreenX_ + Child->Surface_->OriginX;
    INT32 Y = Child->ScreenY_ + Child->Surface_->OriginY;
    GFX_IRECT Hole = {X > Whole.Left ? X : Whole.Left, Y > Whole.Top ? Y : Whole.Top,
                      X + Child->Surface_->Width < Whole.Right ? X + Child->Surface_->Width : Whole.Right,
                      Y + Child->Surface_->Height < Whole.Bottom ? Y + Child->Surface_->Height : Whole.Bottom};
    if (Hole.Right > Hole.Left && Hole.Bottom > Hole.Top) {
      Holes[HoleCount++] = Hole;
    }
  }
  if (HoleCount == 0) {
    return -1;
  }
  return GfxRectSubtract(&Whole, Holes, HoleCount, Pieces, Capacity);
}

// TRUE when this widget or an ancestor is rotated.
BOOLEAN CWidget::IsTurned() const {
  for (const CWidget *Node = this; Node != NULL; Node = Node->Parent_) {
    if (Node->Rotation_ != 0) {
      return TRUE;
    }
  }
  return FALSE;
}

/**
  Composes this widget and its subtree inside the Count rectangles Rects
  (screen coordinates, clipped to Clip) onto Canvas, whose origin is the
  screen point (OffsetX, OffsetY).  A widget asking for a background blur
  blurs the frame composed so far and is composed over the whole screen.
**/
VOID CWidget::ComposeTree(CGfxCanvas *Canvas, INT32 Count, GFX_RECT *Rects, const GFX_RECT *Clip, INT32 OffsetX,
                          INT32 OffsetY) {
  if (Visible_ == 0) {
    return;
  }
  CScreenCompositor *Screen = CScreenCompositor::Existing();
  if (BackgroundBlur_ != 0 && Screen != NULL && Canvas == Screen->Canvas && Screen->BlurActive == 0 &&
      Screen->FrameBitmap != NULL) {
    GfxBoxBlur(Screen->FrameBitmap);
    Screen->FullScreenCopy = 1;
    Screen->BlurActive = 1;
    GFX_RECT Whole = Screen->ScreenRect;
    ComposeTree(Canvas, 1, &Whole, Clip, OffsetX, OffsetY);
    Screen->BlurActive = 0;
    return;
  }
  if (Screen != NULL && Rects == Screen->ComposeRects) {
    for (INT32 Index = 0; Index < Count; Index++) {
      if (Screen->Occluders[Index] == this) {
        Screen->OccluderReached[Index] = 1;
      }
    }
  }
  GFX_RECT Own = GetScreenRect();
  if (!GfxRectIntersect(&Own, Clip)) {
    return;
  }
  Canvas->Save();
  if (Clip_ != 0) {
    GFX_RECT Shifted = {Own.Left - (float)OffsetX, Own.Top - (float)OffsetY, Own.Right - (float)OffsetX,
                        Own.Bottom - (float)OffsetY};
    Canvas->ClipRect(&Shifted);
  }
  if (Rotation_ != 0) {
    Canvas->Rotate((float)Rotation_, (float)(ScreenX_ + PivotX_ - OffsetX), (float)(ScreenY_ + PivotY_ - OffsetY));
  }
  if (CachedGroup_ != 0) {
    if (GroupValid_ == 0) {
      RenderGroupCache();
    }
    if (GroupBitmap_ != NULL) {
      ComposeSelf(Canvas, Count, Rects, &Own, OffsetX, OffsetY, GroupBitmap_, FALSE);
    }
  } else {
    if (Surface_ != NULL) {
      ComposeSelf(Canvas, Count, Rects, &Own, OffsetX, OffsetY, Surface_->Bitmap, ColorMatrixOn_ != 0);
    }
    for (CWidget *Child = FirstChild_; Child != NULL; Child = Child->NextSibling_) {
      Child->ComposeTree(Canvas, Count, Rects, Clip, OffsetX, OffsetY);
    }
  }
  Canvas->Restore();
}

/**
  Renders the subtree into a new bitmap of the widget's size: the widget's
  own surface at (0, 0), then each child composed in the group's own
  coordinates.
**/
VOID CWidget::RenderGroupCache() {
  if (GroupBitmap_ != NULL) {
    GroupBitmap_->Release();
    GroupBitmap_ = NULL;
  }
  CGfxBitmap *Group = CGfxBitmap::Create(Width_, Height_);
  CGfxCanvas *Canvas = Group != NULL ? CGfxCanvas::Create(Group) : NULL;
  if (Canvas == NULL) {
    if (Group != NULL) {
      Group->Release();
    }
    return;
  }
  if (Surface_ != NULL) {
    Canvas->DrawBitmap(Surface_->Bitmap, (float)Surface_->OriginX, (float)Surface_->OriginY, NULL);
  }
  GFX_RECT Own = GetScreenRect();
  RenderingGroup_ = 1;
  for (CWidget *Child = FirstChild_; Child != NULL; Child = Child->NextSibling_) {
    GFX_RECT Rect = Own;
    Child->ComposeTree(Canvas, 1, &Rect, &Own, ScreenX_, ScreenY_);
  }
  RenderingGroup_ = 0;
  Canvas->Destroy();
  GroupBitmap_ = Group;
  GroupValid_ = 1;
}
