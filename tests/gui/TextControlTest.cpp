// Value text of every display format and base, and the text control, list
// row and action row.
#include <cstring>

#include "engine/post/PostKeys.h"
#include "gui/controls/TextControl.h"
#include "gui/controls/ValueText.h"
#include "tests/gui/ToolkitTest.h"

namespace gui_tests {
namespace {

class ValueTextTest : public ToolkitTest {};

std::u16string Take(CHAR16 *Text) {
  if (Text == nullptr) return u"(none)";
  std::u16string Copy(Text);
  DxeFreePool(Text);
  return Copy;
}

struct ToTextCase {
  UINT32 Format;
  UINT8 Base;
  std::vector<UINT8> Value;
  std::u16string Text;
};

std::vector<UINT8> Bytes(UINT64 Value, size_t Width) {
  std::vector<UINT8> Out(Width);
  std::memcpy(Out.data(), &Value, Width);
  return Out;
}

TEST_F(ValueTextTest, ValuesOfEveryFormatAndBaseAsText) {
  const char16_t Hello[] = u"hello";
  std::vector<UINT8> Text((const UINT8 *)Hello, (const UINT8 *)Hello + sizeof(Hello));
  const ToTextCase Cases[] = {
      {101, 0, Bytes(0xFF, 1), u"255"},
      {110, 0, Bytes(0xFF, 1), u"-1"},
      {102, 16, Bytes(0xFFFF, 2), u"65535"},
      {111, 16, Bytes(0x8000, 2), u"-32768"},
      {103, 32, Bytes(255, 4), u"FF"},
      {112, 0, Bytes((UINT32)-5, 4), u"-5"},
      {104, 0, Bytes(~0ull, 8), u"18446744073709551615"},  // unsigned 64 bits are never negative
      {113, 0, Bytes(~0ull, 8), u"-1"},
      {113, 0, Bytes(0x8000000000000000ull, 8), u"-9223372036854775808"},
      {113, 32, Bytes(~0ull, 8), u"FFFFFFFFFFFFFFFF"},
      {105, 0, Text, u"hello"},
      {114, 0, Text, u"hello"},
      {107, 0, Bytes(2, 1), u"1"},
      {107, 0, Bytes(0, 1), u"0"},
      {108, 0, {0xE8, 0x07, 3, 9}, u"03/09/2024"},  // month first
      {109, 0, {0xE8, 0x07, 3, 9, 7, 5, 9, 0}, u"07:05:09"},
      {116, 0, {0xE8, 0x07, 3, 9, 23, 59, 9, 0}, u"23:59"},
      {117, 0, Bytes(1, 8), u"(none)"},
  };
  for (const ToTextCase &Case : Cases) {
    CHAR16 *Out = (CHAR16 *)1;
    ValueToText(Case.Value.data(), &Out, Case.Format, Case.Base);
    EXPECT_EQ(Take(Out), Case.Text) << "format " << Case.Format << " base " << (int)Case.Base;
  }
}

TEST_F(ValueTextTest, TextsBackToValues) {
  struct Case {
    const char16_t *Text;
    UINT32 Format;
    UINT8 Base;
    bool Parsed;
    INT64 Value;
  } Cases[] = {
      {u"42", 103, 0, true, 42},         {u"  -7x", 112, 16, true, -7},   {u"+12", 113, 0, true, 12},
      {u"FF", 103, 32, true, 255},       {u"fg", 103, 32, false, 0},      {u"", 104, 32, true, 0},
      {u"9223372036854775807", 113, 0, true, INT64_MAX},
      {u"-9223372036854775808", 113, 0, true, INT64_MIN},
      {u"99999999999999999999", 104, 0, false, 0},  // does not fit: refused, not wrapped
      {u"10000000000000000", 104, 32, false, 0},     // 17 significant hex digits
      {u"000000000000000000A", 104, 32, true, 10},
  };
  for (const Case &C : Cases) {
    VOID *Value = (VOID *)1;
    TextToValue((const CHAR16 *)C.Text, &Value, C.Format, C.Base);
    if (!C.Parsed) {
      EXPECT_EQ(Value, nullptr) << "refused";
      continue;
    }
    ASSERT_NE(Value, nullptr);
    EXPECT_EQ(*(INT64 *)Value, C.Value);
    DxeFreePool(Value);
  }
  VOID *Copy = nullptr;
  TextToValue(u"abc", &Copy, 105, 0);
  EXPECT_EQ(Take((CHAR16 *)Copy), u"abc");
  VOID *Kept = (VOID *)0x1234;
  for (UINT32 Format : {107u, 108u, 109u}) {
    TextToValue(u"1", &Kept, Format, 0);
    EXPECT_EQ(Kept, (VOID *)0x1234) << "format " << Format << " leaves the value";
  }
  VOID *Untouched = (VOID *)0x99;
  EXPECT_EQ(HexTextToValue(u"1g", &Untouched), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Untouched, (VOID *)0x99);
  VOID *Zero = nullptr;
  ASSERT_EQ(HexTextToValue(u"", &Zero), EFI_SUCCESS);
  EXPECT_EQ(*(INT64 *)Zero, 0);
  DxeFreePool(Zero);
}

TEST_F(ValueTextTest, DigitCounts) {
  UINT32 V255 = 255, V0 = 0;
  INT32 Minus = -255;
  EXPECT_EQ(CountDigits(&V255, 0, 103), 3u);
  EXPECT_EQ(CountDigits(&V255, 16, 103), 3u);
  EXPECT_EQ(CountDigits(&V255, 32, 103), 2u);
  EXPECT_EQ(CountDigits(&V0, 0, 103), 0u);
  EXPECT_EQ(CountDigits(&Minus, 0, 112), 4u) << "the minus sign counts in base 0";
  EXPECT_EQ(CountDigits(&Minus, 16, 112), 3u);
  EXPECT_EQ(CountDigits(&V255, 8, 103), 0u);
  EXPECT_EQ(CountDigits(&V255, 0, 105), 0u);
  INT64 Number = 0;
  EXPECT_EQ(ReadValueByFormat(&V255, &Number, 106), 1u);
  EXPECT_EQ(Number, 0);
}

// The text control and the rows.
std::vector<std::string> gEvents;
VOID RecordEvent(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  gEvents.push_back(std::to_string(Event->Code) + ":" + std::to_string(Event->Index));
}

class TextControlTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    gEvents.clear();
    MakeScreen(400, 300);
    Page = CRecordingControl::Make(Screen, "page", &Log);
    Page->SetWidth(400);
    Page->SetHeight(300);
  }
  // A bound text of the pool, as the binding hands it over.
  static VOID *BoundText(const char16_t *Text) {
    UINTN Size = (std::char_traits<char16_t>::length(Text) + 1) * 2;
    VOID *Copy = DxeAllocatePool(Size);
    std::memcpy(Copy, Text, Size);
    return Copy;
  }
  CallLog Log;
  CWidget *Page = nullptr;
};

