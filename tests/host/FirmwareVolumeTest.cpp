// Firmware volumes through the Firmware Volume2 protocol.
#include <algorithm>
#include <cstring>

#include "host/fv/FirmwareVolumeImage.h"
#include "host/fv/FirmwareVolumes.h"
#include "protocol/DevicePath.h"
#include "protocol/FirmwareVolume2.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

// The volume and file names share a first field and differ in the second and in the last byte, so
// a comparison that stopped after the first field would confuse them.
constexpr EFI_GUID kVolume = {0x1A2B3C4D, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
constexpr EFI_GUID kDriverFile = {0x1A2B3C4D, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};
constexpr EFI_GUID kOtherFile = {0x1A2B3C4D, 0x0003, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x03}};
constexpr EFI_GUID kThirdFile = {0x1A2B3C4D, 0x0004, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x04}};
// SetUp adds no file under this name, so lookups in the fixture's volume miss it. The test with
// two volumes uses it for a file that exists in the second volume only.
constexpr EFI_GUID kMissingFile = {0x1A2B3C4D, 0x0005, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x05}};
constexpr EFI_GUID kSubtypeOne = {0x5E000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr EFI_GUID kSubtypeTwo = {0x5E000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
constexpr EFI_GUID kSubtypeThree = {0x5E000003, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};
constexpr EFI_GUID kDefinition = {0x5E0000DD, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0xDD}};

// The terminating null is left out, so Bytes("abc") is 3 bytes long. Section sizes expected below
// count on that.
std::vector<uint8_t> Bytes(const char *Text) { return std::vector<uint8_t>(Text, Text + std::strlen(Text)); }

// Builds what ReadSection returns for a freeform section: the 16 GUID bytes as they lie in memory,
// then the text. For "one" that makes 19 bytes.
std::vector<uint8_t> GuidThen(const EFI_GUID &Guid, const char *Text) {
  std::vector<uint8_t> Out((const uint8_t *)&Guid, (const uint8_t *)&Guid + sizeof(Guid));
  std::vector<uint8_t> Tail = Bytes(Text);
  Out.insert(Out.end(), Tail.begin(), Tail.end());
  return Out;
}

// The initialisers are the type, the data, a GUID and the child sections. A leaf section such as
// this one fills the data and leaves the children empty.
host::FvSection Raw(const char *Text) { return {EFI_SECTION_RAW, Bytes(Text), {}, {}}; }
host::FvSection Freeform(const EFI_GUID &Subtype, const char *Text) {
  return {EFI_SECTION_FREEFORM_SUBTYPE_GUID, Bytes(Text), Subtype, {}};
}

// RAW "abc"; freeform one; compression { freeform two; GUID-defined { RAW
// "deep" } }; freeform three.
std::vector<host::FvSection> NestedSections() {
  // An encapsulation section is given by its children, with no data of its own. It has to be built
  // before Compressed, which takes it as its second child.
  host::FvSection Guided{EFI_SECTION_GUID_DEFINED, {}, kDefinition, {Raw("deep")}};
  host::FvSection Compressed{EFI_SECTION_COMPRESSION, {}, {}, {Freeform(kSubtypeTwo, "two"), Guided}};
  // Counted depth first, the freeform sections are one = 0, two = 1 and three = 2, and the raw
  // ones abc = 0 and deep = 1. Moving a section here changes the instance numbers the ReadSection
  // tests expect.
  return {Raw("abc"), Freeform(kSubtypeOne, "one"), Compressed, Freeform(kSubtypeThree, "three")};
}

// Gives each test a platform with one volume of three files: a driver with nested sections, a
// freeform file and a second driver. The GetNextFile test relies on both their order and their
// types.
class FirmwareVolumeTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Volume_ = &Fw().volumes().Add(kVolume);
    Volume_->AddFile({kDriverFile, EFI_FV_FILETYPE_DRIVER, NestedSections()});
    Volume_->AddFile({kOtherFile, EFI_FV_FILETYPE_FREEFORM, {Raw("x")}});
    Volume_->AddFile({kThirdFile, EFI_FV_FILETYPE_DRIVER, {Raw("yz")}});
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
    // with a null Fv_.
    ASSERT_EQ(Bs()->HandleProtocol(Volume_->Handle(), &gEfiFirmwareVolume2ProtocolGuid, (void **)&Fv_),
              EFI_SUCCESS);
  }

  // ReadSection into a buffer the volume allocates.
  EFI_STATUS Section(EFI_SECTION_TYPE Type, UINTN Instance, std::vector<uint8_t> *Data) {
    // A null buffer asks the volume to allocate one, and Size then comes back as the length of the
    // data.
    void *Buffer = nullptr;
    UINTN Size = 0;
    // Starts at a value other than the expected 0, so the check below shows that the call really
    // wrote it.
    UINT32 Auth = 0xFF;
    EFI_STATUS Status = Fv_->ReadSection(Fv_, &kDriverFile, Type, Instance, &Buffer, &Size, &Auth);
    // On any other status Data is left alone, so a caller that expects EFI_NOT_FOUND can compare
    // its vector with an empty one.
    if (Status == EFI_SUCCESS) {
      EXPECT_EQ(Auth, 0u);
      Data->assign((uint8_t *)Buffer, (uint8_t *)Buffer + Size);
      // The buffer belongs to the caller once the read succeeds, so it is freed here, after its
      // bytes have been copied out.
      Bs()->FreePool(Buffer);
    }
    return Status;
  }

  host::FirmwareVolume *Volume_ = nullptr;
  EFI_FIRMWARE_VOLUME2_PROTOCOL *Fv_ = nullptr;
};

