// Loaded images: the driver image with its own firmware file and package
// list, the unload of a failing driver and what it leaves behind, and the
// LoadImage / StartImage / Exit services.
#include <cstring>

#include "host/fv/FirmwareVolumes.h"
#include "host/hii/HiiDatabase.h"
#include "host/image/Images.h"
#include "protocol/DevicePath.h"
#include "protocol/FirmwareVolume2.h"
#include "protocol/HiiPackageList.h"
#include "protocol/LoadedImage.h"
#include "support/PlatformTest.h"
#include "testimage/TestImage.h"

namespace {

using testing_support::PlatformTest;

constexpr EFI_GUID kVolume = {0x1AE60001, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
constexpr EFI_GUID kDriverFile = {0x1AE60002, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
constexpr EFI_GUID kBlobSubtype = {0x1AE60003, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};
constexpr EFI_GUID kPackageListGuid = {0x1AE60004, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 4}};

// A package list with one forms package and the END package.
std::vector<uint8_t> SmallPackageList() {
  std::vector<uint8_t> List((const uint8_t *)&kPackageListGuid, (const uint8_t *)&kPackageListGuid + 16);
  const uint8_t Rest[] = {32, 0, 0, 0, 8, 0, 0, EFI_HII_PACKAGE_FORMS, 1, 2, 3, 4, 4, 0, 0, EFI_HII_PACKAGE_END};
  List.insert(List.end(), Rest, Rest + sizeof(Rest));
  return List;
}

std::vector<uint8_t> PathBytes(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  const uint8_t *Start = (const uint8_t *)Path;
  const EFI_DEVICE_PATH_PROTOCOL *Node = Path;
  while (!IsDevicePathEnd(Node)) {
    Node = NextDevicePathNode(Node);
  }
  return std::vector<uint8_t>(Start, (const uint8_t *)Node + sizeof(EFI_DEVICE_PATH_PROTOCOL));
}

// A vendor hardware node named by Tag, then the end node.
std::vector<uint8_t> VendorPath(uint8_t Tag) {
  std::vector<uint8_t> Path = {HARDWARE_DEVICE_PATH, HW_VENDOR_DP, 20, 0};
  for (int I = 0; I < 16; I++) {
    Path.push_back(Tag);
  }
  Path.insert(Path.end(), {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0});
  return Path;
}

EFI_STATUS EFIAPI PlainEntry(EFI_HANDLE, EFI_SYSTEM_TABLE *) { return EFI_SUCCESS; }

class ImagesTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Volume_ = &Fw().volumes().Add(kVolume);
    Volume_->AddFile({kDriverFile,
                      EFI_FV_FILETYPE_DRIVER,
                      {{EFI_SECTION_PE32, {'M', 'Z'}, {}, {}},
                       {EFI_SECTION_FREEFORM_SUBTYPE_GUID, {'b', 'l', 'o', 'b'}, kBlobSubtype, {}}}});
  }

  EFI_HANDLE LoadTestDriver(EFI_IMAGE_ENTRY_POINT Entry, const std::vector<uint8_t> &Packages = SmallPackageList()) {
    return Fw().images().LoadDriver(Entry, Volume_, kDriverFile, Packages);
  }

  template <typename T>
  T *Protocol(EFI_HANDLE Handle, const EFI_GUID &Guid) {
    void *Interface = nullptr;
    return Bs()->HandleProtocol(Handle, &Guid, &Interface) == EFI_SUCCESS ? (T *)Interface : nullptr;
  }

  host::FirmwareVolume *Volume_ = nullptr;
};

