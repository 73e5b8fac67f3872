// Firmware files and their sections as bytes: the section stream of a file,
// and a whole firmware volume as a platform's flash holds it.  Used by the
// simulated volumes and by the build tool that writes the driver's volume
// for real firmware; it needs nothing of the simulated platform.
//
// A volume image is laid out as the firmware file system (version 2) has
// it: the volume header with its block map (4 KiB blocks) and its 16-bit
// checksum, erase polarity 1 (free space and unwritten state bits read as
// ones), then each file 8-byte aligned with its header checksum, its data
// checksum and the state of a file whose header and data are valid.
// Sections are 4-byte aligned inside a file.
#pragma once

#include <cstdint>
#include <vector>

#include "Uefi.h"
#include "uefi/PiFirmwareFile.h"

namespace host {

struct FvSection {
  EFI_SECTION_TYPE Type;
  std::vector<uint8_t> Data;  // without the section header
  // EFI_SECTION_FREEFORM_SUBTYPE_GUID: the subtype; EFI_SECTION_GUID_DEFINED:
  // the section definition GUID.
  EFI_GUID SubTypeGuid{};
  // EFI_SECTION_COMPRESSION (uncompressed) or GUID-defined: nested sections.
  std::vector<FvSection> Children;
  // Data is the whole body after the common header, encoded elsewhere (a
  // compressed section, a malformed one); SubTypeGuid and Children unused.
  bool BodyAsIs = false;
};

struct FvFile {
  EFI_GUID Name;
  EFI_FV_FILETYPE Type;
  std::vector<FvSection> Sections;
};

// The section stream of a file: 24-bit sizes (the extended header from 16
// MiB), every section 4-byte aligned; an EFI_SECTION_COMPRESSION section is
// written uncompressed (type 0), a GUID-defined one with no processing
// required.
std::vector<uint8_t> EncodeFvSections(const std::vector<FvSection> &Sections);

// The volume image holding Files in order; its length is a whole number of
// blocks.  Files of 16 MiB or more are not supported (empty result).
std::vector<uint8_t> BuildFirmwareVolumeImage(const std::vector<FvFile> &Files);

// Block size of the images BuildFirmwareVolumeImage writes.
constexpr uint32_t kFvImageBlockSize = 0x1000;

// The dependency expression that is always satisfied (push TRUE, end).
std::vector<uint8_t> DependencyTrue();

// A user-interface section's data: the name in UCS-2 with its terminator.
std::vector<uint8_t> UserInterfaceName(const char16_t *Name);

}  // namespace host
