// The file-access port: "file://" resolution over several file systems,
// memory files, the device path parser and the device files' rules.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "host/bs/ProtocolDatabase.h"
#include "host/fv/FirmwareVolumes.h"
#include "host/hw/Hardware.h"
#include "host/storage/Storage.h"
#include "protocol/LoadedImage.h"
#include "tests/gui/GuiTest.h"

namespace gui_tests {
namespace {

namespace fs = std::filesystem;

class FilePortTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Root = fs::temp_directory_path() / ("port-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Root);
  }
  void TearDown() override {
    Volumes.clear();
    Blocks.reset();
    Loads.reset();
    FvBlocks.reset();
    if (ImageHandle != nullptr) {
      Fw().protocols().Uninstall(ImageHandle, &gEfiLoadedImageProtocolGuid, &Loaded);
    }
    GuiTest::TearDown();
    fs::remove_all(Root);
  }

  // A file system over a new folder holding Files {name, content}.
  host::DirectoryVolume &Volume(const std::string &Name, std::vector<std::pair<std::string, std::string>> Files,
                                const std::u16string &Label = u"DATA") {
    fs::path Dir = Root / Name;
    fs::create_directories(Dir);
    for (const auto &[File, Content] : Files) {
      fs::create_directories((Dir / File).parent_path());
      std::ofstream(Dir / File, std::ios::binary) << Content;
    }
    Volumes.push_back(std::make_unique<host::DirectoryVolume>(Fw(), Dir.string(), Label));
    return *Volumes.back();
  }

  // The driver's image, loaded from Device.
  void LoadedFrom(EFI_HANDLE Device) {
    Loaded.DeviceHandle = Device;
    ASSERT_EQ(Fw().protocols().Install(&ImageHandle, &gEfiLoadedImageProtocolGuid, &Loaded), EFI_SUCCESS);
    gImageHandle = ImageHandle;
  }

  std::string ReadAll(PORT_STREAM *Stream) {
    std::string Text(PortStreamSize(Stream), '\0');
    EXPECT_EQ(PortRead(Stream, Text.data(), Text.size()), Text.size());
    return Text;
  }

  // Opens a "file://" path and returns its content, or "(none)".
  std::string Open(const char *Path) {
    PORT_STREAM *Stream = PortOpen(Path, PORT_MODE_READ);
    if (Stream == NULL) return "(none)";
    std::string Text = ReadAll(Stream);
    PortStreamClose(Stream);
    return Text;
  }

