// The boot manager in the setup forms: the special controls of the boot
// manager pages (a control whose condition tests a variable that the
// setup data's SpecialGuidList holds), whose one-of options are generated
// from the boot records, the deletion of boot and driver options, and the
// action a special control stands for.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"
#include "uefi/Hii.h"

// A SpecialGuidList record: the variable's GUID (for the firmware-volume
// action the file's name), up to 40 characters of file paths separated by
// '|', the action flags and the kind of a typed action.
#define SPECIAL_RECORD_PATHS 16
#define SPECIAL_RECORD_PATH_CHARS 40
#define SPECIAL_RECORD_FLAGS 96
#define SPECIAL_RECORD_KIND 100
#define SPECIAL_ACTION_TYPED 0x01
#define SPECIAL_ACTION_FV_FILE 0x02
#define SPECIAL_ACTION_FILE_PATHS 0x04

// The kinds of a typed action.
#define SPECIAL_KIND_BOOT_NOW 1
#define SPECIAL_KIND_EXIT_MENU 2
#define SPECIAL_KIND_DRIVER_ACTION 3
#define SPECIAL_KIND_LEGACY_ORDER 7
#define SPECIAL_KIND_HDD_SECURITY 8
#define SPECIAL_KIND_HEALTH_CONTROLLERS 16
#define SPECIAL_KIND_HEALTH_FLOW 17

// The control's special record and the variable its condition tests; NULL
// for a control that is not special.
UINT8 *GetSpecialControlInfo(const CONTROL_INFO *Control, UINT32 *VariableIndex);

// Rebuild a control's one-of options from the records: the language table,
// the visible boot or driver records and "Disabled", the devices of the
// current legacy option and "Disabled".  The option at Default is the
// default.  EFI_UNSUPPORTED when the question has no usable option to copy.
EFI_STATUS BuildLanguageOptions(CONTROL_INFO *Control);
EFI_STATUS BuildBootOptionList(CONTROL_INFO *Control, UINTN Default);
EFI_STATUS BuildDriverOptionList(CONTROL_INFO *Control, UINTN Default);
EFI_STATUS BuildLegacyGroupOptionList(CONTROL_INFO *Control, UINTN Default);
// The name of record Index as a string of the package HiiHandle.
EFI_STRING_ID GetBootOptionNameToken(EFI_HII_HANDLE HiiHandle, UINTN Index);
EFI_STRING_ID GetDriverOptionNameToken(EFI_HII_HANDLE HiiHandle, UINTN Index);

// Remove an option from the records and the cached order (its variable goes
// when the session is saved) and tell the user.
EFI_STATUS DeleteBootOption(UINT16 Number);
EFI_STATUS DeleteDriverOption(UINT16 Number);

// Runs the special control's action; TRUE when it ended the page's work (a
// boot that started, an exit-menu action).
BOOLEAN RunSpecialControlAction(CONTROL_INFO *Control);

// The message after every launch of a special control failed: the Secure
// Boot warning for a refused image, else that the file could not start.
VOID ShowLaunchFailure(EFI_STATUS Status);

// Frees the cloned IFR of the generated lists and the name caches.
VOID FreeBootFormsState(VOID);
