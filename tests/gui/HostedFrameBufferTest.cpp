// The front end's hosted frame-buffer window over the host's stand-in
// driver: the set-up that hands the driver its substitutes (and takes them
// back when no window can be made), the driver's Blts through the
// substitute graphics output into the window, the pointer given to the
// driver only strictly inside its screen, and the keyboard button's and the
// edit boxes' showing and hiding.
#include "frontend/hosted/HostedWindow.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/controls/HostedFrameWindow.h"
#include "host/console/PointerInput.h"
#include "host/gui/BltHookDriver.h"
#include "tests/gui/ControlKit.h"

namespace gui_tests {
namespace {

// The hosted screen: 300 x 120 at left 150, top 100.
constexpr INT32 kLeft = 150, kTop = 100, kWidth = 300, kHeight = 120;

class HostedFrameBufferTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    Root = CRootControl::GetInstance();
    Root->ScreenWidth = 640;
    Root->ScreenHeight = 480;
    InstallHostedWindowServices(App()->PointerDevice);
  }
  void TearDown() override {
    Driver.reset();
    ControlTest::TearDown();
  }
  // The desktop under the screen widget, and the cursor above it, as the
  // GUI start lays them out.
  void MakeDesktop() {
    Desktop = Box(Screen, 0, 0, 640, 480);
    Desktop->SetControl(Root);
    Root->ScreenWidget = Screen;
    Screen->AddRef();  // the root control releases it
    CRecordingControl *Cursor = CRecordingControl::Create(Screen, "cursor", &Log);
    Root->CursorControl = Cursor;
    Cursor->Release();
  }
  void Publish() { Driver = std::make_unique<host::BltHookDriver>(Fw(), kWidth, kHeight, kTop, kLeft); }
  void Open() {
    MakeDesktop();
    Publish();
    ASSERT_EQ(HostedWindowOpen(), EFI_SUCCESS);
    Window = HostedWindow.Window;
    ASSERT_NE(Window, nullptr);
    Gop = Driver->Graphics();
    ASSERT_NE(Gop, nullptr);
  }
  UINT32 Picture(INT32 X, INT32 Y) { return Window->Picture[Y * Window->PictureWidth + X]; }
  EFI_STATUS Blt(std::vector<UINT32> &Buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION Operation, UINTN SourceX,
                 UINTN SourceY, UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height, UINTN Delta = 0) {
    return Gop->Blt(Gop, Buffer.empty() ? nullptr : (EFI_GRAPHICS_OUTPUT_BLT_PIXEL *)Buffer.data(), Operation,
                    SourceX, SourceY, DestinationX, DestinationY, Width, Height, Delta);
  }

  CRootControl *Root = nullptr;
  CWidget *Desktop = nullptr;
  std::unique_ptr<host::BltHookDriver> Driver;
  CHostedFrameWindow *Window = nullptr;
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop = nullptr;
};

TEST_F(HostedFrameBufferTest, TheSetUpHandsOverThePointerAndTheGraphicsAndStartsTheDriverOnce) {
  EXPECT_EQ(HostedWindowToggle(), EFI_NOT_FOUND) << "no hosted driver";
  EXPECT_EQ(HostedWindow.Protocol, nullptr);

  // No desktop to make the window on: everything is taken back.
  Publish();
  EXPECT_EQ(HostedWindowOpen(), EFI_NOT_FOUND);
  EXPECT_EQ(Driver->Calls(), (std::vector<std::string>{"pointer(on)", "graphics(on)", "start", "pause", "stop",
                                                       "graphics(off)"}));
  EXPECT_EQ(HostedWindow.Protocol, nullptr) << "tried again at the next open";
  EXPECT_EQ(Driver->Graphics(), nullptr);

  MakeDesktop();
  Driver->ClearCalls();
  ASSERT_EQ(GuiFrontEndHooks.HostedWindowOpen(), EFI_SUCCESS) << "the front end's open, installed";
  EXPECT_EQ(Driver->Calls(), (std::vector<std::string>{"pointer(on)", "graphics(on)", "start"}));
  ASSERT_NE(HostedWindow.Window, nullptr);
  EXPECT_EQ(HostedWindow.Window->GetWidget()->GetParent(), Desktop);
  EXPECT_EQ(Screen->GetLastChild(), Root->CursorControl->GetWidget()) << "the cursor stays above the window";
  EXPECT_EQ(HostedWindowOpen(), EFI_SUCCESS);
  EXPECT_EQ(Driver->Calls().size(), 3u) << "a later open does nothing";

  // The substitute graphics output: the real one's modes and mode record.
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Substitute = Driver->Graphics();
  ASSERT_NE(Substitute, Display().Protocol());
  EXPECT_EQ(Substitute->Mode, Display().Protocol()->Mode);
  UINTN Size = 0;
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *Info = nullptr;
  ASSERT_EQ(Substitute->QueryMode(Substitute, 0, &Size, &Info), EFI_SUCCESS);
  EXPECT_EQ(Info->HorizontalResolution, 640u);
  Bs()->FreePool(Info);
  // The substitute pointer: the real interface with two functions replaced.
  auto *Hosted = (POINTER_DEVICE_PROTOCOL *)Driver->PointerInterface();
  ASSERT_NE(Hosted, nullptr);
  EXPECT_EQ(Hosted->Refresh, Pointer().Protocol()->Refresh);
  EXPECT_NE(Hosted->GetPosition, Pointer().Protocol()->GetPosition);
  EXPECT_NE(Hosted->GetEvent, Pointer().Protocol()->GetEvent);
}

