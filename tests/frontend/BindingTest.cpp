// The model of an engine question without a session: the widget a control
// type maps to, the numeric value records by width and signedness, the
// refresh cadence, the numbering of another driver's prompt and the date
// and time fields' correction; the records of a selection item and of a
// board subtitle.
#include <cstring>
#include <string>
#include <vector>

#include "EngineRecords.h"
#include "frontend/FrontEndTest.h"
#include "engine/helpers/EngineHelpers.h"
#include "frontend/bind/Binding.h"
#include "frontend/board/BoardInfo.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/node/ControlRows.h"
#include "frontend/node/GuiNode.h"
#include "frontend/pages/FormPages.h"
#include "frontend/pages/SetupPages.h"
#include "gui/controls/ValueRecord.h"
#include "gui/controls/ValueText.h"
#include "resources/strings/SetupStrings.h"
#include "uefi/HiiIfr.h"

namespace frontend_tests {
namespace {

class BindingTest : public FrontEndTest {};

// A NUMERIC opcode of the given flags (size bits 0-1, display bits 4-5)
// with its minimum, maximum and step at the width the flags give.
std::vector<uint8_t> NumericOpcode(uint8_t Flags, uint64_t Minimum, uint64_t Maximum, uint64_t Step) {
  size_t Width = (size_t)1 << (Flags & 0x03);
  std::vector<uint8_t> Op(14 + 3 * Width, 0);
  Op[0] = EFI_IFR_NUMERIC_OP;
  Op[1] = (uint8_t)Op.size();
  Op[13] = Flags;
  uint64_t Values[] = {Minimum, Maximum, Step};
  for (size_t Which = 0; Which < 3; Which++) {
    std::memcpy(Op.data() + 14 + Which * Width, &Values[Which], Width);
  }
  return Op;
}

TEST_F(BindingTest, EachControlTypeMapsToItsWidget) {
  struct Case {
    UINT16 Type;
    UINT32 Format, Kind, NodeType, Id;
    UINT8 Active, Dirty;
  };
  const Case Cases[] = {
      {CONTROL_TYPE_REF, DISPLAY_FORMAT_STRING, VALUE_KIND_STRING, NODE_TYPE_TEXT, NODE_ID_SUBMENU, 1, 0},
      {CONTROL_TYPE_ACTION, DISPLAY_FORMAT_STRING, VALUE_KIND_STRING, NODE_TYPE_TEXT, NODE_ID_SUBMENU, 1, 0},
      {CONTROL_TYPE_LABEL, DISPLAY_FORMAT_STRING, VALUE_KIND_STRING, NODE_TYPE_TEXT, NODE_ID_LABEL, 0, 0},
      {CONTROL_TYPE_TEXT, DISPLAY_FORMAT_STRING, 0, NODE_TYPE_TEXT, NODE_ID_TEXT_VALUE, 0, 0},
      {CONTROL_TYPE_DATE, DISPLAY_FORMAT_DATE, VALUE_KIND_STRING, NODE_TYPE_DATE, NODE_ID_DATE, 0, 0},
      {CONTROL_TYPE_TIME, DISPLAY_FORMAT_TIME, VALUE_KIND_STRING, NODE_TYPE_TIME, NODE_ID_TIME, 0, 0},
      {CONTROL_TYPE_ONE_OF, DISPLAY_FORMAT_TEXT, VALUE_KIND_OPTION_LIST, NODE_TYPE_COMBO_BOX, NODE_ID_ONE_OF, 1, 4},
      {CONTROL_TYPE_CHECKBOX, DISPLAY_FORMAT_BOOLEAN, 0, NODE_TYPE_TOGGLE, NODE_ID_CHECKBOX, 1, 4},
      {CONTROL_TYPE_CHECKBOX_WIDGET, DISPLAY_FORMAT_BOOLEAN, 0, NODE_TYPE_TOGGLE, NODE_ID_CHECKBOX, 1, 4},
      {CONTROL_TYPE_PASSWORD, DISPLAY_FORMAT_PASSWORD, VALUE_KIND_STRING, NODE_TYPE_EDIT, NODE_ID_PASSWORD, 1, 0},
      {CONTROL_TYPE_STRING, DISPLAY_FORMAT_STRING, VALUE_KIND_STRING, NODE_TYPE_EDIT, NODE_ID_EDIT, 1, 0},
      // Any other type sets nothing.
      {CONTROL_TYPE_ORDERED_LIST, 7, 7, 7, 7, 0, 0},
      {CONTROL_TYPE_RESET_BUTTON, 7, 7, 7, 7, 0, 0},
  };
  for (const Case &C : Cases) {
    CONTROL_INFO Control = {};
    Control.ControlType = C.Type;
    GUI_NODE Node = {};
    Node.Item = GUI_NODE_NO_ITEM;
    Node.Style = Node.ValueKind = Node.NodeType = Node.Id = 7;
    MapControlToWidget(&Node, &Control);
    EXPECT_EQ(Node.Style, C.Format) << "type " << C.Type;
    EXPECT_EQ(Node.ValueKind, C.Kind) << "type " << C.Type;
    EXPECT_EQ(Node.NodeType, C.NodeType) << "type " << C.Type;
    EXPECT_EQ(Node.Id, C.Id) << "type " << C.Type;
    EXPECT_EQ(Node.Active, C.Active) << "type " << C.Type;
    EXPECT_EQ(Node.DirtyLevel, C.Dirty) << "type " << C.Type;
  }
}

// Numbers: format, value kind and record by width and signedness (signed
// decimal the signed kinds, unsigned decimal and hexadecimal the unsigned
// ones), the record's base byte the display flags, read back through the
// toolkit's reader.
TEST_F(BindingTest, NumbersGetTheRecordOfTheirWidthAndSignedness) {
  struct Display {
    uint8_t Flags;
    bool Signed;
  };
  const Display Displays[] = {{0x00, true}, {0x10, false}, {0x20, false}};
  const uint32_t BaseOffset[] = {7, 9, 14, 28};
  for (uint8_t Size = 0; Size < 4; Size++) {
    for (const Display &D : Displays) {
      uint64_t Maximum = Size == 0 ? 0x7F : Size == 1 ? 0x7FFF : Size == 2 ? 0x7FFFFFFF : 0x7FFFFFFFFFFFFFFFULL;
      std::vector<uint8_t> Op = NumericOpcode((uint8_t)(Size | D.Flags), 3, Maximum, Size == 0 ? 2 : 300);
      CONTROL_INFO Control = {};
      Control.ControlType = CONTROL_TYPE_NUMERIC;
      Control.QuestionOpcode = Op.data();
      GUI_NODE Node = {};
      Node.Item = GuiNodeNewItem(ITEM_SOURCE_ENGINE, ITEM_KIND_VALUE, &Control);
      ASSERT_NE(Node.Item, nullptr);
      MapControlToWidget(&Node, &Control);
      SCOPED_TRACE(testing::Message() << "width " << (1 << Size) << " display 0x" << std::hex << (int)D.Flags);
      EXPECT_EQ(Node.NodeType, (UINT32)NODE_TYPE_EDIT);
      EXPECT_EQ(Node.Style, (UINT32)((D.Signed ? DISPLAY_FORMAT_I8 : DISPLAY_FORMAT_U8) + Size));
      EXPECT_EQ(Node.ValueKind, (UINT32)((D.Signed ? VALUE_KIND_SIGNED_8 : VALUE_KIND_UNSIGNED_8) + Size));
      VOID *Record = BuildValueRecord(&Node);
      ASSERT_NE(Record, nullptr);
      EXPECT_EQ(*(UINT32 *)Record, Node.ValueKind);
      EXPECT_EQ(((UINT8 *)Record)[BaseOffset[Size]], D.Flags) << "the base byte";
      NUMERIC_LIMITS Limits = {};
      ASSERT_TRUE(ReadNumericLimits(Record, Node.Style, &Limits));
      EXPECT_EQ(Limits.Minimum, 3u);
      EXPECT_EQ(Limits.Maximum, Maximum);
      EXPECT_EQ(Limits.Step, Size == 0 ? 2u : 300u) << "a step wider than the step field is kept";
      gBS->FreePool(Record);
      gBS->FreePool(Node.Item);
    }
  }
}

// The countdown a refresh question reloads with: interval x 5 is the count;
// dates and times count / 5, actions the count, others count / 10, never 0
// (a 1-second interval is refreshed every second).
TEST_F(BindingTest, ARefreshQuestionReloadsItsCountdownNeverWithZero) {
  struct Case {
    UINT16 Type;
    UINT8 Count, Reload, Expected;
  };
  const Case Cases[] = {
      {CONTROL_TYPE_NUMERIC, 10, 0, 1},  {CONTROL_TYPE_DATE, 10, 0, 2},   {CONTROL_TYPE_TIME, 10, 0, 2},
      {CONTROL_TYPE_NUMERIC, 5, 0, 1},   {CONTROL_TYPE_DATE, 5, 0, 1},    {CONTROL_TYPE_ONE_OF, 5, 0, 1},
      {CONTROL_TYPE_ACTION, 5, 0, 5},    {CONTROL_TYPE_NUMERIC, 255, 0, 25}, {CONTROL_TYPE_ONE_OF, 50, 3, 3},
      {CONTROL_TYPE_NUMERIC, 0, 0, 0},
  };
  for (const Case &C : Cases) {
    CONTROL_INFO Control = {};
    Control.ControlType = C.Type;
    Control.Flags = (UINT32)C.Count << CONTROL_FLAG_REFRESH_SHIFT;
    EXPECT_EQ(RefreshReloadOf(&Control, C.Reload), C.Expected) << "type " << C.Type << " count " << (int)C.Count;
  }
}

// Another driver's prompt numbers a list copy: its first integer conversion
// takes the number, no other conversion is interpreted, the buffer's end
// holds.
TEST_F(BindingTest, APromptIsNumberedByPlainSubstitution) {
  struct Case {
    const char16_t *Prompt;
    UINTN Number, Size;
    const char16_t *Expected;
  };
  const Case Cases[] = {
      {u"Boot Option #%d", 3, 64, u"Boot Option #3"},
      {u"%s%s", 2, 64, u"%s%s"},
      {u"%s %d %d", 12, 64, u"%s 12 %d"},
      {u"Slot %02x", 10, 64, u"Slot 0a"},
      {u"100%% #%d", 7, 64, u"100% #7"},
      {u"Boot Option #%d", 3, 5, u"Boot"},
      {u"%", 1, 64, u"%"},
  };
  for (const Case &C : Cases) {
    CHAR16 Buffer[64];
    std::memset(Buffer, 0xEE, sizeof(Buffer));
    NumberPromptText((const CHAR16 *)C.Prompt, C.Number, Buffer, C.Size);
    EXPECT_EQ(std::u16string((const char16_t *)Buffer), std::u16string(C.Expected));
  }
}

// The fields of the date and time dialogs: the year within 1998 to 2097,
// the day kept within its month (also when the year changes), hour, minute
// and second beyond their range back to 0.
TEST_F(BindingTest, DateAndTimeFieldsAreCorrected) {
  struct Case {
    EFI_TIME Start;
    UINT32 Field;  // 0 year ... 5 second
    UINT16 Value;
    UINT16 Year;
    UINT8 Month, Day, Hour;
  };
  const Case Cases[] = {
      {{2023, 1, 31, 10}, 1, 2, 2023, 2, 28, 10},   // January 31 to February
      {{2000, 2, 1, 10}, 2, 30, 2000, 2, 29, 10},   // a leap year divisible by 400
      {{2096, 2, 29, 10}, 0, 2100, 2097, 2, 28, 10}, // clamped to 2097, not leap
      {{2024, 2, 29, 10}, 0, 2023, 2023, 2, 28, 10}, // the year changes under the 29th
      {{2023, 5, 5, 10}, 0, 1997, 1998, 5, 5, 10},
      {{2023, 5, 5, 10}, 1, 13, 2023, 12, 5, 10},
      {{2023, 5, 5, 10}, 1, 0, 2023, 1, 5, 10},
      {{2023, 5, 5, 10}, 2, 0, 2023, 5, 1, 10},
      {{2023, 5, 5, 10}, 3, 25, 2023, 5, 5, 0},
  };
  for (const Case &C : Cases) {
    EFI_TIME Time = C.Start;
    CorrectDateTimeField(&Time, KIND_DATE_FIRST + C.Field, C.Value);
    EXPECT_EQ(Time.Year, C.Year) << "field " << C.Field << " value " << C.Value;
    EXPECT_EQ(Time.Month, C.Month) << "field " << C.Field << " value " << C.Value;
    EXPECT_EQ(Time.Day, C.Day) << "field " << C.Field << " value " << C.Value;
    EXPECT_EQ(Time.Hour, C.Hour) << "field " << C.Field << " value " << C.Value;
  }
  EFI_TIME Time = {2023, 5, 5, 10, 20, 30};
  CorrectDateTimeField(&Time, KIND_DATE_FIRST + 4, 60);
  CorrectDateTimeField(&Time, KIND_DATE_FIRST + 5, 61);
  EXPECT_EQ(Time.Minute, 0);
  EXPECT_EQ(Time.Second, 0);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
}

// A choice among own strings: the options from the own package; with
// neither title token nor tokens, copies of the record's texts.  The bound
// data is the choice as 8 bytes; a choice made is in the record before its
// callback runs.
constexpr UINT32 kSelectionItem = 0x41002;
const SELECTION_RECORD *gTemplateSeen;
UINT16 gSelectionSeen;
VOID NoteChoice(GUI_NODE_ITEM *Item, VOID *Value) {
  gTemplateSeen = (const SELECTION_RECORD *)Item->Data;
  gSelectionSeen = gTemplateSeen->Selection;
}

std::vector<std::u16string> OptionTexts(const VOID *Record) {
  std::vector<std::u16string> Texts;
  const VALUE_OPTION_LIST *List = (const VALUE_OPTION_LIST *)Record;
  for (UINT16 Index = 0; Index < List->Count; Index++) {
    const CHAR16 *Text = ((const VALUE_OPTION_ITEM *)List->Items)[Index].Text;
    Texts.push_back(Text != nullptr ? std::u16string((const char16_t *)Text) : u"(none)");
  }
  return Texts;
}

TEST_F(BindingTest, ASelectionItemOffersItsOptionsAndKeepsTheChoice) {
  const UINT16 Tokens[] = {STR_FRONT_PAGE_SETUP, 0xFFFF, STR_FRONT_PAGE_SHELL};
  SELECTION_RECORD Owned = {{0, 0, NoteChoice, nullptr, nullptr}, 2, STR_FRONT_PAGE_BOOT_BAR, 3, Tokens, nullptr,
                              nullptr};
  CHAR16 *Texts[] = {(CHAR16 *)u"Alpha", (CHAR16 *)u"Beta"};
  SELECTION_RECORD Plain = {{0, 0, nullptr, nullptr, nullptr}, 0, 0, 2, nullptr, u"Pick", Texts};
  struct Case {
    SELECTION_RECORD *Template;
    std::vector<std::u16string> Options;
  } Cases[] = {
      {&Owned, {u"Setup", u"(none)", u"Shell"}},
      {&Plain, {u"Alpha", u"Beta"}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << "title " << C.Template->TitleToken);
    GUI_NODE Node = {};
    Node.ValueKind = VALUE_KIND_OPTION_LIST;
    Node.Item = GuiNodeNewItem(ITEM_SOURCE_LAYOUT, kSelectionItem, C.Template);
    ASSERT_NE(Node.Item, nullptr);
    VOID *Record = BuildValueRecord(&Node);
    ASSERT_NE(Record, nullptr);
    EXPECT_EQ(((VALUE_OPTION_LIST *)Record)->Kind, (UINT32)VALUE_KIND_OPTION_LIST);
    EXPECT_EQ(OptionTexts(Record), C.Options);
    EXPECT_NE((const VOID *)((const VALUE_OPTION_ITEM *)((VALUE_OPTION_LIST *)Record)->Items)[0].Text,
              (const VOID *)Texts[0])
        << "the control frees its texts: they are copies";
    gBS->FreePool(((VALUE_OPTION_LIST *)Record)->Items);
    gBS->FreePool(Record);
    Node.ValueKind = VALUE_KIND_STRING;
    EXPECT_EQ(BuildValueRecord(&Node), nullptr) << "only an option list is made from the record";
    gBS->FreePool(Node.Item);
  }

  GUI_NODE_ITEM *Item = GuiNodeNewItem(ITEM_SOURCE_LAYOUT, kSelectionItem, &Owned);
  ASSERT_NE(Item, nullptr);
  VOID *Data = nullptr;
  UINT32 Size = 0;
  FetchBoundData(Item, &Data, &Size);
  ASSERT_EQ(Size, 8u);
  UINT64 Shown = 0;
  std::memcpy(&Shown, Data, sizeof(Shown));
  EXPECT_EQ(Shown, 2u);
  gBS->FreePool(Data);
  UINT32 Chosen = 0x00010001;  // the list box's index: only its 16 bits count
  CONTROL_EVENT Event = {CONTROL_EVENT_ACTIVATED, 0, 0, 0};
  OnWidgetEvent((UINT64)(UINTN)Item, &Event, &Chosen);
  EXPECT_EQ(Owned.Selection, 1);
  EXPECT_EQ(gTemplateSeen, &Owned) << "the record's callback ran";
  EXPECT_EQ(gSelectionSeen, 1) << "with the choice already in the record";
  gBS->FreePool(Item);
}

// A board subtitle asks the board for the readout of its setup item and
// column, and only while its form is shown; its state follows the setup
// item's question.
struct ReadoutCall {
  UINT16 Item;
  UINT8 Column;
};
std::vector<ReadoutCall> gReadouts;
VOID FakeItemText(UINT16 Item, UINT8 Column, CHAR16 **Text) {
  gReadouts.push_back({Item, Column});
  *Text = StrDuplicate(u"1.350V");
}

TEST_F(BindingTest, ABoardSubtitleShowsTheBoardsReadoutOnlyOnItsForm) {
  BOARD_ITEM_TEXT_CALLBACK SavedCallback = BoardItemTextCallback;
  UINT16 SavedForm = LastFormIdShown;
  BoardItemTextCallback = FakeItemText;
  gReadouts.clear();
  CONTROL_INFO Control = {};
  BOARD_SUBTITLE_RECORD Record = {1018, 10008, 255, &Control};
  GUI_NODE_ITEM *Item = GuiNodeNewItem(ITEM_SOURCE_ENGINE, ITEM_KIND_BOARD_SUBTITLE, &Record);
  ASSERT_NE(Item, nullptr);
  EXPECT_EQ(ItemQuestion(Item), &Control);

  VOID *Data = nullptr;
  UINT32 Size = 0;
  LastFormIdShown = 10002;
  FetchBoundData(Item, &Data, &Size);
  EXPECT_EQ(Data, nullptr) << "another form is shown";
  EXPECT_TRUE(gReadouts.empty());

  LastFormIdShown = 10008;
  FetchBoundData(Item, &Data, &Size);
  ASSERT_NE(Data, nullptr);
  EXPECT_EQ(std::u16string((const char16_t *)Data), u"1.350V");
  EXPECT_EQ(Size, 7u * sizeof(CHAR16));
  ASSERT_EQ(gReadouts.size(), 1u);
  EXPECT_EQ(gReadouts[0].Item, 1018);
  EXPECT_EQ(gReadouts[0].Column, 255);
  gBS->FreePool(Data);
  gBS->FreePool(Item);
  BoardItemTextCallback = SavedCallback;
  LastFormIdShown = SavedForm;
}

}  // namespace
}  // namespace frontend_tests
