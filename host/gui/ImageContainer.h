// The container of the GUI's image resource file (a format of this
// project): the magic "GUIIMG01", a u32 entry count and a u32 reserved word,
// then one 12-byte entry per image {u16 id, u16 reserved, u32 offset, u32
// size} (offsets from the start of the container), then the image bytes.
// Little endian throughout.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace host {

std::vector<uint8_t> PackImageContainer(const std::map<uint16_t, std::vector<uint8_t>> &Images);
// The images of a container; false for a malformed one (bad magic, an entry
// or its bytes outside the container).
bool ParseImageContainer(const std::vector<uint8_t> &Bytes, std::map<uint16_t, std::vector<uint8_t>> *Images);

}  // namespace host
