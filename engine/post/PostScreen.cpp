// The POST screen as the consoles arrive, the text console's size, the
// text POST screen and the whole-screen helpers.
#include "engine/post/PostScreen.h"

#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/glue/EngineGlue.h"
#include "engine/hooks/Hooks.h"
#include "engine/password/Password.h"
#include "engine/password/Secrets.h"
#include "engine/post/PostKeys.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/vars/VariableCache.h"
#include "protocol/DevicePath.h"
#include "protocol/FirmwareVolume2.h"
#include "protocol/SimpleTextIn.h"
#include "protocol/SimpleTextOut.h"

EFI_GRAPHICS_OUTPUT_PROTOCOL *GraphicsOutput;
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
#define CONSOLE_CONTROL_RECORD 1

/**
  Creates one notify event per console protocol and one for the graphics
  output, registers each for its protocol and signals it once.  A
  registration reports only consoles installed after it, so consoles that
  were there before the driver started are left to the handshake, which
  sets the POST screen up itself when this never did.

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
  are all there, sets the POST screen up and, with a console input, starts
  it.  Arrivals from setup entry on are ignored.

  The key input is read on the system table's console-input handle, so the
  system table is left as it is (it is not rewritten with the output
  handle).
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
  if (Record->ReadyBit == CONSOLE_READY_TEXT_INPUT && gST->ConIn == NULL) {
    return;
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

/**
  Takes the graphics output of a handle that also has a device path (a real
  display, not a virtual splitter): each handle's own interface, the last
  such handle winning.  NULL when there is none.
**/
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
      if (EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gEfiGraphicsOutputProtocolGuid, (VOID **)&GraphicsOutput))) {
        GraphicsOutput = NULL;
      }
    }
  }
  gBS->FreePool(Handles);
}

// The current text mode's size; 80 x 24 when it cannot be queried.
static VOID QueryCurrentTextMode(UINTN *Columns, UINTN *Rows) {
  if (gST->ConOut->Mode == NULL ||
      EFI_ERROR(gST->ConOut->QueryMode(gST->ConOut, (UINTN)gST->ConOut->Mode->Mode, Columns, Rows))) {
    *Columns = 80;
    *Rows = 24;
  }
}

/**
  Sets the POST screen up: the console control interface (which marks the
  screen as set up), the language table, the quiet-boot byte of the engine
  store, the text console's size, and then the quiet-boot logo screen
  (HOOK_DRAW_POST_SCREEN and a progress step) or the text POST screen.
**/
VOID InitPostScreen(VOID) {
  ConsoleControl = (EFI_CONSOLE_CONTROL_PROTOCOL *)ConsoleNotifyList[CONSOLE_CONTROL_RECORD].Interface;
  BuildLanguageTable();
  UINTN StoreSize = 0;
  UINT8 *Store = (UINT8 *)GetEngineStore(&StoreSize);
  QuietBootActive = (Store != NULL && StoreSize >= ENGINE_STORE_SIZE) ? Store[ENGINE_STORE_PASSWORD_BYTES] : 0;
  WipeAndFreePool(&Store, StoreSize);

  if (gST->ConOut != NULL) {
    UINTN Columns;
    UINTN Rows;
    QueryCurrentTextMode(&Columns, &Rows);
    if (TextScreenColumns > Columns && TextScreenRows > Rows) {
      ReflowTextScreen(Columns);
      TextScreenColumns = Columns;
      TextScreenRows = Rows;
    } else if (TextScreenColumns < Columns && TextScreenRows < Rows && !QuietBootActive) {
      SetTextModeForScreenSize();
    }
  }

  if ((ConsoleReadyMask & CONSOLE_READY_GRAPHICS_OUTPUT) != 0 && QuietBootActive) {
    PostState = POST_STATE_LOGO_SCREEN;
    if (ConsoleControl != NULL) {
      ConsoleControl->SetMode(ConsoleControl, EfiConsoleControlScreenGraphics);
    }
    DrawPostScreenHook();
    if (PostProgressBar != NULL) {
      PostProgressBar->Shown = 1;
      if (PostProgressBar->Initialized) {
        DrawPostProgressStep();
      }
    }
  }
  if (gST->ConOut != NULL && (!QuietBootActive || GraphicsOutput == NULL)) {
    ClearGraphicsScreen();
    ClearBgrtDisplayedStatus();
    SetupTextPostScreen();
  }
  PostScreenReadyHook();
}

