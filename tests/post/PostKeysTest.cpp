// The POST keys: the shift-state match, the key and pointer actions, the
// poll's decisions, the Key#### hot keys, the protocol for other drivers and
// the key timer.
#include <cstring>
#include <cwchar>
#include <functional>

#include "engine/boot/BootOptions.h"
#include "engine/core/EngineState.h"
#include "engine/post/PostDialogs.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "host/bs/Events.h"
#include "host/rt/Variables.h"
#include "post/PostFixture.h"
#include "protocol/SimpleTextIn.h"

namespace post_tests {
namespace {

using host::KeyStroke;

// The state KeyRecord gives when a test names no shift state: the valid bit set and no modifier
// held.
constexpr UINT32 kValid = EFI_SHIFT_STATE_VALID;

// The match works pair by pair. Where both sides of Shift, Ctrl, Alt or Logo are wanted, either
// side meets the pair, and what remains must be equal. For example, right Ctrl plus left Shift
// against both Ctrl bits meets the Ctrl pair but leaves a Shift that was not asked for, so it
// fails.
TEST(MatchKeyShiftStateTest, PairsAreMetByEitherKeyAndTheRestMustBeEqual) {
  struct Case {
    // Actual is the state a key came with and Wanted the state a table row or hot key asks for.
    // The two are not interchangeable: a pair in Wanted means either side, while both sides in
    // Actual mean that both are held.
    UINT32 Actual, Wanted;
    BOOLEAN Match;
  } Cases[] = {
      {kValid, 0, TRUE},                                         // the valid bit is not looked at
      {0, kValid, TRUE},
      {EFI_LEFT_SHIFT_PRESSED, 0, FALSE},                        // a modifier where none is wanted
      {EFI_LEFT_SHIFT_PRESSED, EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED, TRUE},
      {EFI_RIGHT_SHIFT_PRESSED, EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED, TRUE},
      {EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED, EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED, TRUE},
      {0, EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED, FALSE},
      {EFI_RIGHT_SHIFT_PRESSED, EFI_LEFT_SHIFT_PRESSED, FALSE},  // one side wanted: exact
      {EFI_RIGHT_CONTROL_PRESSED | EFI_LEFT_ALT_PRESSED,
       EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED | EFI_LEFT_ALT_PRESSED | EFI_RIGHT_ALT_PRESSED, TRUE},
      {EFI_RIGHT_CONTROL_PRESSED | EFI_LEFT_SHIFT_PRESSED, EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED,
       FALSE},                                                   // a Shift left over
      {EFI_LEFT_LOGO_PRESSED, EFI_LEFT_LOGO_PRESSED | EFI_RIGHT_LOGO_PRESSED, TRUE},
      {EFI_RIGHT_LOGO_PRESSED | EFI_MENU_KEY_PRESSED, EFI_LEFT_LOGO_PRESSED | EFI_RIGHT_LOGO_PRESSED, FALSE},
      {EFI_MENU_KEY_PRESSED, EFI_LEFT_LOGO_PRESSED | EFI_RIGHT_LOGO_PRESSED | EFI_MENU_KEY_PRESSED, FALSE},
      {EFI_MENU_KEY_PRESSED | EFI_LEFT_LOGO_PRESSED,
       EFI_LEFT_LOGO_PRESSED | EFI_RIGHT_LOGO_PRESSED | EFI_MENU_KEY_PRESSED, TRUE},
      {EFI_SYS_REQ_PRESSED, EFI_SYS_REQ_PRESSED, TRUE},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(MatchKeyShiftState(C.Actual, C.Wanted), C.Match) << std::hex << C.Actual << " against " << C.Wanted;
  }
}

// Starts from a zeroed record, so the fields a test does not name, such as the toggle state, are
// zero in every case.
HOOK_KEY_RECORD KeyRecord(UINT16 Scan, CHAR16 Char, UINT32 Shift = kValid) {
  HOOK_KEY_RECORD Record{};
  Record.Key.Key.ScanCode = Scan;
  Record.Key.Key.UnicodeChar = Char;
  Record.Key.KeyState.KeyShiftState = Shift;
  return Record;
}

// The exact rows come before the letter and digit classes: 'k' gives NavKeyK although it is a
// letter, while 'K' has no row of its own and falls through to NavLetter. A row needs its shift
// state to match as well, so Tab has one row without modifiers and one for either Shift, and
// Ctrl+Tab meets neither.
TEST(PostKeyToActionTest, TheEighteenRowsThenLettersAndDigits) {
  struct Case {
    UINT16 Scan;
    CHAR16 Char;
    UINT32 Shift;
    UINT32 Action;
  } Cases[] = {
      {SCAN_NULL, CHAR_CARRIAGE_RETURN, kValid, NavSelect},
      {SCAN_NULL, CHAR_TAB, kValid, NavNext},
      {SCAN_NULL, CHAR_TAB, kValid | EFI_LEFT_SHIFT_PRESSED, NavPrevious},
      {SCAN_NULL, CHAR_TAB, kValid | EFI_RIGHT_SHIFT_PRESSED, NavPrevious},
      {SCAN_NULL, CHAR_TAB, kValid | EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED, NavPrevious},
      {SCAN_NULL, CHAR_TAB, kValid | EFI_LEFT_CONTROL_PRESSED, NavNone},  // neither row
      {SCAN_NULL, CHAR_BACKSPACE, kValid, NavBackspace},
      {SCAN_NULL, u'-', kValid, NavMinus},
      {SCAN_NULL, u' ', kValid, NavSpace},
      {SCAN_NULL, u'+', kValid, NavPlus},
      {SCAN_LEFT, CHAR_NULL, kValid, NavLeft},
      {SCAN_RIGHT, CHAR_NULL, kValid, NavRight},
      {SCAN_UP, CHAR_NULL, kValid, NavUp},
      {SCAN_DOWN, CHAR_NULL, kValid, NavDown},
      {SCAN_ESC, CHAR_NULL, kValid, NavExit},
      {SCAN_PAGE_UP, CHAR_NULL, kValid, NavPageUp},
      {SCAN_PAGE_DOWN, CHAR_NULL, kValid, NavPageDown},
      {SCAN_NULL, u'k', kValid, NavKeyK},
      {SCAN_NULL, u'm', kValid, NavKeyM},
      {SCAN_HOME, CHAR_NULL, kValid, NavHome},
      {SCAN_END, CHAR_NULL, kValid, NavEnd},
      {SCAN_UP, CHAR_NULL, kValid | EFI_LEFT_ALT_PRESSED, NavNone},  // a modifier misses the row
      {SCAN_NULL, u'K', kValid, NavLetter},
      {SCAN_NULL, u'a', kValid, NavLetter},
      {SCAN_NULL, u'z', kValid, NavLetter},
      {SCAN_NULL, u'0', kValid, NavDigit},
      {SCAN_NULL, u'9', kValid, NavDigit},
      {SCAN_NULL, u'*', kValid, NavNone},
      {SCAN_F2, CHAR_NULL, kValid, NavNone},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(PostKeyToAction(KeyRecord(C.Scan, C.Char, C.Shift)), C.Action)
        << "scan " << C.Scan << " char " << (int)C.Char << " shift " << std::hex << C.Shift;
  }
}

// Five event kinds have an action. The others tried here, 0, 3 and 10, lie before, between and
// after them and give 0, so a new kind has to be added to the mapping before it does anything.
TEST(PointerEventToActionTest, EventKindsGiveTheirActions) {
  struct Case {
    UINT32 Kind, Action;
  } Cases[] = {{1, 13}, {2, 20}, {4, 9}, {6, 21}, {9, 22}, {0, 0}, {3, 0}, {10, 0}};
  for (const Case &C : Cases) {
    // The kind is the third 32-bit word of the event. The first two stay zero because the result
    // must not depend on them.
    UINT32 Event[3] = {0, 0, C.Kind};
    EXPECT_EQ(PointerEventToAction(Event), C.Action) << C.Kind;
  }
  // A null event is accepted and counts as no action.
  EXPECT_EQ(PointerEventToAction(nullptr), 0u);
}

// The fixture for the poll. The poll leaves its result in three engine globals and reads no key
// while a choice stands in them, so each test starts from a cleared outcome, and a test that polls
// for several choices calls Reset in between.
class PostKeysTest : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    Reset();
  }
  // The poll's outcome back to "no choice".
  void Reset() {
    EnterSetupRequest = 0;
    BootFlowValue = 0;
    // No hot key is marked by all ones and not by zero, since zero would be the valid number of
    // Boot0000.
    KeyOptionBootNumber = ~0ULL;
  }
  // The key comes in by value, so the caller's stroke keeps its own shift state and the changed
  // copy is returned.
  static KeyStroke With(KeyStroke Key, UINT32 Shift) {
    Key.ShiftState = Shift;
    return Key;
  }
  // A Boot#### variable and a Key#### for it: KeyData, the CRC, the number
  // and the keys from offset 12.
  void PutBootOption(UINT16 Number) {
    // The bytes are the same whatever the number, so Boot0003 and Boot0004 get the same CRC. A key
    // option for one of them is told from the other by the boot number it stores.
    std::vector<uint8_t> Option = {1, 0, 0, 0, 4, 0, 'T', 0, 0, 0, 0x7F, 0xFF, 4, 0};
    wchar_t Name[16];
    swprintf(Name, 16, L"Boot%04X", Number);
    Fw().variables().Put(Ascii16(Name), gEfiGlobalVariableGuid, kNvBsRt, Option);
  }
  // Computes the CRC over the variable as it is stored, which is the value a fresh key option has
  // to carry. A missing variable gives 0, and PutKeyOption then writes that 0 into the option.
  UINT32 BootCrc(UINT16 Number) {
    wchar_t Name[16];
    swprintf(Name, 16, L"Boot%04X", Number);
    std::vector<uint8_t> Data;
    if (!Fw().variables().Read(Ascii16(Name), gEfiGlobalVariableGuid, &Data)) {
      return 0;
    }
    UINT32 Crc = 0;
    Bs()->CalculateCrc32(Data.data(), Data.size(), &Crc);
    return Crc;
  }
  // Builds the packed variable by hand: the key data at offset 0, the CRC at 4, the boot number at
  // 8 and four bytes for each key from 10. A Crc of 0 asks for the real one, so the boot option
  // has to be put first; any other value is stored as given, which is how a stale option is made.
  void PutKeyOption(UINT16 KeyNumber, UINT16 Boot, UINT32 Modifiers, const std::vector<std::pair<UINT16, CHAR16>> &Keys,
                    UINT32 Crc = 0) {
    std::vector<uint8_t> Data(10 + 4 * Keys.size(), 0);  // the keys from offset 10
    // The number of keys sits in the top two bits, so at most three keys fit and Modifiers must
    // stay below bit 30. Ctrl with one key gives 0x00000200 | 1 << 30 = 0x40000200.
    UINT32 KeyData = Modifiers | (UINT32)Keys.size() << 30;
    Crc = Crc == 0 ? BootCrc(Boot) : Crc;
    std::memcpy(&Data[0], &KeyData, 4);
    std::memcpy(&Data[4], &Crc, 4);
    std::memcpy(&Data[8], &Boot, 2);
    // Each key is its scan code followed by its character, two bytes each. The second of two keys
    // starts at offset 14, and the variable is then 18 bytes long.
    for (size_t Index = 0; Index < Keys.size(); Index++) {
      std::memcpy(&Data[10 + 4 * Index], &Keys[Index].first, 2);
      std::memcpy(&Data[12 + 4 * Index], &Keys[Index].second, 2);
    }
    wchar_t Name[16];
    swprintf(Name, 16, L"Key%04X", KeyNumber);
    Fw().variables().Put(Ascii16(Name), gEfiGlobalVariableGuid, kNvBsRt, Data);
  }
  // swprintf writes wchar_t, whose size differs between platforms, while the variable store takes
  // UTF-16 names. Casting unit by unit is enough because the names built here are plain ASCII.
  static std::u16string Ascii16(const wchar_t *Text) {
    std::u16string Out;
    while (*Text != 0) Out.push_back((char16_t)*Text++);
    return Out;
  }
  // Rows of the text screen's buffer holding Text (messages reach the
  // console once the message area is placed).
  int MessageCount(const std::string &Text) {
    // Counts rows and not occurrences: a row holding the text twice adds one, and a text broken
    // across two rows is not found.
    int Count = 0;
    for (UINTN Row = 0; Row < TextScreenRows; Row++) {
      std::string Line;
      for (UINTN Column = 0; Column < TextScreenColumns; Column++) {
        // The buffer is one flat array, row after row, and its stride is the current column count.
        // With 100 columns, column 5 of row 2 is cell 205.
        CHAR16 C = ActiveScreen->Characters[Row * TextScreenColumns + Column];
        // A cell that is not printable ASCII becomes '?', so each cell still takes one place in
        // Line and a text is not joined across a gap.
        Line.push_back(C >= 0x20 && C < 0x7F ? (char)C : '?');
      }
      Count += Line.find(Text) != std::string::npos ? 1 : 0;
    }
    return Count;
  }
  // The attributes UEFI defines for Boot#### and Key#### variables: kept over a reset and visible
  // both at boot time and at run time.
  static constexpr UINT32 kNvBsRt =
      EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
};

