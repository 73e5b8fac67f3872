// A new firmware image from a stick or the network: its capsule header
// recognised, its volumes searched for the flash driver's PE32 section and
// for its file, through nested volumes, the three kinds of compression and
// a GUID-defined section; what a search finds lies inside the image or a
// buffer the search keeps, and the release leaves the pool as it was.
#include <cstdlib>
#include <cstring>

#include "FuzzPlatform.h"
#include "guid/FirmwareImage.h"
#include "host/flash/FlashImageBuilder.h"
#include "host/fv/SectionExtraction.h"
#include "update/flash/FirmwareImage.h"

namespace {

constexpr EFI_GUID kExtractionGuid = {0x5C1D7E9A, 0x31F2, 0x4B7A, {0x9E, 0x11, 0x3D, 0x72, 0x80, 0x4A, 0x6B, 0x21}};
constexpr EFI_GUID kOtherFile = {0x5C1D7E9A, 0x31F2, 0x4B7A, {0x9E, 0x11, 0x3D, 0x72, 0x80, 0x4A, 0x6B, 0x22}};

host::Firmware &Platform() {
  static host::Firmware *Made = [] {
    host::Firmware *Fw = &fuzz::SharedPlatform();
    host::InstallSectionExtraction(*Fw, kExtractionGuid);
    return Fw;
  }();
  return *Made;
}

host::FvFile Filler(uint8_t Seed) {
  std::vector<uint8_t> Data(200);
  for (size_t Index = 0; Index < Data.size(); Index++) Data[Index] = (uint8_t)(Seed + Index / 3);
  return host::FvFile{kOtherFile, EFI_FV_FILETYPE_FREEFORM, {{EFI_SECTION_RAW, Data}}};
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  using host::Compression;
  host::FvFile Driver = host::FlashDriverFile(std::vector<uint8_t>(64, 0x4D));
  auto Nested = [&](Compression Type) {
    host::FvSection Inner = host::VolumeImageSection({Filler(1), Driver});
    return host::BuildFirmwareVolumeImage(
        {Filler(2), host::VolumeImageFile(kOtherFile, {host::CompressedSection(Type, {Inner})})});
  };
  host::FvSection Guided{EFI_SECTION_GUID_DEFINED, {}, kExtractionGuid, {host::VolumeImageSection({Driver})}};
  std::vector<uint8_t> Plain = host::BuildFirmwareVolumeImage({Filler(3), Driver});
  return fuzz::Seeds{
      {"plain", Plain},
      {"capsule", host::WithCapsuleHeader(Plain, 64)},
      {"second-volume", host::Concat(host::BuildFirmwareVolumeImage({Filler(4)}), Plain)},
      {"lzma", host::WithCapsuleHeader(Nested(Compression::Lzma), 4096)},
      {"standard", Nested(Compression::Standard)},
      {"stored", Nested(Compression::Stored)},
      {"guided", host::BuildFirmwareVolumeImage({host::VolumeImageFile(kOtherFile, {Guided})})},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  Platform();
  fuzz::Session Session;
  // A copy of exactly the input's size, so that a read past it is caught.
  uint8_t *Image = (uint8_t *)std::malloc(Size == 0 ? 1 : Size);
  std::memcpy(Image, Data, Size);
  const uint8_t *Region = Image;
  size_t RegionSize = Size;
  if (HasFirmwareCapsuleHeader(Image, Size)) {
    size_t HeaderSize = ((const FIRMWARE_CAPSULE_HEADER *)Image)->HeaderSize;
    Region += HeaderSize < Size ? HeaderSize : Size;
    RegionSize -= HeaderSize < Size ? HeaderSize : Size;
  }
  const EFI_COMMON_SECTION_HEADER *Section = nullptr;
  UINT32 SectionSize = 0;
  if (FindSection(Region, RegionSize, &gFlashDriverFileGuid, EFI_SECTION_PE32, &Section, &SectionSize) ==
      EFI_SUCCESS) {
    // The section lies wholly in readable memory: touch its last byte.
    if (SectionSize < 4) std::abort();
    (void)*(volatile const uint8_t *)((const uint8_t *)Section + SectionSize - 1);
  }
  const EFI_FFS_FILE_HEADER *File = nullptr;
  if (FindFileInFirmwareVolumes(Region, RegionSize, &kOtherFile, &File) == EFI_SUCCESS) {
    (void)*(volatile const uint8_t *)((const uint8_t *)File + FfsFileSize(File) - 1);
  }
  FirmwareSearchRelease();
  std::free(Image);
  return 0;
}