/**
  The text POST screen: text mode (a larger mode than the engine's size is
  replaced by the engine's), a cleared console, the small POST logo drawn
  at the top left of the text area (cells of 8 x 19 pixels) and the POST
  message area placed below the rows the logo covers.  From the boot menu
  state on only the text mode is set.
**/
VOID SetupTextPostScreen(VOID) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out = gST->ConOut;
  if (Out == NULL) {
    return;
  }
  UINT64 OldState = PostState;
  if (PostState <= POST_STATE_SETUP_SCREEN) {
    PostState = POST_STATE_TEXT_SCREEN;
  }
  if (ConsoleControl != NULL) {
    ConsoleControl->SetMode(ConsoleControl, EfiConsoleControlScreenText);
  }
  UINTN Columns;
  UINTN Rows;
  QueryCurrentTextMode(&Columns, &Rows);
  if (Columns > TextScreenColumns && Rows > TextScreenRows) {
    SetTextModeForScreenSize();
  }
  Out->EnableCursor(Out, FALSE);
  Out->SetAttribute(Out, EFI_LIGHTGRAY);
  Out->ClearScreen(Out);
  if (PostState >= POST_STATE_BOOT_MENU) {
    ClearBgrtDisplayedStatus();
    return;
  }

  UINTN LogoRows = 0;
  UINTN ScreenWidth;
  UINTN ScreenHeight;
  if (GraphicsOutput != NULL && !EFI_ERROR(GetGraphicsResolution(&ScreenWidth, &ScreenHeight))) {
    UINTN Count = 0;
    EFI_HANDLE *Handles = NULL;
    VOID *Logo = NULL;
    UINTN LogoSize = 0;
    if (!EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiFirmwareVolume2ProtocolGuid, NULL, &Count, &Handles)) &&
        !EFI_ERROR(ReadFvRawSection(&gSmallPostLogoFileGuid, &Logo, &LogoSize, Count, Handles))) {
      // Signed: a screen narrower than the text area puts the logo at 0.
      INT64 X = ((INT64)ScreenWidth - (INT64)(TextScreenColumns * TEXT_CELL_WIDTH)) / 2;
      INT64 Y = ((INT64)ScreenHeight - (INT64)(TextScreenRows * TEXT_CELL_HEIGHT)) / 2;
      UINTN DrawnWidth = 0;
      UINTN DrawnHeight = 0;
      DrawPostImage(Logo, LogoSize, 0, X < 0 ? 0 : (UINTN)X, Y < 0 ? 0 : (UINTN)Y, FALSE, &DrawnWidth,
                    &DrawnHeight);
      DxeFreePool(Logo);
      ClearBgrtDisplayedStatus();
      LogoRows = (DrawnHeight + TEXT_CELL_HEIGHT - 1) / TEXT_CELL_HEIGHT;
    }
  }
  if (OldState == POST_STATE_BOOTING) {
    PostState = POST_STATE_BOOTING;
  }
  Out->ClearScreen(Out);
  Out->EnableCursor(Out, FALSE);
  PlacePostMessageArea(LogoRows);
  GraphicsReinitHook();
}

