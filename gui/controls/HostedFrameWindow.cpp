// The hosted frame window: geometry around the hosted screen, its picture,
// the hosted driver's Blts and the drag by the frame.
#include "gui/controls/HostedFrameWindow.h"

#include "gui/controls/FrontEndHooks.h"
#include "gui/widget/Control.h"
#include "gui/widget/Widget.h"

namespace {

INT64 Larger(INT64 A, INT64 B) { return A > B ? A : B; }
INT64 Smaller(INT64 A, INT64 B) { return A < B ? A : B; }

// The part of [Start, Start + Length) inside [Limit, Limit + Size): FALSE
// when nothing is.
BOOLEAN Cut(INT64 Start, INT64 Length, INT64 Limit, INT64 Size, INT64 *From, INT64 *To) {
  *From = Larger(Start, Limit);
  *To = Smaller(Start + Length, Limit + Size);
  return *From < *To;
}

// The row bytes of a Blt buffer (Delta, or 0 for rows of Width pixels); 0
// for a buffer or rectangle that cannot be one.
UINTN BltRowBytes(const VOID *Buffer, UINTN Delta, INT32 Width, INT32 Height) {
  if (Buffer == NULL || Width <= 0 || Height <= 0) {
    return 0;
  }
  UINTN RowBytes = Delta != 0 ? Delta : (UINTN)Width * 4;
  return RowBytes < (UINTN)Width * 4 ? 0 : RowBytes;
}

}  // namespace

CHostedFrameWindow::CHostedFrameWindow(CWidget *Parent)
    : CInteractiveControl(Parent),
      PixelWidget(NULL),
      TitleHeight(HOSTED_TITLE_HEIGHT),
      Dragging(0),
      OverFrame(0),
      Picture(NULL),
      PictureWidth(0),
      PictureHeight(0),
      HostLeft(0),
      HostTop(0) {
  CWidget *Own = GetWidget();
  if (Own == NULL || ContentWidget == NULL) {
    return;
  }
  PixelWidget = CWidget::Create(ContentWidget);
  if (PixelWidget != NULL) {
    PixelWidget->SetBackgroundColor(HOSTED_PIXEL_COLOR);
    PixelWidget->SetInteractive(TRUE);
    PixelWidget->SetPointerTarget(TRUE);
  }
  Own->SetBackgroundColor(HOSTED_FRAME_COLOR);
  Own->SetInteractive(TRUE);
  Own->SetPointerTarget(TRUE);
  DragMoveOn = 0;
}

CHostedFrameWindow *CHostedFrameWindow::Create(CWidget *Parent) {
  CHostedFrameWindow *Window = new (RtlNoThrow) CHostedFrameWindow(Parent);
  if (Window != NULL && Window->GetWidget() == NULL) {
    delete Window;
    return NULL;
  }
  return Window;
}

CHostedFrameWindow::~CHostedFrameWindow() {
  FreeBuffer((VOID **)&Picture);
  if (HostedWindow.Window == this) {
    HostedWindow.Window = NULL;
    HostedWindow.Pressed = 0;
  }
}

// ---- Geometry -----------------------------------------------------------------------------------

// The pixel widget 2 pixels inside the frame, below the title band.
VOID CHostedFrameWindow::PlacePixels() {
  if (PixelWidget == NULL || ContentWidget == NULL) {
    return;
  }
  PixelWidget->SetX(ContentWidget->GetX() + 2);
  PixelWidget->SetY(ContentWidget->GetY() + TitleHeight);
  PixelWidget->SetWidth(ContentWidget->GetWidth() - 4);
  PixelWidget->SetHeight(ContentWidget->GetHeight() - TitleHeight - 2);
}

VOID CHostedFrameWindow::OnXChanged() { PlacePixels(); }
VOID CHostedFrameWindow::OnYChanged() { PlacePixels(); }

VOID CHostedFrameWindow::OnWidthChanged() {
  CInteractiveControl::OnWidthChanged();
  PlacePixels();
}

VOID CHostedFrameWindow::OnHeightChanged() {
  CInteractiveControl::OnHeightChanged();
  PlacePixels();
}

VOID CHostedFrameWindow::SetIfChanged(INT32 X, INT32 Y, INT32 Width, INT32 Height) {
  CWidget *Own = GetWidget();
  if (Own->GetX() != X) Own->SetX(X);
  if (Own->GetY() != Y) Own->SetY(Y);
  if (Own->GetWidth() != Width) Own->SetWidth(Width);
  if (Own->GetHeight() != Height) Own->SetHeight(Height);
  PlacePixels();
}

