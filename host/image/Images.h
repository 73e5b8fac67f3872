// Loaded images.  The driver under test is an image of this process: the host
// gives it an image handle whose loaded-image protocol leads to its own
// firmware file and whose package-list protocol carries its HII resources,
// runs its entry, and unloads it when the entry fails, as the platform's
// dispatcher does.  After an unload, nothing the platform keeps may still
// point into the image: DanglingReferences lists what does.
//
// Other images (boot options, drivers carried in files) are registered as
// loadables: LoadImage finds them by device path or by their bytes, and the
// platform's image verification accepts or refuses each.  StartImage runs
// an image's main; Exit from inside it returns to that StartImage.  An image
// stays loaded after StartImage returns until UnloadImage removes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Uefi.h"
#include "protocol/LoadedImage.h"

namespace host {

class Firmware;
class FirmwareVolume;

using ImageMain = std::function<EFI_STATUS(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable)>;

class Images {
 public:
  explicit Images(Firmware &Platform);
  ~Images();

  // The driver image: Entry is its entry point (an address inside the image,
  // which gives its address range); it was loaded from file File of Volume
  // (NULL: no device, no file path); PackageList is its resource section
  // (empty: no package-list protocol).
  EFI_HANDLE LoadDriver(EFI_IMAGE_ENTRY_POINT Entry, FirmwareVolume *Volume, const EFI_GUID &File,
                        const std::vector<uint8_t> &PackageList);
  // Runs the entry; a failing entry unloads the image.
  EFI_STATUS StartDriver(EFI_HANDLE Image);
  void Unload(EFI_HANDLE Image);
  bool IsUnloaded(EFI_HANDLE Image) const;
  bool Contains(EFI_HANDLE Image, const void *Address) const;
  // Protocol interfaces, event notifications and contexts, HII notifications
  // and configuration tables that point into the image; empty is clean.
  std::vector<std::string> DanglingReferences(EFI_HANDLE Image) const;
  // The loaded-image protocol of a loaded image, NULL for any other handle.
  EFI_LOADED_IMAGE_PROTOCOL *LoadedImage(EFI_HANDLE Image);

  // Loadable images for LoadImage: by device path (its bytes, end node
  // included) or by the image's exact bytes.  Accepted false makes the
  // image verification refuse it (LoadImage: EFI_SECURITY_VIOLATION).
  void RegisterLoadable(const std::vector<uint8_t> &DevicePath, ImageMain Main, bool Accepted = true);
  void RegisterLoadableBuffer(const std::vector<uint8_t> &Bytes, ImageMain Main, bool Accepted = true);
  // An image at DevicePath whose load the platform refuses outright:
  // LoadImage answers Status (EFI_ACCESS_DENIED, say) and no handle.
  void DenyLoadable(const std::vector<uint8_t> &DevicePath, EFI_STATUS Status);
  // The same for an image given by its bytes.
  void DenyLoadableBuffer(const std::vector<uint8_t> &Bytes, EFI_STATUS Status);
  // Boot images (loaded by path or buffer) still loaded now.
  size_t LoadedBootImages() const;
  // Images LoadImage was asked for, as device-path bytes (empty for buffers).
  const std::vector<std::vector<uint8_t>> &LoadRequests() const;

  // Boot services.
  EFI_STATUS LoadImage(BOOLEAN BootPolicy, EFI_HANDLE Parent, EFI_DEVICE_PATH_PROTOCOL *DevicePath,
                       void *SourceBuffer, UINTN SourceSize, EFI_HANDLE *ImageHandle);
  EFI_STATUS StartImage(EFI_HANDLE ImageHandle, UINTN *ExitDataSize, CHAR16 **ExitData);
  EFI_STATUS Exit(EFI_HANDLE ImageHandle, EFI_STATUS ExitStatus, UINTN ExitDataSize, CHAR16 *ExitData);
  EFI_STATUS UnloadImage(EFI_HANDLE ImageHandle);

 private:
  struct Record;
  void Publish(Record &Image);
  void Uninstall(Record &Image);

  struct Impl;
  Impl *P_;
  Firmware &Platform_;
};

}  // namespace host
