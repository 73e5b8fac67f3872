// Images on the POST screen: placements and clipping, the fit to 40 % of
// the screen, mode changes, bilinear scaling, the logo's capture as a BMP
// and the boot graphics table.
#include <cstring>

#include "engine/core/EngineState.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "gui/image/BltConvert.h"
#include "image/JpegTestData.h"
#include "post/PostFixture.h"

namespace post_tests {
namespace {

class PostImageTest : public PostTest {
 protected:
  // The last Blt to the screen.
  const host::BltRecord *LastDraw() {
    for (auto It = Display().Blts().rbegin(); It != Display().Blts().rend(); ++It) {
      if (It->Operation == EfiBltBufferToVideo) {
        return &*It;
      }
    }
    return nullptr;
  }
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Solid(UINTN Width, UINTN Height, UINT8 Red) {
    return std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>(Width * Height, EFI_GRAPHICS_OUTPUT_BLT_PIXEL{0, 0, Red, 0});
  }
};

TEST_F(PostImageTest, PlacementsPutTheImageAlongTheScreensEdges) {
  // 100 x 50 on 1024 x 768 with X = 10, Y = 20.
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Image = Solid(100, 50, 200);
  struct Case {
    UINT32 Placement;
    UINTN X, Y;
  } Cases[] = {
      {0, 10, 20},   {1, 462, 20},  {2, 914, 20}, {3, 914, 359}, {4, 914, 698},
      {5, 462, 698}, {6, 10, 698},  {7, 10, 359}, {8, 462, 268},  // centred at 38.2 % of the height
      {9, 10, 20},   {42, 10, 20},
  };
  for (const Case &C : Cases) {
    Display().ClearLog();
    BlitPostImage(Image.data(), C.Placement, 100, 50, 10, 20, 100);
    const host::BltRecord *Draw = LastDraw();
    ASSERT_NE(Draw, nullptr) << C.Placement;
    EXPECT_EQ(Draw->DestinationX, C.X) << "placement " << C.Placement;
    EXPECT_EQ(Draw->DestinationY, C.Y) << "placement " << C.Placement;
    EXPECT_EQ(Draw->Delta, 100u * 4);
  }
  // Larger than 40 % of the screen: placement 8 centres it.
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Large = Solid(500, 400, 200);
  BlitPostImage(Large.data(), 8, 500, 400, 0, 0, 500);
  EXPECT_EQ(LastDraw()->DestinationX, 262u);
  EXPECT_EQ(LastDraw()->DestinationY, 184u);
}

TEST_F(PostImageTest, APartOffTheScreenIsCutAndNothingOffItIsBlitted) {
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Image = Solid(100, 50, 200);
  struct Case {
    const char *Why;
    UINT32 Placement;
    UINTN X, Y;
    bool Drawn;
    UINTN SourceX, SourceY, DestinationX, DestinationY, Width, Height;
  } Cases[] = {
      {"left of the screen: the source origin moves", 2, 950, 0, true, 26, 0, 0, 0, 74, 50},
      {"above the screen", 4, 0, 740, true, 0, 22, 924, 0, 100, 28},
      {"past the right edge", 0, 1000, 0, true, 0, 0, 1000, 0, 24, 50},
      {"past the bottom", 0, 0, 740, true, 0, 0, 0, 740, 100, 28},
      {"wholly right of the screen", 0, 1024, 0, false},
      {"wholly left of it", 2, 1024, 0, false},
      {"wholly below it", 0, 0, 768, false},
  };
  for (const Case &C : Cases) {
    Display().ClearLog();
    BlitPostImage(Image.data(), C.Placement, 100, 50, C.X, C.Y, 100);
    const host::BltRecord *Draw = LastDraw();
    if (!C.Drawn) {
      EXPECT_EQ(Draw, nullptr) << C.Why;
      continue;
    }
    ASSERT_NE(Draw, nullptr) << C.Why;
    EXPECT_EQ(Draw->Status, EFI_SUCCESS) << C.Why;
    EXPECT_EQ(Draw->SourceX, C.SourceX) << C.Why;
    EXPECT_EQ(Draw->SourceY, C.SourceY) << C.Why;
    EXPECT_EQ(Draw->DestinationX, C.DestinationX) << C.Why;
    EXPECT_EQ(Draw->DestinationY, C.DestinationY) << C.Why;
    EXPECT_EQ(Draw->Width, C.Width) << C.Why;
    EXPECT_EQ(Draw->Height, C.Height) << C.Why;
  }
}

TEST_F(PostImageTest, ATrackedImageIsFittedToFortyPercentOfTheScreen) {
  std::vector<uint8_t> Wide = SolidBmp(2000, 1000, 0x3366CC);
  LogoTrackingState = 1;
  UINTN Width = 0, Height = 0;
  ASSERT_EQ(DrawPostImage(Wide.data(), Wide.size(), 1, 0, 0, TRUE, &Width, &Height), EFI_SUCCESS);
  EXPECT_EQ(Width, 409u) << "40 % of 1024, the aspect kept";
  EXPECT_EQ(Height, 204u);
  EXPECT_EQ(LastDraw()->DestinationX, (1024u - 409) / 2);
  EXPECT_EQ(LastDraw()->DestinationY, 768u * 382 / 1000 - 204 / 2) << "centred at 38.2 % of the height";
  EXPECT_EQ(Display().Pixel(512, 300), 0x3366CCu);

  // A small image is scaled up as well; a tall one takes the box height.
  std::vector<uint8_t> Tall = SolidBmp(10, 40, 0xFFFFFF);
  ASSERT_EQ(DrawPostImage(Tall.data(), Tall.size(), 0, 0, 0, TRUE, &Width, &Height), EFI_SUCCESS);
  EXPECT_EQ(Height, 768u * 4 / 10);
  EXPECT_EQ(Width, 768u * 10 * 4 / 10 / 40);
  LogoTrackingState = 0;
  EXPECT_EQ(LastImageScreenWidth, 1024u);
}

TEST_F(PostImageTest, AnImageLargerThanTheScreenIsDrawnOnlyScaledOrInALargerMode) {
  std::vector<uint8_t> Big = SolidBmp(1200, 900, 0x00FF00);
  UINTN Width = 0, Height = 0;
  EXPECT_EQ(DrawPostImage(Big.data(), Big.size(), 0, 0, 0, TRUE, &Width, &Height), EFI_UNSUPPORTED)
      << "scaling on but no tracking: not drawn";
  EXPECT_EQ(Width, 0u);
  EXPECT_EQ(LastDraw(), nullptr);
  EXPECT_EQ(DrawPostImage(Big.data(), Big.size(), 0, 0, 0, FALSE, &Width, &Height), EFI_UNSUPPORTED);

  PostImageScaling = 0;
  ASSERT_EQ(DrawPostImage(Big.data(), Big.size(), 0, 0, 0, TRUE, &Width, &Height), EFI_SUCCESS);
  EXPECT_EQ(Display().Width(), 1280u) << "the nearest mode, 1280 x 1024";
  EXPECT_EQ(Width, 1200u);
  EXPECT_EQ(LastImageScreenWidth, 1280u);
  EXPECT_EQ(LastImageScreenHeight, 1024u);
  PostImageScaling = 1;
}

TEST_F(PostImageTest, BmpAndJpegAreDecodedAndAnythingElseIsRefused) {
  UINTN Width = 0, Height = 0;
  std::vector<uint8_t> Bmp = SolidBmp(16, 8, 0xFF0000);
  ASSERT_EQ(DrawPostImage(Bmp.data(), Bmp.size(), 0, 5, 5, FALSE, &Width, &Height), EFI_SUCCESS);
  EXPECT_EQ(Display().Pixel(5, 5), 0xFF0000u);

  std::vector<uint8_t> Rgb(20 * 10 * 3, 0);
  for (size_t Index = 0; Index < Rgb.size(); Index += 3) Rgb[Index + 1] = 0xFF;
  std::vector<uint8_t> Jpeg = image_tests::EncodeJpeg(20, 10, Rgb);
  ASSERT_EQ(DrawPostImage(Jpeg.data(), Jpeg.size(), 0, 100, 100, FALSE, &Width, &Height), EFI_SUCCESS);
  EXPECT_EQ(Width, 20u);
  EXPECT_EQ(Height, 10u);
  EXPECT_GT((Display().Pixel(105, 105) >> 8) & 0xFF, 0xF0u) << "green";

  std::vector<uint8_t> Png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  EXPECT_EQ(DrawPostImage(Png.data(), Png.size(), 0, 0, 0, FALSE, &Width, &Height), EFI_UNSUPPORTED);
  std::vector<uint8_t> Empty = SolidBmp(0, 4, 0);
  EXPECT_EQ(DrawPostImage(Empty.data(), Empty.size(), 0, 0, 0, FALSE, &Width, &Height), EFI_UNSUPPORTED);

  GraphicsOutput = nullptr;
  Display().Uninstall();
  EXPECT_EQ(DrawPostImage(Bmp.data(), Bmp.size(), 0, 0, 0, FALSE, &Width, &Height), EFI_UNSUPPORTED)
      << "no graphics output";
}

TEST_F(PostImageTest, BilinearScalingWeighsTheFourNeighboursInEighthsOfEightBits) {
  // Blue values 0, 100 / 200, 40 scaled from 2 x 2 to 3 x 3: steps of 170/256.
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Source[4] = {{0, 1, 2, 9}, {100, 1, 2, 9}, {200, 1, 2, 9}, {40, 1, 2, 9}};
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Destination[9] = {};
  ScaleBltBilinear(Source, 2, 2, Destination, 3, 3);
  const UINT8 Blue[9] = {0, 66, 100, 132, 84, 60, 200, 93, 40};
  for (int Index = 0; Index < 9; Index++) {
    EXPECT_EQ(Destination[Index].Blue, Blue[Index]) << "pixel " << Index;
    EXPECT_EQ(Destination[Index].Green, 1) << "a constant stays";
    EXPECT_EQ(Destination[Index].Reserved, 0) << "the fourth byte is not computed";
  }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Untouched = {7, 7, 7, 7};
  ScaleBltBilinear(Source, 2, 2, &Untouched, 0, 3);
  EXPECT_EQ(Untouched.Blue, 7) << "no size, no division";
}

TEST_F(PostImageTest, TheNearestModeWinsAndATieGoesToTheLaterMode) {
  Display().SetModes({{1000, 700}, {1100, 800}, {640, 480}});
  RelocateGraphicsOutput();
  ASSERT_EQ(SetNearestGraphicsMode(1050, 750), EFI_SUCCESS);
  EXPECT_EQ(Display().CurrentMode(), 1u) << "both 100 away";
  ASSERT_EQ(SetNearestGraphicsMode(600, 500), EFI_SUCCESS);
  EXPECT_EQ(Display().CurrentMode(), 2u);
}

TEST_F(PostImageTest, TwoTrackedImagesMakeOneLogoBoxAndItsBmp) {
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> First = Solid(10, 10, 100);
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Second = Solid(20, 5, 150);
  LogoTrackingState = 1;
  BlitPostImage(First.data(), 0, 10, 10, 100, 100, 10);
  BlitPostImage(Second.data(), 0, 20, 5, 105, 120, 20);
  EXPECT_EQ(LogoTrackingState, 3);
  LogoTrackingState = 0;
  UINTN X, Y, Width, Height;
  TrackLogoBounds(&X, &Y, &Width, &Height, FALSE);
  EXPECT_EQ(X, 100u);
  EXPECT_EQ(Y, 100u);
  EXPECT_EQ(Width, 25u);
  EXPECT_EQ(Height, 25u);

  UINT8 *Bmp = (UINT8 *)CaptureLogoAsBmp();
  ASSERT_NE(Bmp, nullptr);
  BmpPicture Picture = ReadBmp24(Bmp, 4u << 20);
  ASSERT_TRUE(Picture.Valid);
  EXPECT_EQ(Picture.Width, 25u);
  EXPECT_EQ(Picture.Pixels[0], 100u << 16);
  EXPECT_EQ(Picture.Pixels[20 * 25 + 5], 150u << 16) << "the second image inside the box";
  EXPECT_EQ(Picture.Pixels[24], 0u) << "screen between them";
  DxeFreePool(Bmp);
}

TEST_F(PostImageTest, TheCapturedLogoIsAnHonest24BitBmpForOddWidths) {
  for (UINT32 Width : {1u, 2u, 3u, 5u}) {
    std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Image(Width * 2);
    for (UINT32 Index = 0; Index < Width * 2; Index++) {
      Image[Index] = EFI_GRAPHICS_OUTPUT_BLT_PIXEL{(UINT8)Index, (UINT8)(Index * 2), (UINT8)(Index + 100), 0};
    }
    LogoTrackingState = 1;
    BlitPostImage(Image.data(), 0, Width, 2, 7, 9, Width);
    LogoTrackingState = 0;
    UINT8 *Bmp = (UINT8 *)CaptureLogoAsBmp();
    ASSERT_NE(Bmp, nullptr) << Width;
    UINT32 Stride = (Width * 3 + 3) & ~3u;
    BmpPicture Picture = ReadBmp24(Bmp, 4u << 20);
    ASSERT_TRUE(Picture.Valid) << Width;
    EXPECT_EQ(Picture.ImageSize, Stride * 2) << "the size of the rows as written, width " << Width;
    EXPECT_EQ(Picture.FileSize, 54 + Stride * 2) << Width;
    EXPECT_EQ(Picture.PixelOffset, 54u);
    EXPECT_EQ(Picture.Width, Width);
    EXPECT_EQ(Picture.Height, 2u);
    for (UINT32 Index = 0; Index < Width * 2; Index++) {
      EXPECT_EQ(Picture.Pixels[Index], (UINT32)(Index + 100) << 16 | (UINT32)(UINT8)(Index * 2) << 8 | Index)
          << "width " << Width << " pixel " << Index;
    }
    // The product's own converter reads it back the same.
    VOID *Blt = nullptr;
    UINTN Size = 0, W = 0, H = 0;
    ASSERT_EQ(ConvertBmpToGopBlt(Bmp, Picture.FileSize, &Blt, &Size, &H, &W), EFI_SUCCESS);
    EXPECT_EQ(std::memcmp(Blt, Image.data(), 3), 0);
    DxeFreePool(Blt);
    DxeFreePool(Bmp);
  }
  LogoBounds = {};
  EXPECT_EQ(CaptureLogoAsBmp(), nullptr) << "no logo tracked";
}

TEST_F(PostImageTest, OneBootGraphicsTableStandsForTheLogoWithAValidChecksum) {
  VOID *FirstImage = DxeAllocateZeroPool(64);
  VOID *SecondImage = DxeAllocateZeroPool(64);
  ASSERT_EQ(InstallBgrtTable(FirstImage, 30, 40, FALSE), EFI_SUCCESS);
  UINTN FirstKey = BgrtTableKey;
  ASSERT_EQ(InstallBgrtTable(SecondImage, 50, 60, FALSE), EFI_SUCCESS);
  auto Tables = Acpi().WithSignature("BGRT");
  ASSERT_EQ(Tables.size(), 1u) << "the second replaces the first";
  EXPECT_NE(BgrtTableKey, FirstKey);
  const std::vector<uint8_t> &Table = Tables[0];
  ASSERT_EQ(Table.size(), 56u);
  EXPECT_TRUE(host::AcpiTableDevice::ChecksumValid(Table));
  EXPECT_EQ(Table[8], 1) << "revision";
  EXPECT_EQ(std::memcmp(&Table[28], "BRX ", 4), 0);
  EXPECT_EQ(Table[36], 1) << "version";
  EXPECT_EQ(Table[38], 1) << "displayed";
  EXPECT_EQ(Table[39], 0) << "a bitmap";
  UINT64 Address;
  std::memcpy(&Address, &Table[40], 8);
  EXPECT_EQ(Address, (UINT64)(UINTN)SecondImage);
  UINT32 X, Y;
  std::memcpy(&X, &Table[48], 4);
  std::memcpy(&Y, &Table[52], 4);
  EXPECT_EQ(X, 50u);
  EXPECT_EQ(Y, 60u);

  for (int Round = 0; Round < 2; Round++) {
    UINTN Key = BgrtTableKey;
    ClearBgrtDisplayedStatus();
    EXPECT_NE(BgrtTableKey, Key) << "reinstalled under a new key";
    Tables = Acpi().WithSignature("BGRT");
    ASSERT_EQ(Tables.size(), 1u);
    EXPECT_EQ(Tables[0][38], 0) << "round " << Round;
    EXPECT_TRUE(host::AcpiTableDevice::ChecksumValid(Tables[0])) << "round " << Round;
  }
  RemoveBgrtTable();
  EXPECT_EQ(BgrtTable, nullptr);
  EXPECT_TRUE(Acpi().WithSignature("BGRT").empty());
}

TEST_F(PostImageTest, AFailedInstallKeepsThePreviousTableAndLeavesTheImageToTheCaller) {
  VOID *Image = DxeAllocateZeroPool(64);
  ASSERT_EQ(InstallBgrtTable(Image, 0, 0, FALSE), EFI_SUCCESS);
  VOID *Kept = BgrtTable;
  Fw().faults().Fail("InstallAcpiTable", EFI_OUT_OF_RESOURCES);
  VOID *Other = DxeAllocateZeroPool(64);
  EXPECT_EQ(InstallBgrtTable(Other, 0, 0, FALSE), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(BgrtTable, Kept);
  EXPECT_EQ(Acpi().WithSignature("BGRT").size(), 1u);
  DxeFreePool(Other);
}

}  // namespace
}  // namespace post_tests
