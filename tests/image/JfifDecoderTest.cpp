// The toolkit's JPEG decoder: JFIF files through the byte-scan parse into
// opaque bitmaps of the picture's size, and the files it refuses.
#include "gui/GuiTest.h"
#include "gui/image/ImageDecoder.h"
#include "image/JpegTestData.h"

namespace image_tests {
namespace {

using gui_tests::GuiTest;

class JfifDecoderTest : public GuiTest {};

TEST_F(JfifDecoderTest, AJfifFileBecomesAnOpaqueBitmapOfThePicturesSize) {
  struct Case {
    int Width, Height;
    int Luma;
  } Cases[] = {{100, 75, 0x22}, {31, 16, 0x11}, {16, 48, 0x22}, {45, 30, 0x21}, {30, 45, 0x12}};
  for (const Case &C : Cases) {
    JpegOptions Options;
    Options.Luma = C.Luma;
    std::vector<uint8_t> File = EncodeJpeg(C.Width, C.Height, TestPicture(C.Width, C.Height), Options);
    int W = 0, H = 0;
    std::vector<uint8_t> Reference = ReferenceDecode(File, &W, &H);
    CGfxBitmap *Bitmap = DecodeImageBytes(File.data(), File.size());
    ASSERT_NE(Bitmap, nullptr) << C.Width << " " << SamplingName(C.Luma);
    EXPECT_EQ(Bitmap->Width(), C.Width) << "a 112 x 80 buffer sampled as the picture";
    EXPECT_EQ(Bitmap->Height(), C.Height);
    int Max = 0;
    for (int Y = 0; Y < H; Y++) {
      for (int X = 0; X < W; X++) {
        UINT32 P = Bitmap->GetPixel(X, Y);
        ASSERT_EQ(P >> 24, 0xFFu) << "opaque";
        const uint8_t *R = &Reference[((size_t)Y * W + X) * 3];
        int D[3] = {std::abs((int)((P >> 16) & 0xFF) - R[0]), std::abs((int)((P >> 8) & 0xFF) - R[1]),
                    std::abs((int)(P & 0xFF) - R[2])};
        for (int V : D) Max = V > Max ? V : Max;
      }
    }
    EXPECT_LE(Max, 16) << C.Width << " " << SamplingName(C.Luma);
    Bitmap->Release();
  }
}

// A JFIF file of a few KB claiming 8000 x 8000 (as many pixels as a bitmap
// may have): refused before the bitmap (256 MB) is asked for.
TEST_F(JfifDecoderTest, AFrameItsDataCannotDescribeGetsNoBitmap) {
  std::vector<uint8_t> Claim = WithFrameSize(EncodeJpeg(64, 64, TestPicture(64, 64)), 8000, 8000);
  LargestRequest Watch(Fw().pool());
  EXPECT_EQ(DecodeImageBytes(Claim.data(), Claim.size()), nullptr);
  EXPECT_LT(Watch.Largest, (size_t)1 << 20);
}

TEST_F(JfifDecoderTest, TheByteScanNeedsJfifAndRefusesRestartIntervals) {
  std::vector<uint8_t> Plain = EncodeJpeg(24, 24, TestPicture(24, 24));
  std::vector<JpegSegment> Segments = SplitJpeg(Plain);
  JpegOptions Restart;
  Restart.RestartRows = 1;
  std::vector<uint8_t> Exif = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42};
  std::vector<uint8_t> Cut(Plain.begin(), Plain.begin() + (std::ptrdiff_t)Plain.size() / 2);
  struct Case {
    const char *Name;
    std::vector<uint8_t> File;
    bool Decoded;
  } Cases[] = {
      {"JFIF as written", Plain, true},
      {"one DQT and one DHT segment", JoinJpeg(MergeSegments(MergeSegments(Segments, 0xDB), 0xC4)), true},
      {"EXIF only", JoinJpeg(WithSegment(WithoutSegments(Segments, 0xE0), 0xE1, Exif)), false},
      {"restart intervals", EncodeJpeg(24, 24, TestPicture(24, 24), Restart), false},
      {"a Huffman table missing", JoinJpeg(WithoutSegments(Segments, 0xC4, 1)), false},
      {"a Huffman table twice", JoinJpeg(WithSegment(Segments, 0xC4, SegmentBody(Segments, 0xC4))), false},
      {"cut inside the scan", Cut, false},
  };
  for (const Case &C : Cases) {
    CGfxBitmap *Bitmap = DecodeImageBytes(C.File.data(), C.File.size());
    EXPECT_EQ(Bitmap != nullptr, C.Decoded) << C.Name;
    if (Bitmap != nullptr) {
      Bitmap->Release();
    }
  }
}

}  // namespace
}  // namespace image_tests