TEST_F(ImagesTest, DriverImageDescribesItsRangeFileAndPackages) {
  std::vector<uint8_t> Packages = SmallPackageList();
  EFI_HANDLE Image = LoadTestDriver(TestImageResidentEntry, Packages);
  auto *Loaded = Protocol<EFI_LOADED_IMAGE_PROTOCOL>(Image, gEfiLoadedImageProtocolGuid);
  ASSERT_NE(Loaded, nullptr);
  EXPECT_EQ(Loaded->Revision, (UINT32)EFI_LOADED_IMAGE_PROTOCOL_REVISION);
  EXPECT_EQ(Loaded->SystemTable, St());
  EXPECT_EQ(Loaded->DeviceHandle, Volume_->Handle());
  EXPECT_EQ(Loaded->ImageCodeType, EfiBootServicesCode);
  EXPECT_EQ(Loaded->ImageDataType, EfiBootServicesData);

  // The range is the test image's object file: its code and its data, not
  // the test program.
  uintptr_t Base = (uintptr_t)Loaded->ImageBase;
  auto Inside = [&](const void *Address) {
    return (uintptr_t)Address >= Base && (uintptr_t)Address < Base + Loaded->ImageSize;
  };
  EXPECT_TRUE(Inside((const void *)TestImageResidentEntry));
  EXPECT_TRUE(Inside(TestImageData()));
  EXPECT_FALSE(Inside((const void *)PlainEntry));
  EXPECT_TRUE(Fw().images().Contains(Image, TestImageData()));

  // The file path is the driver's firmware file, which the image reads
  // through its device's volume protocol.
  ASSERT_NE(Loaded->FilePath, nullptr);
  EXPECT_EQ(DevicePathType(Loaded->FilePath), MEDIA_DEVICE_PATH);
  EXPECT_EQ(DevicePathSubType(Loaded->FilePath), MEDIA_PIWG_FW_FILE_DP);
  const EFI_GUID *File = &((MEDIA_FW_VOL_FILEPATH_DEVICE_PATH *)Loaded->FilePath)->FvFileName;
  EXPECT_TRUE(CompareGuid(File, &kDriverFile));
  EXPECT_TRUE(IsDevicePathEnd(NextDevicePathNode(Loaded->FilePath)));
  auto *Fv = Protocol<EFI_FIRMWARE_VOLUME2_PROTOCOL>(Loaded->DeviceHandle, gEfiFirmwareVolume2ProtocolGuid);
  ASSERT_NE(Fv, nullptr);
  void *Section = nullptr;
  UINTN Size = 0;
  UINT32 Auth;
  ASSERT_EQ(Fv->ReadSection(Fv, File, EFI_SECTION_FREEFORM_SUBTYPE_GUID, 0, &Section, &Size, &Auth), EFI_SUCCESS);
  EXPECT_EQ(Size, 20u);
  EXPECT_EQ(std::memcmp((uint8_t *)Section + 16, "blob", 4), 0);
  Bs()->FreePool(Section);

  // The loaded-image device path: the volume's path, then the file node.
  auto *ImagePath = Protocol<EFI_DEVICE_PATH_PROTOCOL>(Image, gEfiLoadedImageDevicePathProtocolGuid);
  ASSERT_NE(ImagePath, nullptr);
  std::vector<uint8_t> Expected = Volume_->DevicePathBytes();
  Expected.resize(Expected.size() - 4);
  std::vector<uint8_t> FilePath = PathBytes(Loaded->FilePath);
  Expected.insert(Expected.end(), FilePath.begin(), FilePath.end());
  EXPECT_EQ(PathBytes(ImagePath), Expected);

  // The package list is a copy the platform owns.
  auto *List = Protocol<EFI_HII_PACKAGE_LIST_HEADER>(Image, gEfiHiiPackageListProtocolGuid);
  ASSERT_NE(List, nullptr);
  EXPECT_NE((void *)List, (void *)Packages.data());
  EXPECT_EQ(std::vector<uint8_t>((uint8_t *)List, (uint8_t *)List + List->PackageLength), Packages);

  EXPECT_EQ(Fw().images().StartDriver(Image), EFI_SUCCESS);
  EXPECT_FALSE(Fw().images().IsUnloaded(Image));
  EXPECT_EQ(Bs()->StartImage(Image, nullptr, nullptr), EFI_INVALID_PARAMETER) << "started twice";
}