  fs::path Root;
  std::vector<std::unique_ptr<host::DirectoryVolume>> Volumes;
  std::unique_ptr<host::BlockDevice> Blocks;
  std::unique_ptr<host::LoadFileDevice> Loads;
  std::unique_ptr<host::VolumeBlocks> FvBlocks;
  EFI_LOADED_IMAGE_PROTOCOL Loaded{};
  EFI_HANDLE ImageHandle = nullptr;
};

TEST_F(FilePortTest, FileUrlsTryTheOwnVolumeFirstThenTheOthersInOrder) {
  Volume("fs0", {{"logo.png", "zero"}, {"x.png", "x0"}});
  host::DirectoryVolume &Own = Volume("fs1", {{"logo.png", "own"}, {"only-own.png", "mine"}});
  Volume("fs2", {{"x.png", "x2"}, {"third.png", "third"}});
  LoadedFrom(Own.Handle());
  struct Case {
    const char *Path;
    const char *Content;
  } Cases[] = {
      {"file://logo.png", "own"},         // on the driver's own volume
      {"file://third.png", "third"},      // only on another volume
      {"file://missing.png", "(none)"},   // nowhere
      {"file://fs2:\\x.png", "x2"},       // own-volume try fails; the rest as it stands
      {"file://fs1:\\x.png", "x0"},       // fs1 lacks it: the others with the number replaced
      {"FILE://only-own.png", "mine"},    // "file" in any case
      {"File://logo.png", "own"},
      {"file:/logo.png", "(none)"},       // "//" exactly
      {"logo.png", "(none)"},             // a plain name only names a stored file
  };
  for (const Case &C : Cases) EXPECT_EQ(Open(C.Path), C.Content) << C.Path;
}

TEST_F(FilePortTest, WithoutAnOwnFileSystemEveryVolumeIsTriedInOrder) {
  Volume("fs0", {});
  Volume("fs1", {{"logo.png", "one"}});
  Volume("fs2", {{"logo.png", "two"}});
  EXPECT_EQ(Open("file://logo.png"), "one");  // the driver comes from no file system here
}

TEST_F(FilePortTest, FileUrlsReachBeyondTenVolumes) {
  for (int Index = 0; Index < 11; Index++) Volume("v" + std::to_string(Index), {});
  Volume("v11", {{"deep.png", "eleven"}});
  EXPECT_EQ(Open("file://deep.png"), "eleven");
  EXPECT_EQ(Open("file://fs11:\\deep.png"), "eleven");
}

TEST_F(FilePortTest, LongPathsAreRefused) {
  Volume("fs0", {{"a.png", "a"}});
  std::string Long = "file://" + std::string(300, 'a');
  EXPECT_EQ(PortOpen(Long.c_str(), PORT_MODE_READ), nullptr);
  EXPECT_EQ(PortOpen(NULL, PORT_MODE_READ), nullptr);
}

TEST_F(FilePortTest, StoredFileOpensByItsExactName) {
  PORT_STREAM *Font = PortOpen("DroidSans.ttf", PORT_MODE_READ);
  ASSERT_NE(Font, nullptr);
  EXPECT_EQ(Font->Kind, (UINT32)PORT_STREAM_MEMORY);
  EXPECT_GT(PortStreamSize(Font), 10000u);
  UINT8 Head[4];
  ASSERT_EQ(PortRead(Font, Head, 4), 4u);
  EXPECT_EQ(Head[0], 0x00);  // a TrueType file: version 1.0
  EXPECT_EQ(Head[1], 0x01);
  PortStreamClose(Font);
  EXPECT_EQ(PortOpen("droidsans.ttf", PORT_MODE_READ), nullptr);
  EXPECT_EQ(PortOpen("DroidSans-Bold.ttf", PORT_MODE_READ), nullptr);
}

TEST_F(FilePortTest, MemoryStreamReadAndSeek) {
  const char Bytes[] = "0123456789abcdef";  // 16 bytes
  PORT_STREAM *S = PortOpenMemory(Bytes, 16, FALSE);
  char Buffer[32] = {};
  // A read that would pass the end returns the bytes that remain.
  ASSERT_EQ(PortSeek(S, 12, 0), EFI_SUCCESS);
  EXPECT_EQ(PortRead(S, Buffer, 10), 4u);
  EXPECT_EQ(std::string(Buffer, 4), "cdef");
  EXPECT_EQ(S->Position, 16u);
  EXPECT_EQ(PortRead(S, Buffer, 1), 0u);  // at the end

  struct Case {
    UINT32 From;
    UINT64 Offset;
    UINT32 Whence;
    EFI_STATUS Status;
    UINT32 Position;
  } Cases[] = {
      {4, 8, 1, EFI_SUCCESS, 12},
      {4, 8, 0, EFI_SUCCESS, 8},
      {4, 3, 2, EFI_SUCCESS, 16},   // the end, the offset ignored
      {10, 16, 1, EFI_SUCCESS, 26}, // beyond the end is allowed; reads then give 0
      {4, 17, 0, EFI_INVALID_PARAMETER, 4},
      {4, 0, 3, EFI_INVALID_PARAMETER, 4},
  };
  for (const Case &C : Cases) {
    S->Position = C.From;
    EXPECT_EQ(PortSeek(S, C.Offset, C.Whence), C.Status) << C.Offset << "/" << C.Whence;
    EXPECT_EQ(S->Position, C.Position) << C.Offset << "/" << C.Whence;
  }
  S->Position = 26;
  EXPECT_EQ(PortRead(S, Buffer, 1), 0u);
  PortStreamClose(S);
}

TEST_F(FilePortTest, DevicePrefixesAndLabels) {
  Volume("fs0", {{"a.txt", "fs zero"}});
  Volume("fs1", {{"a.txt", "labelled"}}, u"MY DISK");
  Volume("fs2", {{"a.txt", "impostor"}}, u"fs0");  // a label that looks like a prefix
  host::FirmwareVolume &Fv = Fw().volumes().Add({0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}});
  const EFI_GUID File = {0x12345678, 0x9ABC, 0xDEF0, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}};
  host::FvFile Entry{File, EFI_FV_FILETYPE_FREEFORM, {}};
  std::vector<uint8_t> Raw = {'r', 'a', 'w'};
  std::vector<uint8_t> Ui;
  for (char16_t C : std::u16string(u"Logo")) {
    Ui.push_back((uint8_t)C);
    Ui.push_back(0);
  }
  Ui.push_back(0);
  Ui.push_back(0);
  Entry.Sections.push_back({EFI_SECTION_RAW, Raw, {}, {}});
  Entry.Sections.push_back({0x15, Ui, {}, {}});
  Fv.AddFile(Entry);
  FvBlocks = std::make_unique<host::VolumeBlocks>(Fw(), Fv.Handle(), std::vector<uint8_t>(8192, 0xAB), 4096);
  Blocks = std::make_unique<host::BlockDevice>(Fw(), std::vector<uint8_t>(4096, 0x5A), 512);
  Loads = std::make_unique<host::LoadFileDevice>(Fw(), std::vector<uint8_t>{'n', 'e', 't'});
  RefreshDeviceLists();
  UINTN FvNumber = gPortDevices.VolumeCount - 1;  // the volume just added
  std::string FvPrefix = "fv" + std::to_string(FvNumber) + ":";

  struct Case {
    std::string Path;
    bool Opens;
    UINT32 Kind;
    UINT64 Size;
  } Cases[] = {
      {"fs0:\\a.txt", true, PORT_FILE_FILE_SYSTEM, 7},
      {"FS0:\\a.txt", true, PORT_FILE_FILE_SYSTEM, 7},
      {"MY_DISK:\\a.txt", true, PORT_FILE_FILE_SYSTEM, 8},  // '_' for the label's blank
      {"MY_DI:\\a.txt", false, 0, 0},                          // labels match whole
      {"my_disk:\\a.txt", false, 0, 0},                        // and with case
      {"fs3:\\a.txt", false, 0, 0},                            // beyond the list
      {"fs0\\a.txt", false, 0, 0},                             // no ':'
      {"", false, 0, 0},
      {"zz0:\\a.txt", false, 0, 0},                            // unknown prefix
      {FvPrefix + "12345678-9abc-def0-1122-334455667788:19", true, PORT_FILE_FIRMWARE_VOLUME, 3},
      {FvPrefix + "123456789ABCDEF01122334455667788:19", true, PORT_FILE_FIRMWARE_VOLUME, 3},
      {FvPrefix + "\\logo:19", true, PORT_FILE_FIRMWARE_VOLUME, 3},  // by its UI name, any case
      {FvPrefix + "LOGO", true, PORT_FILE_FIRMWARE_VOLUME, 0},       // the whole file: size from the walk
      {FvPrefix + "nothing", false, 0, 0},
      {FvPrefix, true, PORT_FILE_FIRMWARE_VOLUME, 8192},             // the whole volume
      {"b0:100:20", true, PORT_FILE_BLOCK, 0x20},
      {"blk0:f00", true, PORT_FILE_BLOCK, 0x100},                    // to the end of the device
      {"b0:1000:1", false, 0, 0},                                    // past the end
      {"b1:0:1", false, 0, 0},
      {"l0:", true, PORT_FILE_LOAD_FILE, 0},
      {"a:1000:10", true, PORT_FILE_MEMORY, 0x10},
      {"a:FFFFFFFFFFFFFFF0", true, PORT_FILE_MEMORY, 0x10},          // to the end of the address space
      {"a:FFFFFFFFFFFFFFF0:11", false, 0, 0},                        // would wrap
      {"a:xyz:1", false, 0, 0},
  };
  for (const Case &C : Cases) {
    PORT_FILE *File = ParseDevicePath(C.Path.c_str(), EFI_FILE_MODE_READ);
    EXPECT_EQ(File != nullptr, C.Opens) << C.Path;
    if (File == nullptr) continue;
    EXPECT_EQ(File->Kind, C.Kind) << C.Path;
    if (C.Kind != PORT_FILE_LOAD_FILE && C.Size != 0) EXPECT_EQ(PortGetSize(File), C.Size) << C.Path;
    if (C.Kind != PORT_FILE_MEMORY) EXPECT_NE(File->DevicePath, nullptr) << C.Path;
    EXPECT_EQ(PortClose(File), EFI_SUCCESS);
  }
  PORT_FILE *Prefix = ParseDevicePath("fs0:\\a.txt", EFI_FILE_MODE_READ);
  ASSERT_NE(Prefix, nullptr);
  char Text[8] = {};
  UINTN Length = 7;
  ASSERT_EQ(PortFileRead(Prefix, Text, &Length), EFI_SUCCESS);
  EXPECT_EQ(std::string(Text), "fs zero");  // the label "fs0" of the third volume did not capture it
  PortClose(Prefix);
  for (auto &V : Volumes) EXPECT_EQ(V->OpenHandles(), 0u);
}