TEST_F(FirmwareVolumeTest, PublishesTheProtocolAndAVolumeDevicePath) {
  EFI_DEVICE_PATH_PROTOCOL *Path = nullptr;
  ASSERT_EQ(Bs()->HandleProtocol(Volume_->Handle(), &gEfiDevicePathProtocolGuid, (void **)&Path), EFI_SUCCESS);
  EXPECT_EQ(DevicePathType(Path), MEDIA_DEVICE_PATH);
  EXPECT_EQ(DevicePathSubType(Path), MEDIA_PIWG_FW_VOL_DP);
  // Has to be fatal: the next check reads FvName through a cast to the larger node type, which
  // holds only if the node is that long.
  ASSERT_EQ(DevicePathNodeLength(Path), sizeof(MEDIA_FW_VOL_DEVICE_PATH));
  EXPECT_TRUE(CompareGuid(&((MEDIA_FW_VOL_DEVICE_PATH *)Path)->FvName, &kVolume));
  EXPECT_TRUE(IsDevicePathEnd(NextDevicePathNode(Path)));
  // The walk with GetNextFile sizes its key buffer from this field.
  EXPECT_EQ(Fv_->KeySize, sizeof(UINT64));
}

TEST_F(FirmwareVolumeTest, EncodesSectionsWithSizesAndFourByteAlignment) {
  std::vector<uint8_t> Stream = host::FirmwareVolume::EncodeSections({Raw("abc"), Freeform(kSubtypeOne, "z")});
  // RAW: 4-byte header + 3 bytes, one byte of padding; then 4 + 16 + 1.
  ASSERT_EQ(Stream.size(), 8u + 21u);
  // The 24-bit little-endian size counts the header and data but not the padding: 4 + 3 = 7,
  // although the next section starts at 8.
  EXPECT_EQ(std::vector<uint8_t>(Stream.begin(), Stream.begin() + 8),
            (std::vector<uint8_t>{7, 0, 0, EFI_SECTION_RAW, 'a', 'b', 'c', 0}));
  // The size 21 is 4 + 16 + 1, as the subtype GUID counts too. Nothing pads the last section, so
  // the stream ends at 29 and not at 32.
  EXPECT_EQ(std::vector<uint8_t>(Stream.begin() + 8, Stream.begin() + 12),
            (std::vector<uint8_t>{21, 0, 0, EFI_SECTION_FREEFORM_SUBTYPE_GUID}));
  EXPECT_EQ(std::memcmp(Stream.data() + 12, &kSubtypeOne, sizeof(EFI_GUID)), 0);
  // 8 for the first section, 4 for the header and 16 for the GUID put the text at offset 28.
  EXPECT_EQ(Stream[28], 'z');
}

