// The scripted keyboard behind ConIn, and console control.
#include "host/bs/Clock.h"
#include "host/console/TextConsole.h"
#include "protocol/ConsoleControl.h"
#include "protocol/KeyCodeInput.h"
#include "support/PlatformTest.h"

namespace {

using testing_support::PlatformTest;

constexpr uint64_t kMs = 10000;

class KeyInputTest : public PlatformTest {
 protected:
  host::KeyInput &Keys() { return Fw().console().Input(); }
  KEY_CODE_INPUT_PROTOCOL *KeyCode() {
    KEY_CODE_INPUT_PROTOCOL *Protocol = nullptr;
    EXPECT_EQ(Bs()->HandleProtocol(St()->ConsoleInHandle, &gKeyCodeInputProtocolGuid, (void **)&Protocol),
              EFI_SUCCESS);
    return Protocol;
  }
};

TEST_F(KeyInputTest, ConInAndTheKeyCodeInputShareTheConsoleInputHandle) {
  ASSERT_NE(St()->ConIn, nullptr);
  EXPECT_EQ(St()->ConsoleInHandle, Keys().Handle());
  void *Ex = nullptr;
  EXPECT_EQ(Bs()->HandleProtocol(St()->ConsoleInHandle, &gEfiSimpleTextInputExProtocolGuid, &Ex), EFI_SUCCESS);
  EXPECT_EQ(KeyCode(), Keys().KeyCode());
}

TEST_F(KeyInputTest, AWaitOnTheKeyEventMovesTheClockToTheNextScriptedKey) {
  Keys().Press(host::KeyStroke::Char(u'a'), 300 * kMs);
  EFI_INPUT_KEY Key{};
  EXPECT_EQ(St()->ConIn->ReadKeyStroke(St()->ConIn, &Key), EFI_NOT_READY) << "not pressed yet";
  uint64_t Start = Fw().clock().Now();
  UINTN Index = 9;
  ASSERT_EQ(Bs()->WaitForEvent(1, &St()->ConIn->WaitForKey, &Index), EFI_SUCCESS);
  EXPECT_EQ(Index, 0u);
  EXPECT_GE(Fw().clock().Now() - Start, 299 * kMs);
  EXPECT_LE(Fw().clock().Now() - Start, 301 * kMs);
  ASSERT_EQ(St()->ConIn->ReadKeyStroke(St()->ConIn, &Key), EFI_SUCCESS);
  EXPECT_EQ(Key.UnicodeChar, u'a');
  EXPECT_EQ(Keys().Pending(), 0u);
}

TEST_F(KeyInputTest, KeysCarryShiftToggleAndPositionOnTheKeyCodeProtocolOnly) {
  host::KeyStroke Shifted{SCAN_F2, 0, EFI_LEFT_SHIFT_PRESSED, EFI_CAPS_LOCK_ACTIVE, 0x45};
  Keys().Press(Shifted);
  KEY_CODE_RECORD Record{};
  ASSERT_EQ(KeyCode()->ReadKey(KeyCode(), &Record), EFI_SUCCESS);
  EXPECT_EQ(Record.Key.Key.ScanCode, SCAN_F2);
  EXPECT_EQ(Record.Key.KeyState.KeyShiftState, EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED);
  EXPECT_EQ(Record.Key.KeyState.KeyToggleState, EFI_TOGGLE_STATE_VALID | EFI_CAPS_LOCK_ACTIVE);
  EXPECT_EQ(Record.EfiKey, 0x45u);

  // A bare shift key: the key-code protocol reports it, ConIn drops it.
  Keys().Press(host::KeyStroke::Bare(EFI_LEFT_SHIFT_PRESSED, 0));
  Keys().Press(host::KeyStroke::Char(u'x'));
  EFI_INPUT_KEY Key{};
  ASSERT_EQ(St()->ConIn->ReadKeyStroke(St()->ConIn, &Key), EFI_SUCCESS);
  EXPECT_EQ(Key.UnicodeChar, u'x');
  Keys().Press(host::KeyStroke::Bare(EFI_LEFT_SHIFT_PRESSED, 0));
  ASSERT_EQ(KeyCode()->ReadKey(KeyCode(), &Record), EFI_SUCCESS);
  EXPECT_EQ(Record.Key.KeyState.KeyToggleState & EFI_KEY_STATE_EXPOSED, EFI_KEY_STATE_EXPOSED);
  EXPECT_EQ(KeyCode()->ReadKey(KeyCode(), &Record), EFI_NOT_READY);
}

TEST_F(KeyInputTest, TypedKeysComeInScriptOrderAndResetDropsOnlyThoseAlreadyPressed) {
  Keys().Type(u"ab", 0, 0);
  Keys().Press(host::KeyStroke::Enter(), 50 * kMs);
  EXPECT_EQ(Keys().Waiting(), 2u);
  EFI_INPUT_KEY Key{};
  ASSERT_EQ(St()->ConIn->ReadKeyStroke(St()->ConIn, &Key), EFI_SUCCESS);
  EXPECT_EQ(Key.UnicodeChar, u'a');
  EXPECT_EQ(St()->ConIn->Reset(St()->ConIn, FALSE), EFI_SUCCESS);
  EXPECT_EQ(Keys().Pending(), 1u) << "the Enter still to come survives";
}

TEST_F(KeyInputTest, ConsoleControlSwitchesToGraphicsOnlyWithAGraphicsOutput) {
  EFI_CONSOLE_CONTROL_PROTOCOL *Control = nullptr;
  ASSERT_EQ(Bs()->LocateProtocol(&gEfiConsoleControlProtocolGuid, nullptr, (void **)&Control), EFI_SUCCESS);
  EXPECT_EQ(Control->SetMode(Control, EfiConsoleControlScreenGraphics), EFI_UNSUPPORTED);
  Fw().console().Control().SetGraphicsPresent(true);
  EXPECT_EQ(Control->SetMode(Control, EfiConsoleControlScreenGraphics), EFI_SUCCESS);
  EFI_CONSOLE_CONTROL_SCREEN_MODE Mode = EfiConsoleControlScreenText;
  BOOLEAN Gop = FALSE, Locked = TRUE;
  ASSERT_EQ(Control->GetMode(Control, &Mode, &Gop, &Locked), EFI_SUCCESS);
  EXPECT_EQ(Mode, EfiConsoleControlScreenGraphics);
  EXPECT_TRUE(Gop);
  EXPECT_FALSE(Locked);
}

}  // namespace