TEST_F(FilePortTest, DeviceSeekAndReadRules) {
  std::vector<uint8_t> Disk(2048);
  for (size_t Index = 0; Index < Disk.size(); Index++) Disk[Index] = (uint8_t)Index;
  Blocks = std::make_unique<host::BlockDevice>(Fw(), Disk, 512);
  Loads = std::make_unique<host::LoadFileDevice>(Fw(), std::vector<uint8_t>{1, 2, 3, 4, 5});

  PORT_FILE *Range = ParseDevicePath("b0:200:100", EFI_FILE_MODE_READ);
  ASSERT_NE(Range, nullptr);
  struct Case {
    UINT64 Offset;
    UINT32 Whence;
    EFI_STATUS Status;
  } Seeks[] = {
      {0x10, 0, EFI_SUCCESS}, {0x10, 1, EFI_SUCCESS}, {0, 2, EFI_SUCCESS},
      {1, 2, EFI_UNSUPPORTED}, {0x101, 0, EFI_NOT_FOUND}, {0, 7, EFI_NOT_FOUND},
  };
  for (const Case &C : Seeks) EXPECT_EQ(PortFileSeek(Range, C.Offset, C.Whence), C.Status) << C.Offset << "/" << C.Whence;
  ASSERT_EQ(PortFileSeek(Range, 0x20, 0), EFI_SUCCESS);
  UINT8 Buffer[16];
  UINTN Length = 16;
  ASSERT_EQ(PortFileRead(Range, Buffer, &Length), EFI_SUCCESS);
  EXPECT_EQ(Buffer[0], (uint8_t)0x20);  // 0x220 of the disk
  ASSERT_FALSE(Blocks->DiskReads().empty());
  EXPECT_EQ(Blocks->DiskReads().back().first, 0x220u);  // ReadDisk at start + position
  EXPECT_EQ(Range->Position, 0x30u);
  ASSERT_EQ(PortFileSeek(Range, 0xF8, 0), EFI_SUCCESS);
  Length = 16;
  EXPECT_EQ(PortFileRead(Range, Buffer, &Length), EFI_END_OF_FILE);  // past the end: nothing
  EXPECT_EQ(Range->Position, 0xF8u);
  PortClose(Range);

  PORT_FILE *Net = ParseDevicePath("l0:", EFI_FILE_MODE_READ);
  ASSERT_NE(Net, nullptr);
  EXPECT_EQ(PortGetSize(Net), 5u);
  EXPECT_EQ(PortFileSeek(Net, 0, 0), EFI_UNSUPPORTED);
  Length = 3;
  ASSERT_EQ(PortFileRead(Net, Buffer, &Length), EFI_SUCCESS);
  Length = 2;
  ASSERT_EQ(PortFileRead(Net, Buffer + 3, &Length), EFI_SUCCESS);
  EXPECT_EQ(Buffer[4], 5);
  EXPECT_EQ(Loads->Loads(), 1u);  // loaded once, then served from memory
  PortClose(Net);

  Fw().hardware().MmioWriteValue(0x7000, 4, 0x44332211);
  PORT_FILE *Memory = ParseDevicePath("a:7000:4", EFI_FILE_MODE_READ);
  ASSERT_NE(Memory, nullptr);
  Length = 4;
  ASSERT_EQ(PortFileRead(Memory, Buffer, &Length), EFI_SUCCESS);
  EXPECT_EQ(Buffer[0], 0x11);
  EXPECT_EQ(Buffer[3], 0x44);
  PortClose(Memory);
}

