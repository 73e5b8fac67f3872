// Run-time texts of the pages: a string of a package list (the driver's
// own, as a rule) set to a formatted text in every language of the list, so
// that the controls that show the string by id show the text.
#pragma once

#include "Uefi.h"
#include "uefi/Hii.h"

// At most this many characters, the terminator included; longer texts are
// cut.
#define FORMATTED_STRING_CHARS 1024

// Formats the arguments by the engine's print rules (DxeVSPrint) and sets
// string StringId of HiiHandle to the text in every language the list has.
//   The status of the update; EFI_NOT_FOUND without the HII String protocol
//   or without languages; EFI_OUT_OF_RESOURCES.
EFI_STATUS EFIAPI SetHiiStringFormatted(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID StringId, const CHAR16 *Format, ...);
