// The image control, the image button and the labelled image.
#include "gui/controls/ImageControl.h"

#include "engine/post/PostKeys.h"
#include "gui/controls/StateImages.h"
#include "gui/props/PropertyTable.h"
#include "gui/widget/Widget.h"

// ---- Image control -------------------------------------------------------------------------

CImageControl::CImageControl(CWidget *Parent) : CInteractiveControl(Parent), ImageWidget(NULL), Overlay(NULL) {
  if (ContentWidget == NULL) {
    return;
  }
  ImageWidget = CWidget::Create(ContentWidget);
  Overlay = CWidget::Create(ContentWidget);
}

CImageControl *CImageControl::Create(CWidget *Parent) {
  CImageControl *Image = new (RtlNoThrow) CImageControl(Parent);
  if (Image != NULL && Image->GetWidget() == NULL) {
    delete Image;
    return NULL;
  }
  return Image;
}

BOOLEAN CImageControl::Inactive() const {
  return ControlState == CONTROL_STATE_GRAYED || ControlState == CONTROL_STATE_SUPPRESSED;
}

BOOLEAN CImageControl::ShowImage(CWidget *Widget, CONTROL_VISUAL_STATE State) {
  return ShowStateImage(this, Widget, State);
}

VOID CImageControl::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Inactive() || Hover != 0) {
    return;
  }
  CInteractiveControl::OnPointerHover(X, Y, Flags, Hit);
  Hover = 1;
  UpdateVisualState();
  GetWidget()->Repaint();
}

VOID CImageControl::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (Inactive()) {
    return;
  }
  CInteractiveControl::OnPointerLeave(X, Y, Flags, Hit);
  Hover = 0;
  UpdateVisualState();
  GetWidget()->Repaint();
}

VOID CImageControl::OnWidthChanged() {
  CStyledControl::OnWidthChanged();
  if (ContentWidget != NULL && ImageWidget != NULL && Overlay != NULL) {
    Overlay->SetWidth(ContentWidget->GetWidth());
    ImageWidget->SetWidth(ContentWidget->GetWidth());
  }
}

VOID CImageControl::OnHeightChanged() {
  CStyledControl::OnHeightChanged();
  if (ContentWidget != NULL && ImageWidget != NULL && Overlay != NULL) {
    Overlay->SetHeight(ContentWidget->GetHeight());
    ImageWidget->SetHeight(ContentWidget->GetHeight());
  }
}

VOID CImageControl::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  if (ImageWidget == NULL || Overlay == NULL) {
    return;
  }
  HasGrayedImage = HasStateImage(this, VisualGrayed);
  HasHoverImage = HasStateImage(this, VisualHover);
  if (HasHoverImage == 0) {
    Overlay->SetAlpha(0);
  }
  if (BackgroundColors[VisualNormal] != 0) {
    ImageWidget->SetBackgroundColor(BackgroundColors[VisualNormal]);
  }
}

VOID CImageControl::SetState(UINT32 State) {
  CInteractiveControl::SetState(State);
  if (State == CONTROL_STATE_SUPPRESSED) {
    GetWidget()->SetVisible(FALSE);
  } else {
    UpdateVisualState();
  }
}

/**
  Grayed: the grayed image when there is one.  Hovered: the hover image on
  the overlay, or, without one, a white (transparent) overlay.  Otherwise
  the overlay's picture goes and the normal image shows.
**/
VOID CImageControl::UpdateVisualState() {
  if (ImageWidget == NULL || Overlay == NULL) {
    return;
  }
  if (ControlState == CONTROL_STATE_GRAYED) {
    if (HasGrayedImage != 0) {
      ShowImage(ImageWidget, VisualGrayed);
    }
    return;
  }
  if (Hover != 0) {
    if (HasHoverImage == 0) {
      if (Overlay->GetBackgroundColor() != 0xFFFFFFFF) {
        Overlay->SetBackgroundColor(0xFFFFFFFF);
      }
    } else {
      ShowImage(Overlay, VisualHover);
    }
    return;
  }
  Overlay->SetShowImage(FALSE);
  ShowImage(ImageWidget, VisualNormal);
}

// ---- Image button ---------------------------------------------------------------------------

CImageButtonDelegate::CImageButtonDelegate(CImageButton *Button) : CControlDelegate(Button) {}

VOID CImageButtonDelegate::Invoke(INT32 Value) {
  CImageButton *Button = (CImageButton *)Control;
  if (Button->CanReport()) {
    Button->SendEvent(CONTROL_EVENT_ACTIVATED, 0, NULL);
  }
}

CImageButton::CImageButton(CWidget *Parent) : CImageControl(Parent), Delegate(NULL), Layered(0) {
  Delegate = new (RtlNoThrow) CImageButtonDelegate(this);
}

CImageButton::~CImageButton() {
  if (Delegate != NULL) {
    Delegate->Release();
  }
}

CImageButton *CImageButton::Create(CWidget *Parent) {
  CImageButton *Button = new (RtlNoThrow) CImageButton(Parent);
  if (Button != NULL && Button->GetWidget() == NULL) {
    delete Button;
    return NULL;
  }
  return Button;
}

VOID CImageButton::OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (!Inactive()) {
    Activate();
  }
}

// Select activates like a click: not while grayed or suppressed (a button
// grayed while it held the focus stays inert).
BOOLEAN CImageButton::OnKey(UINT32 Action) {
  if (Action == NavSelect) {
    if (!Inactive()) {
      Activate();
    }
    return TRUE;
  }
  return CInteractiveControl::OnKey(Action);
}

