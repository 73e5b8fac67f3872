// Handling of secrets (typed passwords, their encoded forms, drive
// passwords): buffers are wiped by writes the compiler may not drop, and
// compared in time that does not depend on where they differ.
#pragma once

#include "Uefi.h"

// Zeros Size bytes; the stores are volatile so that a wipe right before a
// free stays.
VOID WipeMemory(VOID *Buffer, UINTN Size);
// Wipes Size bytes of *Buffer, frees it and clears the holder.
VOID WipeAndFreePool(VOID **Buffer, UINTN Size);
template <typename T>
inline VOID WipeAndFreePool(T **Buffer, UINTN Size) {
  VOID *Holder = (VOID *)*Buffer;
  WipeAndFreePool(&Holder, Size);
  *Buffer = (T *)Holder;
}
// TRUE when the Size bytes of A and B are equal; every byte is looked at.
BOOLEAN SecretsEqual(const VOID *A, const VOID *B, UINTN Size);
