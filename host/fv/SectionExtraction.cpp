#include "host/fv/SectionExtraction.h"

#include <cstring>

#include "host/bs/Pool.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "protocol/Decompress.h"
#include "uefi/PiFirmwareFile.h"

namespace host {

namespace {

constexpr uint32_t kStoredHeaderSize = 8;
// What the real decompressor asks for its tables.
constexpr uint32_t kDecompressScratchSize = 13393;

uint32_t Le32(const uint8_t *Bytes) {
  return (uint32_t)Bytes[0] | ((uint32_t)Bytes[1] << 8) | ((uint32_t)Bytes[2] << 16) | ((uint32_t)Bytes[3] << 24);
}

// The original size of a stored stream, false for anything else.
bool StoredSize(const void *Source, UINT32 SourceSize, uint32_t *Size) {
  if (Source == nullptr || SourceSize < kStoredHeaderSize) {
    return false;
  }
  const uint8_t *Bytes = (const uint8_t *)Source;
  uint32_t Compressed = Le32(Bytes);
  uint32_t Original = Le32(Bytes + 4);
  if (Compressed != Original || Compressed > SourceSize - kStoredHeaderSize) {
    return false;
  }
  *Size = Original;
  return true;
}

EFI_STATUS EFIAPI DecompressGetInfo(EFI_DECOMPRESS_PROTOCOL *, VOID *Source, UINT32 SourceSize,
                                    UINT32 *DestinationSize, UINT32 *ScratchSize) {
  uint32_t Size;
  if (DestinationSize == nullptr || ScratchSize == nullptr || !StoredSize(Source, SourceSize, &Size)) {
    return EFI_INVALID_PARAMETER;
  }
  *DestinationSize = Size;
  *ScratchSize = kDecompressScratchSize;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DecompressDecompress(EFI_DECOMPRESS_PROTOCOL *, VOID *Source, UINT32 SourceSize,
                                       VOID *Destination, UINT32 DestinationSize, VOID *Scratch,
                                       UINT32 ScratchSize) {
  uint32_t Size;
  if (Destination == nullptr || Scratch == nullptr || ScratchSize < kDecompressScratchSize ||
      !StoredSize(Source, SourceSize, &Size) || DestinationSize < Size) {
    return EFI_INVALID_PARAMETER;
  }
  std::memcpy(Destination, (const uint8_t *)Source + kStoredHeaderSize, Size);
  return EFI_SUCCESS;
}

EFI_DECOMPRESS_PROTOCOL gDecompress = {DecompressGetInfo, DecompressDecompress};

EFI_STATUS EFIAPI ExtractSection(EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL *, const VOID *InputSection,
                                 VOID **OutputBuffer, UINTN *OutputSize, UINT32 *AuthenticationStatus) {
  if (InputSection == nullptr || OutputBuffer == nullptr || OutputSize == nullptr ||
      AuthenticationStatus == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const uint8_t *Section = (const uint8_t *)InputSection;
  uint32_t Size = Le32(Section) & 0xFFFFFF;
  uint16_t DataOffset = (uint16_t)(Section[20] | (Section[21] << 8));
  if (Size < sizeof(EFI_GUID_DEFINED_SECTION) || DataOffset < sizeof(EFI_GUID_DEFINED_SECTION) ||
      DataOffset > Size) {
    return EFI_INVALID_PARAMETER;
  }
  void *Output = nullptr;
  EFI_STATUS Status = Firmware::Current().pool().Allocate(EfiBootServicesData, Size - DataOffset + 1, &Output);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  std::memcpy(Output, Section + DataOffset, Size - DataOffset);
  *OutputBuffer = Output;
  *OutputSize = Size - DataOffset;
  *AuthenticationStatus = 0;
  return EFI_SUCCESS;
}

EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL gExtraction = {ExtractSection};

}  // namespace

EFI_HANDLE InstallDecompress(Firmware &Platform) {
  EFI_HANDLE Handle = nullptr;
  Platform.protocols().Install(&Handle, &gEfiDecompressProtocolGuid, &gDecompress);
  return Handle;
}

std::vector<uint8_t> StoredStandardCompression(const std::vector<uint8_t> &Data) {
  std::vector<uint8_t> Stream(kStoredHeaderSize);
  for (int Shift = 0; Shift < 32; Shift += 8) {
    Stream[Shift / 8] = (uint8_t)(Data.size() >> Shift);
    Stream[4 + Shift / 8] = (uint8_t)(Data.size() >> Shift);
  }
  Stream.insert(Stream.end(), Data.begin(), Data.end());
  return Stream;
}

EFI_HANDLE InstallSectionExtraction(Firmware &Platform, const EFI_GUID &Guid) {
  EFI_HANDLE Handle = nullptr;
  Platform.protocols().Install(&Handle, &Guid, &gExtraction);
  return Handle;
}

}  // namespace host
