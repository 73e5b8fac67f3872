// The update tool in a setup session: the method dialog over the tool's
// page, a choice acting on its second press, the drive and file lists
// through the widget event handler on a USB volume, a wrong file refused
// with its text, a good image written by its own flash driver with the
// status line and the progress bar on screen, and leaving back to the page
// the tool was entered from.  Screenshots go to out/.
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "frontend/FrontEndTest.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/node/GuiNode.h"
#include "gui/controls/InteractiveControl.h"
#include "guid/BoardVariables.h"
#include "gui/controls/ListBox.h"
#include "gui/input/FocusManager.h"
#include "gui/input/PointerDispatcher.h"
#include "gui/widget/Widget.h"
#include "host/flash/FlashImageBuilder.h"
#include "host/flash/ImageFlashDriver.h"
#include "host/storage/Storage.h"
#include "host/tables/HobList.h"
#include "resources/strings/SetupStrings.h"
#include "tools/files/FileHelpers.h"
#include "update/flash/FirmwareImage.h"
#include "update/flash/JxFlash.h"
#include "update/flash/JxFlashPage.h"
#include "update/online/OnlineUpdate.h"

namespace frontend_tests {
namespace {

constexpr EFI_GUID kNetworkStackVarGuid = {0xD1405D16, 0x7AFC, 0x4695, {0xBB, 0x12, 0x41, 0x45, 0x9D, 0x36, 0x95, 0xA2}};
constexpr UINT32 kStorageButton = 702509;
constexpr UINT32 kExitButton = 702500;
const char kUpdateDone[] = "Update successfully! System will be reset!";

class JxFlashPageTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    Current = this;
    char Template[] = "/tmp/jxflash-page-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Root = Template;
    Running = std::make_unique<host::ImageFlashDriver>(Fw());
    Running->Install();
    New = std::make_unique<host::ImageFlashDriver>(Fw());
    New->RegisterImage();
    Write("GOOD.CAP", host::WithCapsuleHeader(host::BuildFirmwareVolumeImage({host::FlashDriverFile(New->Body())})));
    Write("NOTES.CAP", std::vector<uint8_t>(4096, 0x5A));
    Write("BIOS/OLD.cap", {1, 2, 3});
    Volume = std::make_unique<host::DirectoryVolume>(Fw(), Root.string(), u"USB");
  }
  void TearDown() override {
    OnlineUpdateRelease();
    FirmwareSearchRelease();
    VolumeListFree();
    New.reset();
    Running.reset();
    Volume.reset();
    FrontEndTest::TearDown();
    std::filesystem::remove_all(Root);
    Current = nullptr;
  }

  void Write(const std::string &Name, const std::vector<uint8_t> &Bytes) {
    std::filesystem::create_directories((Root / Name).parent_path());
    std::ofstream(Root / Name, std::ios::binary).write((const char *)Bytes.data(), (std::streamsize)Bytes.size());
  }

  // The boxes as "title | text", answered from Answers (0, Yes, when
  // empty); the success box waits a minute, so the reset timer ends it.
  static EFI_STATUS EFIAPI RecordBox(const CHAR16 *Title, const CHAR16 *Text, UINT8, UINT8 *Result) {
    std::string Body = host::ToAscii(Text);
    Current->Boxes.push_back(host::ToAscii(Title) + " | " + Body);
    if (Body == kUpdateDone) {
      Current->Bs()->Stall(60ull * 1000 * 1000);
    }
    UINT8 Answer = 0;
    if (!Current->Answers.empty()) {
      Answer = Current->Answers.front();
      Current->Answers.pop_front();
    }
    *Result = Answer;
    return EFI_SUCCESS;
  }