// A modifier takes the meaning away from each setup key tried with one, and from F8. F8 asks for
// boot flow 6 and leaves the setup request alone, and the keys without a meaning leave both values
// at zero.
TEST_F(PostKeysTest, SetupKeysWithoutModifiersRequestSetup) {
  struct Case {
    const char *Name;
    KeyStroke Key;
    UINT8 Setup;
    UINT32 BootFlow;
  } Cases[] = {
      {"Delete", KeyStroke::Scan(SCAN_DELETE), 1, 0},
      {"F2", KeyStroke::Scan(SCAN_F2), 1, 0},
      {"'.'", KeyStroke::Char(u'.'), 1, 0},
      {"Shift+F2", With(KeyStroke::Scan(SCAN_F2), EFI_LEFT_SHIFT_PRESSED), 0, 0},
      {"Ctrl+Delete", With(KeyStroke::Scan(SCAN_DELETE), EFI_RIGHT_CONTROL_PRESSED), 0, 0},
      {"Alt+'.'", With(KeyStroke::Char(u'.'), EFI_LEFT_ALT_PRESSED), 0, 0},
      {"F8", KeyStroke::Scan(SCAN_F8), 0, 6},
      {"Shift+F8", With(KeyStroke::Scan(SCAN_F8), EFI_RIGHT_SHIFT_PRESSED), 0, 0},
      {"F1", KeyStroke::Scan(SCAN_F1), 0, 0},
      {"Enter", KeyStroke::Enter(), 0, 0},
      {"Tab off the logo screen", KeyStroke::Char(CHAR_TAB), 0, 0},
  };
  for (const Case &C : Cases) {
    // Without this the first Delete would leave a setup request standing, and the polls of the
    // later cases would read nothing.
    Reset();
    Keyboard().Press(C.Key);
    PollPostKeys(nullptr, 0);
    EXPECT_EQ(EnterSetupRequest, C.Setup) << C.Name;
    EXPECT_EQ(BootFlowValue, C.BootFlow) << C.Name;
    // The queue is empty after the keys without a meaning too: the poll uses up a key whether or
    // not it acts on it.
    EXPECT_EQ(Keyboard().Pending(), 0u) << C.Name;
  }
}

