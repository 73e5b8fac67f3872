// BoardVariableAccessProtocol as another driver uses it: found through its
// GUID after the setup-entry hook installed it, then called slot by slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/EngineState.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "gui/controls/EditStep.h"
#include "guid/BoardVariables.h"
#include "host/devpath/DevicePaths.h"
#include "host/hii/HiiDatabase.h"
#include "host/ifr/IfrBuilder.h"
#include "host/storage/Storage.h"
#include "protocol/BoardVariableAccess.h"
#include "tools/ToolsTest.h"
#include "tools/board/BoardHooks.h"
#include "tools/files/FileHelpers.h"
#include "tools/profile/UserProfile.h"

namespace testing_support {
namespace {

// Calls each operation of the installed protocol through the Access pointer and checks its effect
// on NVRAM, the variable cache, the recorded message boxes and popups, or the volume list. SetUp
// puts two variables named Setup under different GUIDs into NVRAM, builds the cache records,
// installs the protocol and looks it up again by GUID. Boxes and popups are not drawn but recorded
// in gPostMessageRecord, which also supplies the simulated user's answer. ProfileCallback is there
// for its address, which the user profile test compares with the one stored.
INT64 EFIAPI ProfileCallback(UINT64 Operation, UINT64 *Size, VOID **Data) { return 0; }

// A second owner for the name Setup, so that a lookup by name alone would return the wrong record.
constexpr EFI_GUID kOtherGuid = {0x6D2F8A41, 0x0B7E, 0x4C93, {0xA5, 0x18, 0x3E, 0x90, 0xC7, 0x2B, 0x64, 0xD1}};

class BoardVariableAccessTest : public ToolsTest {
 protected:
  // The counter has to be registered before the protocol is installed, or the first ready signal
  // would be missed. The wrong-GUID Setup comes first in the cache, the real one at First + 1, and
  // SetupExtra, which has no data in NVRAM, at First + 2.
  void SetUp() override {
    ToolsTest::SetUp();
    Put(u"Setup", gSetupVariableGuid, std::vector<uint8_t>(SETUP_VARIABLE_SIZE, 0x11));
    Put(u"Setup", kOtherGuid, {0x22, 0x22});
    First = UseVariables({StoreRecord(kOtherGuid, u"Setup"), StoreRecord(gSetupVariableGuid, u"Setup"),
                          StoreRecord(gSetupVariableGuid, u"SetupExtra")});
    Ready = CountSignals(gBoardVariableAccessReadyEventGuid);
    InstallBoardVariableAccess();
    ASSERT_EQ(Bs()->LocateProtocol(&gBoardVariableAccessProtocolGuid, nullptr, (VOID **)&Access), EFI_SUCCESS);
  }
  // The volume list is freed while the volumes it was built from still exist, then the volumes go,
  // and last the directories behind them. Root is empty when the test added no volume.
  void TearDown() override {
    VolumeListFree();
    Volumes.clear();
    if (!Root.empty()) {
      std::filesystem::remove_all(Root);
    }
    ToolsTest::TearDown();
  }
  // All volumes of a test share one temporary root, made at the first call, with a subdirectory
  // each. The device path passed in is what makes a volume count as USB or not.
  void AddVolume(const std::string &Name, std::vector<uint8_t> Path) {
    if (Root.empty()) {
      // A writable array, because mkdtemp puts the final name in place of the X characters.
      char Template[] = "/tmp/board-access-XXXXXX";
      ASSERT_NE(mkdtemp(Template), nullptr);
      Root = Template;
    }
    std::filesystem::create_directories(Root / Name);
    host::DirectoryVolumeOptions Options;
    Options.DevicePath = std::move(Path);
    Volumes.push_back(std::make_unique<host::DirectoryVolume>(Fw(), (Root / Name).string(), u"DATA", Options));
  }
  // A package of the test's own strings.
  EFI_HII_HANDLE Package(const std::map<EFI_STRING_ID, std::u16string> &Strings) {
    static const EFI_GUID kPackageGuid = {0x1E4B7C02, 0x93AD, 0x4F61, {0x88, 0x2C, 0x5D, 0x17, 0xE0, 0x6A, 0xB3, 0x49}};
    // The list is kept in a member, so its bytes outlive this call; a second call in the same test
    // would replace them.
    PackageBytes = host::IfrBuilder::PackageList(kPackageGuid, {host::IfrBuilder::StringPackage("en-US", Strings)});
    EFI_HII_HANDLE Handle = nullptr;
    EXPECT_EQ(Fw().hii().NewPackageList((const EFI_HII_PACKAGE_LIST_HEADER *)PackageBytes.data(), nullptr, &Handle),
              EFI_SUCCESS);
    return Handle;
  }

