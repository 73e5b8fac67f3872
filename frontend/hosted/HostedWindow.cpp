// The hosted frame-buffer window: the substitutes handed to the hosted
// driver, the window's set-up and the routing of the pointer.
#include "frontend/hosted/HostedWindow.h"

#include "engine/rtl/Rtl.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/PointerDevice.h"
#include "gui/compose/GraphicsOutput.h"
#include "gui/controls/FrontEndHooks.h"
#include "gui/controls/HostedFrameWindow.h"
#include "gui/widget/Control.h"
#include "gui/widget/Widget.h"
#include "protocol/BltHook.h"
#include "protocol/GraphicsOutput.h"
#include "protocol/PointerDevice.h"

// Coordinates, sizes and row strides of a Blt above this are not a screen's.
#define HOSTED_BLT_LIMIT 0x7FFFFFFFULL

static EFI_GRAPHICS_OUTPUT_PROTOCOL mHostedGraphicsOutput;
static POINTER_DEVICE_PROTOCOL mHostedPointerInterface;
static EFI_GRAPHICS_OUTPUT_PROTOCOL *mRealGraphicsOutput;
static POINTER_DEVICE_PROTOCOL *mRealPointer;

static CWidget *HostedFrameWidget(VOID) {
  return HostedWindow.Window != NULL ? HostedWindow.Window->GetWidget() : NULL;
}

/**
  The pointer at (X, Y) belongs to the hosted driver: the driver is shown,
  the point lies strictly inside its screen (origin and size as the driver
  tells them) and the window is not being dragged.
**/
static BOOLEAN PointOverHostedScreen(INT64 X, INT64 Y) {
  BLT_HOOK_PROTOCOL *Host = HostedWindow.Protocol;
  if (Host == NULL || Host->Active == 0) {
    return FALSE;
  }
  UINT32 Top = 0, Left = 0, Width = 0, Height = 0;
  if (EFI_ERROR(Host->GetOrigin(Host, 0, &Top, &Left)) || EFI_ERROR(Host->GetSize(Host, &Width, &Height))) {
    return FALSE;
  }
  CHostedFrameWindow *Frame = HostedWindow.Window;
  return (INT64)Left < X && X < (INT64)Left + Width && (INT64)Top < Y && Y < (INT64)Top + Height &&
         (Frame == NULL || Frame->Dragging == 0);
}

// ---- The substitute graphics output -------------------------------------------------------------

// The first image node down the current page's chain of first children
// gets its value refreshed the next time the page's dirty levels are
// applied: the window's first drawing covered part of it.
static VOID MarkPageImageForRefresh(VOID) {
  GUI_NODE *Node = CurrentMainPage != NULL ? CurrentMainPage->FirstChild : NULL;
  while (Node != NULL && Node->NodeType != NODE_TYPE_IMAGE) {
    Node = Node->FirstChild;
  }
  if (Node != NULL) {
    GuiNodeRaiseDirty(Node, GUI_DIRTY_ALL);
  }
}

/**
  A Blt that is not of the whole hosted screen starts from a black picture
  when the window holds none of the screen's size; the first image node of
  the current page is then refreshed, as the window's first drawing covers
  part of it.
**/
static VOID NoteFreshPicture(const CHostedFrameWindow *Frame, UINTN Width, UINTN Height) {
  BLT_HOOK_PROTOCOL *Host = HostedWindow.Protocol;
  UINT32 ScreenWidth = 0, ScreenHeight = 0;
  if (Host == NULL || EFI_ERROR(Host->GetSize(Host, &ScreenWidth, &ScreenHeight)) ||
      (Width == ScreenWidth && Height == ScreenHeight)) {
    return;
  }
  if (Frame->Picture == NULL || Frame->PictureWidth != (INT32)ScreenWidth ||
      Frame->PictureHeight != (INT32)ScreenHeight) {
    MarkPageImageForRefresh();
  }
}

static EFI_STATUS EFIAPI HostedQueryMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, UINT32 ModeNumber, UINTN *SizeOfInfo,
                                         EFI_GRAPHICS_OUTPUT_MODE_INFORMATION **Info) {
  if (mRealGraphicsOutput == NULL) {
    return EFI_UNSUPPORTED;
  }
  return mRealGraphicsOutput->QueryMode(mRealGraphicsOutput, ModeNumber, SizeOfInfo, Info);
}

static EFI_STATUS EFIAPI HostedSetMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, UINT32 ModeNumber) {
  if (mRealGraphicsOutput == NULL) {
    return EFI_UNSUPPORTED;
  }
  return mRealGraphicsOutput->SetMode(mRealGraphicsOutput, ModeNumber);
}

