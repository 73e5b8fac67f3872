// VA Duder 3, the firmware update tool: its page (drives, files, the
// running firmware and the chosen file, help, a status line, a progress
// bar), the method dialog, the choice of a .CAP file on a storage device,
// and the flash sequence that every update ends in: the new image's own
// flash driver (found and started by update/flash/FirmwareImage.h) writes
// it with progress shown, console input locked for the write, and the
// system resets 5 seconds after success, even while the success box is
// open.
//
// Everything runs in the GUI's loop at application level, except the reset
// timer's notify function (TPL_CALLBACK).  The flash driver calls the
// progress callback from inside its Flash; each call repaints through one
// single-pass turn of the modal loop.
#pragma once

#include "Uefi.h"

// The message buffer's size in characters: a failed write's text.
#define JX_FLASH_MESSAGE_CHARS 256

// The running firmware, a constant of the build.
#define RUNNING_FIRMWARE_VERSION_1 "24"
#define RUNNING_FIRMWARE_VERSION_2 "01"
#define RUNNING_FIRMWARE_DATE u"02/08/2023"

// ---- The flash sequence ------------------------------------------------------------------
// Writes Image (the whole buffer, a capsule header included) through the
// installed ImageFlashProtocol.  Console input is locked only around the
// write.  EFI_SUCCESS after the write and a 0.5 s wait; EFI_UNSUPPORTED
// when the driver failed (Message receives its error text); the locate
// status when no driver is installed (Message: "Updating failed!").
EFI_STATUS FlashImage(VOID *Image, CHAR16 *Message);
// The progress callback handed to the driver: the status line by the
// record's phase code, the progress bar by the driver's counter.
VOID EFIAPI FlashProgressCallback(VOID *Record);
// FlashImage into the tool's message buffer; on success a one-shot 5 s
// timer resets the system, the success box is shown and the system resets
// when it closes.  Returns only when the write failed, with its status.
EFI_STATUS FlashAndReset(VOID *Image);
// The tool's message buffer (a failed write's text).
extern CHAR16 JxFlashMessage[JX_FLASH_MESSAGE_CHARS];

// The installed ImageFlashProtocol when it accepts Image (option word
// 0x40101, a progress callback that shows nothing); NULL otherwise.
struct IMAGE_FLASH_PROTOCOL;
IMAGE_FLASH_PROTOCOL *ValidateFlashImage(VOID *Image);

// ---- The tool ---------------------------------------------------------------------------------------
struct GUI_NODE_ITEM;
// Builds and shows the tool: the volume list, the page with the running
// firmware's lines and the file list of fs0:\, the update of a
// flash-update boot, and (outside flash-update and recovery boots) the
// method dialog over the page.  The status of clearing EnterJxUpdate.
EFI_STATUS JxFlash_Enter(VOID);
// The method dialog's buttons: a choice acts on its second press in a row,
// or on Next.  0.
UINTN JxFlash_ChooseStorage(VOID);
UINTN JxFlash_ChooseInternet(VOID);
UINTN JxFlash_MethodNext(VOID);
// Asks "Do you want to leave VA Duder 3?"; on Yes the page the tool was
// entered from comes back (the session ends when there was none), and a
// recovery boot resets.  0.
UINTN JxFlash_Leave(VOID);
// The list handlers of the drive and the file list (Index: -1 fill, -2 the
// list was left with Esc, else the chosen row).  The file list's choice
// enters a directory, or reads the file, has the image's own driver check
// it, asks and writes it: EFI_LOAD_ERROR when the file cannot be opened or
// read.
EFI_STATUS JxFlash_DriveSelected(GUI_NODE_ITEM *Item, INT32 *Index);
EFI_STATUS JxFlash_FileSelected(GUI_NODE_ITEM *Item, INT32 *Index);

// In a flash-update boot: the image of the capsule hand-off blocks checked
// and written; "Update failed!" when there is none or it fails.  Nothing
// in any other boot.
VOID JxFlash_CapsuleUpdate(VOID);
