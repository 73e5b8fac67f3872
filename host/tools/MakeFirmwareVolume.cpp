// Writes the firmware volume that real firmware starts the driver from:
// one DXE driver file with a dependency expression of TRUE, the PE32 image,
// its user-interface name and the board's setup-data blob in a GUID-named
// freeform section, where the driver's entry looks for it.
//
//   make-firmware-volume OUT.fv DRIVER.efi SETUP-DATA.bin
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/vars/SetupData.h"
#include "host/board/SampleBoard.h"
#include "host/fv/FirmwareVolumeImage.h"

namespace {

bool ReadFile(const char *Path, std::vector<uint8_t> *Data) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) {
    return false;
  }
  Data->assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int Argc, char **Argv) {
  if (Argc != 4) {
    std::fprintf(stderr, "usage: %s OUT.fv DRIVER.efi SETUP-DATA.bin\n", Argv[0]);
    return 2;
  }
  std::vector<uint8_t> Image;
  std::vector<uint8_t> Blob;
  if (!ReadFile(Argv[2], &Image) || Image.empty()) {
    std::fprintf(stderr, "make-firmware-volume: cannot read the driver image %s\n", Argv[2]);
    return 1;
  }
  if (!ReadFile(Argv[3], &Blob) || Blob.empty()) {
    std::fprintf(stderr, "make-firmware-volume: cannot read the setup data %s\n", Argv[3]);
    return 1;
  }
  host::FvFile Driver{host::SampleBoard::kDriverFileGuid, EFI_FV_FILETYPE_DRIVER, {}};
  Driver.Sections.push_back({EFI_SECTION_DXE_DEPEX, host::DependencyTrue(), {}, {}});
  Driver.Sections.push_back({EFI_SECTION_PE32, Image, {}, {}});
  Driver.Sections.push_back({EFI_SECTION_USER_INTERFACE, host::UserInterfaceName(u"GraphicalSetup"), {}, {}});
  Driver.Sections.push_back({EFI_SECTION_FREEFORM_SUBTYPE_GUID, Blob, gSetupDataBlobGuid, {}});
  std::vector<uint8_t> Volume = host::BuildFirmwareVolumeImage({Driver});
  if (Volume.empty()) {
    std::fprintf(stderr, "make-firmware-volume: the driver's file is too large for the volume\n");
    return 1;
  }
  std::ofstream Out(Argv[1], std::ios::binary | std::ios::trunc);
  Out.write((const char *)Volume.data(), (std::streamsize)Volume.size());
  if (!Out) {
    std::fprintf(stderr, "make-firmware-volume: cannot write %s\n", Argv[1]);
    return 1;
  }
  return 0;
}
