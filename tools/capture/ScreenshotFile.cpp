/*
 * Takes a private copy of the screen compositor's frame and writes it as a 32-bit BMP file to a
 * USB volume. ScreenCaptureCopyFrame must run before ScreenCaptureSave, because the two share only
 * the global ScreenCaptureFrame. Saving builds a file name from the volume's name and the clock,
 * opens the file, lets ScreenshotBmp encode and write the frame, and reports the outcome in a
 * message box. The copy stays allocated after a save, until ScreenCaptureFreeFrame or the next
 * copy releases it.
 */
#include "browser/ui/Popups.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "gui/compose/Compositor.h"
#include "resources/strings/SetupStrings.h"
#include "tools/board/BoardVariableAccess.h"
#include "tools/capture/ScreenCapture.h"
#include "tools/files/FileHelpers.h"

#define CAPTURE_NAME_CHARACTERS 64
#define CAPTURE_TEXT_CHARACTERS 128

SCREEN_CAPTURE_FRAME ScreenCaptureFrame;

VOID ScreenCaptureFreeFrame(VOID) {
  // The pixels go first: clearing the record before this would lose the only pointer to them.
  FreePoolAndNull(&ScreenCaptureFrame.Pixels);
  ZeroMem(&ScreenCaptureFrame, sizeof(ScreenCaptureFrame));
}

EFI_STATUS ScreenCaptureCopyFrame(VOID) {
  // The old frame is dropped before anything can fail, so after an error Pixels is NULL and
  // ScreenshotBmp refuses the frame instead of saving an outdated picture.
  ScreenCaptureFreeFrame();
  CScreenCompositor *Compositor = CScreenCompositor::Existing();
  CGfxBitmap *Frame = Compositor != NULL ? Compositor->FrameBitmap : NULL;
  if (Frame == NULL || Frame->Pixels() == NULL || Frame->Width() <= 0 || Frame->Height() <= 0) {
    return EFI_NOT_READY;
  }
  // Whole rows are copied with any padding, so the source's RowBytes stays valid for the copy.
  UINTN Size = (UINTN)Frame->RowBytes() * (UINTN)Frame->Height();
  UINT8 *Copy = (UINT8 *)DxeAllocatePool(Size);
  if (Copy == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Copy, Frame->Pixels(), Size);
  ScreenCaptureFrame.Pixels = Copy;
  ScreenCaptureFrame.Width = (UINT32)Frame->Width();
  ScreenCaptureFrame.Height = (UINT32)Frame->Height();
  ScreenCaptureFrame.RowBytes = (UINT32)Frame->RowBytes();
  return EFI_SUCCESS;
}

// Low byte first, as BMP fields require; Put32 builds on it, so 0x12345678 is stored as 78 56 34
// 12.
static VOID Put16(UINT8 *At, UINT16 Value) {
  At[0] = (UINT8)Value;
  At[1] = (UINT8)(Value >> 8);
}

static VOID Put32(UINT8 *At, UINT32 Value) {
  Put16(At, (UINT16)Value);
  Put16(At + 2, (UINT16)(Value >> 16));
}

