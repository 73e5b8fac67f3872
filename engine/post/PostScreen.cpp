#include "engine/post/PostScreen.h"

#include "engine/core/EngineState.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "protocol/DevicePath.h"
#include "protocol/SimpleTextIn.h"
#include "protocol/SimpleTextOut.h"

EFI_GRAPHICS_OUTPUT_PROTOCOL *GraphicsOutput;
VOID *BgrtTable;
UINTN BgrtTableKey;
EFI_CONSOLE_CONTROL_PROTOCOL *ConsoleControl;

static BOOLEAN mPostScreenStarted;
static EFI_EVENT mGraphicsOutputEvent;
static VOID *mGraphicsOutputRegistration;

static CONSOLE_NOTIFY_RECORD ConsoleNotifyList[] = {
    {NULL, NULL, CONSOLE_READY_GRAPHICS_OUTPUT, &gEfiGraphicsOutputProtocolGuid, TRUE, NULL, NULL,
     (VOID **)&GraphicsOutput},
    {NULL, NULL, CONSOLE_READY_CONSOLE_CONTROL, &gEfiConsoleControlProtocolGuid, FALSE, NULL, NULL, NULL},
    {NULL, NULL, CONSOLE_READY_TEXT_INPUT, &gEfiSimpleTextInProtocolGuid, FALSE, NULL, NULL, NULL},
    {NULL, NULL, CONSOLE_READY_TEXT_OUTPUT, &gEfiSimpleTextOutProtocolGuid, FALSE, NULL, NULL, NULL},
    {NULL, NULL, CONSOLE_READY_POINTER, &gPointerDeviceProtocolGuid, FALSE, NULL, NULL, NULL},
};

/**
  Creates one notify event per console protocol and one for the graphics
  output, registers each for its protocol and signals it once, so that
  consoles already present are taken at once.

  @return the status of the graphics-output event's creation or registration;
          on a failure every event made here is closed again.
**/
EFI_STATUS RegisterConsoleNotifications(VOID) {
  for (UINTN Index = 0; Index < ARRAY_SIZE(ConsoleNotifyList); Index++) {
    CONSOLE_NOTIFY_RECORD *Record = &ConsoleNotifyList[Index];
    EFI_STATUS Status =
        gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnConsoleProtocolInstalled, Record, &Record->Event);
    if (!EFI_ERROR(Status)) {
      gBS->RegisterProtocolNotify(Record->Protocol, Record->Event, &Record->Registration);
      gBS->SignalEvent(Record->Event);
    } else {
      Record->Event = NULL;
    }
  }
  EFI_STATUS Status =
      gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnGraphicsOutputInstalled, NULL, &mGraphicsOutputEvent);
  if (EFI_ERROR(Status)) {
    mGraphicsOutputEvent = NULL;
    UnregisterConsoleNotifications();
    return Status;
  }
  Status = gBS->RegisterProtocolNotify(&gEfiGraphicsOutputProtocolGuid, mGraphicsOutputEvent,
                                       &mGraphicsOutputRegistration);
  if (EFI_ERROR(Status)) {
    UnregisterConsoleNotifications();
    return Status;
  }
  gBS->SignalEvent(mGraphicsOutputEvent);
  return EFI_SUCCESS;
}

VOID UnregisterConsoleNotifications(VOID) {
  for (UINTN Index = 0; Index < ARRAY_SIZE(ConsoleNotifyList); Index++) {
    CONSOLE_NOTIFY_RECORD *Record = &ConsoleNotifyList[Index];
    if (Record->Event != NULL) {
      gBS->CloseEvent(Record->Event);
      Record->Event = NULL;
      Record->Registration = NULL;
    }
  }
  if (mGraphicsOutputEvent != NULL) {
    gBS->CloseEvent(mGraphicsOutputEvent);
    mGraphicsOutputEvent = NULL;
    mGraphicsOutputRegistration = NULL;
  }
}

