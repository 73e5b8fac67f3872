// The list box and the combo box: rows of option lists of every size and
// their reuse, the option tags, the list keys, the modal-dialog choice, and
// the combo box's shown option, popup and choice.
#include "gui/controls/ComboBox.h"
#include "gui/controls/ListBox.h"
#include "gui/controls/OptionTags.h"
#include "tests/gui/ControlKit.h"
#include "tests/gui/FixedFont.h"

namespace gui_tests {
namespace {

// Drives list boxes and combo boxes with option lists built in pool memory and checks their rows,
// focus, popup and reported events. The helpers build a record and a bound 16-bit index, the
// fixtures wire them into a control, and a recording handler turns each event into text in this
// log. Reading the log does not empty it, so a test clears it before a step whose events it wants
// alone. The combo box tests build on the list box fixture, as a combo box shows its options in a
// list of the same kind. Modal selection state is global and is reset before each test.
std::vector<std::string> gListEvents;
// Writes an event as "9:2" when it carries a value and as "13" when it does not. The value is read
// as a 32-bit number, so a sender has to pass a pointer to one.
VOID RecordList(UINT64 Context, CONTROL_EVENT *Event, VOID *Value) {
  gListEvents.push_back(std::to_string(Event->Code) +
                        (Value != nullptr ? ":" + std::to_string(*(UINT32 *)Value) : ""));
}
std::string Events() {
  std::string Out;
  for (const std::string &E : gListEvents) Out += (Out.empty() ? "" : " ") + E;
  return Out;
}

// An option list of the given texts in pool memory (the list owns its item
// array; the texts stay the test's).
VOID *Options(const std::vector<const char16_t *> &Texts) {
  VALUE_OPTION_LIST *List = (VALUE_OPTION_LIST *)DxeAllocateZeroPool(sizeof(VALUE_OPTION_LIST));
  List->Kind = VALUE_KIND_OPTION_LIST;
  // The count field is 16 bits wide, so a list may have at most 65535 texts before the cast cuts
  // it.
  List->Count = (UINT16)Texts.size();
  VALUE_OPTION_ITEM *Items = (VALUE_OPTION_ITEM *)DxeAllocateZeroPool(Texts.size() * sizeof(VALUE_OPTION_ITEM));
  for (size_t Index = 0; Index < Texts.size(); Index++) {
    Items[Index].Kind = VALUE_KIND_OPTION_ITEM;
    Items[Index].Format = DISPLAY_FORMAT_STRING;
    // The item borrows the pointer, so the characters have to outlive the control that shows them.
    // String literals do, and Numbered keeps its strings in a global for this reason.
    Items[Index].Text = (CHAR16 *)Texts[Index];
  }
  List->Items = Items;
  return List;
}

// Owns the strings that numbered options point into. Each call of Numbered replaces the contents,
// so a test can compare a row with the entry of the latest list.
std::vector<std::u16string> gTexts;
VOID *Numbered(size_t Count) {
  gTexts.clear();
  // The letters repeat after 26, so options 0 and 26 both read "Option A"; a text alone does not
  // identify a row in a long list.
  for (size_t Index = 0; Index < Count; Index++) gTexts.push_back(u"Option " + std::u16string(1, u'A' + Index % 26));
  std::vector<const char16_t *> Pointers;
  // Pointers are taken in a second pass, once gTexts has stopped growing: a push_back can move the
  // strings, and short ones keep their characters inside the string object.
  for (const std::u16string &Text : gTexts) Pointers.push_back(Text.c_str());
  return Options(Pointers);
}

// The controls are bound to a 16-bit index, so the copy in pool memory has just that size.
VOID *Index16(UINT16 Index) { return PoolCopy(&Index, sizeof(Index)); }

class ListBoxTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The fonts come first because registering them provides the default typeface, whose face the
    // fixed font then replaces. Without the assertion a missing typeface would show up later as a
    // crash.
    RegisterEmbeddedFonts();
    ASSERT_NE(gDefaultTypeface, nullptr);
    FixedFont::Install(TypefaceGetFace(gDefaultTypeface));  // every row 20 pixels high
    gListEvents.clear();
    // These globals outlive a test. A dialog flag left at 1 would send choices to SelectionIndex
    // instead of the handler, and -1 cannot be mistaken for a chosen row.
    ModalDialogActive = 0;
    SelectionMade = 0;
    SelectionIndex = -1;
  }
  void TearDown() override {
    // Cleared before the base class takes the controls down, so the teardown does not run in modal
    // state.
    ModalDialogActive = 0;
    ControlTest::TearDown();
  }

