// The compositor: repaint requests, the dirty list and the two passes.
#include "gui/compose/Compositor.h"

#include "gui/compose/GraphicsOutput.h"
#include "gui/widget/Widget.h"

namespace {

CScreenCompositor *gCompositor;

BOOLEAN Covers(const GFX_RECT *Outer, const GFX_RECT *Inner) {
  return Outer->Left <= Inner->Left && Outer->Top <= Inner->Top && Outer->Right >= Inner->Right &&
         Outer->Bottom >= Inner->Bottom;
}

// The area of the first thing the composition draws when that is an opaque
// surface copied upright at full alpha: the root's, or along the first
// children of widgets that draw nothing themselves (none of them rotated,
// grouped or filtered; their clips cut the area).
VOID FindOpaqueBackdrop(CWidget *Node, GFX_RECT *Area) {
  GFX_RECT Clip = Node != NULL ? Node->GetScreenRect() : GFX_RECT{0, 0, 0, 0};
  for (UINT32 Depth = 0; Node != NULL && Node->IsVisible() && Depth < 64; Depth++) {
    if (Node->GetRotation() != 0 || Node->IsCachedGroup() || Node->GetColorMatrixOn()) {
      return;
    }
    GFX_RECT Own = Node->GetScreenRect();
    WIDGET_SURFACE *Surface = Node->GetSurface();
    if (Surface != NULL) {
      if (Surface->Opaque != 0 && Node->GetEffectiveAlpha() == 255 && GfxRectIntersect(&Own, &Clip)) {
        *Area = Own;
      }
      return;
    }
    if (Node->GetClip() && !GfxRectIntersect(&Clip, &Own)) {
      return;
    }
    Node = Node->GetFirstChild();
  }
}

// TRUE when a visible widget of the subtree blurs the frame under it (the
// blur reads the frame around each rectangle too).
BOOLEAN HasBackgroundBlur(CWidget *Node) {
  if (!Node->IsVisible()) {
    return FALSE;
  }
  if (Node->GetBackgroundBlur()) {
    return TRUE;
  }
  for (CWidget *Child = Node->GetFirstChild(); Child != NULL; Child = Child->GetNextSibling()) {
    if (HasBackgroundBlur(Child)) {
      return TRUE;
    }
  }
  return FALSE;
}

// A widget whose opaque surface the composition copies over all of Rect
// (upright, at full alpha, unfiltered, outside cached groups), found
// down the tree through the latest-drawn children covering Rect; NULL when
// there is none.
CWidget *FindOccluder(CWidget *Root, const GFX_RECT *Rect) {
  CWidget *Found = NULL;
  CWidget *Node = Root;
  for (UINT32 Depth = 0; Node != NULL && Depth < 64; Depth++) {
    WIDGET_SURFACE *Surface = Node->GetSurface();
    if (Surface != NULL && Surface->Opaque != 0 && Node->GetEffectiveAlpha() == 255 &&
        !Node->GetColorMatrixOn()) {
      Found = Node;
    }
    CWidget *Next = NULL;
    for (CWidget *Child = Node->GetLastChild(); Child != NULL && Next == NULL; Child = Child->GetPrevSibling()) {
      GFX_RECT Own = Child->GetScreenRect();
      if (Child->IsVisible() && Child->GetRotation() == 0 && !Child->IsCachedGroup() && Covers(&Own, Rect)) {
        Next = Child;
      }
    }
    Node = Next;
  }
  return Found;
}

}  // namespace

CScreenCompositor *CScreenCompositor::GetInstance() {
  if (gCompositor == NULL) {
    gCompositor = new (RtlNoThrow) CScreenCompositor();
    if (gCompositor != NULL) {
      gCompositor->PaintClientIndex = -1;
      gCompositor->ComposeClientIndex = -1;
    }
  }
  return gCompositor;
}

CScreenCompositor *CScreenCompositor::Existing() { return gCompositor; }