// Reset clears only the outcome, so the second F8 is a new choice and sets the boot flow again.
// The message already shown is remembered elsewhere, which is why its row count stays at 1.
TEST_F(PostKeysTest, F8ShowsItsMessageOnce) {
  Keyboard().Press(KeyStroke::Scan(SCAN_F8));
  PollPostKeys(nullptr, 0);
  EXPECT_EQ(BootFlowValue, 6u);
  EXPECT_EQ(MessageCount("Entering Boot Menu..."), 1);
  Reset();
  Keyboard().Press(KeyStroke::Scan(SCAN_F8));
  PollPostKeys(nullptr, 0);
  EXPECT_EQ(BootFlowValue, 6u);
  EXPECT_EQ(MessageCount("Entering Boot Menu..."), 1) << "not a second time";
}

// One poll decides on one key. It takes the first, drops what was typed behind it, and so an F2
// hidden behind an 'x' does not open setup later.
TEST_F(PostKeysTest, OnlyTheFirstKeyCountsAndKeysTypedAheadAreDropped) {
  Keyboard().Press(KeyStroke::Char(u'x'));
  Keyboard().Press(KeyStroke::Scan(SCAN_F2));
  Keyboard().Press(KeyStroke::Scan(SCAN_DELETE));
  PollPostKeys(nullptr, 0);
  EXPECT_EQ(EnterSetupRequest, 0) << "'x' came first";
  EXPECT_EQ(Keyboard().Pending(), 0u) << "the rest was dropped";

  // A bare shift key counts as no key: the poll ends and the F2 behind it
  // is there for the next poll.
  Keyboard().Press(KeyStroke::Bare(EFI_LEFT_SHIFT_PRESSED, 0));
  Keyboard().Press(KeyStroke::Scan(SCAN_F2));
  PollPostKeys(nullptr, 0);
  EXPECT_EQ(EnterSetupRequest, 0);
  // The bare Shift was taken but the queue behind it was not dropped, unlike after a real key, so
  // holding a modifier down does not cost the user the next key.
  EXPECT_EQ(Keyboard().Pending(), 1u);
  PollPostKeys(nullptr, 0);
  EXPECT_EQ(EnterSetupRequest, 1);
}

