// Variable reads into pool buffers.
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"

/**
  Reads a variable into a new pool buffer: a size query, then a zeroed buffer
  of size + 1 bytes (a text value stays terminated) and the read.

  @param Name        variable name.
  @param Guid        vendor GUID.
  @param Attributes  optional; passed to the read and receives the attributes.
  @param Size        optional; receives the variable's size (0 on failure).
  @return the buffer (the caller frees it), or NULL when the variable is
          absent, cannot be read or the pool is exhausted.
**/
VOID *GetVariableAlloc(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Attributes, UINTN *Size) {
  if (Size != NULL) {
    *Size = 0;
  }
  if (Name == NULL || Guid == NULL) {
    return NULL;
  }
  UINTN DataSize = 0;
  EFI_STATUS Status = gRT->GetVariable(Name, Guid, NULL, &DataSize, NULL);
  if (Status != EFI_BUFFER_TOO_SMALL || DataSize == (UINTN)-1) {
    return NULL;
  }
  VOID *Buffer = DxeAllocateZeroPool(DataSize + 1);
  if (Buffer == NULL) {
    return NULL;
  }
  Status = gRT->GetVariable(Name, Guid, Attributes, &DataSize, Buffer);
  if (EFI_ERROR(Status)) {
    DxeFreePool(Buffer);
    return NULL;
  }
  if (Size != NULL) {
    *Size = DataSize;
  }
  return Buffer;
}
