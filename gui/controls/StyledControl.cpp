// The styled control: frame, content widget and pointer behaviours.
#include "gui/controls/StyledControl.h"

#include "gui/widget/Widget.h"

CStyledControl::CStyledControl(CWidget *Parent)
    : CControl(Parent),
      ContentInsetX(30),
      ContentInsetY(30),
      FillColor(0x80FFFFFF),
      BorderColor(0xFF404040),
      ShadowColor(0xFF000000),
      CornerRadius(5),
      Padding(10),
      DragMoveOn(0),
      DragResizeOn(0),
      KineticOn(0),
      Scroller(DRAG_AXIS_BOTH),
      ContentWidget(NULL) {
  CWidget *Own = GetWidget();
  if (Own == NULL) {
    return;
  }
  Own->SetDrawsContent(TRUE);
  Tracker.Widget = Own;
  Resizer.Widget = Own;
  Scroller.Widget = Own;
  Scroller.Tracker.Widget = Own;
  ContentWidget = CWidget::Create(Own);
  if (ContentWidget != NULL) {
    ContentWidget->SetClip(TRUE);
    ContentWidget->SetMarginX(ContentInsetX);
    ContentWidget->SetMarginY(ContentInsetY);
    ContentWidget->SetX(ContentInsetX);
    ContentWidget->SetY(ContentInsetY);
  }
}

// The widget tree holds the content widget; only the fling's manager entry
// is the control's (the scroller releases it).
CStyledControl::~CStyledControl() = default;

/**
  The frame inside the padding: a blurred shadow (radius padding - 2), a
  1-pixel outline and the fill, each when the widget's flag asks for it; a
  rounded rectangle when the corner radius is above 0.
**/
VOID CStyledControl::DrawFrame(CGfxCanvas *Canvas) {
  CWidget *Widget = GetWidget();
  if (Widget == NULL) {
    return;
  }
  GFX_PAINT Paint;
  GfxPaintInit(&Paint);
  Paint.AntiAlias = TRUE;
  Paint.Color = 0xFF000000;
  float P = (float)Padding;
  GFX_RECT Rect = {P, P, (float)Widget->GetWidth() - P, (float)Widget->GetHeight() - P};
  auto Draw = [&] {
    if (CornerRadius > 0) {
      Canvas->DrawRoundRect(&Rect, (float)CornerRadius, &Paint);
    } else {
      Canvas->DrawRect(&Rect, &Paint);
    }
  };
  if (Widget->GetFrameShadow()) {
    Paint.BlurRadius = P - 2.0f;
    Paint.BlurStyle = GFX_BLUR_OUTER;
    Paint.Color = ShadowColor;
    Draw();
    Paint.BlurRadius = 0;
  }
  if (Widget->GetFrameBorder()) {
    Paint.Style = GFX_STYLE_STROKE;
    Paint.StrokeWidth = 1.0f;
    Paint.Color = BorderColor;
    Draw();
  }
  if (Widget->GetFrameFill()) {
    Paint.Style = GFX_STYLE_FILL;
    Paint.Color = FillColor;
    Draw();
  }
}

VOID CStyledControl::OnPointerDown(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (DragMoveOn != 0) {
    if (GetWidget() != NULL) {
      GetWidget()->BringToFront();
    }
    Tracker.OnPress();
  } else if (DragResizeOn != 0) {
    Resizer.OnPress();
  } else if (KineticOn != 0) {
    Scroller.OnPress();
  } else {
    CControl::OnPointerDown(X, Y, Flags, Hit);
  }
}

// A drop after a drag-move also reaches the parent (containers learn of it).
VOID CStyledControl::OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (DragMoveOn != 0) {
    Tracker.OnRelease();
    CControl::OnPointerUp(X, Y, Flags, Hit);
  } else if (DragResizeOn != 0) {
    Resizer.OnRelease();
  } else if (KineticOn != 0) {
    Scroller.OnRelease();
  } else {
    CControl::OnPointerUp(X, Y, Flags, Hit);
  }
}

VOID CStyledControl::OnWidthChanged() {
  if (ContentWidget != NULL && GetWidget() != NULL) {
    ContentWidget->SetWidth(GetWidget()->GetWidth() - 2 * ContentInsetX);
  }
}

VOID CStyledControl::OnHeightChanged() {
  if (ContentWidget != NULL && GetWidget() != NULL) {
    ContentWidget->SetHeight(GetWidget()->GetHeight() - 2 * ContentInsetY);
  }
}
