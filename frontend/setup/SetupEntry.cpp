// The setup entry and the session's start and end (see SetupEntry.h).
#include "frontend/setup/SetupEntry.h"

#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/core/Entry.h"
#include "engine/glue/EngineGlue.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/Hooks.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/dialogs/SessionActions.h"
#include "frontend/hosted/HostedWindow.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/app/PointerDevice.h"
#include "gui/compose/GraphicsOutput.h"
#include "gui/controls/FrontEndHooks.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/font/FontHost.h"
#include "gui/props/PropertyTable.h"
#include "hw/HardwareAccess.h"
#include "protocol/GuiPlatform.h"
#include "protocol/PointerDevice.h"
#include "resources/strings/SetupStrings.h"

UINT32 ScreenWidth;
UINT32 ScreenHeight;
UINT8 FrontEndInitialised;

inline constexpr EFI_GUID gSetupEnterEventGuid = {
    0x71202EEE, 0x5F53, 0x40D9, {0xAB, 0x3D, 0x9E, 0x0C, 0x26, 0xD9, 0x66, 0x57}};

#define STATUS_CODE_SETUP_ENTRY_TYPE 4
#define STATUS_CODE_SETUP_ENTRY_VALUE 0x0302900C
#define STATUS_CODE_SETUP_READY_TYPE 1
#define STATUS_CODE_SETUP_READY_VALUE 0x03050007
#define LAYOUT_WIDTH 1024
#define POINTER_CONFIGURE_NORMAL 3
#define POINTER_CURSOR_NORMAL 2
#define RESET_CONTROL_FULL 0x08

// Own string 11 in every language of the language table: the version line
// formatted (the engine's formatter leaves a template that would read a
// text from its numbers as it is).
static VOID FormatVersionLines(VOID) {
  for (UINTN Row = 0; Row < SupportedLanguageCount; Row++) {
    const CHAR16 *Language = SupportedLanguageTable[Row].UnicodeCode;
    if (Language == NULL || !FormatVersionLine(Language)) {
      break;
    }
  }
}

EFI_STATUS EnterGraphicalSetup(VOID) {
  if (PostKeyTimer != NULL) {
    gBS->SetTimer(PostKeyTimer, TimerCancel, 0);
    CloseEventAndNull(&PostKeyTimer);
  }
  SetupSessionActive = 1;
  FormatVersionLines();
  EFI_STATUS Status = StartGraphicalSetup(gImageHandle, gST);
  SetupSessionActive = 0;
  return Status;
}

// ---- The setup-entry notice ------------------------------------------------------------------

static EFI_GRAPHICS_OUTPUT_PROTOCOL *LocateGraphicsOutput(VOID) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gEfiGraphicsOutputProtocolGuid, NULL, (VOID **)&Gop))) {
    return NULL;
  }
  return Gop;
}

VOID NotifySetupEntry(VOID) {
  static UINT8 mNotified;
  ReportStatusCode(STATUS_CODE_SETUP_ENTRY_TYPE, STATUS_CODE_SETUP_ENTRY_VALUE);
  if (mNotified) {
    return;
  }
  SignalNamedEvent(&gSetupEnterEventGuid);
  mNotified = 1;
  CallHook(HOOK_SETUP_ENTRY_CHECK, EmptyHook);
  if (PostState == POST_STATE_SETUP || PostState == POST_STATE_SETUP_SCREEN) {
    CGraphicsOutput *Output = CGraphicsOutput::Existing();
    EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop = Output != NULL && Output->Gop != NULL ? Output->Gop : LocateGraphicsOutput();
    if (Gop != NULL) {
      SetGraphicsMode1024(Gop);
    }
  }
  SignalNamedEvent(&gSetupEnterEventGuid);
  ReportStatusCode(STATUS_CODE_SETUP_READY_TYPE, STATUS_CODE_SETUP_READY_VALUE);
}

VOID SetGraphicsMode1024(EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop) {
  if (Gop == NULL || Gop->Mode == NULL) {
    return;
  }
  for (UINT32 Mode = 0; Mode < Gop->Mode->MaxMode; Mode++) {
    UINTN Size = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *Info = NULL;
    if (EFI_ERROR(Gop->QueryMode(Gop, Mode, &Size, &Info)) || Info == NULL) {
      return;
    }
    BOOLEAN Wide = Info->HorizontalResolution == LAYOUT_WIDTH;
    gBS->FreePool(Info);
    if (Wide) {
      if (Gop->Mode->Mode != Mode) {
        Gop->SetMode(Gop, Mode);
      }
      return;
    }
  }
}

// ---- The pointer device ---------------------------------------------------------------------------

static POINTER_DEVICE_PROTOCOL *SessionPointer(VOID) {
  CGuiApplication *App = CGuiApplication::Existing();
  return App != NULL && App->PointerDevice != NULL ? App->PointerDevice->Protocol : NULL;
}

VOID SuspendPointerDevice(VOID) {
  POINTER_DEVICE_PROTOCOL *Pointer = SessionPointer();
  if (Pointer != NULL) {
    Pointer->Suspend(Pointer);
    Pointer->Stop(Pointer);
  }
}

