// The walk of firmware volumes, files and sections, with the expansion of
// compressed and GUID-defined sections.
#include "engine/rtl/Rtl.h"
#include "guid/FirmwareImage.h"
#include "protocol/Decompress.h"
#include "update/flash/FirmwareImage.h"
#include "update/flash/LzmaDecompress.h"

namespace {

constexpr UINTN kVolumeScanStep = 4096;
constexpr UINTN kVolumeHeaderMin = sizeof(EFI_FIRMWARE_VOLUME_HEADER);  // with one block-map entry
constexpr UINT32 kFileHeaderSize = sizeof(EFI_FFS_FILE_HEADER);
constexpr UINT32 kSectionHeaderSize = sizeof(EFI_COMMON_SECTION_HEADER);
constexpr UINT32 kCompressionHeaderSize = sizeof(EFI_COMPRESSION_SECTION);
constexpr UINT32 kGuidDefinedHeaderMin = kSectionHeaderSize + sizeof(EFI_GUID);
constexpr UINT8 kFileStateFree = 0xFF;
constexpr UINT32 kSectionAreaEnd = 0xFFFFFFFF;
constexpr UINT32 kSectionSizeUsePreviousGuid = 0xFFFFFF;
constexpr UINT8 kCompressionStored = 0;
constexpr UINT8 kCompressionStandard = 1;

// The image's fields are read byte by byte: nested volumes and sections
// need not be aligned in memory.
UINT16 Le16(const UINT8 *Bytes) { return (UINT16)(Bytes[0] | (Bytes[1] << 8)); }
UINT32 Le24(const UINT8 *Bytes) { return (UINT32)Bytes[0] | ((UINT32)Bytes[1] << 8) | ((UINT32)Bytes[2] << 16); }
UINT32 Le32(const UINT8 *Bytes) { return Le24(Bytes) | ((UINT32)Bytes[3] << 24); }
UINT64 Le64(const UINT8 *Bytes) { return (UINT64)Le32(Bytes) | ((UINT64)Le32(Bytes + 4) << 32); }

UINTN AlignUp(UINTN Value, UINTN To) { return (Value + To - 1) & ~(To - 1); }

// ---- The buffers expansion made --------------------------------------------------------

// A buffer holding expanded sections; the ones whose search found the
// wanted section stay listed until FirmwareSearchRelease.
struct EXPANDED_BUFFER {
  EXPANDED_BUFFER *Next;
  VOID *Data;
  UINTN Size;
};

EXPANDED_BUFFER *mExpanded = NULL;
UINTN mExpandedBytes = 0;

BOOLEAN ExpansionFits(UINT64 Size) { return Size <= FIRMWARE_SEARCH_MAX_EXPANDED - mExpandedBytes; }

// Lists Data (Size bytes of pool) as a buffer of the search; Data is freed
// when no record can be made.
EXPANDED_BUFFER *ExpandedAdopt(VOID *Data, UINTN Size) {
  EXPANDED_BUFFER *Buffer = (EXPANDED_BUFFER *)DxeAllocatePool(sizeof(EXPANDED_BUFFER));
  if (Buffer == NULL) {
    DxeFreePool(Data);
    return NULL;
  }
  Buffer->Next = mExpanded;
  Buffer->Data = Data;
  Buffer->Size = Size;
  mExpanded = Buffer;
  mExpandedBytes += Size;
  return Buffer;
}

EXPANDED_BUFFER *ExpandedAllocate(UINTN Size, BOOLEAN Zeroed) {
  VOID *Data = Zeroed ? DxeAllocateZeroPool(Size) : DxeAllocatePool(Size);
  return Data == NULL ? NULL : ExpandedAdopt(Data, Size);
}

VOID ExpandedFree(EXPANDED_BUFFER *Buffer) {
  for (EXPANDED_BUFFER **Link = &mExpanded; *Link != NULL; Link = &(*Link)->Next) {
    if (*Link == Buffer) {
      *Link = Buffer->Next;
      mExpandedBytes -= Buffer->Size;
      DxeFreePool(Buffer->Data);
      DxeFreePool(Buffer);
      return;
    }
  }
}

// ---- The walks -------------------------------------------------------------------------------

EFI_STATUS SearchSections(const UINT8 *Area, UINTN Size, EFI_SECTION_TYPE Type, UINT32 Depth,
                          const EFI_COMMON_SECTION_HEADER **Section, UINT32 *SectionSize);
EFI_STATUS ExpandSection(const UINT8 *Section, UINT32 SectionSize, EFI_SECTION_TYPE Type, UINT32 Depth,
                         const EFI_COMMON_SECTION_HEADER **Found, UINT32 *FoundSize);

// Searches an expanded buffer; the buffer stays only when it holds the
// result.
EFI_STATUS SearchExpanded(EXPANDED_BUFFER *Buffer, EFI_SECTION_TYPE Type, UINT32 Depth,
                          const EFI_COMMON_SECTION_HEADER **Found, UINT32 *FoundSize) {
  EFI_STATUS Status = SearchSections((const UINT8 *)Buffer->Data, Buffer->Size, Type, Depth, Found, FoundSize);
  if (EFI_ERROR(Status)) {
    ExpandedFree(Buffer);
  }
  return Status;
}

// The files of the volumes in Data: volumes are looked for at every 4 KiB
// step; a volume's files follow its header, 8-byte aligned from the
// volume's start, until its end or a file in the free state.
EFI_STATUS SearchVolumes(const UINT8 *Data, UINTN Size, const EFI_GUID *FileGuid, UINT32 Depth,
                         const EFI_FFS_FILE_HEADER **File) {
  if (Depth > FIRMWARE_SEARCH_MAX_DEPTH) {
    return EFI_NOT_FOUND;
  }
  UINTN Offset = 0;
  while (Offset < Size && Size - Offset >= kVolumeHeaderMin) {
    const UINT8 *Volume = Data + Offset;
    UINTN Left = Size - Offset;
    UINT64 VolumeLength = Le64(Volume + offsetof(EFI_FIRMWARE_VOLUME_HEADER, FvLength));
    UINT16 HeaderLength = Le16(Volume + offsetof(EFI_FIRMWARE_VOLUME_HEADER, HeaderLength));
    if (Le32(Volume + offsetof(EFI_FIRMWARE_VOLUME_HEADER, Signature)) != EFI_FVH_SIGNATURE ||
        HeaderLength < kVolumeHeaderMin || VolumeLength < HeaderLength || VolumeLength > Left) {
      // Not a volume, or one whose header does not fit the data.
      Offset += kVolumeScanStep;
      continue;
    }
    UINTN FileOffset = HeaderLength;
    while (FileOffset < VolumeLength && VolumeLength - FileOffset >= kFileHeaderSize) {
      const UINT8 *Header = Volume + FileOffset;
      UINT32 FileSize = Le24(Header + offsetof(EFI_FFS_FILE_HEADER, Size));
      if (Header[offsetof(EFI_FFS_FILE_HEADER, State)] == kFileStateFree || FileSize < kFileHeaderSize ||
          FileSize > VolumeLength - FileOffset) {
        break;
      }
      if (CompareGuid((const EFI_GUID *)Header, FileGuid)) {
        *File = (const EFI_FFS_FILE_HEADER *)Header;
        return EFI_SUCCESS;
      }
      if (Header[offsetof(EFI_FFS_FILE_HEADER, Type)] == EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE) {
        const EFI_COMMON_SECTION_HEADER *Image;
        UINT32 ImageSize;
        if (!EFI_ERROR(SearchSections(Header + kFileHeaderSize, FileSize - kFileHeaderSize,
                                      EFI_SECTION_FIRMWARE_VOLUME_IMAGE, Depth + 1, &Image, &ImageSize)) &&
            !EFI_ERROR(SearchVolumes((const UINT8 *)Image + kSectionHeaderSize, ImageSize - kSectionHeaderSize,
                                     FileGuid, Depth + 1, File))) {
          return EFI_SUCCESS;
        }
      }
      FileOffset += AlignUp(FileSize, 8);
    }
    Offset += (UINTN)VolumeLength;
  }
  return EFI_NOT_FOUND;
}

// Extracts a GUID-defined section through the protocol named by Guid and
// searches what it gives.  EFI_ABORTED: no protocol or no extraction, the
// walk goes on; anything else is the result.
EFI_STATUS ExtractGuidedSection(const UINT8 *Section, EFI_GUID *Guid, EFI_SECTION_TYPE Type, UINT32 Depth,
                                const EFI_COMMON_SECTION_HEADER **Found, UINT32 *FoundSize) {
  EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL *Extraction = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(Guid, NULL, (VOID **)&Extraction)) || Extraction == NULL) {
    return EFI_ABORTED;
  }
  VOID *Output = NULL;
  UINTN OutputSize = 0;
  UINT32 Authentication = 0;
  if (EFI_ERROR(Extraction->ExtractSection(Extraction, Section, &Output, &OutputSize, &Authentication)) ||
      Output == NULL) {
    return EFI_ABORTED;
  }
  if (!ExpansionFits(OutputSize)) {
    DxeFreePool(Output);
    return EFI_UNSUPPORTED;
  }
  EXPANDED_BUFFER *Buffer = ExpandedAdopt(Output, OutputSize);
  if (Buffer == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  return SearchExpanded(Buffer, Type, Depth + 1, Found, FoundSize);
}

