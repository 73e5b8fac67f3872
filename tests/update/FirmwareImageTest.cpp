// The firmware image check: the search of an image's volumes for its flash
// driver, through capsule headers, nested volumes and expanded sections,
// every lying size of the image, and the load of the driver under the
// platform's image verification.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "guid/FirmwareImage.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/flash/FlashImageBuilder.h"
#include "host/flash/ImageFlashDriver.h"
#include "host/fv/SectionExtraction.h"
#include "host/image/Images.h"
#include "protocol/Decompress.h"
#include "support/EngineTest.h"
#include "update/flash/FirmwareImage.h"
#include "update/flash/LzmaDecompress.h"

namespace {

using host::Compression;
using host::FvFile;
using host::FvSection;

constexpr EFI_GUID kOtherFile = {0x1A2B3C4D, 0x0001, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 7}};
constexpr EFI_GUID kVolumeFile = {0x1A2B3C4D, 0x0002, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 7}};
constexpr EFI_GUID kExtractionGuid = {0x1A2B3C4D, 0x0003, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 7}};

// Offsets in a volume that BuildFirmwareVolumeImage writes: its header with
// one block-map run and the terminator, then the first file.
constexpr size_t kFirstFile = 72;
constexpr size_t kFirstSection = kFirstFile + sizeof(EFI_FFS_FILE_HEADER);

std::vector<uint8_t> Bytes(size_t Count, uint8_t Seed) {
  std::vector<uint8_t> Data(Count);
  for (size_t Index = 0; Index < Count; Index++) Data[Index] = (uint8_t)(Seed + Index * 7 + (Index >> 5));
  return Data;
}

FvFile Filler(uint8_t Seed) { return FvFile{kOtherFile, EFI_FV_FILETYPE_FREEFORM, {{EFI_SECTION_RAW, Bytes(300, Seed)}}}; }

std::vector<uint8_t> Volume(const std::vector<FvFile> &Files) { return host::BuildFirmwareVolumeImage(Files); }

// The driver's file inside a volume image nested in a volume-image file,
// the inner volume compressed as Type says.
std::vector<uint8_t> NestedImage(const FvFile &Driver, Compression Type) {
  FvSection Inner = host::VolumeImageSection({Filler(1), Driver});
  return Volume({Filler(2), host::VolumeImageFile(kVolumeFile, {host::CompressedSection(Type, {Inner})})});
}

void Put24(std::vector<uint8_t> &Image, size_t Offset, uint32_t Value) {
  Image[Offset] = (uint8_t)Value;
  Image[Offset + 1] = (uint8_t)(Value >> 8);
  Image[Offset + 2] = (uint8_t)(Value >> 16);
}

void Put64(std::vector<uint8_t> &Image, size_t Offset, uint64_t Value) {
  for (int Index = 0; Index < 8; Index++) Image[Offset + Index] = (uint8_t)(Value >> (8 * Index));
}

class FirmwareImageTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Driver = std::make_unique<host::ImageFlashDriver>(Fw());
    Driver->RegisterImage();
  }
  void TearDown() override {
    FirmwareSearchRelease();
    Driver.reset();
    EngineTest::TearDown();
  }

  FvFile DriverFile() { return host::FlashDriverFile(Driver->Body()); }

  // The PE32 section FindSection gives for the driver's file, as bytes
  // (empty when not found).
  std::vector<uint8_t> FoundDriver(const std::vector<uint8_t> &Image, EFI_STATUS *Status = nullptr) {
    const EFI_COMMON_SECTION_HEADER *Section = nullptr;
    UINT32 Size = 0;
    EFI_STATUS Result = FindSection(Image.data(), Image.size(), &gFlashDriverFileGuid, EFI_SECTION_PE32, &Section, &Size);
    if (Status != nullptr) *Status = Result;
    if (EFI_ERROR(Result)) return {};
    return std::vector<uint8_t>((const uint8_t *)Section + 4, (const uint8_t *)Section + Size);
  }

  std::unique_ptr<host::ImageFlashDriver> Driver;
};

