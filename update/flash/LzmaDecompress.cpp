#include "update/flash/LzmaDecompress.h"

#include <lzma/LzmaDec.h>

namespace {

// Hands out the scratch buffer front to back; the decoder's one call frees
// only at its end, so a free gives nothing back.
struct SCRATCH_ALLOCATOR {
  ISzAlloc Base;  // first: the decoder passes this record back as p
  UINT8 *Next;
  UINTN Left;
};

void *ScratchAlloc(void *Allocator, size_t Size) {
  SCRATCH_ALLOCATOR *Scratch = (SCRATCH_ALLOCATOR *)Allocator;
  UINTN Padding = (UINTN)(-(UINTN)Scratch->Next) & 15;
  if (Size > Scratch->Left || Padding > Scratch->Left - Size) {
    return NULL;
  }
  void *Block = Scratch->Next + Padding;
  Scratch->Next += Padding + Size;
  Scratch->Left -= Padding + Size;
  return Block;
}

void ScratchFree(void *, void *) {}

}  // namespace

EFI_STATUS LzmaDecompress(const VOID *Source, UINTN SourceSize, VOID *Destination, UINTN DestinationSize,
                          VOID *Scratch, UINTN ScratchSize) {
  if (Source == NULL || Destination == NULL || Scratch == NULL || SourceSize < LZMA_ALONE_HEADER_SIZE) {
    return EFI_INVALID_PARAMETER;
  }
  SCRATCH_ALLOCATOR Allocator = {{ScratchAlloc, ScratchFree}, (UINT8 *)Scratch, ScratchSize};
  const Byte *Data = (const Byte *)Source;
  SizeT Written = DestinationSize;
  SizeT Used = SourceSize - LZMA_ALONE_HEADER_SIZE;
  ELzmaStatus Status;
  SRes Result = LzmaDecode((Byte *)Destination, &Written, Data + LZMA_ALONE_HEADER_SIZE, &Used, Data,
                           LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &Status, &Allocator.Base);
  switch (Result) {
    case SZ_OK:
      return Written == DestinationSize ? EFI_SUCCESS : EFI_VOLUME_CORRUPTED;
    case SZ_ERROR_MEM:
      return EFI_OUT_OF_RESOURCES;
    case SZ_ERROR_UNSUPPORTED:
      return EFI_UNSUPPORTED;
    default:
      return EFI_VOLUME_CORRUPTED;
  }
}
