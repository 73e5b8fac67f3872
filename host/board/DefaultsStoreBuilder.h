// Writes NVRAM variable-store images (NvarVariableStore) as the platform's
// build records its defaults in the variables StdDefaults and MfgDefaults:
// NVAR records from the first byte, unused space (0xFF), and the GUID table
// growing down from the end.  Tests use the records' options (and damage the
// bytes afterwards) to make the stores the engine must cope with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Uefi.h"

namespace host {

struct NvarOptions {
  bool AsciiName = true;
  bool InlineGuid = false;
  // An extended header whose flags ask for a checksum (a correct one).
  bool Checksum = false;
};

class NvarStoreBuilder {
 public:
  // A variable's head record; answers its number (for AddVersion).
  size_t Add(const std::u16string &Name, const EFI_GUID &Guid, const std::vector<uint8_t> &Data,
             const NvarOptions &Options = {});
  // A later version of variable Head: a data-only record that the variable's
  // last version links to.  Answers the record's number.
  size_t AddVersion(size_t Head, const std::vector<uint8_t> &Data, bool Checksum = false);
  // The image: the records, 0xFF up to Size (at least what the records and
  // the GUID table need), then the GUID table.
  std::vector<uint8_t> Build(size_t Size = 0) const;
  // Where record Number starts in the image Build makes.
  size_t RecordOffset(size_t Number) const;
  // The GUID table's index of a GUID (added when new).
  uint8_t GuidIndex(const EFI_GUID &Guid);

 private:
  struct Record {
    std::u16string Name;
    EFI_GUID Guid{};
    uint8_t GuidIndex = 0;
    std::vector<uint8_t> Data;
    NvarOptions Options;
    bool DataOnly = false;
    size_t Next = SIZE_MAX;  // the record number of the next version
  };
  std::vector<uint8_t> Encode(const Record &Item, uint32_t Next) const;
  std::vector<Record> Records_;
  std::vector<EFI_GUID> Guids_;
};

// The sample board's defaults images: StdDefaults and MfgDefaults with the
// "Setup" store and the SampleEfi variable of the board's main formset.
std::vector<uint8_t> SampleStdDefaults();
std::vector<uint8_t> SampleMfgDefaults();
// The "Setup" store as StdDefaults holds it.
std::vector<uint8_t> SampleStdSetupStore();

}  // namespace host