TEST_F(FirmwareImageTest, FindsTheDriverWhereverTheImageHoldsIt) {
  std::vector<uint8_t> Plain = Volume({Filler(1), DriverFile()});
  std::vector<uint8_t> Erased(4096, 0xFF);
  host::InstallSectionExtraction(Fw(), kExtractionGuid);
  FvSection Guided{EFI_SECTION_GUID_DEFINED, {}, kExtractionGuid, {host::VolumeImageSection({DriverFile()})}};
  struct Case {
    const char *What;
    std::vector<uint8_t> Image;
    bool Found;
  } const Cases[] = {
      {"a bare volume at 0", Plain, true},
      {"a volume 4096 bytes in", host::Concat(Erased, Plain), true},
      {"a volume at an offset that is no multiple of 4096", host::Concat(std::vector<uint8_t>(2048, 0xFF), Plain),
       false},
      {"behind a first volume without it", host::Concat(Volume({Filler(3)}), Plain), true},
      {"in an LZMA-compressed volume nested in a volume-image file", NestedImage(DriverFile(), Compression::Lzma), true},
      {"in a section of the standard compression", NestedImage(DriverFile(), Compression::Standard), true},
      {"in a stored compression section", NestedImage(DriverFile(), Compression::Stored), true},
      {"in a GUID-defined section", Volume({host::VolumeImageFile(kVolumeFile, {Guided})}), true},
      {"in a raw file", Volume({FvFile{gFlashDriverFileGuid, EFI_FV_FILETYPE_RAW, {{EFI_SECTION_PE32, Driver->Body()}}}}),
       false},
      {"nowhere", Volume({Filler(4)}), false},
  };
  for (const Case &Case : Cases) {
    SCOPED_TRACE(Case.What);
    EFI_STATUS Status;
    std::vector<uint8_t> Body = FoundDriver(Case.Image, &Status);
    EXPECT_EQ(Status, Case.Found ? EFI_SUCCESS : EFI_NOT_FOUND);
    if (Case.Found) EXPECT_EQ(Body, Driver->Body());
    FirmwareSearchRelease();
  }
}

TEST_F(FirmwareImageTest, ASectionFoundInAnExpansionPointsIntoTheKeptCopy) {
  std::vector<uint8_t> Image = NestedImage(DriverFile(), Compression::Lzma);
  const EFI_COMMON_SECTION_HEADER *Section = nullptr;
  UINT32 Size = 0;
  ASSERT_EQ(FindSection(Image.data(), Image.size(), &gFlashDriverFileGuid, EFI_SECTION_PE32, &Section, &Size),
            EFI_SUCCESS);
  const uint8_t *At = (const uint8_t *)Section;
  EXPECT_TRUE(At < Image.data() || At >= Image.data() + Image.size());
  EXPECT_EQ(std::vector<uint8_t>(At + 4, At + Size), Driver->Body());
  // Release frees it; the fixture's pool check proves nothing else stays.
}

TEST_F(FirmwareImageTest, ACapsuleHeaderIsRecognisedOnlyWhenItsSizeIsExact) {
  std::vector<uint8_t> Plain = Volume({DriverFile()});
  struct Case {
    const char *What;
    std::vector<uint8_t> Image;
    bool Header;
    EFI_STATUS Load;
  } const Cases[] = {
      {"an exact header before a volume at 64", host::WithCapsuleHeader(Plain, 64), true, EFI_SUCCESS},
      {"a size one byte off, the volume at 64", host::WithCapsuleHeader(Plain, 64, 1), false, EFI_NOT_FOUND},
      {"a size one byte off, the volume at 4096", host::WithCapsuleHeader(Plain, 4096, -1), false, EFI_SUCCESS},
      {"a header size past the file", host::WithCapsuleHeader({}, 64), true, EFI_NOT_FOUND},
  };
  for (const Case &Case : Cases) {
    SCOPED_TRACE(Case.What);
    EXPECT_EQ(HasFirmwareCapsuleHeader(Case.Image.data(), Case.Image.size()), Case.Header);
    EXPECT_EQ(LoadImageFlashDriver(Case.Image.data(), Case.Image.size()), Case.Load);
  }
  std::vector<uint8_t> Short = host::WithCapsuleHeader({}, 28);
  EXPECT_FALSE(HasFirmwareCapsuleHeader(Short.data(), Short.size()));
}

