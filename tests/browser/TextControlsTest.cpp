// The text-mode control classes and frames on formsets of their own: each
// class's keys, the numeric edit rules, date and time stepping, option
// lists, the password dialog's paths, conditions in the draw, a frame's
// geometry, scrolling and focus, the engine glue's frame helpers and the
// board's overrides of the method tables.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "browser/BrowserTest.h"
#include "browser/access/IfrAccess.h"
#include "browser/controls/ControlData.h"
#include "browser/records/Tables.h"
#include "browser/ui/TextControls.h"
#include "engine/core/EngineState.h"
#include "engine/glue/EngineGlue.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostKeys.h"
#include "engine/rtl/Rtl.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/vars/VariableCache.h"
#include "frontend/setup/EngineMethodPatches.h"
#include "host/board/SampleBoard.h"
#include "host/bs/Pool.h"
#include "host/console/KeyInput.h"
#include "host/console/TextConsole.h"
#include "host/hii/HiiDatabase.h"
#include "support/KeyActions.h"

namespace testing_support {
namespace {

using host::IfrBuilder;
using host::KeyStroke;

// One millisecond in the 100 ns units of UEFI timers: 200 * kMs is 2,000,000 units, or 200 ms.
constexpr uint64_t kMs = 10000;
// Numbering starts at 1 because string id 0 means no string in HII. Form publishes a text for each
// of the six ids.
enum : EFI_STRING_ID { sTitle = 1, sPrompt, sOff, sOn, sAuto, sHelp };

// The store id has to match the one Form declares. Offset is a byte offset into that 64-byte
// store, so tests with several questions must leave room for each value's width.
host::IfrQuestion Q(EFI_QUESTION_ID Id, uint16_t Offset, uint8_t Flags = 0) {
  host::IfrQuestion Question;
  Question.Prompt = sPrompt;
  Question.Help = sHelp;
  Question.QuestionId = Id;
  Question.VarStoreId = 1;
  Question.VarStoreInfo = Offset;
  Question.Flags = Flags;
  return Question;
}

// Builds one form, puts its controls in a frame and talks to them directly, without an
// application. The usual order is Form, then Put for starting values, then Control or Frame, then
// Press. Keys go to a control through Press, while boxes that run their own input loop read the
// keyboard filled by Keys. Frame_ is owned by the fixture and destroyed in TearDown.
class TextControlsTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    ReserveEngineVariables();
    ASSERT_EQ(St()->ConOut->SetMode(St()->ConOut, 2), EFI_SUCCESS);
    // The size is set before the buffers are allocated. Tests compute cells as Row * 100 + Column,
    // so changing the width breaks their expected positions.
    TextScreenRows = 31;
    TextScreenColumns = 100;
    ASSERT_EQ(AllocateScreenBuffers(EFI_LIGHTGRAY), EFI_SUCCESS);
    std::vector<uint8_t> List = host::SampleBoard::DriverPackageList();
    EFI_HII_DATABASE_PROTOCOL *Db = Fw().hii().Database();
    ASSERT_EQ(Db->NewPackageList(Db, (const EFI_HII_PACKAGE_LIST_HEADER *)List.data(), nullptr, &EngineHiiHandle),
              EFI_SUCCESS);
    // The columns the tests read fit these numbers: text starts at column 3 and values at column
    // 40, which is 37 further right.
    TextLayout = {2, 37, {2, 27}, {66, 15}, TRUE};
  }
  void TearDown() override {
    // The frame is destroyed first, while the screen buffers, string caches and firmware it may
    // use still exist. A test that destroys the frame itself must set Frame_ to null, or it would
    // be destroyed twice.
    if (Frame_ != nullptr) {
      Frame_->Methods->Destroy(Frame_, TRUE);
    }
    EXPECT_EQ(SharedActionReader, nullptr);
    FreeScreenBuffers();
    ReleaseHiiStringCaches();
    EngineHiiHandle = nullptr;
    BrowserTest::TearDown();
  }
  // A formset of one form with Body's questions on a 64-byte "Setup" store.
  ParsedFormset &Form(const std::function<void(IfrBuilder &)> &Body) {
    // Body has to close the scopes it opens, such as a one-of or a condition. The two Close calls
    // below end only the form and the formset.
    IfrBuilder B;
    B.FormSet(TestFormsetGuid(1), sTitle, sHelp);
    B.Varstore(kTestVarstoreGuid, 1, 64, "Setup");
    B.Form(1, sTitle);
    Body(B);
    B.Close();
    B.Close();
    ParsedFormset &Formset = Parse(B, nullptr,
                                   {{sTitle, u"Test"}, {sPrompt, u"Question"}, {sOff, u"Off"}, {sOn, u"On"},
                                    {sAuto, u"Auto"}, {sHelp, u"Help"}});
    // The controls exist in the tables only after this step, so the store index can be looked up
    // only afterwards.
    Finish();
    Store_ = Formset.HiiHandle != nullptr ? ControlStore() : 0;
    return Formset;
  }
  // Takes the variable index of the first control that has a question opcode and is not a
  // subtitle. One is enough because Q puts all questions in the same store. With no such control
  // the result is 0.
  UINT32 ControlStore() {
    for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
      PAGE_INFO *P = Page((UINT16)PageId);
      for (UINT32 Index = 0; P != nullptr && Index < P->ControlCount; Index++) {
        if (TablePageControl(P, Index)->QuestionOpcode != nullptr &&
            TablePageControl(P, Index)->ControlType != CONTROL_TYPE_SUBTITLE) {
          return TablePageControl(P, Index)->VariableIndex;
        }
      }
    }
    return 0;
  }
  // The controls frame of the form's page, in a layout.
  UI_FRAME *Frame(const FRAME_LAYOUT &Layout = WideFrameLayout[FRAME_KIND_CONTROLS]) {
    // Meant to be called once in a test: a second call would overwrite Frame_, and the first frame
    // would no longer be destroyed.
    UI_OBJECT *Object = nullptr;
    EXPECT_EQ(gFrameMethods.Create(&Object), EFI_SUCCESS);
    Frame_ = (UI_FRAME *)Object;
    EXPECT_EQ(Object->Methods->Initialize(Object, (VOID *)&Layout), EFI_SUCCESS);
    PAGE_INFO *P = FormPage();
    // The frame and the global page index are set to the form's page before its controls are
    // added, so both name the same page when the controls are created and later drawn.
    Frame_->PageId = P->PageId;
    CurrentPageIndex = P->PageId;
    EXPECT_EQ(FrameAddPageControls(Frame_, P), EFI_SUCCESS);
    return Frame_;
  }
  PAGE_INFO *FormPage() {
    for (UINTN PageId = 0; PageId < TablePageCount(); PageId++) {
      // Pages without an HII handle are passed over, since a form id means something only within a
      // published formset.
      if (Page((UINT16)PageId)->HiiHandle != nullptr && Page((UINT16)PageId)->FormId == 1) {
        return Page((UINT16)PageId);
      }
    }
    return nullptr;
  }
  // The control of a question in the frame.
  UI_CONTROL *Control(UINT16 QuestionId) {
    // The frame is built on first use, in the wide layout. A test that wants another layout must
    // call Frame itself before asking for a control. Values stored before this point are in the
    // controls' first text; values stored later need a Draw.
    if (Frame_ == nullptr) {
      Frame();
    }
    for (UINT32 Index = 0; Index < Frame_->ControlCount; Index++) {
      UI_CONTROL *C = Frame_->Controls[Index];
      if (C != nullptr && C->ControlInfo.QuestionId == QuestionId && C->ControlInfo.QuestionOpcode != nullptr) {
        return C;
      }
    }
    ADD_FAILURE() << "no control for question " << QuestionId;
    return nullptr;
  }
  EFI_STATUS Press(UI_CONTROL *C, const KeyStroke &Key) {
    // The key skips the keyboard and the action reader and reaches this one control. The returned
    // status therefore shows whether the control took the key or left it to its frame or page.
    ACTION_DATA Action = KeyActionOf(Key);
    return C->Methods->HandleAction(C, &Action);
  }
  EFI_STATUS Type(UI_CONTROL *C, const std::u16string &Text) {
    // Only the status of the last key is returned. An empty text presses nothing and gives
    // EFI_SUCCESS.
    EFI_STATUS Status = EFI_SUCCESS;
    for (CHAR16 Char : Text) {
      Status = Press(C, KeyStroke::Char(Char));
    }
    return Status;
  }
  // Keys for the modal boxes a control opens, 200 ms apart.
  void Keys(std::initializer_list<KeyStroke> Strokes) {
    // Call this before the Press that opens the box: the box reads the keyboard inside
    // HandleAction, so Press does not return until the box has closed.
    uint64_t Delay = 100 * kMs;
    for (const KeyStroke &Stroke : Strokes) {
      Fw().console().Input().Press(Stroke, Delay);
      Delay += 200 * kMs;
    }
  }
  std::vector<uint8_t> Stored(UINT32 Offset, UINT32 Width) {
    std::vector<uint8_t> Bytes(Width);
    // Reads the variable cache, so a value counts as stored once the control has committed it
    // there; no save is needed.
    GetVariableValue(Store_, Offset, Width, Bytes.data(), FALSE);
    return Bytes;
  }
  void Put(UINT32 Offset, std::vector<uint8_t> Bytes) {
    // The ASSERT macros need a function returning void, and a failure leaves only this helper, not
    // the test that called it.
    ASSERT_EQ(SetVariableValue(Store_, Offset, (UINT32)Bytes.size(), Bytes.data()), EFI_SUCCESS);
  }
  // Valid only for controls laid out as INLINE_EDIT. The tests use it on numeric controls.
  std::string Text(const UI_CONTROL *C) { return host::ToAscii(((const INLINE_EDIT *)C)->Text); }
  std::string BufferRow(UINTN Row) {
    std::string Text;
    for (UINTN Column = 0; Column < TextScreenColumns; Column++) {
      CHAR16 C = ActiveScreen->Characters[Row * TextScreenColumns + Column];
      // Each cell becomes exactly one char, so an index into the string is a screen column. The
      // row comes from the engine's buffer, so nothing has to be flushed to the console first.
      Text.push_back(C >= 0x20 && C < 0x7F ? (char)C : '?');
    }
    return Text;
  }
  UINT8 BufferAttribute(UINTN Column, UINTN Row) { return ActiveScreen->Attributes[Row * TextScreenColumns + Column]; }

  UI_FRAME *Frame_ = nullptr;
  UINT32 Store_ = 0;
};