TEST_F(TextControlTest, ATextControlSizesItselfToItsText) {
  CTextControl *Text = CTextControl::Create(Page);
  Text->Release();
  CWidget *Own = Text->GetWidget();
  EXPECT_EQ(Text->Label->FontSize, 20);
  EXPECT_EQ(Text->Label->GetWidget()->GetWidth(), 300);
  Own->SetFitHeight(TRUE);
  Text->ApplyAttributes(nullptr);
  Text->SetDisplayFormat(DISPLAY_FORMAT_STRING);
  Text->SetBoundData(BoundText(u"Boot Option #1"));
  EXPECT_EQ(std::u16string(Text->Text), u"Boot Option #1");
  EXPECT_EQ(std::u16string(Text->Label->Text), std::u16string(Text->Text)) << "the label keeps a copy";
  INT32 LabelHeight = Text->Label->GetWidget()->GetHeight();
  EXPECT_EQ(LabelHeight, 20 + 4 + 4) << "one line of 20 x 1.0 + 4, and 4";
  EXPECT_EQ(Own->GetHeight(), LabelHeight);
  // A minimum height above the text's wins.
  UINT16 Minimum = 40;
  ATTRIBUTE_RECORD *List = nullptr;
  AttributeListAppend(&List, 402, 2, &Minimum);
  Text->ApplyAttributes(List);
  Text->SetBoundData(BoundText(u"Other"));
  EXPECT_EQ(Own->GetHeight(), 40);
  Text->SetBoundData(BoundText(u""));
  EXPECT_EQ(Own->GetHeight(), 0) << "an empty text takes no room";
  FreeAttributeList(&List);
}

TEST_F(TextControlTest, NumbersShowWithBaseZeroAndUnsignedStaysUnsigned) {
  CTextControl *Text = CTextControl::Create(Page);
  Text->Release();
  UINT64 *Value = (UINT64 *)DxeAllocatePool(8);
  *Value = ~0ull;
  Text->SetDisplayFormat(DISPLAY_FORMAT_U64);
  Text->SetBoundData(Value);
  EXPECT_EQ(std::u16string(Text->Text), u"18446744073709551615");
  Text->SetBoundData(Value);  // the same data again is not freed
  EXPECT_EQ(Text->BoundData, Value);
}