  CListBox *MakeList(VOID *Record, CWidget *Parent = nullptr) {
    CListBox *List = CListBox::Create(Parent != nullptr ? Parent : Page->GetWidget());
    List->Release();
    Place(List, 10, 10, 300, 100);
    // A choice from a list whose widget is not interactive is dropped, so without this the event
    // checks would see nothing.
    List->GetWidget()->SetInteractive(TRUE);
    List->SetEventHandler(RecordList);
    List->SetEventContext(0x4000);
    List->SetValueKind(VALUE_KIND_OPTION_LIST);
    List->SetDisplayFormat(DISPLAY_FORMAT_TEXT);
    // The kind and the display format are in place before the record arrives, and the bound index
    // comes last, when there are options for it to select from.
    List->SetValueRecord(Record);
    List->SetBoundData(Index16(0));
    return List;
  }
  static UINT32 RowChildren(CListBox *List) {
    UINT32 Count = 0;
    // Counts the widgets actually present, whoever made them, and not RowCount, so a row widget
    // left behind by the list would be noticed.
    for (CWidget *Child = List->ListContent->GetFirstChild(); Child != nullptr; Child = Child->GetNextSibling()) {
      Count++;
    }
    return Count;
  }
  // The rows stand one below the other, the first at the top.
  static void ExpectStacked(CListBox *List) {
    INT32 Y = 0;
    for (UINT32 Row = 0; Row < List->RowCount; Row++) {
      CWidget *Widget = List->Rows[Row]->GetWidget();
      // Heights are added up rather than assumed, so the check also holds for rows of different
      // heights. The assertion leaves this helper alone; the calling test goes on.
      ASSERT_EQ(Widget->GetY(), Y) << "row " << Row;
      Y += Widget->GetHeight();
    }
  }
  static std::u16string RowText(CListBox *List, UINT32 Row) {
    return List->Rows[Row]->Text != nullptr ? std::u16string(List->Rows[Row]->Text) : u"";
  }
};

TEST_F(ListBoxTest, EveryOptionOfAListGetsARow) {
  // The counts sit around the 8-bit limit: kept in a byte, 256 would become 0 and 300 would become
  // 44.
  for (UINT32 Count : {1u, 2u, 255u, 256u, 300u}) {
    SCOPED_TRACE(Count);
    CListBox *List = MakeList(Numbered(Count));
    EXPECT_EQ(List->RowCount, Count) << "all 16 bits of the count";
    EXPECT_EQ(RowChildren(List), Count);
    EXPECT_EQ(List->VisibleRows, (INT16)(Count < 10 ? Count : 10));
    EXPECT_EQ(RowText(List, Count - 1), gTexts[Count - 1]);
    INT32 RowHeight = List->Rows[0]->GetWidget()->GetHeight();
    ASSERT_GT(RowHeight, 0);
    // The view stops growing at 10 rows. With rows of 20 pixels, one option gives 28 and ten or
    // more give 208, the 8 being extra height around the rows.
    EXPECT_EQ(List->GetWidget()->GetHeight(), (INT32)(Count < 10 ? Count : 10) * RowHeight + 8)
        << "as high as its visible rows";
    // The list is taken off the page so the next count starts with one list there.
    Page->GetWidget()->RemoveChild(List->GetWidget());
  }
}