TEST_F(FirmwareVolumeTest, SectionsOfSixteenMegabytesUseTheExtendedHeader) {
  struct Case {
    // The two sizes lie on either side of the limit. 4 + 0xFFFFFA = 0xFFFFFE still fits the 24-bit
    // field, while 4 + 0xFFFFFB = 0xFFFFFF is the value that marks an extended header.
    size_t DataSize;
    bool Extended;
  } Cases[] = {{0xFFFFFA, false}, {0xFFFFFB, true}};
  for (const Case &C : Cases) {
    host::FvSection Big{EFI_SECTION_RAW, std::vector<uint8_t>(C.DataSize, 0x5A), {}, {}};
    // The last byte differs from the fill, so data that was cut short or shifted shows up when the
    // volume reads it back.
    Big.Data.back() = 0xA5;
    std::vector<uint8_t> Stream = host::FirmwareVolume::EncodeSections({Big});
    size_t Header = C.Extended ? 8 : 4;
    ASSERT_EQ(Stream.size(), Header + C.DataSize);
    uint32_t Size24 = Stream[0] | (Stream[1] << 8) | (Stream[2] << 16);
    if (C.Extended) {
      uint32_t Extended;
      std::memcpy(&Extended, Stream.data() + 4, 4);
      EXPECT_EQ(Size24, 0xFFFFFFu);
      // The extended size counts the longer header as well: 8 + 0xFFFFFB = 0x1000003.
      EXPECT_EQ(Extended, Header + C.DataSize);
    } else {
      EXPECT_EQ(Size24, Header + C.DataSize);
    }

    // And the volume reads it back whole.
    Volume_->AddFile({kOtherFile, EFI_FV_FILETYPE_RAW, {Big}});
    void *Buffer = nullptr;
    UINTN Size = 0;
    UINT32 Auth;
    // SetUp already gave kOtherFile a raw "x", and each round adds the file again. The size check
    // below therefore also requires that the latest contents under a name are the ones read.
    ASSERT_EQ(Fv_->ReadSection(Fv_, &kOtherFile, EFI_SECTION_RAW, 0, &Buffer, &Size, &Auth), EFI_SUCCESS);
    EXPECT_EQ(Size, C.DataSize);
    EXPECT_EQ(((uint8_t *)Buffer)[Size - 1], 0xA5);
    Bs()->FreePool(Buffer);
  }
}

TEST_F(FirmwareVolumeTest, ReadFileAllocatesOrFillsTheCallersBuffer) {
  std::vector<uint8_t> Expected = host::FirmwareVolume::EncodeSections(NestedSections());
  void *Buffer = nullptr;
  UINTN Size = 0;
  // The outputs start at values that differ from the expected ones, so a field the call failed to
  // write would be noticed.
  EFI_FV_FILETYPE Type = 0;
  EFI_FV_FILE_ATTRIBUTES Attributes = 0xFF;
  UINT32 Auth = 0xFF;
  ASSERT_EQ(Fv_->ReadFile(Fv_, &kDriverFile, &Buffer, &Size, &Type, &Attributes, &Auth), EFI_SUCCESS);
  EXPECT_EQ(std::vector<uint8_t>((uint8_t *)Buffer, (uint8_t *)Buffer + Size), Expected);
  EXPECT_EQ(Type, EFI_FV_FILETYPE_DRIVER);
  EXPECT_EQ(Attributes, 0u);
  EXPECT_EQ(Auth, 0u);
  // The buffer has to come from the pool, since the caller releases it with FreePool.
  EXPECT_TRUE(Fw().pool().IsLive(Buffer));
  Bs()->FreePool(Buffer);

  // Ten bytes take the whole first section, 7 bytes and one of padding, and the first two bytes of
  // the next header. The cut thus falls inside a section.
  uint8_t Small[10] = {};
  Buffer = Small;
  Size = sizeof(Small);
  // With a buffer given, Size goes in as its capacity and comes out as the full length. The status
  // is a warning because the part that fits is still copied.
  EXPECT_EQ(Fv_->ReadFile(Fv_, &kDriverFile, &Buffer, &Size, &Type, &Attributes, &Auth), EFI_WARN_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, Expected.size());
  EXPECT_EQ(std::vector<uint8_t>(Small, Small + sizeof(Small)),
            std::vector<uint8_t>(Expected.begin(), Expected.begin() + sizeof(Small)));

  // Buffer still points to Small here. Setting it to null lets the last check show that a failed
  // read allocates nothing.
  Buffer = nullptr;
  EXPECT_EQ(Fv_->ReadFile(Fv_, &kMissingFile, &Buffer, &Size, &Type, &Attributes, &Auth), EFI_NOT_FOUND);
  EXPECT_EQ(Buffer, nullptr);
}

