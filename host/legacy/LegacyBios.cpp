/*
 * Answers the Legacy BIOS protocol's GetBbsInfo and LegacyBoot calls from tables that the host
 * fills in. The constructor installs the interface, and its entry points get back to the object
 * through the Owner pointer stored behind the protocol. Table_, Handles_ and Paths_ grow together,
 * one element per entry, so one index names the same device in all three.
 */
#include "host/legacy/LegacyBios.h"


#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/hw/Hardware.h"
#include "protocol/DevicePath.h"

namespace host {

namespace {

constexpr size_t kHddInfoSize = 1045;
constexpr size_t kMasterIdentify = 21;
constexpr size_t kSlaveIdentify = 533;
// IDENTIFY words are 16 bits wide, so word 76 starts at byte 76 * 2 = 152.
constexpr size_t kIdentifyWord76 = 152;
// Option-ROM descriptions: 64 bytes per entry from segment 0xC800.
constexpr uint16_t kDescriptionSegment = 0xC800;
constexpr uint16_t kDescriptionStride = 64;

EFI_STATUS EFIAPI LegacyGetBbsInfo(EFI_LEGACY_BIOS_PROTOCOL *This, UINT16 *HddCount, HDD_INFO **HddInfo,
                                   UINT16 *BbsCount, BBS_TABLE **BbsTable) {
  // The cast holds because Protocol is the first member of Interface.
  return ((LegacyBios::Interface *)This)->Owner->GetBbsInfo(HddCount, HddInfo, BbsCount, BbsTable);
}

EFI_STATUS EFIAPI LegacyBoot(EFI_LEGACY_BIOS_PROTOCOL *This, BBS_BBS_DEVICE_PATH *BootOption, UINT32, VOID *) {
  LegacyBios *Owner = ((LegacyBios::Interface *)This)->Owner;
  std::vector<uint8_t> Path;
  if (BootOption != nullptr) {
    const uint8_t *Bytes = (const uint8_t *)BootOption;
    // A node's length is little-endian in bytes 2 and 3, header included; just this first node is
    // recorded.
    Path.assign(Bytes, Bytes + (Bytes[2] | Bytes[3] << 8));
  }
  Owner->BootRequests.push_back(Path);
  return Owner->LegacyBootStatus;
}

// PCI root, PCI device, then Node and the end.
std::vector<uint8_t> PciPath(uint8_t Device, const std::vector<uint8_t> &Node) {
  std::vector<uint8_t> Path = {ACPI_DEVICE_PATH, ACPI_DP, 12, 0, 0xD0, 0x41, 0x03, 0x0A, 0, 0, 0, 0,
                               HARDWARE_DEVICE_PATH, HW_PCI_DP, 6, 0, 0, Device};
  Path.insert(Path.end(), Node.begin(), Node.end());
  Path.insert(Path.end(), {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0});
  return Path;
}

}  // namespace

LegacyBios::LegacyBios(Firmware &Platform) : Platform_(Platform) {
  Interface_.Protocol.LegacyBoot = LegacyBoot;
  Interface_.Protocol.GetBbsInfo = LegacyGetBbsInfo;
  Interface_.Owner = this;
  Platform_.protocols().Install(&Handle_, &gEfiLegacyBiosProtocolGuid, &Interface_);
}

LegacyBios::~LegacyBios() {
  // The platform may be gone or replaced by now, so its address is compared before anything is
  // called through the reference.
  if (!Firmware::Exists() || &Firmware::Current() != &Platform_) {
    return;
  }
  for (size_t Index = 0; Index < Handles_.size(); Index++) {
    if (Handles_[Index] != nullptr) {
      Platform_.protocols().Uninstall(Handles_[Index], &gEfiDevicePathProtocolGuid, Paths_[Index].data());
    }
  }
  Platform_.protocols().Uninstall(Handle_, &gEfiLegacyBiosProtocolGuid, &Interface_);
}

// A device path as a driver publishes it: whole nodes up to the end node.
// Bytes that do not make one (a test's or a fuzzer's) are cut after the
// last whole node and ended.
static std::vector<uint8_t> WellFormedPath(const std::vector<uint8_t> &Bytes) {
  // At never passes the end, because a step is taken only when the node fits, so the subtraction
  // cannot wrap. A length under 4 would not cover the node's own header, and 0 would loop forever.
  // A whole 6-byte node followed by 3 stray bytes gives 6 + 4 = 10 bytes.
  size_t At = 0;
  while (Bytes.size() - At >= 4) {
    size_t Length = Bytes[At + 2] | Bytes[At + 3] << 8;
    if (Length < 4 || Length > Bytes.size() - At) {
      break;
    }
    if (Bytes[At] == END_DEVICE_PATH_TYPE && Bytes[At + 1] == END_ENTIRE_DEVICE_PATH_SUBTYPE) {
      return std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + At + Length);
    }
    At += Length;
  }
  std::vector<uint8_t> Path(Bytes.begin(), Bytes.begin() + At);
  Path.insert(Path.end(), {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0});
  return Path;
}

