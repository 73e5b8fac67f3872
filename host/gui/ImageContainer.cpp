#include "host/gui/ImageContainer.h"

#include <cstddef>
#include <cstring>

namespace host {

namespace {

const char kMagic[8] = {'G', 'U', 'I', 'I', 'M', 'G', '0', '1'};
constexpr size_t kHeaderSize = 16;
constexpr size_t kEntrySize = 12;

void Put32(std::vector<uint8_t> &Out, size_t At, uint32_t Value) {
  for (int Byte = 0; Byte < 4; Byte++) Out[At + Byte] = (uint8_t)(Value >> (8 * Byte));
}

uint32_t Get32(const std::vector<uint8_t> &In, size_t At) {
  return (uint32_t)In[At] | ((uint32_t)In[At + 1] << 8) | ((uint32_t)In[At + 2] << 16) | ((uint32_t)In[At + 3] << 24);
}

}  // namespace

std::vector<uint8_t> PackImageContainer(const std::map<uint16_t, std::vector<uint8_t>> &Images) {
  std::vector<uint8_t> Out(kHeaderSize + kEntrySize * Images.size());
  std::memcpy(Out.data(), kMagic, sizeof(kMagic));
  Put32(Out, 8, (uint32_t)Images.size());
  size_t Entry = kHeaderSize;
  for (const auto &[Id, Bytes] : Images) {
    Out[Entry] = (uint8_t)Id;
    Out[Entry + 1] = (uint8_t)(Id >> 8);
    Put32(Out, Entry + 4, (uint32_t)Out.size());
    Put32(Out, Entry + 8, (uint32_t)Bytes.size());
    Out.insert(Out.end(), Bytes.begin(), Bytes.end());
    Entry += kEntrySize;
  }
  return Out;
}

bool ParseImageContainer(const std::vector<uint8_t> &Bytes, std::map<uint16_t, std::vector<uint8_t>> *Images) {
  if (Bytes.size() < kHeaderSize || std::memcmp(Bytes.data(), kMagic, sizeof(kMagic)) != 0) {
    return false;
  }
  uint64_t Count = Get32(Bytes, 8);
  if (Count > (Bytes.size() - kHeaderSize) / kEntrySize) {
    return false;
  }
  Images->clear();
  for (size_t Index = 0; Index < Count; Index++) {
    size_t Entry = kHeaderSize + Index * kEntrySize;
    uint16_t Id = (uint16_t)(Bytes[Entry] | (Bytes[Entry + 1] << 8));
    uint64_t Offset = Get32(Bytes, Entry + 4);
    uint64_t Size = Get32(Bytes, Entry + 8);
    if (Offset > Bytes.size() || Size > Bytes.size() - Offset) {
      return false;
    }
    (*Images)[Id].assign(Bytes.begin() + (std::ptrdiff_t)Offset, Bytes.begin() + (std::ptrdiff_t)(Offset + Size));
  }
  return true;
}

}  // namespace host