/**
  Resets the console output and sets the first text mode of exactly the
  engine's columns and rows; when none matches or SetMode fails, the engine
  takes 80 x 24 and mode 0.
**/
VOID SetTextModeForScreenSize(VOID) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out = gST->ConOut;
  if (Out == NULL) {
    return;
  }
  Out->Reset(Out, FALSE);
  EFI_STATUS Status = EFI_NOT_FOUND;
  INT32 MaxMode = Out->Mode != NULL ? Out->Mode->MaxMode : 0;
  for (INT32 Mode = 0; Mode < MaxMode; Mode++) {
    UINTN Columns;
    UINTN Rows;
    if (!EFI_ERROR(Out->QueryMode(Out, (UINTN)Mode, &Columns, &Rows)) && Columns == TextScreenColumns &&
        Rows == TextScreenRows) {
      Status = Out->SetMode(Out, (UINTN)Mode);
      break;
    }
  }
  if (EFI_ERROR(Status)) {
    TextScreenColumns = 80;
    TextScreenRows = 24;
    Out->SetMode(Out, 0);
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

static UINT64 Distance(UINTN A, UINTN B) { return A > B ? A - B : B - A; }

/**
  Among the modes whose QueryMode succeeds, sets the one nearest to
  Width x Height by the sum of the absolute differences; on equal
  distances the later mode wins.  Each mode's information is freed.
**/
EFI_STATUS SetNearestGraphicsMode(UINTN Width, UINTN Height) {
  if (GraphicsOutput == NULL || GraphicsOutput->Mode == NULL) {
    return EFI_UNSUPPORTED;
  }
  BOOLEAN Found = FALSE;
  UINT32 Best = 0;
  UINT64 BestDistance = 0;
  for (UINT32 Mode = 0; Mode < GraphicsOutput->Mode->MaxMode; Mode++) {
    UINTN InfoSize = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *Info = NULL;
    if (EFI_ERROR(GraphicsOutput->QueryMode(GraphicsOutput, Mode, &InfoSize, &Info)) || Info == NULL) {
      continue;
    }
    UINT64 D = Distance(Width, Info->HorizontalResolution) + Distance(Height, Info->VerticalResolution);
    DxeFreePool(Info);
    if (!Found || D <= BestDistance) {
      Found = TRUE;
      Best = Mode;
      BestDistance = D;
    }
  }
  return Found ? GraphicsOutput->SetMode(GraphicsOutput, Best) : EFI_UNSUPPORTED;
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
  Saves the whole logo screen before a password prompt covers it: only
  while the quiet-boot logo is shown and the graphics output with its
  resolution is there.  The caller frees the copy (RestoreGraphicsScreen
  does).
**/
EFI_GRAPHICS_OUTPUT_BLT_PIXEL *SaveGraphicsScreen(UINTN *Width, UINTN *Height) {
  RelocateGraphicsOutput();
  UINTN W;
  UINTN H;
  if (!QuietBootActive || EFI_ERROR(GetGraphicsResolution(&W, &H)) || W == 0 || H == 0) {
    return NULL;
  }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Copy =
      (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)DxeAllocatePool(W * H * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  if (Copy == NULL) {
    return NULL;
  }
  if (EFI_ERROR(GraphicsOutput->Blt(GraphicsOutput, Copy, EfiBltVideoToBltBuffer, 0, 0, 0, 0, W, H, 0))) {
    DxeFreePool(Copy);
    return NULL;
  }
  *Width = W;
  *Height = H;
  return Copy;
}

/**
  Puts a saved logo screen back: graphics mode, the copy's resolution when
  the mode changed meanwhile, and the copy blitted whole.  Then, with a copy
  or without one, when the logo screen is no longer shown (quiet boot left,
  or no graphics output), the text POST screen is set up afresh: the
  previous text buffer cleared so that the next flush rewrites every cell,
  the graphics screen black and the boot graphics table's status cleared.
  The copy is freed.
**/
VOID RestoreGraphicsScreen(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Buffer, UINTN Width, UINTN Height) {
  if (Buffer != NULL) {
    if (ConsoleControl != NULL) {
      ConsoleControl->SetMode(ConsoleControl, EfiConsoleControlScreenGraphics);
    }
    UINTN CurrentWidth;
    UINTN CurrentHeight;
    if (!EFI_ERROR(GetGraphicsResolution(&CurrentWidth, &CurrentHeight)) &&
        (CurrentWidth != Width || CurrentHeight != Height)) {
      SetNearestGraphicsMode(Width, Height);
    }
    if (GraphicsOutput != NULL) {
      GraphicsOutput->Blt(GraphicsOutput, Buffer, EfiBltBufferToVideo, 0, 0, 0, 0, Width, Height, 0);
    }
  }
  if (gST->ConOut != NULL && (!QuietBootActive || GraphicsOutput == NULL)) {
    if (PreviousScreen != NULL) {
      ZeroMem(PreviousScreen, sizeof(SCREEN_BUFFER));
    }
    ClearGraphicsScreen();
    ClearBgrtDisplayedStatus();
    SetupTextPostScreen();
  }
  DxeFreePool(Buffer);
}