TEST_F(ListBoxTest, ANewListReusesMakesAndRemovesRows) {
  CListBox *List = MakeList(Numbered(5));
  // Kept to compare by pointer later: equal addresses show that the row survived the new record
  // and was not rebuilt.
  CWidget *First = List->Rows[0]->GetWidget();
  ExpectStacked(List);
  List->SetValueRecord(Numbered(2));
  EXPECT_EQ(RowChildren(List), 2u) << "the surplus rows are gone";
  EXPECT_EQ(List->Rows[0]->GetWidget(), First) << "the rows are reused";
  ExpectStacked(List);
  List->SetValueRecord(Numbered(7));
  EXPECT_EQ(RowChildren(List), 7u) << "the missing rows are made";
  ExpectStacked(List);
  List->Rows[6]->Activate();
  EXPECT_EQ(Events(), "9:6") << "a new row reports through its own delegate";
  // A child the list did not make is left alone.
  CWidget *Stranger = Box(List->ListContent, 0, 0, 5, 5);
  // One row plus the foreign widget makes 2. Removing surplus rows must go by the rows the list
  // knows, not by clearing its content widget.
  List->SetValueRecord(Numbered(1));
  EXPECT_EQ(RowChildren(List), 2u);
  EXPECT_EQ(List->ListContent->GetLastChild(), Stranger);
}

// Fields are found by position, not by separators: the length at 4, the text colour at 7, the
// background at 16 and the text at 25. A length beyond the end is cut, so 20 yields the 5
// characters of "Short". Hex digits must be capitals: FFff0000 reads as FF000000.
TEST_F(ListBoxTest, TagsAreReadAtTheirPositionsWithinTheText) {
  struct Case {
    const char16_t *Text;
    bool Tag;
    const char16_t *Shown;
    UINT32 Color, Background;
  } Cases[] = {
      {u"[:C 05 FFFF0000 FF00FF00 Hello world", true, u"Hello", 0xFFFF0000, 0xFF00FF00},
      {u"[:C 0x FFff0000 FF00FF00 Hi", true, u"", 0xFF000000, 0xFF00FF00},  // x and f count as 0
      {u"[:C 20 FF000000 FF000000 Short", true, u"Short", 0xFF000000, 0xFF000000},
      {u"[:C 05 FF000000", false, u"", 0, 0},  // shorter than its fixed positions
      {u"[:D 05 FF000000 FF000000 Hello", false, u"", 0, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::string(C.Text, C.Text + std::char_traits<char16_t>::length(C.Text)));
    OPTION_COLOR_TAG Tag;
    ASSERT_EQ(ParseColorTag((const CHAR16 *)C.Text, &Tag), (BOOLEAN)C.Tag);
    // After a refused tag the structure was never initialised here, so its fields must not be
    // read.
    if (!C.Tag) continue;
    EXPECT_EQ(std::u16string((const char16_t *)Tag.Text, Tag.Length), C.Shown);
    EXPECT_EQ(Tag.TextColor, C.Color);
    EXPECT_EQ(Tag.Background, C.Background);
  }
  OPTION_STATUS_TAG Status;
  // In a status tag the closing bracket stands at position 12 and the text starts at 13. The last
  // text below has its bracket at 10 and is refused although it looks complete.
  ASSERT_TRUE(ParseStatusTag(u"[:x 05 R    ]Fault", &Status));
  EXPECT_EQ(Status.Mode, 2);
  EXPECT_EQ(Status.Color, (UINT32)OPTION_STATUS_RED);
  EXPECT_EQ(std::u16string((const char16_t *)Status.Text, Status.Length), u"Fault");
  ASSERT_TRUE(ParseStatusTag(u"[:N FF B    ]ok", &Status));
  EXPECT_EQ(Status.Mode, 1);
  EXPECT_EQ(Status.Length, 2u) << "cut to the text that is there";
  EXPECT_FALSE(ParseStatusTag(u"[:x 05 R  ]", &Status));
  // A row of a colour-tagged option shows the tagged characters in colour.
  CListBox *List = MakeList(Options({u"[:C 03 FFFF0000 FF0000FF Redish", u"Plain"}));
  EXPECT_EQ(RowText(List, 0), u"Red");
  EXPECT_EQ(List->Rows[0]->Label->GetWidget()->GetForegroundColor(), 0xFFFF0000u);
  EXPECT_EQ(List->Rows[0]->GetWidget()->GetBackgroundColor(), 0xFF0000FFu);
}