VOID CHostedFrameWindow::HostLimit(INT32 *Width, INT32 *Height) {
  CRootControl *Root = CRootControl::Existing();
  BOOLEAN Known = Root != NULL && Root->ScreenWidth != 0 && Root->ScreenHeight != 0;
  *Width = Known ? (INT32)Root->ScreenWidth : GFX_MAX_BITMAP_SIDE;
  *Height = Known ? (INT32)Root->ScreenHeight : GFX_MAX_BITMAP_SIDE;
}

VOID CHostedFrameWindow::ShowPicture(UINT32 *Pixels, INT32 Width, INT32 Height) {
  UINT32 *Old = Picture;
  Picture = Pixels;
  PictureWidth = Width;
  PictureHeight = Height;
  if (Old != NULL && Old != Pixels) {
    DxeFreePool(Old);
  }
  if (PixelWidget == NULL) {
    return;
  }
  // The widget reads its own size of pixels: it has the picture's.
  PixelWidget->SetWidth(Width);
  PixelWidget->SetHeight(Height);
  PixelWidget->SetShowImage(TRUE);
  PixelWidget->SetImageFromPixels((const UINT8 *)&gBltHookProtocolGuid, 0, Picture);
}

// ---- The hosted screen ----------------------------------------------------------------------------

/**
  Reads the hosted screen's origin and size (refused beyond the screen) and
  fits the window around it, with a title band of a fifth of its height.
**/
EFI_STATUS CHostedFrameWindow::FitToHost(UINT32 *Width, UINT32 *Height) {
  BLT_HOOK_PROTOCOL *Host = HostedWindow.Protocol;
  if (Host == NULL || GetWidget() == NULL) {
    return EFI_NOT_READY;
  }
  UINT32 Top = 0, Left = 0;
  EFI_STATUS Status = Host->GetOrigin(Host, 0, &Top, &Left);
  if (!EFI_ERROR(Status)) {
    Status = Host->GetSize(Host, Width, Height);
  }
  if (EFI_ERROR(Status)) {
    return Status;
  }
  INT32 MaxWidth, MaxHeight;
  HostLimit(&MaxWidth, &MaxHeight);
  if (*Width > (UINT32)MaxWidth || *Height > (UINT32)MaxHeight || Top > (UINT32)MaxHeight ||
      Left > (UINT32)MaxWidth || (UINT64)*Width * *Height > GFX_MAX_BITMAP_PIXELS) {
    return EFI_BAD_BUFFER_SIZE;
  }
  if (*Height != 0) {
    TitleHeight = (INT32)*Height / 5;
  }
  HostLeft = (INT32)Left;
  HostTop = (INT32)Top;
  SetIfChanged((INT32)Left - ContentInsetX - 2, (INT32)Top - ContentInsetY - TitleHeight,
               (INT32)*Width + 2 * ContentInsetX + 4, TitleHeight + 2 * ContentInsetY + 2 + (INT32)*Height);
  return EFI_SUCCESS;
}

