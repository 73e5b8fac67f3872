// Memory basics.  The builtins become inline code or calls of the compiler
// runtime (efi/CompilerRuntime.cpp in the firmware build).
#include "engine/rtl/Rtl.h"

VOID CopyMem(VOID *Destination, const VOID *Source, UINTN Length) {
  if (Length != 0) {
    __builtin_memmove(Destination, Source, Length);
  }
}

VOID SetMem(VOID *Buffer, UINTN Length, UINT8 Value) {
  if (Length != 0) {
    __builtin_memset(Buffer, Value, Length);
  }
}

VOID ZeroMem(VOID *Buffer, UINTN Length) { SetMem(Buffer, Length, 0); }

// Compares Length bytes.  Returns 0 when equal, else the byte of A minus the
// byte of B (as unsigned bytes) at the first difference.
INTN DxeCompareMem(const VOID *A, const VOID *B, UINTN Length) {
  const UINT8 *X = (const UINT8 *)A;
  const UINT8 *Y = (const UINT8 *)B;
  for (UINTN Index = 0; Index < Length; Index++) {
    if (X[Index] != Y[Index]) {
      return (INTN)X[Index] - (INTN)Y[Index];
    }
  }
  return 0;
}
