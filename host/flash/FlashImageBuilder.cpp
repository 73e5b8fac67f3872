#include "host/flash/FlashImageBuilder.h"

#include <lzma/LzmaEnc.h>

#include <cstdlib>
#include <cstring>

#include "guid/FirmwareImage.h"
#include "host/fv/SectionExtraction.h"

namespace host {

namespace {

void *SdkAlloc(void *, size_t Size) { return std::malloc(Size); }
void SdkFree(void *, void *Address) { std::free(Address); }
ISzAlloc gSdkAllocator = {SdkAlloc, SdkFree};

void PutLe32(std::vector<uint8_t> &Out, uint32_t Value) {
  for (int Shift = 0; Shift < 32; Shift += 8) {
    Out.push_back((uint8_t)(Value >> Shift));
  }
}

}  // namespace

std::vector<uint8_t> LzmaAlone(const std::vector<uint8_t> &Data, int Level) {
  CLzmaEncProps Props;
  LzmaEncProps_Init(&Props);
  Props.level = Level;
  Props.dictSize = 1 << 20;
  Props.lc = 3;
  Props.lp = 0;
  Props.pb = 2;
  std::vector<uint8_t> Out(LZMA_PROPS_SIZE + 8 + Data.size() + Data.size() / 2 + 1024);
  SizeT PropsSize = LZMA_PROPS_SIZE;
  SizeT CodedSize = Out.size() - LZMA_PROPS_SIZE - 8;
  SRes Result = LzmaEncode(Out.data() + LZMA_PROPS_SIZE + 8, &CodedSize, Data.data(), Data.size(), &Props,
                           Out.data(), &PropsSize, 0, nullptr, &gSdkAllocator, &gSdkAllocator);
  if (Result != SZ_OK || PropsSize != LZMA_PROPS_SIZE) {
    std::abort();  // the encoder cannot fail on memory we have
  }
  uint64_t Size = Data.size();
  for (int Index = 0; Index < 8; Index++) {
    Out[LZMA_PROPS_SIZE + Index] = (uint8_t)(Size >> (8 * Index));
  }
  Out.resize(LZMA_PROPS_SIZE + 8 + CodedSize);
  return Out;
}

FvSection CompressionSectionWith(uint8_t Type, const std::vector<uint8_t> &Data) {
  FvSection Section{EFI_SECTION_COMPRESSION, {}};
  PutLe32(Section.Data, (uint32_t)Data.size());
  Section.Data.push_back(Type);
  Section.Data.insert(Section.Data.end(), Data.begin(), Data.end());
  Section.BodyAsIs = true;
  return Section;
}

FvSection CompressedSection(Compression Type, const std::vector<FvSection> &Children) {
  std::vector<uint8_t> Stream = EncodeFvSections(Children);
  std::vector<uint8_t> Data;
  switch (Type) {
    case Compression::Stored:
      Data = Stream;
      break;
    case Compression::Standard:
      Data = StoredStandardCompression(Stream);
      break;
    case Compression::Lzma:
      Data = LzmaAlone(Stream);
      break;
  }
  FvSection Section = CompressionSectionWith((uint8_t)Type, Data);
  // The length of what the section expands to, not of its data.
  for (int Shift = 0; Shift < 32; Shift += 8) {
    Section.Data[Shift / 8] = (uint8_t)(Stream.size() >> Shift);
  }
  return Section;
}

FvSection VolumeImageSection(const std::vector<FvFile> &Files) {
  return FvSection{EFI_SECTION_FIRMWARE_VOLUME_IMAGE, BuildFirmwareVolumeImage(Files)};
}

FvFile VolumeImageFile(const EFI_GUID &Name, const std::vector<FvSection> &Sections) {
  return FvFile{Name, EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE, Sections};
}

FvFile FlashDriverFile(const std::vector<uint8_t> &Body) {
  return FvFile{gFlashDriverFileGuid,
                EFI_FV_FILETYPE_DRIVER,
                {FvSection{EFI_SECTION_DXE_DEPEX, DependencyTrue()}, FvSection{EFI_SECTION_PE32, Body},
                 FvSection{EFI_SECTION_USER_INTERFACE, UserInterfaceName(u"ImageFlash")}}};
}

std::vector<uint8_t> WithCapsuleHeader(const std::vector<uint8_t> &Volumes, uint16_t HeaderSize, int32_t SizeSlip) {
  std::vector<uint8_t> Image(HeaderSize, 0);
  FIRMWARE_CAPSULE_HEADER Header{};
  Header.CapsuleGuid = gFirmwareCapsuleHeaderGuid;
  Header.ImageSize = (uint32_t)(HeaderSize + Volumes.size() + SizeSlip);
  Header.HeaderSize = HeaderSize;
  std::memcpy(Image.data(), &Header, sizeof(Header) < HeaderSize ? sizeof(Header) : HeaderSize);
  Image.insert(Image.end(), Volumes.begin(), Volumes.end());
  return Image;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> A, const std::vector<uint8_t> &B, size_t Alignment) {
  A.resize((A.size() + Alignment - 1) / Alignment * Alignment, 0xFF);
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

}  // namespace host
