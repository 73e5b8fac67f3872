// The text-mode back ends of the POST dialogs, driven by scripted keys on the
// virtual clock: the key reader, message boxes with options and key lists,
// the timed information box, the selection list and the popup menu.
#include <string>
#include <vector>

#include "browser/ui/Popups.h"
#include "engine/core/EngineState.h"
#include "engine/post/PostDialogs.h"
#include "engine/rtl/Rtl.h"
#include "host/bs/Clock.h"
#include "host/bs/Events.h"
#include "host/bs/Pool.h"
#include "resources/strings/SetupStrings.h"
#include "text/PopupFixture.h"

extern UINT16 SelectionListDepth;

namespace {

using testing_support::PopupTest;

constexpr uint64_t kMs = 10000;

// ---- The key reader ---------------------------------------------------------------------------

TEST_F(PopupTest, ReadKeyWithTimeoutWaitsFiftyMillisecondsAndTakesOneKey) {
  size_t Events = Fw().events().OpenCount();
  KEY_CODE_RECORD Key{};
  uint64_t Start = Fw().clock().Now();
  EXPECT_EQ(ReadKeyWithTimeout(&Key), EFI_NOT_READY);
  EXPECT_GE(Fw().clock().Now() - Start, 50 * kMs);
  EXPECT_LT(Fw().clock().Now() - Start, 60 * kMs);

  Fw().console().Input().Type(u"abc");
  ASSERT_EQ(ReadKeyWithTimeout(&Key), EFI_SUCCESS);
  EXPECT_EQ(Key.Key.Key.UnicodeChar, u'a');
  EXPECT_EQ(Fw().console().Input().Pending(), 0u) << "the keys behind it are dropped";

  Fw().console().Input().Press(host::KeyStroke::Bare(EFI_LEFT_SHIFT_PRESSED, 0));
  EXPECT_EQ(ReadKeyWithTimeout(&Key), EFI_NOT_READY) << "a bare shift key is no key";
  EXPECT_EQ(Fw().events().OpenCount(), Events) << "the timers are closed";
}

// Standard firmware has no key-code input on the console-input handle: the
// dialogs read its extended text input instead.
class StandardKeyboardPopupTest : public PopupTest {
 protected:
  host::StandardPlatformOptions DeviceOptions() override {
    host::StandardPlatformOptions Options = PopupTest::DeviceOptions();
    Options.KeyCodeInput = false;
    return Options;
  }
};

TEST_F(StandardKeyboardPopupTest, AMessageBoxClosesOnTheKeysOfTheStandardInput) {
  Keys({Scan(SCAN_RIGHT), Enter()});
  UINT8 Result = 0xAA;
  ASSERT_EQ(TextMessageBox(u"Update", u"Flash the new image?", 3, &Result), EFI_SUCCESS);
  EXPECT_EQ(Result, 1);
  Keys({Esc()});
  Result = 0xAA;
  ASSERT_EQ(TextMessageBox(u"Update", u"Flash the new image?", 3, &Result), EFI_SUCCESS);
  EXPECT_EQ(Result, 1) << "Esc answers the second button";
}

// ---- Message box with options -----------------------------------------------------------------

TEST_F(PopupTest, MessageBoxExRefusesWhatItCannotShowWithoutDrawing) {
  UINT16 Tokens[5] = {STR_YES, STR_NO, STR_OK, STR_CANCEL, STR_YES};
  POST_KEY_RECORD Key{};
  UINT8 Result = 0xAA;
  struct Case {
    const char *Why;
    const CHAR16 *Title;
    UINT8 Type;
    const UINT16 *Custom;
    UINT16 CustomCount;
    UINT16 KeyCount;
    EFI_STATUS Expected;
  } Cases[] = {
      {"no title", nullptr, 1, nullptr, 0, 0, EFI_INVALID_PARAMETER},
      {"custom buttons without tokens", u"t", 4, nullptr, 0, 0, EFI_INVALID_PARAMETER},
      {"a count without tokens", u"t", 1, nullptr, 2, 0, EFI_INVALID_PARAMETER},
      {"a key count without keys", u"t", 1, nullptr, 0, 1, EFI_INVALID_PARAMETER},
      {"five custom buttons", u"t", 4, Tokens, 5, 0, EFI_UNSUPPORTED},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(TextMessageBoxEx(C.Title, u"m", nullptr, 0, C.Type, C.Custom, C.CustomCount, nullptr, C.KeyCount,
                               &Result, &Key),
              C.Expected)
        << C.Why;
  }
  EXPECT_EQ(Result, 0xAA);
  EXPECT_EQ(Console().Calls("OutputString"), 0) << "nothing drawn";
  Fw().console().Input().Uninstall();
  EXPECT_EQ(TextMessageBoxEx(u"t", u"m", nullptr, 0, 1, nullptr, 0, nullptr, 0, &Result, &Key), EFI_NOT_READY);
}

TEST_F(PopupTest, AListedKeyEndsTheBoxAndIsReportedInsteadOfAButton) {
  const POST_KEY_RECORD List[] = {{SCAN_F5, 0, 0}, {SCAN_NULL, CHAR_CARRIAGE_RETURN, 0}};
  struct Case {
    host::KeyStroke Key;
    UINT16 Scan;
    CHAR16 Char;
  } Cases[] = {{Scan(SCAN_F5), SCAN_F5, 0}, {Enter(), 0, CHAR_CARRIAGE_RETURN}};
  for (const Case &C : Cases) {
    Keys({C.Key});
    UINT8 Result = 0xAA;
    POST_KEY_RECORD Pressed{};
    ASSERT_EQ(TextMessageBoxEx(u"Disk", u"Keep the disk?", nullptr, 0, 3, nullptr, 0, List, 2, &Result, &Pressed),
              EFI_SUCCESS);
    EXPECT_EQ(Result, 0xAA) << "no button was chosen";
    EXPECT_EQ(Pressed.ScanCode, C.Scan);
    EXPECT_EQ(Pressed.UnicodeChar, C.Char);
  }
}

TEST_F(PopupTest, MessageBoxExAnswersCustomButtonsAndABoxWithoutButtonsEndsAtAnyKey) {
  UINT16 Tokens[3] = {STR_YES, STR_NO, STR_CANCEL};
  Keys({Scan(SCAN_RIGHT), Scan(SCAN_RIGHT), Scan(SCAN_RIGHT), Enter()});
  UINT8 Result = 0xAA;
  ASSERT_EQ(TextMessageBoxEx(u"Pick", u"One of three", u"legend", 0, 4, Tokens, 3, nullptr, 0, &Result, nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(Result, 2) << "Right stops at the last button";

  Keys({Key(u'q')});
  Result = 0xAA;
  POST_KEY_RECORD Pressed{};
  ASSERT_EQ(TextMessageBoxEx(u"Note", u"Press a key", nullptr, 0, 0, nullptr, 0, nullptr, 0, &Result, &Pressed),
            EFI_SUCCESS);
  EXPECT_EQ(Result, 0xAA);
  EXPECT_EQ(Pressed.UnicodeChar, u'q');
}

TEST_F(PopupTest, TheClearScreenStyleBlanksTheTextScreenFirst) {
  DrawTextString(0, 0, u"old text", EFI_LIGHTGRAY);
  Keys({Enter()});
  UINT8 Result = 0xAA;
  ASSERT_EQ(TextMessageBoxEx(u"Clear", u"Cleared?", nullptr, 0x1000 | 3, 3, nullptr, 0, nullptr, 0, &Result, nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(Result, 0);
  EXPECT_EQ(BufferRow(0).substr(0, 8), "        ");
  EXPECT_EQ(Console().Cell(45, 13).Attribute, 0x2F) << "style 3: white on green";
}

TEST_F(PopupTest, TextMessageBoxStoresItsTextsAndAnswersTheButton) {
  Keys({Scan(SCAN_RIGHT), Enter()});
  UINT8 Result = 0xAA;
  ASSERT_EQ(TextMessageBox(u"Update", u"Flash the new image?", 3, &Result), EFI_SUCCESS);
  EXPECT_EQ(Result, 1);
  EXPECT_GE(RowWith("Flash the new image?"), 0);
  Keys({Esc()});
  ASSERT_EQ(TextMessageBox(u"Again", u"Second text", 1, nullptr), EFI_SUCCESS) << "the result is optional";
  EXPECT_GE(RowWith("Second text"), 0);
}

// ---- Information box -----------------------------------------------------------------------------

TEST_F(PopupTest, AnInformationBoxGoesAwayAfterItsSeconds) {
  PostState = POST_STATE_SETUP_SCREEN;  // boxes keep the screen under them
  size_t Events = Fw().events().OpenCount();
  EFI_EVENT Event = (EFI_EVENT)1;
  ASSERT_EQ(TextInfoBox(u"Notice", u"Three seconds", 3, &Event), EFI_SUCCESS);
  EXPECT_EQ(Event, nullptr) << "the timer stays the engine's";
  EXPECT_GE(RowWith("Three seconds"), 0);
  Fw().events().Advance(2900 * kMs);
  EXPECT_GE(RowWith("Three seconds"), 0);
  Fw().events().Advance(200 * kMs);
  EXPECT_EQ(RowWith("Three seconds"), -1) << "the screen under it is back";
  EXPECT_EQ(Fw().events().OpenCount(), Events);

  // Two boxes one after the other: each timer takes its own box.
  ASSERT_EQ(TextInfoBox(u"One", u"First box", 3, nullptr), EFI_SUCCESS);
  Fw().events().Advance(1000 * kMs);
  ASSERT_EQ(TextInfoBox(u"Two", u"Second box", 3, nullptr), EFI_SUCCESS);
  Fw().events().Advance(5000 * kMs);
  EXPECT_EQ(Fw().events().OpenCount(), Events);
  EXPECT_EQ(Fw().pool().BadFrees(), 0u);
}

TEST_F(PopupTest, AnInformationBoxWithoutSecondsStaysUntilTheNextOne) {
  ASSERT_EQ(TextInfoBox(u"Notice", u"Stays up", 0, nullptr), EFI_SUCCESS);
  Fw().events().Advance(60000 * kMs);
  EXPECT_GE(RowWith("Stays up"), 0);
  size_t Live = Fw().pool().LiveCount();
  ASSERT_EQ(TextInfoBox(u"Notice", u"Next one", 1, nullptr), EFI_SUCCESS);
  EXPECT_LE(Fw().pool().LiveCount(), Live + 2) << "the box left up is taken away";
  Fw().events().Advance(1100 * kMs);
}

// ---- Selection list ---------------------------------------------------------------------------------

class SelectionListTest : public PopupTest {
 protected:
  POST_SELECTION_ITEM Item(const std::u16string &Text, UINT8 Kind = POST_SELECTION_NORMAL) {
    POST_SELECTION_ITEM Item{};
    Item.Token = OwnString(Text);
    Item.Kind = Kind;
    return Item;
  }
  EFI_STATUS Run(std::vector<POST_SELECTION_ITEM> &Items, UINT16 *Selection) {
    PostState = POST_STATE_HANDSHAKE;
    EFI_STATUS Status = TextSelectionList(nullptr, STR_SELECT_BOOT_DEVICE, STR_BOOT_MENU_HELP, Items.data(),
                                          (UINT32)Items.size(), Selection);
    EXPECT_EQ(SelectionListDepth, 0);
    return Status;
  }
};

TEST_F(SelectionListTest, TheListStartsOnANormalItemAndAnswersTheCallersIndex) {
  std::vector<POST_SELECTION_ITEM> Items = {Item(u"Floppy", POST_SELECTION_DISABLED), Item(u"Disk"), Item(u"Net")};
  UINT16 Selection = 0;
  Keys({Scan(SCAN_DOWN), Enter()});
  EXPECT_EQ(Run(Items, &Selection), EFI_SUCCESS);
  EXPECT_EQ(Selection, 2) << "started on Disk, one down";
  Selection = 77;
  Keys({Enter()});
  SnapshotAt(50 * kMs);
  EXPECT_EQ(Run(Items, &Selection), EFI_SUCCESS) << "a selection past the items starts on the first normal one";
  EXPECT_EQ(Selection, 1);
  EXPECT_NE(Snapshot().find(" Please select boot device: "), std::string::npos);
  EXPECT_NE(Snapshot().find("ENTER to select boot device"), std::string::npos) << "the help in the footer";
  EXPECT_EQ(RowWith("Disk"), -1) << "the screen under the list is back";
}

TEST_F(SelectionListTest, HotKeysComeAfterTheShownItemsAndCancelKeysAbort) {
  std::vector<POST_SELECTION_ITEM> Items = {Item(u"Setup", POST_SELECTION_HOT_KEY_ONLY), Item(u"Disk"),
                                            Item(u"Quit", POST_SELECTION_CANCEL_KEY), Item(u"Net")};
  Items[0].ScanCode = SCAN_F2;
  Items[2].ScanCode = SCAN_F9;
  UINT16 Selection = 1;
  Keys({Scan(SCAN_F2)});
  SnapshotAt(50 * kMs);
  EXPECT_EQ(Run(Items, &Selection), EFI_SUCCESS);
  EXPECT_EQ(Selection, 0) << "the hot-key item, reported";
  EXPECT_NE(Snapshot().find("Net"), std::string::npos);
  EXPECT_EQ(Snapshot().find("Setup"), std::string::npos) << "hot-key items are not shown";

  Selection = 1;
  Keys({Esc(), Scan(SCAN_F9)});
  EXPECT_EQ(Run(Items, &Selection), EFI_ABORTED);
  EXPECT_EQ(Fw().console().Input().Pending(), 0u) << "Esc did not end a list with cancel keys";

  std::vector<POST_SELECTION_ITEM> Plain = {Item(u"Disk"), Item(u"Net")};
  Keys({Esc()});
  EXPECT_EQ(Run(Plain, &Selection), EFI_ABORTED);
}

struct Renamer {
  int Calls = 0;
  EFI_STRING_ID NewToken = 0;
};
EFI_STATUS EFIAPI RenameNext(VOID *Context, VOID *List, UINT16 *Index, VOID *Items) {
  Renamer *R = (Renamer *)Context;
  R->Calls++;
  ((POST_SELECTION_ITEM *)Items)[*Index + 1].Token = R->NewToken;
  return EFI_SUCCESS;
}

TEST_F(SelectionListTest, AnItemCallbackThatChangesTheItemsRebuildsTheList) {
  Renamer R;
  R.NewToken = OwnString(u"Renamed");
  std::vector<POST_SELECTION_ITEM> Items = {Item(u"Rename"), Item(u"Original")};
  Items[0].Callback = RenameNext;
  Items[0].Context = &R;
  UINT16 Selection = 0;
  Keys({Enter(), Esc()});
  SnapshotAt(200 * kMs);  // after the Enter, before the Esc
  EXPECT_EQ(Run(Items, &Selection), EFI_ABORTED);
  EXPECT_EQ(R.Calls, 1);
  EXPECT_EQ(Items[1].Token, R.NewToken);
  EXPECT_NE(Snapshot().find("Renamed"), std::string::npos) << "the rebuilt list showed the new text";
}

// ---- Popup menu ----------------------------------------------------------------------------------------

BOOLEAN EFIAPI OnlyX(UINTN Field, CHAR16 Char, const CHAR16 *Text) { return Char == u'x'; }

class PopupMenuTest : public PopupTest {
 protected:
  POST_POPUP_MENU_ITEM Field(const std::u16string &Prompt, UINT8 Filter, const std::u16string &Text,
                             UINT8 Masked = 0) {
    Buffers_.emplace_back(32, u'\0');
    Buffers_.back().replace(0, Text.size(), Text);
    POST_POPUP_MENU_ITEM Item{};
    Item.PromptToken = OwnString(Prompt);
    Item.MaxLength = 8;
    Item.Filter = Filter;
    Item.Masked = Masked;
    return Item;
  }
  // Points the items at their buffers (after every Field call).
  void Bind(std::vector<POST_POPUP_MENU_ITEM> &Items) {
    for (size_t Index = 0; Index < Items.size(); Index++) {
      Items[Index].Buffer = (CHAR16 *)&Buffers_[Index][0];
    }
  }
  std::u16string Text(size_t Index) { return std::u16string(Buffers_[Index].c_str()); }
  std::vector<std::u16string> Buffers_;
};

TEST_F(PopupMenuTest, EachFieldTakesOnlyWhatItsFilterAllows) {
  std::vector<POST_POPUP_MENU_ITEM> Items = {Field(u"Digits", POST_FIELD_DIGITS, u""),
                                             Field(u"Letters", POST_FIELD_LETTERS, u""),
                                             Field(u"Both", POST_FIELD_ALPHANUMERIC, u""),
                                             Field(u"Own", POST_FIELD_CALLER_FILTER, u""),
                                             Field(u"Any", 0, u"")};
  Bind(Items);
  std::vector<host::KeyStroke> Script;
  for (int Index = 0; Index < 5; Index++) {
    for (char16_t Char : std::u16string(u"a1!x")) {
      Script.push_back(Key(Char));
    }
    Script.push_back(Index < 4 ? host::KeyStroke::Char(CHAR_TAB) : Enter());
  }
  uint64_t Delay = 100 * kMs;
  for (const host::KeyStroke &Stroke : Script) {
    Fw().console().Input().Press(Stroke, Delay);
    Delay += 200 * kMs;
  }
  ASSERT_EQ(TextPopupMenu(EngineHiiHandle, STR_PROGRESS_BOX_TITLE, Items.data(), 5, OnlyX), EFI_SUCCESS);
  EXPECT_EQ(Text(0), u"1");
  EXPECT_EQ(Text(1), u"ax");
  EXPECT_EQ(Text(2), u"a1x");
  EXPECT_EQ(Text(3), u"x");
  EXPECT_EQ(Text(4), u"a1!x");
}

TEST_F(PopupMenuTest, NavigationStopsAtTheEndsAndEnterOnTheLastFieldCopiesEveryText) {
  std::vector<POST_POPUP_MENU_ITEM> Items = {Field(u"User", 0, u"adm"), Field(u"Pass", 0, u"", 1)};
  Bind(Items);
  Keys({Scan(SCAN_UP), Key(u'1'), Scan(SCAN_END), Scan(SCAN_DOWN), Key(u's'), Scan(SCAN_HOME), Key(u'2'), Enter(),
        Enter()});
  ASSERT_EQ(TextPopupMenu(EngineHiiHandle, STR_PROGRESS_BOX_TITLE, Items.data(), 2, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Text(0), u"adm12");
  EXPECT_EQ(Text(1), u"s");
}

TEST_F(PopupMenuTest, EscLeavesTheBuffersAsTheyWere) {
  std::vector<POST_POPUP_MENU_ITEM> Items = {Field(u"Name", 0, u"keep")};
  Bind(Items);
  Keys({Key(u'z'), Esc()});
  EXPECT_EQ(TextPopupMenu(EngineHiiHandle, STR_PROGRESS_BOX_TITLE, Items.data(), 1, nullptr), EFI_ABORTED);
  EXPECT_EQ(Text(0), u"keep");
}

TEST_F(PopupMenuTest, TheMenuRefusesWhatItCannotShow) {
  std::vector<POST_POPUP_MENU_ITEM> Items = {Field(u"Name", 0, u"")};
  Bind(Items);
  EXPECT_EQ(TextPopupMenu(nullptr, STR_PROGRESS_BOX_TITLE, Items.data(), 1, nullptr), EFI_UNSUPPORTED);
  EXPECT_EQ(TextPopupMenu(EngineHiiHandle, 0xFFFF, Items.data(), 1, nullptr), EFI_UNSUPPORTED) << "no title";
  Items[0].MaxLength = 0;
  EXPECT_EQ(TextPopupMenu(EngineHiiHandle, STR_PROGRESS_BOX_TITLE, Items.data(), 1, nullptr), EFI_INVALID_PARAMETER);
  Items[0].MaxLength = 200;
  EXPECT_EQ(TextPopupMenu(EngineHiiHandle, STR_PROGRESS_BOX_TITLE, Items.data(), 1, nullptr), EFI_UNSUPPORTED)
      << "wider than the screen";
}

int gNotified;
VOID EFIAPI CountNotify(EFI_EVENT Event, VOID *Context) { gNotified++; }

TEST_F(PopupMenuTest, CalledAtCallbackLevelTheMenuWaitsAtApplicationLevelAndComesBack) {
  std::vector<POST_POPUP_MENU_ITEM> Items = {Field(u"Name", 0, u"")};
  Bind(Items);
  EFI_EVENT Timer = nullptr;
  ASSERT_EQ(Bs()->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, CountNotify, nullptr, &Timer), EFI_SUCCESS);
  ASSERT_EQ(Bs()->SetTimer(Timer, TimerRelative, 20 * kMs), EFI_SUCCESS);
  gNotified = 0;
  Keys({Key(u'n'), Enter()});
  EFI_TPL Old = Bs()->RaiseTPL(TPL_CALLBACK);
  EFI_STATUS Status = TextPopupMenu(EngineHiiHandle, STR_PROGRESS_BOX_TITLE, Items.data(), 1, nullptr);
  EXPECT_EQ(Fw().events().CurrentTpl(), TPL_CALLBACK) << "the caller's level is back";
  Bs()->RestoreTPL(Old);
  EXPECT_EQ(Status, EFI_SUCCESS);
  EXPECT_EQ(Text(0), u"n");
  EXPECT_EQ(gNotified, 1) << "a notification of the caller's level ran inside the menu";
  Bs()->CloseEvent(Timer);
}

}  // namespace
