// JPEG files made at test time with the system's libjpeg, which also serves
// as the reference decoder the core is compared with; and helpers that
// rewrite a file's segments to build the variants the parsers must accept
// or refuse; and a watch of the largest pool request a decode makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/bs/Pool.h"

// The firmware types define INT32 already; the library's header is told so.
#define XMD_H
#include <jpeglib.h>

namespace image_tests {

struct JpegOptions {
  int Quality = 90;
  // Luminance sampling, horizontal << 4 | vertical (chrominance 1 x 1):
  // 0x22 4:2:0, 0x11 4:4:4, 0x21 4:2:2, 0x12 4:4:0.
  int Luma = 0x22;
  int RestartRows = 0;     // restart interval in MCU rows (0: none)
  bool Grey = false;       // one component
  bool Progressive = false;
};

// A test picture: smooth gradients with a few sharp edges, RGB bytes.
inline std::vector<uint8_t> TestPicture(int Width, int Height) {
  std::vector<uint8_t> Rgb((size_t)Width * Height * 3);
  for (int Y = 0; Y < Height; Y++) {
    for (int X = 0; X < Width; X++) {
      uint8_t *P = &Rgb[((size_t)Y * Width + X) * 3];
      P[0] = (uint8_t)(X * 255 / (Width > 1 ? Width - 1 : 1));
      P[1] = (uint8_t)(Y * 255 / (Height > 1 ? Height - 1 : 1));
      P[2] = ((X / 8 + Y / 8) % 2) != 0 ? 200 : 40;
    }
  }
  return Rgb;
}

inline std::vector<uint8_t> EncodeJpeg(int Width, int Height, const std::vector<uint8_t> &Rgb,
                                       const JpegOptions &Options = {}) {
  jpeg_compress_struct Info;
  jpeg_error_mgr Error;
  Info.err = jpeg_std_error(&Error);
  jpeg_create_compress(&Info);
  unsigned char *Buffer = nullptr;
  unsigned long Size = 0;
  jpeg_mem_dest(&Info, &Buffer, &Size);
  Info.image_width = (JDIMENSION)Width;
  Info.image_height = (JDIMENSION)Height;
  Info.input_components = 3;
  Info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&Info);
  if (Options.Grey) {
    jpeg_set_colorspace(&Info, JCS_GRAYSCALE);
  }
  jpeg_set_quality(&Info, Options.Quality, TRUE);
  if (!Options.Grey) {
    Info.comp_info[0].h_samp_factor = Options.Luma >> 4;
    Info.comp_info[0].v_samp_factor = Options.Luma & 0x0F;
    Info.comp_info[1].h_samp_factor = Info.comp_info[1].v_samp_factor = 1;
    Info.comp_info[2].h_samp_factor = Info.comp_info[2].v_samp_factor = 1;
  }
  Info.restart_in_rows = Options.RestartRows;
  Info.optimize_coding = FALSE;
  if (Options.Progressive) {
    jpeg_simple_progression(&Info);
  }
  jpeg_start_compress(&Info, TRUE);
  while (Info.next_scanline < Info.image_height) {
    JSAMPROW Row = (JSAMPROW)&Rgb[(size_t)Info.next_scanline * Width * 3];
    jpeg_write_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_compress(&Info);
  std::vector<uint8_t> Out(Buffer, Buffer + Size);
  jpeg_destroy_compress(&Info);
  std::free(Buffer);
  return Out;
}

// The name of a luminance sampling of JpegOptions.
inline const char *SamplingName(int Luma) {
  switch (Luma) {
    case 0x22: return "4:2:0";
    case 0x11: return "4:4:4";
    case 0x21: return "4:2:2";
    case 0x12: return "4:4:0";
    default: return "other";
  }
}

// The reference decode: RGB bytes, chroma replicated (no smoothing), the
// accurate integer DCT.
inline std::vector<uint8_t> ReferenceDecode(const std::vector<uint8_t> &File, int *Width, int *Height) {
  jpeg_decompress_struct Info;
  jpeg_error_mgr Error;
  Info.err = jpeg_std_error(&Error);
  jpeg_create_decompress(&Info);
  jpeg_mem_src(&Info, File.data(), (unsigned long)File.size());
  jpeg_read_header(&Info, TRUE);
  Info.out_color_space = JCS_RGB;
  Info.do_fancy_upsampling = FALSE;
  Info.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&Info);
  *Width = (int)Info.output_width;
  *Height = (int)Info.output_height;
  std::vector<uint8_t> Rgb((size_t)*Width * *Height * 3);
  while (Info.output_scanline < Info.output_height) {
    JSAMPROW Row = &Rgb[(size_t)Info.output_scanline * *Width * 3];
    jpeg_read_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_decompress(&Info);
  jpeg_destroy_decompress(&Info);
  return Rgb;
}

// One marker segment of a file: its marker byte and its bytes (FF, marker,
// length and body); the SOS segment also holds the rest of the file.
struct JpegSegment {
  uint8_t Marker;
  std::vector<uint8_t> Bytes;
};

// Splits a file made by EncodeJpeg into SOI and its segments.
inline std::vector<JpegSegment> SplitJpeg(const std::vector<uint8_t> &File) {
  std::vector<JpegSegment> Segments;
  Segments.push_back({0xD8, {0xFF, 0xD8}});
  size_t Position = 2;
  while (Position + 4 <= File.size()) {
    uint8_t Marker = File[Position + 1];
    if (Marker == 0xDA) {
      Segments.push_back({Marker, std::vector<uint8_t>(File.begin() + (std::ptrdiff_t)Position, File.end())});
      break;
    }
    size_t Length = ((size_t)File[Position + 2] << 8) | File[Position + 3];
    Segments.push_back({Marker, std::vector<uint8_t>(File.begin() + (std::ptrdiff_t)Position,
                                                     File.begin() + (std::ptrdiff_t)(Position + 2 + Length))});
    Position += 2 + Length;
  }
  return Segments;
}

inline std::vector<uint8_t> JoinJpeg(const std::vector<JpegSegment> &Segments) {
  std::vector<uint8_t> File;
  for (const JpegSegment &Segment : Segments) {
    File.insert(File.end(), Segment.Bytes.begin(), Segment.Bytes.end());
  }
  return File;
}

// Every segment of one marker merged into the first of them (one DQT with
// both tables, one DHT with all four).
inline std::vector<JpegSegment> MergeSegments(std::vector<JpegSegment> Segments, uint8_t Marker) {
  std::vector<JpegSegment> Out;
  int First = -1;
  for (JpegSegment &Segment : Segments) {
    if (Segment.Marker != Marker) {
      Out.push_back(Segment);
      continue;
    }
    if (First < 0) {
      First = (int)Out.size();
      Out.push_back(Segment);
      continue;
    }
    std::vector<uint8_t> &Into = Out[(size_t)First].Bytes;
    Into.insert(Into.end(), Segment.Bytes.begin() + 4, Segment.Bytes.end());
    size_t Length = Into.size() - 2;
    Into[2] = (uint8_t)(Length >> 8);
    Into[3] = (uint8_t)Length;
  }
  return Out;
}

inline std::vector<JpegSegment> WithoutSegments(std::vector<JpegSegment> Segments, uint8_t Marker, int Count = -1) {
  std::vector<JpegSegment> Out;
  for (JpegSegment &Segment : Segments) {
    if (Segment.Marker == Marker && Count != 0) {
      Count--;
      continue;
    }
    Out.push_back(Segment);
  }
  return Out;
}

// The body (after the length) of the first segment of Marker.
inline std::vector<uint8_t> SegmentBody(const std::vector<JpegSegment> &Segments, uint8_t Marker) {
  for (const JpegSegment &Segment : Segments) {
    if (Segment.Marker == Marker) {
      return std::vector<uint8_t>(Segment.Bytes.begin() + 4, Segment.Bytes.end());
    }
  }
  return {};
}

// A segment of Marker with Body, inserted after SOI.
inline std::vector<JpegSegment> WithSegment(std::vector<JpegSegment> Segments, uint8_t Marker,
                                            const std::vector<uint8_t> &Body) {
  JpegSegment Segment{Marker, {0xFF, Marker, (uint8_t)((Body.size() + 2) >> 8), (uint8_t)(Body.size() + 2)}};
  Segment.Bytes.insert(Segment.Bytes.end(), Body.begin(), Body.end());
  Segments.insert(Segments.begin() + 1, Segment);
  return Segments;
}

// The largest request made of Pool while this lives (none fails).
struct LargestRequest {
  explicit LargestRequest(host::Pool &Watched) : Pool(Watched) {
    Pool.FailWhen([this](EFI_MEMORY_TYPE, size_t Size, uint64_t) {
      Largest = Size > Largest ? Size : Largest;
      return false;
    });
  }
  ~LargestRequest() { Pool.FailWhen(nullptr); }
  host::Pool &Pool;
  size_t Largest = 0;
};

// The file with its frame claiming Width x Height (its data unchanged).
inline std::vector<uint8_t> WithFrameSize(const std::vector<uint8_t> &File, uint16_t Width, uint16_t Height) {
  std::vector<JpegSegment> Segments = SplitJpeg(File);
  for (JpegSegment &S : Segments) {
    if (S.Marker == 0xC0) {
      S.Bytes[5] = (uint8_t)(Height >> 8);
      S.Bytes[6] = (uint8_t)Height;
      S.Bytes[7] = (uint8_t)(Width >> 8);
      S.Bytes[8] = (uint8_t)Width;
    }
  }
  return JoinJpeg(Segments);
}

// The least data a 4:2:0 frame can have: every Huffman table holds one
// code of one bit (DC difference 0, AC end of block), so each block is two
// zero bits and the picture is mid grey.  DataBytes zero bytes follow the
// scan header; no EOI ends the file.
inline std::vector<uint8_t> MinimalJpeg(uint16_t Width, uint16_t Height, size_t DataBytes) {
  std::vector<uint8_t> File = {0xFF, 0xD8, 0xFF, 0xDB, 0, 132};
  for (uint8_t Table = 0; Table < 2; Table++) {
    File.push_back(Table);
    File.insert(File.end(), 64, 1);
  }
  File.insert(File.end(), {0xFF, 0xC0, 0, 17, 8, (uint8_t)(Height >> 8), (uint8_t)Height, (uint8_t)(Width >> 8),
                           (uint8_t)Width, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
  File.insert(File.end(), {0xFF, 0xC4, 0, 74});
  for (uint8_t Class : {0x00, 0x10, 0x01, 0x11}) {
    File.push_back(Class);
    File.push_back(1);  // one code of one bit
    File.insert(File.end(), 15, 0);
    File.push_back(0);  // its symbol
  }
  File.insert(File.end(), {0xFF, 0xDA, 0, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
  File.insert(File.end(), DataBytes, 0);
  return File;
}

}  // namespace image_tests
