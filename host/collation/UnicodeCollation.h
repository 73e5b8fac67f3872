// EFI_UNICODE_COLLATION2_PROTOCOL of the platform: case folding of the
// Latin letters (ASCII and Latin-1) and MetaiMatch patterns with '*', '?'
// and '[...]' sets and ranges, letters compared without case.
#pragma once

#include "Uefi.h"
#include "protocol/UnicodeCollation.h"

namespace host {

class Firmware;

// Installs the protocol on a handle of its own.
EFI_HANDLE InstallUnicodeCollation(Firmware &Platform);
EFI_UNICODE_COLLATION_PROTOCOL *UnicodeCollation();

}  // namespace host
