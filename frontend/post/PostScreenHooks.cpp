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
#include "protocol/BoardPlatform.h"
#include "protocol/FirmwareVolume2.h"
#include "protocol/OemBadging.h"
#include "tools/board/HardwareHelpers.h"

UINTN PostLogoWidth;
UINTN PostLogoHeight;
UINTN PostLogoScreenWidth;
UINTN PostLogoScreenHeight;

#define QUIET_BOOT_FULL_LOGO 2
#define SETUP_BYTE_SETUP_HINT 667
#define SETUP_HINT_GREY 0x00989898U
#define UHD_WIDTH 3840
#define UHD_HEIGHT 2160

#define OCMR_BYTE_GAIN_BANNER 54
#define OCMR_REFERENCE_CLOCK_OFFSET 2
#define OC_GAIN_BANNER_WIDTH 285
#define OC_GAIN_MAX_SHOWN 99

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

/**
  A board variable read into a zeroed pool buffer of Size bytes (a shorter
  value leaves the rest zero); the caller frees it.

  @return EFI_OUT_OF_RESOURCES, or GetVariable's failure (a larger value
          included).
**/
static EFI_STATUS ReadBoardVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINTN Size, UINT8 **Buffer) {
  UINT8 *Value = (UINT8 *)DxeAllocateZeroPool(Size);
  if (Value == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_STATUS Status = gRT->GetVariable(Name, Guid, NULL, &Size, Value);
  if (EFI_ERROR(Status)) {
    DxeFreePool(Value);
    return Status;
  }
  *Buffer = Value;
  return EFI_SUCCESS;
}

// Byte 667 of the Setup store: the setup hint is asked for; 0 when the store
// cannot be read.
static UINT8 SetupHintByte(VOID) {
  UINT8 *Setup = NULL;
  if (EFI_ERROR(ReadBoardVariable(u"Setup", &gSetupVariableGuid, SETUP_VARIABLE_SIZE, &Setup))) {
    return 0;
  }
  UINT8 Value = Setup[SETUP_BYTE_SETUP_HINT];
  DxeFreePool(Setup);
  return Value;
}

// The engine store's quiet-boot byte is 2: quiet boot with the full-screen
// logo.
static BOOLEAN FullScreenLogoSelected(VOID) {
  UINTN StoreSize = 0;
  UINT8 *Store = (UINT8 *)GetEngineStore(&StoreSize);
  BOOLEAN FullLogo =
      Store != NULL && StoreSize >= ENGINE_STORE_SIZE && Store[ENGINE_STORE_PASSWORD_BYTES] == QUIET_BOOT_FULL_LOGO;
  WipeAndFreePool(&Store, StoreSize);
  return FullLogo;
}

// An image buffer after its draw: freed unless the engine keeps POST images.
static VOID ReleasePostImage(VOID *Image) {
  if (!KeepPostImages) {
    DxeFreePool(Image);
  }
}

// A board image file drawn at its natural size (no fit to the logo box),
// with logo tracking on while it is drawn.
static VOID DrawBoardImageFile(const EFI_GUID *File, UINT32 Placement, UINTN X, UINTN Y) {
  VOID *Image = NULL;
  UINTN Size = 0;
  if (EFI_ERROR(ReadBoardImage(File, &Image, &Size))) {
    return;
  }
  PostImageScaling = 0;
  UINTN Width;
  UINTN Height;
  LogoTrackingState = 1;
  DrawPostImage(Image, Size, Placement, X, Y, FALSE, &Width, &Height);
  LogoTrackingState = 0;
  ReleasePostImage(Image);
}

/**
  The pictures of every EFI_OEM_BADGING_PROTOCOL, each at its own placement
  and coordinates.  The first one may change the video mode when no logo was
  drawn before it.

  @param Drawn  in: the logo was drawn; out: the last draw succeeded.
**/
static VOID DrawBadgingImages(BOOLEAN *Drawn) {
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiOemBadgingProtocolGuid, NULL, &Count, &Handles))) {
    return;
  }
  BOOLEAN FirstImage = !*Drawn;
  for (UINTN Index = 0; Index < Count; Index++) {
    EFI_OEM_BADGING_PROTOCOL *Badging = NULL;
    if (EFI_ERROR(gBS->HandleProtocol(Handles[Index], &gEfiOemBadgingProtocolGuid, (VOID **)&Badging))) {
      continue;
    }
    UINT32 Instance = 0;
    for (;;) {
      EFI_BADGING_FORMAT Format;
      UINT8 *Image = NULL;
      UINTN Size = 0;
      EFI_BADGING_DISPLAY_ATTRIBUTE Attribute;
      UINTN X;
      UINTN Y;
      if (EFI_ERROR(Badging->GetImage(Badging, &Instance, &Format, &Image, &Size, &Attribute, &X, &Y))) {
        break;
      }
      UINTN Width;
      UINTN Height;
      *Drawn = !EFI_ERROR(DrawPostImage(Image, Size, Attribute, X, Y, FirstImage, &Width, &Height));
      ReleasePostImage(Image);
      FirstImage = FALSE;
    }
  }
  DxeFreePool(Handles);
}

