// The BMP converter: depths and row padding, the colour map after headers of
// other sizes, the buffer rules, and lying or cut headers.
#include <string>

#include "engine/rtl/Rtl.h"
#include "gui/ImageTestData.h"
#include "gui/image/BltConvert.h"
#include "gui/image/BmpRows.h"
#include "host/hw/Hardware.h"
#include "support/EngineTest.h"

namespace image_tests {
namespace {

using gui_tests::MakeBmp;
using gui_tests::Put32;
using testing_support::EngineTest;

class BmpConvertTest : public EngineTest {
 protected:
  struct Converted {
    EFI_STATUS Status;
    UINTN Width = 0, Height = 0, Size = 0;
    std::vector<UINT32> Pixels;  // 0x00RRGGBB, the reserved byte left out
  };
  Converted Convert(const std::vector<uint8_t> &File) {
    Converted Out;
    VOID *Blt = nullptr;
    Out.Status = ConvertBmpToGopBlt(File.data(), File.size(), &Blt, &Out.Size, &Out.Height, &Out.Width);
    if (!EFI_ERROR(Out.Status)) {
      auto *P = (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)Blt;
      for (UINTN Index = 0; Index < Out.Width * Out.Height; Index++) {
        Out.Pixels.push_back((UINT32)P[Index].Red << 16 | (UINT32)P[Index].Green << 8 | P[Index].Blue);
        EXPECT_EQ(P[Index].Reserved, 0) << "a buffer of the converter's has 0 there";
      }
      DxeFreePool(Blt);
    } else {
      EXPECT_EQ(Blt, nullptr) << "no buffer is left on a failure";
    }
    return Out;
  }
};

TEST_F(BmpConvertTest, DepthsRowOrderAndPadding) {
  // 1 bit, 10 pixels: 2 bytes and 2 of padding per row; bits after the
  // tenth are ignored.
  std::vector<uint8_t> OneBit = MakeBmp(10, 1, 1, {0x00000000, 0x00FFFFFF}, {0xA0, 0x7F, 0, 0});
  // 4 bits, 3 pixels: the second byte's low nibble is ignored.
  std::vector<uint8_t> FourBit = MakeBmp(3, 1, 4, {0x000000FF, 0x0000FF00, 0x00FF0000}, {0x01, 0x2F, 0, 0});
  // 8 bits, 3 x 2: rows of 3 bytes padded to 4, bottom row first.
  std::vector<uint8_t> EightBit = MakeBmp(3, 2, 8, {0x00102030, 0x00405060}, {0, 1, 0, 0xEE, 1, 1, 1, 0xEE});
  // 24 bits, 1 x 2, bottom-up.
  std::vector<uint8_t> TwentyFour = MakeBmp(1, 2, 24, {}, {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0});
  // 24 bits, 7 x 1: four pixels at a time, then one by one; rows padded to 24.
  std::vector<uint8_t> Wide(24, 0);
  for (uint8_t Byte = 0; Byte < 21; Byte++) {
    Wide[Byte] = (uint8_t)(Byte + 1);
  }
  std::vector<uint8_t> WideRow = MakeBmp(7, 1, 24, {}, Wide);
  // 32 bits: the fourth byte is skipped.
  std::vector<uint8_t> ThirtyTwo = MakeBmp(2, 1, 32, {}, {0x01, 0x02, 0x03, 0x99, 0x04, 0x05, 0x06, 0x99});
  struct Case {
    const char *Name;
    const std::vector<uint8_t> *File;
    UINTN Width, Height;
    std::vector<UINT32> Pixels;
  } Cases[] = {
      {"1 bit", &OneBit, 10, 1,
       {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0xFFFFFF}},
      {"4 bits", &FourBit, 3, 1, {0x0000FF, 0x00FF00, 0xFF0000}},
      {"8 bits", &EightBit, 3, 2, {0x405060, 0x405060, 0x405060, 0x102030, 0x405060, 0x102030}},
      {"24 bits", &TwentyFour, 1, 2, {0x060504, 0x030201}},
      {"24 bits, seven wide", &WideRow, 7, 1,
       {0x030201, 0x060504, 0x090807, 0x0C0B0A, 0x0F0E0D, 0x121110, 0x151413}},
      {"32 bits", &ThirtyTwo, 2, 1, {0x030201, 0x060504}},
  };
  for (const Case &C : Cases) {
    Converted Out = Convert(*C.File);
    ASSERT_EQ(Out.Status, EFI_SUCCESS) << C.Name;
    EXPECT_EQ(Out.Width, C.Width) << C.Name;
    EXPECT_EQ(Out.Height, C.Height) << C.Name;
    EXPECT_EQ(Out.Size, C.Width * C.Height * 4) << C.Name;
    EXPECT_EQ(Out.Pixels, C.Pixels) << C.Name;
  }
}

// 24-bit rows of every width up to 70 pixels (the sixteen-pixel blocks,
// the four-pixel loads and the byte-wise tail), each from a buffer of
// exactly its bytes, through both vector paths; and the choice between
// them follows the processor's CPUID.
TEST_F(BmpConvertTest, TwentyFourBitRowsOfEveryWidthOnBothPaths) {
  const BOOLEAN HostShuffles = BmpRowsCanShuffle();
  for (UINT32 Width = 1; Width <= 70; Width++) {
    std::vector<uint8_t> Row((size_t)Width * 3);
    for (size_t Byte = 0; Byte < Row.size(); Byte++) {
      Row[Byte] = (uint8_t)(Byte * 37 + Width);
    }
    for (BOOLEAN Shuffle : {(BOOLEAN)FALSE, HostShuffles}) {
      const BMP_ROW_FORMAT Format = {24, nullptr, 0, 0xFF000000u, FALSE, Shuffle};
      std::vector<UINT32> Pixels(Width, 0);
      ASSERT_TRUE(BmpConvertRow(&Format, Row.data(), Pixels.data(), Width));
      for (UINT32 X = 0; X < Width; X++) {
        UINT32 Expected = 0xFF000000u | Row[X * 3] | Row[X * 3 + 1] << 8 | Row[X * 3 + 2] << 16;
        ASSERT_EQ(Pixels[X], Expected) << "width " << Width << ", pixel " << X << (Shuffle ? ", shuffled" : "");
      }
    }
  }
  host::Hardware &Cpu = Fw().hardware();
  std::array<uint32_t, 4> Leaf1 = Cpu.Cpuid(1, 0);
  Cpu.SetCpuid(1, 0, {Leaf1[0], Leaf1[1], Leaf1[2] & ~(1u << 9), Leaf1[3]});
  EXPECT_FALSE(BmpRowsCanShuffle()) << "no SSSE3";
  Cpu.SetCpuid(0, 0, {0, 0, 0, 0});
  Cpu.SetCpuid(1, 0, Leaf1);
  EXPECT_FALSE(BmpRowsCanShuffle()) << "no leaf 1";
}

// A 108-byte header puts the colour map at 14 + 108, not at 54.
TEST_F(BmpConvertTest, TheColourMapFollowsTheHeaderWhateverItsSize) {
  std::vector<uint8_t> File(14 + 108 + 2 * 4 + 4);
  File[0] = 'B';
  File[1] = 'M';
  Put32(File, 10, 14 + 108 + 8);
  Put32(File, 14, 108);
  Put32(File, 18, 1);
  Put32(File, 22, 1);
  File[26] = 1;
  File[28] = 8;
  Put32(File, 46, 2);
  Put32(File, 54, 0x00AAAAAA);  // inside the long header: not a colour
  Put32(File, 122, 0x00111111);
  Put32(File, 126, 0x00222222);
  File[130] = 1;
  Converted Out = Convert(File);
  ASSERT_EQ(Out.Status, EFI_SUCCESS);
  EXPECT_EQ(Out.Pixels, std::vector<UINT32>{0x222222});
}

TEST_F(BmpConvertTest, TheCallersBufferIsCheckedAgainstTheNeededSize) {
  std::vector<uint8_t> File = MakeBmp(10, 10, 24, {}, std::vector<uint8_t>(10 * 32, 0x40));
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Small[25];
  VOID *Blt = Small;
  UINTN Size = sizeof(Small);
  UINTN Width = 0, Height = 0;
  EXPECT_EQ(ConvertBmpToGopBlt(File.data(), File.size(), &Blt, &Size, &Height, &Width), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 400u);
  EXPECT_EQ(Blt, (VOID *)Small);

  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Enough(100, EFI_GRAPHICS_OUTPUT_BLT_PIXEL{0, 0, 0, 0x5A});
  Blt = Enough.data();
  ASSERT_EQ(ConvertBmpToGopBlt(File.data(), File.size(), &Blt, &Size, &Height, &Width), EFI_SUCCESS);
  EXPECT_EQ(Blt, (VOID *)Enough.data());
  EXPECT_EQ(Width, 10u);
  EXPECT_EQ(Enough[99].Blue, 0x40);
  EXPECT_EQ(Enough[99].Reserved, 0x5A) << "the caller's reserved bytes stay";
}

TEST_F(BmpConvertTest, LyingHeadersAreRefusedWithNothingAllocated) {
  auto With = [](std::vector<uint8_t> File, size_t At, uint32_t Value) {
    Put32(File, At, Value);
    return File;
  };
  std::vector<uint8_t> Good = MakeBmp(4, 4, 24, {}, std::vector<uint8_t>(48, 0x10));
  std::vector<uint8_t> Palette = MakeBmp(2, 1, 8, {0x00112233}, {0x00, 0x09, 0, 0});
  struct Case {
    const char *Name;
    std::vector<uint8_t> File;
  } Cases[] = {
      {"32768 x 32768", MakeBmp(32768, 32768, 24, {}, {0, 0, 0, 0})},
      {"zero width", With(Good, 18, 0)},
      {"zero height", With(Good, 22, 0)},
      {"negative height (top-down) read as a huge one", With(Good, 22, (uint32_t)-4)},
      {"rows beyond the file", MakeBmp(4, 4, 24, {}, std::vector<uint8_t>(47))},
      {"pixel data offset beyond the file", With(Good, 10, 0xFFFFFFF0)},
      {"header size beyond the file", With(Good, 14, 0x7FFFFFFF)},
      {"a header shorter than 40 bytes", With(Good, 14, 12)},
      {"compressed", MakeBmp(1, 1, 8, {0}, {0, 0, 0, 0}, 1)},
      {"16 bits per pixel", MakeBmp(1, 1, 16, {}, {0, 0, 0, 0})},
      {"a palette index beyond the colour map", Palette},
      {"an 8-bit image without a colour map", MakeBmp(1, 1, 8, {}, {0, 0, 0, 0})},
      {"cut inside the header", std::vector<uint8_t>(Good.begin(), Good.begin() + 40)},
      {"not BM", With(Good, 0, 0x4D42 ^ 0x0101)},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(Convert(C.File).Status, EFI_UNSUPPORTED) << C.Name;
  }
}

TEST_F(BmpConvertTest, EveryCutOfAFileIsWholeOrRefused) {
  std::vector<uint8_t> File = MakeBmp(5, 3, 4, {0x00FF0000, 0x0000FF00}, std::vector<uint8_t>(12, 0x01));
  for (size_t Length = 1; Length < File.size(); Length++) {
    std::vector<uint8_t> Cut(File.begin(), File.begin() + (std::ptrdiff_t)Length);
    EXPECT_EQ(Convert(Cut).Status, EFI_UNSUPPORTED) << Length;
  }
  EXPECT_EQ(Convert(File).Status, EFI_SUCCESS);
}

}  // namespace
}  // namespace image_tests