TEST_F(ListBoxTest, ListKeys) {
  CListBox *List = MakeList(Numbered(25));
  // The steps build on each other: a row starts from the focus the row before it left. Plain moves
  // report nothing, while Plus and Minus move and choose in one go.
  struct Step {
    UINT32 Action;
    INT16 Focused;
    const char *Events;
  } Steps[] = {
      {NavPageDown, 19, ""},  // the first row below the view (10) + 9
      {NavPageDown, 24, ""},  // at most the last
      {NavUp, 23, ""},
      {NavHome, 0, ""},
      {NavMinus, 24, "9:24"},  // wraps to the last and chooses it
      {NavPlus, 0, "9:0"},     // and back to the first
      {NavEnd, 24, ""},
      {NavDown, 24, ""},
      {NavSelect, 24, "9:24"},
  };
  for (const Step &S : Steps) {
    SCOPED_TRACE(S.Action);
    gListEvents.clear();
    EXPECT_TRUE(List->OnKey(S.Action));
    EXPECT_EQ(List->FocusedRow, S.Focused);
    EXPECT_EQ(Events(), S.Events);
    // Paging counts from the first visible row, so the scrolling has to finish before the next
    // step or PageDown would start from a view still in motion.
    Run(200);  // the scroll into view
  }
  // The selected row, 3, and the focused row, 20, are set apart on purpose. Esc reports 13 without
  // a value and gives up the focus position, not the selection.
  List->SetBoundData(Index16(3));
  List->FocusRow(20);
  gListEvents.clear();
  EXPECT_TRUE(List->OnKey(NavExit));
  EXPECT_EQ(Events(), "13");
  EXPECT_EQ(List->FocusedRow, 3) << "back to the selected row";
  // A key the list has no use for returns FALSE, so the caller can offer it elsewhere.
  EXPECT_FALSE(List->OnKey(NavLetter));
}

// A list without rows keeps its moves, but Esc still reaches the handler:
// the page around an empty list must stay leavable by the keyboard.
TEST_F(ListBoxTest, EscOnAnEmptyListStillReportsTheDismissal) {
  CListBox *List = MakeList(Numbered(0));
  ASSERT_EQ(List->RowCount, 0u);
  for (UINT32 Action : {NavUp, NavDown, NavSelect, NavHome, NavEnd}) {
    gListEvents.clear();
    // The moves are still taken, so they cannot wander off to other controls, but there is no row
    // index they could report.
    EXPECT_TRUE(List->OnKey(Action));
    EXPECT_EQ(Events(), "") << Action;
  }
  EXPECT_TRUE(List->OnKey(NavExit));
  EXPECT_EQ(Events(), "13");
}

TEST_F(ListBoxTest, AHiddenStatusRowStaysOutOfReach) {
  // The status text is an option in the record but gets no row, so three options make two rows.
  // Key handling must use the row count; with the option count, End would go to row 2, which does
  // not exist.
  CListBox *List = MakeList(Options({u"Auto", u"Manual", u"[:x 04 R    ]Fail"}));
  EXPECT_EQ(List->RowCount, 2u);
  EXPECT_EQ(RowChildren(List), 2u);
  EXPECT_TRUE(List->OnKey(NavEnd));
  EXPECT_EQ(List->FocusedRow, 1) << "the last row that exists";
  List->OnKey(NavHome);
  // Minus on row 0 wraps to the last row made, 1, and Plus from there returns to 0.
  List->OnKey(NavMinus);
  EXPECT_EQ(List->FocusedRow, 1);
  List->OnKey(NavPlus);
  EXPECT_EQ(List->FocusedRow, 0);
  List->OnKey(NavPageDown);
  EXPECT_EQ(List->FocusedRow, 0) << "no paging with a hidden row";
}