// The sections of an area, 4-byte aligned from its start.
EFI_STATUS SearchSections(const UINT8 *Area, UINTN Size, EFI_SECTION_TYPE Type, UINT32 Depth,
                          const EFI_COMMON_SECTION_HEADER **Section, UINT32 *SectionSize) {
  if (Depth > FIRMWARE_SEARCH_MAX_DEPTH) {
    return EFI_NOT_FOUND;
  }
  // The GUID of the last GUID-defined section, which one whose size field
  // reads 0xFFFFFF stands for.
  EFI_GUID PreviousGuid;
  BOOLEAN HavePreviousGuid = FALSE;
  UINTN Offset = 0;
  while (Offset < Size && Size - Offset >= kSectionHeaderSize) {
    const UINT8 *Header = Area + Offset;
    if (Le32(Header) == kSectionAreaEnd) {
      break;
    }
    UINT32 Length = Le24(Header);
    EFI_SECTION_TYPE HeaderType = Header[offsetof(EFI_COMMON_SECTION_HEADER, Type)];
    if (Length < kSectionHeaderSize || Length > Size - Offset) {
      break;  // a size that cannot advance or reaches past the area
    }
    if (HeaderType == Type) {
      *Section = (const EFI_COMMON_SECTION_HEADER *)Header;
      *SectionSize = Length;
      return EFI_SUCCESS;
    }
    if (HeaderType == EFI_SECTION_GUID_DEFINED && Length >= kGuidDefinedHeaderMin) {
      if (Length != kSectionSizeUsePreviousGuid) {
        CopyMem(&PreviousGuid, Header + offsetof(EFI_GUID_DEFINED_SECTION, SectionDefinitionGuid), sizeof(EFI_GUID));
        HavePreviousGuid = TRUE;
      }
      if (HavePreviousGuid) {
        EFI_GUID Guid = PreviousGuid;
        EFI_STATUS Status = ExtractGuidedSection(Header, &Guid, Type, Depth, Section, SectionSize);
        if (Status != EFI_ABORTED) {
          return Status;
        }
      }
    } else if (HeaderType == EFI_SECTION_COMPRESSION && Length >= kCompressionHeaderSize) {
      if (!EFI_ERROR(ExpandSection(Header, Length, Type, Depth, Section, SectionSize))) {
        return EFI_SUCCESS;
      }
    }
    Offset += AlignUp(Length, 4);
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS ExpandSection(const UINT8 *Section, UINT32 SectionSize, EFI_SECTION_TYPE Type, UINT32 Depth,
                         const EFI_COMMON_SECTION_HEADER **Found, UINT32 *FoundSize) {
  EFI_DECOMPRESS_PROTOCOL *Decompress = NULL;
  EFI_STATUS Status = gBS->LocateProtocol((EFI_GUID *)&gEfiDecompressProtocolGuid, NULL, (VOID **)&Decompress);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (SectionSize < kCompressionHeaderSize) {
    return EFI_INVALID_PARAMETER;
  }
  const UINT8 *Data = Section + kCompressionHeaderSize;
  UINT32 DataSize = SectionSize - kCompressionHeaderSize;
  UINT8 CompressionType = Section[offsetof(EFI_COMPRESSION_SECTION, CompressionType)];

  if (CompressionType == kCompressionStored) {
    return SearchSections(Data, DataSize, Type, Depth + 1, Found, FoundSize);
  }

  EXPANDED_BUFFER *Buffer;
  if (CompressionType == kCompressionStandard) {
    UINT32 DestinationSize = 0;
    UINT32 ScratchSize = 0;
    Status = Decompress->GetInfo(Decompress, (VOID *)Data, DataSize, &DestinationSize, &ScratchSize);
    if (EFI_ERROR(Status)) {
      return Status;
    }
    if (!ExpansionFits(DestinationSize)) {
      return EFI_UNSUPPORTED;
    }
    Buffer = ExpandedAllocate(DestinationSize, TRUE);
    VOID *Scratch = DxeAllocateZeroPool(ScratchSize);
    if (Buffer == NULL || Scratch == NULL) {
      DxeFreePool(Scratch);
      ExpandedFree(Buffer);
      return EFI_OUT_OF_RESOURCES;
    }
    Status = Decompress->Decompress(Decompress, (VOID *)Data, DataSize, Buffer->Data, DestinationSize, Scratch,
                                    ScratchSize);
    DxeFreePool(Scratch);
  } else {
    if (DataSize <= LZMA_ALONE_HEADER_SIZE) {
      return EFI_INVALID_PARAMETER;
    }
    UINT64 DestinationSize = Le64(Data + 5);
    if (DestinationSize > 0xFFFFFFFFULL || !ExpansionFits(DestinationSize)) {
      return EFI_UNSUPPORTED;
    }
    Buffer = ExpandedAllocate((UINTN)DestinationSize, FALSE);
    VOID *Scratch = DxeAllocatePool(FIRMWARE_SEARCH_LZMA_SCRATCH);
    if (Buffer == NULL || Scratch == NULL) {
      DxeFreePool(Scratch);
      ExpandedFree(Buffer);
      return EFI_OUT_OF_RESOURCES;
    }
    Status = LzmaDecompress(Data, DataSize, Buffer->Data, (UINTN)DestinationSize, Scratch,
                            FIRMWARE_SEARCH_LZMA_SCRATCH);
    DxeFreePool(Scratch);
  }
  if (EFI_ERROR(Status)) {
    ExpandedFree(Buffer);
    return Status;
  }
  return SearchExpanded(Buffer, Type, Depth + 1, Found, FoundSize);
}

}  // namespace

BOOLEAN HasFirmwareCapsuleHeader(const VOID *Image, UINTN Size) {
  const UINT8 *Bytes = (const UINT8 *)Image;
  return Image != NULL && Size > offsetof(FIRMWARE_CAPSULE_HEADER, HeaderSize) &&
         Le32(Bytes + offsetof(FIRMWARE_CAPSULE_HEADER, ImageSize)) == (UINT32)Size &&
         CompareGuid((const EFI_GUID *)Bytes, &gFirmwareCapsuleHeaderGuid);
}

EFI_STATUS FindFileInFirmwareVolumes(const VOID *Data, UINTN Size, const EFI_GUID *FileGuid,
                                     const EFI_FFS_FILE_HEADER **File) {
  if (Data == NULL || FileGuid == NULL || File == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  return SearchVolumes((const UINT8 *)Data, Size, FileGuid, 0, File);
}

EFI_STATUS FindSection(const VOID *Data, UINTN Size, const EFI_GUID *FileGuid, EFI_SECTION_TYPE Type,
                       const EFI_COMMON_SECTION_HEADER **Section, UINT32 *SectionSize) {
  if (Data == NULL || Section == NULL || SectionSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  const UINT8 *Area = (const UINT8 *)Data;
  if (FileGuid != NULL) {
    const EFI_FFS_FILE_HEADER *File;
    EFI_STATUS Status = SearchVolumes(Area, Size, FileGuid, 0, &File);
    if (EFI_ERROR(Status)) {
      return Status;
    }
    if (File->Type == EFI_FV_FILETYPE_RAW || File->Type == EFI_FV_FILETYPE_FFS_PAD) {
      return EFI_NOT_FOUND;
    }
    Area = (const UINT8 *)File + kFileHeaderSize;
    Size = FfsFileSize(File) - kFileHeaderSize;  // checked against its volume by the walk
  }
  return SearchSections(Area, Size, Type, 0, Section, SectionSize);
}

EFI_STATUS ExpandCompressedSection(const EFI_COMMON_SECTION_HEADER *Section, UINT32 SectionSize,
                                   EFI_SECTION_TYPE Type, const EFI_COMMON_SECTION_HEADER **Found,
                                   UINT32 *FoundSize) {
  if (Section == NULL || Found == NULL || FoundSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  return ExpandSection((const UINT8 *)Section, SectionSize, Type, 0, Found, FoundSize);
}

VOID FirmwareSearchRelease() {
  while (mExpanded != NULL) {
    ExpandedFree(mExpanded);
  }
}
