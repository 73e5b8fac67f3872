// Wiping and comparing secrets.
#include "engine/password/Secrets.h"

#include "engine/rtl/Rtl.h"

VOID WipeMemory(VOID *Buffer, UINTN Size) {
  volatile UINT8 *Bytes = (volatile UINT8 *)Buffer;
  for (UINTN Index = 0; Bytes != NULL && Index < Size; Index++) {
    Bytes[Index] = 0;
  }
}

VOID WipeAndFreePool(VOID **Buffer, UINTN Size) {
  if (Buffer == NULL || *Buffer == NULL) {
    return;
  }
  WipeMemory(*Buffer, Size);
  DxeFreePool(*Buffer);
  *Buffer = NULL;
}

BOOLEAN SecretsEqual(const VOID *A, const VOID *B, UINTN Size) {
  const volatile UINT8 *Left = (const volatile UINT8 *)A;
  const volatile UINT8 *Right = (const volatile UINT8 *)B;
  UINT8 Difference = 0;
  for (UINTN Index = 0; Index < Size; Index++) {
    Difference |= (UINT8)(Left[Index] ^ Right[Index]);
  }
  return Difference == 0 ? TRUE : FALSE;
}
