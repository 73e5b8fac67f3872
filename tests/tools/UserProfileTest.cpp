// The KOVO User Profile page's files: the folder listing and its rows, the
// folder navigation and its bounds, the load of a profile with each answer
// of the profile driver, the save that replaces a file, and the typed names
// that may not leave the current folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "host/devpath/DevicePaths.h"
#include "tools/ToolsTest.h"
#include "tools/files/FileHelpers.h"
#include "tools/profile/UserProfile.h"

namespace testing_support {
namespace {

namespace paths = host::paths;

// The profile driver's side: what a load handed over, what it answers, and
// the bytes a save gets.
struct ProfileDriver {
  std::vector<std::string> Loaded;
  INT64 LoadAnswer = 0;
  std::string SaveBytes = "PROFILE";
  int Saves = 0;
} gDriver;

INT64 EFIAPI ProfileCallback(UINT64 Operation, UINT64 *Size, VOID **Data) {
  if (Operation == USER_PROFILE_LOAD) {
    gDriver.Loaded.emplace_back((const char *)*Data, (size_t)*Size);
    return gDriver.LoadAnswer;
  }
  gDriver.Saves++;
  *Size = gDriver.SaveBytes.size();
  *Data = gDriver.SaveBytes.data();
  return 0;
}

class UserProfileTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    RegisterOwnStrings();
    gDriver = ProfileDriver{};
    AddVolume("disk", paths::SataDiskVolumePath(0));
    Stick = AddVolume("stick", paths::UsbStickVolumePath(1));
  }
  void TearDown() override {
    UserProfileFreePage();
    ToolsTest::TearDown();
  }
  void Write(const std::filesystem::path &Path, const std::string &Bytes) {
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << Bytes;
  }
  static std::string Read(const std::filesystem::path &Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }
  // Opens the page over the volumes there are now.
  void Launch() {
    ASSERT_EQ(VolumeListBuild(), EFI_SUCCESS);
    UserProfileCallback = ProfileCallback;
    ASSERT_EQ(UserProfilePageBuild(), EFI_SUCCESS);
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> All;
    for (UINT64 Row = 0; Row < UserProfileRowCount; Row++) {
      All.push_back(host::ToAscii(UserProfileRows[Row]));
    }
    return All;
  }
  // The row of the entry whose text ends with Name.
  UINT32 RowOf(const std::string &Name) {
    std::vector<std::string> All = Rows();
    for (size_t Row = 0; Row < All.size(); Row++) {
      if (All[Row].size() >= Name.size() && All[Row].compare(All[Row].size() - Name.size(), Name.size(), Name) == 0) {
        return (UINT32)Row;
      }
    }
    ADD_FAILURE() << "no row " << Name;
    return 0;
  }
  std::string Path() { return host::ToAscii(UserProfilePath); }

  std::filesystem::path Stick;
};

TEST_F(UserProfileTest, TheListingShowsFoldersAndProfilesOnly) {
  Write(Stick / "a.CMO", "12345");
  Write(Stick / "b.cmo", "1");
  Write(Stick / "c.txt", "text");
  std::filesystem::create_directories(Stick / "x");
  Launch();
  EXPECT_EQ(Path(), "fs1:\\");
  for (const auto &Text : std::vector<std::pair<EFI_STRING_ID, std::string>>{
           {727, "File Path: fs1:\\"}, {730, "Model:  ZEB KESTRA EXTREME"}, {732, "Version:  2401"},
           {734, "Date: 02/08/2023"}}) {
    CHAR16 *Shown = GetHiiString(OWN_HII_HANDLE, Text.first, nullptr);
    ASSERT_NE(Shown, nullptr);
    EXPECT_EQ(host::ToAscii(Shown), Text.second);
    DxeFreePool(Shown);
  }
  std::vector<std::string> All = Rows();
  ASSERT_EQ(All.size(), 3u);
  // "mm/dd/yyyy hh:mm" and the entry's columns.
  for (const std::string &Row : All) {
    ASSERT_GE(Row.size(), 16u);
    EXPECT_EQ(Row[2], '/');
    EXPECT_EQ(Row[5], '/');
    EXPECT_EQ(Row[13], ':');
  }
  EXPECT_EQ(All[RowOf("x")].substr(16), "          <DIR>        x");
  EXPECT_EQ(All[RowOf("a.CMO")].substr(16), "              5        a.CMO");
  EXPECT_EQ(All[RowOf("b.cmo")].substr(16), "              1        b.cmo");
}

