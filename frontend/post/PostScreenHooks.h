// The board's drawings on the POST screen (HOOK_DRAW_POST_SCREEN).
#pragma once

#include "Uefi.h"

// The boot logo file of the board's volume.
inline constexpr EFI_GUID gBootLogoFileGuid = {
    0x7BB28B99, 0x61BB, 0x11D5, {0x9A, 0x5D, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};

// The boot logo and its boot graphics table; the setup hint text.
VOID ShowPostLogo(VOID);
VOID ShowPostUhdImage(VOID);
VOID ShowPostOcGainBanner(VOID);
VOID ShowPostOcGainTens(VOID);
VOID ShowPostOcGainUnits(VOID);
VOID ShowPostOcGainPercent(VOID);

// What ShowPostLogo kept for the later hooks: the logo's drawn size and the
// screen's resolution.
extern UINTN PostLogoWidth;
extern UINTN PostLogoHeight;
extern UINTN PostLogoScreenWidth;
extern UINTN PostLogoScreenHeight;