TEST_F(ImagesTest, DriverWithoutPackagesOrVolumeGetsNoSuchProtocols) {
  EFI_HANDLE Image = Fw().images().LoadDriver(TestImageResidentEntry, nullptr, kDriverFile, {});
  auto *Loaded = Protocol<EFI_LOADED_IMAGE_PROTOCOL>(Image, gEfiLoadedImageProtocolGuid);
  ASSERT_NE(Loaded, nullptr);
  EXPECT_EQ(Loaded->DeviceHandle, nullptr);
  EXPECT_EQ(Loaded->FilePath, nullptr);
  EXPECT_EQ(Protocol<void>(Image, gEfiHiiPackageListProtocolGuid), nullptr);
  EXPECT_EQ(Protocol<void>(Image, gEfiLoadedImageDevicePathProtocolGuid), nullptr);
}

TEST_F(ImagesTest, FailingDriverIsUnloadedAndWhatItLeftIsReported) {
  EFI_HANDLE Image = LoadTestDriver(TestImageLeakyEntry);
  EXPECT_EQ(Fw().images().StartDriver(Image), EFI_DEVICE_ERROR);
  EXPECT_TRUE(Fw().images().IsUnloaded(Image));
  EXPECT_EQ(Protocol<void>(Image, gEfiLoadedImageProtocolGuid), nullptr);
  EXPECT_EQ(Protocol<void>(Image, gEfiLoadedImageDevicePathProtocolGuid), nullptr);
  EXPECT_EQ(Protocol<void>(Image, gEfiHiiPackageListProtocolGuid), nullptr);

  std::vector<std::string> Lines = Fw().images().DanglingReferences(Image);
  auto Count = [&](const std::string &Text) {
    int N = 0;
    for (const std::string &Line : Lines) {
      N += Line.find(Text) != std::string::npos;
    }
    return N;
  };
  std::string Joined;
  for (const std::string &Line : Lines) {
    Joined += Line + "\n";
  }
  EXPECT_EQ(Count("protocol " + host::GuidToString(kTestImageProtocolGuid)), 1) << Joined;
  EXPECT_EQ(Count("protocol " + host::GuidToString(kTestImagePoolProtocolGuid)), 1) << Joined;  // word inside
  EXPECT_EQ(Count("at offset 8"), 1) << Joined;
  EXPECT_EQ(Count("notify function"), 1) << Joined;
  EXPECT_EQ(Count("context"), 1) << Joined;
  EXPECT_EQ(Count("HII package notification"), 1) << Joined;
  EXPECT_EQ(Count("configuration table " + host::GuidToString(kTestImageTableGuid)), 1) << Joined;
  EXPECT_EQ(Lines.size(), 6u) << Joined;

  TestImageCleanUp(St());
  EXPECT_TRUE(Fw().images().DanglingReferences(Image).empty());
}

TEST_F(ImagesTest, CleanFailingDriverLeavesNothing) {
  EFI_HANDLE Image = LoadTestDriver(TestImageCleanFailingEntry);
  EXPECT_EQ(Fw().images().StartDriver(Image), EFI_UNSUPPORTED);
  EXPECT_TRUE(Fw().images().IsUnloaded(Image));
  EXPECT_TRUE(Fw().images().DanglingReferences(Image).empty());
}

TEST_F(ImagesTest, ExitUnwindsThroughTheDriversFrames) {
  EFI_HANDLE Image = LoadTestDriver(TestImageExitingEntry);
  EXPECT_EQ(Fw().images().StartDriver(Image), EFI_ABORTED);
  EXPECT_FALSE(gTestImagePassedExit);
  EXPECT_TRUE(Fw().images().IsUnloaded(Image));
}