  static GUI_NODE *Node(UINT32 Id) {
    if (Id == 702464) return JxFlashPage;
    if (Id == 702501) return JxFlashMethodDialog;
    GUI_NODE *Found = JxFlashPage != nullptr ? GuiNodeFindById(JxFlashPage, Id) : nullptr;
    return Found != nullptr || JxFlashMethodDialog == nullptr ? Found : GuiNodeFindById(JxFlashMethodDialog, Id);
  }
  static void Activate(UINT32 Id, VOID *Value = nullptr) {
    CONTROL_EVENT Event{};
    Event.Code = CONTROL_EVENT_ACTIVATED;
    OnWidgetEvent((UINT64)(UINTN)Node(Id)->Item, &Event, Value);
  }
  // The file list's row of Name in the current path.
  static UINT32 RowOf(const std::u16string &Name) {
    DIRECTORY_LISTING *Listing = FileListDirectory(&gVolumeList, JxFlashPath, u".cap", u".CAP");
    UINT32 Row = 0xFFFF;
    for (UINT64 Index = 0; Listing != nullptr && Index < Listing->Count; Index++) {
      if (Name == Listing->Names[Index]) Row = (UINT32)Index;
    }
    DirectoryListingFree(Listing);
    return Row;
  }
  void Choose(const std::u16string &Name) {
    UINT32 Row = RowOf(Name);
    ASSERT_NE(Row, 0xFFFFu) << host::ToAscii(Name);
    Activate(JX_NODE_FILE_LIST, &Row);
  }
  static std::string Own(EFI_STRING_ID Token) {
    CHAR16 *Text = GetHiiString(EngineHiiHandle, Token, nullptr);
    std::string Ascii = Text != nullptr ? host::ToAscii(Text) : "<none>";
    DxeFreePool(Text);
    return Ascii;
  }
  static bool Visible(UINT32 Id) {
    CWidget *Widget = GuiNodeWidget(Node(Id));
    return Widget != nullptr && Widget->IsVisible();
  }
  // The page's background beside the lists, repainted.
  UINT32 Background() {
    JxFlashRepaint();
    return Display().Pixel(20, 700) & 0xFFFFFF;
  }
  static CWidget *Focused() { return CPointerDispatcher::GetInstance()->FocusManager->FocusedWidget(); }
  void Screenshot(const std::string &Name) {
    JxFlashRepaint();
    std::filesystem::path Out = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "out";
    std::filesystem::create_directories(Out);
    EXPECT_TRUE(Display().SavePng((Out / Name).string()));
  }
  // The volume's index in the volume list.
  UINT32 VolumeIndex() const {
    for (UINT64 Index = 0; Index < gVolumeList.VolumeCount; Index++) {
      if (gVolumeList.Handles[Index] == Volume->Handle()) return (UINT32)Index;
    }
    return 0xFFFF;
  }

  static JxFlashPageTest *Current;
  std::filesystem::path Root;
  std::unique_ptr<host::DirectoryVolume> Volume;
  std::unique_ptr<host::ImageFlashDriver> Running;
  std::unique_ptr<host::ImageFlashDriver> New;
  std::vector<std::string> Boxes;
  std::deque<UINT8> Answers;
};

JxFlashPageTest *JxFlashPageTest::Current;