// ---- NUMERIC ------------------------------------------------------------------------------------

TEST_F(TextControlsTest, NumericTypingReplacesTheNumberUpToTheWidthsLength) {
  Form([](IfrBuilder &B) {
    // In IFR, display flag 0x10 is unsigned decimal and 0x20 unsigned hexadecimal; no flag at all
    // means signed decimal, which a later test uses.
    B.Numeric(Q(1, 0), EFI_IFR_TYPE_NUM_SIZE_8 | 0x10, 0, 200, 1);
    B.Numeric(Q(2, 2), EFI_IFR_TYPE_NUM_SIZE_16 | 0x10, 0, 60000, 1);
    B.Numeric(Q(3, 4), EFI_IFR_TYPE_NUM_SIZE_32 | 0x20, 0, 0xFFFF, 1);
  });
  Put(0, {42});
  UI_CONTROL *Byte = Control(1);
  EXPECT_EQ(Text(Byte), "42");
  // The 1 replaces 42, then 2, 3 and 4 are appended and 5 is dropped, yet the dropped key still
  // counts as handled. 1234 is above the maximum of 200, which shows that the range is not checked
  // while typing.
  EXPECT_EQ(Type(Byte, u"12345"), EFI_SUCCESS);
  EXPECT_EQ(Text(Byte), "1234") << "width 1 takes 4 characters, the first replaced the number";
  EXPECT_EQ(Stored(0, 1), (std::vector<uint8_t>{42})) << "nothing written while typing";
  EXPECT_EQ(Type(Control(2), u"1234567"), EFI_SUCCESS);
  EXPECT_EQ(Text(Control(2)), "123456") << "width 2 takes 6";
  EXPECT_EQ(Press(Byte, KeyStroke::Char(u'x')), EFI_UNSUPPORTED) << "a letter in a decimal number";
  UI_CONTROL *Hex = Control(3);
  // 0xBEEF is within the maximum of 0xFFFF. Enter writes it low byte first across four bytes, and
  // the text is then formatted again from the value, in lower case.
  EXPECT_EQ(Type(Hex, u"bEeF"), EFI_SUCCESS);
  EXPECT_EQ(Press(Hex, KeyStroke::Enter()), EFI_SUCCESS);
  EXPECT_EQ(Stored(4, 4), (std::vector<uint8_t>{0xEF, 0xBE, 0, 0}));
  EXPECT_EQ(Text(Hex), "beef");
}

