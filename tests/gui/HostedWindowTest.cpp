// The hosted frame window over the host's stand-in driver: geometry around
// the hosted screen, its picture, sizes from the driver refused, Blts cut
// to the window, and the drag by the frame with the drop kept on screen.
#include "gui/controls/HostedFrameWindow.h"
#include "host/core/Firmware.h"
#include "host/gui/BltHookDriver.h"
#include "tests/gui/ControlKit.h"

namespace gui_tests {
namespace {

class HostedWindowTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    Driver = std::make_unique<host::BltHookDriver>(Fw(), 640, 480, 150, 100);
    ASSERT_EQ(GuiFrontEndHooks.HostedWindowOpen(), EFI_SUCCESS);
    CRootControl::GetInstance()->ScreenWidth = 640;
    CRootControl::GetInstance()->ScreenHeight = 480;
    Window = CHostedFrameWindow::Create(Screen);
    Window->Release();
    HostedWindow.Window = Window;
  }
  void TearDown() override {
    Driver.reset();
    ControlTest::TearDown();
  }
  // The premultiplied pixel the picture shows at (X, Y) of the hosted screen.
  UINT32 Shown(INT32 X, INT32 Y) { return Window->PixelWidget->GetImage()->GetPixel(X, Y); }
  static UINT32 Opaque(UINT32 BltPixel) { return BltPixel | 0xFF000000; }

  std::unique_ptr<host::BltHookDriver> Driver;
  CHostedFrameWindow *Window = nullptr;
};

TEST_F(HostedWindowTest, TheWindowFitsAroundTheHostedScreenAndShowsItsPicture) {
  ASSERT_EQ(Window->SyncWithHost(TRUE, nullptr, 0), EFI_SUCCESS);
  CWidget *Own = Window->GetWidget();
  EXPECT_EQ(Window->TitleHeight, 96);
  EXPECT_EQ(Own->GetX(), 98);
  EXPECT_EQ(Own->GetY(), 54);
  EXPECT_EQ(Own->GetWidth(), 644);
  EXPECT_EQ(Own->GetHeight(), 578);
  EXPECT_EQ(Window->PixelWidget->GetX(), 2);
  EXPECT_EQ(Window->PixelWidget->GetY(), 96);
  EXPECT_EQ(Window->PixelWidget->GetWidth(), 640);
  EXPECT_EQ(Window->PixelWidget->GetHeight(), 480);
  EXPECT_EQ(Window->PixelWidget->GetScreenX(), 100) << "over the hosted screen";
  EXPECT_EQ(Window->PixelWidget->GetScreenY(), 150);
  EXPECT_EQ(Shown(7, 3), Opaque(host::BltHookDriver::PatternPixel(7, 3))) << "shown opaque";
  CGfxBitmap *First = Window->PixelWidget->GetImage();
  // Pixels handed in replace the picture under the same key, read only as
  // far as their length goes.
  std::vector<UINT32> Row(640, 0x00112233);
  ASSERT_EQ(Window->SyncWithHost(FALSE, Row.data(), Row.size() * 4), EFI_SUCCESS);
  EXPECT_NE(Window->PixelWidget->GetImage(), First);
  EXPECT_EQ(Shown(5, 0), 0xFF112233u);
  EXPECT_EQ(Shown(5, 1), 0xFF000000u) << "past the buffer: black";
}

TEST_F(HostedWindowTest, ASizeBeyondTheScreenIsRefusedBeforeAnyCopy) {
  struct Case {
    UINT32 Width, Height;
  } Cases[] = {{641, 100}, {100, 481}, {0xFFFFFFFF, 0xFFFFFFFF}, {0x10000, 0x10000}};
  for (const Case &C : Cases) {
    Driver->SetSize(C.Width, C.Height);
    Driver->ClearCalls();
    EXPECT_EQ(Window->SyncWithHost(TRUE, nullptr, 0), EFI_BAD_BUFFER_SIZE);
    EXPECT_EQ(Driver->CallsTo("copy"), 0u);
  }
  HostedWindow.Protocol = nullptr;
  EXPECT_EQ(Window->SyncWithHost(TRUE, nullptr, 0), EFI_NOT_READY);
}

