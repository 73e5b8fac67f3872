#include "frontend/setup/CapsuleHandoff.h"

#include "engine/rtl/Rtl.h"
#include "guid/FirmwareImage.h"

VOID FindCapsuleImageInHobs(VOID **Image, UINT64 *Size) {
  if (Image == NULL || Size == NULL) {
    return;
  }
  VOID *Hob = GetSystemConfigurationTable(&gEfiHobListGuid);
  if (Hob == NULL) {
    return;
  }
  // The walk starts behind the list's first block, the hand-off table.
  while (!EFI_ERROR(DxeFindNextHob(EFI_HOB_TYPE_UEFI_CAPSULE, &Hob))) {
    const EFI_HOB_UEFI_CAPSULE *Capsule = (const EFI_HOB_UEFI_CAPSULE *)Hob;
    if (Capsule->Header.HobLength < sizeof(EFI_HOB_UEFI_CAPSULE) || Capsule->BaseAddress == 0) {
      continue;
    }
    const UINT8 *Data = (const UINT8 *)(UINTN)Capsule->BaseAddress;
    UINT64 Length = Capsule->Length;
    if (Length >= UPDATE_CAPSULE_HEADER_SIZE_OFFSET + sizeof(UINT32) &&
        CompareGuid((const EFI_GUID *)Data, &gUpdateCapsuleGuid)) {
      UINT32 HeaderSize;
      CopyMem(&HeaderSize, Data + UPDATE_CAPSULE_HEADER_SIZE_OFFSET, sizeof(HeaderSize));
      if (HeaderSize > Length) {
        continue;
      }
      Data += HeaderSize;
      Length -= HeaderSize;
    }
    if (Length < offsetof(FIRMWARE_CAPSULE_HEADER, HeaderSize)) {
      continue;  // too short to hold the image's size
    }
    UINT32 ImageSize;
    CopyMem(&ImageSize, Data + offsetof(FIRMWARE_CAPSULE_HEADER, ImageSize), sizeof(ImageSize));
    if (ImageSize <= Length && CompareGuid((const EFI_GUID *)Data, &gFirmwareCapsuleHeaderGuid)) {
      *Image = (VOID *)Data;
      *Size = Length;
      return;
    }
  }
}