/**
  A console protocol arrived: takes its first registered handle (one with a
  device path when the record needs one), keeps the interface, records the
  console as ready and, once graphics output, console control and text output
  are all there, sets the POST screen up and starts it.
**/
VOID EFIAPI OnConsoleProtocolInstalled(EFI_EVENT Event, VOID *Context) {
  CONSOLE_NOTIFY_RECORD *Record = (CONSOLE_NOTIFY_RECORD *)Context;
  if (Record == NULL || PostState >= POST_STATE_SETUP) {
    return;
  }
  for (;;) {
    UINTN Count = 0;
    EFI_HANDLE *Handles = NULL;
    if (EFI_ERROR(gBS->LocateHandleBuffer(ByRegisterNotify, NULL, Record->Registration, &Count, &Handles)) ||
        Count == 0) {
      return;
    }
    EFI_HANDLE Handle = Handles[0];
    gBS->FreePool(Handles);
    if (Record->NeedsDevicePath) {
      VOID *DevicePath;
      if (EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiDevicePathProtocolGuid, &DevicePath))) {
        continue;
      }
    }
    Record->Handle = Handle;
    if (EFI_ERROR(gBS->HandleProtocol(Handle, Record->Protocol, &Record->Interface))) {
      return;
    }
    if (Record->Store != NULL) {
      *Record->Store = Record->Interface;
    }
    break;
  }

  if ((ConsoleReadyMask & Record->ReadyBit) != 0) {
    return;
  }
  if (Record->ReadyBit == CONSOLE_READY_TEXT_INPUT) {
    if (gST->ConIn == NULL) {
      return;
    }
  }
  ConsoleReadyMask |= Record->ReadyBit;

  const UINT32 ScreenBits = CONSOLE_READY_GRAPHICS_OUTPUT | CONSOLE_READY_CONSOLE_CONTROL | CONSOLE_READY_TEXT_OUTPUT;
  if ((ConsoleReadyMask & ScreenBits) != ScreenBits) {
    return;
  }
  if (ConsoleControl == NULL) {
    InitPostScreen();
  }
  if ((ConsoleReadyMask & ScreenBits) == ScreenBits && gST->ConIn != NULL && !mPostScreenStarted) {
    mPostScreenStarted = TRUE;
    StartPostScreen();
  }
}

VOID EFIAPI OnGraphicsOutputInstalled(EFI_EVENT Event, VOID *Context) { RelocateGraphicsOutput(); }

// Takes the graphics output of a handle that also has a device path (a real
// display, not a splitter).
VOID RelocateGraphicsOutput(VOID) {
  GraphicsOutput = NULL;
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiGraphicsOutputProtocolGuid, NULL, &Count, &Handles))) {
    return;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    VOID *DevicePath;
    if (!EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gEfiDevicePathProtocolGuid, &DevicePath))) {
      if (EFI_ERROR(gBS->LocateProtocol(&gEfiGraphicsOutputProtocolGuid, NULL, (VOID **)&GraphicsOutput))) {
        GraphicsOutput = NULL;
      }
    }
  }
  gBS->FreePool(Handles);
}

// Minimal body until the POST screen set-up lands: keeps the console control
// interface, which marks the screen as set up, and, with no logo screen to
// show, sets the text POST screen up.
VOID InitPostScreen(VOID) {
  ConsoleControl = (EFI_CONSOLE_CONTROL_PROTOCOL *)ConsoleNotifyList[1].Interface;
  if (gST->ConOut == NULL) {
    return;
  }
  // The text screen takes a smaller console's size.
  UINTN Columns = 80;
  UINTN Rows = 24;
  if (gST->ConOut->Mode == NULL ||
      EFI_ERROR(gST->ConOut->QueryMode(gST->ConOut, (UINTN)gST->ConOut->Mode->Mode, &Columns, &Rows))) {
    Columns = 80;
    Rows = 24;
  }
  if (TextScreenColumns > Columns && TextScreenRows > Rows) {
    ReflowTextScreen(Columns);
    TextScreenColumns = Columns;
    TextScreenRows = Rows;
  }
  if (!QuietBootActive || GraphicsOutput == NULL) {
    ClearGraphicsScreen();
    ClearBgrtDisplayedStatus();
    SetupTextPostScreen();
  }
}

EFI_STATUS GetGraphicsResolution(UINTN *Width, UINTN *Height) {
  if (GraphicsOutput == NULL || GraphicsOutput->Mode == NULL || GraphicsOutput->Mode->Info == NULL) {
    return EFI_UNSUPPORTED;
  }
  *Width = GraphicsOutput->Mode->Info->HorizontalResolution;
  *Height = GraphicsOutput->Mode->Info->VerticalResolution;
  return EFI_SUCCESS;
}