TEST_F(HostedWindowTest, BltsLandInThePictureCutToTheHostedScreen) {
  Driver->SetSize(100, 50);
  ASSERT_EQ(Window->SyncWithHost(TRUE, nullptr, 0), EFI_SUCCESS);
  // A 20 x 10 block reaching 10 pixels past the hosted screen's right and
  // bottom edges (the screen is at (100, 150)).
  std::vector<UINT32> Block(20 * 10, 0x00ABCDEF);
  ASSERT_EQ(Window->DrawIntoPicture(Block.data(), 0, 190, 190, 20, 10), EFI_SUCCESS);
  EXPECT_EQ(Shown(95, 45), 0xFFABCDEFu);
  EXPECT_EQ(Shown(89, 45), Opaque(host::BltHookDriver::PatternPixel(89, 45))) << "the rest of the picture stays";
  // Entirely outside: nothing changes, nothing is read.
  EXPECT_EQ(Window->DrawIntoPicture(Block.data(), 0, -500, -500, 20, 10), EFI_SUCCESS);
  // A whole-screen Blt replaces the picture.
  std::vector<UINT32> Whole(100 * 50, 0x00010203);
  ASSERT_EQ(Window->DrawIntoPicture(Whole.data(), 0, 100, 150, 100, 50), EFI_SUCCESS);
  EXPECT_EQ(Shown(0, 0), 0xFF010203u);
  // Reading back: only the part inside the screen is written.
  std::vector<UINT32> Back(20 * 10, 0xDEADBEEF);
  ASSERT_EQ(Window->ReadFromPicture(Back.data(), 0, 190, 190, 20, 10), EFI_SUCCESS);
  EXPECT_EQ(Back[0], 0x00010203u);
  EXPECT_EQ(Back[10], 0xDEADBEEFu) << "right of the screen";
  EXPECT_EQ(Window->DrawIntoPicture(Block.data(), 10, 100, 150, 20, 10), EFI_INVALID_PARAMETER)
      << "rows shorter than the block";
}

TEST_F(HostedWindowTest, TheFrameDragsTheWindowAndTheDropKeepsItOnTheScreen) {
  Driver->SetSize(200, 100);
  Driver->SetOrigin(100, 100);
  ASSERT_EQ(Window->SyncWithHost(TRUE, nullptr, 0), EFI_SUCCESS);
  CWidget *Own = Window->GetWidget();
  INT32 StartX = Own->GetX(), StartY = Own->GetY();
  // A press on the picture does not move the window.
  Dispatcher->Move(150, 120, 0);
  App()->PointerX = 150;
  App()->PointerY = 120;
  Dispatcher->LeftDown(150, 120, 0);
  EXPECT_EQ(HostedWindow.Pressed, 1);
  Dispatcher->Move(180, 140, 0);
  Dispatcher->LeftUp(180, 140, 0);
  EXPECT_EQ(HostedWindow.Pressed, 0);
  EXPECT_EQ(Own->GetX(), StartX);
  EXPECT_EQ(Own->GetY(), StartY);
  // The frame: the window follows, and the drop past the right edge comes
  // back to it.
  struct Case {
    INT32 Dx, Dy;
    INT32 X, Y;
  } Cases[] = {{400, 0, 640 - 204, StartY}, {-700, -200, 0, 0}};
  for (const Case &C : Cases) {
    INT32 PressX = Own->GetScreenX() + 1, PressY = Own->GetScreenY() + 1;  // the frame's corner
    Dispatcher->Move(PressX, PressY, 0);
    EXPECT_EQ(Window->OverFrame, 1);
    App()->PointerX = PressX;
    App()->PointerY = PressY;
    Dispatcher->LeftDown(PressX, PressY, 0);
    for (CPointerListener *Listener : App()->PointerListeners) {
      if (Listener != nullptr && Listener != Dispatcher) Listener->Move(PressX + C.Dx, PressY + C.Dy, 0);
    }
    Driver->ClearCalls();
    Dispatcher->LeftUp(PressX + C.Dx, PressY + C.Dy, 0);
    EXPECT_EQ(Own->GetX(), C.X);
    EXPECT_EQ(Own->GetY(), C.Y);
    EXPECT_EQ(Driver->Calls(), (std::vector<std::string>{"setorigin(" + std::to_string(C.Y + Window->TitleHeight) +
                                                         "," + std::to_string(C.X + 2) + ")"}));
    EXPECT_EQ(Window->DragMoveOn, 0);
  }
  // A window larger than the screen sits at 0.
  Own->SetWidth(900);
  Own->SetX(-50);
  Window->OnPointerUp(0, 0, 0, Own);
  EXPECT_EQ(Own->GetX(), 0);
}

TEST_F(HostedWindowTest, TheWindowLeavesTheSharedStateWhenItGoes) {
  Screen->RemoveChild(Window->GetWidget());
  EXPECT_EQ(HostedWindow.Window, nullptr);
}

}  // namespace
}  // namespace gui_tests