class LoadImageTest : public PlatformTest {
 protected:
  host::Images &Images() { return Fw().images(); }
  EFI_DEVICE_PATH_PROTOCOL *Path(std::vector<uint8_t> &Bytes) { return (EFI_DEVICE_PATH_PROTOCOL *)Bytes.data(); }
};

TEST_F(LoadImageTest, RefusesMissingArgumentsAndUnknownImages) {
  std::vector<uint8_t> Known = VendorPath(1);
  std::vector<uint8_t> Unknown = VendorPath(2);
  std::vector<uint8_t> Broken = {HARDWARE_DEVICE_PATH, HW_VENDOR_DP, 0, 0};  // node length 0
  uint8_t Bytes[] = {1, 2, 3};
  Images().RegisterLoadable(Known, [](EFI_HANDLE, EFI_SYSTEM_TABLE *) { return EFI_SUCCESS; });
  EFI_HANDLE Handle = nullptr;
  struct Case {
    const char *Name;
    EFI_DEVICE_PATH_PROTOCOL *Path;
    void *Buffer;
    EFI_HANDLE *Out;
    EFI_STATUS Status;
  } Cases[] = {
      {"neither path nor buffer", nullptr, nullptr, &Handle, EFI_INVALID_PARAMETER},
      {"no handle out", Path(Known), nullptr, nullptr, EFI_INVALID_PARAMETER},
      {"path without an end", Path(Broken), nullptr, &Handle, EFI_INVALID_PARAMETER},
      {"unknown path", Path(Unknown), nullptr, &Handle, EFI_NOT_FOUND},
      {"unknown buffer", nullptr, Bytes, &Handle, EFI_NOT_FOUND},
      {"buffer is looked up, not the path", Path(Known), Bytes, &Handle, EFI_NOT_FOUND},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(Bs()->LoadImage(FALSE, nullptr, C.Path, C.Buffer, sizeof(Bytes), C.Out), C.Status) << C.Name;
    EXPECT_EQ(Handle, nullptr) << C.Name;
  }
  // Requests that got as far as the lookup are recorded.
  ASSERT_EQ(Images().LoadRequests().size(), 3u);
  EXPECT_EQ(Images().LoadRequests()[0], Unknown);
  EXPECT_TRUE(Images().LoadRequests()[1].empty());
}

TEST_F(LoadImageTest, LoadsByPathRunsTheMainAndUnloads) {
  std::vector<uint8_t> OptionPath = VendorPath(7);
  EFI_HANDLE Seen = nullptr;
  EFI_SYSTEM_TABLE *SeenTable = nullptr;
  Images().RegisterLoadable(OptionPath, [&](EFI_HANDLE Image, EFI_SYSTEM_TABLE *Table) {
    Seen = Image;
    SeenTable = Table;
    return EFI_WARN_RESET_REQUIRED;
  });
  EFI_HANDLE Parent = Images().LoadDriver(PlainEntry, nullptr, {}, {});
  EFI_HANDLE Image = nullptr;
  ASSERT_EQ(Bs()->LoadImage(TRUE, Parent, Path(OptionPath), nullptr, 0, &Image), EFI_SUCCESS);
  ASSERT_EQ(Images().LoadRequests().size(), 1u);
  EXPECT_EQ(Images().LoadRequests()[0], OptionPath);

  EFI_LOADED_IMAGE_PROTOCOL *Loaded = nullptr;
  ASSERT_EQ(Bs()->HandleProtocol(Image, &gEfiLoadedImageProtocolGuid, (void **)&Loaded), EFI_SUCCESS);
  EXPECT_EQ(Loaded->ParentHandle, Parent);
  EXPECT_EQ(Loaded->SystemTable, St());
  ASSERT_NE(Loaded->FilePath, nullptr);
  EXPECT_EQ(PathBytes(Loaded->FilePath), OptionPath);  // no device owns any part of it
  EFI_DEVICE_PATH_PROTOCOL *ImagePath = nullptr;
  ASSERT_EQ(Bs()->HandleProtocol(Image, &gEfiLoadedImageDevicePathProtocolGuid, (void **)&ImagePath), EFI_SUCCESS);
  EXPECT_EQ(PathBytes(ImagePath), OptionPath);

  UINTN DataSize = 99;
  CHAR16 *Data = (CHAR16 *)&DataSize;
  EXPECT_EQ(Bs()->StartImage(Image, &DataSize, &Data), EFI_WARN_RESET_REQUIRED);
  EXPECT_EQ(Seen, Image);
  EXPECT_EQ(SeenTable, St());
  EXPECT_EQ(DataSize, 0u);
  EXPECT_EQ(Data, nullptr);

  EXPECT_EQ(Bs()->UnloadImage(Image), EFI_SUCCESS);
  EXPECT_TRUE(Images().IsUnloaded(Image));
  EXPECT_NE(Bs()->HandleProtocol(Image, &gEfiLoadedImageProtocolGuid, (void **)&Loaded), EFI_SUCCESS);
  EXPECT_EQ(Bs()->UnloadImage(Image), EFI_INVALID_PARAMETER);
}

