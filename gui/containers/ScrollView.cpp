// The scroll view.
#include "gui/containers/ScrollView.h"

#include "gui/controls/InteractiveControl.h"
#include "gui/widget/Widget.h"

namespace {

// The notices a scroll view passes on.
BOOLEAN PassesOn(UINT32 Code) {
  return Code == CONTROL_EVENT_GROUP_FOCUS || (Code >= NOTICE_LEFT && Code <= NOTICE_DOWN) ||
         Code == NOTICE_REVEAL || Code == NOTICE_TAB || (Code >= NOTICE_PAGE_UP && Code <= NOTICE_END) ||
         Code == NOTICE_FOCUS_GAINED || Code == NOTICE_FOCUS_LOST;
}

}  // namespace

CScrollView::CScrollView(CWidget *Parent, UINT32 ViewOrientation)
    : CControl(Parent),
      Orientation(ViewOrientation),
      Scroller(ViewOrientation == SCROLL_VERTICAL ? DRAG_AXIS_Y : DRAG_AXIS_X),
      Content(NULL),
      ThumbPressed(0) {
  CWidget *View = GetWidget();
  if (View == NULL) {
    return;
  }
  View->SetClip(TRUE);
  View->SetPointerTarget(TRUE);
  View->SetDrawsContent(TRUE);
  Observers_.Observe(View, WIDGET_CHANGED_Y, this, RepaintView);
}

CScrollView::~CScrollView() {
  if (Scroller.Tracker.Active != 0) {
    Scroller.Tracker.OnRelease();
  }
}

CScrollView *CScrollView::Create(CWidget *Parent, UINT32 ViewOrientation) {
  CScrollView *View = new (RtlNoThrow) CScrollView(Parent, ViewOrientation);
  if (View != NULL && View->GetWidget() == NULL) {
    delete View;
    return NULL;
  }
  return View;
}

VOID CScrollView::RepaintView(VOID *Self) {
  CScrollView *View = (CScrollView *)Self;
  if (View->GetWidget() != NULL) {
    View->GetWidget()->Repaint();
  }
}

VOID CScrollView::FollowContent(VOID *Self) { ((CScrollView *)Self)->UpdateLimits(); }

VOID CScrollView::SetContent(CWidget *NewContent) {
  Content = NewContent;
  Scroller.Widget = NewContent;
  Scroller.Tracker.Widget = NewContent;
  if (NewContent == NULL) {
    return;
  }
  UpdateLimits();
  Observers_.Observe(NewContent, WIDGET_CHANGED_WIDTH | WIDGET_CHANGED_HEIGHT, this, FollowContent);
}

VOID CScrollView::UpdateXLimits() {
  if (Content == NULL || GetWidget() == NULL) {
    return;
  }
  Scroller.MinX = Scroller.Tracker.MinX = GetWidget()->GetWidth() - Content->GetWidth();
  Scroller.MaxX = Scroller.Tracker.MaxX = 0;
}

VOID CScrollView::UpdateYLimits() {
  if (Content == NULL || GetWidget() == NULL) {
    return;
  }
  Scroller.MinY = Scroller.Tracker.MinY = GetWidget()->GetHeight() - Content->GetHeight();
  Scroller.MaxY = Scroller.Tracker.MaxY = 0;
}

VOID CScrollView::UpdateLimits() {
  UpdateXLimits();
  UpdateYLimits();
}

VOID CScrollView::OnWidthChanged() { UpdateXLimits(); }

VOID CScrollView::OnHeightChanged() { UpdateYLimits(); }

SCROLL_THUMB CScrollView::Thumb() {
  SCROLL_THUMB Thumb = {0, 0};
  CWidget *View = GetWidget();
  if (Orientation != SCROLL_VERTICAL || Content == NULL || View == NULL) {
    return Thumb;
  }
  INT64 V = View->GetHeight();
  INT64 C = Content->GetHeight();
  if (C <= V || V <= 0) {
    return Thumb;
  }
  INT64 Length = V - (C - V) * V / C;
  if (Length == 0) {
    Length = SCROLL_THUMB_MIN;
  }
  INT64 Top = -((INT64)Content->GetY() * V / C);
  if (Top + Length > V) {
    Top = V - Length;
  }
  Thumb.Top = (INT32)Top;
  Thumb.Length = (INT32)Length;
  return Thumb;
}

VOID CScrollView::DrawContent(CGfxCanvas *Canvas) {
  SCROLL_THUMB Bar = Thumb();
  if (Bar.Length == 0) {
    return;
  }
  float Right = (float)GetWidget()->GetWidth();
  GFX_RECT Rect = {Right - SCROLL_THUMB_LEFT, (float)Bar.Top, Right - SCROLL_THUMB_RIGHT, (float)(Bar.Top + Bar.Length)};
  GFX_PAINT Paint;
  GfxPaintInit(&Paint);
  Paint.Color = 0xFFFFFFFF;
  Canvas->DrawRect(&Rect, &Paint);
}

// A press on the thumb drags against the pointer; any press stops a fling.
VOID CScrollView::OnPointerDown(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  SCROLL_THUMB Bar = Thumb();
  INT32 Width = GetWidget() != NULL ? GetWidget()->GetWidth() : 0;
  ThumbPressed = Bar.Length != 0 && Width - SCROLL_THUMB_LEFT < X && X <= Width - SCROLL_THUMB_RIGHT &&
                 Bar.Top < Y && Y <= Bar.Top + Bar.Length;
  Scroller.Tracker.InverseVertical = ThumbPressed;
  Scroller.OnPress();
}

VOID CScrollView::OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  Scroller.OnRelease();
  CWidget *View = GetWidget();
  if (View != NULL && View->GetParent() != NULL) {
    View->GetParent()->OnPointerUp(X, Y, Flags, Hit);
  }
}

VOID CScrollView::OnNotify(UINT32 Code) {
  if (PassesOn(Code) && GetWidget() != NULL) {
    GetWidget()->BubbleNotify(Code);
  }
}