EFI_STATUS ScreenshotBmp(EFI_FILE_PROTOCOL *File, const SCREEN_CAPTURE_FRAME *Frame) {
  // A row shorter than four bytes per pixel would make the row copy below read beyond it.
  if (File == NULL || Frame == NULL || Frame->Pixels == NULL || Frame->Width == 0 || Frame->Height == 0 ||
      Frame->RowBytes < 4ULL * Frame->Width) {
    return EFI_UNSUPPORTED;
  }
  UINT64 ImageBytes = 4ULL * Frame->Width * Frame->Height;
  // BMP holds sizes in 32 bits and dimensions as signed numbers. The dimension limits also catch
  // any product too large for 64 bits.
  if (ImageBytes > 0xFFFFFFFFULL - SCREENSHOT_HEADER_BYTES || Frame->Height > 0x7FFFFFFF ||
      Frame->Width > 0x7FFFFFFF) {
    return EFI_UNSUPPORTED;
  }
  UINTN FileBytes = (UINTN)ImageBytes + SCREENSHOT_HEADER_BYTES;
  // Zeroed memory supplies the header fields not set below, among them compression 0, which means
  // plain pixels.
  UINT8 *Buffer = (UINT8 *)DxeAllocateZeroPool(FileBytes);
  if (Buffer == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Buffer[0] = 'B';
  Buffer[1] = 'M';
  Put32(Buffer + 2, (UINT32)FileBytes);
  Put32(Buffer + 10, SCREENSHOT_HEADER_BYTES);
  Put32(Buffer + 14, 40);
  Put32(Buffer + 18, Frame->Width);
  Put32(Buffer + 22, Frame->Height);  // positive: the rows run bottom-up
  Put16(Buffer + 26, 1);
  Put16(Buffer + 28, 32);
  Put32(Buffer + 34, (UINT32)ImageBytes);
  UINTN RowBytes = 4 * (UINTN)Frame->Width;
  // The last screen row is written first: with Height 768, file row 0 comes from frame row 767.
  // Only 4 x Width bytes are taken, which drops source padding, and such rows already meet BMP's
  // four-byte alignment.
  for (UINTN Row = 0; Row < Frame->Height; Row++) {
    CopyMem(Buffer + SCREENSHOT_HEADER_BYTES + Row * RowBytes,
            Frame->Pixels + (UINTN)(Frame->Height - 1 - Row) * Frame->RowBytes, RowBytes);
  }
  UINTN Written = 0;
  FileWriteWhole(File, (VOID **)&Buffer, &Written, FileBytes);
  DxeFreePool(Buffer);
  // The byte count decides the result, so a short write counts as a failure.
  return Written == FileBytes ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

// The year in two digits: the year less 2000 for this century.
static VOID FormatStamp(CHAR16 *Buffer, UINTN Size, const CHAR16 *Format, const CHAR16 *Words, const CHAR16 *Prefix,
                        const EFI_TIME *Time) {
  // Words fills a leading %s, so a format must have two %s when Words is given and one when it is
  // NULL.
  if (Words != NULL) {
    UnicodeSPrint(Buffer, Size, Format, Words, Prefix, Time->Year % 100, Time->Month, Time->Day, Time->Hour,
                  Time->Minute, Time->Second);
  } else {
    UnicodeSPrint(Buffer, Size, Format, Prefix, Time->Year % 100, Time->Month, Time->Day, Time->Hour, Time->Minute,
                  Time->Second);
  }
}

VOID ScreenCaptureFileName(CHAR16 *Buffer, UINTN Size, const CHAR16 *Prefix, const EFI_TIME *Time) {
  // With prefix "USB", 5 March 2024 at 14:07:09 gives "USB240305140709.BMP".
  FormatStamp(Buffer, Size, u"%s%02d%02d%02d%02d%02d%02d.BMP", NULL, Prefix, Time);
}

static VOID ShowCaptureMessage(EFI_STRING_ID TitleToken, const CHAR16 *Title, EFI_STRING_ID TextToken,
                               const CHAR16 *Text) {
  // A token of 0, or a string that is not found, falls back to the literal text. The strings
  // fetched here are freed only after the box has returned.
  CHAR16 *OwnTitle = TitleToken != 0 ? GetHiiString(OWN_HII_HANDLE, TitleToken, NULL) : NULL;
  CHAR16 *OwnText = TextToken != 0 ? GetHiiString(OWN_HII_HANDLE, TextToken, NULL) : NULL;
  ScreenCaptureBusy = 1;
  ShowBoardMessage(OwnTitle != NULL ? OwnTitle : Title, OwnText != NULL ? OwnText : Text, MESSAGE_BOX_OK);
  ScreenCaptureBusy = 0;
  DxeFreePool(OwnTitle);
  DxeFreePool(OwnText);
}

EFI_STATUS ScreenCaptureSave(UINT64 UsbRow) {
  // The row is checked before it indexes UsbVolumeIndex, and the volume number found there before
  // it indexes Names.
  if (UsbRow >= gVolumeList.UsbCount || gVolumeList.UsbVolumeIndex[UsbRow] >= gVolumeList.VolumeCount) {
    return EFI_INVALID_PARAMETER;
  }
  const CHAR16 *Prefix = gVolumeList.Names[gVolumeList.UsbVolumeIndex[UsbRow]];
  EFI_TIME Time;
  // Cleared so that the name is still well defined, with zeros for the date, if the clock gives
  // nothing.
  ZeroMem(&Time, sizeof(Time));
  gRT->GetTime(&Time, NULL);
  CHAR16 Name[CAPTURE_NAME_CHARACTERS];
  ScreenCaptureFileName(Name, ARRAY_SIZE(Name), Prefix, &Time);

  EFI_FILE_PROTOCOL *File =
      OpenFileOnVolume(&gVolumeList, Name, EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE);
  if (File == NULL) {
    ShowCaptureMessage(0, u"Screen Capture Failed", 0, u"USB flash drive with NTFS format is not supported.");
    return EFI_ACCESS_DENIED;
  }
  EFI_STATUS Status = ScreenshotBmp(File, &ScreenCaptureFrame);
  File->Close(File);
  if (EFI_ERROR(Status)) {
    ShowCaptureMessage(0, u"Screen Capture Failed", 0, u"USB flash drive is out of resources.");
    return Status;
  }
  CHAR16 Text[CAPTURE_TEXT_CHARACTERS];
  // Uses the same Time as the file name, so the message shows the matching stamp however long the
  // write took.
  FormatStamp(Text, ARRAY_SIZE(Text), u"%s %s%02d%02d%02d%02d%02d%02d.BMP", u"Image saved in", Prefix, &Time);
  ShowCaptureMessage(STR_SCREEN_CAPTURE_SUCCESS_TITLE, u"", 0, Text);
  return EFI_SUCCESS;
}