// The F8 pressed here stays queued through the whole test. The cases differ in what keeps the poll
// from reaching it: a setup request, a boot flow, a read error and an input that is gone.
TEST_F(PostKeysTest, NothingIsReadOnceAChoiceIsMadeOrWithoutTheKeyInput) {
  EnterSetupRequest = 1;
  Keyboard().Press(KeyStroke::Scan(SCAN_F8));
  // The read counter is compared, not the outcome alone, because a poll that read the key and then
  // ignored it would leave the same outcome.
  int Reads = Keyboard().Reads();
  PollPostKeys(nullptr, 0);
  EXPECT_EQ(Keyboard().Reads(), Reads);
  Reset();
  // The value 4 is not one that a key sets in these tests. It shows that a boot flow chosen
  // elsewhere stops the poll as well.
  BootFlowValue = 4;
  PollPostKeys(nullptr, 0);
  EXPECT_EQ(Keyboard().Reads(), Reads);
  Reset();

  // With the outcome cleared the poll does try to read now, and the injected error makes that read
  // fail. The F8 has to survive it, so it is still pending afterwards.
  Fw().faults().Fail("KeyCodeReadKey", EFI_DEVICE_ERROR);
  PollPostKeys(nullptr, 0);
  EXPECT_EQ(BootFlowValue, 0u) << "a read error ends the poll";
  EXPECT_EQ(Keyboard().Pending(), 1u);

  // With the input uninstalled the poll has to return without a key and without a choice.
  Keyboard().Uninstall();
  PollPostKeys(nullptr, 0);
  EXPECT_EQ(BootFlowValue, 0u);
}