VOID CImageButton::OnFocus() {
  CInteractiveControl::OnFocus();
  UpdateVisualState();
}

VOID CImageButton::OnBlur() {
  CInteractiveControl::OnBlur();
  UpdateVisualState();
}

VOID CImageButton::Activate() {
  if (Delegate != NULL) {
    Delegate->Invoke(0);
  }
  UpdateVisualState();
}

VOID CImageButton::ShowId(CWidget *Widget, UINT16 Id) {
  if (Widget != NULL && IdImages[VisualNormal].Guid != NULL) {
    Widget->SetShowImage(TRUE);
    Widget->SetImageById(IdImages[VisualNormal].Guid, Id);
  }
}

/**
  Pictures by id from the normal image file: grayed shows the normal
  (layered: hover) picture, hover the focused (hover+focused) one, focus the
  focused one (layered: the hover picture with the focused one on the
  overlay), otherwise the normal (hover) one.  Hover without a hover image
  changes nothing.
**/
VOID CImageButton::UpdateVisualState() {
  if (ImageWidget == NULL || Overlay == NULL) {
    return;
  }
  UINT16 NormalId = IdImages[VisualNormal].Id;
  UINT16 FocusedId = IdImages[VisualFocused].Id;
  UINT16 HoverId = IdImages[VisualHover].Id;
  UINT16 HoverFocusedId = IdImages[VisualHoverFocused].Id;
  BOOLEAN OverlayOn = FALSE;
  if (ControlState == CONTROL_STATE_GRAYED || GrayedLook != 0) {
    ShowId(ImageWidget, Layered != 0 ? HoverId : NormalId);
  } else if (Hover != 0) {
    if (HasHoverImage == 0) {
      return;
    }
    ShowId(ImageWidget, Layered != 0 ? HoverFocusedId : FocusedId);
  } else if (Focus != 0) {
    if (Layered != 0) {
      ShowId(ImageWidget, HoverId);
      ShowId(Overlay, FocusedId);
      OverlayOn = TRUE;
    } else {
      ShowId(ImageWidget, FocusedId);
    }
  } else {
    ShowId(ImageWidget, Layered != 0 ? HoverId : NormalId);
  }
  if (!OverlayOn) {
    Overlay->SetShowImage(FALSE);
  }
}

// ---- Labelled image ----------------------------------------------------------------------------

CLabeledImage::CLabeledImage(CWidget *Parent) : CImageControl(Parent), Label(NULL), LabelX(-1), LabelY(-1) {
  if (ImageWidget == NULL) {
    return;
  }
  Label = CTextLabel::Create(ImageWidget);
  if (Label != NULL) {
    Label->Release();
  }
}

CLabeledImage *CLabeledImage::Create(CWidget *Parent) {
  CLabeledImage *Image = new (RtlNoThrow) CLabeledImage(Parent);
  if (Image != NULL && Image->GetWidget() == NULL) {
    delete Image;
    return NULL;
  }
  return Image;
}

VOID CLabeledImage::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CImageControl::ApplyAttributes(List);
  if (Label == NULL) {
    return;
  }
  BOOLEAN HaveFontSize = FALSE;
  for (const ATTRIBUTE_RECORD *Record = List; Record != NULL; Record = Record->Next) {
    if (Record->Id == 403) {
      LabelX = (INT32)AttributeValue(Record, 4);
    } else if (Record->Id == 404) {
      LabelY = (INT32)AttributeValue(Record, 4);
    } else if (Record->Id == 310) {
      HaveFontSize = TRUE;
    }
  }
  CWidget *LabelWidget = Label->GetWidget();
  if (BackgroundColors[VisualNormal] != 0) {
    LabelWidget->SetBackgroundColor(BackgroundColors[VisualNormal]);
  }
  Label->FontSize = (INT32)((float)(HaveFontSize ? FontSize : LABELED_IMAGE_FONT_SIZE) * ScreenScaleY);
  Label->HorizontalAlign = TEXT_ALIGN_CENTER;
  LabelWidget->SetFitBoth(TRUE);
  LabelWidget->SetWidth(LABELED_IMAGE_LABEL_WIDTH);
  LabelWidget->SetForegroundColor(0xFFFFFFFF);
}

VOID CLabeledImage::SetBoundData(VOID *Data) {
  CImageControl::SetBoundData(Data);
  const CHAR16 *Text = (const CHAR16 *)BoundData;
  if (Label == NULL || Text == NULL || Text[0] == 0 || ContentWidget == NULL) {
    return;
  }
  Label->SetText(Text);
  CWidget *LabelWidget = Label->GetWidget();
  if (LabelX == -1 && LabelY == -1) {
    LabelWidget->SetX((ContentWidget->GetWidth() - 3) / 2 - LabelWidget->GetWidth() / 2);
    LabelWidget->SetY(ContentWidget->GetHeight() / 2 - LabelWidget->GetHeight() / 2);
  } else {
    LabelWidget->SetX(LabelX);
    LabelWidget->SetY(LabelY);
  }
}

VOID CLabeledImage::SetState(UINT32 State) {
  CImageControl::SetState(State);
  if (Label != NULL) {
    Label->GetWidget()->SetVisible(State != CONTROL_STATE_SUPPRESSED);
  }
}
