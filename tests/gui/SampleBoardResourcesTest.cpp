// The sample board's GUI resources as the driver finds them: the front
// end's three font files in the main volume, the image file served through
// the GUI platform protocol, and invalid.png on the board's own volume.
#include <memory>

#include "host/board/SampleBoard.h"
#include "host/board/SampleGuiResources.h"
#include "protocol/GuiPlatform.h"
#include "tests/gui/GuiTest.h"

namespace gui_tests {
namespace {

class SampleBoardResourcesTest : public GuiTest {
 protected:
  virtual host::SampleBoardOptions Options() { return {}; }
  void SetUp() override {
    GuiTest::SetUp();
    Board = std::make_unique<host::SampleBoard>(Fw(), _ModuleEntryPoint, Options());
  }
  void TearDown() override {
    FreeImageCaches();
    GuiTest::TearDown();
    Board.reset();
  }
  std::unique_ptr<host::SampleBoard> Board;
};

TEST_F(SampleBoardResourcesTest, FontsImagesAndThePlaceholderAreThere) {
  for (const EFI_GUID &Font : host::kFontFileGuids) {
    std::vector<uint8_t> Bytes = ReadRawSection(Bs(), Font);
    GFX_FONT_INFO Info;
    EXPECT_TRUE(GfxQueryFont(Bytes.data(), Bytes.size(), &Info));
    EXPECT_NE(Info.FamilyName[0], 0);
  }
  CGfxBitmap **Holder = GetPlaceholderImage();
  EXPECT_EQ((*Holder)->Width(), 16);  // decoded from the board volume's invalid.png
  for (UINT16 Id : {2560, 2561, 2385, 2444, 2800}) {
    CGfxBitmap *Image = LoadImageById(Holder, &gGuiImageFileGuid, Id);
    EXPECT_NE(Image, *Holder) << Id;
  }
  EXPECT_EQ(LoadImageById(Holder, &gGuiImageFileGuid, 1), *Holder);  // no such image
}

class BoardWithoutGuiResourcesTest : public SampleBoardResourcesTest {
  host::SampleBoardOptions Options() override {
    host::SampleBoardOptions Without;
    Without.GuiResources = false;
    return Without;
  }
};

TEST_F(BoardWithoutGuiResourcesTest, HasNoGuiPlatformAndOnlyTheEmptyPlaceholder) {
  EXPECT_EQ((*GetPlaceholderImage())->Width(), 1);
  GUI_PLATFORM_PROTOCOL *Platform = NULL;
  EXPECT_EQ(Bs()->LocateProtocol(&gGuiPlatformProtocolGuid, NULL, (VOID **)&Platform), EFI_NOT_FOUND);
}

}  // namespace
}  // namespace gui_tests
