#include "host/board/SetupDataBlobWriter.h"

#include <cstring>

namespace host {

const EFI_GUID kSetupDataBlobGuid = {0xFE612B72, 0x203C, 0x47B1, {0x85, 0x60, 0xA6, 0x6D, 0x94, 0x6E, 0xB3, 0x71}};

namespace {

void PutU32(std::vector<uint8_t> &Blob, size_t Offset, uint32_t Value) {
  if (Blob.size() < Offset + 4) {
    Blob.resize(Offset + 4);
  }
  std::memcpy(&Blob[Offset], &Value, 4);
}

}  // namespace

std::vector<uint8_t> BuildEmptySetupDataBlob() {
  // Header 0x44 bytes; then each record or list at the offset the header
  // names.
  const uint32_t SignOn = 0x44;          // 12 bytes
  const uint32_t Pages = 0x50;           // count 0
  const uint32_t Controls = 0x54;        // empty
  const uint32_t Variables = 0x54;       // count 0
  const uint32_t PackageLengths = 0x58;  // no rows
  const uint32_t Specials = 0x58;        // count 0
  const uint32_t PageIds = 0x5C;         // count 1, one record of 20 bytes
  std::vector<uint8_t> Blob(0x5C + 8 + 20, 0);
  PutU32(Blob, 0x28, SignOn);
  PutU32(Blob, 0x2C, Pages);
  PutU32(Blob, 0x30, Controls);
  PutU32(Blob, 0x34, Variables);
  PutU32(Blob, 0x38, PackageLengths);
  PutU32(Blob, 0x3C, Specials);
  PutU32(Blob, 0x40, PageIds);
  PutU32(Blob, PageIds, 1);
  PutU32(Blob, PageIds + 4, 8);
  return Blob;
}

}  // namespace host
