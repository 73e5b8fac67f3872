// Loading and starting the flash driver a new image carries.
#include "engine/rtl/Rtl.h"
#include "guid/FirmwareImage.h"
#include "protocol/ImageFlash.h"
#include "update/flash/FirmwareImage.h"

namespace {

// Removes every ImageFlashProtocol installed: each handle's own interface,
// so that two different instances both go.  Failures are ignored.
VOID RemoveImageFlashProtocols() {
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, (EFI_GUID *)&gImageFlashProtocolGuid, NULL, &Count, &Handles))) {
    return;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    VOID *Interface = NULL;
    if (!EFI_ERROR(gBS->HandleProtocol(Handles[Index], (EFI_GUID *)&gImageFlashProtocolGuid, &Interface))) {
      gBS->UninstallProtocolInterface(Handles[Index], (EFI_GUID *)&gImageFlashProtocolGuid, Interface);
    }
  }
  DxeFreePool(Handles);
}

}  // namespace

EFI_STATUS LoadImageFlashDriver(const VOID *Image, UINTN ImageSize) {
  if (Image == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  const UINT8 *Region = (const UINT8 *)Image;
  UINTN RegionSize = ImageSize;
  if (HasFirmwareCapsuleHeader(Image, ImageSize)) {
    UINT16 HeaderSize = ((const FIRMWARE_CAPSULE_HEADER *)Image)->HeaderSize;
    if (HeaderSize >= ImageSize) {
      return EFI_NOT_FOUND;
    }
    Region += HeaderSize;
    RegionSize -= HeaderSize;
  }

  const EFI_COMMON_SECTION_HEADER *Driver;
  UINT32 DriverSize;
  EFI_STATUS Status = FindSection(Region, RegionSize, &gFlashDriverFileGuid, EFI_SECTION_PE32, &Driver, &DriverSize);
  if (EFI_ERROR(Status)) {
    FirmwareSearchRelease();
    return Status;
  }

  RemoveImageFlashProtocols();

  // The platform's image verification decides inside LoadImage.  A refused
  // image may come back with a handle (EFI_SECURITY_VIOLATION): it is
  // unloaded, never started.  LoadImage copies the body, so the expanded
  // buffers can go at once.
  EFI_HANDLE DriverImage = NULL;
  Status = gBS->LoadImage(FALSE, gImageHandle, NULL, (VOID *)((const UINT8 *)Driver + sizeof(*Driver)),
                          DriverSize - sizeof(*Driver), &DriverImage);
  FirmwareSearchRelease();
  if (EFI_ERROR(Status)) {
    DebugPrint(DEBUG_ERROR, "LoadImageFlashDriver: LoadImage %r\n", Status);
    if (DriverImage != NULL) {
      gBS->UnloadImage(DriverImage);
    }
    return Status;
  }
  Status = gBS->StartImage(DriverImage, NULL, NULL);
  DebugPrint(DEBUG_INFO, "LoadImageFlashDriver: StartImage %r\n", Status);
  return Status;
}