TEST_F(FirmwareVolumeTest, ReadSectionFindsInstancesDepthFirstThroughEncapsulations) {
  // Instances are counted through the whole tree: the freeform section inside the compression is
  // number 1 and pushes the later top-level one to number 2.
  struct Case {
    const char *Name;
    EFI_SECTION_TYPE Type;
    UINTN Instance;
    EFI_STATUS Status;
    std::vector<uint8_t> Data;
  } Cases[] = {
      {"first freeform", EFI_SECTION_FREEFORM_SUBTYPE_GUID, 0, EFI_SUCCESS, GuidThen(kSubtypeOne, "one")},
      {"freeform inside the compression", EFI_SECTION_FREEFORM_SUBTYPE_GUID, 1, EFI_SUCCESS,
       GuidThen(kSubtypeTwo, "two")},
      {"freeform after the compression", EFI_SECTION_FREEFORM_SUBTYPE_GUID, 2, EFI_SUCCESS,
       GuidThen(kSubtypeThree, "three")},
      {"no fourth freeform", EFI_SECTION_FREEFORM_SUBTYPE_GUID, 3, EFI_NOT_FOUND, {}},
      {"top-level raw", EFI_SECTION_RAW, 0, EFI_SUCCESS, Bytes("abc")},
      {"raw two levels down", EFI_SECTION_RAW, 1, EFI_SUCCESS, Bytes("deep")},
      {"no third raw", EFI_SECTION_RAW, 2, EFI_NOT_FOUND, {}},
      {"absent type", EFI_SECTION_PE32, 0, EFI_NOT_FOUND, {}},
  };
  for (const Case &C : Cases) {
    std::vector<uint8_t> Data;
    EXPECT_EQ(Section(C.Type, C.Instance, &Data), C.Status) << C.Name;
    EXPECT_EQ(Data, C.Data) << C.Name;
  }

  // An encapsulation section is itself found, its header fields included.
  std::vector<uint8_t> Guided;
  ASSERT_EQ(Section(EFI_SECTION_GUID_DEFINED, 0, &Guided), EFI_SUCCESS);
  // 16 bytes of GUID, 2 of data offset and 2 of attributes. The check is fatal because bytes 16
  // and 17 are read next.
  ASSERT_GE(Guided.size(), 20u);
  EXPECT_EQ(std::memcmp(Guided.data(), &kDefinition, sizeof(EFI_GUID)), 0);
  // The offset counts from the start of the section, including the 4-byte common header that the
  // returned data leaves out: 4 + 16 + 2 + 2 = 24.
  EXPECT_EQ(Guided[16] | (Guided[17] << 8), (int)sizeof(EFI_GUID_DEFINED_SECTION));  // data offset

  std::vector<uint8_t> All;
  ASSERT_EQ(Section(EFI_SECTION_ALL, 7, &All), EFI_SUCCESS);  // instance ignored
  // Reading all sections gives the encoded stream with headers and padding, whereas a read of one
  // type drops that section's common header.
  EXPECT_EQ(All, host::FirmwareVolume::EncodeSections(NestedSections()));
}

TEST_F(FirmwareVolumeTest, ReadSectionCutsToTheCallersBuffer) {
  // Instance 2 is "three" behind its GUID, 16 + 5 = 21 bytes, so this buffer is one byte short.
  uint8_t Small[20] = {};
  void *Buffer = Small;
  UINTN Size = sizeof(Small);
  UINT32 Auth;
  EXPECT_EQ(Fv_->ReadSection(Fv_, &kDriverFile, EFI_SECTION_FREEFORM_SUBTYPE_GUID, 2, &Buffer, &Size, &Auth),
            EFI_WARN_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 16u + 5u);
  EXPECT_EQ(std::memcmp(Small, &kSubtypeThree, 16), 0);
  EXPECT_EQ(std::string((char *)Small + 16, 4), "thre");

  // Size now holds 21, more than Small can take, so the next call must not be given Small again.
  Buffer = nullptr;
  EXPECT_EQ(Fv_->ReadSection(Fv_, &kMissingFile, EFI_SECTION_RAW, 0, &Buffer, &Size, &Auth), EFI_NOT_FOUND);
}

