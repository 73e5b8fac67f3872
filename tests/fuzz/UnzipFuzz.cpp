// The downloaded archive as the client unzips it: the first entry's local
// header read within the archive, its deflate data decoded and checked
// against its CRC, and the name it gets on the drives made from the entry's
// name.
#include <cstdlib>
#include <cstring>
#include <string>

#include <zlib.h>

#include "Deflate.h"
#include "FuzzPlatform.h"
#include "engine/rtl/Rtl.h"
#include "update/net/NetClients.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Le(Bytes &Out, uint32_t Value, int Count) {
  for (int Index = 0; Index < Count; Index++) Out.push_back((uint8_t)(Value >> (8 * Index)));
}

Bytes Zip(const std::string &Name, const std::string &Contents, bool Stored = false) {
  Bytes Plain(Contents.begin(), Contents.end());
  Bytes Data = Stored ? Plain : fuzz::RawDeflate(Plain, 9, Z_DEFAULT_STRATEGY);
  Bytes Archive = {'P', 'K', 3, 4};
  Le(Archive, 20, 2);
  Le(Archive, 0, 2);
  Le(Archive, Stored ? 0 : 8, 2);
  Le(Archive, 0, 4);
  Le(Archive, (uint32_t)crc32(0, Plain.data(), (uInt)Plain.size()), 4);
  Le(Archive, (uint32_t)Data.size(), 4);
  Le(Archive, (uint32_t)Plain.size(), 4);
  Le(Archive, (uint32_t)Name.size(), 2);
  Le(Archive, 0, 2);
  Archive.insert(Archive.end(), Name.begin(), Name.end());
  Archive.insert(Archive.end(), Data.begin(), Data.end());
  return Archive;
}

bool SafeNameChar(CHAR16 Char) {
  return (Char >= 'A' && Char <= 'Z') || (Char >= 'a' && Char <= 'z') || (Char >= '0' && Char <= '9') ||
         Char == '.' || Char == '_' || Char == '-';
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  std::string Image;
  for (int Index = 0; Index < 6000; Index++) Image.push_back((char)("capsule "[Index % 8] + Index / 1000));
  return fuzz::Seeds{
      {"image", Zip("ZEB0602.CAP", Image)},
      {"folder-name", Zip("BIOS/ZEB0602.CAP", "new image")},
      {"stored", Zip("A.CAP", "stored bytes", true)},
      {"no-name", Zip("", "data")},
      {"empty", Zip("E.CAP", "")},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::Session Session;
  HTTP_SESSION Http{};
  if (Size != 0 && EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, Size, &Http.Zip))) return 0;
  if (Size != 0) std::memcpy(Http.Zip, Data, Size);
  Http.zipRomSize = Size;
  EFI_STATUS Status = UnzipArchive(&Http);
  if (!EFI_ERROR(Status)) {
    // The name never chooses a folder: "\" and a bare name of safe characters.
    const CHAR16 *Name = Http.outFileName;
    size_t Length = 0;
    while (Length < 128 && Name[Length] != 0) Length++;
    if (Length < 2 || Length == 128 || Name[0] != u'\\') std::abort();
    for (size_t Index = 1; Index < Length; Index++) {
      if (!SafeNameChar(Name[Index])) std::abort();
    }
  } else if (Http.Rom != nullptr) {
    std::abort();
  }
  if (Http.Rom != nullptr) gBS->FreePool(Http.Rom);
  if (Http.Zip != nullptr) gBS->FreePool(Http.Zip);
  return 0;
}
