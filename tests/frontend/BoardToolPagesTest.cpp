// The board tools' pages in a setup session, driven by the keyboard: the
// screen capture's dialog over the USB drives (Esc closes it, F12 while it
// is open does nothing, its row saves the screen), the boot menu popup
// whose choice boots the entry and comes back to the page, and the KOVO
// User Profile page, whose F2 saves a profile that its file list then loads
// through the profile driver, in either property table.  Screenshots go to
// out/.
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/boot/BootOptions.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "frontend/FrontEndTest.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/controls/ListBox.h"
#include "gui/input/FocusManager.h"
#include "gui/input/PointerDispatcher.h"
#include "host/devpath/DevicePaths.h"
#include "host/image/Images.h"
#include "host/rt/RealTimeClock.h"
#include "host/rt/Variables.h"
#include "host/storage/Storage.h"
#include "resources/strings/SetupStrings.h"
#include "tools/board/BoardVariableAccess.h"
#include "tools/capture/ScreenCapture.h"
#include "tools/files/FileHelpers.h"
#include "tools/profile/UserProfile.h"
#include "update/flash/JxFlashPage.h"

namespace frontend_tests {
namespace {

// The roots' and lists' node ids of the capture dialog, the boot popup and
// the profile page.
constexpr UINT32 kCaptureList = 0xB006;
constexpr UINT32 kPopupRoot = 0xB010;
constexpr UINT32 kPopupList = 0xB016;
constexpr UINT32 kProfileRoot = 0xB100;
constexpr UINT32 kProfileDrives = 0xB10F;
constexpr UINT32 kProfileFiles = 0xB110;
constexpr UINT32 kProfileExit = 0xB116;

class BoardToolPagesTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    Current = this;
    char Template[] = "/tmp/board-tool-pages-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Root = Template;
  }
  void TearDown() override {
    VolumeListFree();
    Volumes.clear();
    FrontEndTest::TearDown();
    std::filesystem::remove_all(Root);
    Current = nullptr;
  }

  std::filesystem::path AddUsb(const std::string &Name, uint8_t Port) {
    std::filesystem::path Dir = Root / Name;
    std::filesystem::create_directories(Dir);
    host::DirectoryVolumeOptions Options;
    Options.DevicePath = host::paths::UsbStickVolumePath(Port);
    Options.Writable = true;
    Volumes.push_back(std::make_unique<host::DirectoryVolume>(Fw(), Dir.string(), u"USB", Options));
    return Dir;
  }
  static std::string Read(const std::filesystem::path &Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }

  // The boxes as "title | text", answered from Answers (0, Yes or Ok, when
  // empty).
  static EFI_STATUS EFIAPI RecordBox(const CHAR16 *Title, const CHAR16 *Text, UINT8, UINT8 *Result) {
    Current->Boxes.push_back(host::ToAscii(Title) + " | " + host::ToAscii(Text));
    UINT8 Answer = 0;
    if (!Current->Answers.empty()) {
      Answer = Current->Answers.front();
      Current->Answers.pop_front();
    }
    *Result = Answer;
    return EFI_SUCCESS;
  }

  static GUI_NODE *Shown(UINT32 RootId) { return ShownPage != nullptr && ShownPage->Id == RootId ? ShownPage : nullptr; }
  static UINT32 ListRows(GUI_NODE *Root, UINT32 ListId) {
    GUI_NODE *List = Root != nullptr ? GuiNodeFindById(Root, ListId) : nullptr;
    CListBox *Box = List != nullptr ? (CListBox *)GuiNodeControl(List) : nullptr;
    return Box != nullptr ? Box->RowCount : 0xFFFF;
  }
  void Screenshot(const std::string &Name) {
    JxFlashRepaint();
    std::filesystem::path Out = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "out";
    std::filesystem::create_directories(Out);
    EXPECT_TRUE(Display().SavePng((Out / Name).string()));
  }
  // The edit box's field reports Name, then Ok.
  static void AnswerEditBox(const char16_t *Name) {
    CONTROL_EVENT Report = {CONTROL_EVENT_ACTIVATED, 0, 0, 0};
    OnWidgetEvent((UINT64)(UINTN)GuiNodeFindById(EditBoxDialog, 40966)->Item, &Report, (VOID *)Name);
    EditBoxOk(GuiNodeFindById(EditBoxDialog, 40967)->Item, nullptr);
  }
  UINT32 Background() {
    JxFlashRepaint();
    return Display().Pixel(20, 700) & 0xFFFFFF;
  }