  BOARD_VARIABLE_ACCESS_PROTOCOL *Access = nullptr;
  UINT32 First = 0;
  int *Ready = nullptr;
  std::filesystem::path Root;
  std::vector<std::unique_ptr<host::DirectoryVolume>> Volumes;
  std::vector<uint8_t> PackageBytes;
};

// SetUp has already made the first entry, so the counter starts at 1. Entering again must signal
// the event again without adding a second handle for the protocol.
TEST_F(BoardVariableAccessTest, EachSetupEntryInstallsOnceAndSignalsAgain) {
  EXPECT_EQ(*Ready, 1);
  InstallBoardVariableAccess();
  EXPECT_EQ(*Ready, 2);
  UINTN Count = 0;
  EFI_HANDLE *Handles = nullptr;
  ASSERT_EQ(Bs()->LocateHandleBuffer(ByProtocol, &gBoardVariableAccessProtocolGuid, nullptr, &Count, &Handles),
            EFI_SUCCESS);
  EXPECT_EQ(Count, 1u) << "one interface, however often setup is entered";
  Bs()->FreePool(Handles);
}

TEST_F(BoardVariableAccessTest, CachedVariablesAreFoundByExactNameThenGuidAndAreLive) {
  UINT8 *Data = nullptr;
  UINT64 Size = 0;
  ASSERT_EQ(Access->GetCachedVariable(u"Setup", &gSetupVariableGuid, &Data, &Size), EFI_SUCCESS);
  EXPECT_EQ(Data, gVariableCache[First + 1].Buffer) << "the second record: the first has the other GUID";
  EXPECT_EQ(Size, (UINT64)SETUP_VARIABLE_SIZE);
  Data[631] = 2;
  EXPECT_EQ(Cached(First + 1)[631], 2) << "a change through the pointer is the cache's";

  ASSERT_EQ(Access->GetCachedVariable(u"Setup", &kOtherGuid, &Data, &Size), EFI_SUCCESS);
  EXPECT_EQ(Data, gVariableCache[First].Buffer);
  const EFI_GUID Unknown = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(Access->GetCachedVariable(u"Setup", &Unknown, &Data, &Size), EFI_NOT_FOUND) << "name matches, GUID not";
  // Setu is the beginning of a cached name, and SetupExtraLong begins with a cached name. Both
  // must fail, so a comparison may not stop at the end of the shorter string.
  EXPECT_EQ(Access->GetCachedVariable(u"Setu", &gSetupVariableGuid, &Data, &Size), EFI_NOT_FOUND);
  EXPECT_EQ(Access->GetCachedVariable(u"SetupExtraLong", &gSetupVariableGuid, &Data, &Size), EFI_NOT_FOUND);
  EXPECT_EQ(Access->GetCachedVariable(u"Setup", &gSetupVariableGuid, nullptr, &Size), EFI_INVALID_PARAMETER);
}

TEST_F(BoardVariableAccessTest, TablesIndexedAccessEditStepAndNoOperation) {
  BOARD_VARIABLE_TABLES Tables = {};
  ASSERT_EQ(Access->GetVariableTables(&Tables), EFI_SUCCESS);
  EXPECT_EQ(Tables.VariableCache, gVariableCache);
  EXPECT_EQ(Tables.VariableList, (VOID *)VariableList);
  EXPECT_EQ(Access->GetVariableTables(nullptr), EFI_INVALID_PARAMETER);

  const UINT8 Bytes[] = {0x33, 0x44};
  // One call changes both copies: the variable in NVRAM and its cache record, which held 0x22 0x22
  // until now.
  ASSERT_EQ(Access->WriteVariableByIndex(First, Bytes, sizeof Bytes), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"Setup", kOtherGuid), (std::vector<uint8_t>{0x33, 0x44}));
  EXPECT_EQ(Cached(First), (std::vector<uint8_t>{0x33, 0x44}));
  UINT64 Size = 0;
  // Unlike GetCachedVariable, this returns a buffer that the caller has to free, not a pointer
  // into the cache.
  UINT8 *Read = (UINT8 *)Access->ReadVariableByIndex(First, &Size);
  ASSERT_NE(Read, nullptr);
  EXPECT_EQ(Size, 2u);
  EXPECT_EQ(Read[1], 0x44);
  DxeFreePool(Read);

