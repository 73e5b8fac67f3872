// The edit control: numbers within their limits (bases, signedness, widths
// 1 to 8), stepping, typing rules, strings, passwords and the on-screen
// keyboard.
#include <cstring>

#include "gui/controls/EditControl.h"
#include "host/core/Firmware.h"
#include "host/gui/BltHookDriver.h"
#include "tests/gui/ControlKit.h"

namespace gui_tests {
namespace {

// What the handler saw, with the value as a number or a text.
struct EditEvent {
  UINT32 Code;
  UINT64 Number;
  std::u16string Text;
  UINT64 StepFlags;
};
std::vector<EditEvent> gEditEvents;
bool gEventsCarryText = false;
// A password handler's answer for each character, when gReplace is set.
bool gReplace = false;
CHAR16 gReplaceWith = 0;

VOID RecordEdit(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  EditEvent Seen{Event->Code, 0, u"", EditStepKeyFlags};
  if (Value != nullptr && Event->Code == CONTROL_EVENT_ACTIVATED) {
    if (gEventsCarryText) {
      Seen.Text = (const char16_t *)Value;
    } else {
      Seen.Number = *(const UINT64 *)Value;
    }
  } else if (Value != nullptr) {
    Seen.Text = std::u16string(1, *(CHAR16 *)Value);
    if (gReplace) *(CHAR16 *)Value = gReplaceWith;
  }
  gEditEvents.push_back(Seen);
}

std::string Codes() {
  std::string Out;
  for (const EditEvent &E : gEditEvents) Out += (Out.empty() ? "" : " ") + std::to_string(E.Code);
  return Out;
}

class EditControlTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    gEditEvents.clear();
    gEventsCarryText = false;
    gReplace = false;
    EditStepKeyFlags = 0;
  }

  // A field as the binding makes it: record, format, value, then handler
  // and context; registered in the focus order.
  CEditControl *Make(UINT32 Format, VOID *Record, VOID *Value, UINT64 Context = 0x1000) {
    CEditControl *Edit = CEditControl::Create(Page->GetWidget());
    Edit->Release();
    Place(Edit, 10, 10, 200, 30);
    Edit->GetWidget()->SetInteractive(TRUE);
    Edit->SetValueKind(Format == DISPLAY_FORMAT_STRING || Format == DISPLAY_FORMAT_PASSWORD ? VALUE_KIND_STRING
                                                                                            : VALUE_KIND_NUMERIC);
    Edit->SetValueRecord(Record);
    Edit->SetDisplayFormat(Format);
    Edit->SetEventHandler(RecordEdit);
    Edit->SetEventContext(Context);
    Edit->SetBoundData(Value);
    Edit->RegisterFocus();
    gEventsCarryText = Format == DISPLAY_FORMAT_STRING || Format == DISPLAY_FORMAT_PASSWORD;
    return Edit;
  }
  CEditControl *MakeNumber(UINT32 Format, UINT64 Minimum, UINT64 Maximum, UINT64 Step, UINT8 Base, UINT64 Value) {
    return Make(Format, NumericRecord(Format, Minimum, Maximum, Step, Base), PoolNumber(Value));
  }

  static BOOLEAN Press(CEditControl *Edit, CHAR16 Char) {
    SetKey(Char);
    return Edit->OnKey(ActionOf(Char));
  }
  static void Type(CEditControl *Edit, const char16_t *Text) {
    for (; *Text != 0; Text++) Press(Edit, *Text);
  }
  static BOOLEAN Key(CEditControl *Edit, UINT32 Action) {
    SetKey(Action == NavSelect ? CHAR_CARRIAGE_RETURN : Action == NavBackspace ? CHAR_BACKSPACE : CHAR_NULL);
    return Edit->OnKey(Action);
  }
  static void Clear(CEditControl *Edit) {
    while (Edit->Length != 0) Key(Edit, NavBackspace);
  }
  static std::u16string Shown(CEditControl *Edit) {
    return Edit->Label->Text != nullptr ? std::u16string(Edit->Label->Text) : u"";
  }
  static std::u16string Committed(CEditControl *Edit) {
    return Edit->CommittedText != nullptr ? std::u16string(Edit->CommittedText) : u"(none)";
  }
};

