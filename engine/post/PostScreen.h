// The POST screen as the consoles arrive: console notifications, the text
// console's size, the quiet-boot logo or the text POST screen, images drawn
// on the graphics output, the screen saved around password prompts, and the
// ACPI boot graphics table of the logo.
#pragma once

#include "Uefi.h"
#include "protocol/ConsoleControl.h"
#include "protocol/GraphicsOutput.h"
#include "protocol/PointerDevice.h"

// ConsoleReadyMask bits.
#define CONSOLE_READY_GRAPHICS_OUTPUT 0x01
#define CONSOLE_READY_CONSOLE_CONTROL 0x02
#define CONSOLE_READY_TEXT_INPUT 0x04
#define CONSOLE_READY_TEXT_OUTPUT 0x08
#define CONSOLE_READY_POINTER 0x10

// The small POST logo of the text POST screen (a raw section).
inline constexpr EFI_GUID gSmallPostLogoFileGuid = {
    0x63819805, 0x67BB, 0x46EF, {0xAA, 0x8D, 0x15, 0x24, 0xA1, 0x9A, 0x01, 0xE4}};

// Text cells of the graphics console, in pixels.
#define TEXT_CELL_WIDTH 8
#define TEXT_CELL_HEIGHT 19

// One watched console protocol.
struct CONSOLE_NOTIFY_RECORD {
  EFI_HANDLE Handle;
  EFI_EVENT Event;
  UINT32 ReadyBit;
  const EFI_GUID *Protocol;
  BOOLEAN NeedsDevicePath;
  VOID *Registration;
  VOID *Interface;
  VOID **Store;  // where the interface is kept as well, or NULL
};

extern EFI_GRAPHICS_OUTPUT_PROTOCOL *GraphicsOutput;
// Copied from its record when the POST screen is set up; the sign that it was.
extern EFI_CONSOLE_CONTROL_PROTOCOL *ConsoleControl;

// Image drawing state.  LogoTrackingState: 0 off; a POST hook sets it to 1
// before it draws and 0 afterwards; while it is not 0 every drawn image's
// rectangle joins the logo bounds (1 starts them afresh) and the state
// counts up.  KeepPostImages: a hook keeps the image buffers it drew.
// PostImageScaling (1 at start): tracked images are fitted to 40 % of the
// screen.  The last resolution an image was drawn at is what the boot
// launch restores.
struct LOGO_BOUNDS {
  UINT64 Left;
  UINT64 Top;
  UINT64 Right;
  UINT64 Bottom;
};
extern UINT8 LogoTrackingState;
extern LOGO_BOUNDS LogoBounds;
extern UINT8 KeepPostImages;
extern UINT8 PostImageScaling;
extern UINTN LastImageScreenWidth;
extern UINTN LastImageScreenHeight;

// ---- Consoles ------------------------------------------------------------------------
// Watches the console protocols and the graphics output.  On failure every
// event it created is closed again.
EFI_STATUS RegisterConsoleNotifications(VOID);
// Closes the notification events (a failed start-up).
VOID UnregisterConsoleNotifications(VOID);
VOID EFIAPI OnConsoleProtocolInstalled(EFI_EVENT Event, VOID *Record);
VOID EFIAPI OnGraphicsOutputInstalled(EFI_EVENT Event, VOID *Context);
VOID RelocateGraphicsOutput(VOID);
// Sets the POST screen up once graphics output, console control and text
// output are there: the quiet-boot logo through HOOK_DRAW_POST_SCREEN, or
// the text POST screen.
VOID InitPostScreen(VOID);
// The text POST screen: text mode, the small logo at the top left of the
// text area and the POST message area placed below it.
VOID SetupTextPostScreen(VOID);

