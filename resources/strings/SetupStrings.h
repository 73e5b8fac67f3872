// The string tokens of the driver's own package (SetupStrings.def holds the
// texts).  Code names a text of its own package by these tokens and looks it
// up with GetHiiString; the package itself reaches the HII database from the
// driver's resource section.
#pragma once

#include "uefi/Hii.h"

// The GUID of the driver's own package list.
inline constexpr EFI_GUID gSetupStringPackageListGuid = {
    0x9C417F5B, 0xA2D6, 0x4432, {0x84, 0x7C, 0x06, 0xE3, 0xF0, 0x7F, 0x9F, 0xDA}};

// The name of each language package's language.
#define STR_LANGUAGE_NAME ((EFI_STRING_ID)1)

enum SETUP_STRING_TOKEN : EFI_STRING_ID {
#define SETUP_STRING(Token, Name, ...) Name = Token,
#include "resources/strings/SetupStrings.def"
#undef SETUP_STRING
};
