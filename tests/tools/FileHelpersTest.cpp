// The volume list and the file helpers over directory-backed volumes: which
// volumes are USB volumes, names and labels by index and ordinal, opening by
// volume path, whole-file reads and writes and directory listings.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/rtl/Rtl.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/devpath/DevicePaths.h"
#include "host/storage/Storage.h"
#include "support/EngineTest.h"
#include "tools/files/FileHelpers.h"

namespace {

namespace paths = host::paths;
using testing_support::EngineTest;

// Installing a protocol on a null handle creates a new handle. This GUID exists only for that
// purpose and gives a volume a handle without a device path.
constexpr EFI_GUID kBareHandleGuid = {0x2C1E7D90, 0x6B3A, 0x4F52, {0x9D, 0x0E, 0x71, 0xA8, 0x33, 0xC4, 0x5F, 0x16}};

class FileHelpersTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // mkdtemp overwrites the X characters in place, so the template has to be a writable array and
    // not a pointer to a literal.
    char Template[] = "/tmp/file-helpers-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Root = Template;
  }
  // The order matters. The list is released first, then the volumes go while the firmware and
  // their handles still exist, then the marker protocols are removed. The folders are deleted
  // last, when no volume refers to them any more.
  void TearDown() override {
    VolumeListFree();
    Volumes.clear();
    for (EFI_HANDLE Handle : BareHandles) {
      // Uninstalling has to name the same GUID and the same interface pointer that were installed,
      // which is why the address of BareInterface is used in both places.
      Fw().protocols().Uninstall(Handle, &kBareHandleGuid, &BareInterface);
    }
    EngineTest::TearDown();
    std::filesystem::remove_all(Root);
  }
  // A writable volume over a folder of its own.
  std::filesystem::path Volume(const std::string &Name, std::vector<uint8_t> Path, uint64_t Megabytes = 64,
                               const std::u16string &Label = u"DATA", bool FileSystemInfo = true,
                               bool Writable = true) {
    std::filesystem::path Dir = Root / Name;
    std::filesystem::create_directories(Dir);
    host::DirectoryVolumeOptions Options;
    Options.Writable = Writable;
    Options.DevicePath = std::move(Path);
    // Shifting by 20 turns megabytes into bytes: 64 becomes 67108864.
    Options.VolumeSize = Megabytes << 20;
    Options.FileSystemInfo = FileSystemInfo;
    // The tests rely on creation order: the first volume created becomes fs0, the second fs1, and
    // so on.
    Volumes.push_back(std::make_unique<host::DirectoryVolume>(Fw(), Dir.string(), Label, Options));
    return Dir;
  }
  // A file system on a handle that has no device path.
  void VolumeWithoutPath(const std::string &Name) {
    std::filesystem::path Dir = Root / Name;
    std::filesystem::create_directories(Dir);
    EFI_HANDLE Handle = nullptr;
    // Handle must start as null, otherwise no new handle would be made. The new one is remembered
    // so that TearDown can take the protocol off again.
    ASSERT_EQ(Fw().protocols().Install(&Handle, &kBareHandleGuid, &BareInterface), EFI_SUCCESS);
    BareHandles.push_back(Handle);
    Volumes.push_back(std::make_unique<host::DirectoryVolume>(Fw(), Dir.string(), u"BARE", Handle));
  }
  static void Write(const std::filesystem::path &Path, const std::string &Text) {
    // The temporary stream is closed at the end of the statement, so the contents are on disk
    // before the volume code looks at the file.
    std::ofstream(Path, std::ios::binary) << Text;
  }
  static std::string Read(const std::filesystem::path &Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }
  // The whole file at a volume path through the helpers ("<none>" when
  // nothing was read).
  std::string ReadWhole(const CHAR16 *Path, UINTN InfoSize = 0, UINTN MaxSize = 0) {
    // A failed open gives its own text, so a test can tell a path that was refused from a file
    // that was opened but not read.
    EFI_FILE_PROTOCOL *File = OpenFileOnVolume(&gVolumeList, Path, EFI_FILE_MODE_READ);
    if (File == nullptr) {
      return "<not opened>";
    }
    VOID *Data = nullptr;
    // Starting from 99 shows that FileReadWhole sets the size itself, even when it reads nothing:
    // the later check requires it to equal the returned count.
    UINTN Size = 99;
    UINTN Count = FileReadWhole(File, &Data, &Size, InfoSize, MaxSize);
    File->Close(File);
    EXPECT_EQ(Size, Count);
    if (Count == 0) {
      // When nothing is read, no buffer may be handed out, since callers free one only after a
      // successful read.
      EXPECT_EQ(Data, nullptr);
      return "<none>";
    }
    // The buffer is taken by its count, so it needs no terminator and may contain zero bytes. The
    // caller owns it and has to free it.
    std::string Text((const char *)Data, Count);
    DxeFreePool(Data);
    return Text;
  }

  std::filesystem::path Root;
  std::vector<std::unique_ptr<host::DirectoryVolume>> Volumes;
  std::vector<EFI_HANDLE> BareHandles;
  // Only the address of this field matters, as the interface pointer of the marker protocol; its
  // value is not used.
  int BareInterface = 0;
};

