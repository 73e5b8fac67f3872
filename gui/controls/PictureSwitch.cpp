// The picture switch: the two images, the switch animation, clicks.
#include "gui/controls/PictureSwitch.h"

#include "gui/widget/Widget.h"

VOID CSwitchClient::OnAnimationEnd(UINT32 Id) {
  if (Owner != NULL) Owner->SwitchFinished();
}

VOID CSwitchClient::OnAnimationStep(UINT32 Id, double Progress) {
  if (Owner != NULL) Owner->SwitchStep(Progress);
}

CPictureSwitch::CPictureSwitch(CWidget *Parent)
    : CInteractiveControl(Parent),
      FrontWindow(NULL),
      Front(NULL),
      Back(NULL),
      FadeStart(0),
      FadeEnd(255),
      Running(0),
      SlideStartX(0),
      SlideStartY(0),
      SlideEndX(0),
      SlideEndY(0),
      SavedX(0),
      SavedY(0),
      SavedWidth(0),
      SavedHeight(0),
      Mode(PICTURE_SWITCH_SLIDE),
      Switch(&SwitchClient, 0, PICTURE_SWITCH_MS) {
  SwitchClient.Owner = this;
  if (ContentWidget == NULL) {
    return;
  }
  FrontWindow = CWidget::Create(ContentWidget);
  if (FrontWindow != NULL) {
    FrontWindow->SetClip(TRUE);
    Front = CWidget::Create(FrontWindow);
  }
  Back = CWidget::Create(ContentWidget);
  // The new picture comes over the old one.
  if (FrontWindow != NULL) {
    ContentWidget->MoveChildToTop(FrontWindow);
  }
}

CPictureSwitch *CPictureSwitch::Create(CWidget *Parent) {
  CPictureSwitch *Control = new (RtlNoThrow) CPictureSwitch(Parent);
  if (Control != NULL && (Control->GetWidget() == NULL || Control->Front == NULL || Control->Back == NULL)) {
    if (Control->GetWidget() != NULL) {
      // The widget holds the control: freeing the widget frees it.
      CWidget *Widget = Control->GetWidget();
      Control->Release();
      if (Widget->GetParent() != NULL) {
        Widget->GetParent()->RemoveChild(Widget);
      } else {
        Widget->Release();
      }
    } else {
      delete Control;
    }
    return NULL;
  }
  return Control;
}

CPictureSwitch::~CPictureSwitch() { ReleaseAnimationSlot(&Switch.Slot); }

VOID CPictureSwitch::ShowNormalImage() {
  if (IdImages[VisualNormal].Id != 0 && IdImages[VisualNormal].Guid != NULL) {
    Front->SetShowImage(TRUE);
    Front->SetImageById(IdImages[VisualNormal].Guid, IdImages[VisualNormal].Id);
  }
}

VOID CPictureSwitch::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  if (GetWidget() == NULL) {
    return;
  }
  GetWidget()->SetShowImage(FALSE);
  ShowNormalImage();
  if (IdImages[VisualNormal].Id != 0 && IdImages[VisualNormal].Guid != NULL) {
    Back->SetImageById(IdImages[VisualNormal].Guid, IdImages[VisualNormal].Id);
  }
  Back->SetShowImage(FALSE);
}

VOID CPictureSwitch::SetImageId(UINT16 Id) {
  IdImages[VisualNormal].Id = Id;
  if (Id != 0) {
    ShowNormalImage();
  }
}

/**
  Starts a switch: a running one lands first, both images show, and the
  front window's geometry is kept (slide: it comes in from its own width to
  the right of where it is; wipe: it grows from no width to its own).
**/
VOID CPictureSwitch::StartSwitch() {
  if (Running != 0) {
    StopAnimation(&Switch.Slot);
    SwitchFinished();
  }
  Front->SetShowImage(TRUE);
  Back->SetShowImage(TRUE);
  Running = 1;
  FadeStart = 0;
  FadeEnd = 255;
  if (Mode == PICTURE_SWITCH_WIPE) {
    SavedWidth = FrontWindow->GetWidth();
    SavedHeight = FrontWindow->GetHeight();
  } else {
    SavedX = SlideEndX = FrontWindow->GetX();
    SavedY = SlideEndY = FrontWindow->GetY();
    SlideStartX = SavedX + FrontWindow->GetWidth();
    SlideStartY = SavedY;
  }
  StartAnimation(&Switch.Slot);
}

VOID CPictureSwitch::SwitchStep(double T) {
  FrontWindow->SetAlpha(255);
  Back->SetAlpha((UINT8)(255 - (INT32)(255.0 * T)));
  if (Mode == PICTURE_SWITCH_WIPE) {
    Back->SetAlpha(0);
    FrontWindow->SetWidth((INT32)((double)SavedWidth * T));
  } else {
    FrontWindow->SetX((INT32)((double)(SlideEndX - SlideStartX) * T + SlideStartX));
    FrontWindow->SetY((INT32)((double)(SlideEndY - SlideStartY) * T + SlideStartY));
  }
}

VOID CPictureSwitch::SwitchFinished() {
  FrontWindow->SetAlpha(255);
  Back->SetAlpha(0);
  Running = 0;
  Front->SetShowImage(TRUE);
  Back->SetShowImage(FALSE);
  if (Mode == PICTURE_SWITCH_WIPE) {
    FrontWindow->SetWidth(SavedWidth);
  } else {
    FrontWindow->SetX(SavedX);
    FrontWindow->SetY(SavedY);
  }
}

VOID CPictureSwitch::OnClick(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  if (IsInactive() || !IsValidEventContext(EventContext)) {
    return;
  }
  SendEvent(CONTROL_EVENT_ACTIVATED, 0, NULL);
}

VOID CPictureSwitch::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) { ShowHover(X, Y, Flags, Hit); }

VOID CPictureSwitch::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) { ShowLeave(X, Y, Flags, Hit); }

VOID CPictureSwitch::UpdateVisualState() {
  if (ControlState != CONTROL_STATE_GRAYED && Hover == 0) {
    ShowNormalImage();
  }
}

VOID CPictureSwitch::SetState(UINT32 State) {
  CInteractiveControl::SetState(State);
  HideOrRefresh(State);
}

// The front window, the front and the back image take the content size.
VOID CPictureSwitch::OnWidthChanged() {
  CInteractiveControl::OnWidthChanged();
  if (ContentWidget != NULL) {
    INT32 Width = ContentWidget->GetWidth();
    FrontWindow->SetWidth(Width);
    Front->SetWidth(Width);
    Back->SetWidth(Width);
  }
}

VOID CPictureSwitch::OnHeightChanged() {
  CInteractiveControl::OnHeightChanged();
  if (ContentWidget != NULL) {
    INT32 Height = ContentWidget->GetHeight();
    FrontWindow->SetHeight(Height);
    Front->SetHeight(Height);
    Back->SetHeight(Height);
  }
}
