#include "engine/core/Entry.h"

#include "engine/rtl/Rtl.h"

/**
  The image entry: the static initializers (the host loader has run them
  already), the library constructors, then the driver entry; a failed
  driver entry runs the destructors before the firmware unloads the image.
**/
extern "C" EFI_STATUS EFIAPI _ModuleEntryPoint(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  RunStaticConstructors();
  ProcessLibraryConstructorList(ImageHandle, SystemTable);
  EFI_STATUS Status = SetupEngineEntry(ImageHandle, SystemTable);
  if (EFI_ERROR(Status)) {
    ProcessLibraryDestructorList(ImageHandle, SystemTable);
  }
  return Status;
}
