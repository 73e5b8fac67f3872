// Writes setup-data blobs in the layout the driver reads from its own
// firmware file: the header, the sign-on token record, the page list with
// the control area, the variable list, the form-package length table, the
// special-variable list and the page-id list.
//
// The sample board's blob is made at build time by setup-blobgen, which runs
// the engine's own parser over the board's forms; the parts below are what
// it (and a test that wants a blob of its own) hands to WriteSetupDataBlob.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "EngineRecords.h"
#include "Uefi.h"

namespace host {

extern const EFI_GUID kSetupDataBlobGuid;
// The sample board's menu formset and the vendor GUID of its snapshot.
extern const EFI_GUID kSampleMenuFormsetGuid;
extern const EFI_GUID kVariableSnapshotGuid;

struct SetupDataBlobParts {
  EFI_GUID MenuFormsetGuid{};
  uint16_t TitleToken = 10;
  uint16_t VersionToken = 11;
  // PAGE_INFO records (head and control offsets, the offsets relative to
  // the control area); page 0 is the menu page.
  std::vector<std::vector<uint8_t>> Pages;
  // CONTROL_INFO records in the blob's form (question opcodes as offsets in
  // their form package, condition openers as distances).
  std::vector<uint8_t> ControlArea;
  std::vector<VARIABLE_INFO> Variables;
  std::vector<PAGE_ID_INFO> PageIds;
  // Row k - 1 belongs to PageIds[k].
  std::vector<uint32_t> FormPackageLengths;
  // Special-variable records of 104 bytes.
  std::vector<std::vector<uint8_t>> Specials;
  // Filler bytes between the sections and between a list and its records,
  // so that a reader adding an offset to the wrong base misses.
  size_t Gap = 0;
};

std::vector<uint8_t> WriteSetupDataBlob(const SetupDataBlobParts &Parts);

// A blob whose lists are empty but for one page-id record.
std::vector<uint8_t> BuildEmptySetupDataBlob();

VARIABLE_INFO MakeVariableRecord(const EFI_GUID &Guid, const std::u16string &Name, uint32_t Attributes,
                                 uint32_t Flags = 0, uint16_t Size = 0);
// The engine's own variables at the fixed positions 0 to 54 of the variable
// list (the positions without a variable of their own are placeholders that
// are never read from or written to a store).
std::vector<VARIABLE_INFO> EngineVariableRecords();
// The parts of a blob that holds the engine's variables and nothing else.
SetupDataBlobParts EngineVariablesBlobParts();

// The sample board's blob: the file setup-blobgen wrote at build time, or,
// when it is missing, the engine's variables alone (a message says so).
const std::vector<uint8_t> &SampleSetupDataBlob();
// The number of variables in the sample board's blob.
size_t SampleBlobVariableCount();

}  // namespace host