TEST_F(FileHelpersTest, AUsbVolumeHasAUsbNodeBeforeAnyOtherMessagingNodeAndNoCdromNode) {
  Volume("stick", paths::UsbStickVolumePath(1));
  Volume("optical", paths::UsbOpticalVolumePath(2));
  Volume("sata", paths::SataDiskVolumePath(0));
  // The SATA node comes before the USB node here. The first messaging node decides, so the volume
  // does not count as USB although its path contains a USB node.
  Volume("sata-usb", paths::Path({paths::PciRootNode(), paths::SataNode(1), paths::UsbNode(3)}));
  Volume("host", {});  // the host's own vendor node
  VolumeWithoutPath("bare");
  ASSERT_EQ(VolumeListBuild(), EFI_SUCCESS);
  ASSERT_EQ(gVolumeList.VolumeCount, 6u);
  std::vector<int> Flags(gVolumeList.UsbFlags, gVolumeList.UsbFlags + gVolumeList.VolumeCount);
  // Only the plain stick is flagged. The optical volume also has a USB node, but its CD-ROM node
  // rules it out, and a volume without any device path is still listed, with flag 0.
  EXPECT_EQ(Flags, (std::vector<int>{1, 0, 0, 0, 0, 0}));
  ASSERT_EQ(gVolumeList.UsbCount, 1u);
  EXPECT_EQ(gVolumeList.UsbVolumeIndex[0], 0u);
}

TEST_F(FileHelpersTest, NamesCarryTheVolumeIndexAndUsbLabelsTheUsbOrdinal) {
  Volume("sata0", paths::SataDiskVolumePath(0), 953869);
  // The long label makes the volume information larger than the buffer provided for it, so the
  // size stays unknown even though the volume reports one.
  Volume("sata1", paths::SataDiskVolumePath(1), 100, u"A LABEL TOO LONG FOR THE BUFFER");
  Volume("usb", paths::UsbStickVolumePath(4), 7633);
  Volume("usb-noinfo", paths::UsbStickVolumePath(5), 64, u"DATA", false);
  ASSERT_EQ(VolumeListBuild(), EFI_SUCCESS);
  ASSERT_EQ(gVolumeList.VolumeCount, 4u);
  ASSERT_EQ(gVolumeList.UsbCount, 2u);
  std::vector<std::string> Names, SizeLabels, UsbNames, UsbLabels;
  for (UINT64 Index = 0; Index < gVolumeList.VolumeCount; Index++) {
    Names.push_back(host::ToAscii(gVolumeList.Names[Index]));
    SizeLabels.push_back(host::ToAscii(gVolumeList.SizeLabels[Index]));
  }
  for (UINT64 Index = 0; Index < gVolumeList.UsbCount; Index++) {
    UsbNames.push_back(host::ToAscii(gVolumeList.UsbNames[Index]));
    UsbLabels.push_back(host::ToAscii(gVolumeList.UsbLabels[Index]));
  }
  EXPECT_EQ(Names, (std::vector<std::string>{"fs0:\\", "fs1:\\", "fs2:\\", "fs3:\\"}));
  EXPECT_EQ(SizeLabels, (std::vector<std::string>{"fs0:\\ [953869 MB]", "fs1:\\", "fs2:\\ [7633 MB]", "fs3:\\"}))
      << "a label that does not fit the information buffer, or no information: the bare name";
  EXPECT_EQ(UsbNames, (std::vector<std::string>{"fs2:\\", "fs3:\\"}));
  // The numbers differ on purpose. The first USB volume is volume 2, but its label counts USB
  // volumes from 0 and reads fs0. The second has no size to show, so its label falls back to the
  // bare volume name, fs3. UsbVolumeIndex is what leads from a USB ordinal back to the volume.
  EXPECT_EQ(UsbLabels, (std::vector<std::string>{"fs0:\\ [USB 7633 MB]", "fs3:\\"}));
  EXPECT_EQ(gVolumeList.UsbVolumeIndex[0], 2u);
  EXPECT_EQ(gVolumeList.UsbVolumeIndex[1], 3u);

  // TearDown frees the list once more, so freeing has to reset the counts and pointers and accept
  // a list that is already empty.
  ASSERT_EQ(VolumeListFree(), EFI_SUCCESS);
  EXPECT_EQ(gVolumeList.VolumeCount, 0u);
  EXPECT_EQ(gVolumeList.UsbNames, nullptr);
}