TEST_F(TextControlsTest, NumericPlusAndMinusStepInsideTheRange) {
  Form([](IfrBuilder &B) { B.Numeric(Q(1, 0), EFI_IFR_TYPE_NUM_SIZE_16 | 0x10, 10, 100, 5); });
  UI_CONTROL *C = Control(1);
  // A step that would leave 10..100 is dropped, not cut to the limit: 98 + 5 is 103, so 98 stays,
  // and 12 - 5 is 7, so 12 stays.
  struct Step {
    UINT16 Before;
    CHAR16 Key;
    UINT16 After;
  } Steps[] = {{50, u'+', 55}, {50, u'-', 45}, {100, u'+', 100}, {98, u'+', 98}, {10, u'-', 10}, {12, u'-', 12}};
  for (const Step &S : Steps) {
    Put(0, {(uint8_t)S.Before, (uint8_t)(S.Before >> 8)});
    // Put changes only the cache. The draw loads the new value into the control, so that the step
    // starts from it and not from the previous case's number.
    C->Methods->Draw(C);
    VariableChangedFlag = 0;
    // Plus and minus commit at once, with no Enter needed.
    EXPECT_EQ(Press(C, KeyStroke::Char(S.Key)), EFI_SUCCESS);
    EXPECT_EQ(Stored(0, 2), (std::vector<uint8_t>{(uint8_t)S.After, (uint8_t)(S.After >> 8)})) << S.Before;
    EXPECT_EQ(VariableChangedFlag, S.After != S.Before ? 1 : 0) << "only a change is committed";
  }
}

TEST_F(TextControlsTest, AnOutOfRangeNumberShowsTheErrorAndRestoresTheText) {
  Form([](IfrBuilder &B) { B.Numeric(Q(1, 0), EFI_IFR_TYPE_NUM_SIZE_8 | 0x10, 0, 3, 1); });
  Put(0, {2});
  UI_CONTROL *C = Control(1);
  Type(C, u"9");
  // This Enter is for the error box. It is queued first because the Enter pressed below finds 9
  // above the maximum of 3 and opens the box before returning.
  Keys({KeyStroke::Enter()});
  EXPECT_EQ(Press(C, KeyStroke::Enter()), EFI_SUCCESS);
  EXPECT_EQ(Fw().console().Input().Pending(), 0u) << "the error box took Enter";
  EXPECT_EQ(Text(C), "2");
  EXPECT_EQ(Stored(0, 1), (std::vector<uint8_t>{2}));
  EXPECT_EQ(((IFR_CONTROL *)C)->EditOpen, 0);
  // An empty text stands for the minimum; Esc drops the edit.
  Press(C, KeyStroke::Char(u'\b'));
  Press(C, KeyStroke::Enter());
  EXPECT_EQ(Stored(0, 1), (std::vector<uint8_t>{0}));
  Type(C, u"3");
  // The typed 3 was never committed, so Esc brings back the text of the stored 0.
  EXPECT_EQ(Press(C, KeyStroke::Esc()), EFI_SUCCESS);
  EXPECT_EQ(Text(C), "0");
  EXPECT_EQ(Press(C, KeyStroke::Esc()), EFI_UNSUPPORTED) << "without an edit Esc is the page's";
}

TEST_F(TextControlsTest, SignedNumbersTakeTheirSignAndCompareSigned) {
  // The minimum is stored as 0xFB. Read as unsigned it would be 251, above the maximum of 5, so
  // the range works only if both ends and the value are compared as signed.
  Form([](IfrBuilder &B) { B.Numeric(Q(1, 0), EFI_IFR_TYPE_NUM_SIZE_8, (uint8_t)-5, 5, 0); });
  UI_CONTROL *C = Control(1);
  EXPECT_EQ(Press(C, KeyStroke::Char(u'-')), EFI_UNSUPPORTED) << "with a zero step only while typing";
  Type(C, u"");
  // Backspace opens an edit and empties the text. The minus that follows is then taken as a sign,
  // although the same key was refused before the edit began.
  Press(C, KeyStroke::Char(u'\b'));
  Press(C, KeyStroke::Char(u'-'));
  Type(C, u"4");
  EXPECT_EQ(Text(C), "-4");
  Press(C, KeyStroke::Enter());
  // -4 in one byte is 256 - 4 = 252, or 0xFC.
  EXPECT_EQ(Stored(0, 1), (std::vector<uint8_t>{0xFC}));
  C->Methods->Draw(C);
  EXPECT_EQ(Text(C), "-4");
  // A key with a scan code while typing commits and goes to the frame.
  Type(C, u"3");
  // EFI_UNSUPPORTED does not mean that nothing happened here: the 3 is written first, and the
  // refusal lets the frame move the focus with the same key.
  EXPECT_EQ(Press(C, KeyStroke::Scan(SCAN_DOWN)), EFI_UNSUPPORTED);
  EXPECT_EQ(Stored(0, 1), (std::vector<uint8_t>{3}));
}

// ---- DATE and TIME --------------------------------------------------------------------------------

TEST_F(TextControlsTest, DateAndTimeFieldsStepAndWrap) {
  // The date takes four bytes at offset 0: year low byte, year high byte, month and day. The time
  // takes hour, minute and second from offset 8.
  Form([](IfrBuilder &B) {
    B.Date(Q(1, 0), QF_DATE_STORAGE_NORMAL);
    B.Time(Q(2, 8), QF_DATE_STORAGE_NORMAL);
  });
  UI_CONTROL *Date = Control(1);
  UI_CONTROL *Time = Control(2);
  // Each field wraps alone, with no carry: day 31 goes to 1 in the same month, month 12 to 1 in
  // the same year, and minute 59 to 0 in the same hour. Year 0x270F is 9999 and wraps to 0.
  struct Case {
    UI_CONTROL *Control;
    UINT32 Offset;
    std::vector<uint8_t> Before;
    // Editing starts at the month or the hour. Tab or Enter moves on, so two Enters reach the
    // year. Typing 1, 2, 3 into the minutes keeps the last two digits and Tab commits 23; Esc
    // after a 4 drops it, so the hour stays 5.
    std::vector<KeyStroke> Keys;
    // Stepping March 31 back gives February 31, because a date in ordinary storage does not have
    // its day adjusted to the month.
    std::vector<uint8_t> After;
  } Cases[] = {
      {Date, 0, {0xE8, 0x07, 5, 31}, {KeyStroke::Char(u'\t'), KeyStroke::Char(u'+')}, {0xE8, 0x07, 5, 1}},
      {Date, 0, {0xE8, 0x07, 12, 3}, {KeyStroke::Char(u'+')}, {0xE8, 0x07, 1, 3}},
      {Date, 0, {0x0F, 0x27, 1, 3}, {KeyStroke::Enter(), KeyStroke::Enter(), KeyStroke::Char(u'+')}, {0, 0, 1, 3}},
      {Date, 0, {0xE8, 0x07, 3, 31}, {KeyStroke::Char(u'-')}, {0xE8, 0x07, 2, 31}},
      {Time, 8, {0, 10, 10}, {KeyStroke::Char(u'-')}, {23, 10, 10}},
      {Time, 8, {5, 59, 10}, {KeyStroke::Char(u'\t'), KeyStroke::Char(u'+')}, {5, 0, 10}},
      {Time, 8, {5, 6, 7}, {KeyStroke::Char(u'\t'), KeyStroke::Char(u'1'), KeyStroke::Char(u'2'),
                             KeyStroke::Char(u'3'), KeyStroke::Char(u'\t')}, {5, 23, 7}},
      {Time, 8, {5, 6, 7}, {KeyStroke::Char(u'4'), KeyStroke::Esc(), KeyStroke::Char(u'\t')}, {5, 6, 7}},
  };
  int Line = 0;
  for (const Case &C : Cases) {
    Line++;
    Put(C.Offset, C.Before);
    // Selecting the control again returns it to its first field. Without this, the second case's
    // plus would change the day that the first case had tabbed to, not the month.
    FrameSelectControl(Frame_, C.Control == Date ? 0 : 1);
    for (const KeyStroke &Key : C.Keys) {
      EXPECT_EQ(Press(C.Control, Key), EFI_SUCCESS) << Line;
    }
    EXPECT_EQ(Stored(C.Offset, (UINT32)C.After.size()), C.After) << "case " << Line;
  }
  EXPECT_EQ(Press(Date, KeyStroke::Scan(SCAN_DOWN)), EFI_UNSUPPORTED) << "the frame's key";
}

