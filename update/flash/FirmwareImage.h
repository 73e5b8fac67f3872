// The firmware image check: a new image (a file from a storage device, a
// download or a capsule of a flash-update boot) is a buffer of PI firmware
// volumes, optionally behind a capsule header.  The search walks its
// volumes, firmware files and sections, expanding compressed and
// GUID-defined sections, to find the flash driver the image carries; that
// driver is then loaded and started once the platform's image verification
// accepts it, and installs ImageFlashProtocol.
//
// Every size read from the image is checked against the bytes that really
// remain before anything behind it is read: a volume must hold its header
// and lie inside the data, a file at least its 24-byte header, a section at
// least its 4-byte header (9 bytes for a compression section, 20 for a
// GUID-defined one), and every step of a walk moves forward.  Volumes
// nested in files and sections expanded inside sections are followed at
// most 8 levels deep, and the buffers that expansion holds at one time
// total at most 64 MiB (the largest image).
//
// A section found inside an expanded copy points into a buffer the search
// keeps: it stays valid until FirmwareSearchRelease, which frees every such
// buffer.  Expansions that held nothing wanted are freed at once.
//
// Results are UEFI status codes; EFI_NOT_FOUND means the object is not in
// the data.
#pragma once

#include "Uefi.h"
#include "uefi/PiFirmwareFile.h"

// Levels of nesting the search follows, and the bytes it expands at most.
#define FIRMWARE_SEARCH_MAX_DEPTH 8
#define FIRMWARE_SEARCH_MAX_EXPANDED (64u << 20)
// The LZMA decoder's scratch buffer.
#define FIRMWARE_SEARCH_LZMA_SCRATCH (64u << 10)

// Whether the image begins with a FirmwareCapsuleHeader: longer than 28
// bytes, the header's size field equal to the low 32 bits of Size and the
// header's GUID in front.
BOOLEAN HasFirmwareCapsuleHeader(const VOID *Image, UINTN Size);

// The firmware file named FileGuid in the volumes of Data, also inside
// firmware-volume images nested in files.  *File is written on success.
EFI_STATUS FindFileInFirmwareVolumes(const VOID *Data, UINTN Size, const EFI_GUID *FileGuid,
                                     const EFI_FFS_FILE_HEADER **File);

// The first section of Type: with FileGuid, among the sections of that
// firmware file in the volumes of Data (raw and pad files hold none);
// without, in Data taken as a section stream.  *Section and *SectionSize
// (its 24-bit size, the header included) are written on success.
EFI_STATUS FindSection(const VOID *Data, UINTN Size, const EFI_GUID *FileGuid, EFI_SECTION_TYPE Type,
                       const EFI_COMMON_SECTION_HEADER **Section, UINT32 *SectionSize);

// The first section of Type in the expanded contents of a compression
// section of SectionSize readable bytes: type 0 stored, type 1 through
// EFI_DECOMPRESS_PROTOCOL, any other LZMA.  Needs EFI_DECOMPRESS_PROTOCOL
// for every type (its status when absent); EFI_INVALID_PARAMETER for LZMA
// data of 13 bytes or less or a section shorter than its header;
// EFI_UNSUPPORTED for an expansion larger than 4 GiB or than the search's
// limit; a decompressor's error as it is.
EFI_STATUS ExpandCompressedSection(const EFI_COMMON_SECTION_HEADER *Section, UINT32 SectionSize,
                                   EFI_SECTION_TYPE Type, const EFI_COMMON_SECTION_HEADER **Found,
                                   UINT32 *FoundSize);

// Frees the expanded buffers the searches keep.
VOID FirmwareSearchRelease();

// Finds the flash driver in the image (behind its capsule header when it
// has one), removes every ImageFlashProtocol installed, then loads the
// driver from the PE32 section's body with the update tool's image as
// parent and starts it.  A driver whose load fails, its refusal by the
// platform's image verification included, is never started: the load's
// status is returned.  Otherwise StartImage's status; on success the new
// driver's ImageFlashProtocol is the only one installed.  The image is
// not kept.
EFI_STATUS LoadImageFlashDriver(const VOID *Image, UINTN ImageSize);
