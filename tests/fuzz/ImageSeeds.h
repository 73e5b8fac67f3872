// Seed pictures for the image targets, made with our own writers (BMP, PNG)
// and the system's libjpeg: small files of every kind the decoders take.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzPlatform.h"
#include "host/gui/BmpFiles.h"
#include "host/gui/PngFiles.h"
#include "image/JpegTestData.h"

namespace fuzz {

inline Seeds ImageSeeds(bool Png) {
  std::vector<uint32_t> Pixels(24 * 16);
  for (size_t Index = 0; Index < Pixels.size(); Index++) {
    Pixels[Index] = 0xFF000000u | (uint32_t)(Index * 0x010305);
  }
  std::vector<uint8_t> Rgb = image_tests::TestPicture(24, 16);
  image_tests::JpegOptions Plain, Full, Wide, Tall, Restarts, Grey;
  Full.Luma = 0x11;
  Wide.Luma = 0x21;
  Tall.Luma = 0x12;
  Restarts.RestartRows = 1;
  Grey.Grey = true;
  Seeds All = {
      {"bmp-24", host::EncodeBmp(24, 16, Pixels.data(), 24)},
      {"bmp-32", host::EncodeBmp(24, 16, Pixels.data(), 32)},
      {"jpeg-420", image_tests::EncodeJpeg(24, 16, Rgb, Plain)},
      {"jpeg-444", image_tests::EncodeJpeg(24, 16, Rgb, Full)},
      {"jpeg-422", image_tests::EncodeJpeg(24, 16, Rgb, Wide)},
      {"jpeg-440", image_tests::EncodeJpeg(24, 16, Rgb, Tall)},
      {"jpeg-restarts", image_tests::EncodeJpeg(24, 16, Rgb, Restarts)},
      {"jpeg-grey", image_tests::EncodeJpeg(24, 16, Rgb, Grey)},
  };
  if (Png) {
    All["png"] = host::EncodePng(24, 16, Pixels.data());
  }
  return All;
}

}  // namespace fuzz
