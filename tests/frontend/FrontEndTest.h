// Fixture of the front end's tests: the driver started on the sample board
// with its consoles (a display, the keyboard, the pointer device), and setup
// sessions run as the handshake enters them, with a test's steps run inside
// the session's main loop (through the pointer device's per-turn call).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/console/GraphicsOutput.h"
#include "host/console/KeyInput.h"
#include "host/console/PointerInput.h"
#include "host/console/TextConsole.h"
#include "gui/anim/Clock.h"
#include "gui/app/Application.h"
#include "host/core/Firmware.h"
#include "support/DriverTest.h"

namespace frontend_tests {

constexpr uint64_t kSecond = 10000000;  // platform time is in 100 ns units

// Runs Step on every turn of the loop that runs (modal ones too) until it
// answers true.
class TurnStep : public CPeriodicClient {
 public:
  explicit TurnStep(std::function<bool()> Step) : Step_(std::move(Step)) {
    CGuiApplication *App = CGuiApplication::GetInstance();
    Slot_ = App->RegisterPeriodicClient(this, 1);
    Rearm();
  }
  ~TurnStep() {
    if (Slot_ >= 0) {
      CGuiApplication::GetInstance()->PeriodicClients[Slot_].Client = nullptr;
    }
  }
  VOID Tick() override {
    if (Done_) {
      return;
    }
    Rearm();
    Done_ = Step_();
  }

 private:
  // Due again on the next turn although the clock stands.
  void Rearm() {
    if (Slot_ >= 0) {
      CGuiApplication::GetInstance()->PeriodicClients[Slot_].LastRunMs = GuiClockMs() - 1;
    }
  }
  std::function<bool()> Step_;
  INT32 Slot_ = -1;
  bool Done_ = false;
};

// An active EFI_LOAD_OPTION: attributes, path length, description, path.
std::vector<uint8_t> LoadOption(const std::u16string &Name, const std::vector<uint8_t> &Path);

class FrontEndTest : public testing_support::DriverTest {
 protected:
  host::StandardPlatformOptions DeviceOptions() override;
  void SetUp() override;
  void TearDown() override;

  // A setup session: Step runs at every turn of its main loop (numbered
  // from 1) until it answers true, which ends the session.  Answers what
  // EnterGraphicalSetup answered.
  EFI_STATUS RunSession(const std::function<bool(int Turn)> &Step);
  // Body on the first turn, then the session ends.
  EFI_STATUS RunSessionOnce(const std::function<void()> &Body);
  // The keys that leave a session from a top-level page: Esc ("Quit without
  // saving?"), then Enter (Yes), Delay from now.
  void LeaveByKeys(uint64_t Delay);

  host::GraphicsOutputDevice &Display() { return Fw().console().Graphics(); }
  host::KeyInput &Keys() { return Fw().console().Input(); }
  host::PointerInput &Pointer() { return Fw().console().Pointer(); }
  // The text console's rows joined by '|' (the engine's text dialogs).
  std::string ConsoleText();
};

}  // namespace frontend_tests