// Loading checks each Key#### against its boot option and turns it into one record; polling then
// takes the first record that matches. Seven options are put and four survive: the stale CRC, the
// missing boot option and the short variable are each skipped without making the load fail.
TEST_F(PostKeysTest, HotKeysLoadWithTheirModifiersAndTheFirstMatchWins) {
  PutBootOption(3);
  PutBootOption(4);
  PutKeyOption(1, 3, 0x00000200, {{SCAN_NULL, u'b'}});                   // Ctrl+b
  PutKeyOption(2, 4, 0x00000200, {{SCAN_NULL, u'b'}});                   // the same key again
  PutKeyOption(3, 4, 0x00000100 | 0x00000400, {{SCAN_F11, CHAR_NULL}});  // Shift+Alt+F11
  PutKeyOption(4, 3, 0x00000800, {{0x0B, CHAR_NULL}, {SCAN_NULL, u'a'}});  // two keys, or-ed
  // The CRC given is not zero, so PutKeyOption stores it as it is and it does not agree with
  // Boot0003.
  PutKeyOption(5, 3, 0, {{SCAN_F12, CHAR_NULL}}, 0x12345678);            // stale CRC
  PutKeyOption(6, 9, 0, {{SCAN_F10, CHAR_NULL}});                        // no Boot0009
  // The top two bits of the key data announce one key, which takes 14 bytes in all, but the
  // variable ends after 4. The loader has to check the length before it reads the CRC, the boot
  // number or the key.
  std::vector<uint8_t> Short = {0, 0, 0, 0x40};                          // shorter than its key
  Fw().variables().Put(u"Key0007", gEfiGlobalVariableGuid, kNvBsRt, Short);
  ASSERT_EQ(LoadKeyOptions(), EFI_SUCCESS);
  ASSERT_EQ(gKeyOptions.Count, 4u);
  // The records as the loader leaves them. One modifier bit of the option becomes both sides of
  // its pair plus the valid bit, so that the match accepts either side. The keys of one option are
  // or-ed together: scan code 0x0B with no character and no scan code with 'a' give one record of
  // 0x0B and 'a'.
  struct Expected {
    UINT16 Scan;
    CHAR16 Char;
    UINT32 Shift;
    UINT16 Boot;
  } Rows[] = {
      {SCAN_NULL, u'b', kValid | EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED, 3},
      {SCAN_NULL, u'b', kValid | EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED, 4},
      {SCAN_F11, CHAR_NULL,
       kValid | EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED | EFI_LEFT_ALT_PRESSED | EFI_RIGHT_ALT_PRESSED, 4},
      {0x0B, u'a', kValid | EFI_LEFT_LOGO_PRESSED | EFI_RIGHT_LOGO_PRESSED, 3},
  };
  for (size_t Index = 0; Index < 4; Index++) {
    EXPECT_EQ(gKeyOptions.Records[Index].ScanCode, Rows[Index].Scan) << Index;
    EXPECT_EQ(gKeyOptions.Records[Index].UnicodeChar, Rows[Index].Char) << Index;
    EXPECT_EQ(gKeyOptions.Records[Index].ShiftState, Rows[Index].Shift) << Index;
    EXPECT_EQ(gKeyOptions.Records[Index].BootOption, Rows[Index].Boot) << Index;
  }
  // Once the options are loaded, this variable tells operating systems and boot managers what the
  // firmware supports; bit 0 stands for the hot keys.
  std::vector<uint8_t> Support;
  ASSERT_TRUE(Fw().variables().Read(u"BootOptionSupport", gEfiGlobalVariableGuid, &Support));
  EXPECT_EQ(Support[0] & 1, 1) << "hot keys supported";

  // A hot key gives boot flow 10 and the number of its boot option. A key without a match must
  // leave both at their cleared values, so Boot is checked in those cases too.
  struct Case {
    const char *Name;
    KeyStroke Key;
    UINT32 BootFlow;
    UINT64 Boot;
  } Cases[] = {
      {"right Ctrl+b: the first of the two records", With(KeyStroke::Char(u'b'), EFI_RIGHT_CONTROL_PRESSED), 10, 3},
      {"b alone", KeyStroke::Char(u'b'), 0, ~0ULL},
      {"left Shift + right Alt + F11", With(KeyStroke::Scan(SCAN_F11), EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_ALT_PRESSED),
       10, 4},
      {"Shift+F11 without Alt", With(KeyStroke::Scan(SCAN_F11), EFI_LEFT_SHIFT_PRESSED), 0, ~0ULL},
      {"F12 of a stale option", KeyStroke::Scan(SCAN_F12), 0, ~0ULL},
  };
  for (const Case &C : Cases) {
    // Clears the hot key number as well, or the 3 of the first case would still be there when the
    // second expects none.
    Reset();
    Keyboard().Press(C.Key);
    PollPostKeys(nullptr, 0);
    EXPECT_EQ(BootFlowValue, C.BootFlow) << C.Name;
    EXPECT_EQ(KeyOptionBootNumber, C.Boot) << C.Name;
  }
}

