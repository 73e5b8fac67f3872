// Unzipping the downloaded archive and copying the result to USB drives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/storage/Storage.h"
#include "tools/files/FileHelpers.h"
#include "update/NetFixture.h"

namespace update_tests {
namespace {

class UnzipTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    ASSERT_EQ(HTTPInit(&gKovoHttp, &Http, Ip(127, 0, 0, 1), Ip(255, 0, 0, 0)), EFI_SUCCESS);
  }
  // The archive as the download leaves it: a pool buffer of its exact size.
  EFI_STATUS Unzip(const std::string &Zip) {
    if (Http->Zip != nullptr) gBS->FreePool(Http->Zip);
    Http->Zip = nullptr;
    EXPECT_EQ(gBS->AllocatePool(EfiBootServicesData, Zip.size(), &Http->Zip), EFI_SUCCESS);
    std::memcpy(Http->Zip, Zip.data(), Zip.size());
    Http->zipRomSize = Zip.size();
    return UnzipArchive(Http);
  }
  std::string Rom() { return std::string((const char *)Http->Rom, Http->RomSize); }
};

TEST_F(UnzipTest, AGoodArchive) {
  std::string Image(100000, '\0');
  for (size_t Index = 0; Index < Image.size(); Index++) Image[Index] = (char)(Index * 7 % 251);
  ASSERT_EQ(Unzip(MakeZip("ZEB0602.CAP", Image)), EFI_SUCCESS);
  EXPECT_EQ(Rom(), Image);
  EXPECT_EQ(host::ToAscii(Http->outFileName), "\\ZEB0602.CAP");
  EXPECT_EQ(host::ToAscii(gStg2BackupFileNames1[0]), "\\ZEB0602.CAP");
}

TEST_F(UnzipTest, BadArchives) {
  std::string Good = MakeZip("A.CAP", std::string(5000, 'x'));
  std::string BadCrc = Good;
  BadCrc[14] ^= 1;
  std::string PastEnd = Good;
  PastEnd[18] = (char)0xFF;  // compressed size beyond the archive
  PastEnd[19] = (char)0x7F;
  std::string LongName = Good;
  LongName[26] = (char)0xFF;  // name length beyond the archive
  std::string Huge = Good;
  Huge[25] = (char)0x7F;  // uncompressed size of 2 GiB
  std::string Damaged = Good.substr(0, 30 + 5) + std::string(Good.size() - 35, '\xFF');
  struct Case {
    const char *What;
    std::string Zip;
    EFI_STATUS Status;
  } const Cases[] = {
      {"a CRC mismatch", BadCrc, EFI_CRC_ERROR},
      {"compressed data past the end", PastEnd, EFI_VOLUME_CORRUPTED},
      {"a name past the end", LongName, EFI_VOLUME_CORRUPTED},
      {"an uncompressed size over the limit", Huge, EFI_BAD_BUFFER_SIZE},
      {"damaged deflate data", Damaged, EFI_CRC_ERROR},
      {"a stored entry", MakeZip("A.CAP", "stored bytes", true), EFI_CRC_ERROR},
      {"a truncated header", Good.substr(0, 29), EFI_VOLUME_CORRUPTED},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(Unzip(C.Zip), C.Status) << C.What;
    EXPECT_EQ(Http->Rom, nullptr) << C.What;
  }
}

TEST_F(UnzipTest, TheEntryNameNeverChoosesAFolder) {
  struct Case {
    std::string Name;
    const char *FileName;
  } const Cases[] = {
      {"..\\..\\EFI\\BOOT\\BOOTX64.EFI", "\\BOOTX64.EFI"},
      {"dir/sub/IMAGE.CAP", "\\IMAGE.CAP"},
      {"..", "\\Download.zip"},
      {"dir/", "\\Download.zip"},
      {"bad name.cap", "\\Download.zip"},
      {"x:y.cap", "\\Download.zip"},
      {std::string(126, 'n'), nullptr},
      {std::string(127, 'n'), "\\Download.zip"},
  };
  for (const Case &C : Cases) {
    ASSERT_EQ(Unzip(MakeZip(C.Name, "data")), EFI_SUCCESS) << C.Name;
    std::string Expected = C.FileName != nullptr ? C.FileName : "\\" + C.Name;
    EXPECT_EQ(host::ToAscii(Http->outFileName), Expected) << C.Name;
  }
}

