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
  // Data larger than a block can hold (64 KiB less the header) is a fault of
  // the caller and aborts.
  void AddGuidHob(const EFI_GUID &Name, const std::vector<uint8_t> &Data);
  void AddCapsule(EFI_PHYSICAL_ADDRESS Base, UINT64 Length);
  void AddFirmwareVolume(EFI_PHYSICAL_ADDRESS Base, UINT64 Length);
  // Any block, given whole (header included); for malformed-list tests.
  void AddRaw(const std::vector<uint8_t> &Hob);

  // Forgets the added blocks (the next Publish has the hand-off table only).
  void ClearBlocks() { Blocks_.clear(); }

  // Rebuilds the list and (re)publishes it in the configuration table.  A
  // list published before stays readable until the platform ends, since a
  // driver may still hold its address.
  void Publish();
  // Removes the list from the configuration table.
  void Withdraw();
  bool Published() const { return Published_; }
  const uint8_t *Data() const { return Bytes_.data(); }
  size_t Size() const { return Bytes_.size(); }

  // Memory fields of the hand-off information table.
  static constexpr EFI_PHYSICAL_ADDRESS kMemoryBottom = 0x00100000ULL;
  static constexpr EFI_PHYSICAL_ADDRESS kMemoryTop = 0x80000000ULL;
  static constexpr EFI_PHYSICAL_ADDRESS kFreeMemoryBottom = 0x00800000ULL;
  static constexpr EFI_PHYSICAL_ADDRESS kFreeMemoryTop = 0x7F000000ULL;

 private:
  Tables &Owner_;
  UINT32 BootMode_ = BOOT_WITH_FULL_CONFIGURATION;
  std::vector<std::vector<uint8_t>> Blocks_;
  std::vector<uint8_t> Bytes_;
  std::vector<std::vector<uint8_t>> Retired_;
  bool Published_ = false;
};

}  // namespace host