TEST_F(TextControlsTest, ADateInTheClockSteppedIntoFebruaryLandsOnItsLastDay) {
  // With this storage the value lives in the real-time clock, so the test sets and reads it
  // through the runtime services and not through Put and Stored.
  Form([](IfrBuilder &B) { B.Date(Q(1, 0), QF_DATE_STORAGE_TIME); });
  UI_CONTROL *Date = Control(1);
  // A common year and a leap year: March 31 becomes February 28 in 2023 and February 29 in 2024.
  for (UINT16 Year : {2023, 2024}) {
    EFI_TIME Time = {};
    Time.Year = Year;
    Time.Month = 3;
    Time.Day = 31;
    ASSERT_EQ(gRT->SetTime(&Time), EFI_SUCCESS);
    FrameSelectControl(Frame_, 0);
    EXPECT_EQ(Press(Date, KeyStroke::Char(u'-')), EFI_SUCCESS);
    ASSERT_EQ(gRT->GetTime(&Time, nullptr), EFI_SUCCESS);
    EXPECT_EQ(Time.Year, Year) << "the year stays";
    EXPECT_EQ(Time.Month, 2);
    EXPECT_EQ(Time.Day, Year == 2024 ? 29 : 28);
  }
  // The year below the clock's range is refused and nothing changes.
  EFI_TIME Time = {};
  Time.Year = 1900;
  Time.Month = 6;
  Time.Day = 30;
  ASSERT_EQ(gRT->SetTime(&Time), EFI_SUCCESS);
  FrameSelectControl(Frame_, 0);
  // Two tabs go from the month over the day to the year, where minus would give 1899. EFI_TIME
  // allows years from 1900.
  Press(Date, KeyStroke::Char(u'\t'));
  Press(Date, KeyStroke::Char(u'\t'));
  Press(Date, KeyStroke::Char(u'-'));
  ASSERT_EQ(gRT->GetTime(&Time, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Time.Year, 1900);
  EXPECT_EQ(Time.Day, 30);
}

TEST_F(TextControlsTest, TheDateShowsItsWeekdayAndTheSelectedField) {
  Form([](IfrBuilder &B) { B.Date(Q(1, 0), QF_DATE_STORAGE_NORMAL); });
  // 0x07E8 is 2024, whose February 29 was a Thursday.
  Put(0, {0xE8, 0x07, 2, 29});
  UI_CONTROL *Date = Control(1);
  FrameSelectControl(Frame_, 0);
  Press(Date, KeyStroke::Char(u'\t'));
  Date->Methods->Draw(Date);
  std::string Row = BufferRow(Date->Row);
  // The bracket is at column 40, the weekday at 41 to 48 and a space at 49. The month therefore
  // starts at 50 and the day at 53, the two columns checked below.
  EXPECT_EQ(Row.substr(40, 20), "[Thursday 02/29/2024");
  EXPECT_EQ(BufferAttribute(50, Date->Row), 0x71) << "the month";
  EXPECT_EQ(BufferAttribute(53, Date->Row), 0x7F) << "the selected day";
}

// ---- ONE_OF, CHECKBOX and ORDERED_LIST --------------------------------------------------------------

TEST_F(TextControlsTest, AOneOfWithoutAMatchingValueTakesTheSmallestOption) {
  Form([](IfrBuilder &B) {
    // The larger value comes first, so the test can tell the smallest option from the first one.
    // The stored 9 matches neither 7 nor 3.
    B.OneOf(Q(1, 0), EFI_IFR_TYPE_NUM_SIZE_8);
    B.OneOfOption(sOn, 0, EFI_IFR_TYPE_NUM_SIZE_8, 7);
    B.OneOfOption(sOff, 0, EFI_IFR_TYPE_NUM_SIZE_8, 3);
    B.Close();
  });
  Put(0, {9});
  UI_CONTROL *C = Control(1);
  // Drawing is not read-only here: finding no match, it writes 3 to the cache before showing that
  // option's text.
  EXPECT_EQ(C->Methods->Draw(C), EFI_SUCCESS);
  EXPECT_EQ(Stored(0, 1), (std::vector<uint8_t>{3}));
  EXPECT_EQ(BufferRow(C->Row).substr(40, 5), "[Off]");
  // Plus and minus step through the options, wrapping.
  EXPECT_EQ(Press(C, KeyStroke::Char(u'+')), EFI_SUCCESS);
  EXPECT_EQ(Stored(0, 1), (std::vector<uint8_t>{7}));
  EXPECT_EQ(Press(C, KeyStroke::Char(u'+')), EFI_SUCCESS);
  EXPECT_EQ(Stored(0, 1), (std::vector<uint8_t>{3})) << "wrapped from the last option";
}

TEST_F(TextControlsTest, TheOptionListTakesEveryActionWhileItIsOpen) {
  Form([](IfrBuilder &B) {
    B.OneOf(Q(1, 0), EFI_IFR_TYPE_NUM_SIZE_8);
    B.OneOfOption(sOff, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0);
    B.OneOfOption(sOn, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1);
    B.OneOfOption(sAuto, 0, EFI_IFR_TYPE_NUM_SIZE_8, 2);
    B.Close();
  });
  UI_CONTROL *C = Control(1);
  C->Methods->Draw(C);
  // Enter opens the list and returns. Unlike a modal box, the list stays open between actions, so
  // its keys come through Press and not from the keyboard.
  EXPECT_EQ(Press(C, KeyStroke::Enter()), EFI_SUCCESS);
  EXPECT_EQ(((IFR_CONTROL *)C)->EditOpen, 1);
  EXPECT_EQ(Press(C, KeyStroke::Scan(SCAN_UP)), EFI_SUCCESS) << "Up is the list's";
  EXPECT_EQ(Press(C, KeyStroke::Enter()), EFI_SUCCESS);
  EXPECT_EQ(((IFR_CONTROL *)C)->EditOpen, 0);
  EXPECT_EQ(Stored(0, 1), (std::vector<uint8_t>{2})) << "up from the first wraps to the last";
  Press(C, KeyStroke::Enter());
  // Down from the stored 2 would wrap to 0, so a 2 afterwards shows that Esc dropped a changed
  // selection.
  Press(C, KeyStroke::Scan(SCAN_DOWN));
  EXPECT_EQ(Press(C, KeyStroke::Esc()), EFI_SUCCESS);
  EXPECT_EQ(Stored(0, 1), (std::vector<uint8_t>{2})) << "Esc chooses nothing";
}

TEST_F(TextControlsTest, AnOrderedListIsReorderedInItsListAndWrittenWhole) {
  Form([](IfrBuilder &B) {
    // Four entries of 16 bits take bytes 0 to 7, although there are only three options. The
    // numeric question at byte 8 is there to catch a write that runs past the list.
    B.OrderedList(Q(1, 0), 4);
    B.OneOfOption(sOff, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0x10);
    B.OneOfOption(sOn, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0x20);
    B.OneOfOption(sAuto, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0x30);
    B.Close();
    B.Numeric(Q(2, 8), EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1);
  });
  Put(0, {0x30, 0, 0x10, 0, 0x20, 0, 0, 0});
  Put(8, {5});
  UI_CONTROL *C = Control(1);
  C->Methods->Draw(C);
  EXPECT_EQ(BufferRow(C->Row).substr(40, 6), "[Auto]") << "the first item in the stored order";
  Press(C, KeyStroke::Enter());
  // The list opens on Auto in the stored order Auto, Off, On. Two steps down reach On, and plus
  // then swaps it with Off, giving 0x30, 0x20, 0x10.
  Press(C, KeyStroke::Scan(SCAN_DOWN));
  Press(C, KeyStroke::Scan(SCAN_DOWN));
  Press(C, KeyStroke::Char(u'+'));  // On moves above Off
  EXPECT_EQ(Press(C, KeyStroke::Enter()), EFI_SUCCESS);
  EXPECT_EQ(Stored(0, 9), (std::vector<uint8_t>{0x30, 0, 0x20, 0, 0x10, 0, 0, 0, 5}))
      << "padded to four entries, the next question untouched";
}

// ---- STRING and PASSWORD --------------------------------------------------------------------------------

TEST_F(TextControlsTest, AStringOutsideItsLengthsIsRefused) {
  // Lengths count characters and storage is two bytes each, so a maximum of 6 takes 12 bytes.
  Form([](IfrBuilder &B) { B.String(Q(1, 0), 2, 6); });
  UI_CONTROL *C = Control(1);
  // The first Enter ends the input and the second closes the error box about the length.
  Keys({KeyStroke::Char(u'x'), KeyStroke::Enter(), KeyStroke::Enter()});
  EXPECT_EQ(Press(C, KeyStroke::Enter()), EFI_SUCCESS);
  EXPECT_EQ(Stored(0, 12), std::vector<uint8_t>(12, 0)) << "one character is too short";
  Keys({KeyStroke::Char(u'x'), KeyStroke::Char(u'y'), KeyStroke::Enter()});
  EXPECT_EQ(Press(C, KeyStroke::Enter()), EFI_SUCCESS);
  EXPECT_EQ(Stored(0, 6), (std::vector<uint8_t>{'x', 0, 'y', 0, 0, 0}));
  EXPECT_EQ(Fw().console().Input().Pending(), 0u);
}

// One run of the password dialog. Keys must hold exactly what the path reads, including an Enter
// for each message box, because keys left over fail the test.
struct PasswordScript {
  const char *Why;
  bool Set;  // "old" stored first
  std::vector<KeyStroke> Keys;
  const char16_t *Stored;  // afterwards
};

// GoogleTest finds this by argument-dependent lookup and shows the script's reason in its output
// in place of raw bytes.
void PrintTo(const PasswordScript &Script, std::ostream *Out) { *Out << Script.Why; }

class PasswordDialogTest : public TextControlsTest, public ::testing::WithParamInterface<PasswordScript> {};

std::vector<KeyStroke> Typed(const std::u16string &Text) {
  std::vector<KeyStroke> Keys;
  for (CHAR16 Char : Text) {
    Keys.push_back(KeyStroke::Char(Char));
  }
  // The closing Enter is part of the result, so an empty text still gives one key: an empty entry
  // that is confirmed.
  Keys.push_back(KeyStroke::Enter());
  return Keys;
}
std::vector<KeyStroke> Join(std::initializer_list<std::vector<KeyStroke>> Parts) {
  std::vector<KeyStroke> All;
  for (const auto &Part : Parts) {
    All.insert(All.end(), Part.begin(), Part.end());
  }
  return All;
}

TEST_P(PasswordDialogTest, ThePasswordDialogFollowsItsPaths) {
  const PasswordScript &Script = GetParam();
  Form([](IfrBuilder &B) { B.Password(Q(1, 0), 3, 8); });
  if (Script.Set) {
    // Only "old" is written. The rest of the 16 bytes, eight characters of two bytes, is expected
    // to be zero in a fresh store.
    Put(0, {'o', 0, 'l', 0, 'd', 0});
  }
  uint64_t Delay = 100 * kMs;
  // The fixture's Keys takes an initializer_list, which cannot be made from a vector, so the
  // timing is repeated here.
  for (const KeyStroke &Key : Script.Keys) {
    Fw().console().Input().Press(Key, Delay);
    Delay += 200 * kMs;
  }
  UI_CONTROL *C = Control(1);
  EXPECT_EQ(Press(C, KeyStroke::Enter()), EFI_SUCCESS) << Script.Why;
  EXPECT_EQ(Fw().console().Input().Pending(), 0u) << Script.Why << ": every key was needed";
  // The whole field is compared, so characters of a longer earlier password left behind the new
  // one would be found. The zeros also stand for the terminator, which is not copied.
  std::vector<uint8_t> Expected(16, 0);
  std::u16string After = Script.Stored;
  std::memcpy(Expected.data(), After.data(), After.size() * 2);
  EXPECT_EQ(Stored(0, 16), Expected) << Script.Why;
}

// A script with a password set starts by typing the current one. An empty new password asks
// whether to clear it, with Yes preselected: Enter alone clears it, and Right then Enter keeps it.
// A length under 3 or a differing confirmation shows a message that takes one more Enter.
INSTANTIATE_TEST_SUITE_P(
    Paths, PasswordDialogTest,
    ::testing::Values(
        PasswordScript{"none set: new and confirm", false, Join({Typed(u"abc"), Typed(u"abc")}), u"abc"},
        PasswordScript{"the current one first", true, Join({Typed(u"old"), Typed(u"newer"), Typed(u"newer")}),
                       u"newer"},
        PasswordScript{"a wrong current one", true, Join({Typed(u"odd"), {KeyStroke::Enter()}}), u"old"},
        PasswordScript{"a new one too short", false, Join({Typed(u"ab"), {KeyStroke::Enter()}}), u""},
        PasswordScript{"confirmed differently", false, Join({Typed(u"abc"), Typed(u"abd"), {KeyStroke::Enter()}}),
                       u""},
        PasswordScript{"cleared once Yes", true, Join({Typed(u"old"), Typed(u""), {KeyStroke::Enter()}}), u""},
        PasswordScript{"not cleared on No", true,
                       Join({Typed(u"old"), Typed(u""), {KeyStroke::Scan(SCAN_RIGHT), KeyStroke::Enter()}}), u"old"},
        PasswordScript{"Esc at the new one", true, Join({Typed(u"old"), {KeyStroke::Esc()}}), u"old"}));

TEST_F(TextControlsTest, NoTypedPasswordStaysInFreedPool) {
  Form([](IfrBuilder &B) { B.Password(Q(1, 0), 3, 8); });
  UI_CONTROL *C = Control(1);
  const std::u16string Secret = u"Qz7Kp";
  bool Found = false;
  // The observer sees a block's bytes as it is released, so a buffer that was not wiped before
  // being freed still shows the text.
  Fw().pool().ObserveReleases([&](const uint8_t *Bytes, size_t Size) {
    std::u16string Seen((const char16_t *)Bytes, Size / 2);
    Found = Found || Seen.find(Secret) != std::u16string::npos;
  });
  // No password is stored, so the dialog asks for the new one and its confirmation. Five
  // characters fit the limits of 3 and 8, and the entry is accepted.
  Keys({KeyStroke::Char(u'Q'), KeyStroke::Char(u'z'), KeyStroke::Char(u'7'), KeyStroke::Char(u'K'),
        KeyStroke::Char(u'p'), KeyStroke::Enter(), KeyStroke::Char(u'Q'), KeyStroke::Char(u'z'),
        KeyStroke::Char(u'7'), KeyStroke::Char(u'K'), KeyStroke::Char(u'p'), KeyStroke::Enter()});
  EXPECT_EQ(Press(C, KeyStroke::Enter()), EFI_SUCCESS);
  // Destroyed while the observer is still in place, so that the buffers owned by the controls are
  // checked too.
  Frame_->Methods->Destroy(Frame_, TRUE);
  Frame_ = nullptr;
  // The lambda refers to local variables of this test, so it must be removed before they go out of
  // scope and TearDown frees more blocks.
  Fw().pool().ObserveReleases(nullptr);
  EXPECT_FALSE(Found) << "a freed block held the typed password";
}

// ---- Conditions, statements and links ----------------------------------------------------------------

TEST_F(TextControlsTest, GrayedControlsDrawGreyAndSuppressedOnesNotAtAll) {
  // Question 1 controls both conditions: the value 1 grays question 2 and the value 2 suppresses
  // question 3. One Put therefore switches both states.
  Form([](IfrBuilder &B) {
    B.Numeric(Q(1, 0), EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1);
    B.GrayOutIf();
    B.Expr().EqIdVal(1, 1);
    B.Numeric(Q(2, 1), EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1);
    B.Close();
    B.SuppressIf();
    B.Expr().EqIdVal(1, 2);
    B.Numeric(Q(3, 2), EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1);
    B.Close();
  });
  UI_CONTROL *Grey = Control(2);
  UI_CONTROL *Hidden = Control(3);
  Put(0, {1});
  EXPECT_EQ(Grey->Methods->Draw(Grey), DRAWN_GRAYED);
  EXPECT_EQ(BufferAttribute(Grey->Column, Grey->Row) & 0x0F, GRAYED_FOREGROUND);
  EXPECT_EQ(((CONTROL_METHODS *)Grey->Methods)->SetFocus(Grey, TRUE), EFI_UNSUPPORTED);
  EXPECT_EQ(Hidden->Methods->Draw(Hidden), EFI_SUCCESS);
  // No parsing happens between the draws, so the conditions are evaluated again at each draw from
  // the cached value.
  Put(0, {2});
  EXPECT_EQ(Grey->Methods->Draw(Grey), EFI_SUCCESS);
  EXPECT_EQ(Hidden->Methods->Draw(Hidden), EFI_UNSUPPORTED);
}

TEST_F(TextControlsTest, ALinkOpensItsPageAndAnInteractiveOneAsksItsDriverFirst) {
  Form([](IfrBuilder &B) {
    // Both links lead to form 1, the form they are on, so the destination and the link's own page
    // would normally be the same.
    B.Ref(Q(1, 0), 1);
    B.Ref(Q(2, 0, EFI_IFR_FLAG_CALLBACK), 1);
  });
  std::vector<UINT16> Opened;
  // The lambda captures nothing, since the callback is a plain function pointer; the vector
  // arrives through Owner. The page id is copied at once because both links share one Data.
  auto Record = [](VOID *Owner, UI_OBJECT *Object, VOID *Data) {
    ((std::vector<UINT16> *)Owner)->push_back(((CONTROL_CALLBACK_DATA *)Data)->PageId);
  };
  CONTROL_CALLBACK_DATA Data = {};
  UI_CONTROL *Plain = Control(1);
  UI_CONTROL *Asking = Control(2);
  // A made-up destination that differs from the link's own page. Without it the refused link would
  // report the same number as a followed one.
  Asking->ControlInfo.DestinationPage = 0x55;
  Plain->Methods->SetCallback(Plain, &Opened, Record, &Data);
  Asking->Methods->SetCallback(Asking, &Opened, Record, &Data);
  EXPECT_EQ(Press(Plain, KeyStroke::Enter()), EFI_SUCCESS);
  Driver().CallbackStatus = EFI_ACCESS_DENIED;
  // The refusal is not passed on as an error: the key counts as handled and the callback still
  // runs, with the link's own page.
  EXPECT_EQ(Press(Asking, KeyStroke::Enter()), EFI_SUCCESS);
  ASSERT_EQ(Opened.size(), 2u);
  EXPECT_EQ(Opened[0], Plain->ControlInfo.DestinationPage);
  EXPECT_EQ(Opened[1], Asking->ControlInfo.PageId) << "the driver refused: its own page";
  EXPECT_NE(Opened[1], 0x55);
  EXPECT_EQ(Press(Plain, KeyStroke::Char(u'+')), EFI_UNSUPPORTED);
}

TEST_F(TextControlsTest, ATextShowsBothTextsAndTakesNoKeys) {
  Form([](IfrBuilder &B) {
    B.Text(sPrompt, sHelp, sOn);
  });
  // Taken by position, because a text statement is given no question id for Control to look up.
  UI_CONTROL *C = Frame()->Controls[0];
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->Methods->Draw(C), EFI_SUCCESS);
  EXPECT_EQ(BufferRow(C->Row).substr(3, 8), "Question");
  EXPECT_EQ(BufferAttribute(3, C->Row), 0x78);
  EXPECT_EQ(BufferRow(C->Row).substr(40, 2), "On");
  EXPECT_EQ(Press(C, KeyStroke::Enter()), EFI_UNSUPPORTED);
  EXPECT_EQ(((CONTROL_METHODS *)C->Methods)->SetFocus(C, TRUE), EFI_UNSUPPORTED);
}

