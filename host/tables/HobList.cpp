#include "host/tables/HobList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/tables/Tables.h"

namespace host {

namespace {

constexpr size_t kMaxHobLength = 0xFFF8;  // the largest multiple of 8 in a UINT16

size_t AlignHob(size_t Length) { return (Length + 7) & ~(size_t)7; }

// A block of Length bytes (rounded up to a multiple of 8), zeroed, with its
// generic header filled.
std::vector<uint8_t> NewHob(UINT16 Type, size_t Length) {
  std::vector<uint8_t> Hob(AlignHob(Length), 0);
  EFI_HOB_GENERIC_HEADER Header = {Type, (UINT16)Hob.size(), 0};
  std::memcpy(Hob.data(), &Header, sizeof(Header));
  return Hob;
}

// Capsule and firmware-volume blocks share one layout: base and length.
std::vector<uint8_t> RangeHob(UINT16 Type, EFI_PHYSICAL_ADDRESS Base, UINT64 Length) {
  std::vector<uint8_t> Hob = NewHob(Type, sizeof(EFI_HOB_UEFI_CAPSULE));
  EFI_HOB_UEFI_CAPSULE Range = {{Type, (UINT16)Hob.size(), 0}, Base, Length};
  std::memcpy(Hob.data(), &Range, sizeof(Range));
  return Hob;
}

}  // namespace

HobList::HobList(Tables &Owner) : Owner_(Owner) {}

// Sets the boot mode of the hand-off information table; a published list
// gets it in place, so that its address stays the same.
void HobList::SetBootMode(UINT32 BootMode) {
  BootMode_ = BootMode;
  if (!Bytes_.empty()) {
    std::memcpy(Bytes_.data() + offsetof(EFI_HOB_HANDOFF_INFO_TABLE, BootMode), &BootMode_, sizeof(BootMode_));
  }
}

void HobList::AddGuidHob(const EFI_GUID &Name, const std::vector<uint8_t> &Data) {
  if (sizeof(EFI_HOB_GUID_TYPE) + Data.size() > kMaxHobLength) {
    std::fprintf(stderr, "host: a GUID hand-off block of %zu data bytes does not fit in a block\n", Data.size());
    std::abort();
  }
  std::vector<uint8_t> Hob = NewHob(EFI_HOB_TYPE_GUID_EXTENSION, sizeof(EFI_HOB_GUID_TYPE) + Data.size());
  std::memcpy(Hob.data() + offsetof(EFI_HOB_GUID_TYPE, Name), &Name, sizeof(Name));
  if (!Data.empty()) {
    std::memcpy(Hob.data() + sizeof(EFI_HOB_GUID_TYPE), Data.data(), Data.size());
  }
  Blocks_.push_back(std::move(Hob));
}

void HobList::AddCapsule(EFI_PHYSICAL_ADDRESS Base, UINT64 Length) {
  Blocks_.push_back(RangeHob(EFI_HOB_TYPE_UEFI_CAPSULE, Base, Length));
}

void HobList::AddFirmwareVolume(EFI_PHYSICAL_ADDRESS Base, UINT64 Length) {
  Blocks_.push_back(RangeHob(EFI_HOB_TYPE_FV, Base, Length));
}

void HobList::AddRaw(const std::vector<uint8_t> &Hob) { Blocks_.push_back(Hob); }

// Lays the list out in one buffer: the hand-off information table (version
// 9, the boot mode, the memory fields and the address of the end block), the
// added blocks in order, the end block; then installs it under the hand-off
// list GUID, replacing the list published before.
void HobList::Publish() {
  size_t Total = sizeof(EFI_HOB_HANDOFF_INFO_TABLE) + sizeof(EFI_HOB_GENERIC_HEADER);
  for (const std::vector<uint8_t> &Block : Blocks_) {
    Total += Block.size();
  }
  std::vector<uint8_t> Bytes(Total, 0);
  size_t EndOffset = Total - sizeof(EFI_HOB_GENERIC_HEADER);

  EFI_HOB_HANDOFF_INFO_TABLE Handoff{};
  Handoff.Header = {EFI_HOB_TYPE_HANDOFF, (UINT16)sizeof(Handoff), 0};
  Handoff.Version = 9;
  Handoff.BootMode = BootMode_;
  Handoff.EfiMemoryTop = kMemoryTop;
  Handoff.EfiMemoryBottom = kMemoryBottom;
  Handoff.EfiFreeMemoryTop = kFreeMemoryTop;
  Handoff.EfiFreeMemoryBottom = kFreeMemoryBottom;
  Handoff.EfiEndOfHobList = (EFI_PHYSICAL_ADDRESS)(uintptr_t)(Bytes.data() + EndOffset);
  std::memcpy(Bytes.data(), &Handoff, sizeof(Handoff));

  size_t Offset = sizeof(Handoff);
  for (const std::vector<uint8_t> &Block : Blocks_) {
    if (!Block.empty()) {
      std::memcpy(Bytes.data() + Offset, Block.data(), Block.size());
    }
    Offset += Block.size();
  }
  EFI_HOB_GENERIC_HEADER End = {EFI_HOB_TYPE_END_OF_HOB_LIST, (UINT16)sizeof(End), 0};
  std::memcpy(Bytes.data() + EndOffset, &End, sizeof(End));

  if (!Bytes_.empty()) {
    Retired_.push_back(std::move(Bytes_));
  }
  Bytes_ = std::move(Bytes);
  Owner_.InstallConfigurationTable(&gEfiHobListGuid, Bytes_.data());
  Published_ = true;
}

void HobList::Withdraw() {
  if (Published_) {
    Owner_.InstallConfigurationTable(&gEfiHobListGuid, nullptr);
    Published_ = false;
  }
}

}  // namespace host
