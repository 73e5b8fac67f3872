// The POST screen as the consoles arrive: console notifications, the
// graphics output, the logo and the boot graphics table.
#pragma once

#include "Uefi.h"
#include "protocol/ConsoleControl.h"
#include "protocol/GraphicsOutput.h"

// ConsoleReadyMask bits.
#define CONSOLE_READY_GRAPHICS_OUTPUT 0x01
#define CONSOLE_READY_CONSOLE_CONTROL 0x02
#define CONSOLE_READY_TEXT_INPUT 0x04
#define CONSOLE_READY_TEXT_OUTPUT 0x08
#define CONSOLE_READY_POINTER 0x10

inline constexpr EFI_GUID gPointerDeviceProtocolGuid = {
    0xC7A7030C, 0xC3D8, 0x45EE, {0xBE, 0xD9, 0x5D, 0x9E, 0x76, 0x76, 0x29, 0x53}};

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

// Watches the console protocols and the graphics output.  On failure every
// event it created is closed again.
EFI_STATUS RegisterConsoleNotifications(VOID);
// Closes the notification events (a failed start-up).
VOID UnregisterConsoleNotifications(VOID);
VOID EFIAPI OnConsoleProtocolInstalled(EFI_EVENT Event, VOID *Record);
VOID EFIAPI OnGraphicsOutputInstalled(EFI_EVENT Event, VOID *Context);
VOID RelocateGraphicsOutput(VOID);
VOID InitPostScreen(VOID);

// The graphics output's current resolution; EFI_UNSUPPORTED without one.
EFI_STATUS GetGraphicsResolution(UINTN *Width, UINTN *Height);
// A black video fill of the whole screen, when the graphics output exists.
VOID ClearGraphicsScreen(VOID);
// A video fill from a 4-byte colour cell, only while the quiet-boot logo
// screen is shown and the graphics output exists.
VOID FillGraphicsRect(UINTN X, UINTN Y, UINTN Width, UINTN Height, UINT32 *Colour);
// Blits an image of Width x Height pixels (rows of SourceWidth pixels) to the
// screen by a placement code (0 top-left at X, Y; 1 centred horizontally; 2
// to 7 along the right, bottom and left edges; 8 centred): a part off the
// screen is cut.
VOID BlitPostImage(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Blt, UINT32 Placement, UINTN Width, UINTN Height, UINTN X, UINTN Y,
                   UINTN SourceWidth);
// The text POST screen: text mode, a cleared console and the POST message
// area placed below the small logo.
VOID SetupTextPostScreen(VOID);

// The boot graphics table the engine installed (NULL: none) and its ACPI
// table key; their addresses go to the external setup UI.
extern VOID *BgrtTable;
extern UINTN BgrtTableKey;

// The boot graphics table's displayed status.
VOID ClearBgrtDisplayedStatus(VOID);
EFI_STATUS EFIAPI ClearLogoDisplayedStatus(VOID);