uint16_t LegacyBios::AddDevice(uint16_t DeviceType, const std::vector<uint8_t> &DevicePath) {
  BBS_TABLE Entry{};
  Entry.BootPriority = BBS_UNPRIORITIZED_ENTRY;
  Entry.DeviceType = DeviceType;
  EFI_HANDLE Handle = nullptr;
  // The database is given a pointer into this buffer. Growth of Paths_ moves the inner vectors but
  // keeps their buffers, so earlier pointers stay good; a stored path must not be edited
  // afterwards.
  Paths_.push_back(DevicePath.empty() ? DevicePath : WellFormedPath(DevicePath));
  if (!DevicePath.empty()) {
    Platform_.protocols().Install(&Handle, &gEfiDevicePathProtocolGuid, Paths_.back().data());
    // The handle is split over two 32-bit words: 0x123456780 gives IBV1 0x23456780 and IBV2 1.
    UINT64 Value = (UINT64)(UINTN)Handle;
    Entry.IBV1 = (UINT32)Value;
    Entry.IBV2 = (UINT32)(Value >> 32);
  }
  Handles_.push_back(Handle);
  Table_.push_back(Entry);
  return (uint16_t)(Table_.size() - 1);
}

uint16_t LegacyBios::AddEmptyEntry() {
  BBS_TABLE Entry{};
  Entry.BootPriority = BBS_IGNORE_ENTRY;
  return AddEntry(Entry);
}

// The empty path and null handle keep the three lists in step, and the destructor skips null
// handles.
uint16_t LegacyBios::AddEntry(const BBS_TABLE &Entry) {
  Paths_.emplace_back();
  Handles_.push_back(nullptr);
  Table_.push_back(Entry);
  return (uint16_t)(Table_.size() - 1);
}

void LegacyBios::SetDescription(uint16_t Index, const std::string &Text) {
  // Index 2 gives offset 128 and address 0xC8000 + 0x80 = 0xC8080. The offset has 16 bits, so
  // indexes up to 1023 have a slot of their own; the entry must already exist.
  uint16_t Offset = (uint16_t)(Index * kDescriptionStride);
  uint64_t Address = (uint64_t)kDescriptionSegment * 16 + Offset;
  size_t Length = Text.size() < kDescriptionStride - 1 ? Text.size() : kDescriptionStride - 1;
  // The loop runs through At == Length to write the closing zero, so at most 63 characters are
  // kept.
  for (size_t At = 0; At <= Length; At++) {
    Platform_.hardware().MmioWriteValue(Address + At, 1, At < Length ? (uint8_t)Text[At] : 0);
  }
  Table_[Index].DescStringSegment = kDescriptionSegment;
  Table_[Index].DescStringOffset = Offset;
}

void LegacyBios::SetIdentifyWord76(uint16_t BbsIndex, uint16_t Word) {
  // Indexes 1 and 2 share channel 0, 3 and 4 channel 1; odd is the master. Index 4 writes at 1045
  // + 533 + 152 = 1730. Index 0 is outside the range.
  size_t Channel = (size_t)(BbsIndex - 1) / 2;
  if (HddInfo_.size() < (Channel + 1) * kHddInfoSize) {
    HddInfo_.resize((Channel + 1) * kHddInfoSize, 0);
  }
  size_t At = Channel * kHddInfoSize + ((BbsIndex & 1) != 0 ? kMasterIdentify : kSlaveIdentify) + kIdentifyWord76;
  HddInfo_[At] = (uint8_t)Word;
  HddInfo_[At + 1] = (uint8_t)(Word >> 8);
}

EFI_HANDLE LegacyBios::DeviceHandle(uint16_t Index) const { return Index < Handles_.size() ? Handles_[Index] : nullptr; }

std::vector<uint8_t> LegacyBios::UsbDevicePath(uint8_t Port) {
  return PciPath(0x14, {MESSAGING_DEVICE_PATH, MSG_USB_DP, 6, 0, Port, 0});
}

std::vector<uint8_t> LegacyBios::SataDevicePath(uint16_t Port) {
  return PciPath(0x17, {MESSAGING_DEVICE_PATH, MSG_SATA_DP, 10, 0, (uint8_t)Port, (uint8_t)(Port >> 8), 0xFF, 0xFF,
                        0, 0});
}

// On a failure status the outputs are left untouched. The pointers lead into the live vectors, so
// adding entries or channels later can invalidate them.
EFI_STATUS LegacyBios::GetBbsInfo(UINT16 *HddCount, HDD_INFO **HddInfo, UINT16 *BbsCount, BBS_TABLE **BbsTable) {
  if (GetBbsInfoStatus != EFI_SUCCESS) {
    return GetBbsInfoStatus;
  }
  *HddCount = (UINT16)(HddInfo_.size() / kHddInfoSize);
  *HddInfo = HddInfo_.empty() ? nullptr : (HDD_INFO *)HddInfo_.data();
  *BbsCount = (UINT16)Table_.size();
  *BbsTable = Table_.empty() ? nullptr : Table_.data();
  return EFI_SUCCESS;
}

}  // namespace host
