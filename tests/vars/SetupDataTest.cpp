// The setup-data blob: found in the driver's own firmware file, its lists
// read with the right bases, its pages looked up by id, and the sample
// board's blob as the build compiles it from the board's forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "browser/records/Tables.h"
#include "engine/core/Entry.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/SetupData.h"
#include "guid/BoardVariables.h"
#include "host/board/SampleBoard.h"
#include "host/board/SampleForms.h"
#include "host/fv/FirmwareVolumes.h"
#include "host/image/Images.h"
#include "vars/VarsTest.h"

namespace testing_support {
namespace {

const EFI_GUID kOtherSubtype = {0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}};

class LocateBlobTest : public VarsTest {
 protected:
  void SetUp() override {
    VarsTest::SetUp();
    host::SampleBoardOptions Options;
    Options.DriverFile = false;
    Options.GuiResources = false;
    Options.Forms = false;
    Options.DefaultsStores = false;
    Board_ = std::make_unique<host::SampleBoard>(Fw(), _ModuleEntryPoint, Options);
  }
  void TearDown() override {
    VarsTest::TearDown();
    Board_.reset();
  }
  void AddDriverFile(const std::vector<host::FvSection> &Sections) {
    host::FvFile File{host::SampleBoard::kDriverFileGuid, EFI_FV_FILETYPE_DRIVER, Sections};
    Board_->MainVolume().AddFile(File);
  }
  host::FvSection Freeform(const EFI_GUID &Subtype, const std::vector<uint8_t> &Data) {
    return host::FvSection{EFI_SECTION_FREEFORM_SUBTYPE_GUID, Data, Subtype, {}};
  }
  std::unique_ptr<host::SampleBoard> Board_;
};

TEST_F(LocateBlobTest, TheSecondFreeformSectionCarriesTheBlobAndTheFirstBufferIsFreed) {
  std::vector<uint8_t> Blob = host::WriteSetupDataBlob(host::EngineVariablesBlobParts());
  AddDriverFile({{EFI_SECTION_PE32, {'M', 'Z'}, {}, {}}, Freeform(kOtherSubtype, {1, 2, 3}),
                 Freeform(host::kSetupDataBlobGuid, Blob)});
  uint64_t Mark = Fw().pool().NextSerial();
  ASSERT_EQ(LocateSetupDataBlob(Board_->DriverImage()), EFI_SUCCESS);
  ASSERT_NE(SetupDataBlob, nullptr);
  EXPECT_EQ(std::memcmp(SetupDataBlob, Blob.data(), Blob.size()), 0);
  EXPECT_EQ(Fw().pool().LiveSince(Mark).size(), 1u) << "only the blob's section stays";
}

TEST_F(LocateBlobTest, WithoutAMatchingSectionTheFirstFailingReadEndsTheSearch) {
  AddDriverFile({Freeform(kOtherSubtype, {1, 2, 3}), Freeform(kOtherSubtype, {4})});
  EXPECT_EQ(LocateSetupDataBlob(Board_->DriverImage()), EFI_NOT_FOUND);
  EXPECT_EQ(SetupDataBlob, nullptr);
}

TEST_F(LocateBlobTest, AFilePathThatIsNoFirmwareVolumeFileFindsNothing) {
  AddDriverFile({Freeform(host::kSetupDataBlobGuid, host::BuildEmptySetupDataBlob())});
  EFI_LOADED_IMAGE_PROTOCOL *Loaded = Fw().images().LoadedImage(Board_->DriverImage());
  ASSERT_NE(Loaded, nullptr);
  EFI_DEVICE_PATH_PROTOCOL *Saved = Loaded->FilePath;
  // A file-path node of the same length in place of the volume-file node.
  std::vector<uint8_t> Path(Saved == nullptr ? 24 : DevicePathNodeLength(Saved) + 4, 0);
  Path[0] = MEDIA_DEVICE_PATH;
  Path[1] = MEDIA_FILEPATH_DP;
  Path[2] = (uint8_t)(Path.size() - 4);
  Path[Path.size() - 4] = END_DEVICE_PATH_TYPE;
  Path[Path.size() - 3] = END_ENTIRE_DEVICE_PATH_SUBTYPE;
  Path[Path.size() - 2] = 4;
  Loaded->FilePath = (EFI_DEVICE_PATH_PROTOCOL *)Path.data();
  EXPECT_EQ(LocateSetupDataBlob(Board_->DriverImage()), EFI_NOT_FOUND);
  Loaded->FilePath = Saved;
  EXPECT_EQ(SetupDataBlob, nullptr);
}

// Damaged blobs are refused before any list is read: a count beyond the
// section, and page identities that pass one by one but are read as an
// array from the first offset.
TEST_F(LocateBlobTest, ABlobWhoseListsLeaveTheSectionIsRefused) {
  auto U32 = [](std::vector<uint8_t> &Blob, size_t Offset) -> uint32_t {
    uint32_t Value;
    std::memcpy(&Value, &Blob[Offset], 4);
    return Value;
  };
  auto Put = [](std::vector<uint8_t> &Blob, size_t Offset, uint32_t Value) { std::memcpy(&Blob[Offset], &Value, 4); };
  struct Case {
    const char *Name;
    std::function<void(std::vector<uint8_t> &)> Damage;
  };
  const Case Cases[] = {
      {"variable count far beyond the section", [&](std::vector<uint8_t> &Blob) { Put(Blob, U32(Blob, 0x34), 0x01000000); }},
      {"page identities all at the section's last record",
       [&](std::vector<uint8_t> &Blob) {
         uint32_t List = U32(Blob, 0x40);
         uint32_t Count = U32(Blob, List);
         ASSERT_GT(Count, 1u);
         for (uint32_t Index = 0; Index < Count; Index++) {
           Put(Blob, List + 4 + 4 * Index, (uint32_t)(Blob.size() - List - sizeof(PAGE_ID_INFO)));
         }
       }},
      {"a variable record at an odd offset",
       [&](std::vector<uint8_t> &Blob) {
         uint32_t List = U32(Blob, 0x34);
         Put(Blob, List + 4, U32(Blob, List + 4) + 1);
       }},
      {"a page that claims an HII handle",
       [&](std::vector<uint8_t> &Blob) { Blob[U32(Blob, U32(Blob, 0x2C) + 4)] = 0x40; }},
      {"a variable that claims an HII handle",
       [&](std::vector<uint8_t> &Blob) {
         uint32_t List = U32(Blob, 0x34);
         Blob[List + U32(Blob, List + 4) + offsetof(VARIABLE_INFO, HiiHandle)] = 0x40;
       }},
      {"a variable record over its list's offsets",
       [&](std::vector<uint8_t> &Blob) { Put(Blob, U32(Blob, 0x34) + 8, 0); }},
      {"a variable record in the special records' part",
       [&](std::vector<uint8_t> &Blob) {
         uint32_t Variables = U32(Blob, 0x34);
         uint32_t Specials = U32(Blob, 0x3C);
         Put(Blob, Variables + 4, Specials + U32(Blob, Specials + 4) - Variables);
       }},
      {"a page's control offsets beyond the section",
       [&](std::vector<uint8_t> &Blob) {
         uint32_t Page = U32(Blob, U32(Blob, 0x2C) + 4);
         Put(Blob, Page + offsetof(PAGE_INFO, ControlCount), 0x10000);
       }},
      {"a page's control beyond the section",
       [&](std::vector<uint8_t> &Blob) {
         uint32_t Page = U32(Blob, U32(Blob, 0x2C) + 4);
         Put(Blob, Page + offsetof(PAGE_INFO, ControlCount), 1);
         Put(Blob, Page + PAGE_INFO_HEAD_SIZE, (uint32_t)(Blob.size() - U32(Blob, 0x30) - 8));
       }},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    host::SetupDataBlobParts Parts = host::EngineVariablesBlobParts();
    Parts.PageIds.resize(3);
    Parts.Specials.assign(2, std::vector<uint8_t>(104, 0));
    std::vector<uint8_t> Blob = host::WriteSetupDataBlob(Parts);
    C.Damage(Blob);
    Board_->MainVolume().RemoveFile(host::SampleBoard::kDriverFileGuid);
    AddDriverFile({Freeform(host::kSetupDataBlobGuid, Blob)});
    uint64_t Mark = Fw().pool().NextSerial();
    EXPECT_EQ(LocateSetupDataBlob(Board_->DriverImage()), EFI_VOLUME_CORRUPTED);
    EXPECT_EQ(SetupDataBlob, nullptr);
    EXPECT_TRUE(Fw().pool().LiveSince(Mark).empty());
  }
}

// A blob with filler between its parts: each list must be read with its
// own base for the records to come out right.
class ParseBlobTest : public VarsTest {};

TEST_F(ParseBlobTest, EveryListIsReadWithItsOwnBase) {
  host::SetupDataBlobParts Parts = host::EngineVariablesBlobParts();
  Parts.Gap = 40;
  PAGE_INFO Second{};
  Second.PageId = 1;
  Second.Flags = PAGE_FLAG_MODAL;
  Second.ControlCount = 1;
  Second.ControlOffset[0] = 64;  // the second control of the area
  const uint8_t *Bytes = (const uint8_t *)&Second;
  Parts.Pages.emplace_back(Bytes, Bytes + sizeof(Second));
  Parts.ControlArea.assign(128, 0);
  CONTROL_INFO Control{};
  Control.QuestionId = 0x77;
  std::memcpy(Parts.ControlArea.data() + 64, &Control, sizeof(Control));
  PAGE_ID_INFO Identity{};
  Identity.FormsetGuid = TestGuid(1);
  Identity.Class = 3;
  Parts.PageIds.push_back(Identity);
  Identity.FormsetGuid = TestGuid(2);
  Parts.PageIds.push_back(Identity);
  Parts.FormPackageLengths = {0x1234, 0x5678};
  std::vector<uint8_t> Special(104, 0);
  std::memcpy(Special.data(), &kTestStoreGuid, sizeof(EFI_GUID));
  Special[96] = 1;
  Parts.Specials.push_back(Special);
  Parts.Variables[2].Size = 2;
  UseBlob(Parts);

  EXPECT_EQ(SignOnTokenRecord->TitleToken, 10);
  ASSERT_EQ(TableVariableCount(), 55u);
  EXPECT_EQ(std::u16string(TableVariable(2)->Name), u"Timeout");
  EXPECT_EQ(std::u16string(TableVariable(23)->Name), u"DriverOrder");
  ASSERT_EQ(TablePageCount(), 2u);
  EXPECT_EQ(TablePage(1)->PageId, 1);
  EXPECT_EQ(TablePageControl(TablePage(1), 0)->QuestionId, 0x77);
  ASSERT_EQ(PageIdList->Count, 3u);
  EXPECT_TRUE(CompareGuid(&((PAGE_ID_INFO *)FirstPageIdInfo)->FormsetGuid, &host::kSampleMenuFormsetGuid));
  EXPECT_TRUE(CompareGuid(&TablePageIdInfo(2)->FormsetGuid, &Identity.FormsetGuid));
  EXPECT_EQ(FormPackageLengthTableSize, 16u);
  ASSERT_EQ(SpecialGuidList->Count, 1u);
  const UINT8 *Record = (const UINT8 *)SpecialGuidList + SpecialGuidList->Offset[0];
  EXPECT_TRUE(CompareGuid((const EFI_GUID *)Record, &kTestStoreGuid));
  EXPECT_EQ(Record[96], 1);

  // The length rows belong to identities 1 and 2; identity 0 has none.
  UINT32 Length = 0;
  EXPECT_EQ(GetBlobFormPackageLength(0, &Length), EFI_NOT_FOUND);
  ASSERT_EQ(GetBlobFormPackageLength(2, &Length), EFI_SUCCESS);
  EXPECT_EQ(Length, 0x5678u);
  EXPECT_EQ(GetBlobFormPackageLength(3, &Length), EFI_NOT_FOUND);
}

TEST_F(ParseBlobTest, PagesAreLookedUpByIdAndTheModalFlagRestrictsThem) {
  PAGE_INFO *Page = nullptr;
  EXPECT_EQ(GetPageInfo(0, &Page), EFI_NOT_READY);
  EXPECT_FALSE(IsPageRestricted(0));

  host::SetupDataBlobParts Parts = host::EngineVariablesBlobParts();
  PAGE_INFO Modal{};
  Modal.PageId = 1;
  Modal.Flags = PAGE_FLAG_MODAL | PAGE_FLAG_NOT_TOP_LEVEL;
  const uint8_t *Bytes = (const uint8_t *)&Modal;
  Parts.Pages.emplace_back(Bytes, Bytes + sizeof(Modal));
  UseBlob(Parts);
  ASSERT_EQ(GetPageInfo(1, &Page), EFI_SUCCESS);
  EXPECT_EQ(Page->PageId, 1);
  EXPECT_EQ(GetPageInfo(2, &Page), EFI_INVALID_PARAMETER) << "the list's count";
  EXPECT_FALSE(IsPageRestricted(0));
  EXPECT_TRUE(IsPageRestricted(1));
  EXPECT_FALSE(IsPageRestricted(2));
}

// The sample board's blob, compiled at build time by the engine's parser.
class SampleBlobTest : public VarsTest {};

TEST_F(SampleBlobTest, DescribesTheBoardsFormsAsTheParserReadsThem) {
  host::SampleForms Forms(Fw());
  const std::vector<uint8_t> &Blob = host::SampleSetupDataBlob();
  std::vector<uint8_t> Copy = Blob;
  SetupDataBlob = Copy.data();
  ASSERT_NE(ParseSetupDataBlob(), nullptr);

  // The engine's variables at their places, then the formsets' own.
  ASSERT_GT(TableVariableCount(), 55u);
  EXPECT_EQ(std::u16string(TableVariable(1)->Name), u"PlatformLang");
  EXPECT_EQ(std::u16string(TableVariable(5)->Name), u"BRXWIQSetup");
  EXPECT_EQ(std::u16string(TableVariable(7)->Name), u"BootOrder");
  bool SetupFound = false;
  for (UINTN Index = 55; Index < TableVariableCount(); Index++) {
    VARIABLE_INFO *Variable = TableVariable(Index);
    EXPECT_EQ(Variable->HiiHandle, nullptr) << "the blob keeps no handles";
    if (std::u16string(Variable->Name) == u"Setup") {
      SetupFound |=
          CompareGuid(&Variable->Guid, &host::SampleForms::kSetupStoreGuid) && Variable->Size == SETUP_VARIABLE_SIZE;
    }
  }
  EXPECT_TRUE(SetupFound);

  // Every control of every page names an opcode of its formset's package.
  ASSERT_GT(TablePageCount(), 1u);
  size_t Checked = 0;
  for (UINTN PageId = 1; PageId < TablePageCount(); PageId++) {
    PAGE_INFO *Page = TablePage(PageId);
    ASSERT_NE(Page, nullptr);
    PAGE_ID_INFO *Identity = TablePageIdInfo(Page->PageIdIndex);
    ASSERT_NE(Identity, nullptr);
    const host::SampleFormset *Formset = nullptr;
    for (const host::SampleFormset &Candidate : Forms.Formsets()) {
      if (std::memcmp(Candidate.FormPackage.data() + 6, &Identity->FormsetGuid, sizeof(EFI_GUID)) == 0) {
        Formset = &Candidate;
      }
    }
    ASSERT_NE(Formset, nullptr);
    // The form package is the one the blob was made from.
    UINT32 Length = (UINT32)(Formset->FormPackage[0] | (Formset->FormPackage[1] << 8) |
                             (Formset->FormPackage[2] << 16));
    EXPECT_TRUE(IsBlobFormsetCurrent(Page->PageIdIndex, Length));
    EXPECT_FALSE(IsBlobFormsetCurrent(Page->PageIdIndex, Length + 4)) << "a changed package is stale";
    for (UINT32 Index = 0; Index < Page->ControlCount; Index++) {
      CONTROL_INFO *Control = TablePageControl(Page, Index);
      UINT64 Offset = (UINT64)(UINTN)Control->QuestionOpcode;
      if (Offset == 0) {
        continue;
      }
      EXPECT_NE(std::find(Formset->Offsets.begin(), Formset->Offsets.end(), Offset), Formset->Offsets.end())
          << "page " << PageId << " control " << Index;
      Checked++;
    }
  }
  EXPECT_GT(Checked, 10u);
}

}  // namespace
}  // namespace testing_support
