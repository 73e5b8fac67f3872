// Template bodies of PostFixture.h.
#pragma once

namespace post_tests {

template <typename F>
std::vector<uint8_t> PatternBmp(uint32_t Width, uint32_t Height, F Colour) {
  uint32_t Stride = (Width * 3 + 3) & ~3u;
  std::vector<uint8_t> Bmp(54 + (size_t)Stride * Height, 0);
  auto Put32 = [&](size_t At, uint32_t Value) {
    for (int Byte = 0; Byte < 4; Byte++) Bmp[At + Byte] = (uint8_t)(Value >> (8 * Byte));
  };
  Bmp[0] = 'B';
  Bmp[1] = 'M';
  Put32(2, (uint32_t)Bmp.size());
  Put32(10, 54);
  Put32(14, 40);
  Put32(18, Width);
  Put32(22, Height);
  Bmp[26] = 1;
  Bmp[28] = 24;
  for (uint32_t Y = 0; Y < Height; Y++) {
    uint8_t *Row = &Bmp[54 + (size_t)(Height - 1 - Y) * Stride];
    for (uint32_t X = 0; X < Width; X++) {
      uint32_t C = Colour(X, Y);
      Row[X * 3] = (uint8_t)C;
      Row[X * 3 + 1] = (uint8_t)(C >> 8);
      Row[X * 3 + 2] = (uint8_t)(C >> 16);
    }
  }
  return Bmp;
}

}  // namespace post_tests
