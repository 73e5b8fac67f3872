// The update index as the server sends it: the text (no terminator) read
// for its releases' version, date and path tags, entry 0 carrying the
// highest version with its own path and name.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzPlatform.h"
#include "engine/rtl/Rtl.h"
#include "update/net/NetClients.h"

namespace {

std::vector<uint8_t> Text(const std::string &S) { return std::vector<uint8_t>(S.begin(), S.end()); }

std::string Release(const std::string &Version, const std::string &Date, const std::string &Path) {
  return "<version>" + Version + "\r\n<release-date>" + Date + "\r\n<path>" + Path + "\r\n";
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  std::string Many = "[ZEB-KESTRA-EXTREME]\r\n";
  for (int Index = 0; Index < 21; Index++) {
    Many += Release(std::to_string(100 + Index), "1/1/2024", "\\R\\F" + std::to_string(Index) + ".ZIP");
  }
  return fuzz::Seeds{
      {"two-releases", Text("[ZEB-KESTRA-EXTREME]\r\n" + Release("0501", "05/03/2023", "\\A\\B.ZIP") +
                            Release("0602", "14/07/2023", "/C/D.ZIP"))},
      {"bare-line-feeds", Text("<version>0700\n<release-date>1/2/2024\n<path>\\A\\X.ZIP\n")},
      {"blanks", Text("<version>\t 0700\r\n<release-date>1/2/2024\r\n<path>/A/B/X.ZIP\r\n")},
      {"no-separator", Text(Release("0700", "1/2/2024", "X.ZIP") + Release("0800", "1/2/2024", "\\B\\Y.ZIP"))},
      {"twenty-one", Text(Many)},
      {"unfinished", Text("<version>0900\r\n<release-date>1/1/2024")},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::Session Session;
  // The text alone in a block of its size: a read past it is seen.
  std::unique_ptr<char[]> Copy(new char[Size + 1]);
  if (Size != 0) std::memcpy(Copy.get(), Data, Size);
  HTTP_SESSION Http{};
  UPDATE_INDEX_ENTRY *Entries = nullptr;
  if (!EFI_ERROR(AnalyzeIdx(&Http, Copy.get(), Size, &Entries))) {
    if (Http.IndexCount > kUpdateIndexEntries) std::abort();
    for (UINTN Index = 0; Index < kUpdateIndexEntries; Index++) {
      // Path and name come together, each a text terminated within the index's size.
      const UPDATE_INDEX_ENTRY &Entry = Entries[Index];
      if ((Entry.Name == nullptr) != (Entry.ROMPath == nullptr)) std::abort();
      if (Entry.Name != nullptr && (StrLen(Entry.Name) > Size || StrLen(Entry.ROMPath) > Size)) std::abort();
    }
    FreeUpdateIndex(Entries);
  }
  return 0;
}
