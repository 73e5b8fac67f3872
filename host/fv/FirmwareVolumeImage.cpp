#include "host/fv/FirmwareVolumeImage.h"

#include <cstring>

namespace host {

namespace {

// Sizes of 0xFFFFFF and more do not fit the 24-bit field.
constexpr size_t kExtendedSizeThreshold = 0xFFFFFF;

// Volume attributes: readable, memory-mapped, sticky writes, erase
// polarity 1, 8-byte alignment.
constexpr uint32_t kFvbReadEnabledCap = 0x00000002;
constexpr uint32_t kFvbReadStatus = 0x00000004;
constexpr uint32_t kFvbStickyWrite = 0x00000200;
constexpr uint32_t kFvbMemoryMapped = 0x00000400;
constexpr uint32_t kFvbErasePolarity = 0x00000800;
constexpr uint32_t kFvbAlignment8 = 0x00030000;
constexpr uint32_t kVolumeAttributes =
    kFvbReadEnabledCap | kFvbReadStatus | kFvbStickyWrite | kFvbMemoryMapped | kFvbErasePolarity | kFvbAlignment8;

// The file's data checksum is kept (not the fixed 0xAA).
constexpr uint8_t kFfsAttribChecksum = 0x40;
// With erase polarity 1 a written state bit reads 0.
constexpr uint8_t kValidFileState =
    (uint8_t)~(EFI_FILE_HEADER_CONSTRUCTION | EFI_FILE_HEADER_VALID | EFI_FILE_DATA_VALID);

constexpr uint8_t kDepPushTrue = 0x06;
constexpr uint8_t kDepEnd = 0x08;

size_t Align(size_t Value, size_t To) { return (Value + To - 1) & ~(To - 1); }

void PutLe16(std::vector<uint8_t> &Out, uint16_t Value) {
  Out.push_back((uint8_t)Value);
  Out.push_back((uint8_t)(Value >> 8));
}

void PutLe32(std::vector<uint8_t> &Out, uint32_t Value) {
  for (int Shift = 0; Shift < 32; Shift += 8) {
    Out.push_back((uint8_t)(Value >> Shift));
  }
}

void PutBytes(std::vector<uint8_t> &Out, const void *Data, size_t Size) {
  const uint8_t *Bytes = (const uint8_t *)Data;
  Out.insert(Out.end(), Bytes, Bytes + Size);
}

void Put24(uint8_t *Field, size_t Value) {
  Field[0] = (uint8_t)Value;
  Field[1] = (uint8_t)(Value >> 8);
  Field[2] = (uint8_t)(Value >> 16);
}

uint8_t Sum8(const uint8_t *Data, size_t Size) {
  uint8_t Sum = 0;
  for (size_t I = 0; I < Size; I++) {
    Sum = (uint8_t)(Sum + Data[I]);
  }
  return Sum;
}

// Appends one section: the common header (extended when the section is 16
// MiB or more), then Body.
void PutSection(std::vector<uint8_t> &Out, EFI_SECTION_TYPE Type, const std::vector<uint8_t> &Body) {
  size_t Total = sizeof(EFI_COMMON_SECTION_HEADER) + Body.size();
  if (Total >= kExtendedSizeThreshold) {
    Total = sizeof(EFI_COMMON_SECTION_HEADER2) + Body.size();
    Out.push_back(0xFF);
    Out.push_back(0xFF);
    Out.push_back(0xFF);
    Out.push_back(Type);
    PutLe32(Out, (uint32_t)Total);
  } else {
    Out.push_back((uint8_t)Total);
    Out.push_back((uint8_t)(Total >> 8));
    Out.push_back((uint8_t)(Total >> 16));
    Out.push_back(Type);
  }
  Out.insert(Out.end(), Body.begin(), Body.end());
}

// The section's body after its common header: encapsulation headers before
// the children's stream.
std::vector<uint8_t> SectionBody(const FvSection &Section, bool Extended) {
  if (Section.BodyAsIs) {
    return Section.Data;
  }
  std::vector<uint8_t> Body;
  switch (Section.Type) {
    case EFI_SECTION_COMPRESSION: {
      std::vector<uint8_t> Children = EncodeFvSections(Section.Children);
      PutLe32(Body, (uint32_t)Children.size());
      Body.push_back(0);  // not compressed
      PutBytes(Body, Children.data(), Children.size());
      break;
    }
    case EFI_SECTION_GUID_DEFINED: {
      std::vector<uint8_t> Children = EncodeFvSections(Section.Children);
      size_t HeaderSize = Extended ? sizeof(EFI_COMMON_SECTION_HEADER2) + 20 : sizeof(EFI_GUID_DEFINED_SECTION);
      PutBytes(Body, &Section.SubTypeGuid, sizeof(EFI_GUID));
      PutLe16(Body, (uint16_t)HeaderSize);
      PutLe16(Body, 0);  // no processing required: the children stand as they are
      PutBytes(Body, Children.data(), Children.size());
      break;
    }
    case EFI_SECTION_FREEFORM_SUBTYPE_GUID:
      PutBytes(Body, &Section.SubTypeGuid, sizeof(EFI_GUID));
      PutBytes(Body, Section.Data.data(), Section.Data.size());
      break;
    default:
      PutBytes(Body, Section.Data.data(), Section.Data.size());
      break;
  }
  return Body;
}

}  // namespace

std::vector<uint8_t> EncodeFvSections(const std::vector<FvSection> &Sections) {
  std::vector<uint8_t> Stream;
  for (const FvSection &Section : Sections) {
    Stream.resize(Align(Stream.size(), 4), 0);
    std::vector<uint8_t> Body = SectionBody(Section, false);
    if (sizeof(EFI_COMMON_SECTION_HEADER) + Body.size() >= kExtendedSizeThreshold) {
      Body = SectionBody(Section, true);
    }
    PutSection(Stream, Section.Type, Body);
  }
  return Stream;
}

std::vector<uint8_t> BuildFirmwareVolumeImage(const std::vector<FvFile> &Files) {
  // Header and a block map of one run of blocks, then its terminator.
  constexpr size_t HeaderLength = offsetof(EFI_FIRMWARE_VOLUME_HEADER, BlockMap) + 2 * sizeof(EFI_FV_BLOCK_MAP_ENTRY);
  std::vector<uint8_t> Image(HeaderLength, 0);

  for (const FvFile &File : Files) {
    std::vector<uint8_t> Data = EncodeFvSections(File.Sections);
    size_t Total = sizeof(EFI_FFS_FILE_HEADER) + Data.size();
    if (Total >= kExtendedSizeThreshold) {
      return {};
    }
    Image.resize(Align(Image.size(), 8), 0xFF);
    EFI_FFS_FILE_HEADER Header{};
    Header.Name = File.Name;
    Header.Type = File.Type;
    Header.Attributes = kFfsAttribChecksum;
    Put24(Header.Size, Total);
    // Header checksum over the header with State and the data checksum 0.
    uint8_t HeaderSum = Sum8((const uint8_t *)&Header, sizeof(Header));
    uint8_t DataSum = Sum8(Data.data(), Data.size());
    Header.IntegrityCheck = (uint16_t)((uint8_t)(0x100 - HeaderSum) | ((uint16_t)(uint8_t)(0x100 - DataSum) << 8));
    Header.State = kValidFileState;
    PutBytes(Image, &Header, sizeof(Header));
    PutBytes(Image, Data.data(), Data.size());
  }
  Image.resize(Align(Image.size(), kFvImageBlockSize), 0xFF);

  EFI_FIRMWARE_VOLUME_HEADER Volume{};
  Volume.FileSystemGuid = gEfiFirmwareFileSystem2Guid;
  Volume.FvLength = Image.size();
  Volume.Signature = EFI_FVH_SIGNATURE;
  Volume.Attributes = kVolumeAttributes;
  Volume.HeaderLength = (uint16_t)HeaderLength;
  Volume.Revision = 2;
  Volume.BlockMap[0] = {(uint32_t)(Image.size() / kFvImageBlockSize), kFvImageBlockSize};
  std::memcpy(Image.data(), &Volume, sizeof(Volume));
  // The terminating block-map entry stays zero.
  uint16_t Sum = 0;
  for (size_t I = 0; I < HeaderLength; I += 2) {
    Sum = (uint16_t)(Sum + (Image[I] | (Image[I + 1] << 8)));
  }
  uint16_t Checksum = (uint16_t)(0x10000 - Sum);
  std::memcpy(Image.data() + offsetof(EFI_FIRMWARE_VOLUME_HEADER, Checksum), &Checksum, sizeof(Checksum));
  return Image;
}

std::vector<uint8_t> DependencyTrue() { return {kDepPushTrue, kDepEnd}; }

std::vector<uint8_t> UserInterfaceName(const char16_t *Name) {
  std::vector<uint8_t> Data;
  for (const char16_t *C = Name;; C++) {
    PutLe16(Data, (uint16_t)*C);
    if (*C == 0) {
      break;
    }
  }
  return Data;
}

}  // namespace host
