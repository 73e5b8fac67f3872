// The board's drawings on the POST screen (HOOK_DRAW_POST_SCREEN).
#pragma once

#include "Uefi.h"

// The boot logo file of the board's volume.
inline constexpr EFI_GUID gBootLogoFileGuid = {
    0x7BB28B99, 0x61BB, 0x11D5, {0x9A, 0x5D, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};

// The boot logo with the OEM badging pictures, its boot graphics table and
// the setup hint text.
VOID ShowPostLogo(VOID);
// The setup hint as an image on screens of 3840 x 2160 and more.
VOID ShowPostUhdImage(VOID);
// The four parts of the overclocking gain banner under the logo: its
// background, the tens and units digits and the percent sign.
VOID ShowPostOcGainBanner(VOID);
VOID ShowPostOcGainTens(VOID);
VOID ShowPostOcGainUnits(VOID);
VOID ShowPostOcGainPercent(VOID);

// The overclocking gain in percent from the core clock, the stock clock in
// CMOS and the overclocking store's reference clock setting (its UINT32 at
// byte 2); 0 when there is none or the stock clock is unknown.
UINT32 ComputeOcGainPercent(UINT32 ReferenceClockSetting);

// What ShowPostLogo kept for the later hooks: the logo's drawn size and the
// screen's resolution.
extern UINTN PostLogoWidth;
extern UINTN PostLogoHeight;
extern UINTN PostLogoScreenWidth;
extern UINTN PostLogoScreenHeight;
