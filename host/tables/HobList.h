// Builder of the hand-off block list that the configuration table carries
// under EFI_HOB_LIST_GUID: the hand-off information table first, then the
// blocks a board or test adds, then the end block.
#pragma once

#include <cstdint>
#include <vector>

#include "Uefi.h"

namespace host {

class Tables;

class HobList {
 public:
  explicit HobList(Tables &Owner);

  void SetBootMode(UINT32 BootMode);
  UINT32 BootMode() const { return BootMode_; }
  void AddGuidHob(const EFI_GUID &Name, const std::vector<uint8_t> &Data);
  void AddCapsule(EFI_PHYSICAL_ADDRESS Base, UINT64 Length);
  void AddFirmwareVolume(EFI_PHYSICAL_ADDRESS Base, UINT64 Length);
  // Any block, given whole (header included); for malformed-list tests.
  void AddRaw(const std::vector<uint8_t> &Hob);

  // Rebuilds the list and (re)publishes it in the configuration table.
  void Publish();
  // Removes the list from the configuration table.
  void Withdraw();
  const uint8_t *Data() const { return Bytes_.data(); }

 private:
  Tables &Owner_;
  UINT32 BootMode_ = BOOT_WITH_FULL_CONFIGURATION;
  std::vector<std::vector<uint8_t>> Blocks_;
  std::vector<uint8_t> Bytes_;
};

}  // namespace host