// ---- Frames ----------------------------------------------------------------------------------------------

TEST_F(TextControlsTest, AFrameOfMoreRowsThanItHasScrollsAndWraps) {
  Form([](IfrBuilder &B) {
    for (uint16_t Id = 1; Id <= 30; Id++) {
      B.Numeric(Q(Id, Id), EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1);
    }
  });
  UI_FRAME *F = Frame();
  // Indices 0 to 25 fit, and the last four of the 30 questions start out of view.
  EXPECT_EQ(F->LastVisible, 25u) << "26 rows";
  F->Methods->Draw(F);
  EXPECT_EQ(F->ScrollBar, 1);
  // The frame starts at row 3 and column 1 and is 64 wide and 26 high, so its right column is 1 +
  // 64 - 1 = 64 and its last row 3 + 26 - 1 = 28.
  EXPECT_EQ(ActiveScreen->Characters[3 * 100 + 64], 0x25B2) << "the top arrow in the right column";
  EXPECT_EQ(ActiveScreen->Characters[28 * 100 + 64], 0x25BC);
  EXPECT_EQ(ActiveScreen->Characters[4 * 100 + 64], 0x2588) << "the thumb at the top";
  ACTION_DATA Up = KeyActionOf(KeyStroke::Scan(SCAN_UP));
  EXPECT_EQ(F->Methods->HandleAction(F, &Up), EFI_SUCCESS);
  EXPECT_EQ(F->CurrentControl, 29u) << "up from the first wraps to the last";
  // Showing control 29 in the last of 26 rows puts control 4 in the first: 29 - 25 = 4.
  EXPECT_EQ(F->FirstVisible, 4u);
  EXPECT_EQ(F->LastVisible, 29u);
  ACTION_DATA Down = KeyActionOf(KeyStroke::Scan(SCAN_DOWN));
  EXPECT_EQ(F->Methods->HandleAction(F, &Down), EFI_SUCCESS);
  EXPECT_EQ(F->CurrentControl, 0u);
  EXPECT_EQ(F->FirstVisible, 0u);
  ACTION_DATA PageDown = KeyActionOf(KeyStroke::Scan(SCAN_PAGE_DOWN));
  EXPECT_EQ(F->Methods->HandleAction(F, &PageDown), EFI_SUCCESS);
  // Page Down moves by a full frame of 26 rows, from control 0 to 26, and takes the focus along.
  EXPECT_EQ(F->FirstVisible, 26u);
  EXPECT_EQ(F->CurrentControl, 26u);
  ACTION_DATA Home = KeyActionOf(KeyStroke::Scan(SCAN_HOME));
  EXPECT_EQ(F->Methods->HandleAction(F, &Home), EFI_SUCCESS);
  EXPECT_EQ(F->CurrentControl, 0u);
}

