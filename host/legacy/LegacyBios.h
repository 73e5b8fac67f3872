// The compatibility module's Legacy BIOS protocol as far as the engine uses
// it: a BBS table of 69-byte entries whose devices have handles with device
// paths, the HDD information of the IDE channels (1045 bytes each, the
// master's IDENTIFY data at 21 and the slave's at 533), and option-ROM
// descriptions in the low megabyte of the board's memory, which the
// entries point at as real-mode segment and offset.  Boards and tests add
// devices; GetBbsInfo hands the tables out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Uefi.h"
#include "protocol/LegacyBios.h"

namespace host {

class Firmware;

class LegacyBios {
 public:
  explicit LegacyBios(Firmware &Platform);
  ~LegacyBios();
  LegacyBios(const LegacyBios &) = delete;
  LegacyBios &operator=(const LegacyBios &) = delete;

  // A BBS entry of DeviceType; with a device path the entry's vendor words
  // name a new handle that carries it.  Answers the entry's BBS index.
  uint16_t AddDevice(uint16_t DeviceType, const std::vector<uint8_t> &DevicePath);
  // An entry without a device (a hole in the table).
  uint16_t AddEmptyEntry();
  // An entry as given, its vendor words naming whatever they name (a
  // damaged table).
  uint16_t AddEntry(const BBS_TABLE &Entry);
  const std::vector<BBS_TABLE> &Table() const { return Table_; }
  BBS_TABLE &Entry(uint16_t Index) { return Table_[Index]; }
  // The option ROM's description of an entry, written to low memory.
  void SetDescription(uint16_t Index, const std::string &Text);
  // IDENTIFY word 76 (SATA capabilities) of the drive at BBS index 1 to 16.
  void SetIdentifyWord76(uint16_t BbsIndex, uint16_t Word);
  EFI_HANDLE DeviceHandle(uint16_t Index) const;

  // Device paths of the kinds the engine tells apart.
  static std::vector<uint8_t> UsbDevicePath(uint8_t Port);
  static std::vector<uint8_t> SataDevicePath(uint16_t Port);

  EFI_STATUS GetBbsInfoStatus = EFI_SUCCESS;
  // LegacyBoot answers this and records the BBS path it was given (empty
  // for none): no legacy operating system starts in the host.
  EFI_STATUS LegacyBootStatus = EFI_UNSUPPORTED;
  std::vector<std::vector<uint8_t>> BootRequests;
  EFI_STATUS GetBbsInfo(UINT16 *HddCount, HDD_INFO **HddInfo, UINT16 *BbsCount, BBS_TABLE **BbsTable);

  struct Interface {
    EFI_LEGACY_BIOS_PROTOCOL Protocol;
    LegacyBios *Owner;
  };

 private:
  Firmware &Platform_;
  EFI_HANDLE Handle_ = nullptr;
  Interface Interface_{};
  std::vector<BBS_TABLE> Table_;
  std::vector<uint8_t> HddInfo_;
  std::vector<EFI_HANDLE> Handles_;
  std::vector<std::vector<uint8_t>> Paths_;
};

}  // namespace host