/**
  Fits the window around the hosted screen and shows its picture: a copy of
  the driver's screen, or of the pixels handed in (as far as Size goes; the
  rest stays black).
**/
EFI_STATUS CHostedFrameWindow::SyncWithHost(BOOLEAN CopyPixels, const VOID *Pixels, UINTN Size) {
  UINT32 Width = 0, Height = 0;
  EFI_STATUS Status = FitToHost(&Width, &Height);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINTN Needed = (UINTN)Width * Height * 4;
  UINT32 *Copy = (UINT32 *)DxeAllocateZeroPool(Needed != 0 ? Needed : 4);
  if (Copy == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (CopyPixels) {
    Status = HostedWindow.Protocol->CopyScreen(HostedWindow.Protocol, Copy);
    if (EFI_ERROR(Status)) {
      DxeFreePool(Copy);
      return Status;
    }
  } else if (Pixels != NULL) {
    CopyMem(Copy, Pixels, Size < Needed ? Size : Needed);
  }
  ShowPicture(Copy, (INT32)Width, (INT32)Height);
  return EFI_SUCCESS;
}

/**
  A Blt into the hosted screen: the rectangle's part inside the hosted
  screen lands in the picture (the current one when it has the screen's
  size, else a black one), which is then shown.  A Blt of the whole screen
  so replaces the picture.
**/
EFI_STATUS CHostedFrameWindow::DrawIntoPicture(const VOID *Buffer, UINTN Delta, INT32 X, INT32 Y, INT32 Width,
                                               INT32 Height) {
  UINTN RowBytes = BltRowBytes(Buffer, Delta, Width, Height);
  if (RowBytes == 0) {
    return EFI_INVALID_PARAMETER;
  }
  UINT32 ScreenWidth = 0, ScreenHeight = 0;
  EFI_STATUS Status = FitToHost(&ScreenWidth, &ScreenHeight);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  UINTN Needed = (UINTN)ScreenWidth * ScreenHeight * 4;
  UINT32 *Next = (UINT32 *)DxeAllocateZeroPool(Needed != 0 ? Needed : 4);
  if (Next == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Picture != NULL && PictureWidth == (INT32)ScreenWidth && PictureHeight == (INT32)ScreenHeight) {
    CopyMem(Next, Picture, Needed);
  }
  INT64 Left, Right, Top, Bottom;
  if (Cut(X, Width, HostLeft, ScreenWidth, &Left, &Right) && Cut(Y, Height, HostTop, ScreenHeight, &Top, &Bottom)) {
    const UINT8 *Source = (const UINT8 *)Buffer;
    for (INT64 Row = Top; Row < Bottom; Row++) {
      CopyMem(&Next[(Row - HostTop) * (INT64)ScreenWidth + (Left - HostLeft)],
              Source + (UINTN)(Row - Y) * RowBytes + (UINTN)(Left - X) * 4, (UINTN)(Right - Left) * 4);
    }
  }
  ShowPicture(Next, (INT32)ScreenWidth, (INT32)ScreenHeight);
  return EFI_SUCCESS;
}

EFI_STATUS CHostedFrameWindow::ReadFromPicture(VOID *Buffer, UINTN Delta, INT32 X, INT32 Y, INT32 Width,
                                               INT32 Height) {
  UINTN RowBytes = BltRowBytes(Buffer, Delta, Width, Height);
  if (RowBytes == 0) {
    return EFI_INVALID_PARAMETER;
  }
  INT64 Left, Right, Top, Bottom;
  if (Picture == NULL || !Cut(X, Width, HostLeft, PictureWidth, &Left, &Right) ||
      !Cut(Y, Height, HostTop, PictureHeight, &Top, &Bottom)) {
    return EFI_SUCCESS;
  }
  UINT8 *Target = (UINT8 *)Buffer;
  for (INT64 Row = Top; Row < Bottom; Row++) {
    CopyMem(Target + (UINTN)(Row - Y) * RowBytes + (UINTN)(Left - X) * 4,
            &Picture[(Row - HostTop) * PictureWidth + (Left - HostLeft)], (UINTN)(Right - Left) * 4);
  }
  return EFI_SUCCESS;
}

// ---- Pointer ------------------------------------------------------------------------------------------

VOID CHostedFrameWindow::OnPointerHover(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  OverFrame = Hit == GetWidget() ? 1 : 0;
}

VOID CHostedFrameWindow::OnPointerLeave(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  OverFrame = Hit != GetWidget() ? 1 : 0;
}

// A press on the frame drags the window; one on the picture does not.
VOID CHostedFrameWindow::OnPointerDown(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  DragMoveOn = OverFrame;
  CStyledControl::OnPointerDown(X, Y, Flags, Hit);
  Dragging = 1;
  HostedWindow.Pressed = 1;
}

/**
  The release: the drag ends, the window is kept inside the screen on both
  axes, and the hosted driver draws at the pixel widget's screen position
  from now on.
**/
VOID CHostedFrameWindow::OnPointerUp(INT32 X, INT32 Y, UINT32 Flags, CWidget *Hit) {
  CStyledControl::OnPointerUp(X, Y, Flags, Hit);
  Dragging = 0;
  HostedWindow.Pressed = 0;
  CWidget *Own = GetWidget();
  if (Own != NULL && ContentWidget != NULL) {
    INT64 ScreenX = Own->GetScreenX(), ScreenY = Own->GetScreenY();
    CRootControl *Root = CRootControl::Existing();
    if (Root != NULL && Root->ScreenWidth != 0 && Root->ScreenHeight != 0) {
      ScreenX = Larger(0, Smaller(ScreenX, (INT64)Root->ScreenWidth - Own->GetWidth()));
      ScreenY = Larger(0, Smaller(ScreenY, (INT64)Root->ScreenHeight - Own->GetHeight()));
    }
    CWidget *Parent = Own->GetParent();
    Own->SetX((INT32)ScreenX - (Parent != NULL ? Parent->GetScreenX() : 0));
    Own->SetY((INT32)ScreenY - (Parent != NULL ? Parent->GetScreenY() : 0));
    BLT_HOOK_PROTOCOL *Host = HostedWindow.Protocol;
    if (Host != NULL) {
      Host->SetOrigin(Host, 0, (UINT32)(ContentWidget->GetScreenY() + TitleHeight),
                      (UINT32)(ContentWidget->GetScreenX() + 2));
    }
  }
  OverFrame = 0;
  DragMoveOn = 0;
}
