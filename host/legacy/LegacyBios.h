// The compatibility module's Legacy BIOS protocol as far as the engine uses
// it: a BBS table of 69-byte entries whose devices have handles with device
// paths.  Boards and tests add devices; GetBbsInfo hands the table out.
#pragma once

#include <cstdint>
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
  std::vector<EFI_HANDLE> Handles_;
  std::vector<std::vector<uint8_t>> Paths_;
};

}  // namespace host