  // The key state is a global, so it is set by hand here and put back to EDIT_STEP_NONE after the
  // check.
  EditStepKeyFlags = EDIT_STEP_MINUS;
  EXPECT_EQ(Access->GetEditStepKeyState(), 2u);
  EditStepKeyFlags = EDIT_STEP_NONE;
  EXPECT_EQ(Access->NoOperation(), EFI_SUCCESS);
}

TEST_F(BoardVariableAccessTest, StandardDefaultsAreLoadedWithoutAQuestion) {
  ASSERT_EQ(AllocateDefaultsCaches(), EFI_SUCCESS);
  int *Loaded = CountSignals(gLoadDefaultsEventGuid);
  EXPECT_EQ(Access->LoadStandardDefaults(), EFI_SUCCESS);
  EXPECT_EQ(*Loaded, 1);
  EXPECT_TRUE(gPostMessageRecord.Boxes.empty()) << "no confirmation";
}

// The request carries only string ids; its HiiHandle says in which package to look them up. Ids
// that are not found give empty strings, and the box is still shown and its answer returned.
TEST_F(BoardVariableAccessTest, MessageBoxTextsComeFromTheRequestsPackage) {
  EFI_HII_HANDLE Handle = Package({{1, u"Fan warning"}, {2, u"CPU fan not detected"}});
  BOARD_MESSAGE_REQUEST Request = {};
  Request.TitleId = 1;
  Request.TextId = 2;
  Request.HiiHandle = Handle;
  gPostMessageRecord.BoxAnswer = 1;
  EXPECT_EQ(Access->BoardMessageBox(&Request, 3), 1);
  ASSERT_EQ(gPostMessageRecord.Boxes.size(), 1u);
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Title, "Fan warning");
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Text, "CPU fan not detected");
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Type, 3);

  Request.TitleId = 7;  // strings the package does not have
  Request.TextId = 8;
  gPostMessageRecord.BoxAnswer = 0;
  EXPECT_EQ(Access->BoardMessageBox(&Request, 1), 0) << "the box's own answer";
  EXPECT_EQ(gPostMessageRecord.Boxes[1].Title, "");
  EXPECT_EQ(gPostMessageRecord.Boxes[1].Text, "");

  // 255 reports that there is no answer, which keeps a failed box apart from the answers 0 and 1
  // above. A null request returns the same value.
  gPostMessageRecord.BoxStatus = EFI_DEVICE_ERROR;
  EXPECT_EQ(Access->BoardMessageBox(&Request, 1), 255) << "a box that could not be shown";
  EXPECT_EQ(Access->BoardMessageBox(nullptr, 1), 255);
}