TEST_F(UserProfileTest, FoldersAreEnteredAndLeftWithinThePathBuffer) {
  Write(Stick / "x" / "inner.CMO", "1");
  Launch();
  UserProfileFileListRequest(RowOf("x"));
  EXPECT_EQ(Path(), "fs1:\\x\\");
  ASSERT_EQ(Rows().size(), 2u) << ".. and the profile";
  UserProfileFileListRequest(RowOf(".."));
  EXPECT_EQ(Path(), "fs1:\\");
  EXPECT_FALSE(UserProfileEnterFolder(u"..")) << "the volume's root stays";
  EXPECT_EQ(Path(), "fs1:\\");

  // A folder whose name would carry the path past its buffer is not
  // entered; the path stays as it was.
  std::u16string Long(USER_PROFILE_PATH_CHARACTERS - 6, u'd');
  EXPECT_TRUE(UserProfileEnterFolder(Long.substr(0, 100).c_str()));
  EXPECT_FALSE(UserProfileEnterFolder(Long.c_str()));
  EXPECT_EQ(Path(), "fs1:\\" + std::string(100, 'd') + "\\");
  for (const char16_t *Name : {u"a\\b", u"a/b", u"fs0:", u".", u""}) {
    EXPECT_FALSE(UserProfileEnterFolder(Name)) << host::ToAscii(Name);
  }
}

TEST_F(UserProfileTest, TheDriveListChoosesTheVolume) {
  std::filesystem::path Second = AddVolume("stick2", paths::UsbStickVolumePath(2));
  Write(Second / "two.CMO", "2");
  Launch();
  UserProfileDriveListRequest(1);
  EXPECT_EQ(Path(), "fs2:\\");
  EXPECT_EQ(Rows().size(), 1u);
  UserProfileDriveListRequest(2);
  EXPECT_EQ(Path(), "fs2:\\") << "no third USB volume";
}

TEST_F(UserProfileTest, EachLoadAnswerHasItsMessage) {
  Write(Stick / "p.CMO", "SETTINGS");
  Launch();
  const struct {
    INT64 Answer;
    const char *Text;
  } Cases[] = {
      {0, "BIOS settings loaded successfully!"},
      {-1, "KOVO User Profile failed to load the profile. \n(File has been damaged)"},
      {-2, "KOVO User Profile failed to load the profile. \n(File is not for this platform)"},
      {-3, "KOVO User Profile failed to load the profile. \n(File is not for this CPU family)"},
      {5, "KOVO User Profile failed to load the profile. (Unknow error)"},
  };
  for (const auto &C : Cases) {
    gPostMessageRecord.Boxes.clear();
    gDriver.LoadAnswer = C.Answer;
    EXPECT_EQ(UserProfileLoad(u"p.CMO"), C.Answer);
    ASSERT_EQ(gPostMessageRecord.Boxes.size(), 2u) << C.Answer;
    EXPECT_EQ(gPostMessageRecord.Boxes[0].Text, "Do you want to load the BIOS settings?");
    EXPECT_EQ(gPostMessageRecord.Boxes[0].Type, 3);
    EXPECT_EQ(gPostMessageRecord.Boxes[1].Title, "KOVO User Profile");
    EXPECT_EQ(gPostMessageRecord.Boxes[1].Text, C.Text);
  }
  EXPECT_EQ(gDriver.Loaded, std::vector<std::string>(5, "SETTINGS"));

  // No: nothing is read.
  gPostMessageRecord.BoxAnswers = {1};
  EXPECT_EQ(UserProfileLoad(u"p.CMO"), 1);
  EXPECT_EQ(gDriver.Loaded.size(), 5u);
}

TEST_F(UserProfileTest, AnUnreadableOrOversizedProfileNeverReachesTheDriver) {
  Write(Stick / "empty.CMO", "");
  Write(Stick / "huge.CMO", std::string(USER_PROFILE_MAX_BYTES + 1, 'h'));
  Launch();
  for (const char16_t *Name : {u"empty.CMO", u"huge.CMO"}) {
    gPostMessageRecord.Boxes.clear();
    EXPECT_EQ(UserProfileLoad(Name), 1);
    ASSERT_EQ(gPostMessageRecord.Boxes.size(), 2u);
    EXPECT_EQ(gPostMessageRecord.Boxes[1].Text, "KOVO User Profile failed to read the profile.");
  }
  gPostMessageRecord.Boxes.clear();
  EXPECT_EQ(UserProfileLoad(u"missing.CMO"), 1);
  EXPECT_EQ(gPostMessageRecord.Boxes.size(), 1u) << "a file that cannot be opened: nothing shown";
  EXPECT_TRUE(gDriver.Loaded.empty());
}

