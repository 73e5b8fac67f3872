// The animated image: passes, frames and the spinner's turn.
#include "gui/controls/AnimatedImage.h"

#include "gui/image/ImageCache.h"
#include "gui/widget/Widget.h"

VOID CAnimatedPassClient::OnAnimationEnd(UINT32 Id) {
  if (Owner != NULL) Owner->PassEnded();
}

CAnimatedImage::CAnimatedImage(CWidget *Parent)
    : CInteractiveControl(Parent),
      Animation(NULL),
      Angle(0),
      FixedImageId(0),
      AlternateImageId(0),
      Running(0),
      CycleCallback(NULL),
      CycleCount(0),
      FrameIndex(0),
      TenFrameMode(0),
      Rotate(1) {
  PassClient.Owner = this;
  Animation = CClientAnimation::Create(&PassClient, 0, ANIMATED_PASS_MS);
  if (Animation != NULL) {
    Animation->Slot.PingPong = 1;
  }
}

CAnimatedImage *CAnimatedImage::Create(CWidget *Parent) {
  CAnimatedImage *Image = new (RtlNoThrow) CAnimatedImage(Parent);
  if (Image != NULL && Image->GetWidget() == NULL) {
    delete Image;
    return NULL;
  }
  return Image;
}

CAnimatedImage::~CAnimatedImage() {
  if (Animation != NULL) {
    Animation->Client = NULL;
    Animation->Destroy();
  }
}

VOID CAnimatedImage::SetSpeedMode(UINT32 Mode) {
  if (Animation == NULL) {
    return;
  }
  switch ((UINT8)Mode) {
    case 0: Animation->Slot.Duration = 33; TenFrameMode = 0; break;
    case 1: Animation->Slot.Duration = 33; TenFrameMode = 1; break;
    case 2:
    case 3: Animation->Slot.Duration = 33; break;
    case 4: Animation->Slot.Duration = 500; break;
    case 5: Animation->Slot.Duration = 62; break;
    default: break;
  }
}

VOID CAnimatedImage::SetRunning(BOOLEAN Run) {
  CycleCount = 0;
  if (Animation != NULL) {
    if (Run) {
      StartAnimation(&Animation->Slot);
      Running = 1;
    } else {
      Angle = 0;
      Running = 0;
      StopAnimation(&Animation->Slot);
    }
  }
  if (GetWidget() != NULL) {
    GetWidget()->Repaint();
  }
}

VOID CAnimatedImage::PassEnded() {
  CycleCount++;
  if (CycleCallback != NULL) {
    CycleCallback(CycleCount);
  }
  Angle = (UINT16)((Angle + ANIMATED_TURN_STEP) % 360);
  FrameIndex = (FrameIndex + 1) % (TenFrameMode != 0 ? 10 : 6);
  if (GetWidget() != NULL) {
    GetWidget()->Repaint();
  }
}

UINT16 CAnimatedImage::CurrentImageId() const {
  if (FixedImageId != 0) return FixedImageId;
  if (AlternateImageId != 0) return AlternateImageId;
  return (UINT16)((TenFrameMode != 0 ? ANIMATED_FIRST_TEN : ANIMATED_FIRST_SIX) - FrameIndex);
}

/**
  The frame, then the current image of the normal image source scaled into
  the widget, turned about its centre when it is a fixed image that rotates.
**/
VOID CAnimatedImage::DrawContent(CGfxCanvas *Canvas) {
  DrawFrame(Canvas);
  CWidget *Own = GetWidget();
  if (Own == NULL) {
    return;
  }
  CGfxBitmap *Image = LoadImageById(GetPlaceholderImage(), IdImages[VisualNormal].Guid, CurrentImageId());
  if (Image == NULL) {
    return;
  }
  INT32 W = Own->GetWidth(), H = Own->GetHeight();
  Canvas->Save();
  if (FixedImageId != 0 && Rotate != 0) {
    Canvas->Rotate((float)Angle, (float)(W / 2), (float)(H / 2));
  }
  GFX_PAINT Paint;
  GfxPaintInit(&Paint);
  Paint.AntiAlias = TRUE;
  GFX_RECT Whole = {0.0f, 0.0f, (float)W, (float)H};
  Canvas->DrawBitmapRect(Image, NULL, &Whole, &Paint);
  Canvas->Restore();
}

VOID CAnimatedImage::SetState(UINT32 State) {
  CInteractiveControl::SetState(State);
  if (State == CONTROL_STATE_SUPPRESSED && GetWidget() != NULL) {
    GetWidget()->SetVisible(FALSE);
  }
}
