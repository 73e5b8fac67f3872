// The board's drawings on the POST screen.
#include "frontend/post/PostScreenHooks.h"

#include "engine/core/EngineState.h"
#include "engine/glue/EngineGlue.h"
#include "engine/password/Password.h"
#include "engine/password/Secrets.h"
#include "engine/post/PostMessage.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "guid/BoardVariables.h"
#include "protocol/FirmwareVolume2.h"

UINTN PostLogoWidth;
UINTN PostLogoHeight;
UINTN PostLogoScreenWidth;
UINTN PostLogoScreenHeight;

#define QUIET_BOOT_FULL_LOGO 2
#define SETUP_BYTE_SETUP_HINT 667
#define SETUP_HINT_GREY 0x00989898U

// The raw section of a board image file from the firmware volumes.
static EFI_STATUS ReadBoardImage(const EFI_GUID *File, VOID **Image, UINTN *Size) {
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  EFI_STATUS Status = gBS->LocateHandleBuffer(ByProtocol, &gEfiFirmwareVolume2ProtocolGuid, NULL, &Count, &Handles);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  return ReadFvRawSection(File, Image, Size, Count, Handles);
}

static UINT8 ReadSetupByte(UINTN Offset) {
  UINT8 *Setup = (UINT8 *)DxeAllocateZeroPool(SETUP_VARIABLE_SIZE);
  if (Setup == NULL) {
    return 0;
  }
  UINTN Size = SETUP_VARIABLE_SIZE;
  UINT8 Value = 0;
  if (!EFI_ERROR(gRT->GetVariable(u"Setup", &gSetupVariableGuid, NULL, &Size, Setup))) {
    Value = Setup[Offset];
  }
  DxeFreePool(Setup);
  return Value;
}

/**
  The boot logo: with the quiet-boot byte 2 the full-screen logo (the mode
  chosen from the monitor, the logo fitted to 40 % of the screen with its
  centre at 38.2 % of the height), else the logo centred.  Its rectangle is
  tracked, captured as a BMP and, on the full-screen logo, handed to the
  operating system in the boot graphics table.  Then the setup hint text on
  screens below 3840 x 2160 when the Setup store asks for it.

  Minimal body until the POST-screen hooks land: the OEM badging images are
  not drawn yet.
**/
VOID ShowPostLogo(VOID) {
  VOID *Logo = NULL;
  UINTN LogoSize = 0;
  BOOLEAN Drawn = FALSE;
  if (!EFI_ERROR(ReadBoardImage(&gBootLogoFileGuid, &Logo, &LogoSize))) {
    UINTN StoreSize = 0;
    UINT8 *Store = (UINT8 *)GetEngineStore(&StoreSize);
    BOOLEAN FullLogo = Store != NULL && StoreSize >= ENGINE_STORE_SIZE &&
                       Store[ENGINE_STORE_PASSWORD_BYTES] == QUIET_BOOT_FULL_LOGO;
    WipeAndFreePool(&Store, StoreSize);
    UINT32 Placement = 8;
    if (FullLogo) {
      QuietBootActive = 1;
      SelectVideoModeFromEdid();
      Placement = 1;
    } else {
      QuietBootActive = 0;
    }
    LogoTrackingState = 1;
    Drawn = !EFI_ERROR(DrawPostImage(Logo, LogoSize, Placement, 0, 0, TRUE, &PostLogoWidth, &PostLogoHeight));
    LogoTrackingState = 0;
    if (!KeepPostImages) {
      DxeFreePool(Logo);
    }
  }
  if (Drawn) {
    VOID *Capture = CaptureLogoAsBmp();
    BOOLEAN Kept = FALSE;
    if (Capture != NULL && QuietBootActive) {
      UINTN X, Y, Width, Height;
      TrackLogoBounds(&X, &Y, &Width, &Height, FALSE);
      Kept = !EFI_ERROR(InstallBgrtTable(Capture, X, Y, KeepPostImages));
    }
    if (!Kept) {
      DxeFreePool(Capture);
    }
    UINTN ScreenWidth = 0;
    UINTN ScreenHeight = 0;
    if (!EFI_ERROR(GetGraphicsResolution(&ScreenWidth, &ScreenHeight)) && ScreenWidth < 3840 && ScreenHeight < 2160 &&
        ReadSetupByte(SETUP_BYTE_SETUP_HINT) == 1) {
      gPostMessageProtocol.DrawStringImage(u"Please press DEL or F2 to enter UEFI BIOS setting", 0, 60, 5,
                                           SETUP_HINT_GREY, 0);
    }
  }
  GetGraphicsResolution(&PostLogoScreenWidth, &PostLogoScreenHeight);
}

// Minimal bodies until the POST-screen hooks land: nothing is drawn.
VOID ShowPostUhdImage(VOID) {}
VOID ShowPostOcGainBanner(VOID) {}
VOID ShowPostOcGainTens(VOID) {}
VOID ShowPostOcGainUnits(VOID) {}
VOID ShowPostOcGainPercent(VOID) {}