TEST_F(ListBoxTest, WhileAModalDialogRunsAChoiceEndsTheModalLoop) {
  CListBox *List = MakeList(Numbered(4));
  ModalDialogActive = 1;
  List->FocusRow(2);
  // With a dialog running the choice goes into the two globals, and the application is told to
  // leave its modal loop; the code that opened the dialog can then read the index.
  List->OnKey(NavSelect);
  EXPECT_EQ(Events(), "") << "no handler call";
  EXPECT_EQ(SelectionIndex, 2);
  EXPECT_EQ(SelectionMade, 1);
  EXPECT_EQ(App()->LeaveModal, 1);
  // Without a focusable widget a choice is nothing.
  ModalDialogActive = 0;
  SelectionMade = 0;
  List->GetWidget()->SetInteractive(FALSE);
  // The row is activated directly, past any focus check on the keys, so it is the choice itself
  // that must test the list's widget.
  List->Rows[1]->Activate();
  EXPECT_EQ(SelectionMade, 0);
  EXPECT_EQ(Events(), "");
  // A click outside dismisses only when asked to.
  List->GetWidget()->SetInteractive(TRUE);
  List->OnReleaseElsewhere(0, 0, 0, nullptr);
  List->CloseOnOutsideClick = 1;
  List->OnReleaseElsewhere(0, 0, 0, nullptr);
  // A single 13 covers both releases: the first, with the flag still 0, added nothing.
  EXPECT_EQ(Events(), "13");
}

class ComboBoxTest : public ListBoxTest {
 protected:
  // Builds a combo box of 200 by 30 on the page or on a given parent. RegisterFocus comes last,
  // when the control is interactive and has its options, so that it can take the focus.
  CComboBox *MakeCombo(VOID *Record, UINT16 Index, CWidget *Parent = nullptr, INT32 Y = 10) {
    CComboBox *Combo = CComboBox::Create(Parent != nullptr ? Parent : Page->GetWidget());
    Combo->Release();
    Place(Combo, 10, Y, 200, 30);
    Combo->GetWidget()->SetInteractive(TRUE);
    Combo->SetEventHandler(RecordList);
    Combo->SetEventContext(0x5000);
    Combo->ApplyAttributes(nullptr);
    Combo->SetValueKind(VALUE_KIND_OPTION_LIST);
    Combo->SetValueRecord(Record);
    Combo->SetDisplayFormat(DISPLAY_FORMAT_TEXT);
    Combo->SetBoundData(Index16(Index));
    Combo->RegisterFocus();
    return Combo;
  }
  // Reads the label of the closed combo box, not a row of its popup; a label without text counts
  // as empty.
  static std::u16string Shown(CComboBox *Combo) {
    return Combo->Label->Text != nullptr ? std::u16string(Combo->Label->Text) : u"";
  }
};

TEST_F(ComboBoxTest, TheChosenOptionAndTheStatusDisplay) {
  CComboBox *Combo = MakeCombo(Numbered(3), 1);
  EXPECT_EQ(Shown(Combo), u"Option B");
  EXPECT_TRUE(Combo->Button->GetWidget()->IsVisible());
  EXPECT_TRUE(Combo->GetWidget()->GetFrameBorder());
  CComboBox *Status = MakeCombo(Options({u"Auto", u"Manual", u"[:x 04 R    ]Fail"}), 0);
  // Index 0 is bound, yet the label shows "Fail": a status option takes the display over whatever
  // is selected. The box then gives up its button and frame, since it reads as a message and not
  // as a choice.
  EXPECT_EQ(Shown(Status), u"Fail");
  EXPECT_EQ(Status->Label->GetWidget()->GetForegroundColor(), (UINT32)OPTION_STATUS_RED);
  EXPECT_FALSE(Status->Button->GetWidget()->IsVisible());
  EXPECT_FALSE(Status->GetWidget()->GetFrameShadow());
  EXPECT_FALSE(Status->GetWidget()->GetFrameBorder());
  EXPECT_EQ(Status->Popup->RowCount, 2u);
  CComboBox *Colored = MakeCombo(Options({u"One", u"[:C 04 FF00FF00 FF000000 Greenery"}), 1);
  EXPECT_EQ(Shown(Colored), u"Gree");
  EXPECT_EQ(Colored->Label->GetWidget()->GetForegroundColor(), 0xFF00FF00u);
  // An index past the options leaves the text.
  Colored->SetBoundData(Index16(7));
  EXPECT_EQ(Shown(Colored), u"Gree");
}

