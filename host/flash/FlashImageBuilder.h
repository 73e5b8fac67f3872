// Test images of new firmware, of our own making: PI volumes holding the
// flash driver's file, which may be nested in volume-image files and in
// compressed sections (LZMA by the LZMA SDK's encoder, the platform
// decompressor's stored form, or stored), behind an optional capsule
// header.  The pieces are FvFile and FvSection values (host/fv) put
// together by the caller; a whole volume is BuildFirmwareVolumeImage.
#pragma once

#include <cstdint>
#include <vector>

#include "Uefi.h"
#include "host/fv/FirmwareVolumeImage.h"

namespace host {

// An "LZMA alone" stream of Data: the 5 property bytes (lc 3, lp 0, pb 2,
// a dictionary of 1 MiB), the 64-bit size, the coded data.
std::vector<uint8_t> LzmaAlone(const std::vector<uint8_t> &Data, int Level = 5);

// Compression types of a compression section as the search reads them:
// anything but stored and standard is LZMA.
enum class Compression : uint8_t { Stored = 0, Standard = 1, Lzma = 2 };

// A compression section holding Children.
FvSection CompressedSection(Compression Type, const std::vector<FvSection> &Children);
// A compression section whose data (after the type byte) is Data as it
// stands; UncompressedLength says Data's size.
FvSection CompressionSectionWith(uint8_t Type, const std::vector<uint8_t> &Data);
// A firmware-volume image section holding a volume of Files, and a
// volume-image file of Sections.
FvSection VolumeImageSection(const std::vector<FvFile> &Files);
FvFile VolumeImageFile(const EFI_GUID &Name, const std::vector<FvSection> &Sections);
// The file that carries the flash driver: a PE32 section with Body.
FvFile FlashDriverFile(const std::vector<uint8_t> &Body);

// Volumes behind a capsule header of HeaderSize bytes (the volumes begin
// there); the header's size field is the whole file's size plus SizeSlip.
std::vector<uint8_t> WithCapsuleHeader(const std::vector<uint8_t> &Volumes, uint16_t HeaderSize = 4096,
                                       int32_t SizeSlip = 0);

// The signature that the sample board's update key (the private half of
// the default SETUP_UPDATE_PUBLIC_KEY) makes over Image: RSA-2048 of its
// SHA-256 digest in the PKCS #1 v1.5 encoding, 256 bytes.
std::vector<uint8_t> SignUpdateImage(const std::vector<uint8_t> &Image);
// The same by a freshly made key of no firmware's (its modulus in *Modulus).
std::vector<uint8_t> SignWithOtherKey(const std::vector<uint8_t> &Image, std::vector<uint8_t> *Modulus);

// A, then B at the next multiple of Alignment (the gap erased, 0xFF).
std::vector<uint8_t> Concat(std::vector<uint8_t> A, const std::vector<uint8_t> &B, size_t Alignment = 1);

}  // namespace host
