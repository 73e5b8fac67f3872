// The current tables as the formset table makes them from one form package:
// the setup data's variables and formset identities first (so that the
// fixed variable indexes stay valid), then the package's own records.
#pragma once

#include "Uefi.h"
#include "uefi/Hii.h"

namespace testing_support {

// Parses FormPackage (which must outlive the tables) on top of the current
// tables and makes the result current.
EFI_STATUS ParseOnCurrentTables(EFI_HII_HANDLE HiiHandle, UINT8 *FormPackage);

}  // namespace testing_support