TEST_F(FirmwareVolumeTest, GetNextFileWalksTheFilesOfAType) {
  struct Case {
    EFI_FV_FILETYPE Filter;
    std::vector<EFI_GUID> Files;
  } Cases[] = {
      {EFI_FV_FILETYPE_ALL, {kDriverFile, kOtherFile, kThirdFile}},
      {EFI_FV_FILETYPE_DRIVER, {kDriverFile, kThirdFile}},
      {EFI_FV_FILETYPE_APPLICATION, {}},
  };
  for (const Case &C : Cases) {
    // A key of zeros starts a walk, and the volume keeps its place in it between calls. Each
    // filter therefore needs a fresh key.
    std::vector<uint8_t> Key(Fv_->KeySize, 0);
    std::vector<EFI_GUID> Seen;
    for (;;) {
      // Type is the filter on the way in and the found file's type on the way out, so it is set
      // again on each pass. Otherwise a walk over all types would narrow to the type of the first
      // file.
      EFI_FV_FILETYPE Type = C.Filter;
      EFI_GUID Name;
      EFI_FV_FILE_ATTRIBUTES Attributes;
      UINTN Size;
      EFI_STATUS Status = Fv_->GetNextFile(Fv_, Key.data(), &Type, &Name, &Attributes, &Size);
      if (Status == EFI_NOT_FOUND) {
        break;
      }
      ASSERT_EQ(Status, EFI_SUCCESS);
      // Ends a walk that never reports EFI_NOT_FOUND, since the volume holds only three files.
      ASSERT_LE(Seen.size(), 3u);
      if (C.Filter != EFI_FV_FILETYPE_ALL) {
        EXPECT_EQ(Type, C.Filter);
      }
      // The size is that of the file's encoded sections and does not include the file header.
      EXPECT_EQ(Size, host::FirmwareVolume::EncodeSections(Volume_->FindFile(Name)->Sections).size());
      Seen.push_back(Name);
    }
    // Fatal, because the loop below indexes both lists with the same I.
    ASSERT_EQ(Seen.size(), C.Files.size()) << "filter " << (int)C.Filter;
    for (size_t I = 0; I < Seen.size(); I++) {
      EXPECT_TRUE(CompareGuid(&Seen[I], &C.Files[I])) << "filter " << (int)C.Filter << " file " << I;
    }
  }
}

TEST_F(FirmwareVolumeTest, VolumesOfThePlatformEachHaveTheirOwnFiles) {
  // The name of a file in the first volume serves as the name of this volume, so volume names and
  // file names must not be mixed up.
  host::FirmwareVolume &Second = Fw().volumes().Add(kOtherFile);
  Second.AddFile({kMissingFile, EFI_FV_FILETYPE_RAW, {Raw("second")}});
  EFI_FIRMWARE_VOLUME2_PROTOCOL *SecondFv = nullptr;
  ASSERT_EQ(Bs()->HandleProtocol(Second.Handle(), &gEfiFirmwareVolume2ProtocolGuid, (void **)&SecondFv), EFI_SUCCESS);
  void *Buffer = nullptr;
  UINTN Size;
  UINT32 Auth;
  // The failed read must also leave Buffer null, as the next call passes it on to ask for an
  // allocation.
  EXPECT_EQ(Fv_->ReadSection(Fv_, &kMissingFile, EFI_SECTION_RAW, 0, &Buffer, &Size, &Auth), EFI_NOT_FOUND);
  ASSERT_EQ(SecondFv->ReadSection(SecondFv, &kMissingFile, EFI_SECTION_RAW, 0, &Buffer, &Size, &Auth), EFI_SUCCESS);
  EXPECT_EQ(std::string((char *)Buffer, Size), "second");
  Bs()->FreePool(Buffer);
  EXPECT_EQ(Fw().volumes().All().size(), 2u);
}