TEST_F(FileHelpersTest, WithoutAFileSystemThereIsNoList) {
  // After a failed build the list is empty but still usable: opening and listing through it return
  // null.
  EXPECT_EQ(VolumeListBuild(), EFI_UNSUPPORTED);
  EXPECT_EQ(gVolumeList.VolumeCount, 0u);
  EXPECT_EQ(OpenFileOnVolume(&gVolumeList, u"fs0:\\a", EFI_FILE_MODE_READ), nullptr);
  EXPECT_EQ(FileListDirectory(&gVolumeList, u"fs0:\\", u"", u""), nullptr);
}

TEST_F(FileHelpersTest, PathsChooseVolumesByIndexNeverByLabel) {
  // The labels are crossed: volume 0 is called fs1: and volume 1 fs0:. A lookup that matched
  // labels would therefore read the wrong file and fail the table below.
  Write(Volume("zero", paths::SataDiskVolumePath(0), 64, u"fs1:") / "x.txt", "zero");
  Write(Volume("one", paths::UsbStickVolumePath(1), 64, u"fs0:") / "x.txt", "one");
  ASSERT_EQ(VolumeListBuild(), EFI_SUCCESS);
  struct Case {
    const CHAR16 *Path;
    const char *Read;
  } Cases[] = {
      {u"fs1:\\x.txt", "one"},
      {u"fs0:\\x.txt", "zero"},
      {u"fs00:\\x.txt", "zero"},
      {u"fs2:\\x.txt", "<not opened>"},  // only two volumes
      {u"fs1:x.txt", "<not opened>"},    // no backslash
      {u"fs1:\\missing.txt", "<not opened>"},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(ReadWhole(C.Path), C.Read) << host::ToAscii(C.Path);
  }
}

TEST_F(FileHelpersTest, WholeFileReadsRetryTheInformationAndRefuseWhatTheyCannotHold) {
  std::filesystem::path Dir = Volume("data", paths::UsbStickVolumePath(1));
  // With its extension the name has 124 characters, which is 248 bytes in UTF-16 before the
  // terminator, on top of the fixed part of the file information.
  std::string LongName(120, 'n');
  Write(Dir / (LongName + ".bin"), "payload");
  Write(Dir / "empty.bin", "");
  Write(Dir / "big.bin", std::string(4096, 'b'));
  ASSERT_EQ(VolumeListBuild(), EFI_SUCCESS);
  std::u16string LongPath = u"fs0:\\" + host::ToU16(LongName) + u".bin";
  EXPECT_EQ(ReadWhole(LongPath.c_str()), "payload") << "a name longer than the default information buffer";
  // SIZE_OF_EFI_FILE_INFO covers the fixed fields and leaves no room for a name, so the first
  // query must fail and be repeated with a larger buffer.
  EXPECT_EQ(ReadWhole(LongPath.c_str(), SIZE_OF_EFI_FILE_INFO), "payload") << "a caller's small buffer, retried";
  EXPECT_EQ(ReadWhole(u"fs0:\\empty.bin"), "<none>") << "an empty file counts as not read";
  // The limit is inclusive: 4096 bytes are refused at 4095 and accepted at 4096. A limit of 0, the
  // default in ReadWhole, means no limit.
  EXPECT_EQ(ReadWhole(u"fs0:\\big.bin", 0, 4095), "<none>") << "larger than the caller accepts";
  EXPECT_EQ(ReadWhole(u"fs0:\\big.bin", 0, 4096), std::string(4096, 'b'));

  EFI_FILE_PROTOCOL *File = OpenFileOnVolume(&gVolumeList, u"fs0:\\big.bin", EFI_FILE_MODE_READ);
  ASSERT_NE(File, nullptr);
  VOID *Data = nullptr;
  EXPECT_EQ(FileReadWhole(File, &Data, nullptr, 0), 0u) << "no size holder";
  Fw().faults().Fail("AllocatePool", EFI_OUT_OF_RESOURCES, 1);  // the data buffer, after the information
  // The 7 has to be overwritten with 0, so that a caller who ignores the return value does not use
  // a stale size with a null buffer.
  UINTN Size = 7;
  EXPECT_EQ(FileReadWhole(File, &Data, &Size, 0), 0u);
  EXPECT_EQ(Size, 0u);
  EXPECT_EQ(Data, nullptr);
  File->Close(File);
}

