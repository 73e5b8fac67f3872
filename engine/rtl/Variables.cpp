// Variable read with one retry at the size the variable reports.
#include "engine/rtl/Rtl.h"

// Reads Name/Guid into *Buffer, whose room is *BufferSize bytes (a NULL
// *Buffer counts as room 0).  On EFI_BUFFER_TOO_SMALL the old buffer is
// freed, one of the reported size allocated (not zero-filled) and the read
// repeated.  *Buffer and *BufferSize are always left consistent and the
// buffer belongs to the caller whatever the status.
//   EFI_INVALID_PARAMETER  BufferSize or Buffer is NULL, or no runtime table
//   EFI_OUT_OF_RESOURCES   the larger buffer could not be allocated (*Buffer
//                          is then NULL and *BufferSize 0)
//   otherwise              the status of the last GetVariable
EFI_STATUS DxeGetVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Attributes, UINTN *BufferSize,
                          VOID **Buffer) {
  if (BufferSize == NULL || Buffer == NULL || gRT == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (*Buffer == NULL) {
    *BufferSize = 0;
  }
  EFI_STATUS Status = gRT->GetVariable(Name, Guid, Attributes, BufferSize, *Buffer);
  if (Status != EFI_BUFFER_TOO_SMALL) {
    return Status;
  }
  DxeFreePool(*Buffer);
  *Buffer = DxeAllocatePool(*BufferSize);
  if (*Buffer == NULL) {
    *BufferSize = 0;
    return EFI_OUT_OF_RESOURCES;
  }
  return gRT->GetVariable(Name, Guid, Attributes, BufferSize, *Buffer);
}
