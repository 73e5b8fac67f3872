// EFI_DECOMPRESS_PROTOCOL (the standard compression of firmware sections)
// and the GUID-defined section extraction protocols, each installed under
// the GUID of the sections it expands.
#pragma once

#include "uefi/UefiBaseType.h"

struct EFI_DECOMPRESS_PROTOCOL;
typedef EFI_STATUS(EFIAPI *EFI_DECOMPRESS_GET_INFO)(EFI_DECOMPRESS_PROTOCOL *This, VOID *Source, UINT32 SourceSize,
                                                   UINT32 *DestinationSize, UINT32 *ScratchSize);
typedef EFI_STATUS(EFIAPI *EFI_DECOMPRESS_DECOMPRESS)(EFI_DECOMPRESS_PROTOCOL *This, VOID *Source,
                                                     UINT32 SourceSize, VOID *Destination,
                                                     UINT32 DestinationSize, VOID *Scratch, UINT32 ScratchSize);
struct EFI_DECOMPRESS_PROTOCOL {
  EFI_DECOMPRESS_GET_INFO GetInfo;
  EFI_DECOMPRESS_DECOMPRESS Decompress;
};

inline constexpr EFI_GUID gEfiDecompressProtocolGuid = {
    0xD8117CFE, 0x94A6, 0x11D4, {0x9A, 0x3A, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};

// ExtractSection allocates *OutputBuffer from pool when it comes in NULL;
// the caller frees it.
struct EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL;
typedef EFI_STATUS(EFIAPI *EFI_EXTRACT_GUIDED_SECTION)(EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL *This,
                                                      const VOID *InputSection, VOID **OutputBuffer,
                                                      UINTN *OutputSize, UINT32 *AuthenticationStatus);
struct EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL {
  EFI_EXTRACT_GUIDED_SECTION ExtractSection;
};
