// BMP bytes of a picture, for the host's boards, tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// An uncompressed bottom-up BMP with a 40-byte information header from
// Width x Height pixels of 0x00RRGGBB, at Bits (24 or 32) per pixel; the
// 32-bit form's fourth byte is 0xFF.
std::vector<uint8_t> EncodeBmp(uint32_t Width, uint32_t Height, const uint32_t *Pixels, int Bits = 24);

}  // namespace host