TEST_F(TextControlsTest, SuppressedControlsTakeNoRowsAndNoFocus) {
  Form([](IfrBuilder &B) {
    B.Numeric(Q(1, 0), EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1);
    B.SuppressIf();
    B.Expr().EqIdVal(1, 1);
    B.Numeric(Q(2, 1), EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1);
    B.Close();
    B.Numeric(Q(3, 2), EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1);
  });
  UI_FRAME *F = Frame();
  // The condition has to hold before the draw, because the draw assigns the rows.
  Put(0, {1});
  F->Methods->Draw(F);
  // The first control is at row 3, the top of the frame. A row kept for the hidden one would put
  // this control at 5.
  EXPECT_EQ(F->Controls[2]->Row, 4) << "the third right below the first";
  ACTION_DATA Down = KeyActionOf(KeyStroke::Scan(SCAN_DOWN));
  F->Methods->HandleAction(F, &Down);
  // The focus index counts hidden controls too, so Down goes from 0 to 2.
  EXPECT_EQ(F->CurrentControl, 2u);
  UINT32 Last = 0;
  FitFrameControls(F, FALSE, &Last);
  EXPECT_EQ(Last, 2u);
}

TEST_F(TextControlsTest, TheLayoutsPlaceTheControlsFrame) {
  struct Case {
    BOOLEAN Wide;
    UINT8 Width, Height, Top, Left;
  } Cases[] = {{TRUE, 64, 26, 3, 1}, {FALSE, 51, 20, 3, 1}};
  for (const Case &C : Cases) {
    // CurrentFrameLayout chooses its table by this flag. The loop ends with FALSE, which matches
    // the narrow layout used for the frame below; SetUp sets the flag again for the next test.
    TextLayout.WideFrameLayout = C.Wide;
    const FRAME_LAYOUT &Row = CurrentFrameLayout()[FRAME_KIND_CONTROLS];
    EXPECT_EQ(Row.Width, C.Width);
    EXPECT_EQ(Row.Height, C.Height);
    EXPECT_EQ(Row.Top, C.Top);
    EXPECT_EQ(Row.Left, C.Left);
  }
  Form([](IfrBuilder &B) { B.Numeric(Q(1, 0), EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1); });
  UI_FRAME *F = Frame(NarrowFrameLayout[FRAME_KIND_CONTROLS]);
  EXPECT_EQ(F->Controls[0]->Column, 3) << "the margin";
  // The narrow frame is 51 wide and its margin is 2, so 51 - 2 - 2 = 47.
  EXPECT_EQ(F->Controls[0]->Width, 47) << "the frame less the margin and 2";
}

