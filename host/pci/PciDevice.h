// A PCI function as its bus driver publishes it: a device path ending in
// its PCI node and EFI_PCI_IO_PROTOCOL, which answers its location and reads
// its configuration space from the board's register model (all ones while
// the model has no such function; the reads are counted, not logged as
// hardware accesses).  Devices below it (disks, USB) hang their paths on its
// path.
#pragma once

#include <cstdint>
#include <vector>

#include "Uefi.h"
#include "protocol/PciIo.h"

namespace host {

class Firmware;

class PciDevice {
 public:
  // The function at Bus/Device/Function, whose path is Path (end included).
  PciDevice(Firmware &Platform, std::vector<uint8_t> Path, uint8_t Bus, uint8_t Device, uint8_t Function);
  ~PciDevice();
  PciDevice(const PciDevice &) = delete;
  PciDevice &operator=(const PciDevice &) = delete;

  EFI_HANDLE Handle() const { return Handle_; }
  const std::vector<uint8_t> &Path() const { return Path_; }
  EFI_PCI_IO_PROTOCOL *Protocol() { return &Interface_.Protocol; }
  // Configuration reads through the protocol so far.
  unsigned ConfigReads() const { return ConfigReads_; }

  struct Interface {
    EFI_PCI_IO_PROTOCOL Protocol;  // first
    PciDevice *Owner;
  };

 private:
  friend struct PciDeviceAccess;
  Firmware &Platform_;
  std::vector<uint8_t> Path_;
  uint8_t Bus_;
  uint8_t Device_;
  uint8_t Function_;
  EFI_HANDLE Handle_ = nullptr;
  Interface Interface_{};
  unsigned ConfigReads_ = 0;
};

}  // namespace host