// Each header of the image lying about its size: the search stops or goes
// past it, reads nothing outside the image (the sanitizers watch) and
// leaves no buffer behind.
TEST_F(FirmwareImageTest, LyingSizesAreCheckedBeforeAnythingIsRead) {
  std::vector<uint8_t> Good = Volume({DriverFile()});
  const size_t FileSize = kFirstFile + 20;
  const size_t State = kFirstFile + 23;
  auto Patched = [&](const std::function<void(std::vector<uint8_t> &)> &Patch) {
    std::vector<uint8_t> Image = Good;
    Patch(Image);
    return Image;
  };
  struct Case {
    const char *What;
    std::vector<uint8_t> Image;
  } const Cases[] = {
      {"a volume longer than the data", Patched([](auto &I) { Put64(I, 32, I.size() + 8); })},
      {"a volume of 2^64 - 1 bytes", Patched([](auto &I) { Put64(I, 32, ~0ULL); })},
      {"a volume shorter than its header", Patched([](auto &I) { Put64(I, 32, 40); })},
      {"a header length below the header", Patched([](auto &I) { I[48] = 8; I[49] = 0; })},
      {"a file of size 0", Patched([&](auto &I) { Put24(I, FileSize, 0); })},
      {"a file of 23 bytes", Patched([&](auto &I) { Put24(I, FileSize, 23); })},
      {"a file past its volume", Patched([&](auto &I) { Put24(I, FileSize, 0xFFFFF0); })},
      {"a file in the free state", Patched([&](auto &I) { I[State] = 0xFF; })},
      {"a section of size 0", Patched([](auto &I) { Put24(I, kFirstSection, 0); })},
      {"a section of size 3", Patched([](auto &I) { Put24(I, kFirstSection, 3); })},
      {"a section of size 0xFFFFFF", Patched([](auto &I) { Put24(I, kFirstSection, 0xFFFFFF); })},
      {"a section area ended by all ones", Patched([](auto &I) { std::memset(&I[kFirstSection], 0xFF, 4); })},
      {"a truncated image", std::vector<uint8_t>(Good.begin(), Good.begin() + kFirstSection + 10)},
      {"an image shorter than a volume header", std::vector<uint8_t>(Good.begin(), Good.begin() + 50)},
  };
  for (const Case &Case : Cases) {
    SCOPED_TRACE(Case.What);
    EFI_STATUS Status;
    FoundDriver(Case.Image, &Status);
    EXPECT_EQ(Status, EFI_NOT_FOUND);
    EXPECT_EQ(LoadImageFlashDriver(Case.Image.data(), Case.Image.size()), EFI_NOT_FOUND);
  }
  EXPECT_EQ(Driver->Starts, 0);
}