TEST_F(FilePortTest, FirmwareVolumeFileIsReadOnceThenServedFromMemory) {
  host::FirmwareVolume &Fv = Fw().volumes().Add({0x9, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}});
  const EFI_GUID File = {0xA1A2A3A4, 0xB1B2, 0xC1C2, {1, 2, 3, 4, 5, 6, 7, 8}};
  Fv.AddFile({File, EFI_FV_FILETYPE_FREEFORM, {{EFI_SECTION_RAW, std::vector<uint8_t>(40, 0x77), {}, {}}}});
  RefreshDeviceLists();
  std::string Path = "fv" + std::to_string(gPortDevices.VolumeCount - 1) + ":A1A2A3A4-B1B2-C1C2-0102-030405060708";
  PORT_FILE *Whole = ParseDevicePath(Path.c_str(), EFI_FILE_MODE_READ);
  ASSERT_NE(Whole, nullptr);
  EXPECT_EQ(Whole->Data, nullptr);
  UINT8 Buffer[8];
  UINTN Length = 4;
  ASSERT_EQ(PortFileRead(Whole, Buffer, &Length), EFI_SUCCESS);
  UINT8 *Held = Whole->Data;
  ASSERT_NE(Held, nullptr);
  Length = 4;
  ASSERT_EQ(PortFileRead(Whole, Buffer, &Length), EFI_SUCCESS);
  EXPECT_EQ(Whole->Data, Held);
  PortClose(Whole);
}

TEST_F(FilePortTest, CorruptedGuardsAreRefusedByEveryDeviceRoutine) {
  Volume("fs0", {{"a.txt", "abc"}});
  for (int Guard = 0; Guard < 2; Guard++) {
    PORT_FILE *File = ParseDevicePath("fs0:\\a.txt", EFI_FILE_MODE_READ);
    ASSERT_NE(File, nullptr);
    UINT32 *Signature = Guard == 0 ? (UINT32 *)((UINT8 *)File - 8) : (UINT32 *)(File + 1);
    UINT32 Saved = *Signature;
    *Signature ^= 0x01010101;
    UINT8 Buffer[4];
    UINTN Length = 1;
    EXPECT_EQ(PortGetSize(File), 0u);
    EXPECT_EQ(PortFileSeek(File, 0, 0), EFI_INVALID_PARAMETER);
    EXPECT_EQ(PortFileRead(File, Buffer, &Length), EFI_INVALID_PARAMETER);
    EXPECT_EQ(PortClose(File), EFI_INVALID_PARAMETER);
    *Signature = Saved;
    EXPECT_EQ(PortClose(File), EFI_SUCCESS);
  }
}

}  // namespace
}  // namespace gui_tests