TEST_F(JxFlashPageTest, AFileChosenOnAUsbVolumeIsRefusedOrWritten) {
  const std::string Read = "JxFlash | Do you want to read this file?";
  std::vector<bool> ProgressShown;
  std::vector<std::string> Status;
  New->AfterProgress = [&](uint8_t Phase) {
    ProgressShown.push_back(Visible(JX_NODE_PROGRESS));
    Status.push_back(Own(STR_JX_STATUS_LINE));
    if (Phase == 0xF2) {
      Screenshot("jxflash-writing.png");
    }
  };
  host::ScenarioResult Written;
  RunSessionOnce([&] {
    gPostMessageProtocol.MessageBox = RecordBox;
    ASSERT_EQ(JxFlash_Enter(), EFI_SUCCESS);
    // The method dialog over the page, the running firmware's lines.
    EXPECT_EQ(ShownPage, JxFlashMethodDialog);
    EXPECT_EQ(Own(STR_JX_RUNNING_MODEL), "Model:  ZEB-KESTRA-EXTREME");
    EXPECT_EQ(Own(STR_JX_RUNNING_VERSION), "Version:  2401");
    EXPECT_EQ(Own(STR_JX_RUNNING_DATE), "Date: 02/08/2023");
    EXPECT_EQ(Own(STR_JX_INTERNET_STATUS), "Internet (Offline)");
    EXPECT_EQ(Own(STR_JX_PATH_LINE), "File Path: fs0:\\");
    EXPECT_FALSE(Visible(JX_NODE_PROGRESS));
    Screenshot("jxflash-method.png");

    // The storage choice acts on its second press.
    Activate(kStorageButton);
    EXPECT_EQ(ShownPage, JxFlashMethodDialog);
    Activate(kStorageButton);
    EXPECT_EQ(ShownPage, JxFlashPage);
    EXPECT_FALSE(Visible(702501));
    EXPECT_EQ(Focused(), GuiNodeWidget(Node(JX_NODE_DRIVE_LIST)));
    CListBox *Drives = (CListBox *)GuiNodeControl(Node(JX_NODE_DRIVE_LIST));
    EXPECT_EQ(Drives->RowCount, (UINT32)gVolumeList.VolumeCount);

    // The USB volume's files: directories, ".." and the two images.
    UINT32 Drive = VolumeIndex();
    ASSERT_NE(Drive, 0xFFFFu);
    Activate(JX_NODE_DRIVE_LIST, &Drive);
    std::string Path = "fs" + std::to_string(Drive) + ":\\";
    EXPECT_EQ(host::ToAscii(JxFlashPath), Path);
    EXPECT_EQ(Own(STR_JX_PATH_LINE), "File Path: " + Path);
    EXPECT_EQ(Focused(), GuiNodeWidget(Node(JX_NODE_FILE_LIST)));
    CListBox *Files = (CListBox *)GuiNodeControl(Node(JX_NODE_FILE_LIST));
    DIRECTORY_LISTING *Listing = FileListDirectory(&gVolumeList, JxFlashPath, u".cap", u".CAP");
    ASSERT_NE(Listing, nullptr);
    EXPECT_EQ(Files->RowCount, (UINT32)Listing->Count);
    DirectoryListingFree(Listing);
    Screenshot("jxflash-page.png");

    Choose(u"BIOS");
    EXPECT_EQ(host::ToAscii(JxFlashPath), Path + "BIOS\\");
    Choose(u"..");
    EXPECT_EQ(host::ToAscii(JxFlashPath), Path);

    // A file that carries no flash driver.
    Choose(u"NOTES.CAP");
    EXPECT_EQ(Boxes, (std::vector<std::string>{Read, "JxFlash | Selected file is not a UEFI BIOS!"}));
    EXPECT_TRUE(New->Flashes.empty());
    EXPECT_EQ(ShownPage, JxFlashPage);

    // The good image: read, confirmed, written, and the reset.
    Boxes.clear();
    Written = Fw().RunScenario([&] { Choose(u"GOOD.CAP"); });
  });
  EXPECT_TRUE(Written.Reset);
  ASSERT_EQ(New->Flashes.size(), 1u);
  EXPECT_EQ(Boxes, (std::vector<std::string>{Read,
                                             "Do you really want to update BIOS? | BIOS information:\n"
                                             "  Model: ZEB-KESTRA-EXTREME\n  Ver. 2405\n  Date: 05/10/2024",
                                             std::string(" | ") + kUpdateDone}));
  EXPECT_EQ(Own(STR_JX_FILE_VERSION), "Version: 2405");
  EXPECT_EQ(Own(STR_JX_PATH_LINE), "File Path: fs" + std::to_string(VolumeIndex()) + ":\\ZEB-KESTRA-EXTREME-KOVO-2405.CAP");
  EXPECT_EQ(ProgressShown, std::vector<bool>(5, true));
  EXPECT_EQ(Status, (std::vector<std::string>{"Processing...", "Processing", "Processing...", "Processing",
                                              "Processing..."}));
  SkipPoolCheck();  // the reset comes with the image still read
}

TEST_F(JxFlashPageTest, LeavingAsksAndShowsThePageTheToolWasEnteredFrom) {
  RunSessionOnce([&] {
    gPostMessageProtocol.MessageBox = RecordBox;
    GUI_NODE *Before = ShownPage;
    GUI_NODE_ITEM *BeforeFocus = ShownPageItem;
    JxFlash_Enter();
    Activate(kStorageButton);
    Activate(702512);  // Next carries the storage choice out
    EXPECT_EQ(ShownPage, JxFlashPage);
    EXPECT_EQ(JxFlashMethodChoice, 0u);
    EXPECT_EQ(Background(), 0x101820u) << "the first property table";
    Answers = {1};
    Activate(kExitButton);
    EXPECT_EQ(ShownPage, JxFlashPage) << "No stays in the tool";
    Activate(kExitButton);
    EXPECT_EQ(Boxes, std::vector<std::string>(2, "JxFlash | Do you want to leave VA Duder 3?"));
    EXPECT_EQ(ShownPage, Before);
    EXPECT_EQ(ShownPageItem, BeforeFocus);
    EXPECT_FALSE(Visible(702464));

    // The next entry builds the page afresh, with the dialog again, and
    // the Setup store's byte 672 picks the page's second property table.
    std::vector<uint8_t> Setup(1024);  // a store longer than the 674 bytes the tool reads
    Setup[672] = 1;
    ASSERT_EQ(gRT->SetVariable(u"Setup", &gSetupVariableGuid, 7, Setup.size(), Setup.data()), EFI_SUCCESS);
    JxFlash_Enter();
    EXPECT_EQ(ShownPage, JxFlashMethodDialog);
    EXPECT_EQ(Background(), 0x1B1B1Bu) << "the second property table";
  });
}

