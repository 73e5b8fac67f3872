// The screen capture's file: the BMP layout of a frame copy, its name from
// the clock and the USB volume's index, and the messages of each outcome.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/rtl/Rtl.h"
#include "frontend/node/GuiNode.h"
#include "gui/app/Application.h"
#include "gui/compose/Compositor.h"
#include "gui/controls/ListBox.h"
#include "gui/gfx/Gfx.h"
#include "host/devpath/DevicePaths.h"
#include "host/rt/RealTimeClock.h"
#include "tools/ToolsTest.h"
#include "tools/capture/ScreenCapture.h"
#include "tools/files/FileHelpers.h"

namespace testing_support {
namespace {

namespace paths = host::paths;

class ScreenCaptureTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    RegisterOwnStrings();
  }
  void TearDown() override {
    ScreenCaptureFreeFrame();
    ScreenCaptureClose();
    ScreenCaptureFreeDialog();
    ScreenCaptureBusy = 0;
    FreeGuiToolkit();
    ToolsTest::TearDown();
  }
  // A kept frame of Width x Height whose pixel (x, y) is 0xYYYYXXXX, rows
  // RowBytes apart (the padding bytes 0xEE).
  void MakeFrame(UINT32 Width, UINT32 Height, UINT32 RowBytes) {
    ScreenCaptureFreeFrame();
    UINT8 *Pixels = (UINT8 *)DxeAllocatePool((UINTN)RowBytes * Height);
    std::memset(Pixels, 0xEE, (size_t)RowBytes * Height);
    for (UINT32 Y = 0; Y < Height; Y++) {
      for (UINT32 X = 0; X < Width; X++) {
        UINT32 Value = Y << 16 | X;
        std::memcpy(Pixels + (size_t)Y * RowBytes + 4 * X, &Value, 4);
      }
    }
    ScreenCaptureFrame = {Pixels, Width, Height, RowBytes};
  }
  // The compositor's last frame: Width x Height of one colour.
  void ComposedFrame(INT32 Width, INT32 Height, UINT32 Color) {
    CScreenCompositor *Compositor = CScreenCompositor::GetInstance();
    ASSERT_NE(Compositor, nullptr);
    Compositor->FrameBitmap = CGfxBitmap::Create(Width, Height);
    ASSERT_NE(Compositor->FrameBitmap, nullptr);
    Compositor->FrameBitmap->Erase(Color);
  }
  void SetClock(UINT16 Year, UINT8 Month, UINT8 Day, UINT8 Hour, UINT8 Minute, UINT8 Second) {
    EFI_TIME Time{};
    Time.Year = Year;
    Time.Month = Month;
    Time.Day = Day;
    Time.Hour = Hour;
    Time.Minute = Minute;
    Time.Second = Second;
    ASSERT_EQ(Fw().rtc().SetTime(&Time), EFI_SUCCESS);
  }
  static std::vector<uint8_t> ReadFile(const std::filesystem::path &Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }
  static UINT32 U32(const std::vector<uint8_t> &Bytes, size_t Offset) {
    UINT32 Value;
    std::memcpy(&Value, Bytes.data() + Offset, 4);
    return Value;
  }
};

TEST_F(ScreenCaptureTest, BmpLayoutOfAPaddedFrame) {
  // Rows of 4 pixels stored 20 bytes apart: the file holds 16 bytes a row,
  // the last row first, and no padding byte.
  std::filesystem::path Stick = AddVolume("stick", paths::UsbStickVolumePath(1));
  ASSERT_EQ(VolumeListBuild(), EFI_SUCCESS);
  MakeFrame(4, 3, 20);
  EFI_FILE_PROTOCOL *File = OpenFileOnVolume(&gVolumeList, u"fs0:\\SHOT.BMP",
                                             EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE);
  ASSERT_NE(File, nullptr);
  EXPECT_EQ(ScreenshotBmp(File, &ScreenCaptureFrame), EFI_SUCCESS);
  File->Close(File);
  std::vector<uint8_t> Bytes = ReadFile(Stick / "SHOT.BMP");
  ASSERT_EQ(Bytes.size(), 54u + 48u);
  const uint8_t Header[54] = {'B', 'M', 102, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0,
                              1,   0,   32,  0, 0, 0, 0, 0, 48, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + 54), std::vector<uint8_t>(Header, Header + 54));
  for (UINT32 Row = 0; Row < 3; Row++) {
    for (UINT32 X = 0; X < 4; X++) {
      EXPECT_EQ(U32(Bytes, 54 + 16 * Row + 4 * X), (2 - Row) << 16 | X) << Row << "," << X;
    }
  }
}