// Tab is not a choice. It changes the screen and leaves the setup request and the boot flow at
// zero, so later polls go on reading keys.
TEST_F(PostKeysTest, TabLeavesTheQuietBootLogoForTheTextScreen) {
  QuietBootActive = 1;
  PostState = POST_STATE_LOGO_SCREEN;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL White = {255, 255, 255, 0};
  // A white square takes the place of the logo, so any pixel still lit afterwards shows that the
  // screen was not cleared.
  GraphicsOutput->Blt(GraphicsOutput, &White, EfiBltVideoFill, 0, 0, 0, 0, 64, 64, 0);
  // Ctrl is held on purpose: unlike the setup keys, Tab works here with a modifier down.
  Keyboard().Press(With(KeyStroke::Char(CHAR_TAB), EFI_LEFT_CONTROL_PRESSED));
  PollPostKeys(nullptr, 0);
  EXPECT_EQ(QuietBootActive, 0);
  EXPECT_EQ(Display().LitPixels(0, 0, 64, 64), 0u) << "the logo is gone";
  EXPECT_EQ(PostState, (UINT64)POST_STATE_TEXT_SCREEN);
  EXPECT_EQ(EnterSetupRequest, 0);
  EXPECT_EQ(BootFlowValue, 0u);
}

// The query runs a poll itself, so no timer is needed for the key to be seen. It answers not ready
// while there is no choice and success once there is one.
TEST_F(PostKeysTest, TheHotKeyProtocolPollsAndReportsTheChoice) {
  // Both outputs start at a value the query would not return, which shows that it writes them even
  // when it answers not ready.
  UINT8 Setup = 0xFF;
  UINT32 BootFlow = 0xFF;
  EXPECT_EQ(QueryPostHotKeys(&Setup, &BootFlow), EFI_NOT_READY);
  EXPECT_EQ(Setup, 0);
  EXPECT_EQ(BootFlow, 0u);
  Keyboard().Press(KeyStroke::Scan(SCAN_F8));
  EXPECT_EQ(QueryPostHotKeys(&Setup, &BootFlow), EFI_SUCCESS);
  EXPECT_EQ(BootFlow, 6u);
  // The F8 choice still stands at this point and would keep the next query from reading the Delete
  // key.
  Reset();
  Keyboard().Press(KeyStroke::Scan(SCAN_DELETE));
  EXPECT_EQ(QueryPostHotKeys(&Setup, &BootFlow), EFI_SUCCESS);
  EXPECT_EQ(Setup, 1);
}