TEST_F(TextControlsTest, FramesAreFilledByKind) {
  Form([](IfrBuilder &B) { B.Numeric(Q(1, 0), EFI_IFR_TYPE_NUM_SIZE_8, 0, 9, 1); });
  struct Case {
    UINT32 Kind;
    EFI_STATUS Status;
    UINT32 Controls;
    UINT16 Type;
  } Cases[] = {{FRAME_KIND_CONTROLS, EFI_SUCCESS, 1, CONTROL_TYPE_NUMERIC},
               {FRAME_KIND_TITLE, EFI_SUCCESS, 1, CONTROL_TYPE_SUBTITLE},
               {FRAME_KIND_HELP, EFI_SUCCESS, 1, CONTROL_TYPE_SUBTITLE},
               {FRAME_KIND_MENU_BAR, EFI_SUCCESS, 1, CONTROL_TYPE_MENU_BAR},
               {FRAME_KIND_EMPTY, EFI_SUCCESS, 0, 0},
               {6, EFI_INVALID_PARAMETER, 0, 0}};
  UINT8 Colors[sizeof(EngineColorSet)];
  // Filling a frame may change the global colours for a time, so a copy is compared after each
  // kind, including the one that fails.
  std::memcpy(Colors, EngineColorSet, sizeof(Colors));
  for (const Case &C : Cases) {
    // The invalid kind 6 borrows the first layout, so the table is not read past its end; the kind
    // is then put back for FillFrameByKind to reject.
    FRAME_LAYOUT Layout = WideFrameLayout[C.Kind < PAGE_FRAME_COUNT ? C.Kind : 0];
    Layout.Kind = C.Kind;
    UI_OBJECT *Object = nullptr;
    ASSERT_EQ(gFrameMethods.Create(&Object), EFI_SUCCESS);
    UI_FRAME *F = (UI_FRAME *)Object;
    Object->Methods->Initialize(Object, &Layout);
    EXPECT_EQ(FillFrameByKind(F, FormPage()), C.Status) << C.Kind;
    EXPECT_EQ(F->ControlCount, C.Controls) << C.Kind;
    if (C.Controls != 0) {
      EXPECT_EQ(F->Controls[0]->ControlInfo.ControlType, C.Type) << C.Kind;
    }
    EXPECT_EQ(std::memcmp(Colors, EngineColorSet, sizeof(Colors)), 0) << "the colour set is put back";
    EXPECT_EQ(F->Layout.Colors[1], 0x70);
    Object->Methods->Destroy(Object, TRUE);
  }
  // A label added by the engine becomes current when nothing was focused.
  UI_OBJECT *Object = nullptr;
  ASSERT_EQ(gFrameMethods.Create(&Object), EFI_SUCCESS);
  UI_FRAME *F = (UI_FRAME *)Object;
  Object->Methods->Initialize(Object, (VOID *)&WideFrameLayout[FRAME_KIND_CONTROLS]);
  // A subtitle opcode written by hand: opcode, length 7, then the prompt id with its low byte
  // first. The help id and flags stay zero. The cast is lossless because sPrompt is 2.
  UINT8 Statement[8] = {EFI_IFR_SUBTITLE_OP, 7, (UINT8)sPrompt};
  UINT32 Index = 0;
  BOOLEAN Focused = FALSE;
  EXPECT_EQ(AddControlToFrame(F, Statement, &Index, &Focused), EFI_SUCCESS);
  // Index and Focused carry over between the calls. The first label takes the focus and sets
  // Focused, so the second is added at index 1 without becoming current.
  EXPECT_EQ(AddControlToFrame(F, Statement, &Index, &Focused), EFI_SUCCESS);
  EXPECT_EQ(Index, 2u);
  EXPECT_TRUE(Focused);
  EXPECT_EQ(F->CurrentControl, 0u);
  // The same subtitle opcode that gives a subtitle in the title frame becomes a label when added
  // through this function.
  EXPECT_EQ(F->Controls[1]->ControlInfo.ControlType, CONTROL_TYPE_LABEL);
  Object->Methods->Destroy(Object, TRUE);
}