VOID CScreenCompositor::Destroy() {
  if (gCompositor == NULL) {
    return;
  }
  CScreenCompositor *Compositor = gCompositor;
  gCompositor = NULL;
  CGuiApplication *App = CGuiApplication::Existing();
  for (INT32 Index = 0; App != NULL && Index < GUI_NOTIFY_CLIENTS; Index++) {
    if (App->NotifyClientTable[Index].Client == Compositor) {
      App->NotifyClientTable[Index].Client = NULL;
    }
  }
  if (Compositor->Canvas != NULL) {
    Compositor->Canvas->Destroy();
  }
  if (Compositor->FrameBitmap != NULL) {
    Compositor->FrameBitmap->Release();
  }
  delete Compositor;
}

EFI_STATUS CScreenCompositor::Attach(CWidget *Root) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  if (Root == NULL || App == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  CGfxBitmap *Frame = CGfxBitmap::Create(Root->GetWidth(), Root->GetHeight());
  CGfxCanvas *FrameCanvas = Frame != NULL ? CGfxCanvas::Create(Frame) : NULL;
  if (FrameCanvas == NULL) {
    if (Frame != NULL) {
      Frame->Release();
    }
    return EFI_OUT_OF_RESOURCES;
  }
  if (Canvas != NULL) {
    Canvas->Destroy();
  }
  if (FrameBitmap != NULL) {
    FrameBitmap->Release();
  }
  FrameBitmap = Frame;
  Canvas = FrameCanvas;
  ScreenRoot = Root;
  ScreenRect = Root->GetScreenRect();
  DirtyCount = 0;
  if (PaintClientIndex < 0) {
    PaintClientIndex = App->RegisterNotifyClient(this, GUI_NOTIFY_PAINT, 0);
  }
  if (ComposeClientIndex < 0) {
    ComposeClientIndex = App->RegisterNotifyClient(this, GUI_NOTIFY_COMPOSE, 1);
  }
  return EFI_SUCCESS;
}

VOID CScreenCompositor::ForgetWidget(CWidget *Widget) {
  if (ScreenRoot == Widget) ScreenRoot = NULL;
  if (Cursor == Widget) Cursor = NULL;
  if (Tooltip == Widget) Tooltip = NULL;
  if (DefaultKeyTarget == Widget) DefaultKeyTarget = NULL;
}

VOID CScreenCompositor::RequestRepaint(CWidget *Widget) {
  Widget->OnRepaintRequested();
  if (PaintPending == 0) {
    if (CGuiApplication *App = CGuiApplication::GetInstance()) {
      App->PaintRequest = 1;
    }
    PaintPending = 1;
  }
}

/**
  The widget's screen rectangle, grown by its shadow on all sides; a rotated
  widget adds the bounds of its rotated rectangle (cut to whole pixels toward
  zero and grown by one pixel).
**/
VOID CScreenCompositor::InvalidateWidgetRect(CWidget *Widget) {
  if (ScreenRoot == NULL) {
    return;
  }
  GFX_RECT Rect = Widget->GetScreenRect();
  if (Widget->GetShadow()) {
    float Size = (float)Widget->GetShadowSize();
    Rect.Left -= Size;
    Rect.Top -= Size;
    Rect.Right += Size;
    Rect.Bottom += Size;
  }
  if (Widget->GetRotation() != 0) {
    GFX_RECT Rotated;
    GfxRotateRectBounds(&Rect, (float)Widget->GetRotation(), (float)(Widget->GetScreenX() + Widget->GetPivotX()),
                        (float)(Widget->GetScreenY() + Widget->GetPivotY()), &Rotated);
    Rotated.Left = (float)(INT32)Rotated.Left - 1.0f;
    Rotated.Top = (float)(INT32)Rotated.Top - 1.0f;
    Rotated.Right = (float)(INT32)Rotated.Right + 1.0f;
    Rotated.Bottom = (float)(INT32)Rotated.Bottom + 1.0f;
    GfxRectJoin(&Rect, &Rotated);
  }
  InvalidateRect(&Rect);
}

