// The parser's working lists in the form a setup-data blob stores them:
// question opcodes as offsets in their form package, condition openers as
// distances, no HII handles (the formset table gives them back when it takes
// the pages), and the menu entries naming the menu formset's REFs.  Used by
// setup-blobgen and by the benchmarks that need a blob of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "host/board/SetupDataBlobWriter.h"

namespace host {

struct BlobFormset {
  EFI_HII_HANDLE HiiHandle;
  const std::vector<uint8_t> *FormPackage;  // the copy the records point into
};

// The parts of a blob from the working lists of the formsets parsed (after
// the engine's variables and the menu identity were added first).
SetupDataBlobParts BlobPartsFromWorkingLists(const std::vector<BlobFormset> &Formsets, const EFI_GUID &MenuFormset);

}  // namespace host
