// The driver's own string packages, one per language, built in the standard
// layout from the driver's string table (resources/strings), as the build
// puts them into the driver's resource section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Uefi.h"
#include "uefi/Hii.h"

namespace host {

struct DriverLanguage {
  const char *Code;
  const char16_t *Name;
};
// The nine languages in package order.
const std::vector<DriverLanguage> &DriverLanguages();

// The text of a token in a language (the English text where the table has
// none for that language); empty for a token the table does not hold.
std::u16string DriverString(EFI_STRING_ID Token, const std::string &Language);

// The string packages: string id 1 names the language, the table's tokens
// keep their numbers, unused ids are skipped.
std::vector<std::vector<uint8_t>> DriverStringPackages();

}  // namespace host
