// Writes setup-data blobs in the layout the driver reads from its own
// firmware file: the header, the sign-on token record and the lists.
#pragma once

#include <cstdint>
#include <vector>

#include "Uefi.h"

namespace host {

// A blob whose lists are empty but for one page-id record: the driver starts
// on it, with no pages, controls or variables of its own.
std::vector<uint8_t> BuildEmptySetupDataBlob();

extern const EFI_GUID kSetupDataBlobGuid;

}  // namespace host