TEST_F(LoadImageTest, LoadsFromABufferByItsBytes) {
  const std::vector<uint8_t> Driver = {'M', 'Z', 0x90, 0};
  int Runs = 0;
  Images().RegisterLoadableBuffer(Driver, [&](EFI_HANDLE, EFI_SYSTEM_TABLE *) {
    Runs++;
    return EFI_SUCCESS;
  });
  std::vector<uint8_t> Copy = Driver;
  EFI_HANDLE Image = nullptr;
  ASSERT_EQ(Bs()->LoadImage(FALSE, nullptr, nullptr, Copy.data(), Copy.size(), &Image), EFI_SUCCESS);
  ASSERT_EQ(Images().LoadRequests().size(), 1u);
  EXPECT_TRUE(Images().LoadRequests()[0].empty());
  EFI_LOADED_IMAGE_PROTOCOL *Loaded = Images().LoadedImage(Image);
  ASSERT_NE(Loaded, nullptr);
  EXPECT_EQ(Loaded->ImageSize, Driver.size());
  EXPECT_EQ(Loaded->FilePath, nullptr);
  EXPECT_EQ(Bs()->StartImage(Image, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Runs, 1);

  // One byte different is another image.
  Copy[3] = 1;
  EFI_HANDLE Other = nullptr;
  EXPECT_EQ(Bs()->LoadImage(FALSE, nullptr, nullptr, Copy.data(), Copy.size(), &Other), EFI_NOT_FOUND);
  EXPECT_EQ(Bs()->UnloadImage(Image), EFI_SUCCESS);
}

TEST_F(LoadImageTest, ImageTheVerificationRefusesIsNotStarted) {
  std::vector<uint8_t> OptionPath = VendorPath(9);
  int Runs = 0;
  Images().RegisterLoadable(
      OptionPath,
      [&](EFI_HANDLE, EFI_SYSTEM_TABLE *) {
        Runs++;
        return EFI_SUCCESS;
      },
      false);
  EFI_HANDLE Image = nullptr;
  ASSERT_EQ(Bs()->LoadImage(TRUE, nullptr, Path(OptionPath), nullptr, 0, &Image), EFI_SECURITY_VIOLATION);
  ASSERT_NE(Image, nullptr);
  EXPECT_NE(Images().LoadedImage(Image), nullptr);
  EXPECT_EQ(Bs()->StartImage(Image, nullptr, nullptr), EFI_SECURITY_VIOLATION);
  EXPECT_EQ(Runs, 0);
  EXPECT_EQ(Bs()->UnloadImage(Image), EFI_SUCCESS);
  EXPECT_TRUE(Images().IsUnloaded(Image));
}

TEST_F(LoadImageTest, ExitReturnsToStartImageWithItsStatusAndData) {
  std::vector<uint8_t> OptionPath = VendorPath(3);
  bool PassedExit = false;
  Images().RegisterLoadable(OptionPath, [&](EFI_HANDLE Self, EFI_SYSTEM_TABLE *Table) {
    CHAR16 *Data = nullptr;
    Table->BootServices->AllocatePool(EfiBootServicesData, 6, (void **)&Data);
    std::memcpy(Data, u"no", 6);
    Table->BootServices->Exit(Self, EFI_ABORTED, 6, Data);
    PassedExit = true;
    return EFI_SUCCESS;
  });
  EFI_HANDLE Image = nullptr;
  ASSERT_EQ(Bs()->LoadImage(TRUE, nullptr, Path(OptionPath), nullptr, 0, &Image), EFI_SUCCESS);
  UINTN DataSize = 0;
  CHAR16 *Data = nullptr;
  EXPECT_EQ(Bs()->StartImage(Image, &DataSize, &Data), EFI_ABORTED);
  EXPECT_FALSE(PassedExit);
  ASSERT_NE(Data, nullptr);
  EXPECT_EQ(DataSize, 6u);
  EXPECT_EQ(host::ToAscii(Data), "no");
  Bs()->FreePool(Data);
  EXPECT_EQ(Bs()->UnloadImage(Image), EFI_SUCCESS);
}

TEST_F(LoadImageTest, ExitOnlyEndsTheInnermostRunningImage) {
  std::vector<uint8_t> OuterPath = VendorPath(4);
  std::vector<uint8_t> InnerPath = VendorPath(5);
  EFI_HANDLE Outer = nullptr;
  EFI_HANDLE Inner = nullptr;
  EFI_STATUS ExitOuterFromInner = EFI_SUCCESS;
  EFI_STATUS InnerResult = EFI_SUCCESS;
  Images().RegisterLoadable(InnerPath, [&](EFI_HANDLE Self, EFI_SYSTEM_TABLE *Table) {
    ExitOuterFromInner = Table->BootServices->Exit(Outer, EFI_ABORTED, 0, nullptr);
    Table->BootServices->Exit(Self, EFI_TIMEOUT, 0, nullptr);
    return EFI_SUCCESS;
  });
  Images().RegisterLoadable(OuterPath, [&](EFI_HANDLE Self, EFI_SYSTEM_TABLE *Table) {
    Table->BootServices->LoadImage(FALSE, Self, Path(InnerPath), nullptr, 0, &Inner);
    InnerResult = Table->BootServices->StartImage(Inner, nullptr, nullptr);
    return EFI_NOT_READY;
  });
  ASSERT_EQ(Bs()->LoadImage(FALSE, nullptr, Path(OuterPath), nullptr, 0, &Outer), EFI_SUCCESS);
  EXPECT_EQ(Bs()->StartImage(Outer, nullptr, nullptr), EFI_NOT_READY);
  EXPECT_EQ(ExitOuterFromInner, EFI_INVALID_PARAMETER);
  EXPECT_EQ(InnerResult, EFI_TIMEOUT);

  // Exit of an image that was loaded but never started unloads it.
  std::vector<uint8_t> LaterPath = VendorPath(6);
  Images().RegisterLoadable(LaterPath, [](EFI_HANDLE, EFI_SYSTEM_TABLE *) { return EFI_SUCCESS; });
  EFI_HANDLE Later = nullptr;
  ASSERT_EQ(Bs()->LoadImage(FALSE, nullptr, Path(LaterPath), nullptr, 0, &Later), EFI_SUCCESS);
  EXPECT_EQ(Bs()->Exit(Later, EFI_SUCCESS, 0, nullptr), EFI_SUCCESS);
  EXPECT_TRUE(Images().IsUnloaded(Later));
  EXPECT_EQ(Bs()->Exit(Later, EFI_SUCCESS, 0, nullptr), EFI_INVALID_PARAMETER);
  Bs()->UnloadImage(Outer);
  Bs()->UnloadImage(Inner);
}

}  // namespace