/**
  The boot logo: with the quiet-boot byte 2 the full-screen logo (the mode
  chosen from the monitor, the logo fitted to 40 % of the screen with its
  centre at 38.2 % of the height), else the logo centred at its own size;
  then the OEM badging pictures.  Logo tracking stays on over all of them,
  so the logo bounds take in everything drawn, which is captured as a BMP and,
  with the fit on, handed to the operating system in the boot graphics
  table.  Then the setup hint text on screens below 3840 x 2160 when the
  Setup store asks for it.  The logo's size and the screen's resolution are
  kept for the hooks after it.
**/
VOID ShowPostLogo(VOID) {
  VOID *Logo = NULL;
  UINTN LogoSize = 0;
  BOOLEAN Drawn = FALSE;
  PostLogoWidth = 0;
  PostLogoHeight = 0;
  LogoTrackingState = 1;
  if (!EFI_ERROR(ReadBoardImage(&gBootLogoFileGuid, &Logo, &LogoSize))) {
    UINT32 Placement = 8;
    if (FullScreenLogoSelected()) {
      PostImageScaling = 1;
      SelectVideoModeFromEdid();
      Placement = 1;
    } else {
      PostImageScaling = 0;
    }
    Drawn = !EFI_ERROR(DrawPostImage(Logo, LogoSize, Placement, 0, 0, TRUE, &PostLogoWidth, &PostLogoHeight));
    ReleasePostImage(Logo);
  }
  DrawBadgingImages(&Drawn);
  LogoTrackingState = 0;
  if (Drawn) {
    VOID *Capture = CaptureLogoAsBmp();
    BOOLEAN Kept = FALSE;
    if (Capture != NULL && PostImageScaling) {
      UINTN X, Y, Width, Height;
      TrackLogoBounds(&X, &Y, &Width, &Height, FALSE);
      Kept = !EFI_ERROR(InstallBgrtTable(Capture, X, Y, KeepPostImages));
    }
    if (!Kept) {
      DxeFreePool(Capture);
    }
    UINTN ScreenWidth = 0;
    UINTN ScreenHeight = 0;
    if (!EFI_ERROR(GetGraphicsResolution(&ScreenWidth, &ScreenHeight)) && ScreenWidth < UHD_WIDTH &&
        ScreenHeight < UHD_HEIGHT && SetupHintByte() == 1) {
      gPostMessageProtocol.DrawStringImage(u"Please press DEL or F2 to enter UEFI BIOS setting", 0, 60, 5,
                                           SETUP_HINT_GREY, 0);
    }
  }
  PostLogoScreenWidth = 0;
  PostLogoScreenHeight = 0;
  GetGraphicsResolution(&PostLogoScreenWidth, &PostLogoScreenHeight);
}

// The setup hint as an image, at the bottom centre of screens of 3840 x 2160
// and more (where the hint text would be too small).
VOID ShowPostUhdImage(VOID) {
  if ((PostLogoScreenWidth >= UHD_WIDTH || PostLogoScreenHeight >= UHD_HEIGHT) && SetupHintByte() != 0) {
    DrawBoardImageFile(&gUhdHintFileGuid, 5, 0, 0);
  }
}

/**
  The overclocking gain in percent: the current core clock against the stock
  clock that the board keeps in CMOS, the current clock scaled by the
  reference clock setting (hundredths of the 10000 that stands for the
  stock reference) when one is set.  0 when the clock did not rise or the
  stock clock is unknown (0, as a blank CMOS reads); the products are
  64-bit, so no setting overflows them.
**/
UINT32 ComputeOcGainPercent(UINT32 ReferenceClockSetting) {
  UINT32 StockClock = 0;
  UINT8 Cmos65;
  UINT8 Cmos66;
  ReadCmosRatio(&StockClock, &Cmos65, &Cmos66);
  UINT64 Factor = ReferenceClockSetting != 0 ? ReferenceClockSetting / 100 : 10000;
  UINT64 Current = (UINT64)CpuCoreFrequencyGet() * Factor;
  UINT64 Stock = (UINT64)StockClock * 10000;
  if (Stock == 0 || Current <= Stock) {
    return 0;
  }
  UINT64 Gain = (Current - Stock) * 100 / Stock;
  return Gain > 0xFFFFFFFFULL ? 0xFFFFFFFFU : (UINT32)Gain;
}

