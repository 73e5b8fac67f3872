// The road of a setup session: the mode and the layout scale, the dialog
// slots the session takes and gives back, the entry-request variables, the
// version line, a platform without the board's pointer device, and the reset
// a session ends with.
#include <cstring>
#include <string>
#include <vector>

#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "frontend/FrontEndTest.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupEntry.h"
#include "frontend/setup/SetupSession.h"
#include "gui/controls/FrontEndHooks.h"
#include "gui/input/FocusManager.h"
#include "gui/input/PointerDispatcher.h"
#include "guid/BoardVariables.h"
#include "gui/props/PropertyTable.h"
#include "host/rt/Variables.h"
#include "hw/HardwareAccess.h"
#include "resources/strings/SetupStrings.h"

namespace frontend_tests {
namespace {

class SetupEntryTest : public FrontEndTest {};

TEST_F(SetupEntryTest, ASessionTakesTheFiveDialogSlotsAndGivesThemBack) {
  POST_MESSAGE_PROTOCOL Before = gPostMessageProtocol;
  POST_MESSAGE_PROTOCOL During = {};
  UINT8 Active = 0;
  UINT64 State = 0;
  EFI_STATUS Bar = EFI_ABORTED;
  ASSERT_EQ(RunSessionOnce([&] {
              During = gPostMessageProtocol;
              Active = SetupSessionActive;
              State = PostState;
              Bar = During.InitProgressBar(0, 0, 10, 10, 4);
            }),
            EFI_SUCCESS);
  EXPECT_EQ(During.MessageBox, ShowGuiMessageBoxStrings);
  EXPECT_EQ(During.SelectionList, PopupSelectDialog);
  EXPECT_EQ(During.ProgressBox, GuiProgressBoxHook);
  EXPECT_NE(During.InitProgressBar, Before.InitProgressBar);
  EXPECT_NE(During.DrawProgressBar, Before.DrawProgressBar);
  EXPECT_EQ(Bar, EFI_SUCCESS) << "the progress bar does nothing in a session";
  EXPECT_EQ(During.RunPostAndBoot, Before.RunPostAndBoot) << "the other slots stay";
  EXPECT_EQ(Active, 1);
  EXPECT_EQ(State, (UINT64)POST_STATE_SETUP_SCREEN);

  POST_MESSAGE_PROTOCOL After = gPostMessageProtocol;
  EXPECT_EQ(std::memcmp(&After, &Before, sizeof(Before)), 0) << "the engine's functions are back";
  EXPECT_EQ(SetupSessionActive, 0);
}

// The controls reach the front end through the toolkit's hooks.  In a
// session: an invalid number's message box is the GUI box, shown and
// answered (the toolkit's own body shows nothing and answers "not
// confirmed"); the page service shows the main page focused on the control
// of the event context, not merely on the widget handed over.  After the
// session the toolkit's own bodies are back.
std::vector<std::string> gBoxes;
EFI_STATUS EFIAPI RecordBox(const CHAR16 *Title, const CHAR16 *Text, UINT8, UINT8 *Result) {
  gBoxes.push_back(host::ToAscii(Title) + " | " + host::ToAscii(Text));
  *Result = 0;
  return EFI_SUCCESS;
}

TEST_F(SetupEntryTest, ASessionLendsTheControlsItsServicesAndTakesThemBack) {
  GUI_FRONTEND_HOOKS Before = GuiFrontEndHooks;
  CWidget *Wanted = nullptr;
  CWidget *Focused = nullptr;
  UINT8 Answer = 0xFF;
  gBoxes.clear();
  ASSERT_EQ(RunSessionOnce([&] {
              gPostMessageProtocol.MessageBox = RecordBox;
              Answer = GuiFrontEndHooks.ShowMessageBox(MESSAGE_TOKEN_ERROR_TITLE, MESSAGE_TOKEN_INVALID_RANGE,
                                                       MESSAGE_BOX_OK_ONLY);
              CFocusManager *Focus = CPointerDispatcher::GetInstance()->FocusManager;
              for (GUI_NODE *Node = CurrentMainPage; Node != nullptr && Wanted == nullptr;
                   Node = GuiNodeNext(Node, CurrentMainPage, FALSE)) {
                CWidget *Widget = GuiNodeWidget(Node);
                if (GuiNodeHasItem(Node) && GuiNodeControl(Node) != nullptr && Widget != Focus->FocusedWidget() &&
                    Focus->FindEntry(Widget) != nullptr && Focus->FindEntry(Widget)->Focusable) {
                  Wanted = Widget;
                  GuiFrontEndHooks.ShowPageFocused(nullptr, (UINT64)(UINTN)Node->Item);
                }
              }
              Focused = Focus->FocusedWidget();
            }),
            EFI_SUCCESS);
  EXPECT_EQ(gBoxes, (std::vector<std::string>{"ERROR | Invalid Input Range"}));
  EXPECT_EQ(Answer, 0) << "Ok";
  ASSERT_NE(Wanted, nullptr) << "a focusable control on the main page";
  EXPECT_EQ(Focused, Wanted);
  GUI_FRONTEND_HOOKS After = GuiFrontEndHooks;
  EXPECT_EQ(std::memcmp(&After, &Before, sizeof(Before)), 0) << "the toolkit's bodies are back";
}

// The mode: the first one 1024 pixels wide, whatever its height; the scale
// of the layouts designed for 1024 x 768 follows it, and a later session at
// 1024 x 768 is back at 1.0.
TEST_F(SetupEntryTest, TheScreenScaleFollowsTheModeTheSessionChose) {
  struct Case {
    std::vector<host::GraphicsMode> Modes;
    UINT32 Width, Height;
    float X, Y;
  };
  const Case Cases[] = {
      {{{800, 600}, {1024, 600}, {1024, 768}}, 1024, 600, 1.0f, 0.78125f},
      {{{1024, 768}}, 1024, 768, 1.0f, 1.0f},
      {{{1920, 1080}, {800, 600}}, 1920, 1080, 1.875f, 1.40625f},
  };
  for (const Case &C : Cases) {
    Display().SetModes(C.Modes);
    float X = 0, Y = 0;
    UINT32 Width = 0, Height = 0;
    ASSERT_EQ(RunSessionOnce([&] {
                X = ScreenScaleX;
                Y = ScreenScaleY;
                Width = ScreenWidth;
                Height = ScreenHeight;
              }),
              EFI_SUCCESS);
    EXPECT_EQ(Width, C.Width);
    EXPECT_EQ(Height, C.Height);
    EXPECT_EQ(X, C.X) << C.Width << "x" << C.Height;
    EXPECT_EQ(Y, C.Y) << C.Width << "x" << C.Height;
  }
}

// A Graphics Output whose mode list breaks off: the query stops there.
struct FakeModes {
  std::vector<std::pair<UINT32, UINT32>> Modes;  // {0, 0}: the query fails
  int SetTo = -1;
};
FakeModes gFake;
EFI_GRAPHICS_OUTPUT_MODE_INFORMATION gFakeInfo;
EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE gFakeMode;

EFI_STATUS EFIAPI FakeQueryMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *, UINT32 Mode, UINTN *Size,
                                EFI_GRAPHICS_OUTPUT_MODE_INFORMATION **Info) {
  if (Mode >= gFake.Modes.size() || gFake.Modes[Mode].first == 0) {
    return EFI_DEVICE_ERROR;
  }
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *Copy = nullptr;
  gBS->AllocatePool(EfiBootServicesData, sizeof(*Copy), (VOID **)&Copy);
  *Copy = {};
  Copy->HorizontalResolution = gFake.Modes[Mode].first;
  Copy->VerticalResolution = gFake.Modes[Mode].second;
  *Size = sizeof(*Copy);
  *Info = Copy;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI FakeSetMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *, UINT32 Mode) {
  gFake.SetTo = (int)Mode;
  return EFI_SUCCESS;
}

TEST_F(SetupEntryTest, TheModeSearchStopsAtTheFirstQueryThatFails) {
  struct Case {
    std::vector<std::pair<UINT32, UINT32>> Modes;
    int Chosen;
  };
  const Case Cases[] = {
      {{{1280, 1024}, {1024, 600}, {1024, 768}}, 1},
      {{{800, 600}, {0, 0}, {1024, 768}}, -1},
      {{{800, 600}, {1920, 1080}}, -1},
  };
  for (const Case &C : Cases) {
    gFake = {C.Modes, -1};
    gFakeMode = {};
    gFakeMode.MaxMode = (UINT32)C.Modes.size();
    gFakeMode.Mode = 0xFFFF;
    gFakeMode.Info = &gFakeInfo;
    EFI_GRAPHICS_OUTPUT_PROTOCOL Gop = {};
    Gop.QueryMode = FakeQueryMode;
    Gop.SetMode = FakeSetMode;
    Gop.Mode = &gFakeMode;
    SetGraphicsMode1024(&Gop);
    EXPECT_EQ(gFake.SetTo, C.Chosen);
  }
}

// The version line, own string 11, is a format of four numbers: the build
// year "2023" is given as its digits read as hexadecimal nibbles.
TEST_F(SetupEntryTest, TheVersionLineIsFormattedInEveryLanguage) {
  ASSERT_EQ(HiiSetStringAllLanguages(EngineHiiHandle, STR_SIGN_ON_VERSION, u"Version %d.%d.%d (%04x)"), EFI_SUCCESS);
  Fw().variables().Put(u"PlatformLangCodes", gEfiGlobalVariableGuid, 6, {'e', 'n', '-', 'U', 'S', ';', 'f', 'r', '-', 'F', 'R', 0});
  ASSERT_EQ(BuildLanguageTable(), EFI_SUCCESS);
  ASSERT_EQ(RunSessionOnce([] {}), EFI_SUCCESS);
  for (const CHAR16 *Language : {u"en-US", u"fr-FR"}) {
    CHAR16 *Line = GetHiiString(EngineHiiHandle, STR_SIGN_ON_VERSION, Language);
    ASSERT_NE(Line, nullptr);
    EXPECT_EQ(std::u16string((const char16_t *)Line), u"Version 2.23.4678 (2023)");
    gBS->FreePool(Line);
  }
  FreeLanguageTable();
}

TEST_F(SetupEntryTest, TheBoardsRequestVariablesAreTakenWithTheirAttributes) {
  Fw().variables().Put(u"WizardRaidFlag", gBoardFlagsVariableGuid, 3, {1});
  Fw().variables().Put(u"SecureErase", gSecureEraseGuid, 7, {2});
  ASSERT_EQ(RunSessionOnce([] {}), EFI_SUCCESS);
  std::vector<uint8_t> Value;
  UINT32 Attributes = 0;
  ASSERT_TRUE(Fw().variables().Read(u"WizardRaidFlag", gBoardFlagsVariableGuid, &Value, &Attributes));
  EXPECT_EQ(Value, std::vector<uint8_t>{0});
  EXPECT_EQ(Attributes, 3u) << "written back with the attributes it had";
  ASSERT_TRUE(Fw().variables().Read(u"SecureErase", gSecureEraseGuid, &Value, &Attributes));
  EXPECT_EQ(Value, std::vector<uint8_t>{0});
}

// A standard platform has no pointer device of the board's: the keyboard
// drives the session, which the user leaves by keys.
TEST_F(SetupEntryTest, WithoutThePointerDeviceTheKeyboardLeavesTheSession) {
  Pointer().Uninstall();
  LeaveByKeys(kSecond);
  PostState = POST_STATE_SETUP;
  EXPECT_EQ(EnterGraphicalSetup(), EFI_SUCCESS);
  EXPECT_EQ(SetupSessionActive, 0);
}

TEST_F(SetupEntryTest, WithoutGraphicsOutputNoSessionStarts) {
  Display().Uninstall();
  EXPECT_EQ(EnterGraphicalSetup(), EFI_NOT_FOUND);
  EXPECT_EQ(SetupSessionActive, 0);
}

// A session that requires a reset ends the boot: the reset-control port
// when it offers a full reset (bit 3), else the runtime's warm reset.
TEST_F(SetupEntryTest, ASessionThatRequiresAResetResetsTheSystem) {
  struct Case {
    UINT8 Port;
    EFI_RESET_TYPE Type;
  };
  for (const Case &C : {Case{0x00, EfiResetWarm}, Case{0x08, EfiResetCold}}) {
    IoWrite8(0xCF9, C.Port);
    host::ScenarioResult Result = Fw().RunScenario([&] { RunSessionOnce([] { ResetRequiredFlag = 1; }); });
    EXPECT_TRUE(Result.Reset);
    EXPECT_EQ(Result.ResetType, C.Type) << "port value " << (int)C.Port;
    ResetRequiredFlag = 0;
    SetupSessionActive = 0;
  }
}

}  // namespace
}  // namespace frontend_tests
