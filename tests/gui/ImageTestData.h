// Small test images made at test time: PNG through the host's encoder, BMP
// by hand.
#pragma once

#include <cstdint>
#include <vector>

#include "host/gui/PngFiles.h"

namespace gui_tests {

// A PNG of Width x Height straight-alpha 0xAARRGGBB pixels.
inline std::vector<uint8_t> MakePng(int Width, int Height, const std::vector<uint32_t> &Pixels) {
  return host::EncodePng(Width, Height, Pixels.data());
}

inline std::vector<uint8_t> SolidPng(int Width, int Height, uint32_t Color) {
  return MakePng(Width, Height, std::vector<uint32_t>((size_t)Width * Height, Color));
}

inline void Put32(std::vector<uint8_t> &Out, size_t At, uint32_t Value) {
  for (int Byte = 0; Byte < 4; Byte++) Out[At + Byte] = (uint8_t)(Value >> (8 * Byte));
}

// A BMP with the given header values; Rows are the stored rows (padding
// included), Palette the colour map entries (B, G, R, 0).
inline std::vector<uint8_t> MakeBmp(int32_t Width, int32_t Height, uint16_t Bits, const std::vector<uint32_t> &Palette,
                                    const std::vector<uint8_t> &Rows, uint32_t Compression = 0) {
  std::vector<uint8_t> Out(54 + Palette.size() * 4);
  Out[0] = 'B';
  Out[1] = 'M';
  Put32(Out, 10, (uint32_t)Out.size());
  Put32(Out, 14, 40);
  Put32(Out, 18, (uint32_t)Width);
  Put32(Out, 22, (uint32_t)Height);
  Out[26] = 1;
  Out[28] = (uint8_t)Bits;
  Put32(Out, 30, Compression);
  Put32(Out, 46, (uint32_t)Palette.size());
  for (size_t Index = 0; Index < Palette.size(); Index++) Put32(Out, 54 + Index * 4, Palette[Index]);
  Out.insert(Out.end(), Rows.begin(), Rows.end());
  Put32(Out, 2, (uint32_t)Out.size());
  return Out;
}

}  // namespace gui_tests