// The board's platform driver asks for the banner to stay off.
static BOOLEAN OcGainBannerHidden(VOID) {
  BOARD_PLATFORM_INFO_PROTOCOL *Info = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gBoardPlatformInfoProtocolGuid, NULL, (VOID **)&Info)) || Info == NULL) {
    return FALSE;
  }
  UINT64 Answer = 0;
  Info->Query(Info, BOARD_PLATFORM_QUERY_HIDE_OC_GAIN, &Answer);
  return (UINT8)Answer == 1;
}

/**
  The gain shown by the banner: 0 (no banner) when the platform driver hides
  it, the overclocking store cannot be read or does not turn the banner on,
  or the clock did not rise.  Gains of 100 % and more show as 99.
**/
static UINT32 ShownOcGain(VOID) {
  if (OcGainBannerHidden()) {
    return 0;
  }
  UINT8 *Settings = NULL;
  if (EFI_ERROR(ReadBoardVariable(OCMR_SETTINGS_VARIABLE_NAME, &gOcmrSettingsVariableGuid, OCMR_SETTINGS_SIZE,
                                  &Settings))) {
    return 0;
  }
  UINT32 Reference;
  CopyMem(&Reference, Settings + OCMR_REFERENCE_CLOCK_OFFSET, sizeof(Reference));
  BOOLEAN BannerOn = Settings[OCMR_BYTE_GAIN_BANNER] != 0;
  DxeFreePool(Settings);
  if (!BannerOn) {
    return 0;
  }
  UINT32 Gain = ComputeOcGainPercent(Reference);
  return Gain > OC_GAIN_MAX_SHOWN ? OC_GAIN_MAX_SHOWN : Gain;
}

/**
  Whether a banner can be placed and where: its top edge 40 pixels above the
  lower edge of the logo as drawn (the full-screen logo's size as the fit
  to 40 % of the screen gives it).  FALSE when no logo was drawn: there is
  nothing to place the banner under.
**/
static BOOLEAN OcGainBannerTop(BOOLEAN FullScreenLogo, UINTN ScreenWidth, UINTN ScreenHeight, UINTN LogoWidth,
                        UINTN LogoHeight, INT64 *Top) {
  if (LogoWidth == 0 || LogoHeight == 0) {
    return FALSE;
  }
  INT64 W = (INT64)ScreenWidth;
  INT64 H = (INT64)ScreenHeight;
  INT64 LogoW = (INT64)LogoWidth;
  INT64 LogoH = (INT64)LogoHeight;
  if (FullScreenLogo) {
    INT64 Drawn = H * 4 / 10;
    if (LogoW * Drawn >= LogoH * (W * 4 / 10)) {
      Drawn = W * LogoH * 4 / 10 / LogoW;
    }
    *Top = H * 382 / 1000 + Drawn / 2 - 40;
  } else {
    *Top = (H - LogoH) / 2 + LogoH - 100;
  }
  return TRUE;
}

// One part of the gain banner: 0 the background, 1 the tens digit, 2 the
// units digit, 3 the percent sign, each at its offset from the background.
static VOID ShowOcGainPart(UINTN Part) {
  static const INT64 Offsets[] = {0, 206, 231, 256};
  UINT32 Gain = ShownOcGain();
  if (Gain == 0) {
    return;
  }
  INT64 Top;
  if (!OcGainBannerTop(FullScreenLogoSelected(), PostLogoScreenWidth, PostLogoScreenHeight, PostLogoWidth,
                       PostLogoHeight, &Top)) {
    return;
  }
  const EFI_GUID *Files[] = {&gOcBannerFileGuid, &gOcDigitFileGuids[Gain / 10], &gOcDigitFileGuids[Gain % 10],
                             &gOcPercentFileGuid};
  INT64 Left = ((INT64)PostLogoScreenWidth - OC_GAIN_BANNER_WIDTH) / 2 + Offsets[Part];
  // Placement 9 takes the coordinates as they are; the blit cuts what lies
  // off the screen.
  DrawBoardImageFile(Files[Part], 9, (UINTN)Left, (UINTN)Top);
}

VOID ShowPostOcGainBanner(VOID) { ShowOcGainPart(0); }
VOID ShowPostOcGainTens(VOID) { ShowOcGainPart(1); }
VOID ShowPostOcGainUnits(VOID) { ShowOcGainPart(2); }
VOID ShowPostOcGainPercent(VOID) { ShowOcGainPart(3); }
