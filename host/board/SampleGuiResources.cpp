/*
 * Loads the board's GUI resources from host files into the main firmware volume. The
 * SampleGuiResources constructor does all the work: it copies the fonts and the image container
 * into the volume as raw-section files, then creates the platform object and, if its folder
 * exists, the directory volume. A host file that yields no bytes adds nothing and raises no error.
 */
#include "host/board/SampleGuiResources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/core/Firmware.h"
#include "host/fv/FirmwareVolumes.h"
#include "host/gui/GuiPlatform.h"
#include "host/storage/Storage.h"
#include "protocol/GuiPlatform.h"

#ifndef SETUP_GUI_RESOURCE_DIR
#define SETUP_GUI_RESOURCE_DIR ""
#endif
#ifndef SETUP_FONT_FILES
// Must expand to three strings in the order of kFontFileGuids, since the constructor pairs them by
// index; a missing one would leave a null pointer.
#define SETUP_FONT_FILES "", "", ""
#endif

namespace host {

const EFI_GUID kFontFileGuids[3] = {
    {0x10131007, 0x9EDD, 0x469F, {0xA0, 0x7A, 0x6D, 0x87, 0x5C, 0x1F, 0xF8, 0x5F}},
    {0x5C617E2E, 0xB148, 0x41C2, {0xA6, 0xBA, 0x88, 0x6B, 0xC6, 0xA0, 0x94, 0x20}},
    {0xF1D5B606, 0xABF8, 0x4DD1, {0x93, 0xF3, 0x16, 0x5E, 0xFB, 0x07, 0xC8, 0xA1}},
};

namespace {

// The font packages' files behind the three GUIDs: Latin and Cyrillic, its
// bold face, and the CJK fallback.
const char *const kFontFiles[3] = {SETUP_FONT_FILES};

// A file that cannot be opened reads as an empty vector, just like an empty file, and AddRawFile
// skips both.
std::vector<uint8_t> ReadHostFile(const std::string &Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

void AddRawFile(FirmwareVolume &Volume, const EFI_GUID &Name, std::vector<uint8_t> Bytes) {
  if (Bytes.empty()) {
    return;
  }
  FvFile File{Name, EFI_FV_FILETYPE_FREEFORM, {}};
  File.Sections.push_back({EFI_SECTION_RAW, std::move(Bytes), {}, {}});
  Volume.AddFile(File);
}

}  // namespace

std::string GuiResourceDirectory() { return SETUP_GUI_RESOURCE_DIR; }

SampleGuiResources::SampleGuiResources(Firmware &Platform, FirmwareVolume &Main) {
  for (size_t Index = 0; Index < 3; Index++) {
    AddRawFile(Main, kFontFileGuids[Index], ReadHostFile(kFontFiles[Index]));
  }
  std::string Directory = GuiResourceDirectory();
  AddRawFile(Main, gGuiImageFileGuid, ReadHostFile(Directory + "/GuiImages.bin"));
  // The parameter hides the member of the same name, hence the this->.
  this->Platform = std::make_unique<GuiPlatform>(Platform);
  std::error_code Error;
  // The error_code overload makes a failed lookup answer false instead of throwing.
  if (!Directory.empty() && std::filesystem::is_directory(Directory + "/volume", Error)) {
    Volume = std::make_unique<DirectoryVolume>(Platform, Directory + "/volume", u"BOARD");
  }
}

SampleGuiResources::~SampleGuiResources() = default;

}  // namespace host