TEST_F(ComboBoxTest, ThePopupOpensClosesAndPassesTheChoiceOn) {
  CComboBox *Combo = MakeCombo(Numbered(4), 0);
  Focus->SetFocus(Combo->GetWidget());
  // Focusing the combo box can itself notify the page, so the log is emptied after it and before
  // the popup opens.
  Log.clear();
  EXPECT_TRUE(Combo->OnKey(NavSelect));
  EXPECT_EQ(Combo->Open, 1);
  // Input does not count as idle while the popup is open; the closing must set the flag back, as
  // checked below for a choice.
  EXPECT_EQ(GuiInputIdle, 0);
  EXPECT_TRUE(Combo->Popup->GetWidget()->IsVisible());
  EXPECT_GT(Combo->Popup->GetWidget()->GetY(), 0) << "below the combo box";
  // A release on one of its rows keeps it open; the row's click chooses.
  CWidget *Row = Combo->Popup->Rows[2]->GetWidget();
  // The release arrives before the click. Were the popup closed by it, the row would be gone from
  // view and its click would choose nothing.
  Combo->OnReleaseElsewhere(0, 0, 0, Row);
  EXPECT_EQ(Combo->Open, 1);
  Combo->Popup->Rows[2]->OnClick(1, 1, 0, Row);
  EXPECT_EQ(Combo->Open, 0);
  EXPECT_EQ(GuiInputIdle, 1);
  EXPECT_EQ(Events(), "9:2") << "the choice reaches the combo box's handler";
  EXPECT_EQ(Joined(Log), "page.notify3 page.notify" + std::to_string(NOTICE_POPUP_CLOSED));
  // Esc in an open combo box closes it through event 13, choosing nothing.
  Combo->OnKey(NavSelect);
  gListEvents.clear();
  Combo->OnKey(NavExit);
  EXPECT_EQ(Combo->Open, 0);
  // The popup's own event 13 ends in the combo box, which uses it to close and does not pass it on
  // to its handler.
  EXPECT_EQ(Events(), "");
  // Plus on a closed combo box chooses the next option at once.
  Combo->OnKey(NavPlus);
  // The recording handler stores nothing, so the bound index is still 0 after the earlier choice
  // of row 2. Esc put the popup's focus back on that row, and Plus moves on to 1.
  EXPECT_EQ(Events(), "9:1");
  EXPECT_EQ(Combo->Open, 0);
  EXPECT_FALSE(Combo->Popup->GetWidget()->IsInteractive());
  // A release elsewhere closes it.
  Combo->OnClick(1, 1, 0, Combo->GetWidget());
  EXPECT_EQ(Combo->Open, 1);
  Combo->OnReleaseElsewhere(0, 0, 0, Page->GetWidget());
  EXPECT_EQ(Combo->Open, 0);
}

TEST_F(ComboBoxTest, NearTheBottomOfItsPageTheListOpensAbove) {
  // The list's container is raised; the page around that container bounds
  // the list.
  CTestItem *Inner = CTestItem::Make(Page->GetWidget(), 300, 250, "inner", &Log);
  Inner->GetWidget()->SetY(200);
  // The box sits at y 150 in a container that itself starts at 200, so its place on the outer page
  // is 350; the room below it has to be measured there.
  CComboBox *Low = MakeCombo(Numbered(5), 0, Inner->GetWidget(), 150);
  Low->OpenPopup();
  EXPECT_LT(Low->Popup->GetWidget()->GetY(), 0);
  // The popup's y is relative to the combo box, so above means negative: its own height and a gap
  // of 6. A list 108 high would stand at -114.
  EXPECT_EQ(Low->Popup->GetWidget()->GetY(), -Low->Popup->GetWidget()->GetHeight() - 6);
  Low->ClosePopup();
  // The same list in the same container, but at y 0, has room enough and opens downwards, so it is
  // the position that decides and not the raised container.
  CComboBox *High = MakeCombo(Numbered(5), 0, Inner->GetWidget(), 0);
  High->OpenPopup();
  EXPECT_GT(High->Popup->GetWidget()->GetY(), 0);
  High->ClosePopup();
  // Without a page around the combo box's container it opens below.
  CComboBox *Top = MakeCombo(Numbered(5), 0, Page->GetWidget(), 460);
  Top->OpenPopup();
  EXPECT_GT(Top->Popup->GetWidget()->GetY(), 0);
  Top->ClosePopup();
}

}  // namespace
}  // namespace gui_tests