TEST_F(ScreenCaptureTest, SavedOnTheChosenUsbVolumeByItsIndex) {
  // Volumes 0 SATA, 1 USB, 2 SATA, 3 USB: the second USB row is volume 3.
  AddVolume("disk0", paths::SataDiskVolumePath(0));
  AddVolume("usb1", paths::UsbStickVolumePath(1));
  AddVolume("disk2", paths::SataDiskVolumePath(2));
  std::filesystem::path Second = AddVolume("usb3", paths::UsbStickVolumePath(2));
  ASSERT_EQ(VolumeListBuild(), EFI_SUCCESS);
  ASSERT_EQ(gVolumeList.UsbCount, 2u);
  SetClock(2019, 3, 7, 8, 5, 9);
  // A longer file of the same name from an earlier capture is replaced
  // whole.
  std::ofstream(Second / "190307080509.BMP", std::ios::binary) << std::string(5000000, 'x');
  MakeFrame(1024, 768, 4096);

  EXPECT_EQ(ScreenCaptureSave(1), EFI_SUCCESS);
  std::vector<uint8_t> Bytes = ReadFile(Second / "190307080509.BMP");
  EXPECT_EQ(Bytes.size(), 3145782u);
  EXPECT_EQ(U32(Bytes, 54), 767u << 16) << "the first row in the file is the screen's bottom row";
  ASSERT_EQ(gPostMessageRecord.Boxes.size(), 1u);
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Title, "Screen Capture Successfully");
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Text, "Image saved in fs3:\\190307080509.BMP");
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Type, 1);

  EXPECT_EQ(ScreenCaptureSave(2), EFI_INVALID_PARAMETER) << "no third USB volume";
  EXPECT_EQ(gPostMessageRecord.Boxes.size(), 1u);
}

TEST_F(ScreenCaptureTest, FailuresShowTheirMessages) {
  AddVolume("readonly", paths::UsbStickVolumePath(1), false);
  AddVolume("small", paths::UsbStickVolumePath(2), true, 1 << 20);
  ASSERT_EQ(VolumeListBuild(), EFI_SUCCESS);
  MakeFrame(1024, 768, 4096);
  EXPECT_EQ(ScreenCaptureSave(0), EFI_ACCESS_DENIED);
  EXPECT_NE(ScreenCaptureSave(1), EFI_SUCCESS);
  ScreenCaptureFreeFrame();
  EXPECT_EQ(ScreenCaptureSave(1), EFI_UNSUPPORTED) << "no frame kept";
  ASSERT_EQ(gPostMessageRecord.Boxes.size(), 3u);
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Title, "Screen Capture Failed");
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Text, "USB flash drive with NTFS format is not supported.");
  EXPECT_EQ(gPostMessageRecord.Boxes[1].Text, "USB flash drive is out of resources.");
  EXPECT_EQ(gPostMessageRecord.Boxes[2].Text, "USB flash drive is out of resources.");
}

TEST_F(ScreenCaptureTest, FileNames) {
  EFI_TIME Time{};
  Time.Year = 2024;
  Time.Month = 12;
  Time.Day = 31;
  Time.Hour = 23;
  Time.Minute = 59;
  Time.Second = 58;
  CHAR16 Name[64];
  ScreenCaptureFileName(Name, 64, u"fs12:\\", &Time);
  EXPECT_EQ(host::ToAscii(Name), "fs12:\\241231235958.BMP");
}