// ---- Modes and the whole screen ----------------------------------------------------------
// The text mode of the engine's size, else 80 x 24 (mode 0).
VOID SetTextModeForScreenSize(VOID);
// The graphics output's current resolution; EFI_UNSUPPORTED without one.
EFI_STATUS GetGraphicsResolution(UINTN *Width, UINTN *Height);
// The mode nearest to Width x Height (sum of the differences; the later
// mode on a tie).  EFI_UNSUPPORTED without graphics output or modes.
EFI_STATUS SetNearestGraphicsMode(UINTN Width, UINTN Height);
// A black video fill of the whole screen, when the graphics output exists.
VOID ClearGraphicsScreen(VOID);
// A video fill from a 4-byte colour cell, only while the quiet-boot logo
// screen is shown and the graphics output exists.
VOID FillGraphicsRect(UINTN X, UINTN Y, UINTN Width, UINTN Height, UINT32 *Colour);
// A pool copy of the whole logo screen (NULL outside the logo screen).
EFI_GRAPHICS_OUTPUT_BLT_PIXEL *SaveGraphicsScreen(UINTN *Width, UINTN *Height);
// Puts a copy back (graphics mode, the copy's resolution) and frees it; then,
// when the logo screen is no longer shown, sets the text POST screen up.
VOID RestoreGraphicsScreen(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Buffer, UINTN Width, UINTN Height);

// ---- Images ----------------------------------------------------------------------------------
// Decodes a BMP or JPEG image and draws it by a placement code; see the
// definition for fitting and mode changes.  *DrawnWidth and *DrawnHeight
// receive the drawn size.
EFI_STATUS DrawPostImage(const VOID *Image, UINTN ImageSize, UINT32 Placement, UINTN X, UINTN Y,
                         BOOLEAN AllowModeChange, UINTN *DrawnWidth, UINTN *DrawnHeight);
// Blits an image of Width x Height pixels (rows of SourceWidth pixels) to the
// screen by a placement code (0 top-left at X, Y; 1 centred horizontally; 2
// to 7 along the right, bottom and left edges; 8 centred): a part off the
// screen is cut.  Tracks the drawn rectangle while logo tracking is on.
VOID BlitPostImage(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Blt, UINT32 Placement, UINTN Width, UINTN Height, UINTN X, UINTN Y,
                   UINTN SourceWidth);
// Bilinear scaling in 8.8 fixed point into a zeroed Destination.
VOID ScaleBltBilinear(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Source, UINTN SourceWidth, UINTN SourceHeight,
                      EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Destination, UINTN Width, UINTN Height);

// ---- The logo and the boot graphics table ---------------------------------------------------
// With Merge the rectangle joins the logo bounds (state 1 replaces them);
// without it the bounds are returned as X, Y, width and height.
VOID TrackLogoBounds(UINTN *X, UINTN *Y, UINTN *Width, UINTN *Height, BOOLEAN Merge);
// A 24-bit BMP of the screen inside the logo bounds, in a pool buffer of at
// least 4 MiB (the caller or the boot graphics table owns it); NULL without
// bounds, graphics output or memory.
VOID *CaptureLogoAsBmp(VOID);
// The 56-byte table for an image at X, Y, in pool memory.
VOID *BuildBgrtTable(VOID *Image, UINT32 X, UINT32 Y);
// Installs the table for Image and, on success, takes Image over and
// replaces the table installed before (uninstalled, its image freed).
EFI_STATUS InstallBgrtTable(VOID *Image, UINTN X, UINTN Y, BOOLEAN KeepImages);
// The boot graphics table installed by the engine (NULL: none) and its ACPI
// table key; their addresses go to the external setup UI.
extern VOID *BgrtTable;
extern UINTN BgrtTableKey;
// The displayed status cleared (the logo is no longer on the screen).
VOID ClearBgrtDisplayedStatus(VOID);
EFI_STATUS EFIAPI ClearLogoDisplayedStatus(VOID);
// Uninstalls the table and frees it with its image.
VOID RemoveBgrtTable(VOID);
