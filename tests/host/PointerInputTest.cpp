// The scripted pointer device behind the board's pointer protocol.
#include "host/console/TextConsole.h"
#include "protocol/PointerDevice.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

class PointerInputTest : public PlatformTest {
 protected:
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options;
    Options.PointerDevice = true;
    return Options;
  }
  host::PointerInput &Pointer() { return Fw().console().Pointer(); }
  POINTER_DEVICE_PROTOCOL *Protocol() {
    POINTER_DEVICE_PROTOCOL *Found = nullptr;
    EXPECT_EQ(Bs()->LocateProtocol((EFI_GUID *)&gPointerDeviceProtocolGuid, nullptr, (void **)&Found), EFI_SUCCESS);
    return Found;
  }
  // One reading as the driver makes it: refresh, position, event code.
  std::string Read() {
    POINTER_DEVICE_PROTOCOL *P = Protocol();
    UINT32 X = 0, Y = 0, Third = 0, Event = 0;
    P->Refresh(P);
    P->GetPosition(P, &X, &Y, &Third);
    P->GetEvent(P, &Event);
    return std::to_string(X) + "," + std::to_string(Y) + ":" + std::to_string(Event);
  }
};

TEST_F(PointerInputTest, EachReadingAppliesOneScriptedStep) {
  Pointer().MoveTo(10, 20);
  Pointer().Down(host::PointerButton::Left);
  Pointer().Down(host::PointerButton::Right);
  Pointer().Up(host::PointerButton::Left);
  Pointer().Wheel(+1);
  Pointer().Up(host::PointerButton::Right);
  Pointer().Wheel(-1);
  std::vector<std::string> Readings;
  for (int Index = 0; Index < 8; Index++) Readings.push_back(Read());
  EXPECT_EQ(Readings, (std::vector<std::string>{"10,20:0", "10,20:6", "10,20:6", "10,20:1", "10,20:7", "10,20:0",
                                                 "10,20:10", "10,20:0"}))
      << "the left button wins; a wheel notch is reported once";
}

TEST_F(PointerInputTest, TheRangeKeepsThePointerOnTheScreenAndMovesCollapse) {
  POINTER_DEVICE_PROTOCOL *P = Protocol();
  P->SetRange(P, 0, 0, 640, 480);
  Pointer().MoveTo(700, -5);
  EXPECT_EQ(Read(), "639,0:0");
  Pointer().MoveTo(1, 1);
  Pointer().MoveTo(2, 2);
  EXPECT_EQ(Pointer().Pending(), 1u) << "a move not read yet is replaced";
  EXPECT_EQ(Read(), "2,2:0");
}

TEST_F(PointerInputTest, TheHoldQueryAndTheCountedCalls) {
  POINTER_DEVICE_PROTOCOL *P = Protocol();
  EXPECT_EQ(P->IsHeld(P), 0);
  Pointer().Down(host::PointerButton::Third);
  Read();
  EXPECT_EQ(P->IsHeld(P), 1);
  P->Configure(P, 3);
  P->SetCursorMode(P, 2);
  P->Stop(P);
  P->Service(nullptr);
  EXPECT_EQ(Pointer().Configured(), 3u);
  EXPECT_EQ(Pointer().CursorMode(), 2u);
  EXPECT_EQ(Pointer().Calls(12), 1);
  EXPECT_EQ(Pointer().Calls(20), 1);
  EXPECT_EQ(Pointer().Calls(19), 2);
}

}  // namespace
