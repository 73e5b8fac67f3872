#include "engine/core/Entry.h"

#include "engine/rtl/Rtl.h"

/**
  The image entry: the library constructors, then the driver entry; a failed
  driver entry runs the destructors before the firmware unloads the image.
**/
extern "C" EFI_STATUS EFIAPI _ModuleEntryPoint(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
#if SETUP_FIRMWARE_BUILD
  RunStaticConstructors();
#endif
  ProcessLibraryConstructorList(ImageHandle, SystemTable);
  EFI_STATUS Status = SetupEngineEntry(ImageHandle, SystemTable);
  if (EFI_ERROR(Status)) {
    ProcessLibraryDestructorList(ImageHandle, SystemTable);
  }
  return Status;
}
