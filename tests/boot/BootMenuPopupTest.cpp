// The boot menu popup: the entries it counts and names, the requests of its
// list (leaving it or an entry past the count boots nothing), and a boot
// that comes back to the same screen in the same mode with the pointer
// device stopped around it.
#include <string>
#include <vector>

#include "boot/BootTest.h"
#include "engine/post/PostMessage.h"
#include "engine/post/PostScreen.h"
#include "engine/rtl/Rtl.h"
#include "gui/app/Application.h"
#include "gui/app/PointerDevice.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/console/GraphicsOutput.h"
#include "host/console/TextConsole.h"
#include "host/image/Images.h"
#include "tools/bootmenu/BootMenuPopup.h"

namespace boot_tests {
namespace {

std::vector<std::string> gLog;

EFI_STATUS EFIAPI Noted(POINTER_DEVICE_PROTOCOL *, const char *Name) {
  gLog.push_back(Name);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI FakeResume(POINTER_DEVICE_PROTOCOL *This) { return Noted(This, "pointer:3"); }
EFI_STATUS EFIAPI FakeSuspend(POINTER_DEVICE_PROTOCOL *This) { return Noted(This, "pointer:4"); }
EFI_STATUS EFIAPI FakeStop(POINTER_DEVICE_PROTOCOL *This) { return Noted(This, "pointer:12"); }
EFI_STATUS EFIAPI FakeConfigure(POINTER_DEVICE_PROTOCOL *This, UINT32 Value) {
  gLog.push_back("pointer:8(" + std::to_string(Value) + ")");
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI FakeRefresh(POINTER_DEVICE_PROTOCOL *) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI FakePosition(POINTER_DEVICE_PROTOCOL *, UINT32 *X, UINT32 *Y, UINT32 *Third) {
  *X = *Y = *Third = 0;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI FakeEvent(POINTER_DEVICE_PROTOCOL *, UINT32 *Code) {
  *Code = POINTER_EVENT_NONE;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI RecordBox(const CHAR16 *Title, const CHAR16 *Text, UINT8, UINT8 *Result) {
  gLog.push_back("box:" + host::ToAscii(Title) + "/" + host::ToAscii(Text));
  if (Result != nullptr) *Result = 0;
  return EFI_SUCCESS;
}

class BootMenuPopupTest : public BootTest {
 protected:
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options;
    Options.GraphicsOutput = true;
    return Options;
  }
  void SetUp() override {
    BootTest::SetUp();
    gLog.clear();
    RelocateGraphicsOutput();
    PreviousBox_ = gPostMessageProtocol.MessageBox;
    gPostMessageProtocol.MessageBox = RecordBox;
    // The engine's interface, as a session has it.
    ASSERT_EQ(Fw().protocols().Install(&PostMessageHandle_, &gPostMessageProtocolGuid, &gPostMessageProtocol),
              EFI_SUCCESS);
    Pointer_.Refresh = FakeRefresh;
    Pointer_.Resume = FakeResume;
    Pointer_.Suspend = FakeSuspend;
    Pointer_.Stop = FakeStop;
    Pointer_.Configure = FakeConfigure;
    Pointer_.GetPosition = FakePosition;
    Pointer_.GetEvent = FakeEvent;
  }
  void TearDown() override {
    Fw().protocols().Uninstall(PostMessageHandle_, &gPostMessageProtocolGuid, &gPostMessageProtocol);
    gPostMessageProtocol.MessageBox = PreviousBox_;
    GraphicsOutput = nullptr;
    BootMenuFreePopup();
    FreeGuiToolkit();
    BootTest::TearDown();
  }
  host::GraphicsOutputDevice &Display() { return Fw().console().Graphics(); }
  void UsePointer() {
    CGuiApplication::GetInstance()->PointerDevice = CPointerDevice::Create(&Pointer_, 1024, 768);
  }
  // Boot000N for each name, in BootOrder; each image notes its run and
  // changes the screen's mode and picture.
  void Options(const std::vector<std::u16string> &Names) {
    std::vector<UINT16> Order;
    for (size_t Index = 0; Index < Names.size(); Index++) {
      UINT16 Number = (UINT16)(Index + 1);
      PutOption("Boot", Number, LOAD_OPTION_ACTIVE, Names[Index]);
      Order.push_back(Number);
      std::string Name = host::ToAscii(Names[Index].c_str());
      Fw().images().RegisterLoadable(VendorPath(Number), [this, Name](EFI_HANDLE, EFI_SYSTEM_TABLE *) {
        gLog.push_back("boot:" + Name);
        Display().SetMode(1);
        EFI_GRAPHICS_OUTPUT_BLT_PIXEL White = {0xFF, 0xFF, 0xFF, 0};
        Display().Blt(&White, EfiBltVideoFill, 0, 0, 0, 0, 100, 100, 0);
        return EFI_SUCCESS;
      });
    }
    SetOrder(u"BootOrder", Order);
    ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
  }
  // A picture of distinct pixels on the screen.
  void Paint() {
    std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> Picture(Display().Width() * Display().Height());
    for (size_t Index = 0; Index < Picture.size(); Index++) {
      Picture[Index] = {(UINT8)Index, (UINT8)(Index >> 8), (UINT8)(Index >> 16), 0};
    }
    ASSERT_EQ(Display().Blt(Picture.data(), EfiBltBufferToVideo, 0, 0, 0, 0, Display().Width(), Display().Height(),
                            0),
              EFI_SUCCESS);
  }

  POINTER_DEVICE_PROTOCOL Pointer_{};
  POST_MESSAGE_BOX PreviousBox_ = nullptr;
  EFI_HANDLE PostMessageHandle_ = nullptr;
};

TEST_F(BootMenuPopupTest, ABootThatReturnsLeavesTheScreenAsItWas) {
  Options({u"Disk One", u"Disk Two"});
  UsePointer();
  Paint();
  UINT32 Mode = Display().CurrentMode();
  UINT64 Picture = Display().Checksum();
  ASSERT_EQ(BootMenuOpen(), EFI_SUCCESS);
  EXPECT_EQ(BootMenuEntryCount, 2);
  BootMenuListRequest(1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"pointer:4", "pointer:12", "boot:Disk Two", "pointer:8(3)", "pointer:3"}));
  EXPECT_EQ(Display().CurrentMode(), Mode);
  EXPECT_EQ(Display().Checksum(), Picture);
}

TEST_F(BootMenuPopupTest, WithoutAPointerDeviceTheBootStillRuns) {
  Options({u"Only"});
  ASSERT_EQ(BootMenuOpen(), EFI_SUCCESS);
  BootMenuListRequest(0x10000);  // the low 16 bits choose
  EXPECT_EQ(gLog, (std::vector<std::string>{"boot:Only"}));
}

TEST_F(BootMenuPopupTest, LeavingTheListOrAnEntryPastTheCountBootsNothing) {
  Options({u"Only"});
  UsePointer();
  ASSERT_EQ(BootMenuOpen(), EFI_SUCCESS);
  for (UINT32 Request : {BOOT_MENU_REQUEST_CANCEL, BOOT_MENU_REQUEST_FILL, 1u, 0xFFFFu}) {
    BootMenuListRequest(Request);
  }
  EXPECT_TRUE(gLog.empty());
}

TEST_F(BootMenuPopupTest, EachOpeningCountsAndNamesTheEntriesAgain) {
  ASSERT_EQ(BootMenuOpen(), EFI_NOT_FOUND);
  EXPECT_EQ(gLog, (std::vector<std::string>{"box:Boot Menu/The system cannot find any bootable devices."}));
  EXPECT_EQ(BootMenuEntryNames(), nullptr);

  Options({u"First", u"Second"});
  ASSERT_EQ(BootMenuOpen(), EFI_SUCCESS);
  const CHAR16 **Names = BootMenuEntryNames();
  ASSERT_NE(Names, nullptr);
  EXPECT_EQ(host::ToAscii(Names[0]), "First");
  EXPECT_EQ(host::ToAscii(Names[1]), "Second");
  DxeFreePool(Names);

  Options({u"First", u"Second", u"Third"});
  ASSERT_EQ(BootMenuOpen(), EFI_SUCCESS);
  EXPECT_EQ(BootMenuEntryCount, 3);
}

}  // namespace
}  // namespace boot_tests