/**
  The hosted driver's Blt, into the window's picture instead of the screen.
  Buffer to video copies the buffer's rectangle (from its source origin,
  rows Delta bytes apart, 0 meaning the rectangle's width) to the
  destination in screen pixels; without a buffer it hides the window.
  Video to buffer reads the picture back.  Rectangles are cut to the hosted
  screen; other operations and rectangles beyond any screen change nothing.

  @return EFI_NOT_FOUND without the window; EFI_SUCCESS otherwise.
**/
static EFI_STATUS EFIAPI HostedBlt(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Buffer,
                                   EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation, UINTN SourceX, UINTN SourceY,
                                   UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height, UINTN Delta) {
  CHostedFrameWindow *Frame = HostedWindow.Window;
  CWidget *Widget = HostedFrameWidget();
  if (Frame == NULL || Widget == NULL || Frame->PixelWidget == NULL) {
    return EFI_NOT_FOUND;
  }
  if (Operation == EfiBltBufferToVideo && Buffer == NULL) {
    Widget->SetVisible(FALSE);
    return EFI_SUCCESS;
  }
  if ((Operation != EfiBltBufferToVideo && Operation != EfiBltVideoToBltBuffer) || Buffer == NULL ||
      SourceX > HOSTED_BLT_LIMIT || SourceY > HOSTED_BLT_LIMIT || DestinationX > HOSTED_BLT_LIMIT ||
      DestinationY > HOSTED_BLT_LIMIT || Width == 0 || Width > HOSTED_BLT_LIMIT || Height == 0 ||
      Height > HOSTED_BLT_LIMIT || Delta > HOSTED_BLT_LIMIT) {
    return EFI_SUCCESS;
  }
  UINTN RowBytes = Delta != 0 ? Delta : Width * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  UINT8 *Bytes = (UINT8 *)Buffer;
  if (Operation == EfiBltVideoToBltBuffer) {
    Frame->ReadFromPicture(Bytes + DestinationY * RowBytes + DestinationX * sizeof(*Buffer), RowBytes,
                           (INT32)SourceX, (INT32)SourceY, (INT32)Width, (INT32)Height);
    return EFI_SUCCESS;
  }
  if (!Widget->IsVisible()) {
    Widget->SetVisible(TRUE);
  }
  NoteFreshPicture(Frame, Width, Height);
  Frame->DrawIntoPicture(Bytes + SourceY * RowBytes + SourceX * sizeof(*Buffer), RowBytes, (INT32)DestinationX,
                         (INT32)DestinationY, (INT32)Width, (INT32)Height);
  return EFI_SUCCESS;
}

// ---- The substitute pointer -----------------------------------------------------------------------

/**
  The real pointer's position, when the hosted driver may have it: EFI_SUCCESS
  without the protocol (nothing is hosted; the position stays zero),
  EFI_UNSUPPORTED while the driver is not shown, EFI_NOT_READY outside its
  screen or while the window is dragged.  EFI_SUCCESS with the position
  when it is over the hosted screen; *Over tells the two successes apart.
**/
static EFI_STATUS ReadHostedPointer(UINT32 *X, UINT32 *Y, UINT32 *Third, BOOLEAN *Over) {
  *X = *Y = *Third = 0;
  *Over = FALSE;
  if (HostedWindow.Protocol == NULL) {
    return EFI_SUCCESS;
  }
  if (HostedWindow.Protocol->Active == 0) {
    return EFI_UNSUPPORTED;
  }
  if (mRealPointer == NULL || EFI_ERROR(mRealPointer->GetPosition(mRealPointer, X, Y, Third)) ||
      !PointOverHostedScreen(*X, *Y)) {
    *X = *Y = *Third = 0;
    return EFI_NOT_READY;
  }
  *Over = TRUE;
  return EFI_SUCCESS;
}

