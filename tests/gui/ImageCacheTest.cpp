// The image loader and cache: the three caches and their keys, the
// platform's id routing, failures and retries, pixel images replacing
// others, the placeholder, and the decoders it uses.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "gui/image/ImageDecoder.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/fv/FirmwareVolumes.h"
#include "host/gui/GuiPlatform.h"
#include "host/gui/ImageContainer.h"
#include "host/storage/Storage.h"
#include "protocol/GuiPlatform.h"
#include "tests/gui/GuiTest.h"
#include "tests/gui/ImageTestData.h"

namespace gui_tests {
namespace {

namespace fs = std::filesystem;

// The tests run the image loader against files in a temporary directory mounted as a volume,
// images in a firmware volume, and a platform protocol that records its calls. A result is judged
// by pointer identity, since a failed request returns the placeholder bitmap and a cached one
// returns the same bitmap again, and by the counts of cached images, file opens and platform
// calls. The decoder tests skip the caches and hand bytes straight to the decoders. The caches are
// shared state outside the fixture, so TearDown has to empty them before the next test counts
// entries.
const EFI_GUID kOtherImageFile = {0x0BADF00D, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
// Serves both as the name of a firmware volume file and, cast to bytes, as the 16-byte key of a
// pixel image, which lets one test reach the same cache entry from both sides.
const EFI_GUID kLogoFile = {0x600D1060, 0x4321, 0x8765, {8, 7, 6, 5, 4, 3, 2, 1}};

// Volume and Platform stay null until MountDir or ServeImages makes them, so a test that calls
// neither runs with no image directory and no platform protocol, which some of the failure cases
// rely on.
class ImageCacheTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Main = &Fw().volumes().Add({0xABCDEF01, 0x2345, 0x6789, {1, 1, 2, 2, 3, 3, 4, 4}});
    // Process id and test name together keep parallel runs and tests apart. A reused process id
    // can still meet old files, hence the remove_all before the directory is made.
    Dir = fs::temp_directory_path() / ("images-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  // The order matters: the platform and the volume were built on Fw(), so they go before the base
  // class tears down, and the directory is deleted last, when no volume is mounted on it.
  void TearDown() override {
    FreeImageCaches();
    Platform.reset();
    Volume.reset();
    GuiTest::TearDown();
    fs::remove_all(Dir);
  }

  // An existing file of that name is overwritten. The stream is a temporary that closes at the end
  // of the statement, so the bytes are on disk when the method returns.
  void PutFile(const std::string &Name, const std::vector<uint8_t> &Bytes) {
    std::ofstream(Dir / Name, std::ios::binary).write((const char *)Bytes.data(), (std::streamsize)Bytes.size());
  }
  // Files written after mounting are found as well; the retry test depends on that.
  void MountDir() { Volume = std::make_unique<host::DirectoryVolume>(Fw(), Dir.string(), u"IMAGES"); }

  // The GUI image file Source with Images, and the platform protocol.
  void ServeImages(const EFI_GUID &Source, const std::map<uint16_t, std::vector<uint8_t>> &Images) {
    // Removing first makes a second call with the same Source replace the images instead of adding
    // another file of that name.
    Main->RemoveFile(Source);
    Main->AddFile({Source, EFI_FV_FILETYPE_FREEFORM, {{EFI_SECTION_RAW, host::PackImageContainer(Images), {}, {}}}});
    // One platform object serves repeated calls, so its recorded calls and chosen answer survive
    // when a second image file is added.
    if (!Platform) Platform = std::make_unique<host::GuiPlatform>(Fw());
  }
  // Stores the bytes as a single raw section with no image container around them, the form the
  // tests request with id 0. Any earlier file of that name is replaced.
  void PutRawFile(const EFI_GUID &Name, const std::vector<uint8_t> &Bytes) {
    Main->RemoveFile(Name);
    Main->AddFile({Name, EFI_FV_FILETYPE_FREEFORM, {{EFI_SECTION_RAW, Bytes, {}, {}}}});
  }

  // Not owned: it points at the volume added to Fw() in SetUp.
  host::FirmwareVolume *Main = nullptr;
  fs::path Dir;
  std::unique_ptr<host::DirectoryVolume> Volume;
  std::unique_ptr<host::GuiPlatform> Platform;
};

TEST_F(ImageCacheTest, PathRequestsDecodeOnceAndShareTheBitmap) {
  PutFile("a.png", SolidPng(3, 2, 0xFF336699));
  MountDir();
  CGfxBitmap **Holder = GetPlaceholderImage();
  CGfxBitmap *First = LoadImageByPath(Holder, "file://a.png");
  // Being different from *Holder is the sign of success here, because a failed load would return
  // exactly that bitmap.
  ASSERT_NE(First, *Holder);
  EXPECT_EQ(First->Width(), 3);
  EXPECT_EQ(First->GetPixel(1, 1), 0xFF336699u);
  // Taken after the first load, so that only opens made by the repeated request would change it.
  unsigned Opens = Volume->FileOpens();
  EXPECT_EQ(LoadImageByPath(Holder, "file://a.png"), First);
  EXPECT_EQ(Volume->FileOpens(), Opens);  // the second request touched no file
  EXPECT_EQ(ImageCacheCount(), 1u);
  // Keys are the text as given.
  EXPECT_NE(LoadImageByPath(Holder, "FILE://a.png"), First);
  EXPECT_EQ(ImageCacheCount(), 2u);
}

// Failures must leave no cache entry behind. If one did, a file that appears later would stay
// hidden behind the placeholder.
TEST_F(ImageCacheTest, FailuresGiveThePlaceholderAndAreRetried) {
  PutFile("junk.png", std::vector<uint8_t>(64, 0x42));  // neither JPEG nor PNG: the BMP decoder refuses it
  MountDir();
  CGfxBitmap **Holder = GetPlaceholderImage();
  ASSERT_NE(Holder, nullptr);
  EXPECT_EQ(LoadImageByPath(Holder, "file://junk.png"), *Holder);
  EXPECT_EQ(LoadImageByPath(Holder, "file://absent.png"), *Holder);
  std::string Long = "file://" + std::string(249, 'x');  // 256 characters
  EXPECT_EQ(LoadImageByPath(Holder, Long.c_str()), *Holder);
  EXPECT_EQ(LoadImageByPath(Holder, NULL), *Holder);
  // Four failed requests and the placeholder itself add nothing to the count.
  EXPECT_EQ(ImageCacheCount(), 0u);
  PutFile("absent.png", SolidPng(1, 1, 0xFFFFFFFF));
  EXPECT_NE(LoadImageByPath(Holder, "file://absent.png"), *Holder);  // tried again
  EXPECT_EQ(ImageCacheCount(), 1u);
}

// No volume is mounted, so invalid.png cannot be found and the placeholder falls back to a single
// fully transparent pixel.
TEST_F(ImageCacheTest, PlaceholderIsAnEmptyPixelWithoutInvalidPng) {
  CGfxBitmap **Holder = GetPlaceholderImage();
  ASSERT_NE(Holder, nullptr);
  ASSERT_NE(*Holder, nullptr);
  EXPECT_EQ((*Holder)->Width(), 1);
  EXPECT_EQ((*Holder)->Height(), 1);
  EXPECT_EQ((*Holder)->GetPixel(0, 0), 0u);
  // The address of the holder is stable as well, so callers may keep it.
  EXPECT_EQ(GetPlaceholderImage(), Holder);
}

TEST_F(ImageCacheTest, PlaceholderIsDecodedOnceFromInvalidPng) {
  PutFile("invalid.png", SolidPng(5, 4, 0xFFFF00FF));
  MountDir();
  CGfxBitmap **Holder = GetPlaceholderImage();
  EXPECT_EQ((*Holder)->Width(), 5);
  EXPECT_EQ((*Holder)->GetPixel(2, 2), 0xFFFF00FFu);
  GetPlaceholderImage();
  // A null holder is accepted. The file does not exist, so this request must not raise the open
  // count either.
  LoadImageByPath(NULL, "file://absent.png");
  // The one open is that of invalid.png, made by the first GetPlaceholderImage; the later calls
  // reuse the decoded bitmap.
  EXPECT_EQ(Volume->FileOpens(), 1u);
}

// The ids sit on both sides of each range edge. 2385 to 2414 and 2415 to 2444 go to the indexed
// call, with the index counted from the start of the range: 2414 - 2385 = 29, and 2415 starts
// again at 0. The neighbours 2384 and 2445 take the plain call.
TEST_F(ImageCacheTest, IdRequestsGoToThePlatformByRangeAndAreCachedPerFile) {
  std::map<uint16_t, std::vector<uint8_t>> Images;
  // Each image carries its id in its colour, for example 2384 as 0xFF000950, so a mixed-up id
  // shows in the pixel and not just in the recorded call.
  for (uint16_t Id : {100, 2384, 2385, 2414, 2415, 2444, 2445}) Images[Id] = SolidPng(2, 2, 0xFF000000u | Id);
  ServeImages(gGuiImageFileGuid, Images);
  ServeImages(kOtherImageFile, {{100, SolidPng(4, 4, 0xFF00FF00)}});
  struct Case {
    uint16_t Id;
    host::GuiPlatform::Function Member;
    uint32_t Index;
  } Cases[] = {
      {2384, host::GuiPlatform::kGetImage, 0},         {2385, host::GuiPlatform::kGetIndexedImage, 0},
      {2414, host::GuiPlatform::kGetIndexedImage, 29}, {2415, host::GuiPlatform::kGetIndexedImage, 0},
      {2444, host::GuiPlatform::kGetIndexedImage, 29}, {2445, host::GuiPlatform::kGetImage, 0},
      {100, host::GuiPlatform::kGetImage, 0},
  };
  CGfxBitmap **Holder = GetPlaceholderImage();
  for (const Case &C : Cases) {
    size_t Before = Platform->Calls().size();
    CGfxBitmap *Bitmap = LoadImageById(Holder, &gGuiImageFileGuid, C.Id);
    ASSERT_EQ(Platform->Calls().size(), Before + 1) << C.Id;
    const host::GuiPlatform::Call &Call = Platform->Calls().back();
    EXPECT_EQ(Call.Member, C.Member) << C.Id;
    EXPECT_EQ(Call.Id, C.Id);
    // Index and Kind are compared for indexed calls only; the zeros in the other rows are fillers.
    if (C.Member == host::GuiPlatform::kGetIndexedImage) {
      EXPECT_EQ(Call.Index, C.Index) << C.Id;
      EXPECT_EQ(Call.Kind, 28u);
    }
    EXPECT_EQ(Bitmap->GetPixel(0, 0), 0xFF000000u | C.Id) << C.Id;
    EXPECT_EQ(LoadImageById(Holder, &gGuiImageFileGuid, C.Id), Bitmap);
    EXPECT_EQ(Platform->Calls().size(), Before + 1) << "cached: " << C.Id;
  }
  // The same id in another image file is another image.
  CGfxBitmap *Other = LoadImageById(Holder, &kOtherImageFile, 100);
  EXPECT_EQ(Other->Width(), 4);
  // Id 100 of this file was loaded by the last row of the loop, so two entries with equal ids and
  // different file GUIDs exist side by side.
  EXPECT_NE(Other, LoadImageById(Holder, &gGuiImageFileGuid, 100));
}

TEST_F(ImageCacheTest, PlatformFailuresGiveThePlaceholderAndFreeWhatCameBack) {
  CGfxBitmap **Holder = GetPlaceholderImage();
  // Runs before ServeImages, while Platform is still null.
  EXPECT_EQ(LoadImageById(Holder, &gGuiImageFileGuid, 7), *Holder);  // no protocol at all
  ServeImages(gGuiImageFileGuid, {{7, SolidPng(2, 2, 0xFF102030)}, {8, {1, 2, 3, 4, 5}}});
  struct Case {
    host::GuiPlatform::Answer Mode;
    uint16_t Id;
  } Cases[] = {
      {host::GuiPlatform::Answer::kError, 7},
      {host::GuiPlatform::Answer::kNullData, 7},  // success and a size, but no data
      {host::GuiPlatform::Answer::kZeroSize, 7},  // data of size 0
      {host::GuiPlatform::Answer::kServe, 8},     // bytes no decoder reads
      {host::GuiPlatform::Answer::kServe, 9},     // not in the file
  };
  for (const Case &C : Cases) {
    Platform->SetAnswer(C.Mode);
    EXPECT_EQ(LoadImageById(Holder, &gGuiImageFileGuid, C.Id), *Holder) << (int)C.Mode << "/" << C.Id;
  }
  // Checked before the answer is switched back, so the successful load below accounts for the
  // single entry at the end.
  EXPECT_EQ(ImageCacheCount(), 0u);
  Platform->SetAnswer(host::GuiPlatform::Answer::kServe);
  EXPECT_NE(LoadImageById(Holder, &gGuiImageFileGuid, 7), *Holder);  // retried, and now it works
  EXPECT_EQ(ImageCacheCount(), 1u);
}

TEST_F(ImageCacheTest, FirmwareVolumeImagesAndPixelImagesShareTheGuidCache) {
  PutRawFile(kLogoFile, SolidPng(6, 6, 0xFF0000FF));
  CGfxBitmap **Holder = GetPlaceholderImage();
  CGfxBitmap *Logo = LoadImageById(Holder, &kLogoFile, 0);
  ASSERT_NE(Logo, *Holder);
  EXPECT_EQ(Logo->Width(), 6);
  // Three bytes that do not decode: if the second request read the file again, it would get the
  // placeholder instead of Logo.
  PutRawFile(kLogoFile, {9, 9, 9});  // a second request reads nothing
  EXPECT_EQ(LoadImageById(Holder, &kLogoFile, 0), Logo);
  EXPECT_EQ(ImageCacheCount(), 1u);

  // Replacing the cache entry gives up the cache's hold on the old bitmap. Without this extra
  // reference, reading Logo's pixel further down could touch freed memory.
  Logo->AddRef();  // a widget showing the logo
  UINT8 Pixels[2 * 2 * 4] = {0x10, 0x20, 0x30, 0x00, 0x10, 0x20, 0x30, 0x00, 0x10, 0x20, 0x30, 0x00,
                             0x10, 0x20, 0x30, 0x00};
  // The key is the logo's own GUID, so the new picture takes the place of the one loaded from the
  // firmware volume and the count stays at 1.
  CGfxBitmap *Replaced = LoadImageFromPixels(Holder, Pixels, sizeof(Pixels), 2, 2, (const UINT8 *)&kLogoFile);
  EXPECT_NE(Replaced, Logo);
  EXPECT_EQ(ImageCacheCount(), 1u);
  EXPECT_EQ(LoadImageById(Holder, &kLogoFile, 0), Replaced);
  EXPECT_EQ(Logo->GetPixel(0, 0), 0xFF0000FFu);  // the widget's bitmap is still whole
  Logo->Release();

  // A pixel image replaces an earlier pixel image under the same key too.
  CGfxBitmap *Again = LoadImageFromPixels(Holder, Pixels, sizeof(Pixels), 2, 2, (const UINT8 *)&kLogoFile);
  EXPECT_EQ(ImageCacheCount(), 1u);
  EXPECT_EQ(LoadImageById(Holder, &kLogoFile, 0), Again);
  PutRawFile(kLogoFile, {});
  EXPECT_EQ(LoadImageById(Holder, &kOtherImageFile, 0), *Holder);  // no such file: the placeholder
}

TEST_F(ImageCacheTest, PixelImagesAreOpaqueAndAShortBufferLeavesTransparency) {
  CGfxBitmap **Holder = GetPlaceholderImage();
  const UINT8 Key[16] = {1, 2, 3};
  // Three pixels for a 2 x 2 image that needs four. They fill row by row, so the third lands at
  // (0, 1) and (1, 1) gets none.
  UINT8 Blt[3 * 4] = {0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, 0x00, 0x07, 0x08, 0x09, 0x00};
  CGfxBitmap *Bitmap = LoadImageFromPixels(Holder, Blt, sizeof(Blt), 2, 2, Key);
  ASSERT_NE(Bitmap, *Holder);
  EXPECT_EQ(Bitmap->GetPixel(0, 0), 0xFF030201u);  // B, G, R, reserved -> opaque
  EXPECT_EQ(Bitmap->GetPixel(0, 1), 0xFF090807u);
  EXPECT_EQ(Bitmap->GetPixel(1, 1), 0u);           // beyond the buffer
  // Key already holds a good bitmap from the call above, yet a null buffer, a zero length or a
  // negative width gives the placeholder and not that cached bitmap.
  EXPECT_EQ(LoadImageFromPixels(Holder, NULL, 16, 2, 2, Key), *Holder);
  EXPECT_EQ(LoadImageFromPixels(Holder, Blt, 0, 2, 2, Key), *Holder);
  EXPECT_EQ(LoadImageFromPixels(Holder, Blt, sizeof(Blt), -2, 2, Key), *Holder);
}

// BMP is the fallback and not a recognised format: even the single byte 1 is handed to it, and
// refusing bad data is left to the decoder.
TEST_F(ImageCacheTest, DecoderFactoryChoosesByTheFirstBytesAndRewinds) {
  std::vector<uint8_t> Png = SolidPng(1, 1, 0xFFFFFFFF);
  struct Case {
    std::vector<uint8_t> Bytes;
    UINT32 Format;
  } Cases[] = {
      {{0xFF, 0xD8, 0xFF, 0xE0, 0x00}, IMAGE_FORMAT_JPEG},
      {Png, IMAGE_FORMAT_PNG},
      {{'B', 'M', 0, 0}, IMAGE_FORMAT_BMP},
      {{0xFF, 0xD8}, IMAGE_FORMAT_BMP},  // too short for the JPEG magic
      {{1}, IMAGE_FORMAT_BMP},
  };
  for (const Case &C : Cases) {
    PORT_STREAM *Stream = PortOpenMemory(C.Bytes.data(), (UINT32)C.Bytes.size(), FALSE);
    CImageDecoder *Decoder = DecoderFactory(Stream);
    ASSERT_NE(Decoder, nullptr);
    EXPECT_EQ(ImageDecoderFormat(Decoder), C.Format);
    // The factory has to read ahead to choose, and the chosen decoder must still start at the
    // first byte.
    EXPECT_EQ(Stream->Position, 0u);
    // The decoder goes before the stream it was made on.
    DeleteImageDecoder(Decoder);
    PortStreamClose(Stream);
  }
}

TEST_F(ImageCacheTest, PngAlphaIsPremultiplied) {
  std::vector<uint8_t> Png = MakePng(2, 1, {0x80FF0000, 0x00000000});
  CGfxBitmap *Bitmap = DecodeImageBytes(Png.data(), Png.size());
  ASSERT_NE(Bitmap, nullptr);
  // Red 0xFF at alpha 0x80 becomes 255 * 128 / 255 = 128, or 0x80, with the alpha kept.
  EXPECT_EQ(Bitmap->GetPixel(0, 0), 0x80800000u);
  EXPECT_EQ(Bitmap->GetPixel(1, 0), 0u);
  Bitmap->Release();
  std::vector<uint8_t> Cut(Png.begin(), Png.begin() + (long)Png.size() / 2);
  EXPECT_EQ(DecodeImageBytes(Cut.data(), Cut.size()), nullptr);  // truncated
}

TEST_F(ImageCacheTest, BmpDepthsAndRowOrder) {
  // 1 bit, 10 pixels wide: 2 bytes and 2 of padding per row; bits after the
  // tenth are ignored.
  std::vector<uint8_t> OneBit = MakeBmp(10, 1, 1, {0x00000000, 0x00FFFFFF}, {0xA0, 0x7F, 0, 0});
  // 4 bits, 3 wide: the second byte's low nibble is ignored.
  std::vector<uint8_t> FourBit = MakeBmp(3, 1, 4, {0x000000FF, 0x0000FF00, 0x00FF0000}, {0x01, 0x2F, 0, 0});
  // 24 bits, 1 x 2, bottom-up: the first stored row is the bottom one.
  std::vector<uint8_t> TwentyFour = MakeBmp(1, 2, 24, {}, {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0});
  // 32 bits, top-down (negative height); the fourth byte is skipped.
  std::vector<uint8_t> ThirtyTwo = MakeBmp(1, -2, 32, {}, {0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, 0x00});
  // 24 bits, 7 wide: four pixels at a time, then one by one.
  std::vector<uint8_t> WideBytes(24, 0);
  // Bytes 1 to 21 are the seven pixels of three bytes, and the last three of the 24 stay zero as
  // padding. Pixel 2 is made of bytes 7, 8, 9 and reads 0xFF090807; pixel 5 of 0x10, 0x11, 0x12.
  for (uint8_t Byte = 0; Byte < 21; Byte++) {
    WideBytes[Byte] = (uint8_t)(Byte + 1);
  }
  std::vector<uint8_t> Wide = MakeBmp(7, 1, 24, {}, WideBytes);
  // 8 bits with an index beyond the colour map.
  std::vector<uint8_t> Eight = MakeBmp(2, 1, 8, {0x00112233}, {0x00, 0x09, 0, 0});
  // Expected values follow from the stored bits. 0xA0 begins 1, 0, so the first 1-bit pixels are
  // white and black, and the tenth is the second bit of 0x7F, white. In the 4-bit row, 0x01 0x2F
  // gives indices 0, 1, 2. Index 9 in a one-entry map shows the colour of entry 0.
  struct Case {
    const char *Name;
    const std::vector<uint8_t> *Bytes;
    int X, Y;
    uint32_t Pixel;
  } Cases[] = {
      {"1-bit first", &OneBit, 0, 0, 0xFFFFFFFF}, {"1-bit second", &OneBit, 1, 0, 0xFF000000},
      {"1-bit tenth", &OneBit, 9, 0, 0xFFFFFFFF}, {"4-bit high nibble", &FourBit, 0, 0, 0xFF0000FF},
      {"4-bit third", &FourBit, 2, 0, 0xFFFF0000}, {"24-bit bottom-up", &TwentyFour, 0, 1, 0xFF030201},
      {"24-bit top", &TwentyFour, 0, 0, 0xFF060504}, {"32-bit top-down", &ThirtyTwo, 0, 0, 0xFF030201},
      {"8-bit bad index", &Eight, 1, 0, 0xFF112233},
      {"24-bit wide, third", &Wide, 2, 0, 0xFF090807},  {"24-bit wide, sixth", &Wide, 5, 0, 0xFF121110},
  };
  for (const Case &C : Cases) {
    CGfxBitmap *Bitmap = DecodeImageBytes(C.Bytes->data(), C.Bytes->size());
    ASSERT_NE(Bitmap, nullptr) << C.Name;
    EXPECT_EQ(Bitmap->GetPixel(C.X, C.Y), C.Pixel) << C.Name;
    // DecodeImageBytes bypasses the caches, so the caller holds the reference and has to release
    // it.
    Bitmap->Release();
  }
}

TEST_F(ImageCacheTest, HostileBmpHeadersAreRefused) {
  // The rows would take 32768 * 3 * 32768 bytes, 3 GiB, which does not fit a signed 32-bit size;
  // only four bytes follow the header.
  std::vector<uint8_t> Huge = MakeBmp(32768, 32768, 24, {}, {0, 0, 0, 0});
  std::vector<uint8_t> Short = MakeBmp(4, 4, 24, {}, std::vector<uint8_t>(20));  // rows need 48 bytes
  std::vector<uint8_t> Compressed = MakeBmp(1, 1, 8, {0}, {0, 0, 0, 0}, 1);
  std::vector<uint8_t> Depth = MakeBmp(1, 1, 16, {}, {0, 0, 0, 0});
  std::vector<uint8_t> Palette = MakeBmp(1, 1, 8, {}, {});  // no room for the 256-entry map
  std::vector<uint8_t> Offset = MakeBmp(1, 1, 24, {}, {0, 0, 0, 0});
  // Offset 10 of the header says where the rows start. This points almost 4 GiB into a file of 58
  // bytes.
  Put32(Offset, 10, 0xFFFFFFF0);
  for (const std::vector<uint8_t> *Bytes : {&Huge, &Short, &Compressed, &Depth, &Palette, &Offset}) {
    EXPECT_EQ(DecodeImageBytes(Bytes->data(), Bytes->size()), nullptr);
  }
}

TEST_F(ImageCacheTest, AJpegHeaderWithoutTablesIsRefused) {
  // The first four bytes select the JPEG decoder, so the refusal is its own. The segment announces
  // 16 bytes and the data ends after 7.
  const uint8_t Jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0};
  EXPECT_EQ(DecodeImageBytes(Jpeg, sizeof(Jpeg)), nullptr);
}

}  // namespace
}  // namespace gui_tests