TEST_F(FileHelpersTest, AWholeFileWriteReplacesTheFileWithoutAStaleTail) {
  std::filesystem::path Dir = Volume("data", paths::UsbStickVolumePath(1));
  // The old contents are longer than the new ones. If the write only replaced the first 12 bytes,
  // 88 old characters would remain behind them and the comparison below would fail.
  Write(Dir / "PROFILE.CMO", std::string(100, 'o'));
  ASSERT_EQ(VolumeListBuild(), EFI_SUCCESS);
  EFI_FILE_PROTOCOL *File = OpenFileOnVolume(&gVolumeList, u"fs0:\\PROFILE.CMO",
                                             EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE);
  ASSERT_NE(File, nullptr);
  const char Text[] = "new settings";
  VOID *Data = (VOID *)Text;
  UINTN Written = 0;
  // The count is 12, the length of the text without its terminator, so no zero byte reaches the
  // file.
  EXPECT_EQ(FileWriteWhole(File, &Data, &Written, 12), 12u);
  EXPECT_EQ(Written, 12u);

  VOID *Null = nullptr;
  // The return type is a count, so an error status returned here would look like a huge number of
  // bytes written. Each refused call returns 0, and the contents checked after the close show that
  // it did not damage the file.
  EXPECT_EQ(FileWriteWhole(File, &Null, &Written, 1), 0u) << "a count, never a status";
  EXPECT_EQ(Written, 0u);
  EXPECT_EQ(FileWriteWhole(File, nullptr, &Written, 1), 0u);
  EXPECT_EQ(FileWriteWhole(File, &Data, nullptr, 1), 0u);
  File->Close(File);
  EXPECT_EQ(Read(Dir / "PROFILE.CMO"), "new settings");
  EXPECT_EQ(ReadWhole(u"fs0:\\PROFILE.CMO"), "new settings");

  // A new file, and a read-only volume where nothing can be created.
  File = OpenFileOnVolume(&gVolumeList, u"fs0:\\NEW.TXT", EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE);
  ASSERT_NE(File, nullptr);
  EXPECT_EQ(FileWriteWhole(File, &Data, &Written, 3), 3u);
  File->Close(File);
  EXPECT_EQ(Read(Dir / "NEW.TXT"), "new");
  Volume("ntfs", paths::UsbStickVolumePath(2), 64, u"NTFS", true, false);
  // The new volume becomes visible as fs1 only when the list is built again.
  ASSERT_EQ(VolumeListBuild(), EFI_SUCCESS);
  EXPECT_EQ(OpenFileOnVolume(&gVolumeList, u"fs1:\\NEW.TXT", EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ |
                                                                    EFI_FILE_MODE_WRITE),
            nullptr);
}