/**
  Merges the rectangle (cut to the screen) into the first entry it
  overlaps; the grown entry absorbs each later entry it then overlaps, in
  index order, the absorbed ones becoming empty in place.  A rectangle that
  overlaps nothing is appended, and the 41st collapses the list to the
  whole screen.
**/
VOID CScreenCompositor::InvalidateRect(const GFX_RECT *Area) {
  if (ScreenRoot == NULL) {
    return;
  }
  GFX_RECT Rect = *Area;
  if (!GfxRectIntersect(&Rect, &ScreenRect)) {
    return;
  }
  BOOLEAN Merged = FALSE;
  for (INT32 Index = 0; Index < DirtyCount && !Merged; Index++) {
    GFX_RECT *Entry = &DirtyRects[Index];
    if (!GfxRectIntersects(Entry, &Rect)) {
      continue;
    }
    GfxRectJoin(Entry, &Rect);
    GfxRectIntersect(Entry, &ScreenRect);
    for (INT32 Later = Index + 1; Later < DirtyCount; Later++) {
      if (GfxRectIntersects(&DirtyRects[Later], Entry)) {
        GfxRectJoin(Entry, &DirtyRects[Later]);
        DirtyRects[Later] = {0, 0, 0, 0};
      }
    }
    Merged = TRUE;
  }
  if (!Merged) {
    if (DirtyCount == COMPOSITOR_MAX_DIRTY) {
      DirtyRects[0] = ScreenRect;
      DirtyCount = 1;
    } else {
      DirtyRects[DirtyCount++] = Rect;
    }
  }
  if (ComposePending == 0) {
    if (CGuiApplication *App = CGuiApplication::GetInstance()) {
      App->ComposeRequest = 1;
    }
    ComposePending = 1;
  }
}

/**
  Kind 1: the paint pass (its pending flag cleared first, so that a repaint
  requested meanwhile asks for the next pass).  Kind 2: the composition of
  the dirty rectangles into the frame and their copy to the screen; the list
  is taken over first, so that invalidations during the pass wait for the
  next one.
**/
VOID CScreenCompositor::OnNotify(UINT32 Kind, UINT32 Value) {
  if (ScreenRoot == NULL) {
    return;
  }
  if (Kind == GUI_NOTIFY_PAINT) {
    PaintPending = 0;
    ScreenRoot->PaintTree();
    return;
  }
  if (Kind != GUI_NOTIFY_COMPOSE) {
    return;
  }
  GFX_RECT Rects[COMPOSITOR_MAX_DIRTY];
  INT32 Count = DirtyCount;
  CopyMem(Rects, DirtyRects, (UINTN)Count * sizeof(GFX_RECT));
  DirtyCount = 0;
  ComposePending = 0;
  FullScreenCopy = 0;
  // Each dirty area starts transparent: what is not drawn again (a hidden
  // widget, a translucent one recomposed) must not stay in the frame.  An
  // opaque backdrop that covers it is copied over it anyway.
  GFX_RECT Backdrop = {0, 0, 0, 0};
  FindOpaqueBackdrop(ScreenRoot, &Backdrop);
  BOOLEAN Occlude = ScreenRoot->IsVisible() && ScreenRoot->GetRotation() == 0 && !ScreenRoot->IsCachedGroup() &&
                    !HasBackgroundBlur(ScreenRoot);
  for (INT32 Index = 0; Index < Count; Index++) {
    Occluders[Index] = Occlude && !GfxRectIsEmpty(&Rects[Index]) ? FindOccluder(ScreenRoot, &Rects[Index]) : NULL;
    OccluderReached[Index] = 0;
    if (GfxRectIsEmpty(&Rects[Index]) || Covers(&Backdrop, &Rects[Index]) || Occluders[Index] != NULL) {
      continue;
    }
    Canvas->Save();
    Canvas->ClipRect(&Rects[Index]);
    Canvas->DrawColor(0, GFX_MODE_CLEAR);
    Canvas->Restore();
  }
  GFX_RECT Clip = ScreenRect;
  ComposeRects = Rects;
  OccludeOn = Occlude ? 1 : 0;
  ScreenRoot->ComposeTree(Canvas, Count, Rects, &Clip, 0, 0);
  ComposeRects = NULL;
  OccludeOn = 0;
  for (INT32 Index = 0; Index < Count; Index++) {
    Occluders[Index] = NULL;
  }
  if (FullScreenCopy != 0) {
    Rects[0] = ScreenRect;
    Count = 1;
    FullScreenCopy = 0;
  }
  if (CGraphicsOutput *Output = CGraphicsOutput::Existing()) {
    Output->BltRectsToScreen(Count, Rects, FrameBitmap->Pixels());
  }
}
