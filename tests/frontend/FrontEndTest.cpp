#include "frontend/FrontEndTest.h"

#include "browser/expr/Expression.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupEntry.h"
#include "gui/anim/Clock.h"
#include "gui/app/Application.h"
#include "host/console/TextConsole.h"
#include "host/core/Firmware.h"
#include "support/GuiSession.h"

namespace frontend_tests {

// The engine's own message box, as the driver installed it.
static POST_MESSAGE_BOX gEngineMessageBox;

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
  gEngineMessageBox = gPostMessageProtocol.MessageBox;
  MarkResident();
}

void FrontEndTest::TearDown() {
  Pointer().OnService({});
  Keys().Clear();
  testing_support::ReleaseGuiSessionState();
  ReleaseExpressionStacks();  // the evaluator keeps them once a parse made them
  DriverTest::TearDown();
}

namespace {

// A test that puts a recorder into PostMessageProtocol's message-box slot,
// before a session or during it, hears the session's GUI message boxes
// there too: on each turn of a box's modal loop the recorder is asked
// (title, text) and its answer presses the box's first (0) or second button.
class MessageBoxRelay : public CPeriodicClient {
 public:
  INT32 Slot = -1;
  // Also when a reset unwinds the session.
  ~MessageBoxRelay() { Forget(); }
  void Forget() {
    if (Slot >= 0 && CGuiApplication::Existing() != nullptr) {
      CGuiApplication::Existing()->PeriodicClients[Slot].Client = nullptr;
    }
    Slot = -1;
  }
  VOID Tick() override {
    CGuiApplication *App = CGuiApplication::GetInstance();
    if (Slot >= 0) {
      App->PeriodicClients[Slot].LastRunMs = GuiClockMs() - 1;  // due on every turn
    }
    POST_MESSAGE_BOX Recorder = gPostMessageProtocol.MessageBox;
    if (Recorder == ShowGuiMessageBoxStrings) {
      Recorder = EngineDialogSlots.MessageBox;  // the one the session found
    }
    // A box already answered waits only for its loop to end.
    if (!ModalDialogActive || App->LeaveModal || ConfirmBox == nullptr || ShownPage != ConfirmBox ||
        Recorder == nullptr || Recorder == gEngineMessageBox) {
      return;
    }
    auto Text = [](UINT32 Id) {
      GUI_NODE *Node = GuiNodeFindById(ConfirmBox, Id);
      return GetHiiString(OWN_HII_HANDLE, ((LAYOUT_ITEM_DATA *)Node->Item->Data)->StringId, nullptr);
    };
    CHAR16 *Title = Text(4099);
    CHAR16 *Body = Text(4100);
    UINT8 Answer = 0;
    Recorder(Title != nullptr ? Title : u"", Body != nullptr ? Body : u"", 0, &Answer);
    DxeFreePool(Title);
    DxeFreePool(Body);
    if (ModalDialogActive && ShownPage == ConfirmBox) {
      GUI_NODE *Button = GuiNodeFindById(ConfirmBox, Answer == 0 ? 4101 : 4102);
      CONTROL_EVENT Event = {CONTROL_EVENT_ACTIVATED, 0, 0, 0};
      OnWidgetEvent((UINT64)(UINTN)Button->Item, &Event, nullptr);
    }
  }
};

}  // namespace

EFI_STATUS FrontEndTest::RunSession(const std::function<bool(int Turn)> &Step) {
  int Turn = 0;
  MessageBoxRelay Relay;
  Relay.Slot = CGuiApplication::GetInstance()->RegisterPeriodicClient(&Relay, 1);
  Pointer().OnService([&] {
    if (Step(++Turn)) {
      CGuiApplication::GetInstance()->LeaveMain = 1;
    }
  });
  PostState = POST_STATE_SETUP;
  EFI_STATUS Status = EnterGraphicalSetup();
  Pointer().OnService({});
  Relay.Forget();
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

std::vector<uint8_t> LoadOption(const std::u16string &Name, const std::vector<uint8_t> &Path) {
  std::vector<uint8_t> Option = {1, 0, 0, 0, (uint8_t)Path.size(), (uint8_t)(Path.size() >> 8)};
  for (char16_t C : Name + u'\0') {
    Option.push_back((uint8_t)C);
    Option.push_back((uint8_t)(C >> 8));
  }
  Option.insert(Option.end(), Path.begin(), Path.end());
  return Option;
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
