// Firmware volumes with files and sections, each published with the
// Firmware Volume2 protocol and a device path on a handle of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Uefi.h"
#include "protocol/FirmwareVolume2.h"
#include "host/fv/FirmwareVolumeImage.h"
#include "uefi/DevicePath.h"
#include "uefi/PiFirmwareFile.h"

namespace host {

class Firmware;

class FirmwareVolume;

class FirmwareVolumes {
 public:
  explicit FirmwareVolumes(Firmware &Platform);
  ~FirmwareVolumes();

  // A new volume, published at once; the files may be added before or after.
  FirmwareVolume &Add(const EFI_GUID &Name);
  std::vector<FirmwareVolume *> All();

 private:
  Firmware &Platform_;
  std::vector<std::unique_ptr<FirmwareVolume>> Volumes_;
};

class FirmwareVolume {
 public:
  FirmwareVolume(Firmware &Platform, const EFI_GUID &Name);
  ~FirmwareVolume();

  void AddFile(const FvFile &File);
  bool RemoveFile(const EFI_GUID &Name);
  const FvFile *FindFile(const EFI_GUID &Name) const;

  EFI_HANDLE Handle() const { return Handle_; }
  const EFI_GUID &Name() const { return Name_; }
  EFI_FIRMWARE_VOLUME2_PROTOCOL *Protocol();
  // The volume's device path (a firmware-volume node, then the end node).
  EFI_DEVICE_PATH_PROTOCOL *DevicePath();
  std::vector<uint8_t> DevicePathBytes() const;
  // The volume whose protocol interface This is; NULL for any other pointer.
  static FirmwareVolume *FromProtocol(const EFI_FIRMWARE_VOLUME2_PROTOCOL *This);
  // The file's section stream as ReadFile returns it (EncodeFvSections).
  static std::vector<uint8_t> EncodeSections(const std::vector<FvSection> &Sections) {
    return EncodeFvSections(Sections);
  }

  // The protocol's services.
  EFI_STATUS ReadFile(const EFI_GUID *Name, void **Buffer, UINTN *Size, EFI_FV_FILETYPE *Type,
                      EFI_FV_FILE_ATTRIBUTES *Attributes, UINT32 *AuthStatus);
  EFI_STATUS ReadSection(const EFI_GUID *Name, EFI_SECTION_TYPE Type, UINTN Instance, void **Buffer,
                         UINTN *Size, UINT32 *AuthStatus);
  EFI_STATUS GetNextFile(void *Key, EFI_FV_FILETYPE *Type, EFI_GUID *Name, EFI_FV_FILE_ATTRIBUTES *Attributes,
                         UINTN *Size);

 private:
  struct Impl;
  Impl *P_;
  Firmware &Platform_;
  EFI_GUID Name_;
  EFI_HANDLE Handle_ = nullptr;
};

}  // namespace host
