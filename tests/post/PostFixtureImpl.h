// Template bodies of PostFixture.h.
#pragma once

#include "host/gui/BmpFiles.h"

namespace post_tests {

template <typename F>
std::vector<uint8_t> PatternBmp(uint32_t Width, uint32_t Height, F Colour) {
  std::vector<uint32_t> Pixels((size_t)Width * Height);
  for (uint32_t Y = 0; Y < Height; Y++) {
    for (uint32_t X = 0; X < Width; X++) {
      Pixels[(size_t)Y * Width + X] = Colour(X, Y);
    }
  }
  return host::EncodeBmp(Width, Height, Pixels.data());
}

}  // namespace post_tests
