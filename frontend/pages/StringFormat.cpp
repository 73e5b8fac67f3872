/*
 * Prints into a temporary pool buffer, which is freed whether or not the string update succeeds.
 */
#include "frontend/pages/StringFormat.h"

#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"

EFI_STATUS EFIAPI SetHiiStringFormatted(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID StringId, const CHAR16 *Format, ...) {
  CHAR16 *Text = (CHAR16 *)DxeAllocateZeroPool(FORMATTED_STRING_CHARS * sizeof(CHAR16));
  if (Text == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  VA_LIST Args;
  VA_START(Args, Format);
  // The limit counts characters, not bytes: 1024 here for the 2048 bytes allocated above.
  DxeVSPrint(Text, FORMATTED_STRING_CHARS, Format, Args);
  VA_END(Args);
  EFI_STATUS Status = HiiSetStringAllLanguages(HiiHandle, StringId, Text);
  DxeFreePool(Text);
  return Status;
}