namespace gui_tests {
namespace {

// A cut file may be refused or decoded, but a bitmap that does come back must have the full 3 x 2
// size.
TEST_F(ImageCacheTest, EveryCutOfAnImageFileDecodesWholeOrNotAtAll) {
  std::vector<uint8_t> Bmp = MakeBmp(3, 2, 24, {}, std::vector<uint8_t>(24, 0x80));
  std::vector<uint8_t> Png = MakePng(3, 2, std::vector<uint32_t>(6, 0xFF808080));
  for (const std::vector<uint8_t> *File : {&Bmp, &Png}) {
    for (size_t Length = 1; Length <= File->size(); Length++) {
      // Each prefix is copied into a vector of its own, so the decoder gets a buffer that really
      // ends at the cut, with no further file bytes behind it.
      std::vector<uint8_t> Cut(File->begin(), File->begin() + (std::ptrdiff_t)Length);
      CGfxBitmap *Bitmap = DecodeImageBytes(Cut.data(), Cut.size());
      if (Bitmap != NULL) {
        EXPECT_EQ(Bitmap->Width(), 3) << Length;
        EXPECT_EQ(Bitmap->Height(), 2) << Length;
        Bitmap->Release();
      }
    }
    // The complete file must decode, which keeps the loop above from passing merely because every
    // length was refused.
    CGfxBitmap *Whole = DecodeImageBytes(File->data(), File->size());
    ASSERT_NE(Whole, nullptr);
    EXPECT_EQ(Whole->GetPixel(2, 1), 0xFF808080u);
    Whole->Release();
  }
}

}  // namespace
}  // namespace gui_tests