TEST_F(HostedFrameBufferTest, TheDriversBltsLandInTheWindowCutToItsScreen) {
  Open();
  // The driver draws its whole screen at once: the picture is its screen.
  ASSERT_EQ(Driver->DrawScreen(), EFI_SUCCESS);
  ASSERT_EQ(Window->PictureWidth, kWidth);
  EXPECT_EQ(Picture(7, 3), host::BltHookDriver::PatternPixel(7, 3));
  EXPECT_EQ(Picture(299, 119), host::BltHookDriver::PatternPixel(299, 119));

  std::vector<UINT32> Block(8 * 4);
  for (size_t Index = 0; Index < Block.size(); Index++) Block[Index] = 0x00100000 + (UINT32)Index;
  struct Case {
    const char *Name;
    UINTN SourceX, SourceY, DestinationX, DestinationY, Width, Height, Delta;
    INT32 PictureX, PictureY;  // where the block's source pixel (SourceX, SourceY) lands
    bool Drawn, Whole;         // Whole: the rectangle's last pixel lands too
  } Cases[] = {
      {"a part merges into the picture", 0, 0, kLeft + 10, kTop + 5, 2, 2, 0, 10, 5, true, true},
      {"a rectangle of a larger buffer: its source origin and row stride", 2, 1, kLeft + 40, kTop + 20, 3, 2, 32, 40,
       20, true, true},
      {"reaching past the screen's lower right corner is cut", 0, 0, kLeft + kWidth - 1, kTop + kHeight - 1, 8, 4, 0,
       kWidth - 1, kHeight - 1, true, false},
      {"wholly left of the screen", 0, 0, kLeft - 8, kTop, 8, 4, 0, 0, 0, false, false},
      {"coordinates beyond any screen", 0, 0, 0xFFFFFFFFF0ULL, kTop, 8, 4, 0, 0, 0, false, false},
      {"a size beyond any screen", 0, 0, kLeft, kTop, 0x100000000ULL, 4, 0, 0, 0, false, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_EQ(Driver->DrawScreen(), EFI_SUCCESS);
    EXPECT_EQ(Blt(Block, EfiBltBufferToVideo, C.SourceX, C.SourceY, C.DestinationX, C.DestinationY, C.Width, C.Height,
                  C.Delta),
              EFI_SUCCESS);
    UINTN Row = C.Delta != 0 ? C.Delta / 4 : C.Width;
    if (C.Drawn) {
      EXPECT_EQ(Picture(C.PictureX, C.PictureY), Block[C.SourceY * Row + C.SourceX]);
    }
    if (C.Whole) {
      INT32 LastX = C.PictureX + (INT32)C.Width - 1, LastY = C.PictureY + (INT32)C.Height - 1;
      EXPECT_EQ(Picture(LastX, LastY), Block[(C.SourceY + C.Height - 1) * Row + C.SourceX + C.Width - 1]);
      EXPECT_EQ(Picture(LastX + 1, LastY), host::BltHookDriver::PatternPixel(LastX + 1, LastY));
    }
    EXPECT_EQ(Picture(0, 0), host::BltHookDriver::PatternPixel(0, 0)) << "the rest stays";
  }

  // Read back: what was written, into the buffer at its destination origin.
  ASSERT_EQ(Blt(Block, EfiBltBufferToVideo, 0, 0, kLeft + kWidth - 1, kTop + kHeight - 1, 8, 4), EFI_SUCCESS);
  std::vector<UINT32> Back(4 * 4, 0xDEADBEEF);
  ASSERT_EQ(Blt(Back, EfiBltVideoToBltBuffer, kLeft + kWidth - 1, kTop + kHeight - 1, 1, 1, 2, 2, 16), EFI_SUCCESS);
  EXPECT_EQ(Back[1 * 4 + 1], Block[0]);
  EXPECT_EQ(Back[1 * 4 + 2], 0xDEADBEEFu) << "past the screen: left as it was";
  // A fill or a copy on the screen changes nothing.
  std::vector<UINT32> Fill(1, 0x00FFFFFF);
  EXPECT_EQ(Blt(Fill, EfiBltVideoFill, 0, 0, kLeft, kTop, 4, 4), EFI_SUCCESS);
  EXPECT_EQ(Picture(0, 0), host::BltHookDriver::PatternPixel(0, 0));
  // No buffer hides the window; the next drawing shows it again.
  std::vector<UINT32> None;
  EXPECT_EQ(Blt(None, EfiBltBufferToVideo, 0, 0, kLeft, kTop, 4, 4), EFI_SUCCESS);
  EXPECT_FALSE(Window->GetWidget()->IsVisible());
  ASSERT_EQ(Driver->DrawScreen(), EFI_SUCCESS);
  EXPECT_TRUE(Window->GetWidget()->IsVisible());
  // Without the window the driver draws nowhere.
  Desktop->RemoveChild(Window->GetWidget());
  EXPECT_EQ(Driver->DrawScreen(), EFI_NOT_FOUND);
}

TEST_F(HostedFrameBufferTest, TheFirstPartialDrawingMarksThePagesFirstImageForRefresh) {
  // The page: group -> image -> image, with an image beside the group too.
  GUI_NODE Page{}, Group{}, Image{}, Inner{}, Beside{};
  Page.NodeType = NODE_TYPE_PAGE;
  Group.NodeType = NODE_TYPE_GROUP;
  Image.NodeType = Inner.NodeType = Beside.NodeType = NODE_TYPE_IMAGE;
  Page.FirstChild = &Group;
  Group.NextSibling = &Beside;
  Group.FirstChild = &Image;
  Image.FirstChild = &Inner;
  GUI_NODE *SavedPage = CurrentMainPage;
  CurrentMainPage = &Page;
  Open();
  std::vector<UINT32> Block(4, 0x00ABCDEF);

  // The first drawing is a part: the picture starts from black.
  ASSERT_EQ(Blt(Block, EfiBltBufferToVideo, 0, 0, kLeft, kTop, 2, 2), EFI_SUCCESS);
  EXPECT_EQ(Picture(0, 0), 0x00ABCDEFu);
  EXPECT_EQ(Picture(2, 0), 0u);
  EXPECT_EQ(Image.DirtyLevel, GUI_DIRTY_ALL);
  EXPECT_EQ(Inner.DirtyLevel + Beside.DirtyLevel + Group.DirtyLevel + Page.DirtyLevel, 0)
      << "only the first image down the first children";

  // Later parts merge into the picture and mark nothing.
  Image.DirtyLevel = GUI_DIRTY_CLEAN;
  ASSERT_EQ(Blt(Block, EfiBltBufferToVideo, 0, 0, kLeft + 4, kTop, 2, 2), EFI_SUCCESS);
  EXPECT_EQ(Image.DirtyLevel, GUI_DIRTY_CLEAN);
  CurrentMainPage = SavedPage;
}

TEST_F(HostedFrameBufferTest, ThePointerGoesToTheDriverOnlyStrictlyInsideItsScreen) {
  Open();
  auto *Hosted = (POINTER_DEVICE_PROTOCOL *)Driver->PointerInterface();
  struct Case {
    const char *Name;
    INT32 X, Y;
    bool Dragging, Active, Hosts;
  } Cases[] = {
      {"on the left edge", kLeft, kTop + 50, false, true, false},
      {"on the top edge", kLeft + 50, kTop, false, true, false},
      {"just inside the upper left", kLeft + 1, kTop + 1, false, true, true},
      {"just inside the lower right", kLeft + kWidth - 1, kTop + kHeight - 1, false, true, true},
      {"on the right edge", kLeft + kWidth, kTop + 50, false, true, false},
      {"on the bottom edge", kLeft + 50, kTop + kHeight, false, true, false},
      {"inside while the window is dragged", kLeft + 50, kTop + 50, true, true, false},
      {"inside while the driver is paused", kLeft + 50, kTop + 50, false, false, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Window->Dragging = C.Dragging ? 1 : 0;
    Driver->SetActive(C.Active);
    Pointer().MoveTo(C.X, C.Y);
    Pointer().Protocol()->Refresh(Pointer().Protocol());
    Pointer().Down(host::PointerButton::Left);
    Pointer().Protocol()->Refresh(Pointer().Protocol());
    Driver->ClearCalls();
    EXPECT_EQ(RouteHostedPointer(C.X, C.Y), C.Hosts);
    EXPECT_EQ(Driver->Calls().back(), C.Hosts ? "pointer(on)" : "pointer(off)");
    // The driver's own reading through the substitute (the real pointer
    // where the case puts it, its left button held).
    UINT32 X = 77, Y = 77, Third = 77, Event = 77;
    EFI_STATUS Expected = C.Hosts ? EFI_SUCCESS : C.Active ? EFI_NOT_READY : EFI_UNSUPPORTED;
    EXPECT_EQ(Hosted->GetPosition(Hosted, &X, &Y, &Third), Expected);
    EXPECT_EQ(X, C.Hosts ? (UINT32)C.X : 0u);
    EXPECT_EQ(Y, C.Hosts ? (UINT32)C.Y : 0u);
    EXPECT_EQ(Hosted->GetEvent(Hosted, &Event), Expected);
    EXPECT_EQ(Event, C.Hosts ? (UINT32)POINTER_EVENT_LEFT : 0u);
    Pointer().Up(host::PointerButton::Left);
    Pointer().Protocol()->Refresh(Pointer().Protocol());
  }
  // The setup's own reading of a hosted point: a position, no button.
  Window->Dragging = 0;
  Driver->SetActive(true);
  Pointer().MoveTo(kLeft + 20, kTop + 20);
  Pointer().Down(host::PointerButton::Left);
  GUI_POINTER_STATE State;
  ASSERT_EQ(App()->PointerDevice->GetState(&State), EFI_SUCCESS);
  EXPECT_EQ(State.X, kLeft + 20);
  EXPECT_FALSE(State.Left);
  // With the protocol forgotten the driver reads zeros, not stale values.
  HostedWindow.Protocol = nullptr;
  UINT32 X = 77, Y = 77, Third = 77;
  EXPECT_EQ(Hosted->GetPosition(Hosted, &X, &Y, &Third), EFI_SUCCESS);
  EXPECT_EQ(X + Y + Third, 0u);
}

TEST_F(HostedFrameBufferTest, TheKeyboardButtonAndTheEditBoxesShowAndHideTheWindow) {
  MakeDesktop();
  Box(Desktop, 0, 0, 640, 480);  // a page
  Publish();
  // The first press shows the driver that its open has just started.
  ASSERT_EQ(HostedWindowToggle(), EFI_SUCCESS);
  ASSERT_NE(HostedWindow.Window, nullptr);
  CWidget *Own = HostedWindow.Window->GetWidget();
  EXPECT_EQ(HostedWindow.KeyboardButton, 1);
  EXPECT_EQ(Driver->CallsTo("resume"), 1u);
  EXPECT_EQ(Driver->CallsTo("copy"), 1u) << "the window shows a fresh copy";
  EXPECT_TRUE(Own->IsVisible());
  EXPECT_EQ(Desktop->GetLastChild(), Own);
  // The second pauses it behind the page.
  ASSERT_EQ(HostedWindowToggle(), EFI_SUCCESS);
  EXPECT_EQ(HostedWindow.KeyboardButton, 0);
  EXPECT_EQ(Driver->CallsTo("pause"), 1u);
  EXPECT_FALSE(Driver->Active());
  EXPECT_EQ(Desktop->GetFirstChild(), Own);
  // An edit box hides only a window it showed; the driver always gets mode 0.
  Driver->ClearCalls();
  GuiFrontEndHooks.HostedWindowHide();
  EXPECT_EQ(Driver->Calls(), (std::vector<std::string>{"mode(0)"}));
  HostedWindowToggle();
  HostedWindow.OpenedByEdit = 1;
  HostedWindow.KeyboardButton = 0;
  Driver->ClearCalls();
  GuiFrontEndHooks.HostedWindowHide();
  EXPECT_EQ(Driver->Calls(), (std::vector<std::string>{"pause", "mode(0)"}));
  EXPECT_EQ(HostedWindow.OpenedByEdit, 0);
  EXPECT_EQ(Desktop->GetFirstChild(), Own);
}

}  // namespace
}  // namespace gui_tests
