// The flash sequence: the write through the image's own driver with its
// progress, the console lock around it, and the timed reset after success.
#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/setup/CapsuleHandoff.h"
#include "hw/HardwareAccess.h"
#include "protocol/ConsoleControl.h"
#include "protocol/ImageFlash.h"
#include "protocol/SimpleTextIn.h"
#include "resources/strings/SetupStrings.h"
#include "update/flash/FirmwareImage.h"
#include "update/flash/JxFlash.h"
#include "update/flash/JxFlashPage.h"

CHAR16 JxFlashMessage[JX_FLASH_MESSAGE_CHARS];

namespace {

// The pass phrase of every console lock of the tool: a build setting.
const CHAR16 mConsolePassphrase[] = SETUP_FLASH_PASSPHRASE;

constexpr UINT64 kResetDelay = 50000000;  // 5 s in 100 ns units
constexpr UINTN kAfterWriteStall = 500000;
constexpr UINT16 kPostCodePort = 0x80;
constexpr UINT8 kPostCodeResetFailed = 0x55;

// The driver's counter while it writes, and its value when writing began.
UINT32 *mFlashCounter = NULL;
UINT32 mFlashCounterInitial = 0;

// LockStdIn with the pass phrase: the console-control protocol locks input
// at the first call and takes the same phrase back at the next, which
// unlocks it.  Console input is reset either way.
VOID ToggleConsoleLock(BOOLEAN ExtendedVerification) {
  EFI_CONSOLE_CONTROL_PROTOCOL *Control = NULL;
  if (!EFI_ERROR(gBS->LocateProtocol((EFI_GUID *)&gEfiConsoleControlProtocolGuid, NULL, (VOID **)&Control)) &&
      Control != NULL) {
    Control->LockStdIn(Control, (CHAR16 *)mConsolePassphrase);
  }
  if (gST->ConIn != NULL) {
    gST->ConIn->Reset(gST->ConIn, ExtendedVerification);
  }
}

VOID EFIAPI IgnoreProgress(VOID *) {}

VOID EFIAPI ResetNotify(EFI_EVENT, VOID *) { gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, NULL); }

[[noreturn]] VOID ResetAndHalt() {
  gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, NULL);
  for (;;) {
    IoWrite8(kPostCodePort, kPostCodeResetFailed);
  }
}

// The driver's protocol with the members the tool reads; NULL otherwise.
IMAGE_FLASH_PROTOCOL *LocateFlashDriver(EFI_STATUS *Status) {
  IMAGE_FLASH_PROTOCOL *Flash = NULL;
  *Status = gBS->LocateProtocol((EFI_GUID *)&gImageFlashProtocolGuid, NULL, (VOID **)&Flash);
  if (EFI_ERROR(*Status)) {
    return NULL;
  }
  if (Flash == NULL || Flash->Info == NULL || Flash->Info->OptionWord == NULL || Flash->Flash == NULL ||
      Flash->Validate == NULL) {
    *Status = EFI_UNSUPPORTED;
    return NULL;
  }
  return Flash;
}

}  // namespace

IMAGE_FLASH_PROTOCOL *ValidateFlashImage(VOID *Image) {
  EFI_STATUS Status;
  IMAGE_FLASH_PROTOCOL *Flash = LocateFlashDriver(&Status);
  if (Flash == NULL) {
    return NULL;
  }
  *Flash->Info->OptionWord = IMAGE_FLASH_OPTIONS;
  UINTN Answer = Flash->Validate(Image, IgnoreProgress, IMAGE_FLASH_ARGUMENT, Flash);
  DebugPrint(DEBUG_INFO, "ValidateFlashImage: %d\n", (INT32)Answer);
  return Answer == 0 ? Flash : NULL;
}

/**
  Writes an image through the flash driver with the progress shown.

  @param Image    the whole image buffer
  @param Message  JX_FLASH_MESSAGE_CHARS characters for a failure's text
**/
EFI_STATUS FlashImage(VOID *Image, CHAR16 *Message) {
  EFI_STATUS Status;
  IMAGE_FLASH_PROTOCOL *Flash = LocateFlashDriver(&Status);
  if (Flash == NULL) {
    UnicodeSPrint(Message, JX_FLASH_MESSAGE_CHARS, u"Updating failed!");
    return Status;
  }
  ToggleConsoleLock(FALSE);

  JxFlashShowStatus(STR_JX_PROCESSING_DOTS);
  JxFlashHideHelp();
  SetProgressBarVisible(TRUE);
  JxFlashRepaint();

  mFlashCounter = Flash->Info->ProgressCounter;
  mFlashCounterInitial = mFlashCounter != NULL ? *mFlashCounter : 0;
  *Flash->Info->OptionWord = IMAGE_FLASH_OPTIONS;
  UINTN Answer = Flash->Flash(Image, FlashProgressCallback, IMAGE_FLASH_ARGUMENT);
  mFlashCounter = NULL;
  DebugPrint(DEBUG_INFO, "FlashImage: %d\n", (INT32)Answer);
  if (Answer != 0) {
    UnicodeSPrint(Message, JX_FLASH_MESSAGE_CHARS, u"%a", Flash->Info->ErrorText);
    // The page must take keys again for the failure's box and the choice
    // of another file.
    ToggleConsoleLock(FALSE);
    return EFI_UNSUPPORTED;
  }
  gBS->Stall(kAfterWriteStall);
  return EFI_SUCCESS;
}

VOID EFIAPI FlashProgressCallback(VOID *Record) {
  if (Record != NULL) {
    switch (((const UINT8 *)Record)[IMAGE_FLASH_PROGRESS_PHASE_OFFSET]) {
      case 0xF0:
      case 0xF2:
      case 0xF8:
      case 0xFB:
      case 0xFD:
        JxFlashShowStatus(STR_JX_PROCESSING_DOTS);
        JxFlashRepaint();
        break;
      case 0xF1:
      case 0xF3:
        JxFlashShowStatus(STR_JX_PROCESSING);
        JxFlashRepaint();
        break;
      default:
        break;
    }
  }
  if (mFlashCounter == NULL) {
    return;
  }
  UINT32 Progress = mFlashCounterInitial - *mFlashCounter;
  if (Progress <= mFlashCounterInitial) {
    JxFlashShowProgress(Progress, mFlashCounterInitial);
    JxFlashRepaint();
  }
}

EFI_STATUS FlashAndReset(VOID *Image) {
  EFI_STATUS Status = FlashImage(Image, JxFlashMessage);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_EVENT Timer = NULL;
  if (!EFI_ERROR(gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, ResetNotify, NULL, &Timer))) {
    gBS->SetTimer(Timer, TimerRelative, kResetDelay);
  }
  ToggleConsoleLock(TRUE);
  ShowGuiMessageBoxIds(STR_JX_EMPTY_TITLE, STR_JX_UPDATE_DONE, MESSAGE_BOX_OK, NULL);
  ResetAndHalt();
}

VOID JxFlash_CapsuleUpdate(VOID) {
  if (HobBootMode() != BOOT_ON_FLASH_UPDATE) {
    return;
  }
  VOID *Image = NULL;
  UINT64 Size = 0;
  FindCapsuleImageInHobs(&Image, &Size);
  if (Image == NULL || Size == 0 || EFI_ERROR(LoadImageFlashDriver(Image, (UINTN)Size)) ||
      ValidateFlashImage(Image) == NULL || EFI_ERROR(FlashAndReset(Image))) {
    ShowGuiMessageBoxText(STR_JX_EMPTY_TITLE, u"Update failed!", MESSAGE_BOX_OK, NULL);
  }
}
