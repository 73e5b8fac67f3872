#include "host/board/DefaultsStoreBuilder.h"

#include <cstring>

#include "guid/BoardVariables.h"
#include "host/board/SampleForms.h"

namespace host {

namespace {

constexpr uint8_t kFlagValid = 0x80;
constexpr uint8_t kFlagExtended = 0x10;
constexpr uint8_t kFlagDataOnly = 0x08;
constexpr uint8_t kFlagGuidInline = 0x04;
constexpr uint8_t kFlagAsciiName = 0x02;
constexpr uint32_t kNextNone = 0xFFFFFF;
// Extended header: flags (bit 0 checksum), the byte that balances the sum,
// u16 size.
constexpr size_t kExtendedSize = 4;

}  // namespace

uint8_t NvarStoreBuilder::GuidIndex(const EFI_GUID &Guid) {
  for (size_t Index = 0; Index < Guids_.size(); Index++) {
    if (std::memcmp(&Guids_[Index], &Guid, sizeof(EFI_GUID)) == 0) {
      return (uint8_t)Index;
    }
  }
  Guids_.push_back(Guid);
  return (uint8_t)(Guids_.size() - 1);
}

size_t NvarStoreBuilder::Add(const std::u16string &Name, const EFI_GUID &Guid, const std::vector<uint8_t> &Data,
                             const NvarOptions &Options) {
  Record Item;
  Item.Name = Name;
  Item.Guid = Guid;
  Item.Data = Data;
  Item.Options = Options;
  if (!Options.InlineGuid) {
    Item.GuidIndex = GuidIndex(Guid);
  }
  Records_.push_back(Item);
  return Records_.size() - 1;
}

size_t NvarStoreBuilder::AddVersion(size_t Head, const std::vector<uint8_t> &Data, bool Checksum) {
  size_t Last = Head;
  while (Records_[Last].Next != SIZE_MAX) {
    Last = Records_[Last].Next;
  }
  Record Item;
  Item.Data = Data;
  Item.DataOnly = true;
  Item.Options.Checksum = Checksum;
  Records_.push_back(Item);
  Records_[Last].Next = Records_.size() - 1;
  return Records_.size() - 1;
}

std::vector<uint8_t> NvarStoreBuilder::Encode(const Record &Item, uint32_t Next) const {
  std::vector<uint8_t> Bytes = {'N', 'V', 'A', 'R', 0, 0, (uint8_t)Next, (uint8_t)(Next >> 8), (uint8_t)(Next >> 16), 0};
  uint8_t Flags = kFlagValid;
  if (Item.DataOnly) {
    Flags = kFlagValid | kFlagDataOnly;
  } else {
    if (Item.Options.InlineGuid) {
      Flags |= kFlagGuidInline;
      const uint8_t *Guid = (const uint8_t *)&Item.Guid;
      Bytes.insert(Bytes.end(), Guid, Guid + sizeof(EFI_GUID));
    } else {
      Bytes.push_back(Item.GuidIndex);
    }
    if (Item.Options.AsciiName) {
      Flags |= kFlagAsciiName;
      for (char16_t Char : Item.Name) {
        Bytes.push_back((uint8_t)Char);
      }
      Bytes.push_back(0);
    } else {
      for (char16_t Char : Item.Name) {
        Bytes.push_back((uint8_t)Char);
        Bytes.push_back((uint8_t)(Char >> 8));
      }
      Bytes.push_back(0);
      Bytes.push_back(0);
    }
  }
  Bytes.insert(Bytes.end(), Item.Data.begin(), Item.Data.end());
  if (Item.Options.Checksum) {
    Flags |= kFlagExtended;
    Bytes.push_back(0x01);
    Bytes.push_back(0);
    Bytes.push_back((uint8_t)kExtendedSize);
    Bytes.push_back(0);
  }
  Bytes[9] = Flags;
  uint16_t Size = (uint16_t)Bytes.size();
  Bytes[4] = (uint8_t)Size;
  Bytes[5] = (uint8_t)(Size >> 8);
  if (Item.Options.Checksum) {
    uint8_t Sum = (uint8_t)(Bytes[4] + Bytes[5] + Bytes[9]);
    for (size_t Index = 10; Index < Bytes.size(); Index++) {
      Sum = (uint8_t)(Sum + Bytes[Index]);
    }
    Bytes[Bytes.size() - kExtendedSize + 1] = (uint8_t)(0x100 - Sum);
  }
  return Bytes;
}

size_t NvarStoreBuilder::RecordOffset(size_t Number) const {
  size_t Offset = 0;
  for (size_t Index = 0; Index < Number; Index++) {
    Offset += Encode(Records_[Index], kNextNone).size();
  }
  return Offset;
}

std::vector<uint8_t> NvarStoreBuilder::Build(size_t Size) const {
  std::vector<size_t> Offsets;
  size_t Used = 0;
  for (const Record &Item : Records_) {
    Offsets.push_back(Used);
    Used += Encode(Item, kNextNone).size();
  }
  std::vector<uint8_t> Image;
  for (size_t Index = 0; Index < Records_.size(); Index++) {
    uint32_t Next = Records_[Index].Next == SIZE_MAX ? kNextNone : (uint32_t)(Offsets[Records_[Index].Next] - Offsets[Index]);
    std::vector<uint8_t> Bytes = Encode(Records_[Index], Next);
    Image.insert(Image.end(), Bytes.begin(), Bytes.end());
  }
  size_t Table = sizeof(EFI_GUID) * Guids_.size();
  size_t Total = Image.size() + Table;
  if (Size > Total) {
    Total = Size;
  }
  Image.resize(Total - Table, 0xFF);
  for (size_t Index = Guids_.size(); Index-- > 0;) {
    const uint8_t *Guid = (const uint8_t *)&Guids_[Index];
    Image.insert(Image.end(), Guid, Guid + sizeof(EFI_GUID));
  }
  return Image;
}

namespace {

// The main formset's "Setup" store: mode at 0, turbo at 1, fan level at 2.
std::vector<uint8_t> SampleSetupStore(uint8_t Mode, uint16_t FanLevel) {
  std::vector<uint8_t> Setup(SETUP_VARIABLE_SIZE, 0);
  Setup[0] = Mode;
  Setup[1] = 1;
  Setup[2] = (uint8_t)FanLevel;
  Setup[3] = (uint8_t)(FanLevel >> 8);
  return Setup;
}

std::vector<uint8_t> SampleDefaults(uint8_t Mode, uint16_t FanLevel) {
  std::vector<uint8_t> Setup = SampleSetupStore(Mode, FanLevel);
  NvarStoreBuilder Store;
  Store.Add(u"Setup", SampleForms::kSetupStoreGuid, Setup, NvarOptions{true, false, true});
  Store.Add(u"SampleEfi", SampleForms::kEfiStoreGuid, {7, 0, 0, 0});
  return Store.Build(1024);
}

}  // namespace

std::vector<uint8_t> SampleStdDefaults() { return SampleDefaults(1, 50); }
std::vector<uint8_t> SampleStdSetupStore() { return SampleSetupStore(1, 50); }
std::vector<uint8_t> SampleMfgDefaults() { return SampleDefaults(2, 60); }

}  // namespace host