// The polls fall at 0 ms and 500 ms. The key is due at 200 ms, so at 450 ms it is waiting and at
// 550 ms the second poll has taken it. The final count of 2 also shows that the second
// StartPostScreen added no poll of its own.
TEST_F(PostKeysTest, TheKeyTimerIsMadeOncePollsAtOnceAndEveryHalfSecond) {
  StartPostScreen();
  ASSERT_NE(PostKeyTimer, nullptr);
  EFI_EVENT Timer = PostKeyTimer;
  EXPECT_EQ(Fw().events().NotifyCount(Timer), 1) << "the first poll runs at once";
  StartPostScreen();
  EXPECT_EQ(PostKeyTimer, Timer) << "made once";
  Keyboard().Press(KeyStroke::Scan(SCAN_F2), 200 * kMs);
  Fw().events().Advance(450 * kMs);
  EXPECT_EQ(EnterSetupRequest, 0) << "the key waits for the next tick";
  Fw().events().Advance(100 * kMs);
  EXPECT_EQ(EnterSetupRequest, 1);
  EXPECT_EQ(Fw().events().NotifyCount(Timer), 2);
  // Stopping also clears the pointer, so a later StartPostScreen can tell that it has to make a
  // new timer.
  StopPostKeyTimer();
  EXPECT_EQ(PostKeyTimer, nullptr);
}