VOID ResumePointerDevice(VOID) {
  POINTER_DEVICE_PROTOCOL *Pointer = SessionPointer();
  if (Pointer != NULL) {
    Pointer->Configure(Pointer, POINTER_CONFIGURE_NORMAL);
    Pointer->Resume(Pointer);
  }
}

// The board's pointer device for the session: its range, mode and cursor
// set, the application's device made over it.  A platform without one is
// driven by the keyboard alone.
static VOID StartPointerDevice(CGuiApplication *App) {
  POINTER_DEVICE_PROTOCOL *Pointer = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gPointerDeviceProtocolGuid, NULL, (VOID **)&Pointer)) || Pointer == NULL) {
    DebugPrint(DEBUG_INFO, "setup: no pointer device; the keyboard drives the setup\n");
    return;
  }
  Pointer->SetRange(Pointer, 0, 0, ScreenWidth, ScreenHeight);
  Pointer->Configure(Pointer, POINTER_CONFIGURE_NORMAL);
  Pointer->SetCursorMode(Pointer, POINTER_CURSOR_NORMAL);
  App->PointerDevice = CPointerDevice::Create(Pointer, ScreenWidth, ScreenHeight);
}

// ---- The session ------------------------------------------------------------------------------------

// A black screen: the session's last picture leaves it.
static VOID ClearScreen(EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop) {
  UINTN Bytes = (UINTN)ScreenWidth * ScreenHeight * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  VOID *Black = Bytes != 0 ? DxeAllocateZeroPool(Bytes) : NULL;
  if (Black != NULL) {
    Gop->Blt(Gop, (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)Black, EfiBltBufferToVideo, 0, 0, 0, 0, ScreenWidth,
             ScreenHeight, 0);
    DxeFreePool(Black);
  }
}

// A reset required by the session: the board's hook first, then the
// reset-control port when it offers a full reset, else the runtime reset.
static VOID ResetForSession(VOID) {
  CallHook(HOOK_BEFORE_RESET, EmptyHook);
  if ((IoRead8(RESET_CONTROL_PORT) & RESET_CONTROL_FULL) != 0) {
    IoWrite8(RESET_CONTROL_PORT, RESET_CONTROL_HARD);
  } else {
    gRT->ResetSystem(EfiResetWarm, EFI_SUCCESS, 0, NULL);
  }
}

// A control's page again (the main page) with the focus on the control,
// whose event context is its node's item.
static VOID ShowMainPageFocused(CWidget *Widget, UINT64 Context) {
  ShowGuiPage(CurrentMainPage, IsValidEventContext(Context) ? (GUI_NODE_ITEM *)(UINTN)Context : NULL);
}

EFI_STATUS StartGraphicalSetup(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop = LocateGraphicsOutput();
  if (Gop == NULL) {
    return EFI_NOT_FOUND;
  }
  DebugPrint(DEBUG_INFO, "setup: session open, post state %d\n", (int)PostState);
  UINT32 EntryMode = Gop->Mode->Mode;
  SetGraphicsMode1024(Gop);
  ScreenWidth = Gop->Mode->Info->HorizontalResolution;
  ScreenHeight = Gop->Mode->Info->VerticalResolution;
  SetScreenScaleFactors(ScreenWidth, ScreenHeight);

  CGraphicsOutput *Output = CGraphicsOutput::GetInstance();
  CGuiApplication *App = CGuiApplication::GetInstance();
  if (Output == NULL || App == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  FreePoolAndNull(&Output->SavedScreen);
  Output->Gop = Gop;
  Output->ScreenWidth = ScreenWidth;
  Output->ScreenHeight = ScreenHeight;
  StartPointerDevice(App);
  InstallHostedWindowServices(App->PointerDevice);
  GuiFrontEndHooks.ShowPageFocused = ShowMainPageFocused;

  GUI_PLATFORM_PROTOCOL *Platform = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gGuiPlatformProtocolGuid, NULL, (VOID **)&Platform))) {
    Platform = NULL;
    DebugPrint(DEBUG_INFO, "setup: no GUI platform protocol; images show the placeholder\n");
  }
  if (Platform != NULL) {
    Platform->OpenImageFile(Platform, &gGuiImageFileGuid);
  }
  BuildBoardGui();
  if (Platform != NULL) {
    Platform->CloseImageFile(Platform, &gGuiImageFileGuid);
  }

  ClearScreen(Gop);
  // The platform's consoles were set up for the mode of the entry: the boot
  // goes on in it.
  if (Gop->Mode->Mode != EntryMode) {
    Gop->SetMode(Gop, EntryMode);
  }
  TearDownGraphicalSetup();
  ResetGuiFrontEndHooks();
  PurgeFontCache();
  if (FrontEndInitialised) {
    CleanupSetupSession(EFI_SUCCESS);
    FrontEndInitialised = 0;
  }
  // A discard in the session read NVRAM again: that copy is stale now.
  FreeNvramCopy();
  if (ResetRequiredFlag) {
    ResetForSession();
  }
  return EFI_SUCCESS;
}