// F12: the frame is copied at once, the dialog lists the USB sticks, and a
// chosen row saves that copy; F12 does nothing while the dialog is open.
TEST_F(ScreenCaptureTest, TheHotKeyCopiesTheFrameAndTheChosenRowSavesIt) {
  AddVolume("disk0", paths::SataDiskVolumePath(0));
  std::filesystem::path Stick = AddVolume("usb1", paths::UsbStickVolumePath(1));
  ComposedFrame(8, 2, 0xFF102030);
  SetClock(2021, 1, 2, 3, 4, 5);
  ASSERT_EQ(ScreenCaptureBegin(), EFI_SUCCESS);
  EXPECT_TRUE(ScreenCaptureDialogOpen);
  UINT64 Count = 0;
  CHAR16 *const *Labels = ScreenCaptureListItems(&Count);
  ASSERT_EQ(Count, 1u);
  EXPECT_EQ(host::ToAscii(Labels[0]), "fs0:\\ [USB 64 MB]") << "numbered by the USB ordinal";
  // The screen changes after the key: the copy is what is saved.
  CScreenCompositor::Existing()->FrameBitmap->Erase(0xFFFFFFFF);
  EXPECT_EQ(ScreenCaptureBegin(), EFI_ALREADY_STARTED);

  ModalDialogActive = 1;
  ScreenCaptureListRequest(0, 0);
  EXPECT_FALSE(ScreenCaptureDialogOpen);
  EXPECT_EQ(ModalDialogActive, 0);
  EXPECT_EQ(gVolumeList.UsbCount, 0u) << "the volume list is freed";
  std::vector<uint8_t> Bytes = ReadFile(Stick / "210102030405.BMP");
  ASSERT_EQ(Bytes.size(), 54u + 64u);
  EXPECT_EQ(U32(Bytes, 18), 8u);
  EXPECT_EQ(U32(Bytes, 54) & 0xFFFFFF, 0x102030u);
  ASSERT_EQ(gPostMessageRecord.Boxes.size(), 1u);
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Text, "Image saved in fs1:\\210102030405.BMP");
}

TEST_F(ScreenCaptureTest, TheDialogClosesOnEscOnlyAndSavesNothing) {
  std::filesystem::path Stick = AddVolume("usb0", paths::UsbStickVolumePath(1));
  ComposedFrame(4, 4, 0xFF000000);
  ASSERT_EQ(ScreenCaptureBegin(), EFI_SUCCESS);
  ScreenCaptureListRequest(SCREEN_CAPTURE_REQUEST_FILL, 0);
  ScreenCaptureListRequest(SCREEN_CAPTURE_REQUEST_KEY, 0x01);
  EXPECT_TRUE(ScreenCaptureDialogOpen) << "another key leaves it open";
  ScreenCaptureListRequest(SCREEN_CAPTURE_REQUEST_KEY, 0x17);
  EXPECT_FALSE(ScreenCaptureDialogOpen);
  EXPECT_TRUE(std::filesystem::is_empty(Stick));
  EXPECT_TRUE(gPostMessageRecord.Boxes.empty());
}

// A hot key that changed the page left the dialog open behind it: the next
// F12 starts afresh instead of being refused for the rest of the session.
TEST_F(ScreenCaptureTest, ADialogLeftBehindGivesWayToTheNextF12) {
  AddVolume("usb0", paths::UsbStickVolumePath(1));
  ComposedFrame(4, 4, 0xFF000000);
  ASSERT_EQ(ScreenCaptureBegin(), EFI_SUCCESS);
  GUI_NODE *Dialog = ShownPage;
  ASSERT_NE(Dialog, nullptr);
  EXPECT_EQ(ScreenCaptureBegin(), EFI_ALREADY_STARTED) << "while it is the page shown";
  ShownPage = nullptr;  // another page came in front
  EXPECT_EQ(ScreenCaptureBegin(), EFI_SUCCESS);
  EXPECT_TRUE(ScreenCaptureDialogOpen);
  EXPECT_NE(ShownPage, nullptr);
  EXPECT_EQ(gVolumeList.UsbCount, 1u);
}

TEST_F(ScreenCaptureTest, WithoutAUsbStickOnlyTheMessageShows) {
  AddVolume("disk0", paths::SataDiskVolumePath(0));
  ComposedFrame(4, 4, 0xFF000000);
  EXPECT_EQ(ScreenCaptureBegin(), EFI_NOT_FOUND);
  EXPECT_FALSE(ScreenCaptureDialogOpen);
  ASSERT_EQ(gPostMessageRecord.Boxes.size(), 1u);
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Title, "Screen Capture Failed");
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Text,
            "Please ensure that USB flash drive with available \r\nspace is plugged in, and try again.");
  EXPECT_EQ(ScreenCaptureBusy, 0) << "busy only while the message is up";
  ScreenCaptureBusy = 1;
  EXPECT_EQ(ScreenCaptureBegin(), EFI_ALREADY_STARTED);
  EXPECT_EQ(gPostMessageRecord.Boxes.size(), 1u);
}

}  // namespace
}  // namespace testing_support