// A section that cannot be expanded lets the walk go on to the next one.
TEST_F(FirmwareImageTest, CompressionSectionsThatCannotExpand) {
  std::vector<uint8_t> Stream = host::EncodeFvSections({FvSection{EFI_SECTION_PE32, Driver->Body()}});
  std::vector<uint8_t> Lzma = host::LzmaAlone(Stream);
  auto WithSize = [&](uint64_t Size) {
    std::vector<uint8_t> Data = Lzma;
    Put64(Data, 5, Size);
    return Data;
  };
  std::vector<uint8_t> Corrupt = Lzma;
  for (size_t Index = 13; Index < Corrupt.size(); Index++) Corrupt[Index] ^= 0x5A;
  std::vector<uint8_t> WideProperties = Lzma;
  WideProperties[0] = 4 * 45 + 4 * 9 + 8;  // lc 8, lp 4: tables of megabytes
  std::vector<uint8_t> ShortHeader(13, 0);
  ShortHeader[0] = 0x5D;
  struct Case {
    const char *What;
    FvSection Bad;
    EFI_STATUS Status;
  } const Cases[] = {
      {"LZMA data of 13 bytes", host::CompressionSectionWith(2, ShortHeader), EFI_INVALID_PARAMETER},
      {"LZMA announcing 5 GiB", host::CompressionSectionWith(2, WithSize(5ULL << 30)), EFI_UNSUPPORTED},
      {"LZMA announcing more than the search expands", host::CompressionSectionWith(2, WithSize(65ULL << 20)),
       EFI_UNSUPPORTED},
      {"LZMA announcing more than the stream holds", host::CompressionSectionWith(2, WithSize(Stream.size() + 1)),
       EFI_VOLUME_CORRUPTED},
      {"LZMA data damaged", host::CompressionSectionWith(2, Corrupt), EFI_VOLUME_CORRUPTED},
      {"LZMA tables too large for the scratch buffer", host::CompressionSectionWith(2, WideProperties),
       EFI_OUT_OF_RESOURCES},
      {"standard compression not in the decompressor's form", host::CompressionSectionWith(1, Stream),
       EFI_INVALID_PARAMETER},
  };
  for (const Case &Case : Cases) {
    SCOPED_TRACE(Case.What);
    std::vector<uint8_t> Section = host::EncodeFvSections({Case.Bad});
    const EFI_COMMON_SECTION_HEADER *Found = nullptr;
    UINT32 FoundSize = 0;
    EXPECT_EQ(ExpandCompressedSection((const EFI_COMMON_SECTION_HEADER *)Section.data(), (UINT32)Section.size(),
                                      EFI_SECTION_PE32, &Found, &FoundSize),
              Case.Status);
    // The same section first in the driver's file: the PE32 after it is found.
    FvFile File = DriverFile();
    File.Sections.insert(File.Sections.begin(), Case.Bad);
    EXPECT_EQ(FoundDriver(Volume({File})), Driver->Body());
    FirmwareSearchRelease();
  }
  // A compression section too short for its own header is passed over.
  std::vector<uint8_t> Image = Volume({DriverFile()});
  Image[kFirstSection + 3] = EFI_SECTION_COMPRESSION;
  Put24(Image, kFirstSection, 5);
  EXPECT_EQ(FoundDriver(Image), Driver->Body());
}

TEST_F(FirmwareImageTest, NestingIsFollowedEightLevelsDeep) {
  auto Nested = [&](int Levels) {
    FvFile File = DriverFile();
    for (int Level = 0; Level < Levels; Level++) {
      File = host::VolumeImageFile(kVolumeFile, {host::VolumeImageSection({File})});
    }
    return Volume({File});
  };
  EXPECT_EQ(FoundDriver(Nested(8)), Driver->Body());
  FirmwareSearchRelease();
  EXPECT_TRUE(FoundDriver(Nested(9)).empty());
}

TEST_F(FirmwareImageTest, WithoutTheDecompressorNoCompressedSectionIsOpened) {
  std::vector<EFI_HANDLE> Handles = Fw().protocols().HandlesWith(gEfiDecompressProtocolGuid);
  ASSERT_EQ(Handles.size(), 1u);
  Fw().protocols().Uninstall(Handles[0], &gEfiDecompressProtocolGuid,
                             Fw().protocols().Find(Handles[0], gEfiDecompressProtocolGuid));
  for (Compression Type : {Compression::Stored, Compression::Lzma}) {
    EXPECT_TRUE(FoundDriver(NestedImage(DriverFile(), Type)).empty());
  }
  EXPECT_EQ(FoundDriver(Volume({DriverFile()})), Driver->Body());
}