// A flash-update boot opens the tool without the method dialog; with no
// image in the hand-off blocks it says so, and leaving, with no page
// behind the tool, ends the session.
TEST_F(JxFlashPageTest, AFlashUpdateBootWithoutAnImageSaysSoAndLeavingEndsTheSession) {
  Fw().hobs().SetBootMode(BOOT_ON_FLASH_UPDATE);
  // The session's message box hands on to the one it found.
  POST_MESSAGE_BOX Saved = gPostMessageProtocol.MessageBox;
  gPostMessageProtocol.MessageBox = RecordBox;
  int Turns = 0;
  RunSession([&](int Turn) {
    Turns = Turn;
    if (Turn == 1) {
      EXPECT_EQ(ShownPage, JxFlashPage);
      EXPECT_EQ(JxFlashMethodDialog, nullptr);
      EXPECT_EQ(Boxes, std::vector<std::string>{" | Update failed!"});
      Activate(kExitButton);
    }
    return Turn > 3;
  });
  gPostMessageProtocol.MessageBox = Saved;
  EXPECT_EQ(Turns, 1) << "the session ends on leaving";
  EXPECT_EQ(Boxes.back(), "JxFlash | Do you want to leave VA Duder 3?");
}

// The Internet choice asks to enable the network stack and stays chosen
// on No; with the stack on, Next opens the Internet dialog over the tool's
// page, and so does the Internet status button (not the pointer passing
// over it); the dialog's Cancel comes back to the tool's page.
TEST_F(JxFlashPageTest, TheInternetPathOpensOverTheToolsPage) {
  RunSessionOnce([&] {
    gPostMessageProtocol.MessageBox = RecordBox;
    JxFlash_Enter();
    Activate(702511);
    Answers = {1};
    Activate(702511);
    EXPECT_EQ(Boxes, std::vector<std::string>{"VA Duder 3 Update | Updating the BIOS via the Internet enables the "
                                              "network-related items, then reboots the system automatically. "
                                              "Continue?"});
    EXPECT_EQ(JxFlashMethodChoice, 2u);
    EXPECT_EQ(ShownPage, JxFlashMethodDialog);

    UINT8 Stack[9] = {1};
    ASSERT_EQ(gRT->SetVariable(u"NetworkStackVar", &kNetworkStackVarGuid, 7, sizeof Stack, Stack), EFI_SUCCESS);
    Activate(702512);
    EXPECT_EQ(JxFlashMethodChoice, 0u);
    EXPECT_EQ(ShownPage, OnlineUpdateDialogNode(ONLINE_NODE_ROOT));
    OnlineUpdate_Cancel();
    EXPECT_EQ(ShownPage, JxFlashPage);

    UINT32 Entered = 1;
    Activate(JX_NODE_INTERNET_BUTTON, &Entered);
    EXPECT_EQ(ShownPage, JxFlashPage);
    Activate(JX_NODE_INTERNET_BUTTON);
    EXPECT_EQ(ShownPage, OnlineUpdateDialogNode(ONLINE_NODE_ROOT));
    OnlineUpdate_Cancel();
    EXPECT_EQ(ShownPage, JxFlashPage);
  });
}

// The keyboard alone: Enter twice on the storage choice, the volume chosen
// in the drive list, and Esc in the file list asks and leaves.
TEST_F(JxFlashPageTest, KeysAloneChooseADriveAndEscLeaves) {
  GUI_NODE *Before = nullptr;
  bool BackOnBefore = false;
  std::string Path;
  int Turns = 0;
  RunSession([&](int Turn) {
    Turns = Turn;
    if (Turn == 1) {
      gPostMessageProtocol.MessageBox = RecordBox;
      Before = ShownPage;
      JxFlash_Enter();
      Keys().Press(host::KeyStroke::Enter(), kSecond / 2);
      Keys().Press(host::KeyStroke::Enter(), kSecond);
      for (UINT32 Down = 0; Down < VolumeIndex(); Down++) {
        Keys().Press(host::KeyStroke::Scan(SCAN_DOWN), 3 * kSecond / 2 + Down * kSecond / 4);
      }
      Keys().Press(host::KeyStroke::Enter(), 3 * kSecond);
      Keys().Press(host::KeyStroke::Esc(), 4 * kSecond);
      return false;
    }
    if (JxFlashPath != nullptr) {
      Path = host::ToAscii(JxFlashPath);
    }
    BackOnBefore = ShownPage == Before;
    return (Keys().Pending() == 0 && !Boxes.empty()) || Turn > 100000;
  });
  EXPECT_LT(Turns, 100000);
  EXPECT_EQ(Path, "fs" + std::to_string(VolumeIndex()) + ":\\");
  EXPECT_EQ(Boxes, std::vector<std::string>{"JxFlash | Do you want to leave VA Duder 3?"});
  EXPECT_TRUE(BackOnBefore) << "the page the tool was entered from";
}

}  // namespace
}  // namespace frontend_tests
