// String packages in the standard binary layout: the package header with its
// language, then string blocks up to an END block.  Decoding reads every
// block kind a driver may ship; encoding writes UCS-2 blocks with skips over
// the unused string ids, so that ids keep their numbers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Uefi.h"
#include "uefi/Hii.h"

namespace host {

struct StringPackage {
  std::string Language;  // RFC 4646 code, as in the header
  EFI_STRING_ID LanguageName = 0;
  // Strings by id (ids start at 1).
  std::map<EFI_STRING_ID, std::u16string> Strings;
  // Highest id the package's blocks cover, skipped ids included.
  EFI_STRING_ID LastId = 0;
};

// Decodes one string package (its package header included).  False for a
// package that is not a string package, is cut short, or holds a block this
// decoder cannot read (SCSU text beyond ASCII).
bool DecodeStringPackage(const uint8_t *Package, size_t Length, StringPackage *Out);

// The package bytes: header, one block per string (skips over the gaps up to
// LastId), END.
std::vector<uint8_t> EncodeStringPackage(const StringPackage &Package);

// A package list of the given packages, closed by an END package.
std::vector<uint8_t> BuildPackageList(const EFI_GUID &Guid, const std::vector<std::vector<uint8_t>> &Packages);

}  // namespace host
