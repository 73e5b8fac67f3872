// Pool memory: the engine's boot-services-data helpers and the library heap
// over loader data that serves malloc and operator new.
#include "engine/rtl/Rtl.h"

namespace {

// Every heap block starts with this header so that RtlRealloc knows how many
// bytes the old block holds.  Sixteen bytes keep the caller's pointer at the
// alignment the pool gave the block.
struct RTL_HEAP_HEADER {
  UINT64 Size;
  UINT64 Signature;
};
static_assert(sizeof(RTL_HEAP_HEADER) == 16, "heap header keeps 16-byte alignment");

constexpr UINT64 kRtlHeapSignature = SIGNATURE_64('R', 't', 'l', 'H', 'e', 'a', 'p', '1');

// AllocatePool of MemoryType; NULL when the tables are not bound or the
// pool refuses.
VOID *AllocateOfType(EFI_MEMORY_TYPE MemoryType, UINTN Size) {
  if (gBS == NULL) {
    return NULL;
  }
  VOID *Buffer = NULL;
  if (EFI_ERROR(gBS->AllocatePool(MemoryType, Size, &Buffer))) {
    return NULL;
  }
  return Buffer;
}

// The header of a heap block, or NULL when Buffer carries no live heap
// signature (a pointer from elsewhere, or a block already freed).
RTL_HEAP_HEADER *HeaderOf(VOID *Buffer) {
  RTL_HEAP_HEADER *Header = (RTL_HEAP_HEADER *)Buffer - 1;
  return Header->Signature == kRtlHeapSignature ? Header : NULL;
}

}  // namespace

// AllocatePool of boot-services data.  Returns the block or NULL.
VOID *DxeAllocatePool(UINTN Size) { return AllocateOfType(EfiBootServicesData, Size); }

// AllocatePool of boot-services data, zero-filled.  Returns the block or NULL.
VOID *DxeAllocateZeroPool(UINTN Size) {
  VOID *Buffer = DxeAllocatePool(Size);
  if (Buffer != NULL) {
    ZeroMem(Buffer, Size);
  }
  return Buffer;
}

VOID DxeFreePool(VOID *Buffer) {
  if (Buffer != NULL && gBS != NULL) {
    gBS->FreePool(Buffer);
  }
}

// A heap block of Size bytes (uncleared) behind a header.  A size of 0 gives
// a distinct block that RtlFree accepts; a size whose header would overflow
// gives NULL.
VOID *RtlMalloc(UINTN Size) {
  if (Size > ~(UINTN)0 - sizeof(RTL_HEAP_HEADER)) {
    return NULL;
  }
  RTL_HEAP_HEADER *Header = (RTL_HEAP_HEADER *)AllocateOfType(EfiLoaderData, Size + sizeof(RTL_HEAP_HEADER));
  if (Header == NULL) {
    return NULL;
  }
  Header->Size = Size;
  Header->Signature = kRtlHeapSignature;
  return Header + 1;
}

VOID *RtlZeroAlloc(UINTN Size) {
  VOID *Buffer = RtlMalloc(Size);
  if (Buffer != NULL) {
    ZeroMem(Buffer, Size);
  }
  return Buffer;
}

// Count elements of Size bytes, zero-filled; NULL when the product overflows.
VOID *RtlCalloc(UINTN Count, UINTN Size) {
  if (Size != 0 && Count > ~(UINTN)0 / Size) {
    return NULL;
  }
  return RtlZeroAlloc(Count * Size);
}

// Resizes a heap block: the first min(old, new) bytes are kept, the rest of a
// larger block is uncleared.  A NULL Buffer allocates; a Size of 0 frees and
// returns NULL.  When the new block cannot be had, or Buffer is no heap
// block, NULL is returned and the old block is left as it was.
VOID *RtlRealloc(VOID *Buffer, UINTN Size) {
  if (Buffer == NULL) {
    return RtlMalloc(Size);
  }
  if (Size == 0) {
    RtlFree(Buffer);
    return NULL;
  }
  RTL_HEAP_HEADER *Header = HeaderOf(Buffer);
  if (Header == NULL) {
    return NULL;
  }
  UINTN OldSize = Header->Size;
  VOID *NewBuffer = RtlMalloc(Size);
  if (NewBuffer == NULL) {
    return NULL;
  }
  CopyMem(NewBuffer, Buffer, OldSize < Size ? OldSize : Size);
  RtlFree(Buffer);
  return NewBuffer;
}

// Returns a heap block to the pool; NULL and pointers without the heap
// signature are ignored.  The signature is cleared first so that a stale
// pointer into reused memory is not taken for a live block.
VOID RtlFree(VOID *Buffer) {
  if (Buffer == NULL) {
    return;
  }
  RTL_HEAP_HEADER *Header = HeaderOf(Buffer);
  if (Header == NULL) {
    return;
  }
  Header->Signature = 0;
  DxeFreePool(Header);
}
