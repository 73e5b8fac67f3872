// A disk as its bus driver publishes it: Block I/O with its media (block
// size, block count, present or not), Disk I/O and the device path the
// caller gives (the bus it hangs on: SATA, USB, NVMe...); blocks read as
// zeros, and reads are counted.  A USB disk also carries USB I/O with its
// device descriptor and serial-number string on the same handle.  A disk of
// an IDE or AHCI controller can carry Disk Info, whose WhichIde tells its
// channel and device, and its IDENTIFY data.
//
// Partitions are child handles whose paths end in a hard-drive node, with
// the Block I/O of a logical partition and Disk I/O.  A file system (over a
// host directory) can go on the disk or on a partition.  Which drivers
// manage these handles is the test's to say (host/drivers): nothing here
// opens a protocol.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Uefi.h"

namespace host {

class Firmware;
class DirectoryVolume;

class Disk {
 public:
  struct UsbDevice {
    uint16_t Vendor = 0;
    uint16_t Product = 0;
    uint8_t Class = 0;
    uint8_t SubClass = 0;
    uint8_t Protocol = 0;
    std::u16string Serial;                   // empty: the device has none
    std::vector<uint16_t> Languages = {0x0409};  // empty: no string descriptors
  };
  struct Options {
    std::vector<uint8_t> DevicePath;  // end node included
    uint32_t BlockSize = 512;
    uint64_t BlockCount = 0x200000;  // 1 GiB of 512-byte blocks
    bool MediaPresent = true;
    bool Removable = false;
    bool Usb = false;
    UsbDevice UsbDescriptor;
    bool DiskInfo = false;
    uint32_t IdeChannel = 0;
    uint32_t IdeDevice = 0;
    bool WhichIdeFails = false;  // EFI_UNSUPPORTED, as a disk of another bus answers
    // Disk Info's IDENTIFY data (empty: EFI_UNSUPPORTED); a caller's buffer
    // smaller than it gets EFI_BUFFER_TOO_SMALL with the size.
    std::vector<uint8_t> Identify;
  };

  Disk(Firmware &Platform, Options Settings);
  ~Disk();
  Disk(const Disk &) = delete;
  Disk &operator=(const Disk &) = delete;

  EFI_HANDLE Handle() const;
  const std::vector<uint8_t> &Path() const;
  // Partition Number (signature type 1 MBR with 4 signature bytes, 2 GPT
  // with 16): its handle.
  EFI_HANDLE AddPartition(uint32_t Number, uint8_t SignatureType, const std::vector<uint8_t> &Signature);
  const std::vector<uint8_t> &PartitionPath(EFI_HANDLE Partition) const;
  // A file system on the disk itself or on one of its partitions.
  void AddFileSystem(EFI_HANDLE Volume, const std::string &Directory);
  void SetMediaPresent(bool Present);
  // ReadBlocks calls on the disk and its partitions.
  unsigned BlockReads() const;

  struct Impl;

 private:
  Firmware &Platform_;
  std::unique_ptr<Impl> P_;
};

}  // namespace host
