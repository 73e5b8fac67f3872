#include "engine/post/PostScreen.h"

#include "engine/core/EngineState.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "protocol/DevicePath.h"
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
// interface, which marks the screen as set up.
VOID InitPostScreen(VOID) { ConsoleControl = (EFI_CONSOLE_CONTROL_PROTOCOL *)ConsoleNotifyList[1].Interface; }

// Minimal body until the boot graphics table lands: no table is kept yet.
VOID ClearBgrtDisplayedStatus(VOID) {}

EFI_STATUS EFIAPI ClearLogoDisplayedStatus(VOID) {
  ClearBgrtDisplayedStatus();
  return EFI_SUCCESS;
}
