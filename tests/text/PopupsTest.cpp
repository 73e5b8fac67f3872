// The text popups: the engine's message boxes driven by scripted keys, their
// layout and progress bar, the text input box with its undo and password
// wipe, and the option list in item and option mode.
#include <algorithm>
#include <cstring>
#include <vector>

#include "browser/expr/Expression.h"
#include "browser/ui/Popups.h"
#include "engine/core/EngineState.h"
#include "engine/hooks/Hooks.h"
#include "engine/post/PostDialogs.h"
#include "engine/rtl/Rtl.h"
#include "host/bs/Pool.h"
#include "host/ifr/IfrBuilder.h"
#include "resources/strings/SetupStrings.h"
#include "text/PopupFixture.h"

namespace {

using testing_support::PopupTest;

// ---- Message boxes -------------------------------------------------------------------------

struct BoxScript {
  const char *Why;
  // Index into MessageTextTable.
  UINTN Record;
  // Chooses the buttons: in the scripts below 3 gives Yes and No, 1 a single Ok and 0 none.
  UINT8 Type;
  std::vector<host::KeyStroke> Keys;
  // The index of the button chosen, counted from 0; Esc answers 1, also in a box without buttons.
  UINT8 Expected;
};

class MessageBoxTest : public PopupTest, public ::testing::WithParamInterface<BoxScript> {};

TEST_P(MessageBoxTest, ShowEngineMessageBoxAnswersTheButtonChosen) {
  const BoxScript &Script = GetParam();
  // The keys are queued before the box opens, because the call below returns only when the box has
  // ended. The first comes after 100 ms and the others 200 ms apart, in 100 ns units.
  uint64_t Delay = 100 * 10000;
  for (const host::KeyStroke &Stroke : Script.Keys) {
    Fw().console().Input().Press(Stroke, Delay);
    Delay += 200 * 10000;
  }
  EXPECT_EQ(ShowEngineMessageBox(&MessageTextTable[Script.Record], Script.Type), Script.Expected) << Script.Why;
  // A box that closed too early, say on the Enter of the script without buttons, would leave the
  // Esc behind it unread.
  EXPECT_EQ(Fw().console().Input().Pending(), 0u) << "every scripted key was needed";
}

// Left on the first button and Right on a lone button are there to show that the highlight does
// not wrap round or leave the row of buttons.
INSTANTIATE_TEST_SUITE_P(
    Scripts, MessageBoxTest,
    ::testing::Values(BoxScript{"Yes at once", MESSAGE_EXIT_WITHOUT_SAVING, 3, {host::KeyStroke::Enter()}, 0},
                      BoxScript{"Right to No",
                                MESSAGE_EXIT_WITHOUT_SAVING,
                                3,
                                {host::KeyStroke::Scan(SCAN_RIGHT), host::KeyStroke::Enter()},
                                1},
                      BoxScript{"Esc", MESSAGE_EXIT_WITHOUT_SAVING, 3, {host::KeyStroke::Esc()}, 1},
                      BoxScript{"Left from Yes stays on Yes",
                                MESSAGE_SAVE_AND_EXIT,
                                3,
                                {host::KeyStroke::Scan(SCAN_LEFT), host::KeyStroke::Enter()},
                                0},
                      BoxScript{"no buttons: Enter does nothing, Esc ends it",
                                MESSAGE_GENERAL_HELP,
                                0,
                                {host::KeyStroke::Enter(), host::KeyStroke::Esc()},
                                1},
                      BoxScript{"one Ok, Right changes nothing",
                                MESSAGE_INVALID_INPUT_RANGE,
                                1,
                                {host::KeyStroke::Scan(SCAN_RIGHT), host::KeyStroke::Enter()},
                                0}));

TEST_F(PopupTest, TheExitConfirmationShowsItsTextsWithYesHighlighted) {
  Keys({Enter()});
  // The box has ended when the checks start, but its cells are still on the console, so no
  // snapshot is needed.
  ASSERT_EQ(ShowEngineMessageBox(&MessageTextTable[MESSAGE_EXIT_WITHOUT_SAVING], 3), 0);
  // 24 x 7 cells, centred: column 38, row 12.
  EXPECT_EQ(RowWith(" Exit Without Saving "), 12);
  // The 20 characters are centred in the 24 columns: 38 + (24 - 20) / 2 = 40.
  EXPECT_EQ(ConsoleRow(14).find("Quit without saving?"), 40u);
  // The buttons stand on the row above the bottom border: 12 + 7 - 2 = 17.
  EXPECT_EQ(ConsoleRow(17).substr(44, 3), "Yes");
  EXPECT_EQ(Console().Cell(44, 17).Attribute, MESSAGE_BOX_SELECTED_ATTRIBUTE);
  EXPECT_EQ(ConsoleRow(17).substr(52, 2), "No");
  EXPECT_EQ(Console().Cell(52, 17).Attribute, 0x1F) << "the box's colours";
  EXPECT_EQ(Console().Cell(38, 16).Char, BOXDRAW_VERTICAL_RIGHT) << "the separator";
}

TEST_F(PopupTest, TheGeneralHelpHasOneOkInTheMiddleAndLeftAlignedText) {
  Keys({Enter()});
  ASSERT_EQ(ShowEngineMessageBox(&MessageTextTable[MESSAGE_GENERAL_HELP], 0x11), 0);
  // The widest line, "F9: Load Optimized Defaults", makes it 31 wide; seven
  // lines make it 13 high: column 34, row 9.
  EXPECT_EQ(ConsoleRow(12).find("Enter: Select"), 35u);
  // Row 9 + 13 - 2 = 20 is the row above the bottom border, and column 34 + 15 = 49 is the middle
  // of the 31 columns.
  EXPECT_EQ(ConsoleRow(20).substr(49, 2), "Ok");
  EXPECT_EQ(Console().Cell(49, 20).Attribute, MESSAGE_BOX_SELECTED_ATTRIBUTE);
}

TEST_F(PopupTest, ALongTextGivesABoxOf45ColumnsWrappedInside) {
  std::u16string Long;
  // Twelve times five characters make 60, more than the 43 columns inside the box, so the text has
  // to take a second line.
  for (int Word = 0; Word < 12; Word++) {
    Long += u"word ";
  }
  MESSAGE_TEXT_RECORD Record = {0, STR_WARNING, 0, MESSAGE_OWN_HANDLE, OwnString(Long), {0}};
  Keys({Esc()});
  ASSERT_EQ(ShowEngineMessageBox(&Record, 1), 1);
  // Two lines of text: 8 rows, from row 11; columns 27 to 71.
  EXPECT_EQ(Console().Cell(27, 11).Char, BOXDRAW_DOWN_RIGHT);
  EXPECT_EQ(Console().Cell(71, 11).Char, BOXDRAW_DOWN_LEFT);
  std::string First = ConsoleRow(13).substr(28, 43);
  std::string Second = ConsoleRow(14).substr(28, 43);
  // "word" has a single w, so counting that letter counts the words, however they are divided
  // between the two lines.
  EXPECT_EQ(std::count(First.begin(), First.end(), 'w') + std::count(Second.begin(), Second.end(), 'w'), 12)
      << "every word inside the 43 columns";
  // ConsoleRow gives ASCII, in which a box-drawing character shows as a question mark.
  EXPECT_EQ(ConsoleRow(13)[71], '?') << "the right border, not text";
}

// The block cells of a row in the active buffer.
int BlocksOnRow(UINTN Row) {
  int Count = 0;
  for (UINTN Column = 0; Column < TextScreenColumns; Column++) {
    // Reads the engine's own screen buffer, which is stored row after row: column 5 of row 2 is
    // cell 2 * TextScreenColumns + 5.
    Count += ActiveScreen->Characters[Row * TextScreenColumns + Column] == BLOCKELEMENT_FULL_BLOCK ? 1 : 0;
  }
  return Count;
}

TEST_F(PopupTest, TheProgressBarShowsItsPercentAndItsShareOfTheBar) {
  VOID *Handle = nullptr;
  // 23 columns of text make the box 27 wide: a bar of 25 cells, one for
  // every 4 per cent.
  ASSERT_EQ(TextProgressBox(1, u"Copy", u"Copying twenty files...", nullptr, 0, &Handle, nullptr), EFI_SUCCESS);
  ASSERT_NE(Handle, nullptr);
  // The handle is the message box itself, so the test can work out the rows from its position and
  // size.
  MESSAGE_BOX *Box = (MESSAGE_BOX *)Handle;
  // The bar is on the last row inside the frame, with the percentage on the row above it.
  UINTN BarRow = Box->Row + Box->Height - 2;
  UINTN Room = Box->Width - 2u;
  ASSERT_EQ(TextProgressBox(2, nullptr, nullptr, nullptr, 42, &Handle, nullptr), EFI_SUCCESS);
  EXPECT_NE(BufferRow(BarRow - 1).find("42%"), std::string::npos);
  int Blocks = BlocksOnRow(BarRow);
  EXPECT_EQ(Room, 25u);
  // 42 per cent of 25 cells is 10.5, which is drawn as 11.
  EXPECT_EQ(Blocks, 11) << "about 42 per cent of the bar";
  // A value above 100 is shown as 100% and fills the bar without running over the border.
  ASSERT_EQ(TextProgressBox(2, nullptr, nullptr, nullptr, 150, &Handle, nullptr), EFI_SUCCESS);
  EXPECT_NE(BufferRow(BarRow - 1).find("100%"), std::string::npos);
  EXPECT_EQ(BlocksOnRow(BarRow), (int)Room) << "a full bar";
  // The bar keeps the box's background bits and has cyan as its foreground.
  EXPECT_EQ(BufferAttribute(Box->Column + 1, BarRow), (Box->Background & 0x70) | EFI_CYAN);
  ASSERT_EQ(TextProgressBox(3, nullptr, nullptr, nullptr, 0, &Handle, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Handle, nullptr);
}

// ---- Popup edit ---------------------------------------------------------------------------------

int gUnhandledKeys;
VOID CountUnhandledKey(VOID) { gUnhandledKeys++; }
const HOOK_PROC kUnhandled[] = {CountUnhandledKey};
const HOOK_ENTRY kUnhandledEntry[] = {{HOOK_UNHANDLED_KEY, HookKindNone, "UnhandledKeyHook", 0, 1}};
// While this table is selected, a key that the edit box hands on as unhandled raises
// gUnhandledKeys.
const HOOK_TABLE kUnhandledTable = {kUnhandledEntry, 1, kUnhandled, nullptr, nullptr, nullptr, nullptr, nullptr};

struct EditReport {
  int Calls = 0;
  // Null after Esc, otherwise the record handed to the callback.
  CONTROL_CALLBACK_DATA *Last = nullptr;
  std::u16string Text;
};
VOID RecordEditReport(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  EditReport *Report = (EditReport *)Owner;
  Report->Calls++;
  Report->Last = (CONTROL_CALLBACK_DATA *)Record;
  if (Record != nullptr) {
    // Copied during the callback, so the test can compare the text later without relying on the
    // edit's buffer. A null record has no text and leaves the earlier one in place.
    Report->Text = (const char16_t *)Report->Last->Change.Value;
  }
}

// FreePool that first looks for texts in the block being freed.
std::vector<std::u16string> gForbidden;
int gForbiddenFound;
EFI_STATUS(EFIAPI *gRealFreePool)(VOID *);
// Takes the place of FreePool in a copy of the boot services. The search comes before the real
// call, because the block's contents may not be read once it is freed.
EFI_STATUS EFIAPI CheckingFreePool(VOID *Buffer) {
  const host::PoolBlock *Block = host::Firmware::Current().pool().Find(Buffer);
  for (const std::u16string &Text : gForbidden) {
    const uint8_t *Bytes = (const uint8_t *)Buffer;
    size_t Size = Text.size() * sizeof(char16_t);
    // The pool's own record gives the block's size, which keeps each comparison inside the block;
    // a pointer the pool does not know is not searched. Every byte offset is tried, and the
    // terminator is left out of Size, so a text is also found in the middle of a longer one.
    for (size_t Offset = 0; Block != nullptr && Offset + Size <= Block->Size; Offset++) {
      gForbiddenFound += std::memcmp(Bytes + Offset, Text.data(), Size) == 0 ? 1 : 0;
    }
  }
  return gRealFreePool(Buffer);
}

class PopupEditTest : public PopupTest {
 protected:
  void SetUp() override {
    // Comes first, because OwnString adds its text to the string package that the base registers.
    PopupTest::SetUp();
    Previous_ = SelectHookTable(&kUnhandledTable);
    gUnhandledKeys = 0;
    Prompt_ = OwnString(u"Password");
    // A string question of 1 to 20 characters stored at offset 0x10; the tests look for the 20 and
    // the offset in the edit and in its report.
    Question_ = Ifr_.String(host::IfrQuestion{Prompt_, 0, 1, 1, 0x10, 0}, 1, 20);
    Package_ = Ifr_.FormPackage();
    Info_.HiiHandle = EngineHiiHandle;
    Info_.Flags = CONTROL_FLAG_LIVE;
    Info_.VariableIndex = 3;
    // Points into Package_, so that vector must not change or go away while Info_ is in use.
    Info_.QuestionOpcode = Package_.data() + Question_;
  }
  void TearDown() override {
    // The table chosen before the test goes back, or later tests would run with the counting hook.
    SelectHookTable(Previous_);
    PopupTest::TearDown();
  }
  POPUP_EDIT *MakeEdit(const char16_t *Text, bool Masked) {
    UI_OBJECT *Object = nullptr;
    EXPECT_EQ(gPopupEditMethods.Create(&Object), EFI_SUCCESS);
    gPopupEditMethods.SetText(Object, Text);
    gPopupEditMethods.SetMasked(Object, Masked);
    EXPECT_EQ(Object->Methods->Initialize(Object, &Info_), EFI_SUCCESS);
    // Record_ is the record the edit fills in and passes to RecordEditReport, with Report_ as the
    // owner.
    Object->Methods->SetCallback(Object, &Report_, RecordEditReport, &Record_);
    return (POPUP_EDIT *)Object;
  }
  // Hands the key straight to the edit, without the console, the action reader or any passing of
  // time.
  EFI_STATUS Press(POPUP_EDIT *Edit, host::KeyStroke Key) {
    ACTION_DATA Action = KeyAction(Key);
    return Edit->Methods->HandleAction(Edit, &Action);
  }
  void Type(POPUP_EDIT *Edit, const std::u16string &Text) {
    for (char16_t Char : Text) {
      // A key that no longer fits is answered with EFI_SUCCESS too, as the 21st letter shows.
      EXPECT_EQ(Press(Edit, Key(Char)), EFI_SUCCESS);
    }
  }

  const HOOK_TABLE *Previous_ = nullptr;
  host::IfrBuilder Ifr_;
  EFI_STRING_ID Prompt_ = 0;
  size_t Question_ = 0;
  std::vector<uint8_t> Package_;
  CONTROL_INFO Info_{};
  EditReport Report_;
  CONTROL_CALLBACK_DATA Record_{};
};

TEST_F(PopupEditTest, TheTextStopsAtTheMaximumAndTheRestGoesToTheUnhandledKeyHook) {
  POPUP_EDIT *Edit = MakeEdit(nullptr, false);
  EXPECT_EQ(Edit->MaxLength, 20);
  EXPECT_EQ(Edit->Width, 24) << "the maximum + 4";
  Type(Edit, u"abcdefghijklmnopqrst");
  EXPECT_EQ(gUnhandledKeys, 0);
  Type(Edit, u"u");
  EXPECT_EQ(std::u16string(Edit->Text), u"abcdefghijklmnopqrst");
  EXPECT_EQ(gUnhandledKeys, 1) << "the 21st key";
  Press(Edit, host::KeyStroke{SCAN_F5, 0});
  EXPECT_EQ(gUnhandledKeys, 2) << "a key the box has no use for";
  Press(Edit, host::KeyStroke{SCAN_NULL, 0, 0, 0, KEY_CODE_CAPS_LOCK});
  EXPECT_EQ(gUnhandledKeys, 2) << "lock keys are ignored";

  Press(Edit, Enter());
  // The report comes with Enter; the typing before it made none.
  EXPECT_EQ(Report_.Calls, 1);
  ASSERT_EQ(Report_.Last, &Record_);
  EXPECT_EQ(Record_.Kind, (UINT32)CONTROL_CALLBACK_VALUE);
  EXPECT_EQ(Record_.Change.VariableIndex, 3u);
  EXPECT_EQ(Record_.Change.Offset, 0x10u);
  // Bytes, not characters: 20 characters of two bytes each.
  EXPECT_EQ(Record_.Change.Width, 40u);
  EXPECT_EQ(Report_.Text, u"abcdefghijklmnopqrst");
  Edit->Methods->Destroy(Edit, TRUE);
}

TEST_F(PopupEditTest, EscPutsTheOpeningTextBackAndReportsNoRecord) {
  POPUP_EDIT *Edit = MakeEdit(u"start", false);
  // "start" becomes "star", and the whole old text goes to UndoText. The letters typed next leave
  // that copy alone, so Esc can go back to the opening text and not just one key.
  Press(Edit, host::KeyStroke::Char(CHAR_BACKSPACE));
  EXPECT_EQ(std::u16string(Edit->UndoText), u"start") << "the first change keeps the undo text";
  Type(Edit, u"XY");
  EXPECT_EQ(std::u16string(Edit->Text), u"starXY");
  Press(Edit, Esc());
  EXPECT_EQ(std::u16string(Edit->Text), u"start");
  EXPECT_EQ(Report_.Calls, 1);
  // The missing record is how the owner tells a cancelled edit from a confirmed one.
  EXPECT_EQ(Report_.Last, nullptr);
  EXPECT_EQ(Edit->Edited, 0);
  Edit->Methods->Destroy(Edit, TRUE);
}

TEST_F(PopupEditTest, AMaskedEditShowsOnlyMaskCharactersAndLeavesNoPasswordInFreedPool) {
  POPUP_EDIT *Edit = MakeEdit(nullptr, true);
  Type(Edit, u"Zq7#Xw");
  Press(Edit, host::KeyStroke::Char(CHAR_BACKSPACE));
  Press(Edit, host::KeyStroke::Char(CHAR_BACKSPACE));
  Edit->Methods->Draw(Edit);
  UINTN Row = Edit->Row + 1;
  // Six characters less two Backspaces leave four masks, and the blank after them shows that the
  // deleted ones are not drawn.
  EXPECT_EQ(BufferRow(Row).substr(Edit->Column + 1, 5), "**** ");
  EXPECT_EQ(Edit->CursorColumn, Edit->Column + 4) << "on the last character drawn";

  // The undo text holds "Zq7#Xw"; "Xw" also stays behind the text's
  // terminator after the Backspaces.
  EFI_BOOT_SERVICES Spy = *gBS;
  // Saved before gBS is switched, since CheckingFreePool passes each block on through it. Spy
  // differs from the real table in FreePool alone.
  gRealFreePool = gBS->FreePool;
  Spy.FreePool = CheckingFreePool;
  EFI_BOOT_SERVICES *Real = gBS;
  gBS = &Spy;
  gForbidden = {u"Zq7#", u"Xw"};
  gForbiddenFound = 0;
  Edit->Methods->Destroy(Edit, TRUE);
  // Spy is a local, so gBS must stop pointing to it before the test returns.
  gBS = Real;
  gForbidden.clear();
  EXPECT_EQ(gForbiddenFound, 0);
}

// ---- Option list ------------------------------------------------------------------------------------

class PopupSelectTest : public PopupTest {
 protected:
  POST_SELECTION_ITEM Item(const std::u16string &Text, UINT8 Kind = POST_SELECTION_NORMAL) {
    POST_SELECTION_ITEM Item{};
    // An item without a text gets token 0, which the list shows as a separator.
    Item.Token = Text.empty() ? 0 : OwnString(Text);
    Item.Kind = Kind;
    return Item;
  }
  // Items is a reference because List.Items points into the caller's vector. Hidden is the number
  // of items at its end that get no row but still answer to their hot keys.
  POPUP_SELECT *MakeList(std::vector<POST_SELECTION_ITEM> &Items, UINT16 Hidden) {
    UI_OBJECT *Object = nullptr;
    EXPECT_EQ(gPopupSelectMethods.Create(&Object), EFI_SUCCESS);
    Control_.HiiHandle = EngineHiiHandle;
    Control_.Flags = CONTROL_FLAG_LIVE;
    POPUP_SELECT_LIST List{};
    List.TitleToken = STR_SELECT_BOOT_DEVICE;
    List.Count = (UINT16)Items.size();
    List.Items = Items.data();
    List.Control = &Control_;
    List.HiddenCount = Hidden;
    EXPECT_EQ(gPopupSelectMethods.SetList(Object, &List), EFI_SUCCESS);
    Object->Methods->SetCallback(Object, this, Record, nullptr);
    return (POPUP_SELECT *)Object;
  }
  // Keeps the reports in order, with -1 for the null index that Esc sends.
  static VOID Record(VOID *Owner, UI_OBJECT *Object, VOID *Index) {
    ((PopupSelectTest *)Owner)->Reports_.push_back(Index == nullptr ? -1 : *(UINT16 *)Index);
  }
  void Press(POPUP_SELECT *List, host::KeyStroke Key) {
    ACTION_DATA Action = KeyAction(Key);
    EXPECT_EQ(List->Methods->HandleAction(List, &Action), EFI_SUCCESS);
  }
  CONTROL_INFO Control_{};
  std::vector<int> Reports_;
};

TEST_F(PopupSelectTest, FortyItemsOnThirtyOneRowsScrollInABoxOfTwentyOneRows) {
  std::vector<POST_SELECTION_ITEM> Items;
  for (int Index = 0; Index < 40; Index++) {
    Items.push_back(Item(u"Option " + host::ToU16(std::to_string(Index))));
  }
  POPUP_SELECT *List = MakeList(Items, 0);
  // 21 rows less the two of the frame show 19 of the 40 items at a time.
  EXPECT_EQ(List->Height, 21);
  List->Methods->Draw(List);
  EXPECT_TRUE(List->ScrollBar);
  // The scroll bar runs just inside the right border, with its arrows on the first and last rows
  // of the list.
  EXPECT_EQ(BufferChar(List->Column + List->Width - 2, List->Row + 1), GEOMETRICSHAPE_UP_TRIANGLE);
  EXPECT_EQ(BufferChar(List->Column + List->Width - 2, List->Row + List->Height - 2), GEOMETRICSHAPE_DOWN_TRIANGLE);
  // 39 steps take the selection from item 0 to item 39, and the window has to follow it.
  for (int Step = 0; Step < 39; Step++) {
    Press(List, Scan(SCAN_DOWN));
  }
  EXPECT_EQ(List->Selection, 39);
  List->Methods->Draw(List);
  EXPECT_NE(BufferRow(List->Row + List->Height - 2).find("Option 39"), std::string::npos) << "scrolled along";
  Press(List, Scan(SCAN_DOWN));
  EXPECT_EQ(List->Selection, 0) << "Down on the last wraps to the first";
  List->Methods->Destroy(List, TRUE);
}

TEST_F(PopupSelectTest, ArrowsPassOverDisabledItemsAndSeparatorsAndHotKeysReport) {
  std::vector<POST_SELECTION_ITEM> Items = {Item(u"Alpha"), Item(u"Bravo", POST_SELECTION_DISABLED), Item(u"Charlie"),
                                            Item(u""),      Item(u"Delta"),
                                            Item(u"Hot", POST_SELECTION_HOT_KEY_ONLY)};
  Items[5].ScanCode = SCAN_F5;
  Items[2].UnicodeChar = u'c';
  POPUP_SELECT *List = MakeList(Items, 1);
  EXPECT_EQ(List->Height, 7) << "five shown rows and the frame";
  // Going up from item 0 wraps to the end, where item 5 is hidden and cannot be selected, so item
  // 4 is next.
  Press(List, Scan(SCAN_UP));
  EXPECT_EQ(List->Selection, 4) << "Up on the first: the last normal item";
  Press(List, Scan(SCAN_UP));
  EXPECT_EQ(List->Selection, 2) << "the separator is passed over";
  Press(List, Scan(SCAN_UP));
  EXPECT_EQ(List->Selection, 0) << "the disabled item is passed over";
  Press(List, Scan(SCAN_F5));
  EXPECT_EQ(List->Selection, 0) << "a hot-key-only item does not move the selection";
  Press(List, Key(u'c'));
  EXPECT_EQ(List->Selection, 2) << "another item's hot key selects it";
  Press(List, Enter());
  Press(List, Esc());
  // F5 reports item 5, the hot key c and then Enter both report item 2, and Esc reports -1. The
  // arrow keys report nothing.
  EXPECT_EQ(Reports_, (std::vector<int>{5, 2, 2, -1}));
  List->Methods->Draw(List);
  // Item N is drawn on row List->Row + 1 + N: the disabled item 1 on + 2, the selected item 2 on +
  // 3 and the separator, item 3, on + 4.
  EXPECT_EQ(BufferAttribute(List->Column + 2, List->Row + 2), (List->Background & 0x70) | EFI_LIGHTGRAY)
      << "a disabled item in grey";
  EXPECT_EQ(BufferAttribute(List->Column + 2, List->Row + 3), 0x0F) << "the selection";
  EXPECT_EQ(BufferChar(List->Column, List->Row + 4), BOXDRAW_VERTICAL_RIGHT) << "the separator";
  List->Methods->Destroy(List, TRUE);
}

TEST_F(PopupSelectTest, OptionModeListsTheOptionsOfACheckbox) {
  host::IfrBuilder Ifr;
  size_t Question = Ifr.Checkbox(host::IfrQuestion{OwnString(u"Feature"), 0, 2, 1, 0, 0}, 0);
  std::vector<uint8_t> Package = Ifr.FormPackage();
  CONTROL_INFO Info{};
  Info.HiiHandle = EngineHiiHandle;
  Info.Flags = CONTROL_FLAG_LIVE;
  Info.QuestionOpcode = Package.data() + Question;
  UI_OBJECT *Object = nullptr;
  ASSERT_EQ(gPopupSelectMethods.Create(&Object), EFI_SUCCESS);
  // No SetList here: Initialize takes the rows from the question's opcode, and a checkbox gives
  // the two for off and on.
  ASSERT_EQ(Object->Methods->Initialize(Object, &Info), EFI_SUCCESS);
  POPUP_SELECT *List = (POPUP_SELECT *)Object;
  EXPECT_EQ(List->Count, 2);
  Object->Methods->SetCallback(Object, this, Record, nullptr);
  Object->Methods->Draw(Object);
  EXPECT_NE(BufferRow(List->Row + 1).find("Disabled"), std::string::npos);
  EXPECT_NE(BufferRow(List->Row + 2).find("Enabled"), std::string::npos);
  // The question's prompt is the title, in the top border.
  EXPECT_NE(BufferRow(List->Row).find(" Feature "), std::string::npos);
  Press(List, Scan(SCAN_DOWN));
  Press(List, Enter());
  // Down moves from the first option to the second, and Enter reports its index, 1, which is the
  // row "Enabled".
  EXPECT_EQ(Reports_, (std::vector<int>{1}));
  Object->Methods->Destroy(Object, TRUE);
  ReleaseExpressionStacks();
}

}  // namespace
