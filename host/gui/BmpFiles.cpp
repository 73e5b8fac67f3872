#include "host/gui/BmpFiles.h"

namespace host {

std::vector<uint8_t> EncodeBmp(uint32_t Width, uint32_t Height, const uint32_t *Pixels, int Bits) {
  const uint32_t Bytes = Bits == 32 ? 4 : 3;
  const uint32_t Stride = (Width * Bytes + 3) & ~3u;
  const uint32_t Offset = 14 + 40;
  std::vector<uint8_t> Bmp(Offset + (size_t)Stride * Height, 0);
  auto Put32 = [&Bmp](size_t At, uint32_t Value) {
    for (int Byte = 0; Byte < 4; Byte++) Bmp[At + Byte] = (uint8_t)(Value >> (8 * Byte));
  };
  Bmp[0] = 'B';
  Bmp[1] = 'M';
  Put32(2, (uint32_t)Bmp.size());
  Put32(10, Offset);
  Put32(14, 40);
  Put32(18, Width);
  Put32(22, Height);
  Bmp[26] = 1;  // planes
  Bmp[28] = (uint8_t)(Bytes * 8);
  Put32(34, Stride * Height);
  for (uint32_t Y = 0; Y < Height; Y++) {
    uint8_t *Row = &Bmp[Offset + (size_t)(Height - 1 - Y) * Stride];
    for (uint32_t X = 0; X < Width; X++) {
      const uint32_t Colour = Pixels[(size_t)Y * Width + X];
      uint8_t *Pixel = Row + (size_t)X * Bytes;
      Pixel[0] = (uint8_t)Colour;
      Pixel[1] = (uint8_t)(Colour >> 8);
      Pixel[2] = (uint8_t)(Colour >> 16);
      if (Bytes == 4) Pixel[3] = 0xFF;
    }
  }
  return Bmp;
}

}  // namespace host