TEST_F(FileHelpersTest, ListingsKeepDirectoriesAndTheFilesEitherFilterNames) {
  std::filesystem::path Dir = Volume("data", paths::UsbStickVolumePath(1));
  for (const char *Name : {"A.CAP", "b.cap", "c.Cap", "readme.txt"}) {
    // Each file contains its own name, so its expected size is the length of that name: 5 for
    // A.CAP and 10 for readme.txt.
    Write(Dir / Name, Name);
  }
  std::filesystem::create_directories(Dir / "sub");
  Write(Dir / "sub" / "d.CAP", "1234567");
  struct timeval Times[2] = {{1675859696, 0}, {1675859696, 0}};  // 2023-02-08 12:34:56 UTC
  // The times are set after the contents are written, because writing would move the modification
  // time to now.
  ASSERT_EQ(utimes((Dir / "sub" / "d.CAP").c_str(), Times), 0);
  ASSERT_EQ(VolumeListBuild(), EFI_SUCCESS);

  auto List = [](const CHAR16 *Path, const CHAR16 *First, const CHAR16 *Second) {
    std::vector<std::string> Entries;
    DIRECTORY_LISTING *Listing = FileListDirectory(&gVolumeList, Path, First, Second);
    if (Listing == nullptr) {
      return std::vector<std::string>{"<null>"};
    }
    for (UINT64 Index = 0; Index < Listing->Count; Index++) {
      Entries.push_back(host::ToAscii(Listing->Names[Index]) + (Listing->DirectoryFlags[Index] ? "/" : "") + ":" +
                        std::to_string(Listing->Sizes[Index]));
    }
    DirectoryListingFree(Listing);
    return Entries;
  };
  // Filters are case-sensitive and match anywhere in the name, so c.Cap passes neither spelling.
  // Directories are kept whatever the filters say.
  EXPECT_EQ(List(u"fs0:\\", u".cap", u".CAP"), (std::vector<std::string>{"A.CAP:5", "b.cap:5", "sub/:0"}));
  EXPECT_EQ(List(u"fs0:\\", u"", nullptr),
            (std::vector<std::string>{"A.CAP:5", "b.cap:5", "c.Cap:5", "readme.txt:10", "sub/:0"}))
      << "an empty filter matches every name";
  // A null filter matches no file, unlike an empty one, so only the directory is left.
  EXPECT_EQ(List(u"fs0:\\", nullptr, nullptr), (std::vector<std::string>{"sub/:0"}));
  EXPECT_EQ(List(u"fs0:\\sub\\", u".cap", u".CAP"), (std::vector<std::string>{"../:0", "d.CAP:7"}))
      << "'.' is dropped, '..' kept";
  EXPECT_EQ(List(u"fs0:\\nowhere\\", u"", u""), (std::vector<std::string>{"<null>"}));

  DIRECTORY_LISTING *Listing = FileListDirectory(&gVolumeList, u"fs0:\\sub\\", u"d", u"d");
  ASSERT_NE(Listing, nullptr);
  // The two entries are the parent directory, which ignores the filter, and d.CAP. The file is
  // therefore at index 1 in the checks that follow.
  ASSERT_EQ(Listing->Count, 2u);
  EXPECT_EQ(Listing->Times[1].Year, 2023);
  EXPECT_EQ(Listing->Times[1].Month, 2);
  EXPECT_EQ(Listing->Times[1].Day, 8);
  EXPECT_EQ(Listing->Times[1].Hour, 12);
  EXPECT_EQ(Listing->Times[1].Minute, 34);
  DirectoryListingFree(Listing);
}

TEST_F(FileHelpersTest, ManyEntriesAreAllListed) {
  std::filesystem::path Dir = Volume("data", paths::UsbStickVolumePath(1));
  for (int Index = 0; Index < 300; Index++) {
    // Counting from 1000 keeps all names at the same width, so their text order is also their
    // numeric order and the last entry is F1299.
    Write(Dir / ("F" + std::to_string(1000 + Index) + ".CMO"), "x");
  }
  ASSERT_EQ(VolumeListBuild(), EFI_SUCCESS);
  DIRECTORY_LISTING *Listing = FileListDirectory(&gVolumeList, u"fs0:\\", u".cmo", u".CMO");
  ASSERT_NE(Listing, nullptr);
  ASSERT_EQ(Listing->Count, 300u);
  EXPECT_EQ(host::ToAscii(Listing->Names[299]), "F1299.CMO");
  DirectoryListingFree(Listing);
}

// The number in front of the colon is the index, and a prefix without digits means 0. Values that
// do not fit 64 bits stay at the maximum: 18446744073709551616 would otherwise wrap to 0 and
// silently select the first volume.
TEST_F(FileHelpersTest, VolumeIndexFromThePathPrefix) {
  struct Case {
    const CHAR16 *Path;
    UINT64 Index;
  } Cases[] = {
      {u"fs0:\\a", 0},
      {u"fs12:\\a", 12},
      {u"fs:\\a", 0},
      {u"fs 7:\\", 7},
      {u"ffss3:", 3},
      {u"fs18446744073709551615:\\", ~0ULL},
      {u"fs18446744073709551616:\\", ~0ULL},
      {u"fs99999999999999999999:\\a", ~0ULL},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(VolumeIndexFromPath(C.Path), C.Index) << host::ToAscii(C.Path);
  }
  // Trimming works inside the caller's buffer, so the inputs are arrays. Only the ends are
  // affected, and a text made up entirely of the character becomes empty.
  CHAR16 Text[] = u"xxabcxx";
  TrimCharacter(Text, u'x');
  EXPECT_EQ(host::ToAscii(Text), "abc");
  CHAR16 All[] = u"xxx";
  TrimCharacter(All, u'x');
  EXPECT_EQ(host::ToAscii(All), "");
}

}  // namespace