  static BoardToolPagesTest *Current;
  std::filesystem::path Root;
  std::vector<std::unique_ptr<host::DirectoryVolume>> Volumes;
  std::vector<std::string> Boxes;
  std::deque<UINT8> Answers;
};

BoardToolPagesTest *BoardToolPagesTest::Current;

TEST_F(BoardToolPagesTest, TheCaptureDialogClosesOnEscIgnoresF12AndItsRowSavesTheScreen) {
  std::filesystem::path Stick = AddUsb("stick", 1);
  EFI_TIME Time{};
  Time.Year = 2019;
  Time.Month = 3;
  Time.Day = 7;
  Time.Hour = 8;
  ASSERT_EQ(Fw().rtc().SetTime(&Time), EFI_SUCCESS);
  GUI_NODE *Before = nullptr;
  bool BackOnBefore = false;
  int Opened = 0;
  bool WasOpen = false;
  UINT32 Rows = 0;
  int Turns = 0;
  RunSession([&](int Turn) {
    Turns = Turn;
    if (Turn == 1) {
      gPostMessageProtocol.MessageBox = RecordBox;
      Before = ShownPage;
      Keys().Press(host::KeyStroke::Scan(SCAN_F12), kSecond / 2);
      Keys().Press(host::KeyStroke::Esc(), kSecond);
      Keys().Press(host::KeyStroke::Scan(SCAN_F12), 3 * kSecond / 2);
      Keys().Press(host::KeyStroke::Scan(SCAN_F12), 2 * kSecond);
      Keys().Press(host::KeyStroke::Enter(), 5 * kSecond / 2);
      return false;
    }
    if (ScreenCaptureDialogOpen && !WasOpen) {
      Opened++;
      Rows = ListRows(ShownPage, kCaptureList);
      if (Opened == 1) {
        Screenshot("capture-dialog.png");
      }
    }
    WasOpen = ScreenCaptureDialogOpen;
    BackOnBefore = ShownPage == Before;
    return (Keys().Pending() == 0 && !Boxes.empty() && !ScreenCaptureDialogOpen) || Turn > 100000;
  });
  EXPECT_LT(Turns, 100000);
  EXPECT_EQ(Opened, 2) << "Esc closed the first; F12 while open opened none";
  EXPECT_EQ(Rows, 1u) << "the USB stick only";
  EXPECT_EQ(ModalDialogActive, 0);
  EXPECT_TRUE(BackOnBefore);
  std::vector<std::filesystem::path> Files;
  for (const auto &Entry : std::filesystem::directory_iterator(Stick)) {
    Files.push_back(Entry.path());
  }
  ASSERT_EQ(Files.size(), 1u) << "Esc saved nothing";
  std::string Name = Files[0].filename().string();
  EXPECT_EQ(Name.substr(0, 8), "19030708");
  EXPECT_EQ(Name.substr(12), ".BMP");
  EXPECT_EQ(std::filesystem::file_size(Files[0]), 3145782u);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].substr(0, 47), "Screen Capture Successfully | Image saved in fs");
  EXPECT_EQ(Boxes[0].substr(Boxes[0].size() - Name.size() - 2), ":\\" + Name);
  EXPECT_EQ(gVolumeList.UsbCount, 0u) << "the volume list went with the dialog";
}