// Standard firmware has no key-code input: the POST poll and the dialogs'
// key reader take the extended text input of the console-input handle,
// else its simple text input, and see the same keys.
struct KeyPlatform {
  // Also the suffix of the test's name, so it may hold only letters and digits, as GoogleTest
  // requires.
  const char *Name;
  bool KeyCode;
  bool TextInEx;
};

// Runs the same test over the three kinds of key input. The first platform has both the key-code
// input and the extended text input, which shows that the key-code input is preferred and not just
// used for want of another.
class ConsoleKeySourceTest : public PostKeysTest, public testing::WithParamInterface<KeyPlatform> {
 protected:
  // Starts from the options of the base fixture and changes the two inputs alone, so the platforms
  // differ in nothing else.
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options = PostKeysTest::DeviceOptions();
    Options.KeyCodeInput = GetParam().KeyCode;
    Options.TextInputEx = GetParam().TextInEx;
    return Options;
  }
};

TEST_P(ConsoleKeySourceTest, ThePollAndTheDialogKeyReaderReadTheConsoleKeys) {
  CONSOLE_KEY_SOURCE Source;
  ASSERT_TRUE(LocateConsoleKeySource(&Source));
  // The expected order of preference: key codes, then the extended text input, then the simple
  // one.
  EXPECT_EQ(Source.Kind, GetParam().KeyCode    ? ConsoleKeysKeyCode
                         : GetParam().TextInEx ? ConsoleKeysTextEx
                                               : ConsoleKeysText);

  Keyboard().Press(KeyStroke::Scan(SCAN_F2));
  PollPostKeys(nullptr, 0);
  EXPECT_EQ(EnterSetupRequest, 1);
  Reset();
  Keyboard().Press(KeyStroke::Scan(SCAN_F8));
  Keyboard().Press(KeyStroke::Scan(SCAN_F2));
  PollPostKeys(nullptr, 0);
  EXPECT_EQ(BootFlowValue, 6u);
  EXPECT_EQ(EnterSetupRequest, 0) << "the key behind the first is dropped";
  EXPECT_EQ(Keyboard().Pending(), 0u);
  Reset();
  // The simple input carries no shift state: Shift+F2 reads as F2 there.
  Keyboard().Press(With(KeyStroke::Scan(SCAN_F2), EFI_LEFT_SHIFT_PRESSED));
  PollPostKeys(nullptr, 0);
  // The condition covers both inputs that report a shift state: there Shift+F2 is not a setup key
  // and gives 0. On the simple input the modifier is lost and the result is 1.
  EXPECT_EQ(EnterSetupRequest, GetParam().KeyCode || GetParam().TextInEx ? 0 : 1);
  Reset();

  KEY_CODE_RECORD Key{};
  // The keys come only after 20 ms, so the reader finds the queue empty at first and has to wait
  // for them.
  Keyboard().Type(u"ab", 20 * kMs);
  ASSERT_EQ(ReadKeyWithTimeout(&Key), EFI_SUCCESS) << "the wait ends on the key's event";
  EXPECT_EQ(Key.Key.Key.UnicodeChar, u'a');
  EXPECT_EQ(Keyboard().Pending(), 0u);
  // The 'b' typed with the 'a' is not kept for a second read: that read runs into its timeout and
  // reports not ready.
  EXPECT_EQ(ReadKeyWithTimeout(&Key), EFI_NOT_READY);
}

// The last argument names each instance after its platform, so a failure shows the input kind and
// not an index.
INSTANTIATE_TEST_SUITE_P(Platforms, ConsoleKeySourceTest,
                         testing::Values(KeyPlatform{"KeyCode", true, true}, KeyPlatform{"TextInEx", false, true},
                                         KeyPlatform{"SimpleTextIn", false, false}),
                         [](const testing::TestParamInfo<KeyPlatform> &Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace post_tests
