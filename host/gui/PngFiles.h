// PNG bytes of a picture, for the host's tools and tests (the artwork
// generator, test images, the check picture).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Width x Height pixels of straight (not premultiplied) 0xAARRGGBB; empty
// when the encoder fails.
std::vector<uint8_t> EncodePng(int Width, int Height, const uint32_t *Pixels);
// The same from premultiplied pixels (the drawing layer's bitmaps).
std::vector<uint8_t> EncodePremultipliedPng(int Width, int Height, const uint32_t *Pixels);
bool WriteHostFile(const std::string &Path, const std::vector<uint8_t> &Bytes);

}  // namespace host
