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