// Function 6 of the substitute: the position on ReadHostedPointer's terms,
// zeros whenever it is not the driver's (never left unwritten).
static EFI_STATUS EFIAPI HostedPointerState(POINTER_DEVICE_PROTOCOL *This, UINT32 *X, UINT32 *Y, UINT32 *Third) {
  if (X == NULL || Y == NULL || Third == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  BOOLEAN Over;
  return ReadHostedPointer(X, Y, Third, &Over);
}

// Function 9 of the substitute: the real event code on the same terms, 0
// whenever the pointer is not the driver's.
static EFI_STATUS EFIAPI HostedPointerQuery(POINTER_DEVICE_PROTOCOL *This, UINT32 *EventCode) {
  if (EventCode == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *EventCode = POINTER_EVENT_NONE;
  UINT32 X, Y, Third;
  BOOLEAN Over;
  EFI_STATUS Status = ReadHostedPointer(&X, &Y, &Third, &Over);
  if (Over) {
    UINT32 Code = POINTER_EVENT_NONE;
    mRealPointer->GetEvent(mRealPointer, &Code);
    *EventCode = Code;
  }
  return Status;
}

// ---- The window -------------------------------------------------------------------------------------

/**
  First use: BltHookProtocol located; the substitutes filled (the pointer's
  a copy of the real interface with its position and event replaced) and
  handed over, pointer first, then the graphics output with enable 1; the
  driver started; the window made on the desktop below the cursor.  A
  window that cannot be made takes everything back.
**/
EFI_STATUS HostedWindowOpen(VOID) {
  if (HostedWindow.Protocol != NULL && HostedWindow.Window != NULL) {
    return EFI_SUCCESS;
  }
  BLT_HOOK_PROTOCOL *Host = NULL;
  EFI_STATUS Status = gBS->LocateProtocol(&gBltHookProtocolGuid, NULL, (VOID **)&Host);
  if (EFI_ERROR(Status) || Host == NULL) {
    return EFI_ERROR(Status) ? Status : EFI_NOT_FOUND;
  }
  HostedWindow.Protocol = Host;

  CGraphicsOutput *Output = CGraphicsOutput::Existing();
  mRealGraphicsOutput = Output != NULL ? Output->Gop : NULL;
  mHostedGraphicsOutput.QueryMode = HostedQueryMode;
  mHostedGraphicsOutput.SetMode = HostedSetMode;
  mHostedGraphicsOutput.Blt = HostedBlt;
  mHostedGraphicsOutput.Mode = mRealGraphicsOutput != NULL ? mRealGraphicsOutput->Mode : NULL;
  mRealPointer = NULL;
  if (!EFI_ERROR(gBS->LocateProtocol(&gPointerDeviceProtocolGuid, NULL, (VOID **)&mRealPointer)) &&
      mRealPointer != NULL) {
    CopyMem(&mHostedPointerInterface, mRealPointer, sizeof(mHostedPointerInterface));
    mHostedPointerInterface.GetPosition = HostedPointerState;
    mHostedPointerInterface.GetEvent = HostedPointerQuery;
    Host->SetPointer(Host, &mHostedPointerInterface);
  }
  Host->SetGraphics(Host, &mHostedGraphicsOutput, TRUE);
  Host->Start(Host);

  CRootControl *Root = CRootControl::Existing();
  CWidget *Desktop = Root != NULL ? Root->GetWidget() : NULL;
  CHostedFrameWindow *Frame = Desktop != NULL ? CHostedFrameWindow::Create(Desktop) : NULL;
  if (Frame != NULL) {
    Frame->Release();  // the widget holds the other reference
  }
  if (Frame == NULL || Frame->GetWidget() == NULL) {
    Host->Pause(Host);
    Host->Stop(Host);
    Host->SetGraphics(Host, NULL, FALSE);
    HostedWindow.Protocol = NULL;
    return EFI_NOT_FOUND;
  }
  if (Root->CursorControl != NULL && Root->CursorControl->GetWidget() != NULL) {
    Root->CursorControl->GetWidget()->BringToFront();
  }
  HostedWindow.Window = Frame;
  return EFI_SUCCESS;
}

/**
  The keyboard button.  Whether the driver is shown is asked before the
  window is opened: a driver that the first open has just started is not
  yet shown in a window, so the first press shows it rather than pausing it
  at once.
**/
EFI_STATUS HostedWindowToggle(VOID) {
  BOOLEAN Shown = HostedWindow.Window != NULL && HostedDriverActive();
  EFI_STATUS Status = HostedWindowOpen();
  if (EFI_ERROR(Status)) {
    return Status;
  }
  BLT_HOOK_PROTOCOL *Host = HostedWindow.Protocol;
  CWidget *Widget = HostedFrameWidget();
  if (Shown) {
    Host->Pause(Host);
    if (Widget != NULL) {
      Widget->SendToBack();
    }
    HostedWindow.KeyboardButton = 0;
  } else {
    HostedWindowShow();
    if (Widget != NULL) {
      Widget->BringToFront();
    }
    HostedWindow.KeyboardButton = 1;
  }
  return EFI_SUCCESS;
}

BOOLEAN RouteHostedPointer(INT32 X, INT32 Y) {
  BLT_HOOK_PROTOCOL *Host = HostedWindow.Protocol;
  if (Host == NULL || mRealPointer == NULL) {
    return FALSE;
  }
  if (PointOverHostedScreen(X, Y)) {
    Host->SetPointer(Host, &mHostedPointerInterface);
    return TRUE;
  }
  Host->SetPointer(Host, NULL);
  return FALSE;
}

VOID InstallHostedWindowServices(CPointerDevice *Device) {
  GuiFrontEndHooks.HostedWindowOpen = HostedWindowOpen;
  if (Device != NULL) {
    Device->Router = RouteHostedPointer;
  }
}
