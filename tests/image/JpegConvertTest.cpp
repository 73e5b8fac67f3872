// The JPEG core through the BLT converter: pictures compared with the
// reference decoder, the converter's sizes and buffer rules, the segment
// parse's accept and refuse table, and damaged files.
#include <cmath>
#include <string>

#include "engine/rtl/Rtl.h"
#include "gui/image/BltConvert.h"
#include "gui/image/JpegCore.h"
#include "image/JpegTestData.h"
#include "support/EngineTest.h"

namespace image_tests {
namespace {

using testing_support::EngineTest;

class JpegConvertTest : public EngineTest {
 protected:
  struct Converted {
    EFI_STATUS Status = EFI_SUCCESS;
    UINT32 Size = 0, Width = 0, Height = 0, RowWidth = 0;
    std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Pixels;
  };
  // Converts into a buffer of the converter's own and frees it.
  Converted Convert(const std::vector<uint8_t> &File) {
    Converted Out;
    VOID *Blt = nullptr;
    Out.Status = ConvertJpegToGopBlt(File.data(), File.size(), &Blt, &Out.Size, &Out.Height, &Out.Width, &Out.RowWidth);
    if (!EFI_ERROR(Out.Status)) {
      auto *Pixels = (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)Blt;
      Out.Pixels.assign(Pixels, Pixels + Out.Size / sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
      DxeFreePool(Blt);
    } else {
      EXPECT_EQ(Blt, nullptr) << "no buffer is left on a failure";
    }
    return Out;
  }
};

// Largest and mean channel difference of a BLT picture against RGB bytes.
struct Difference {
  int Max = 0;
  double Mean = 0;
};
Difference Compare(const std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> &Blt, UINT32 RowWidth,
                   const std::vector<uint8_t> &Rgb, int Width, int Height) {
  Difference D;
  double Sum = 0;
  for (int Y = 0; Y < Height; Y++) {
    for (int X = 0; X < Width; X++) {
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &P = Blt[(size_t)Y * RowWidth + X];
      const uint8_t *R = &Rgb[((size_t)Y * Width + X) * 3];
      int Channels[3] = {std::abs(P.Red - R[0]), std::abs(P.Green - R[1]), std::abs(P.Blue - R[2])};
      for (int C : Channels) {
        D.Max = C > D.Max ? C : D.Max;
        Sum += C;
      }
    }
  }
  D.Mean = Sum / (3.0 * Width * Height);
  return D;
}

TEST(JpegExtendTest, TopBitClearGivesTheNegativeHalf) {
  struct Case {
    UINT32 Bits, Count;
    INT32 Value;
  } Cases[] = {{0x7F, 7, 127}, {0x3F, 7, -64}, {0x40, 7, 64}, {0, 7, -127}, {0, 0, 0},
               {1, 1, 1},      {0, 1, -1},     {2, 2, 2},     {1, 2, -2},   {0x7FF, 11, 2047}};
  for (const Case &C : Cases) {
    EXPECT_EQ(JpegExtend(C.Bits, C.Count), C.Value) << C.Bits << " in " << C.Count << " bits";
  }
}

TEST_F(JpegConvertTest, PicturesMatchTheReferenceDecoderWithinRounding) {
  struct Case {
    int Width, Height;
    int Luma;
    int Quality;
    int RestartRows;
  } Cases[] = {{100, 75, 0x22, 90, 0}, {64, 75, 0x11, 90, 0}, {16, 16, 0x22, 75, 0}, {17, 9, 0x11, 50, 0},
               {1, 1, 0x22, 95, 0},    {33, 47, 0x22, 100, 0}, {8, 8, 0x11, 100, 0},
               // 4:2:2 and 4:4:0, as cameras and encoders write them: MCUs of 16 x 8 and 8 x 16.
               {100, 75, 0x21, 90, 0}, {17, 9, 0x21, 75, 0},  {100, 75, 0x12, 90, 0}, {9, 17, 0x12, 75, 0},
               // Restart markers every MCU row: the predictors start again at each.
               {40, 48, 0x22, 90, 1},  {24, 17, 0x11, 80, 2}, {40, 24, 0x21, 90, 1}, {24, 40, 0x12, 90, 1}};
  for (const Case &C : Cases) {
    JpegOptions Options;
    Options.Luma = C.Luma;
    Options.Quality = C.Quality;
    Options.RestartRows = C.RestartRows;
    std::vector<uint8_t> File = EncodeJpeg(C.Width, C.Height, TestPicture(C.Width, C.Height), Options);
    int W = 0, H = 0;
    std::vector<uint8_t> Reference = ReferenceDecode(File, &W, &H);
    Converted Out = Convert(File);
    std::string Name = std::to_string(C.Width) + "x" + std::to_string(C.Height) + " " + SamplingName(C.Luma) +
                       (C.RestartRows != 0 ? " with restarts" : "");
    ASSERT_EQ(Out.Status, EFI_SUCCESS) << Name;
    ASSERT_EQ(Out.Width, (UINT32)W) << Name;
    ASSERT_EQ(Out.Height, (UINT32)H) << Name;
    Difference D = Compare(Out.Pixels, Out.RowWidth, Reference, W, H);
    // The IDCT truncates where the reference rounds (about -0.7 on every
    // sample, more on red and blue through the chroma), and the colour
    // constants differ a little (red takes 1.428 Cr).
    EXPECT_LE(D.Max, 16) << Name;
    EXPECT_LT(D.Mean, 3.0) << Name;
  }
}

TEST_F(JpegConvertTest, WidthsNotAMultipleOfSixteenAreCompacted) {
  struct Case {
    int Width, Height;
    UINT32 RowWidth, Size;
  } Cases[] = {
      {100, 75, 100, 100 * 75 * 4},  // compacted to the picture
      {64, 75, 64, 64 * 80 * 4},     // the padded rows stay below the picture
      {17, 16, 17, 17 * 16 * 4},
  };
  for (const Case &C : Cases) {
    Converted Out = Convert(EncodeJpeg(C.Width, C.Height, TestPicture(C.Width, C.Height)));
    ASSERT_EQ(Out.Status, EFI_SUCCESS) << C.Width;
    EXPECT_EQ(Out.Width, (UINT32)C.Width);
    EXPECT_EQ(Out.Height, (UINT32)C.Height);
    EXPECT_EQ(Out.RowWidth, C.RowWidth);
    EXPECT_EQ(Out.Size, C.Size);
    for (const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &P : Out.Pixels) {
      ASSERT_EQ(P.Reserved, 0) << "the reserved bytes stay zero";
    }
  }
}

TEST_F(JpegConvertTest, ACallersBufferIsCheckedAndCompactedInPlace) {
  std::vector<uint8_t> File = EncodeJpeg(20, 10, TestPicture(20, 10));
  Converted Own = Convert(File);
  ASSERT_EQ(Own.Status, EFI_SUCCESS);

  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Mine(32 * 16);
  VOID *Blt = Mine.data();
  UINT32 Size = 100, Width = 0, Height = 0, RowWidth = 0;
  EXPECT_EQ(ConvertJpegToGopBlt(File.data(), File.size(), &Blt, &Size, &Height, &Width, &RowWidth),
            EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 32u * 16 * 4) << "the padded picture's size";
  EXPECT_EQ(Width, 20u) << "the size is known before the buffer check";
  EXPECT_EQ(Height, 10u);

  Size = (UINT32)(Mine.size() * sizeof(Mine[0]));
  ASSERT_EQ(ConvertJpegToGopBlt(File.data(), File.size(), &Blt, &Size, &Height, &Width, &RowWidth), EFI_SUCCESS);
  EXPECT_EQ(Blt, (VOID *)Mine.data()) << "the caller's buffer is kept";
  EXPECT_EQ(RowWidth, 20u);
  EXPECT_EQ(Size, 20u * 10 * 4);
  EXPECT_EQ(0, std::memcmp(Mine.data(), Own.Pixels.data(), Size));
}

TEST_F(JpegConvertTest, TheSegmentWalkAcceptsAndRefuses) {
  std::vector<uint8_t> Plain = EncodeJpeg(24, 24, TestPicture(24, 24));
  std::vector<JpegSegment> Segments = SplitJpeg(Plain);
  JpegOptions Restart;
  Restart.RestartRows = 1;
  JpegOptions Grey;
  Grey.Grey = true;
  JpegOptions Progressive;
  Progressive.Progressive = true;
  std::vector<uint8_t> Exif = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42};
  std::vector<JpegSegment> LyingDqt = Segments;
  for (JpegSegment &S : LyingDqt) {
    if (S.Marker == 0xDB) {
      S.Bytes[2] = 0xFF;  // longer than the file
      break;
    }
  }
  std::vector<JpegSegment> Oversubscribed = Segments;
  for (JpegSegment &S : Oversubscribed) {
    if (S.Marker == 0xC4) {
      S.Bytes[5 + 15] = 0xFF;  // 255 codes of 16 bits on top: more symbols than the segment holds
      break;
    }
  }
  std::vector<JpegSegment> ZeroWidth = Segments;
  for (JpegSegment &S : ZeroWidth) {
    if (S.Marker == 0xC0) {
      S.Bytes[7] = S.Bytes[8] = 0;
    }
  }
  std::vector<JpegSegment> Huge = Segments;
  for (JpegSegment &S : Huge) {
    if (S.Marker == 0xC0) {
      S.Bytes[5] = S.Bytes[6] = S.Bytes[7] = S.Bytes[8] = 0xFF;  // 65535 x 65535
    }
  }
  std::vector<uint8_t> Reserved = {0xFF, 0xD8, 0xFF, 0xC1, 0, 2};
  struct Case {
    const char *Name;
    std::vector<uint8_t> File;
    EFI_STATUS Status;
  } Cases[] = {
      {"as written: four DHT and two DQT segments", Plain, EFI_SUCCESS},
      {"one DQT with both tables, one DHT with four",
       JoinJpeg(MergeSegments(MergeSegments(Segments, 0xDB), 0xC4)), EFI_SUCCESS},
      {"no JFIF header, an EXIF one", JoinJpeg(WithSegment(WithoutSegments(Segments, 0xE0), 0xE1, Exif)), EFI_SUCCESS},
      {"restart intervals", EncodeJpeg(24, 24, TestPicture(24, 24), Restart), EFI_SUCCESS},
      {"a restart interval segment of the wrong length", JoinJpeg(WithSegment(Segments, 0xDD, {0, 1, 0})),
       EFI_UNSUPPORTED},
      {"a Huffman table missing", JoinJpeg(WithoutSegments(Segments, 0xC4, 1)), EFI_UNSUPPORTED},
      {"a quantisation table missing", JoinJpeg(WithoutSegments(Segments, 0xDB, 1)), EFI_UNSUPPORTED},
      {"no frame", JoinJpeg(WithoutSegments(Segments, 0xC0)), EFI_UNSUPPORTED},
      {"no scan", JoinJpeg(WithoutSegments(Segments, 0xDA)), EFI_UNSUPPORTED},
      {"one component", EncodeJpeg(24, 24, TestPicture(24, 24), Grey), EFI_UNSUPPORTED},
      {"progressive", EncodeJpeg(24, 24, TestPicture(24, 24), Progressive), EFI_UNSUPPORTED},
      {"a marker the walk does not know", Reserved, EFI_UNSUPPORTED},
      {"a segment longer than the file", JoinJpeg(LyingDqt), EFI_UNSUPPORTED},
      {"a Huffman table with more symbols than its segment", JoinJpeg(Oversubscribed), EFI_UNSUPPORTED},
      {"zero width", JoinJpeg(ZeroWidth), EFI_UNSUPPORTED},
      {"65535 x 65535, refused before any allocation", JoinJpeg(Huge), EFI_UNSUPPORTED},
      {"not a JPEG", {'B', 'M', 0, 0}, EFI_UNSUPPORTED},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(Convert(C.File).Status, C.Status) << C.Name;
  }
}

// A frame of more blocks than its data could describe (two bits a block at
// the least) is refused before a buffer of the frame's size is asked for;
// a frame with exactly the least data still decodes.
TEST_F(JpegConvertTest, AFrameItsDataCannotDescribeIsRefusedBeforeAnyBufferOfItsSize) {
  std::vector<uint8_t> Claim = WithFrameSize(EncodeJpeg(64, 64, TestPicture(64, 64)), 16000, 16000);
  ASSERT_LT(Claim.size(), 8192u);
  {
    LargestRequest Watch(Fw().pool());
    EXPECT_EQ(Convert(Claim).Status, EFI_UNSUPPORTED) << "a few KB claiming 16000 x 16000";
    EXPECT_LT(Watch.Largest, (size_t)1 << 20);
  }
  // 1024 x 1024 in 4:2:0: 4,096 MCUs of six blocks of two bits, 6,144 bytes.
  {
    LargestRequest Watch(Fw().pool());
    EXPECT_EQ(Convert(MinimalJpeg(1024, 1024, 6143)).Status, EFI_UNSUPPORTED) << "one byte short";
    EXPECT_LT(Watch.Largest, (size_t)1024 * 1024 * 4) << "no buffer of the picture's size";
  }
  Converted Least = Convert(MinimalJpeg(1024, 1024, 6144));
  ASSERT_EQ(Least.Status, EFI_SUCCESS) << "the least data a frame can have";
  EXPECT_EQ(Least.Width, 1024u);
  EXPECT_EQ(Least.Pixels[1024 * 1024 - 1].Green, 128);
}

// Samplings the core does not decode are refused whole, by both parses:
// no picture, no buffer (once such files came out black, as if decoded).
TEST_F(JpegConvertTest, SamplingsTheCoreDoesNotDecodeAreRefused) {
  struct Case {
    const char *Name;
    UINT8 Y, Cb, Cr;
  } Cases[] = {{"4:1:1 (luminance 4 x 1)", 0x41, 0x11, 0x11}, {"luminance 1 x 4", 0x14, 0x11, 0x11},
               {"subsampled chrominance", 0x22, 0x21, 0x11},  {"luminance 2 x 2 under Cr 2 x 2", 0x22, 0x11, 0x22},
               {"a zero factor", 0x20, 0x11, 0x11}};
  std::vector<uint8_t> File = EncodeJpeg(32, 32, TestPicture(32, 32));
  for (const Case &C : Cases) {
    std::vector<JpegSegment> Segments = SplitJpeg(File);
    for (JpegSegment &S : Segments) {
      if (S.Marker == 0xC0) {
        S.Bytes[11] = C.Y;
        S.Bytes[14] = C.Cb;
        S.Bytes[17] = C.Cr;
      }
    }
    std::vector<uint8_t> Changed = JoinJpeg(Segments);
    EXPECT_EQ(Convert(Changed).Status, EFI_UNSUPPORTED) << C.Name;
    JPEG_IMAGE Image;
    EXPECT_EQ(JpegParseByteScan(Changed.data(), Changed.size(), &Image), EFI_UNSUPPORTED) << C.Name;
  }
}

// Every cut of a file and a set of flipped bytes: a clear answer, no read
// past the data (the sanitizer watches) and no buffer left behind.
TEST_F(JpegConvertTest, DamagedFilesAreRefusedOrDecodedButNeverReadPastTheirEnd) {
  std::vector<uint8_t> File = EncodeJpeg(40, 24, TestPicture(40, 24));
  for (size_t Length = 1; Length < File.size(); Length++) {
    std::vector<uint8_t> Cut(File.begin(), File.begin() + (std::ptrdiff_t)Length);
    EFI_STATUS Status = Convert(Cut).Status;
    ASSERT_TRUE(Status == EFI_SUCCESS || Status == EFI_UNSUPPORTED) << Length;
    if (Length + 2 < File.size()) {
      ASSERT_EQ(Status, EFI_UNSUPPORTED) << "a scan cut before its last MCU at " << Length;
    }
  }
  uint32_t Seed = 12345;
  for (int Round = 0; Round < 400; Round++) {
    std::vector<uint8_t> Bent = File;
    for (int Flip = 0; Flip < 4; Flip++) {
      Seed = Seed * 1103515245u + 12345u;
      Bent[(Seed >> 8) % Bent.size()] ^= (uint8_t)(1u << ((Seed >> 4) & 7));
    }
    EFI_STATUS Status = Convert(Bent).Status;
    ASSERT_TRUE(Status == EFI_SUCCESS || Status == EFI_UNSUPPORTED) << Round;
  }
}

}  // namespace
}  // namespace image_tests
