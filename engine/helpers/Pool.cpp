// Pool helpers: free-and-clear, wipe-and-free, zero-filling reallocation.
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"

/**
  Frees the buffer in *Buffer, when there is one, and clears the holder.

  @return the FreePool status; EFI_SUCCESS (0) when nothing was freed.
**/
EFI_STATUS FreePoolAndNull(VOID **Buffer) {
  if (Buffer == NULL || *Buffer == NULL) {
    return EFI_SUCCESS;
  }
  EFI_STATUS Status = gBS->FreePool(*Buffer);
  *Buffer = NULL;
  return Status;
}

/**
  Overwrites a text's characters with zeros, frees it and clears the holder
  (password texts must not linger in freed pool).
**/
VOID ZeroAndFreeString(CHAR16 **String) {
  if (String == NULL || *String == NULL) {
    return;
  }
  ZeroMem(*String, StrLen(*String) * sizeof(CHAR16));
  FreePoolAndNull(String);
}

/**
  Moves a buffer into a new zero-filled one of NewSize bytes.

  @param OldBuffer  the buffer (may be NULL); freed on success.
  @param OldSize    its size in bytes.
  @param NewSize    the new size; min(OldSize, NewSize) bytes are copied.
  @return the new buffer, or NULL when the allocation fails (the old buffer
          is then kept and still belongs to the caller).
**/
VOID *ReallocateZeroPool(VOID *OldBuffer, UINTN OldSize, UINTN NewSize) {
  VOID *NewBuffer = DxeAllocateZeroPool(NewSize);
  if (NewBuffer == NULL) {
    return NULL;
  }
  if (OldBuffer != NULL) {
    CopyMem(NewBuffer, OldBuffer, OldSize < NewSize ? OldSize : NewSize);
    DxeFreePool(OldBuffer);
  }
  return NewBuffer;
}
