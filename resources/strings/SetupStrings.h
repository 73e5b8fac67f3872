// The string tokens of the driver's own package (SetupStrings.def holds the
// texts).  Code names a text of its own package by these tokens and looks it
// up with GetHiiString; the package itself reaches the HII database from the
// driver's resource section.
#pragma once

#include "uefi/Hii.h"

// The name of each language package's language.
#define STR_LANGUAGE_NAME ((EFI_STRING_ID)1)

enum SETUP_STRING_TOKEN : EFI_STRING_ID {
#define SETUP_STRING(Token, Name, ...) Name = Token,
#include "resources/strings/SetupStrings.def"
#undef SETUP_STRING
};