VOID ClearGraphicsScreen(VOID) {
  UINTN Width;
  UINTN Height;
  if (EFI_ERROR(GetGraphicsResolution(&Width, &Height))) {
    return;
  }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Black = {0, 0, 0, 0};
  GraphicsOutput->Blt(GraphicsOutput, &Black, EfiBltVideoFill, 0, 0, 0, 0, Width, Height, 0);
}

VOID FillGraphicsRect(UINTN X, UINTN Y, UINTN Width, UINTN Height, UINT32 *Colour) {
  if (!QuietBootActive || GraphicsOutput == NULL || Colour == NULL) {
    return;
  }
  GraphicsOutput->Blt(GraphicsOutput, (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)Colour, EfiBltVideoFill, 0, 0, X, Y, Width,
                      Height, 0);
}

/**
  Places an image on the screen by its placement code and blits it.  Halves
  are signed; a negative origin moves the source origin instead, and the
  size is cut at the screen's right and bottom edges.
**/
VOID BlitPostImage(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Blt, UINT32 Placement, UINTN Width, UINTN Height, UINTN X, UINTN Y,
                   UINTN SourceWidth) {
  UINTN ScreenWidth;
  UINTN ScreenHeight;
  if (Blt == NULL || EFI_ERROR(GetGraphicsResolution(&ScreenWidth, &ScreenHeight))) {
    return;
  }
  INT64 W = (INT64)ScreenWidth;
  INT64 H = (INT64)ScreenHeight;
  INT64 ImageWidth = (INT64)Width;
  INT64 ImageHeight = (INT64)Height;
  INT64 Left = (INT64)X;
  INT64 Top = (INT64)Y;
  switch (Placement) {
    case 1: Left = (W - ImageWidth) / 2; break;
    case 2: Left = W - ImageWidth - (INT64)X; break;
    case 3: Left = W - ImageWidth - (INT64)X; Top = (H - ImageHeight) / 2; break;
    case 4: Left = W - ImageWidth - (INT64)X; Top = H - ImageHeight - (INT64)Y; break;
    case 5: Left = (W - ImageWidth) / 2; Top = H - ImageHeight - (INT64)Y; break;
    case 6: Top = H - ImageHeight - (INT64)Y; break;
    case 7: Top = (H - ImageHeight) / 2; break;
    case 8:
      Left = (W - ImageWidth) / 2;
      if (ImageWidth * 10 > W * 4 || ImageHeight * 10 > H * 4) {
        Top = (H - ImageHeight) / 2;
      } else {
        Top = H * 382 / 1000 - ImageHeight / 2;
      }
      break;
    default: break;
  }
  INT64 SourceX = Left < 0 ? -Left : 0;
  INT64 SourceY = Top < 0 ? -Top : 0;
  Left = Left < 0 ? 0 : Left;
  Top = Top < 0 ? 0 : Top;
  INT64 DrawWidth = ImageWidth - SourceX;
  INT64 DrawHeight = ImageHeight - SourceY;
  if (Left + DrawWidth > W) {
    DrawWidth = W - Left;
  }
  if (Top + DrawHeight > H) {
    DrawHeight = H - Top;
  }
  if (DrawWidth <= 0 || DrawHeight <= 0) {
    return;
  }
  GraphicsOutput->Blt(GraphicsOutput, Blt, EfiBltBufferToVideo, (UINTN)SourceX, (UINTN)SourceY, (UINTN)Left,
                      (UINTN)Top, (UINTN)DrawWidth, (UINTN)DrawHeight,
                      SourceWidth * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
}

// Minimal body until the POST screen over graphics output lands: the text
// screen without the small logo (the message area goes to the top).
VOID SetupTextPostScreen(VOID) {
  if (gST->ConOut == NULL) {
    return;
  }
  if (ConsoleControl != NULL) {
    ConsoleControl->SetMode(ConsoleControl, EfiConsoleControlScreenText);
  }
  gST->ConOut->EnableCursor(gST->ConOut, FALSE);
  gST->ConOut->SetAttribute(gST->ConOut, EFI_LIGHTGRAY);
  gST->ConOut->ClearScreen(gST->ConOut);
  PlacePostMessageArea(0);
}

// Minimal body until the boot graphics table lands: no table is kept yet.
VOID ClearBgrtDisplayedStatus(VOID) {}

EFI_STATUS EFIAPI ClearLogoDisplayedStatus(VOID) {
  ClearBgrtDisplayedStatus();
  return EFI_SUCCESS;
}
