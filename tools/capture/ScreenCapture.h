// Screen capture: F12 in the graphical setup copies the frame the
// compositor last composed, asks for a USB drive and writes the copy there
// as a 32-bit bottom-up BMP file named after the date and time
// ("fsN:\YYMMDDhhmmss.BMP", N the volume's index).
//
// The copy keeps its own width, height and row length, and the file is
// made from them alone: a frame with padded rows, or a mode changed after
// the copy, can neither shear the picture nor make the writer read past the
// copy.  The copy is pool memory owned by this module until the next
// capture.
#pragma once

#include "Uefi.h"
#include "protocol/SimpleFileSystem.h"

struct SCREEN_CAPTURE_FRAME {
  UINT8 *Pixels;     // Height rows of RowBytes, 4 bytes a pixel (blue, green, red, fourth)
  UINT32 Width;
  UINT32 Height;
  UINT32 RowBytes;
};

#define SCREENSHOT_HEADER_BYTES 54

// The last frame copied (no pixels before the first capture).
extern SCREEN_CAPTURE_FRAME ScreenCaptureFrame;

// Replaces the kept copy by a copy of the compositor's frame bitmap.
// EFI_NOT_READY without a composed frame, EFI_OUT_OF_RESOURCES without
// memory (the kept copy is then gone).
EFI_STATUS ScreenCaptureCopyFrame(VOID);
VOID ScreenCaptureFreeFrame(VOID);

// Writes the frame as a BMP file from position 0, cutting the file to it.
// EFI_OUT_OF_RESOURCES when the file buffer cannot be had, EFI_UNSUPPORTED
// when the frame is empty or too large for the format, or nothing was
// written.
EFI_STATUS ScreenshotBmp(EFI_FILE_PROTOCOL *File, const SCREEN_CAPTURE_FRAME *Frame);

// "<Prefix>YYMMDDhhmmss.BMP" from Time.
VOID ScreenCaptureFileName(CHAR16 *Buffer, UINTN Size, const CHAR16 *Prefix, const EFI_TIME *Time);

// Saves the kept frame on the UsbRow-th USB volume of gVolumeList and shows
// the outcome's message.  EFI_INVALID_PARAMETER for a row that is no USB
// volume; otherwise the status of the create or the write.
EFI_STATUS ScreenCaptureSave(UINT64 UsbRow);

// The list's requests: all ones asks for the items, all ones less one is a
// key (Esc closes the dialog); any other value is the chosen row.
#define SCREEN_CAPTURE_REQUEST_FILL 0xFFFFFFFFU
#define SCREEN_CAPTURE_REQUEST_KEY 0xFFFFFFFEU

// Set while a capture message is up; F12 does nothing meanwhile.
extern UINT8 ScreenCaptureBusy;
// TRUE while the dialog that asks for the USB drive is open.  F12 does
// nothing while it is the page shown; a dialog that another page change
// left behind is closed by the next F12, which starts afresh.
extern BOOLEAN ScreenCaptureDialogOpen;

// F12: copies the composed frame and opens the dialog over the USB
// volumes.  EFI_ALREADY_STARTED while busy or while the dialog is shown;
// EFI_NOT_FOUND (after its message) without a USB volume; the copy's error
// when there is no frame to copy.
EFI_STATUS ScreenCaptureBegin(VOID);
// The USB labels of the dialog's list (gVolumeList's; *Count of them).
CHAR16 *const *ScreenCaptureListItems(UINT64 *Count);
// A request of the dialog's list; ScanCode is the key of a key request.
VOID ScreenCaptureListRequest(UINT32 Request, UINT16 ScanCode);
// Cancel and Esc: the dialog closes and the volume list goes.
VOID ScreenCaptureClose(VOID);
// The session's end: the dialog's tree and the frame copy go (and the
// volume list with an open dialog).
VOID ScreenCaptureFreeDialog(VOID);
