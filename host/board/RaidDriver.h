// The board's RAID driver: a formset "RAID Configuration" with its buffer
// store "RstHiiConfig" on a handle of its own (a device path with the RAID
// driver's vendor node, EFI_HII_CONFIG_ACCESS_PROTOCOL), whose callbacks
// work the way the RAID setup wizard relies on (include/protocol/
// RaidDriverForm.h): a disk or volume question rewrites the package's disk
// or volume strings, the volume question also answers the disks of that
// volume in the store, the creation question opens a new volume's settings
// and the create question makes the volume from the level, strip and disk
// selection that the forms browser holds.  The store bytes it answers
// reach the browser's copy through BrowserCallback while a callback runs,
// and its own copy (what ExtractConfig serves) at the same time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Uefi.h"
#include "host/hii/ConfigAccessDriver.h"

namespace host {

class Firmware;

class RaidDriver {
 public:
  struct Disk {
    std::u16string Port;
    std::u16string Model;
    uint32_t SizeGb;
    std::u16string Interface;  // u"SATA", u"PCIe" or anything the wizard must not list
  };
  struct Volume {
    std::u16string Name;
    uint8_t Level;  // the store's level value: 1, 2, 4 or 8
    uint8_t Disks;  // disk mask
    uint8_t Strip;
  };
  static constexpr size_t kStoreSize = 0x80;

  // Publishes the formset with the given disks (at most six; one without a
  // port name is absent), no volume.
  RaidDriver(Firmware &Platform, std::vector<Disk> Disks);
  // Two SATA disks and one PCIe disk.
  static std::vector<Disk> SampleDisks();

  ConfigAccessDriver &Access() { return *Access_; }
  EFI_HII_HANDLE HiiHandle() const { return HiiHandle_; }
  const std::vector<uint8_t> &FormPackage() const { return FormPackage_; }
  const std::vector<size_t> &Offsets() const { return Offsets_; }
  // The driver's own copy of "RstHiiConfig".
  std::vector<uint8_t> &Store();
  const std::vector<Volume> &Volumes() const { return Volumes_; }
  // Replaces the disks (before a session reads the store); no volume.
  void SetDisks(std::vector<Disk> Disks);
  // Adds a volume as if made earlier (before a session reads the store):
  // the first free volume index, named "Volume<index + 1>" when unnamed.
  void AddVolume(const Volume &V);

  // Scripted: the create question makes no volume.
  bool RefuseCreate = false;
  // The creations it refused, and why (for the tests' messages).
  std::vector<std::string> Refusals;

 private:
  void OnCallback(const ConfigCallbackRecord &Call);
  void ShowDisk(size_t Index);
  void ShowVolume(size_t Index);
  void OpenCreation();
  void Create();
  uint8_t UsedDisks() const;
  uint8_t VolumeMask() const;
  // Sets store bytes in its own copy and, inside a callback, in the
  // browser's.
  void Answer(const std::vector<std::pair<uint8_t, uint8_t>> &Bytes);
  // The browser's copy of the store, or the driver's own without a browser.
  std::vector<uint8_t> BrowserStore();

  Firmware &Platform_;
  std::unique_ptr<ConfigAccessDriver> Access_;
  std::vector<Disk> Disks_;
  std::vector<Volume> Volumes_;  // by volume index; an empty name marks a free slot
  EFI_HII_HANDLE HiiHandle_ = nullptr;
  std::vector<uint8_t> FormPackage_;
  std::vector<size_t> Offsets_;
};

}  // namespace host
