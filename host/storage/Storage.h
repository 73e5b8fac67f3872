// Storage devices of the simulated platform: file systems backed by a host
// directory (Simple File System with its files and directory listings, read
// only unless made writable; a USB stick is one with a USB device path and
// removable media), block devices
// over a byte buffer (Block I/O and Disk I/O), load-file devices handing out
// one buffer, and the block map of a firmware volume with its mapped bytes.
// Each device is published on a handle of its own with a device path while
// its object lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Uefi.h"

namespace host {

class Firmware;

struct DirectoryVolumeOptions {
  bool WithBlockIo = false;
  // Files may be created, written, truncated (SetInfo) and deleted; what is
  // written reaches the host file when the handle is flushed or closed.
  bool Writable = false;
  // The volume's device path (nodes and end node, host/devpath builds
  // them); empty: a vendor node of the host's own.
  std::vector<uint8_t> DevicePath;
  // The size EFI_FILE_SYSTEM_INFO reports, which no file can outgrow
  // (EFI_VOLUME_FULL); without FileSystemInfo that record cannot be read
  // (EFI_UNSUPPORTED).
  uint64_t VolumeSize = 64ULL << 20;
  bool FileSystemInfo = true;
  // The Block I/O media (WithBlockIo) can be removed, as a USB stick's.
  bool Removable = false;
};

// A file system over the files under Directory (read only by default).
class DirectoryVolume {
 public:
  DirectoryVolume(Firmware &Platform, const std::string &Directory, const std::u16string &Label,
                  bool WithBlockIo = false);
  // The file system of a device that exists already (a disk or partition):
  // only the Simple File System protocol goes on Device.
  DirectoryVolume(Firmware &Platform, const std::string &Directory, const std::u16string &Label, EFI_HANDLE Device);
  DirectoryVolume(Firmware &Platform, const std::string &Directory, const std::u16string &Label,
                  const DirectoryVolumeOptions &Options);
  ~DirectoryVolume();
  DirectoryVolume(const DirectoryVolume &) = delete;
  DirectoryVolume &operator=(const DirectoryVolume &) = delete;

  EFI_HANDLE Handle() const { return Handle_; }
  const std::string &Directory() const { return Directory_; }
  // Files opened (the root not counted) since the volume was made.
  unsigned FileOpens() const { return FileOpens_; }
  // Handles of files and directories open now (roots included).
  unsigned OpenHandles() const;

  struct Impl;

 private:
  friend struct Impl;
  friend struct DirectoryVolumeAccess;
  Firmware &Platform_;
  std::string Directory_;
  std::u16string Label_;
  EFI_HANDLE Handle_ = nullptr;
  unsigned FileOpens_ = 0;
  bool OnDevice_ = false;
  Impl *P_;
};

// A disk of Bytes in blocks of BlockSize (Block I/O and Disk I/O).
class BlockDevice {
 public:
  BlockDevice(Firmware &Platform, std::vector<uint8_t> Bytes, uint32_t BlockSize = 512);
  ~BlockDevice();
  BlockDevice(const BlockDevice &) = delete;
  BlockDevice &operator=(const BlockDevice &) = delete;

  EFI_HANDLE Handle() const { return Handle_; }
  // ReadDisk calls as (offset, size).
  const std::vector<std::pair<uint64_t, uint64_t>> &DiskReads() const { return Reads_; }

  struct Impl;

 private:
  friend struct Impl;
  friend struct BlockDeviceAccess;
  Firmware &Platform_;
  std::vector<uint8_t> Bytes_;
  EFI_HANDLE Handle_ = nullptr;
  std::vector<std::pair<uint64_t, uint64_t>> Reads_;
  Impl *P_;
};

// A load-file device whose one file is Bytes.
class LoadFileDevice {
 public:
  LoadFileDevice(Firmware &Platform, std::vector<uint8_t> Bytes);
  ~LoadFileDevice();
  LoadFileDevice(const LoadFileDevice &) = delete;
  LoadFileDevice &operator=(const LoadFileDevice &) = delete;

  EFI_HANDLE Handle() const { return Handle_; }
  unsigned Loads() const { return Loads_; }  // calls with a buffer

  struct Impl;

 private:
  friend struct Impl;
  friend struct LoadFileAccess;
  Firmware &Platform_;
  std::vector<uint8_t> Bytes_;
  EFI_HANDLE Handle_ = nullptr;
  unsigned Loads_ = 0;
  Impl *P_;
};

// The block protocol of a firmware volume's handle: the volume image Bytes
// mapped at its own address, in blocks of BlockSize.
class VolumeBlocks {
 public:
  VolumeBlocks(Firmware &Platform, EFI_HANDLE Volume, std::vector<uint8_t> Bytes, uint32_t BlockSize = 4096);
  ~VolumeBlocks();
  VolumeBlocks(const VolumeBlocks &) = delete;
  VolumeBlocks &operator=(const VolumeBlocks &) = delete;

  const std::vector<uint8_t> &Bytes() const { return Bytes_; }

  struct Impl;

 private:
  friend struct Impl;
  friend struct VolumeBlocksAccess;
  Firmware &Platform_;
  EFI_HANDLE Volume_;
  std::vector<uint8_t> Bytes_;
  Impl *P_;
};

}  // namespace host
