// A shell application as a platform carries one: an application file of a
// firmware volume, or a file on a file-system volume, each holding the
// image's own PE32 body, and known to LoadImage by the path the firmware
// loads it from.  Its start does what a shell does: it publishes the shell
// protocol while it runs and takes the screen over (another graphics mode,
// cleared), then returns.  Each start is recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Uefi.h"

namespace host {

class Firmware;
class FirmwareVolume;

class ShellImage {
 public:
  explicit ShellImage(Firmware &Platform);
  ShellImage(const ShellImage &) = delete;
  ShellImage &operator=(const ShellImage &) = delete;

  // An application file named File in Volume.
  void PutInVolume(FirmwareVolume &Volume, const EFI_GUID &File);
  // The file Name (the file path the firmware asks for, "shell.efi") in
  // Directory, the folder of a file-system volume whose device path is
  // VolumePath.
  void PutOnFileSystem(const std::string &Directory, const std::vector<uint8_t> &VolumePath,
                       const std::u16string &Name);

  struct Run {
    std::vector<uint8_t> Path;  // the device path it was loaded from
    bool TookScreen;            // it set its mode and cleared the screen
  };
  std::vector<Run> Runs;
  // The graphics mode the shell sets while it runs.
  UINT32 ShellMode = 1;

 private:
  void Register(const std::vector<uint8_t> &Path);
  EFI_STATUS Main(const std::vector<uint8_t> &Path, EFI_SYSTEM_TABLE *SystemTable);

  Firmware &Platform_;
  std::vector<uint8_t> Body_;  // unique per image
};

}  // namespace host
