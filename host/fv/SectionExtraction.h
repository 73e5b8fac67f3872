// The platform's services that expand encapsulated firmware sections:
// EFI_DECOMPRESS_PROTOCOL and GUID-defined section extraction, each on a
// handle of its own.
//
// The decompressor knows one form of the standard compression: its 8-byte
// size header (compressed size, then original size, 32 bits each) with the
// original bytes stored after it; test images are written in that form.
// Anything else, or a header that does not fit its data, is
// EFI_INVALID_PARAMETER, as the real decompressor answers a damaged stream.
//
// The extraction protocol serves sections that need no processing: it
// hands out the bytes after the section's DataOffset, in a pool buffer the
// caller frees.
#pragma once

#include <cstdint>
#include <vector>

#include "Uefi.h"

namespace host {

class Firmware;

EFI_HANDLE InstallDecompress(Firmware &Platform);
// Data in the one form the decompressor reads.
std::vector<uint8_t> StoredStandardCompression(const std::vector<uint8_t> &Data);

// An extraction protocol for the sections of definition GUID Guid.
EFI_HANDLE InstallSectionExtraction(Firmware &Platform, const EFI_GUID &Guid);

}  // namespace host
