// Writes the driver's HII package list (its nine string packages) to a file,
// for the resource section of the firmware image.
#include <cstdio>

#include "host/board/DriverStrings.h"
#include "host/hii/StringPackages.h"
#include "resources/strings/SetupStrings.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-driver-package-list OUTPUT\n");
    return 2;
  }
  std::vector<uint8_t> List = host::BuildPackageList(gSetupStringPackageListGuid, host::DriverStringPackages());
  FILE *Out = std::fopen(argv[1], "wb");
  if (Out == nullptr || std::fwrite(List.data(), 1, List.size(), Out) != List.size() || std::fclose(Out) != 0) {
    std::fprintf(stderr, "make-driver-package-list: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