TEST_F(UserProfileTest, SaveReplacesAFileOfTheSameName) {
  Write(Stick / "MINE.CMO", std::string(100, 'o'));
  Launch();
  gPostMessageRecord.PopupText = u"MINE";
  EXPECT_EQ(UserProfileSave(), EFI_SUCCESS);
  EXPECT_EQ(Read(Stick / "MINE.CMO"), "PROFILE");
  ASSERT_EQ(gPostMessageRecord.Popups.size(), 1u);
  EXPECT_EQ(gPostMessageRecord.Popups[0].MaxLength, USER_PROFILE_NAME_CHARACTERS);
  ASSERT_EQ(gPostMessageRecord.Boxes.size(), 1u);
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Title, "BIOS settings saved successfully!");
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Text, "BIOS settings saved: fs1:\\MINE.CMO");
  EXPECT_EQ(Rows().size(), 1u) << "the folder is listed again";
}

TEST_F(UserProfileTest, ANameThatWouldLeaveTheFolderSavesNothing) {
  std::filesystem::create_directories(Stick / "sub");
  Launch();
  UserProfileEnterFolder(u"sub");
  for (const char16_t *Name : {u"..\\OUT", u"fs0:OUT", u"a/b", u"..", u""}) {
    gPostMessageRecord.PopupText = Name;
    EXPECT_EQ(UserProfileSave(), EFI_ABORTED) << host::ToAscii(Name);
  }
  EXPECT_EQ(gDriver.Saves, 0);
  EXPECT_TRUE(std::filesystem::is_empty(Stick / "sub"));
  EXPECT_FALSE(std::filesystem::exists(Stick / "OUT.CMO"));
  EXPECT_TRUE(gPostMessageRecord.Boxes.empty());
}

TEST_F(UserProfileTest, AFailedSaveOrAReadOnlyStickIsReported) {
  gDriver.SaveBytes.clear();
  Launch();
  gPostMessageRecord.PopupText = u"EMPTY";
  EXPECT_EQ(UserProfileSave(), EFI_DEVICE_ERROR);
  ASSERT_EQ(gPostMessageRecord.Boxes.size(), 1u);
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Text, "KOVO User Profile failed to save the profile.");

  VolumeListFree();
  std::filesystem::path ReadOnly = AddVolume("locked", paths::UsbStickVolumePath(3), false);
  Launch();
  UserProfileDriveListRequest(1);
  gPostMessageRecord.Boxes.clear();
  EXPECT_EQ(UserProfileSave(), EFI_ACCESS_DENIED);
  ASSERT_EQ(gPostMessageRecord.Boxes.size(), 1u);
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Text, "USB flash drive with NTFS format is not supported.");
}

TEST_F(UserProfileTest, KeysAndLeaving) {
  Launch();
  gPostMessageRecord.BoxAnswers = {1};
  UserProfileKey(0x17, 0);
  EXPECT_FALSE(UserProfileLeave) << "No stays";
  UserProfileKey(0x17, 0);
  EXPECT_TRUE(UserProfileLeave);
  ASSERT_EQ(gPostMessageRecord.Boxes.size(), 2u);
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Text, "Do you want to exit KOVO User Profile?");

  // Ctrl+F2 asks for the export's name, F2 for the profile's.
  UserProfileKey(0x0C, 0x04);
  UserProfileKey(0x0C, 0);
  ASSERT_EQ(gPostMessageRecord.Popups.size(), 2u);
  EXPECT_EQ(gPostMessageRecord.Popups[0].PromptToken, 736);
  EXPECT_EQ(gPostMessageRecord.Popups[1].PromptToken, 717);
}

TEST_F(UserProfileTest, AnExportWithoutSettingsWritesNothing) {
  Launch();
  gPostMessageRecord.PopupText = u"NONE";
  EXPECT_EQ(UserProfileExportSettings(), EFI_ABORTED);
  EXPECT_FALSE(std::filesystem::exists(Stick / "NONE_setting.txt"));
  EXPECT_TRUE(gPostMessageRecord.Boxes.empty());
}

}  // namespace
}  // namespace testing_support