TEST_F(BoardToolPagesTest, ThePopupsChoiceBootsTheEntryAndEscBootsNothing) {
  std::vector<std::string> Booted;
  const std::u16string Names[] = {u"Disk One", u"Disk Two"};
  for (UINT16 Number = 1; Number <= 2; Number++) {
    EFI_GUID Guid = {0x5E1A0000u | Number, 0x1234, 0x4321, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87}};
    std::vector<uint8_t> Path = host::paths::Path({host::paths::VendorHwNode(Guid)});
    std::u16string Variable = u"Boot000" + std::u16string(1, (char16_t)(u'0' + Number));
    Fw().variables().Put(Variable, gEfiGlobalVariableGuid, 7, LoadOption(Names[Number - 1], Path));
    std::string Name = host::ToAscii(Names[Number - 1].c_str());
    Fw().images().RegisterLoadable(Path, [&Booted, Name](EFI_HANDLE, EFI_SYSTEM_TABLE *) {
      Booted.push_back(Name);
      return EFI_SUCCESS;
    });
  }
  Fw().variables().Put(u"BootOrder", gEfiGlobalVariableGuid, 7, {1, 0, 2, 0});
  ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  GUI_NODE *MainPage = nullptr;
  UINT32 Rows = 0;
  bool Shot = false;
  bool BackOnMain = false;
  int Turns = 0;
  RunSession([&](int Turn) {
    Turns = Turn;
    if (Turn == 1) {
      gPostMessageProtocol.MessageBox = RecordBox;
      Keys().Press(host::KeyStroke::Scan(SCAN_F8), kSecond / 2);
      Keys().Press(host::KeyStroke::Scan(SCAN_DOWN), kSecond);
      Keys().Press(host::KeyStroke::Enter(), 3 * kSecond / 2);
      Keys().Press(host::KeyStroke::Scan(SCAN_F8), 2 * kSecond);
      Keys().Press(host::KeyStroke::Esc(), 5 * kSecond / 2);
      return false;
    }
    if (GUI_NODE *Popup = Shown(kPopupRoot)) {
      Rows = ListRows(Popup, kPopupList);
      if (!Shot) {
        Screenshot("boot-popup.png");
        Shot = true;
      }
    }
    MainPage = CurrentMainPage;
    BackOnMain = ShownPage != nullptr && ShownPage == CurrentMainPage;
    return (Keys().Pending() == 0 && BackOnMain && Turn > 2) || Turn > 100000;
  });
  EXPECT_LT(Turns, 100000);
  EXPECT_TRUE(Shot);
  EXPECT_EQ(Rows, 2u);
  EXPECT_EQ(Booted, std::vector<std::string>{"Disk Two"}) << "Esc on the second opening boots nothing";
  EXPECT_NE(MainPage, nullptr);
  EXPECT_TRUE(Boxes.empty());
  FreeBootOptionArray(&gBootOptions);
}

// The profile driver's side: the bytes a load handed over and a save's
// bytes.
std::vector<std::string> gLoaded;
std::string gSaveBytes = "PROFILE-BYTES";

INT64 EFIAPI ProfileFile(UINT64 Operation, UINT64 *Size, VOID **Data) {
  if (Operation == USER_PROFILE_LOAD) {
    gLoaded.emplace_back((const char *)*Data, (size_t)*Size);
    return 0;
  }
  *Size = gSaveBytes.size();
  *Data = gSaveBytes.data();
  return 0;
}