class UsbCopyTest : public UnzipTest {
 protected:
  void SetUp() override {
    UnzipTest::SetUp();
    Root = std::filesystem::temp_directory_path() / ("gs-usb-" + std::to_string(::getpid()));
    std::filesystem::remove_all(Root);
  }
  void TearDown() override {
    Volumes.clear();
    VolumeListFree();
    UnzipTest::TearDown();
    std::filesystem::remove_all(Root);
  }
  std::filesystem::path Drive(const std::string &Name, std::vector<uint8_t> Path, bool Writable = true) {
    std::filesystem::path Dir = Root / Name;
    std::filesystem::create_directories(Dir);
    host::DirectoryVolumeOptions Options;
    Options.Writable = Writable;
    Options.DevicePath = std::move(Path);
    Volumes.push_back(std::make_unique<host::DirectoryVolume>(Fw(), Dir.string(), host::ToU16(Name), Options));
    return Dir;
  }
  static std::string Read(const std::filesystem::path &Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }
  std::filesystem::path Root;
  std::vector<std::unique_ptr<host::DirectoryVolume>> Volumes;
};

TEST_F(UsbCopyTest, EveryUsbDriveGetsTheFileCutToItsNewLength) {
  std::filesystem::path Sata = Drive("sata", {});
  std::filesystem::path First = Drive("usb1", UsbDrivePath(1));
  std::filesystem::path Second = Drive("usb2", UsbDrivePath(2));
  std::ofstream(Second / "NEW.CAP", std::ios::binary) << std::string(10000, 'o');
  ASSERT_EQ(Unzip(MakeZip("NEW.CAP", "new image")), EFI_SUCCESS);
  EXPECT_EQ(CopyFileToUSB(Http, TRUE), EFI_SUCCESS);
  EXPECT_EQ(Read(First / "NEW.CAP"), "new image");
  EXPECT_EQ(Read(Second / "NEW.CAP"), "new image");
  EXPECT_FALSE(std::filesystem::exists(Sata / "NEW.CAP"));
  EXPECT_EQ(gVolumeList.VolumeCount, 0u) << "the volume list is freed after the copy";

  // Without unzip, the archive itself under the current name.
  EXPECT_EQ(CopyFileToUSB(Http, FALSE), EFI_SUCCESS);
  EXPECT_EQ(Read(First / "NEW.CAP"), MakeZip("NEW.CAP", "new image"));
}

TEST_F(UsbCopyTest, WithoutAUsbDriveNothingIsWritten) {
  std::filesystem::path Sata = Drive("sata", {});
  ASSERT_EQ(Unzip(MakeZip("NEW.CAP", "new image")), EFI_SUCCESS);
  EXPECT_EQ(CopyFileToUSB(Http, TRUE), EFI_NOT_FOUND);
  EXPECT_TRUE(std::filesystem::is_empty(Sata));
}

TEST_F(UsbCopyTest, VolumeListMarksUsbDrives) {
  Drive("sata0", {});
  Drive("sata1", {});
  Drive("usb", UsbDrivePath(3));
  ASSERT_EQ(VolumeListBuild(), EFI_SUCCESS);
  ASSERT_EQ(gVolumeList.VolumeCount, 3u);
  ASSERT_EQ(gVolumeList.UsbCount, 1u);
  EXPECT_EQ(gVolumeList.UsbVolumeIndex[0], 2u);
  EXPECT_EQ(host::ToAscii(gVolumeList.UsbNames[0]), "fs2:\\");
  EXPECT_EQ(host::ToAscii(gVolumeList.Names[1]), "fs1:\\");
  EXPECT_EQ(OpenFileOnVolume(&gVolumeList, u"fs3:\\X", EFI_FILE_MODE_READ), nullptr);
  EXPECT_EQ(VolumeIndexFromPath(u"fs12:\\a"), 12u);
  EXPECT_EQ(VolumeIndexFromPath(u"fs:\\a"), 0u);
  EXPECT_EQ(VolumeIndexFromPath(u"fs99999999999999999999:\\a"), ~0ULL);
  VOID *Null = nullptr;
  UINTN Written = 0;
  EXPECT_EQ(FileWriteWhole(nullptr, &Null, &Written, 1), 0u);
}

}  // namespace
}  // namespace update_tests
