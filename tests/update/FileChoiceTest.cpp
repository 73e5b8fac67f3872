// The choice of an image file on a storage device: the path as directories
// are entered and left, the rows of the file list, and a file chosen,
// read, checked by its own driver, confirmed and written.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "host/flash/FlashImageBuilder.h"
#include "host/statuscode/StatusCodes.h"
#include "resources/strings/SetupStrings.h"
#include "tools/files/FileHelpers.h"
#include "update/FlashFixture.h"
#include "update/flash/JxFlash.h"
#include "update/flash/JxFlashPage.h"

namespace update_tests {
namespace {

TEST(JxFlashPathTest, DirectoriesAreEnteredAndLeft) {
  struct Case {
    const char16_t *Path;
    const char16_t *Enter;  // NULL: ".."
    const char16_t *Result;
  } const Cases[] = {
      {u"fs1:\\a\\", nullptr, u"fs1:\\"},
      {u"fs0:\\a\\b\\", nullptr, u"fs0:\\a\\"},
      {u"fs0:\\", nullptr, u"fs0:\\"},
      {u"fs1:\\", u"b", u"fs1:\\b\\"},
      {u"fs1:\\b\\", u"c d", u"fs1:\\b\\c d\\"},
  };
  for (const Case &Case : Cases) {
    CHAR16 Path[JX_FLASH_PATH_CHARS] = {};
    std::u16string(Case.Path).copy(Path, JX_FLASH_PATH_CHARS - 1);
    if (Case.Enter == nullptr) {
      JxFlashPathUp(Path);
    } else {
      EXPECT_TRUE(JxFlashPathEnter(Path, Case.Enter));
    }
    EXPECT_EQ(std::u16string(Path), Case.Result);
  }
  CHAR16 Path[JX_FLASH_PATH_CHARS] = {};
  JxFlashPathSetVolume(Path, 12);
  EXPECT_EQ(std::u16string(Path), u"fs12:\\");
  // A directory whose path would not fit in the 349 characters is refused.
  std::u16string Long(JX_FLASH_PATH_CHARS - 1 - 6 - 2, u'x');
  EXPECT_TRUE(JxFlashPathEnter(Path, Long.c_str()));
  EXPECT_EQ(StrLen(Path), (UINTN)JX_FLASH_PATH_CHARS - 2);
  std::u16string Before(Path);
  EXPECT_FALSE(JxFlashPathEnter(Path, u"y"));
  EXPECT_EQ(std::u16string(Path), Before);
}

class FileChoiceTest : public FlashTest {
 protected:
  void SetUp() override {
    FlashTest::SetUp();
    JxFlashPath = (CHAR16 *)DxeAllocateZeroPool(JX_FLASH_PATH_CHARS * sizeof(CHAR16));
    JxFlashPathSetVolume(JxFlashPath, 0);
  }
  void TearDown() override {
    DxeFreePool(JxFlashPath);
    JxFlashPath = nullptr;
    FlashTest::TearDown();
  }
  // The index of Name in the listing of the current path.
  INT32 IndexOf(const std::u16string &Name) {
    DIRECTORY_LISTING *Listing = FileListDirectory(&gVolumeList, JxFlashPath, u".cap", u".CAP");
    INT32 Found = -100;
    for (UINT64 Index = 0; Listing != nullptr && Index < Listing->Count; Index++) {
      if (Name == Listing->Names[Index]) Found = (INT32)Index;
    }
    DirectoryListingFree(Listing);
    return Found;
  }
  EFI_STATUS Choose(const std::u16string &Name) {
    if (gVolumeList.VolumeCount == 0) VolumeListBuild();
    INT32 Index = IndexOf(Name);
    return JxFlash_FileSelected(nullptr, &Index);
  }
  std::string Own(EFI_STRING_ID Token) {
    CHAR16 *Text = GetHiiString(EngineHiiHandle, Token, nullptr);
    std::string Ascii = Text != nullptr ? host::ToAscii(Text) : "<none>";
    DxeFreePool(Text);
    return Ascii;
  }
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> Texts;
    for (const RecordedBox &Box : Boxes) Texts.push_back(Box.Title + " | " + Box.Text);
    return Texts;
  }
};

TEST_F(FileChoiceTest, RowsShowTheDateTheKindOrSizeAndTheName) {
  EFI_TIME Times[2] = {};
  Times[0] = {2024, 3, 7, 9, 5, 0, 0, 0, 0, 0, 0};
  Times[1] = {2023, 12, 25, 23, 59, 0, 0, 0, 0, 0, 0};
  CHAR16 Dir[] = u"BIOS";
  CHAR16 File[] = u"ZEB0602.CAP";
  CHAR16 *Names[2] = {Dir, File};
  UINT8 Flags[2] = {1, 0};
  UINT64 Sizes[2] = {0, 123};
  DIRECTORY_LISTING Listing{2, Names, Flags, Sizes, Times};
  const char *const Expected[2] = {"03/07/2024 09:05          <DIR>        BIOS",
                                   "12/25/2023 23:59            123        ZEB0602.CAP"};
  for (UINT64 Index = 0; Index < 2; Index++) {
    CHAR16 *Row = JxFlashRowText(&Listing, Index);
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(host::ToAscii(Row), Expected[Index]);
    DxeFreePool(Row);
  }
}

TEST_F(FileChoiceTest, DirectoriesAndTheParentEntryMoveThePath) {
  Write(VolumeFile("BIOS/ZEB.CAP"), ImageOf(*Driver));
  EXPECT_EQ(Choose(u"BIOS"), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(JxFlashPath), u"fs0:\\BIOS\\");
  EXPECT_EQ(Choose(u".."), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(JxFlashPath), u"fs0:\\");
  EXPECT_TRUE(Boxes.empty());
  // Every choice is reported.
  size_t Reports = 0;
  for (const host::StatusCodeRecord &Record : Fw().statusCodes().Records()) {
    Reports += Record.Type == 4 && Record.Value == 0x03029009 ? 1 : 0;
  }
  EXPECT_EQ(Reports, 2u);
}

TEST_F(FileChoiceTest, TheChosenRowIsCountedInTheWholeListing) {
  for (int Index = 0; Index < 310; Index++) {
    char Name[16];
    std::snprintf(Name, sizeof(Name), "d%03d/x.cap", Index);
    Write(VolumeFile(Name), {1});
  }
  VolumeListBuild();
  INT32 Row = 300;
  ASSERT_EQ(JxFlash_FileSelected(nullptr, &Row), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(JxFlashPath), u"fs0:\\d300\\");
}

// Each way a chosen file can fail, and the answers that stop before the
// write: the boxes asked, in order, and that nothing was written.
TEST_F(FileChoiceTest, AChosenFileIsReadCheckedAndConfirmedBeforeAnyWrite) {
  Driver->RegisterImage();
  host::ImageFlashDriver Refused(Fw());
  Refused.RegisterImage(host::ImageVerdict::Refused);
  host::ImageFlashDriver Unsuited(Fw());
  Unsuited.Options.ValidateAnswer = 5;
  Unsuited.RegisterImage();
  Write(VolumeFile("GOOD.CAP"), ImageOf(*Driver));
  Write(VolumeFile("EMPTY.CAP"), {});
  Write(VolumeFile("NODRIVER.cap"), host::BuildFirmwareVolumeImage({}));
  Write(VolumeFile("REFUSED.CAP"), ImageOf(Refused));
  Write(VolumeFile("UNSUITED.CAP"), ImageOf(Unsuited));
  const std::string Read = "JxFlash | Do you want to read this file?";
  const std::string Confirm =
      "Do you really want to update BIOS? | BIOS information:\n  Model: ZEB-KESTRA-EXTREME\n  Ver. 2405\n"
      "  Date: 05/10/2024";
  struct Case {
    const char16_t *File;
    std::deque<UINT8> Answers;
    EFI_STATUS Status;
    std::vector<std::string> Boxes;
  } const Cases[] = {
      {u"GOOD.CAP", {1}, EFI_SUCCESS, {Read}},
      {u"EMPTY.CAP", {0}, EFI_LOAD_ERROR, {Read, "JxFlash | Reading failed!"}},
      {u"NODRIVER.cap", {0}, EFI_SUCCESS, {Read, "JxFlash | Selected file is not a UEFI BIOS!"}},
      {u"REFUSED.CAP", {0}, EFI_SUCCESS, {Read, "JxFlash | Selected file is not a UEFI BIOS!"}},
      {u"UNSUITED.CAP", {0}, EFI_SUCCESS, {Read, "JxFlash | Selected file is not a proper BIOS!"}},
      {u"GOOD.CAP", {0, 1}, EFI_SUCCESS, {Read, Confirm}},
  };
  for (const Case &Case : Cases) {
    SCOPED_TRACE(host::ToAscii(std::u16string(Case.File)));
    Boxes.clear();
    Answers = Case.Answers;
    EXPECT_EQ(Choose(Case.File), Case.Status);
    EXPECT_EQ(BoxTexts(), Case.Boxes);
  }
  EXPECT_EQ(Refused.Starts, 0);
  EXPECT_TRUE(Driver->Flashes.empty());
  EXPECT_TRUE(Unsuited.Flashes.empty());
  // The good image's information is on the page's lines.
  EXPECT_EQ(Own(STR_JX_FILE_MODEL), "Model: ZEB-KESTRA-EXTREME");
  EXPECT_EQ(Own(STR_JX_FILE_VERSION), "Version: 2405");
  EXPECT_EQ(Own(STR_JX_FILE_DATE), "Date: 05/10/2024");
}

TEST_F(FileChoiceTest, ARowNoLongerListedIsNotActedOn) {
  Write(VolumeFile("GONE.CAP"), {1, 2, 3});
  VolumeListBuild();
  INT32 Index = IndexOf(u"GONE.CAP");
  std::filesystem::remove(VolumeFile("GONE.CAP"));
  EXPECT_EQ(JxFlash_FileSelected(nullptr, &Index), EFI_NOT_FOUND);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(FileChoiceTest, AConfirmedImageIsWrittenAndTheSystemResets) {
  Driver->RegisterImage();
  const std::vector<uint8_t> Image = ImageOf(*Driver);
  Write(VolumeFile("GOOD.CAP"), Image);
  host::ScenarioResult Result = Fw().RunScenario([&] { Choose(u"GOOD.CAP"); });
  EXPECT_TRUE(Result.Reset);
  ASSERT_EQ(Driver->Flashes.size(), 1u);
  EXPECT_EQ(Driver->Flashes[0].Head, std::vector<uint8_t>(Image.begin(), Image.begin() + 32));
  EXPECT_EQ(Own(STR_JX_PATH_LINE), "File Path: fs0:\\ZEB-KESTRA-EXTREME-KOVO-2405.CAP");
  EXPECT_EQ(Boxes.back().Text, "Update successfully! System will be reset!");
  SkipPoolCheck();  // the reset comes with the image still read
}

TEST_F(FileChoiceTest, AFailedWriteShowsTheDriversTextAndStaysInTheTool) {
  Driver->Options.FlashAnswer = 1;
  Driver->RegisterImage();
  Write(VolumeFile("GOOD.CAP"), ImageOf(*Driver));
  host::ScenarioResult Result = Fw().RunScenario([&] { EXPECT_EQ(Choose(u"GOOD.CAP"), EFI_SUCCESS); });
  EXPECT_FALSE(Result.Reset);
  ASSERT_EQ(Driver->Flashes.size(), 1u);
  EXPECT_EQ(BoxTexts().back(), "BIOS update failed! | Flash block 3 failed");
  EXPECT_FALSE(Boxes.back().InputLocked);
}

}  // namespace
}  // namespace update_tests