// One character of Length is kept for the terminator: 20 allows 19 and 2 allows 1. Length 1 leaves
// nothing to edit, so no popup opens, yet the call succeeds. Length 1000 would allow 999, which is
// held to 255, the largest value of a UINT8.
TEST_F(BoardVariableAccessTest, EditBoxLengthCountsCharactersWithTheTerminator) {
  struct Case {
    const char *Name;
    UINT64 Length;
    int Popups;
    UINT8 MaxLength;
  } Cases[] = {
      {"a 20-character buffer", 20, 1, 19},
      {"room for one character", 2, 1, 1},
      {"room for the terminator only", 1, 0, 0},
      {"longer than the field can be", 1000, 1, 255},
  };
  // Longer than every MaxLength in the table, so the result has to be cut in each case that opens
  // a popup.
  gPostMessageRecord.PopupText = std::u16string(300, u'x');
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    gPostMessageRecord.Popups.clear();
    // Filled without any terminator, so the edit box has to end the initial text itself. The eight
    // characters past Length are guards, checked at the end of the loop.
    std::vector<CHAR16> Buffer(C.Length + 8, u'#');
    // A null handle stands for the engine's own package, which the popup's HiiHandle confirms
    // below.
    EXPECT_EQ(Access->BoardEditBox(nullptr, 735, 717, Buffer.data(), C.Length), EFI_SUCCESS);
    ASSERT_EQ(gPostMessageRecord.Popups.size(), (size_t)C.Popups);
    if (C.Popups != 0) {
      EXPECT_EQ(gPostMessageRecord.Popups[0].MaxLength, C.MaxLength);
      EXPECT_EQ(gPostMessageRecord.Popups[0].HiiHandle, EngineHiiHandle) << "the own package";
      EXPECT_EQ(gPostMessageRecord.Popups[0].TitleToken, 735u);
      EXPECT_EQ(gPostMessageRecord.Popups[0].PromptToken, 717);
      EXPECT_EQ(gPostMessageRecord.Popups[0].Initial, std::u16string(C.MaxLength, u'#'))
          << "the caller's text, ended inside its buffer";
      EXPECT_EQ(std::u16string(Buffer.data()), std::u16string(C.MaxLength, u'x'));
    }
    for (size_t Index = C.Length; Index < Buffer.size(); Index++) {
      EXPECT_EQ(Buffer[Index], u'#') << "nothing written past the buffer, at " << Index;
    }
  }
}

// With a SATA volume alone the launch fails, shows one error box and frees the list again.
TEST_F(BoardVariableAccessTest, TheUserProfileNeedsAUsbVolume) {
  AddVolume("sata", host::paths::SataDiskVolumePath(0));
  EXPECT_EQ(Access->LaunchUserProfile(nullptr), EFI_LOAD_ERROR);
  ASSERT_EQ(gPostMessageRecord.Boxes.size(), 1u);
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Title, "Unable to launch KOVO User Profile");
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Text,
            "Please ensure that USB flash drive with corresponding \nfiles is plugged in, and try again.");
  EXPECT_EQ(gPostMessageRecord.Boxes[0].Type, 1) << "one button";
  EXPECT_EQ(gVolumeList.VolumeCount, 0u) << "the list is freed";
  EXPECT_EQ(UserProfileCallback, nullptr);

  // The SATA volume is still present, so the UsbCount of 1 shows that only the stick is counted.
  // The box count stays at 1 because success shows no box; TearDown frees the list that is left
  // built.
  AddVolume("usb", host::paths::UsbStickVolumePath(2));
  EXPECT_EQ(Access->LaunchUserProfile((VOID *)ProfileCallback), EFI_SUCCESS);
  EXPECT_EQ(gPostMessageRecord.Boxes.size(), 1u);
  EXPECT_EQ(gVolumeList.UsbCount, 1u) << "the list stays built for the page";
  EXPECT_EQ(UserProfileCallback, ProfileCallback);
}

}  // namespace
}  // namespace testing_support