// ---- The board's overrides -----------------------------------------------------------------------------

TEST_F(TextControlsTest, TheBoardOverridesExactlyFiveSlots) {
  // Patching changes the global tables, so copies are needed both to find the changed slots and to
  // restore the engine's methods for later tests.
  CONTROL_METHODS Date = gDateMethods;
  CONTROL_METHODS Time = gTimeMethods;
  CONTROL_METHODS Numeric = gNumericMethods;
  PatchEngineControlMethods();
  auto Changed = [](const CONTROL_METHODS &Before, const CONTROL_METHODS &After) {
    std::vector<int> Slots;
    // Both tables are read as arrays of pointers, which works only while CONTROL_METHODS holds
    // nothing but function pointers. The slot numbers expected below depend on the order of its
    // members.
    const VOID *const *A = (const VOID *const *)&Before;
    const VOID *const *B = (const VOID *const *)&After;
    for (int Slot = 0; Slot < (int)(sizeof(CONTROL_METHODS) / sizeof(VOID *)); Slot++) {
      if (A[Slot] != B[Slot]) {
        Slots.push_back(Slot);
      }
    }
    return Slots;
  };
  EXPECT_EQ(Changed(Date, gDateMethods), (std::vector<int>{3, 4}));
  EXPECT_EQ(Changed(Time, gTimeMethods), (std::vector<int>{4}));
  EXPECT_EQ(Changed(Numeric, gNumericMethods), (std::vector<int>{3, 4}));
  EXPECT_EQ(gNumericMethods.Draw, (EFI_STATUS(*)(UI_OBJECT *))NoOpUnsupported);
  // The checks above use EXPECT, so a mismatch does not end the test before the tables are
  // restored.
  gDateMethods = Date;
  gTimeMethods = Time;
  gNumericMethods = Numeric;
}

}  // namespace
}  // namespace testing_support
