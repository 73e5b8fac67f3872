#include "frontend/FrontEndTest.h"

#include "browser/expr/Expression.h"
#include "engine/core/EngineState.h"
#include "frontend/setup/SetupEntry.h"
#include "gui/app/Application.h"
#include "host/console/TextConsole.h"
#include "host/core/Firmware.h"
#include "support/GuiSession.h"

namespace frontend_tests {

host::StandardPlatformOptions FrontEndTest::DeviceOptions() {
  host::StandardPlatformOptions Options;
  // The consoles are connected once the driver runs.
  Options.TextConsole = false;
  Options.KeyInput = false;
  Options.ConsoleControl = false;
  return Options;
}

void FrontEndTest::SetUp() {
  DriverTest::SetUp();
  ASSERT_EQ(StartDriver(), EFI_SUCCESS);
  Display().SetModes({{1024, 768}});
  Display().Install();
  Fw().console().Control().SetGraphicsPresent(true);
  Fw().console().Control().Install();
  Fw().console().InstallOutput();
  Keys().Install();
  Pointer().Install();
  MarkResident();
}

void FrontEndTest::TearDown() {
  Pointer().OnService({});
  Keys().Clear();
  testing_support::ReleaseGuiSessionState();
  ReleaseExpressionStacks();  // the evaluator keeps them once a parse made them
  DriverTest::TearDown();
}

EFI_STATUS FrontEndTest::RunSession(const std::function<bool(int Turn)> &Step) {
  int Turn = 0;
  Pointer().OnService([&] {
    if (Step(++Turn)) {
      CGuiApplication::GetInstance()->LeaveMain = 1;
    }
  });
  PostState = POST_STATE_SETUP;
  EFI_STATUS Status = EnterGraphicalSetup();
  Pointer().OnService({});
  return Status;
}

EFI_STATUS FrontEndTest::RunSessionOnce(const std::function<void()> &Body) {
  return RunSession([&](int) {
    Body();
    return true;
  });
}

void FrontEndTest::LeaveByKeys(uint64_t Delay) {
  Keys().Press(host::KeyStroke::Esc(), Delay);
  Keys().Press(host::KeyStroke::Enter(), Delay + kSecond / 2);
}

std::string FrontEndTest::ConsoleText() {
  std::string Text;
  host::TextConsole &Console = Fw().console();
  for (UINTN Row = 0; Row < Console.Rows(); Row++) {
    for (char16_t C : Console.RowText(Row)) {
      Text += C < 0x80 ? (char)C : '?';
    }
    Text += '|';
  }
  return Text;
}

}  // namespace frontend_tests