// The page's keys and lists as the user reaches them: F2 opens the edit
// box (its field reports the name typed, then Ok), the saved file's row of
// the file list loads it, Esc on the list asks and leaves.
TEST_F(BoardToolPagesTest, ThePageSavesAProfileWithF2AndLoadsItFromItsFileList) {
  gLoaded.clear();
  std::filesystem::path Stick = AddUsb("stick", 1);
  std::filesystem::create_directories(Stick / "x");
  std::ofstream(Stick / "OLD.CMO", std::ios::binary) << "OLD";
  EFI_STATUS Launched = EFI_ABORTED;
  bool BackOnBefore = false;
  std::string PathText;
  UINT32 FileRows = 0;
  UINT32 Background = 0;
  UINT32 SavedRows = 0;
  RunSessionOnce([&] {
    gPostMessageProtocol.MessageBox = RecordBox;
    GUI_NODE *Before = ShownPage;
    GUI_NODE *MainBefore = CurrentMainPage;
    int Stage = 0;
    bool Inside = false;
    TurnStep Driver([&] {
      if (Inside) {
        return false;  // a box's loop inside a step of ours
      }
      Inside = true;
      GUI_NODE *Page = Shown(kProfileRoot);
      if (Stage == 0 && Page != nullptr) {
        Background = this->Background();
        FileRows = ListRows(Page, kProfileFiles);
        Screenshot("user-profile.png");
        Keys().Press(host::KeyStroke::Scan(SCAN_F2), kSecond / 10);
        Stage = 1;
      } else if (Stage == 1 && EditBoxDialog != nullptr && ShownPage == EditBoxDialog) {
        AnswerEditBox(u"MINE");
        Stage = 2;
      } else if (Stage == 2 && Page != nullptr && Boxes.size() == 1) {
        PathText = host::ToAscii(UserProfilePath);
        SavedRows = ListRows(Page, kProfileFiles);
        UINT32 Row = 0xFFFF;
        for (UINT32 Index = 0; Index < UserProfileRowCount; Index++) {
          std::string Text = host::ToAscii(UserProfileRows[Index]);
          if (Text.size() >= 8 && Text.compare(Text.size() - 8, 8, "MINE.CMO") == 0) Row = Index;
        }
        EXPECT_NE(Row, 0xFFFFu) << "the saved profile is listed";
        CONTROL_EVENT Event = {CONTROL_EVENT_ACTIVATED, 0, 0, 0};
        OnWidgetEvent((UINT64)(UINTN)GuiNodeFindById(Page, kProfileFiles)->Item, &Event, &Row);
        Keys().Press(host::KeyStroke::Esc(), kSecond / 10);
        Stage = 3;
      }
      Inside = false;
      return Stage == 3;
    });
    Launched = gBoardVariableAccess.LaunchUserProfile((VOID *)ProfileFile);
    BackOnBefore = ShownPage == Before && CurrentMainPage == MainBefore;
  });
  EXPECT_EQ(Launched, EFI_SUCCESS);
  EXPECT_EQ(Background, 0x0F1A24u) << "the first property table";
  EXPECT_EQ(FileRows, 2u) << "the folder and OLD.CMO";
  EXPECT_EQ(SavedRows, 3u) << "listed again after the save";
  EXPECT_EQ(Read(Stick / "MINE.CMO"), gSaveBytes);
  EXPECT_EQ(gLoaded, std::vector<std::string>{gSaveBytes});
  ASSERT_EQ(Boxes.size(), 4u);
  EXPECT_EQ(Boxes[0], "BIOS settings saved successfully! | BIOS settings saved: " + PathText + "MINE.CMO");
  EXPECT_EQ(Boxes[1], "KOVO User Profile | Do you want to load the BIOS settings?");
  EXPECT_EQ(Boxes[2], "KOVO User Profile | BIOS settings loaded successfully!");
  EXPECT_EQ(Boxes[3], "KOVO User Profile | Do you want to exit KOVO User Profile?");
  EXPECT_TRUE(BackOnBefore) << "the page and main page before it";
}

// Ctrl+F2 on the page, pressed from inside the page's own loop: the edit
// box asks for a name and the settings text goes to NAME_setting.txt on the
// stick.  The file list lists profiles only, so it stays empty, and Esc on
// it (it has the focus) still asks and leaves.
TEST_F(BoardToolPagesTest, CtrlF2OnThePageExportsTheSettingsText) {
  std::filesystem::path Stick = AddUsb("stick", 1);
  EFI_STATUS Launched = EFI_ABORTED;
  UINT32 ListedRows = 0xFFFF;
  bool FilesFocused = false;
  int Stage = 0;
  int Turns = 0;
  RunSessionOnce([&] {
    gPostMessageProtocol.MessageBox = RecordBox;
    bool Inside = false;
    TurnStep Driver([&] {
      Turns++;
      if (Inside) {
        return false;
      }
      Inside = true;
      GUI_NODE *Page = Shown(kProfileRoot);
      if (Stage == 0 && Page != nullptr) {
        Keys().Press(host::KeyStroke{SCAN_F2, CHAR_NULL, EFI_LEFT_CONTROL_PRESSED}, kSecond / 10);
        Stage = 1;
      } else if (Stage == 1 && EditBoxDialog != nullptr && ShownPage == EditBoxDialog) {
        AnswerEditBox(u"SET");
        Stage = 2;
      } else if (Stage == 2 && Page != nullptr && Boxes.size() == 1) {
        ListedRows = ListRows(Page, kProfileFiles);
        FilesFocused = CPointerDispatcher::GetInstance()->FocusManager->FocusedWidget() ==
                       GuiNodeWidget(GuiNodeFindById(Page, kProfileFiles));
        Keys().Press(host::KeyStroke::Esc(), kSecond / 10);
        Stage = 3;
      } else if (Turns > 200000 && !UserProfileLeave) {
        // A lost key: end the page rather than the test run.
        ADD_FAILURE() << "stage " << Stage << ", keys pending " << Keys().Pending();
        UserProfileLeave = TRUE;
        CGuiApplication::GetInstance()->LeaveModal = 1;
      }
      Inside = false;
      return false;
    });
    Launched = gBoardVariableAccess.LaunchUserProfile((VOID *)ProfileFile);
  });
  EXPECT_EQ(Launched, EFI_SUCCESS);
  EXPECT_EQ(Stage, 3);
  EXPECT_EQ(Read(Stick / "SET_setting.txt").substr(0, 4), std::string("\xFF\xFE[\0", 4))
      << "the settings text: its byte-order mark, then the time stamp";
  EXPECT_EQ(ListedRows, 0u) << "no profile on the stick";
  EXPECT_TRUE(FilesFocused);
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].substr(0, 18), "BIOS settings save");
  EXPECT_EQ(Boxes[1], "KOVO User Profile | Do you want to exit KOVO User Profile?");
}

