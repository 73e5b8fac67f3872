// The platform's HII font: glyph widths, missing glyphs, strings rendered
// into new and given images.
#include "host/bs/Faults.h"
#include "host/hii/HiiDatabase.h"
#include "host/hii/HiiFont.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

// Images and row arrays returned by the font protocol are pool allocations that the caller has to
// free.
class HiiFontTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Font_ = Fw().hii().Font();
  }
  // The bitmap is a separate allocation reached through Image, so it must go first; freeing Image
  // first would mean reading the pointer from freed memory.
  void FreeImage(EFI_IMAGE_OUTPUT *Image) {
    Bs()->FreePool(Image->Image.Bitmap);
    Bs()->FreePool(Image);
  }
  EFI_HII_FONT_PROTOCOL *Font_ = nullptr;
};

// A missing glyph is a warning status with no image, so callers have to check for it separately
// and can't rely on the image pointer after it.
TEST_F(HiiFontTest, GlyphsAreNarrowWideOrMissing) {
  struct Case {
    CHAR16 Char;
    UINTN Width;  // 0: no glyph
  } Cases[] = {
      {u'A', 8}, {0x2500, 8}, {0x4E2D, 16}, {0xAC00, 16}, {0xFF21, 16}, {0x0007, 0}, {0xE000, 0}, {0xFFF1, 0},
  };
  for (const Case &C : Cases) {
    EFI_IMAGE_OUTPUT *Image = nullptr;
    UINTN Baseline = 0;
    EFI_STATUS Status = Font_->GetGlyph(Font_, C.Char, nullptr, &Image, &Baseline);
    if (C.Width == 0) {
      EXPECT_EQ(Status, EFI_WARN_UNKNOWN_GLYPH) << std::hex << C.Char;
      EXPECT_EQ(Image, nullptr) << "no replacement image";
      // There is no image to free or measure here.
      continue;
    }
    ASSERT_EQ(Status, EFI_SUCCESS) << std::hex << C.Char;
    EXPECT_EQ(Image->Width, C.Width);
    EXPECT_EQ(Image->Height, EFI_GLYPH_HEIGHT);
    EXPECT_EQ(host::GlyphWidth(C.Char), C.Width);
    FreeImage(Image);
  }
  // The variable's own address serves as a non-null value, so no real image is needed to show that
  // an occupied output pointer is refused.
  EFI_IMAGE_OUTPUT *Given = (EFI_IMAGE_OUTPUT *)&Given;
  EXPECT_EQ(Font_->GetGlyph(Font_, u'A', nullptr, &Given, nullptr), EFI_INVALID_PARAMETER) << "*Blt must be NULL";
  // The fault is set last so that it can't affect the earlier GetGlyph calls. The call after it is
  // valid, so the error can only come from the fault.
  Fw().faults().Fail("GetGlyph", EFI_DEVICE_ERROR);
  EFI_IMAGE_OUTPUT *Image = nullptr;
  EXPECT_EQ(Font_->GetGlyph(Font_, u'A', nullptr, &Image, nullptr), EFI_DEVICE_ERROR);
}

TEST_F(HiiFontTest, StringToImageSizesANewImageToItsRows) {
  EFI_IMAGE_OUTPUT *Image = nullptr;
  EFI_HII_ROW_INFO *Rows = nullptr;
  UINTN RowCount = 0;
  // Row one is A and B, 8 + 8 = 16 pixels. Row two is one wide and two narrow glyphs, 16 + 8 + 8 =
  // 32. The carriage return and line feed take indexes 2 and 3, so row two starts at index 4.
  const CHAR16 Text[] = {u'A', u'B', u'\r', u'\n', 0x4E2D, u'C', u'D', 0};
  ASSERT_EQ(Font_->StringToImage(Font_, EFI_HII_OUT_FLAG_WRAP, Text, nullptr, &Image, 0, 0, &Rows, &RowCount, nullptr),
            EFI_SUCCESS);
  ASSERT_EQ(RowCount, 2u);
  EXPECT_EQ(Rows[0].LineWidth, 16u);
  EXPECT_EQ(Rows[1].LineWidth, 32u);
  EXPECT_EQ(Rows[1].StartIndex, 4u);
  EXPECT_EQ(Rows[0].LineHeight, EFI_GLYPH_HEIGHT);
  EXPECT_EQ(Image->Width, 32u) << "the widest row";
  EXPECT_EQ(Image->Height, 2u * EFI_GLYPH_HEIGHT);
  FreeImage(Image);
  Bs()->FreePool(Rows);
}

TEST_F(HiiFontTest, StringToImageWrapsAtTheEdgeOfAGivenImageAndClips) {
  // A row of 20 pixels fits two 8-pixel glyphs; a third would end at 24 and wraps. The second row
  // starts at 19 and would need 38 lines, but the image has 30.
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Pixels(20 * 30);
  EFI_IMAGE_OUTPUT Target{20, 30, {Pixels.data()}};
  EFI_IMAGE_OUTPUT *Blt = &Target;
  EFI_FONT_DISPLAY_INFO Info{};
  Info.ForegroundColor = {0x10, 0x20, 0x30, 0};
  Info.BackgroundColor = {0x01, 0x02, 0x03, 0};
  EFI_HII_ROW_INFO *Rows = nullptr;
  UINTN RowCount = 0;
  UINTN Columns[4] = {};
  ASSERT_EQ(Font_->StringToImage(Font_, EFI_HII_OUT_FLAG_WRAP, u"ABCD", &Info, &Blt, 0, 0, &Rows, &RowCount, Columns),
            EFI_SUCCESS);
  EXPECT_EQ(Columns[1], 8u);
  EXPECT_EQ(Columns[2], 0u) << "the third glyph starts the second row";
  EXPECT_EQ(RowCount, 2u) << "two rows, the second cut at the image's bottom";
  EXPECT_EQ(Pixels[0].Blue, 0x01) << "background in the cell's corner";
  EXPECT_EQ(Pixels[5 * 20 + 2].Blue, 0x10) << "the glyph's box in the foreground";
  // Only the rows were allocated by the call; the pixels belong to the vector.
  Bs()->FreePool(Rows);
}

}  // namespace