TEST_F(TextControlTest, ClicksReportUnlessGrayedOrSuppressed) {
  CTextControl *Text = CTextControl::Create(Page);
  Text->Release();
  Text->SetEventHandler(RecordEvent);
  Text->OnClick(1, 1, 0, Text->GetWidget());
  EXPECT_EQ(gEvents, std::vector<std::string>{"32:0"}) << "no context or focus test for clicks";
  for (UINT32 State : {CONTROL_STATE_GRAYED, CONTROL_STATE_SUPPRESSED}) {
    Text->SetState(State);
    Text->OnClick(1, 1, 0, Text->GetWidget());
    Text->OnPointerHover(1, 1, 0, Text->GetWidget());
  }
  EXPECT_EQ(gEvents.size(), 1u);
  EXPECT_EQ(Text->Hover, 0u);
}

TEST_F(TextControlTest, TextAndBackgroundFollowTheStateAndTheNormalBackgroundIsAlwaysApplied) {
  CTextControl *Text = CTextControl::Create(Page);
  Text->Release();
  CWidget *Own = Text->GetWidget();
  CWidget *LabelWidget = Text->Label->GetWidget();
  Text->TextColors[VisualFocused] = 0xFF00FF00;
  Text->BackgroundColors[VisualFocused] = 0xFF202020;
  Text->TextColors[VisualHover] = 0;  // keeps the current text colour
  Text->OnFocus();
  EXPECT_EQ(LabelWidget->GetForegroundColor(), 0xFF00FF00u);
  EXPECT_EQ(Own->GetBackgroundColor(), 0xFF202020u);
  EXPECT_EQ(Joined(Log), "page.notify65537");
  Text->OnPointerHover(1, 1, 0, Own);
  EXPECT_EQ(LabelWidget->GetForegroundColor(), 0xFF00FF00u);
  Text->OnPointerLeave(1, 1, 0, Own);
  Text->OnBlur();
  EXPECT_EQ(LabelWidget->GetForegroundColor(), 0xFF404040u);
  EXPECT_EQ(Own->GetBackgroundColor(), 0u) << "the normal background of 0 is applied";
}

class CRowDelegate : public CControlDelegate {
 public:
  explicit CRowDelegate(int *Chosen) : CControlDelegate(nullptr), Chosen(Chosen) {}
  VOID Invoke(INT32 Value) override { *Chosen = Value; }
  int *Chosen;
};

TEST_F(TextControlTest, AListRowReportsItsIndexThroughItsDelegate) {
  CListRow *Row = CListRow::Create(Page, 250);
  Row->Release();
  CWidget *Own = Row->GetWidget();
  EXPECT_EQ(Own->GetWidth(), 250);
  EXPECT_TRUE(Own->IsInteractive());
  EXPECT_TRUE(Own->IsPointerTarget());
  EXPECT_FALSE(Own->GetDrawsContent()) << "a row has no surface of its own";
  EXPECT_EQ(Row->Label->RightInset, 10);
  int Chosen = -1;
  CRowDelegate *Delegate = new (RtlNoThrow) CRowDelegate(&Chosen);
  Row->SetDelegate(Delegate, 4);
  Delegate->Release();  // the row keeps its own reference
  Row->OnClick(2, 2, 0, Own);
  EXPECT_EQ(Chosen, 4);
  Row->OnFocus();
  EXPECT_EQ(Row->Focus, 1);
  EXPECT_TRUE(Log.empty()) << "a row's focus sends no notice";
  Row->ApplyAttributes(nullptr);
  EXPECT_EQ(Row->Label->GetWidget()->GetWidth(), 400) << "the label takes the row parent's width";
}

TEST_F(TextControlTest, AnActionRowActivatesOnSelectAndPassesTab) {
  CActionRow *Row = CActionRow::Create(Page);
  Row->Release();
  EXPECT_EQ(Row->GetWidget()->GetWidth(), 400);
  Row->SetEventHandler(RecordEvent);
  EXPECT_FALSE(Row->OnKey(NavNext));
  EXPECT_TRUE(Row->OnKey(NavSelect));
  EXPECT_TRUE(gEvents.empty()) << "no valid context: no event";
  Row->SetEventContext(77);
  EXPECT_TRUE(Row->OnKey(NavSelect));
  EXPECT_EQ(gEvents, std::vector<std::string>{"9:0"});
  EXPECT_TRUE(Row->OnKey(NavDown));
  EXPECT_EQ(Log.back(), "page.notify36873");
  Row->OnFocus();
  EXPECT_EQ(LastFocusedWidget, Row->GetWidget());
}

}  // namespace
}  // namespace gui_tests
