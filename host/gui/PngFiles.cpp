#include "host/gui/PngFiles.h"

#include <png.h>

#include <algorithm>
#include <fstream>

namespace host {

std::vector<uint8_t> EncodePng(int Width, int Height, const uint32_t *Pixels) {
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  Image.width = (png_uint_32)Width;
  Image.height = (png_uint_32)Height;
  Image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t Size = 0;
  png_image_write_to_memory(&Image, nullptr, &Size, 0, Pixels, Width * 4, nullptr);
  std::vector<uint8_t> Out(Size);
  if (Size == 0 || !png_image_write_to_memory(&Image, Out.data(), &Size, 0, Pixels, Width * 4, nullptr)) {
    return {};
  }
  Out.resize(Size);
  return Out;
}

std::vector<uint8_t> EncodePremultipliedPng(int Width, int Height, const uint32_t *Pixels) {
  std::vector<uint32_t> Straight((size_t)Width * Height);
  for (size_t Index = 0; Index < Straight.size(); Index++) {
    uint32_t P = Pixels[Index];
    uint32_t A = P >> 24;
    if (A != 0 && A != 255) {
      auto Channel = [A](uint32_t C) { return std::min(255u, (C * 255 + A / 2) / A); };
      P = (A << 24) | (Channel((P >> 16) & 0xFF) << 16) | (Channel((P >> 8) & 0xFF) << 8) | Channel(P & 0xFF);
    }
    Straight[Index] = P;
  }
  return EncodePng(Width, Height, Straight.data());
}

bool WriteHostFile(const std::string &Path, const std::vector<uint8_t> &Bytes) {
  std::ofstream Out(Path, std::ios::binary);
  Out.write((const char *)Bytes.data(), (std::streamsize)Bytes.size());
  return (bool)Out;
}

}  // namespace host