// The volume image real firmware reads: header and block map with a zero
// 16-bit sum, each file 8-byte aligned with a zero-sum header, its data
// checksum and the valid state under erase polarity 1, ones behind.
TEST(FirmwareVolumeImageTest, HeadersChecksumsAlignmentAndErasedSpaceFollowTheFileSystemLayout) {
  std::vector<uint8_t> Image =
      host::BuildFirmwareVolumeImage({{kDriverFile, EFI_FV_FILETYPE_DRIVER, {Raw("abcde")}},
                                      {kOtherFile, EFI_FV_FILETYPE_FREEFORM, NestedSections()}});
  ASSERT_EQ(Image.size(), host::kFvImageBlockSize);
  EFI_FIRMWARE_VOLUME_HEADER Volume;
  std::memcpy(&Volume, Image.data(), sizeof(Volume));
  EXPECT_EQ(Volume.Signature, EFI_FVH_SIGNATURE);
  EXPECT_EQ(std::memcmp(&Volume.FileSystemGuid, &gEfiFirmwareFileSystem2Guid, sizeof(EFI_GUID)), 0);
  EXPECT_EQ(Volume.FvLength, Image.size());
  // 56 bytes of fixed fields and two block map entries of 8 bytes each.
  EXPECT_EQ(Volume.HeaderLength, 72u) << "one block run and the terminator";
  EXPECT_NE(Volume.Attributes & 0x800, 0u) << "erase polarity 1";
  EXPECT_EQ(Volume.BlockMap[0].NumBlocks * Volume.BlockMap[0].Length, Image.size());
  uint16_t Sum16 = 0;
  // The stored checksum is part of the sum, which wraps at 16 bits and must come to zero over the
  // 36 little-endian words.
  for (size_t I = 0; I < Volume.HeaderLength; I += 2) {
    Sum16 = (uint16_t)(Sum16 + (Image[I] | Image[I + 1] << 8));
  }
  EXPECT_EQ(Sum16, 0) << "header checksum";

  size_t Offset = Volume.HeaderLength;
  for (const EFI_GUID &Name : {kDriverFile, kOtherFile}) {
    // Rounds up to the next multiple of 8: the first file starts at 72 unchanged, and one after a
    // file that ends at 105 would start at 112.
    Offset = (Offset + 7) & ~(size_t)7;
    EFI_FFS_FILE_HEADER File;
    std::memcpy(&File, Image.data() + Offset, sizeof(File));
    EXPECT_EQ(std::memcmp(&File.Name, &Name, sizeof(EFI_GUID)), 0);
    // With erase polarity 1 a state bit is set by clearing it. The three lowest bits, for header
    // construction, header valid and data valid, turn 0xFF into 0xF8.
    EXPECT_EQ(File.State, 0xF8) << "header and data valid, with erase polarity 1";
    uint8_t HeaderSum = 0;
    for (size_t I = 0; I < sizeof(File); I++) {
      HeaderSum = (uint8_t)(HeaderSum + Image[Offset + I]);
    }
    // The sum leaves out the state and the data checksum.
    HeaderSum = (uint8_t)(HeaderSum - File.State - (File.IntegrityCheck >> 8));
    EXPECT_EQ(HeaderSum, 0);
    // Starting from the stored checksum makes the sum over the data behind the header come to
    // zero.
    uint8_t DataSum = (uint8_t)(File.IntegrityCheck >> 8);
    for (size_t I = sizeof(File); I < FfsFileSize(&File); I++) {
      DataSum = (uint8_t)(DataSum + Image[Offset + I]);
    }
    EXPECT_EQ(DataSum, 0) << "data checksum";
    Offset += FfsFileSize(&File);
  }
  // Offset is the exact end of the last file, not rounded up, so the bytes up to the next 8-byte
  // boundary have to be ones too.
  EXPECT_TRUE(std::all_of(Image.begin() + (std::ptrdiff_t)Offset, Image.end(), [](uint8_t B) { return B == 0xFF; }))
      << "erased space behind the files";
}

}  // namespace