TEST_F(EditControlTest, EnterValidatesNumbersAgainstTheirLimits) {
  const UINT64 Max64 = ~0ull;
  struct Case {
    const char *Name;
    UINT32 Format;
    UINT8 Base;
    UINT64 Minimum, Maximum, Step;
    const char16_t *Typed;
    bool Accepted;
    UINT64 Reported;
    const char16_t *Text;  // shown and committed afterwards
  } Cases[] = {
      {"aligned down to the step", 101, 16, 10, 100, 5, u"23", true, 20, u"20"},
      {"u8 300 is out of range, not 44", 101, 16, 0, 255, 1, u"300", false, 0, u"7"},
      {"an empty field is 0", 101, 16, 0, 50, 1, u"", true, 0, u"0"},
      {"an empty field below the minimum", 101, 16, 10, 50, 1, u"", false, 0, u"7"},
      {"hex letters upper-case, g swallowed", 102, 32, 0, 0xFFF, 1, u"agB", true, 0xAB, u"AB"},
      {"decimal swallows letters", 103, 16, 0, 1000, 1, u"1x2", true, 12, u"12"},
      {"a negative minimum can be typed over", 110, 0, (UINT64)-128, 127, 1, u"50", true, 50, u"50"},
      {"a field longer than its maximum's digits", 111, 0, (UINT64)-1000, 5, 1, u"3", true, 3, u"3"},
      {"the largest u64", 104, 16, 0, Max64, 1, u"18446744073709551615", true, Max64, u"18446744073709551615"},
      {"a u64 beyond 64 bits", 104, 16, 0, Max64, 1, u"18446744073709551616", false, 0, u"7"},
      {"a wide step is not cut to 0", 102, 16, 0, 1000, 256, u"700", true, 512, u"512"},
      {"a wide step is not cut to 44", 103, 16, 0, 100000, 300, u"700", true, 600, u"600"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    gEditEvents.clear();
    gFrontEnd = {};
    CEditControl *Edit = MakeNumber(C.Format, C.Minimum, C.Maximum, C.Step, C.Base, 7);
    Clear(Edit);
    Type(Edit, C.Typed);
    EXPECT_TRUE(Key(Edit, NavSelect));
    bool Reported = !gEditEvents.empty() && gEditEvents.back().Code == CONTROL_EVENT_ACTIVATED;
    EXPECT_EQ(Reported, C.Accepted);
    if (C.Accepted && Reported) EXPECT_EQ(gEditEvents.back().Number, C.Reported);
    EXPECT_EQ(gFrontEnd.MessageBoxes, C.Accepted ? 0 : 1);
    if (!C.Accepted) {
      EXPECT_EQ(gFrontEnd.LastTitle, MESSAGE_TOKEN_ERROR_TITLE);
      EXPECT_EQ(gFrontEnd.LastText, MESSAGE_TOKEN_INVALID_RANGE);
      EXPECT_EQ(gFrontEnd.PageShows, 1) << "the page again, focused here";
    }
    EXPECT_EQ(Shown(Edit), C.Text);
    EXPECT_EQ(Committed(Edit), C.Text);
    EXPECT_EQ(Edit->Modified, 0);
    Edit->GetWidget()->GetParent()->RemoveChild(Edit->GetWidget());
  }
}

TEST_F(EditControlTest, PlusAndMinusStepTheCommittedValueWithoutWrapping) {
  const UINT64 Max64 = ~0ull;
  const UINT64 MinI64 = 0x8000000000000000ull, MaxI64 = 0x7FFFFFFFFFFFFFFFull;
  struct Case {
    const char *Name;
    UINT32 Format;
    UINT8 Base;
    UINT64 Minimum, Maximum, Step, Value;
    UINT32 Action;
    const char16_t *Text;
  } Cases[] = {
      {"u8 0 minus stays", 101, 16, 0, 255, 1, 0, NavMinus, u"0"},
      {"u8 255 plus stays", 101, 16, 0, 255, 1, 255, NavPlus, u"255"},
      {"u8 250 plus 10 does not wrap to 4", 101, 16, 0, 255, 10, 250, NavPlus, u"250"},
      {"unsigned minus below the step stays", 101, 16, 0, 255, 10, 5, NavMinus, u"5"},
      {"signed minus goes below zero", 110, 0, (UINT64)-128, 127, 1, 0, NavMinus, u"-1"},
      {"signed plus from a negative", 111, 0, (UINT64)-1000, 5, 3, (UINT64)-2, NavPlus, u"1"},
      {"u64 near the top does not wrap", 104, 16, 0, Max64, 10, Max64 - 5, NavPlus, u"18446744073709551610"},
      {"i64 top plus stays", 113, 0, MinI64, MaxI64, 1, MaxI64, NavPlus, u"9223372036854775807"},
      {"i64 bottom minus stays", 113, 0, MinI64, MaxI64, 1, MinI64, NavMinus, u"-9223372036854775808"},
      {"a 2-byte step of 300", 102, 16, 0, 1000, 300, 0, NavPlus, u"300"},
      {"hexadecimal", 103, 32, 0, 0xFFFF, 0x10, 0xF0, NavPlus, u"100"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    CEditControl *Edit = MakeNumber(C.Format, C.Minimum, C.Maximum, C.Step, C.Base, C.Value);
    gEditEvents.clear();
    SetKey(C.Action == NavPlus ? u'+' : u'-');
    EXPECT_FALSE(Edit->OnKey(C.Action)) << "reported as not consumed";
    EXPECT_EQ(Committed(Edit), C.Text);
    EXPECT_EQ(Shown(Edit), C.Text);
    EXPECT_EQ(Codes(), "31") << "no report without auto-commit";
    Edit->GetWidget()->GetParent()->RemoveChild(Edit->GetWidget());
  }
}

TEST_F(EditControlTest, AutoCommitReportsAStepAndReplacesOnTheFirstCharacter) {
  CEditControl *Edit = MakeNumber(101, 0, 255, 1, 16, 100);
  Edit->AutoCommit = 1;
  SetKey(u'+');
  Edit->OnKey(NavPlus);
  EXPECT_EQ(Codes(), "31 9");
  EXPECT_EQ(gEditEvents.back().Number, 101u);
  // The field holds "101", its maximum length: the first character still
  // replaces it.
  gEditEvents.clear();
  EXPECT_TRUE(Press(Edit, u'5'));
  EXPECT_EQ(Shown(Edit), u"5");
  EXPECT_TRUE(Press(Edit, u'0'));
  EXPECT_EQ(Shown(Edit), u"50");
  EXPECT_EQ(Codes(), "31 31") << "one event 31 per typed character";
  // A swallowed character changes nothing, not even the first time.
  Edit->SetBoundData(PoolNumber(42));
  gEditEvents.clear();
  EXPECT_TRUE(Press(Edit, u'x'));
  EXPECT_EQ(Shown(Edit), u"42");
  EXPECT_EQ(Edit->Modified, 0);
  EXPECT_EQ(Codes(), "");
}

TEST_F(EditControlTest, TypingAndBackspaceRules) {
  CEditControl *Edit = Make(DISPLAY_FORMAT_STRING, StringRecord(0, 3), PoolText(u"ab"));
  EXPECT_TRUE(Press(Edit, u'c'));
  EXPECT_FALSE(Press(Edit, u'd')) << "a full field passes the key on";
  EXPECT_EQ(Shown(Edit), u"abc");
  gEditEvents.clear();
  EXPECT_TRUE(Key(Edit, NavBackspace));
  EXPECT_TRUE(Key(Edit, NavBackspace));
  EXPECT_EQ(Codes(), "") << "Backspace sends 31 only before the first change";
  Edit->SetBoundData(PoolText(u"x"));
  EXPECT_TRUE(Key(Edit, NavBackspace));
  EXPECT_EQ(Codes(), "31");
  EXPECT_FALSE(Key(Edit, NavBackspace)) << "an empty field does not consume Backspace";
  gEditEvents.clear();
  SetKey(u' ');
  EXPECT_TRUE(Edit->OnKey(NavSpace));
  EXPECT_EQ(Shown(Edit), u" ");
  EXPECT_EQ(Codes(), "") << "Space sends no event 31";
  // Keys with a scan code are navigation.
  Log.clear();
  SetKey(CHAR_NULL, SCAN_HOME);
  EXPECT_TRUE(Edit->OnKey(NavHome));
  EXPECT_EQ(Joined(Log), "page.notify" + std::to_string(NOTICE_HOME));
  EXPECT_EQ(Shown(Edit), u" ");
}

TEST_F(EditControlTest, StringsReportWithinTheirLengthsAndCommitOnPlusAndMinus) {
  CEditControl *Edit = Make(DISPLAY_FORMAT_STRING, StringRecord(2, 8), PoolText(u"name"));
  Clear(Edit);
  Press(Edit, u'a');
  EXPECT_TRUE(Key(Edit, NavSelect));
  EXPECT_EQ(Shown(Edit), u"name") << "too short: silently back";
  EXPECT_EQ(gEditEvents.back().Code, CONTROL_EVENT_TEXT_COMMIT);
  Press(Edit, u'x');
  Key(Edit, NavSelect);
  ASSERT_EQ(gEditEvents.back().Code, CONTROL_EVENT_ACTIVATED);
  EXPECT_EQ(gEditEvents.back().Text, u"namex");
  // Without auto-commit + and - are typed.
  Press(Edit, u'+');
  Press(Edit, u'-');
  EXPECT_EQ(Shown(Edit), u"namex+-");
  // With it they commit, and EditStepKeyFlags tells the handler which.
  Edit->AutoCommit = 1;
  gEditEvents.clear();
  Press(Edit, u'+');
  Press(Edit, u'-');
  ASSERT_EQ(Codes(), "9 9");
  EXPECT_EQ(gEditEvents[0].StepFlags, (UINT64)EDIT_STEP_PLUS);
  EXPECT_EQ(gEditEvents[1].StepFlags, (UINT64)EDIT_STEP_MINUS);
  EXPECT_EQ(EditStepKeyFlags, 0u);
}

TEST_F(EditControlTest, PasswordsAreMaskedFilteredByTheHandlerAndReportedOnlyToTheNetworkItem) {
  GUI_NODE_ITEM Item = {};
  Item.ItemKind = 0x10001;
  CEditControl *Edit =
      Make(DISPLAY_FORMAT_PASSWORD, StringRecord(0, 8), PoolText(u"abc"), (UINT64)(UINTN)&Item);
  EXPECT_EQ(Shown(Edit), u"***");
  gEditEvents.clear();
  EXPECT_TRUE(Press(Edit, u'd'));
  EXPECT_EQ(Shown(Edit), u"****");
  ASSERT_EQ(Codes(), "31 14");
  EXPECT_EQ(gEditEvents[1].Text, u"d") << "the character goes to the handler";
  gReplace = true;
  gReplaceWith = u'Z';
  Press(Edit, u'e');
  EXPECT_EQ(std::u16string(Edit->EditBuffer), u"abcdZ") << "the handler changed it";
  for (CHAR16 Refusal : {(CHAR16)0, (CHAR16)EDIT_REFUSED_CHAR}) {
    gReplaceWith = Refusal;
    EXPECT_FALSE(Press(Edit, u'f')) << "refused with " << Refusal;
  }
  gReplace = false;
  EXPECT_EQ(Edit->Length, 5);
  // Plus and minus without a scan code are characters of a password.
  EXPECT_TRUE(Press(Edit, u'+'));
  EXPECT_EQ(Edit->EditBuffer[5], u'+');
  // Enter moves the focus down and reports nothing to another item.
  Log.clear();
  gEditEvents.clear();
  EXPECT_TRUE(Key(Edit, NavSelect));
  EXPECT_EQ(Joined(Log), "page.key4") << "the page consumed it";
  EXPECT_EQ(Codes(), "");
  Item.ItemKind = EDIT_NETWORK_PASSWORD_ITEM;
  Key(Edit, NavSelect);
  ASSERT_EQ(Codes(), "9");
  EXPECT_EQ(gEditEvents[0].Text, u"abcdZ+");
  // No item behind the context: nothing is read.
  for (UINT64 None : {(UINT64)0, ~(UINT64)0}) {
    Edit->SetEventContext(None);
    gEditEvents.clear();
    EXPECT_TRUE(Key(Edit, NavSelect));
    EXPECT_EQ(Codes(), "");
  }
}

TEST_F(EditControlTest, AnEmptiedPasswordShowsTheMaskOfItsCommittedTextOnBlur) {
  CEditControl *Edit = Make(DISPLAY_FORMAT_PASSWORD, StringRecord(0, 8), PoolText(u"secret"));
  Focus->SetFocus(Edit->GetWidget());
  Clear(Edit);
  EXPECT_EQ(Shown(Edit), u"");
  Focus->SetFocus(Page->GetWidget());
  EXPECT_EQ(Shown(Edit), u"******");
}

TEST_F(EditControlTest, LeavingWithAnInvalidValueRevertsWithoutPullingTheFocusBack) {
  CEditControl *Edit = MakeNumber(101, 10, 50, 1, 16, 20);
  Edit->AutoCommit = 1;
  Focus->SetFocus(Edit->GetWidget());
  Type(Edit, u"99");
  Focus->SetFocus(Page->GetWidget());
  EXPECT_EQ(gFrontEnd.MessageBoxes, 1);
  EXPECT_EQ(gFrontEnd.PageShows, 0);
  EXPECT_EQ(Focused(), Page->GetWidget());
  EXPECT_EQ(Edit->Focus, 0);
  EXPECT_EQ(Shown(Edit), u"20");
  // A valid value is committed on the way out.
  Focus->SetFocus(Edit->GetWidget());
  Type(Edit, u"33");
  Focus->SetFocus(Page->GetWidget());
  ASSERT_FALSE(gEditEvents.empty());
  EXPECT_EQ(gEditEvents.back().Code, CONTROL_EVENT_ACTIVATED);
  EXPECT_EQ(gEditEvents.back().Number, 33u);
}

class EditKeyboardTest : public EditControlTest {
 protected:
  void SetUp() override {
    EditControlTest::SetUp();
    Driver = std::make_unique<host::BltHookDriver>(Fw(), 300, 120, 500, 100);
  }
  void TearDown() override {
    Driver.reset();
    EditControlTest::TearDown();
  }
  std::unique_ptr<host::BltHookDriver> Driver;
};

TEST_F(EditKeyboardTest, AClickOpensTheLayoutOfTheFormat) {
  struct Case {
    UINT32 Format;
    UINT8 Base;
    UINT64 Layout;
  } Cases[] = {{DISPLAY_FORMAT_STRING, 0, 3}, {DISPLAY_FORMAT_PASSWORD, 0, 3}, {103, 32, 3}, {103, 16, 1}, {112, 0, 1}};
  for (const Case &C : Cases) {
    VOID *Record = C.Format == DISPLAY_FORMAT_STRING || C.Format == DISPLAY_FORMAT_PASSWORD
                       ? StringRecord(0, 4)
                       : NumericRecord(C.Format, 0, 100, 1, C.Base);
    VOID *Value = C.Format == DISPLAY_FORMAT_STRING || C.Format == DISPLAY_FORMAT_PASSWORD ? PoolText(u"a")
                                                                                           : PoolNumber(1);
    CEditControl *Edit = Make(C.Format, Record, Value);
    Edit->OnClick(1, 1, 0, Edit->GetWidget());
    EXPECT_EQ(Driver->Mode(), C.Layout) << "format " << C.Format;
    EXPECT_EQ(HostedWindow.OpenedByEdit, 1);
    Edit->GetWidget()->GetParent()->RemoveChild(Edit->GetWidget());
  }
  EXPECT_EQ(Driver->CallsTo("resume"), 1u) << "shown once, while not active";
}

TEST_F(EditKeyboardTest, TheKeyboardButtonOwnsTheWindowAndTheFieldHidesOnlyItsOwn) {
  CEditControl *Edit = Make(DISPLAY_FORMAT_STRING, StringRecord(0, 4), PoolText(u"a"));
  HostedWindow.KeyboardButton = 1;
  Edit->OnClick(1, 1, 0, Edit->GetWidget());
  EXPECT_EQ(HostedWindow.OpenedByEdit, 0);
  EXPECT_EQ(Driver->CallsTo("resume"), 0u);
  Edit->OnBlur();
  EXPECT_EQ(Driver->CallsTo("pause"), 0u) << "not the field's window";
  HostedWindow.KeyboardButton = 0;
  Edit->OnClick(1, 1, 0, Edit->GetWidget());
  // A release on the hosted window itself keeps it; elsewhere hides it.
  HostedWindow.Pressed = 1;
  Edit->OnReleaseElsewhere(0, 0, 0, nullptr);
  EXPECT_EQ(Driver->CallsTo("pause"), 0u);
  HostedWindow.Pressed = 0;
  Edit->AutoCommit = 1;
  Press(Edit, u'z');
  gEditEvents.clear();
  Edit->OnReleaseElsewhere(0, 0, 0, nullptr);
  EXPECT_EQ(Driver->CallsTo("pause"), 1u);
  EXPECT_EQ(Driver->Mode(), 0u);
  EXPECT_EQ(Codes(), "9") << "a modified field commits";
  EXPECT_EQ(gEditEvents[0].Text, u"z");
}

TEST_F(EditControlTest, WithoutTheHostedDriverAClickOnlyRefreshesTheLook) {
  CEditControl *Edit = Make(DISPLAY_FORMAT_STRING, StringRecord(0, 4), PoolText(u"a"));
  Edit->OnClick(1, 1, 0, Edit->GetWidget());
  EXPECT_EQ(HostedWindow.Protocol, nullptr);
  EXPECT_EQ(HostedWindow.OpenedByEdit, 0);
  Edit->SetState(CONTROL_STATE_GRAYED);
  EXPECT_EQ(Edit->BorderColor, Edit->BorderColors[VisualGrayed]) << "zero colours apply too";
}

}  // namespace
}  // namespace gui_tests