TEST_F(FirmwareImageTest, AGuidDefinedSectionWithoutItsProtocolIsPassedOver) {
  FvSection Guided{EFI_SECTION_GUID_DEFINED, {}, kExtractionGuid, {FvSection{EFI_SECTION_PE32, Bytes(40, 9)}}};
  FvFile File = DriverFile();
  File.Sections.insert(File.Sections.begin(), Guided);
  EXPECT_EQ(FoundDriver(Volume({File})), Driver->Body());
}

TEST_F(FirmwareImageTest, LoadsAndStartsTheDriverInPlaceOfEveryInstalledOne) {
  host::ImageFlashDriver Running(Fw());
  host::ImageFlashDriver Another(Fw());
  Running.Install();
  Another.Install();
  std::vector<uint8_t> Image = host::WithCapsuleHeader(NestedImage(DriverFile(), Compression::Lzma));
  ASSERT_EQ(LoadImageFlashDriver(Image.data(), Image.size()), EFI_SUCCESS);
  EXPECT_EQ(Driver->Starts, 1);
  EXPECT_FALSE(Running.Installed());
  EXPECT_FALSE(Another.Installed());
  EXPECT_TRUE(Driver->Installed());
  EXPECT_EQ(Fw().protocols().CountOf(gImageFlashProtocolGuid), 1u);
  // Loaded from the PE32 section's body, with no device path.
  ASSERT_EQ(Fw().images().LoadRequests().size(), 1u);
  EXPECT_TRUE(Fw().images().LoadRequests()[0].empty());
}

TEST_F(FirmwareImageTest, ADriverTheVerificationRefusesNeverRuns) {
  std::vector<uint8_t> Image = Volume({DriverFile()});
  struct Case {
    host::ImageVerdict Verdict;
    EFI_STATUS Status;
  } const Cases[] = {{host::ImageVerdict::Refused, EFI_SECURITY_VIOLATION},
                     {host::ImageVerdict::Denied, EFI_ACCESS_DENIED}};
  for (const Case &Case : Cases) {
    Driver->RegisterImage(Case.Verdict);
    EXPECT_EQ(LoadImageFlashDriver(Image.data(), Image.size()), Case.Status);
    EXPECT_EQ(Driver->Starts, 0);
    EXPECT_EQ(Fw().protocols().CountOf(gImageFlashProtocolGuid), 0u);
    EXPECT_EQ(Fw().images().LoadedBootImages(), 0u) << "the refused image is unloaded";
  }
}

TEST_F(FirmwareImageTest, ADriverThatFailsToStartIsReported) {
  Driver->Options.StartStatus = EFI_DEVICE_ERROR;
  std::vector<uint8_t> Image = Volume({DriverFile()});
  EXPECT_EQ(LoadImageFlashDriver(Image.data(), Image.size()), EFI_DEVICE_ERROR);
  EXPECT_EQ(Driver->Starts, 1);
  EXPECT_FALSE(Driver->Installed());
}

TEST_F(FirmwareImageTest, TheLzmaDecoderDecodesExactlyTheAnnouncedBytes) {
  std::vector<uint8_t> Data = Bytes(70000, 3);
  std::vector<uint8_t> Lzma = host::LzmaAlone(Data);
  std::vector<uint8_t> Out(Data.size() + 1, 0xEE);
  std::vector<uint8_t> Scratch(FIRMWARE_SEARCH_LZMA_SCRATCH);
  ASSERT_EQ(LzmaDecompress(Lzma.data(), Lzma.size(), Out.data(), Data.size(), Scratch.data(), Scratch.size()),
            EFI_SUCCESS);
  EXPECT_TRUE(std::equal(Data.begin(), Data.end(), Out.begin()));
  EXPECT_EQ(Out.back(), 0xEE);
  EXPECT_EQ(LzmaDecompress(Lzma.data(), Lzma.size() - 100, Out.data(), Data.size(), Scratch.data(), Scratch.size()),
            EFI_VOLUME_CORRUPTED);
  EXPECT_EQ(LzmaDecompress(Lzma.data(), 12, Out.data(), Data.size(), Scratch.data(), Scratch.size()),
            EFI_INVALID_PARAMETER);
}

}  // namespace
