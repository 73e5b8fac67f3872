// The front page's panel order, the device-type icon rule of the boot
// priority, the shell started from the front page and the date and time
// dialog's clock handling, apart from their widgets.
//
// Choices fixed here:
// - FPLayoutOrder is outside input: it is used only when it is exactly one
//   u16 per panel and names every panel once; otherwise the table order
//   stands.  It is written only by a save (SaveFrontPageLayout), never by a
//   drag, and the save releases the order for the rest of the session.
// - The shell is started as any image is, through the platform's image
//   verification (LoadImage without a policy of its own): the built-in
//   shell file of the firmware volumes first, then "shell.efi" on the file
//   systems.  The screen is saved before and put back after.
// - A date or time the clock refuses is reported and the dialog stays open
//   with the user's values.
#pragma once

#include "Uefi.h"
#include "uefi/UefiSpec.h"

// ---- Front page ---------------------------------------------------------------------------------
// FPLayoutOrder's vendor GUID; the variable holds one u16 layout row index
// per movable panel, in the order shown.
inline constexpr EFI_GUID gFrontPageLayoutGuid = {
    0x4DB88A62, 0x6721, 0x47A0, {0x90, 0x82, 0x28, 0x0B, 0x00, 0x32, 0x35, 0x94}};
#define FRONT_PAGE_PANELS 5
#define FRONT_PAGE_FIRST_PANEL_ROW 5
extern UINT16 *FrontPageLayoutOrder;
extern UINTN FrontPagePanelCount;
// The order to build the front page with: FPLayoutOrder when valid, the
// table order otherwise (FrontPageLayoutOrder, FrontPagePanelCount set).
// EFI_OUT_OF_RESOURCES when no order could be allocated.
EFI_STATUS ReadFrontPageLayoutOrder(VOID);
// A drag: the container's new order (Count row indexes) kept for the save.
VOID KeepFrontPageOrder(const UINT16 *Rows, UINTN Count);
// Writes the kept order to FPLayoutOrder and releases it.
VOID SaveFrontPageLayout(VOID);

// ---- Boot devices ----------------------------------------------------------------------------------
#define BOOT_DEVICE_FLOPPY 1
#define BOOT_DEVICE_DISK 2
#define BOOT_DEVICE_OPTICAL 3
#define BOOT_DEVICE_USB 5
// The icon index of a boot option from the first node of its path: a BBS
// node by its device type (1, 3 and 5 as they are, else 2), a CD-ROM media
// node 3, anything else (and a number without a record) 2.
UINT8 GetBootDeviceTypeIndex(UINT16 OptionNumber);

// ---- Shell -------------------------------------------------------------------------------------------
#define FRONT_PAGE_SHELL_FILE u"shell.efi"
// Starts the shell; the screen is put back (at its resolution) when it
// returns, and the main page shown again.  The status of the last start.
EFI_STATUS LaunchShell(VOID);

// ---- Date and time dialog --------------------------------------------------------------------------
// 1 while the dialog's fields follow the clock.
extern UINT8 DateTimeLive;
// The dialog opens: the fields follow the clock from now on.
VOID StartDateTimeEditing(VOID);
// A refresh tick: the fields read the clock again while they follow it;
// TRUE when they did.
BOOLEAN RefreshDateTimeFields(VOID);
// An edit of a field (Flag non-zero) stops the following.
VOID DateTimeFieldEdited(UINTN Flag);
// The fields to the clock.  On a refusal the user is told and the caller
// keeps the dialog open.
EFI_STATUS SaveDateTimeToClock(VOID);