// The second property table (a non-zero layout variant); the drive list's
// row sets the path and its text and moves the focus to the file list; the
// Exit button asks, and No keeps the page.
TEST_F(BoardToolPagesTest, TheSecondTableTheDriveChoiceAndTheExitButton) {
  AddUsb("stick", 1);
  UINT32 Background = 0;
  std::string PathLine;
  bool FilesFocused = false;
  bool StayedOnNo = false;
  EFI_STATUS Launched = EFI_ABORTED;
  RunSessionOnce([&] {
    gPostMessageProtocol.MessageBox = RecordBox;
    UINT8 Variant = SetupLayoutVariant;
    SetupLayoutVariant = 1;
    bool Inside = false;
    TurnStep Driver([&] {
      GUI_NODE *Page = Shown(kProfileRoot);
      if (Inside || Page == nullptr) {
        return false;
      }
      Inside = true;
      Background = this->Background();
      UINT32 Row = 0;
      CONTROL_EVENT Event = {CONTROL_EVENT_ACTIVATED, 0, 0, 0};
      OnWidgetEvent((UINT64)(UINTN)GuiNodeFindById(Page, kProfileDrives)->Item, &Event, &Row);
      CHAR16 *Text = GetHiiString(OWN_HII_HANDLE, STR_PROFILE_PATH_LINE, nullptr);
      PathLine = Text != nullptr ? host::ToAscii(Text) : "";
      DxeFreePool(Text);
      FilesFocused = CPointerDispatcher::GetInstance()->FocusManager->FocusedWidget() ==
                     GuiNodeWidget(GuiNodeFindById(Page, kProfileFiles));
      GUI_NODE *Exit = GuiNodeFindById(Page, kProfileExit);
      Answers = {1};
      OnWidgetEvent((UINT64)(UINTN)Exit->Item, &Event, nullptr);
      StayedOnNo = !UserProfileLeave && ShownPage == Page;
      OnWidgetEvent((UINT64)(UINTN)Exit->Item, &Event, nullptr);
      Inside = false;
      return true;
    });
    Launched = gBoardVariableAccess.LaunchUserProfile((VOID *)ProfileFile);
    SetupLayoutVariant = Variant;
  });
  EXPECT_EQ(Launched, EFI_SUCCESS);
  EXPECT_EQ(Background, 0x1C1C1Cu) << "the second property table";
  EXPECT_EQ(PathLine, "File Path: " + host::ToAscii(UserProfilePath));
  EXPECT_EQ(PathLine.substr(0, 13), "File Path: fs");
  EXPECT_TRUE(FilesFocused);
  EXPECT_TRUE(StayedOnNo);
  EXPECT_EQ(Boxes, std::vector<std::string>(2, "KOVO User Profile | Do you want to exit KOVO User Profile?"));
}

}  // namespace
}  // namespace frontend_tests
