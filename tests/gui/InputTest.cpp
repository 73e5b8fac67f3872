// The pointer dispatcher and the focus manager: click sequences, hover,
// capture, focus-list surgery, navigation and key delivery.
#include "engine/post/PostKeys.h"
#include "tests/gui/ToolkitTest.h"

namespace gui_tests {
namespace {

// Pointer events in screen coordinates and key codes go in, and the test compares the calls that
// recording controls write, in order, to one shared log. The log gives positions relative to the
// widget that got the call. The dispatcher finds the widget under the pointer and captures it on a
// press, while its focus manager keeps a linked list of widgets that decides who gets keys. Tests
// clear the log after their set-up steps so that only the calls under test are compared.
class InputTest : public ToolkitTest {
 protected:
  // The screen has to exist before it becomes the dispatcher's root. Focus is the dispatcher's own
  // manager, so clicks and direct calls in the tests act on the same list.
  void SetUp() override {
    ToolkitTest::SetUp();
    MakeScreen(300, 200);
    Dispatcher = CPointerDispatcher::GetInstance();
    Dispatcher->SetRoot(Screen);
    Focus = Dispatcher->FocusManager;
  }

  // A pointer-target control widget of the given geometry.
  CWidget *Target(const char *Name, INT32 X, INT32 Y, INT32 Width, INT32 Height, CWidget *Parent = nullptr) {
    CWidget *Widget = CRecordingControl::Make(Parent != nullptr ? Parent : Screen, Name, &Log);
    Widget->SetX(X);
    Widget->SetY(Y);
    Widget->SetWidth(Width);
    Widget->SetHeight(Height);
    Widget->SetPointerTarget(TRUE);
    return Widget;
  }
  // An unchecked cast, valid only for widgets made by Target; a bare widget from CWidget::Create
  // has no recording control.
  static CRecordingControl *Recorder(CWidget *Widget) { return (CRecordingControl *)Widget->GetControl(); }

  CPointerDispatcher *Dispatcher = nullptr;
  CFocusManager *Focus = nullptr;
  // One log for all the controls, so the order of calls between different widgets can be compared
  // too.
  CallLog Log;
};

// Each row: the press point, moves in between, the release point, whether
// another widget has the focus, and the calls that follow.
struct ClickCase {
  // Shown in the failure trace, since the rows run in one loop.
  const char *Name;
  INT32 DownX, DownY;
  std::vector<std::pair<INT32, INT32>> Moves;
  INT32 UpX, UpY;
  bool OtherFocused;
  const char *Calls;
};

// With b at (10, 10), a press at (20, 20) logs as (10, 10); f at (0, 100) sees the same press as
// (20, -80). A release 15 pixels away still clicks and one 25 away does not, but a reported move
// of 5 pixels already turns the press into a drag without a click. When another widget has the
// focus, it moves between the up and the click.
TEST_F(InputTest, ClickSequences) {
  const ClickCase Cases[] = {
      {"same point", 20, 20, {}, 20, 20, false, "b.down(10,10) b.up(10,10) b.click(10,10)"},
      {"another widget focused", 20, 20, {}, 20, 20, true,
       "b.down(10,10) f.elsewhere(20,-80) b.up(10,10) f.blur b.focus b.click(10,10)"},
      {"moved 5 pixels", 20, 20, {{25, 20}}, 25, 20, false, "b.down(10,10) b.drag(15,10) b.up(15,10)"},
      {"released 15 pixels away", 20, 20, {}, 35, 20, false, "b.down(10,10) b.up(25,10) b.click(25,10)"},
      {"released 25 pixels away", 20, 20, {}, 45, 20, false, "b.down(10,10) b.up(35,10)"},
      {"moved, then released near the screen corner", 20, 20, {{15, 15}}, 10, 12, false,
       "b.down(10,10) b.drag(5,5) b.up(0,2)"},
  };
  CWidget *Button = Target("b", 10, 10, 100, 50);
  CWidget *Field = Target("f", 0, 100, 50, 20);
  Focus->AddWidget(Button, TRUE);
  Focus->AddWidget(Field, TRUE);
  for (const ClickCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The widgets are shared by all rows, so each row sets its own starting focus. The log is
    // cleared afterwards, or these focus and blur calls would be counted.
    if (Case.OtherFocused) {
      Focus->SetFocus(Field);
    } else {
      Focus->DropFocus(Focus->FocusedWidget());
    }
    Log.clear();
    Dispatcher->LeftDown(Case.DownX, Case.DownY, 0);
    for (const auto &Move : Case.Moves) Dispatcher->Move(Move.first, Move.second, 0);
    Dispatcher->LeftUp(Case.UpX, Case.UpY, 0);
    // Hover lines are not part of the sequences.
    CallLog Calls;
    for (const std::string &Line : Log) {
      if (Line.find("hover") == std::string::npos && Line.find("leave") == std::string::npos) Calls.push_back(Line);
    }
    EXPECT_EQ(Joined(Calls), Case.Calls);
  }
}

// The old widget hears the leave before the new one hears the hover. A leave carries the new
// pointer position seen from the widget being left: x = 20 against b at 100 gives -80.
TEST_F(InputTest, HoverMovesFromWidgetToWidgetAndPausesWhileCaptured) {
  CWidget *A = Target("a", 10, 10, 50, 50);
  Target("b", 100, 10, 50, 50);
  Dispatcher->Move(20, 20, 0);
  Dispatcher->Move(22, 20, 0);
  Dispatcher->Move(110, 20, 0);
  EXPECT_EQ(Joined(Log), "a.hover(10,10) a.hover(12,10) a.leave(100,10) b.hover(10,10)");
  Log.clear();
  Dispatcher->Move(20, 20, 0);
  Dispatcher->LeftDown(20, 20, 0);
  Dispatcher->Move(30, 20, 0);
  EXPECT_EQ(Joined(Log), "b.leave(-80,10) a.hover(10,10) a.down(10,10) a.drag(20,10)");
  EXPECT_EQ(Dispatcher->Hovered, A);
  Log.clear();
  // The pointer is now over b, but a still holds the capture: a gets the leave and goes on getting
  // drags, and b gets nothing.
  Dispatcher->Move(110, 20, 0);
  EXPECT_EQ(Joined(Log), "a.leave(100,10) a.drag(100,10)") << "no hover while captured";
  Dispatcher->ForgetHovered();
  EXPECT_EQ(Dispatcher->Hovered, nullptr);
}

// A click moves an existing focus but does not create one; compare the row with another widget
// focused in ClickSequences.
TEST_F(InputTest, ClickingWithNothingFocusedDoesNotFocus) {
  CWidget *Button = Target("b", 10, 10, 100, 50);
  Focus->AddWidget(Button, TRUE);
  Dispatcher->LeftDown(20, 20, 0);
  Dispatcher->LeftUp(20, 20, 0);
  EXPECT_EQ(Focus->FocusedWidget(), nullptr);
}

TEST_F(InputTest, RightAndThirdButtons) {
  CWidget *A = Target("a", 10, 10, 50, 50);
  Dispatcher->RightDown(20, 20, 0);
  EXPECT_EQ(Dispatcher->Captured, A);
  // Cleared by hand because no release is sent. Otherwise a leftover capture would hide what the
  // third button does.
  Dispatcher->Captured = nullptr;
  Dispatcher->ThirdButton(20, 20, 0);
  EXPECT_EQ(Dispatcher->Captured, nullptr) << "the third button does not capture";
}

TEST_F(InputTest, TheRootStackGrowsAndClears) {
  for (int Index = 0; Index < 5; Index++) Dispatcher->PushRoot(Screen);
  EXPECT_EQ(Dispatcher->RootStackCount, 5u);
  // Clearing the key table also resets the dispatcher it belongs to: both the current root and the
  // stack go.
  Dispatcher->KeyTable.Clear();
  EXPECT_EQ(Dispatcher->Root, nullptr);
  EXPECT_EQ(Dispatcher->RootStackCount, 0u);
  Dispatcher->Move(10, 10, 0);  // no root: nothing
}

// Writes the list as names, with "-" after an entry that cannot take the focus, so "a-b" is a not
// focusable, then b. It also walks back from Last to check the Prev links.
std::string Order(CFocusManager *Focus) {
  std::string Text;
  for (FOCUS_ENTRY *Entry = Focus->First; Entry != nullptr; Entry = Entry->Next) {
    Text += ((CRecordingControl *)Entry->Widget->GetControl())->Name + (Entry->Focusable ? "" : "-");
    // Only the final entry is really compared, with Focus->Last; for the others both sides are
    // null.
    EXPECT_EQ(Entry->Next == nullptr ? Entry : nullptr, Entry->Next == nullptr ? Focus->Last : nullptr);
  }
  std::string Back;
  for (FOCUS_ENTRY *Entry = Focus->Last; Entry != nullptr; Entry = Entry->Prev) {
    // Prepending while walking backwards gives the same order as the forward text.
    Back = ((CRecordingControl *)Entry->Widget->GetControl())->Name + (Entry->Focusable ? "" : "-") + Back;
  }
  EXPECT_EQ(Text, Back) << "the two link directions agree";
  return Text;
}

TEST_F(InputTest, FocusListSurgery) {
  CWidget *A = Target("a", 0, 0, 10, 10), *B = Target("b", 0, 0, 10, 10), *C = Target("c", 0, 0, 10, 10);
  CWidget *X = Target("x", 0, 0, 10, 10), *Y = Target("y", 0, 0, 10, 10), *Z = Target("z", 0, 0, 10, 10);
  Focus->AddWidget(A, TRUE);
  Focus->AddWidget(B, TRUE);
  Focus->AddWidget(A, FALSE);
  EXPECT_EQ(Order(Focus), "a-b") << "a listed widget only changes its flag";
  CWidget *Run[] = {X, Y};
  // Inserting behind the tail must also move Last; otherwise the next AddWidget would link c after
  // b and lose x and y.
  Focus->InsertAfter(B, Run, 2);
  Focus->AddWidget(C, TRUE);
  EXPECT_EQ(Order(Focus), "a-bxyc") << "inserted after the last entry, the new last entry follows them";
  // The array gives the new order of entries that already stand together: b, x, y become y, x, b
  // in the same place.
  CWidget *Moved[] = {Y, X, B};
  Focus->MoveGroup(Moved, 3);
  EXPECT_EQ(Order(Focus), "a-yxbc");
  CWidget *NotARun[] = {A, C};
  Focus->MoveGroup(NotARun, 2);
  EXPECT_EQ(Order(Focus), "a-yxbc") << "entries that are no run are left alone";
  CWidget *Head[] = {Y, A};
  Focus->MoveGroup(Head, 2);
  EXPECT_EQ(Order(Focus), "ya-xbc") << "a run at the head";
  Focus->SetFocus(X);
  // The run must start right after A. The entry there is x, not b, and z is not listed at all, so
  // nothing is removed.
  CWidget *Wrong[] = {B, Z};
  Focus->RemoveWidgets(A, Wrong, 2);
  EXPECT_EQ(Order(Focus), "ya-xbc") << "removal checks the run";
  CWidget *Tail[] = {X, B, C};
  Focus->RemoveWidgets(A, Tail, 3);
  EXPECT_EQ(Order(Focus), "ya-");
  EXPECT_EQ(Focus->FocusedWidget(), nullptr) << "the focused entry went with the run";
  // Appending once more shows that Last went back to a when the tail was removed.
  Focus->AddWidget(Z, TRUE);
  EXPECT_EQ(Order(Focus), "ya-z");
}

TEST_F(InputTest, NavigateCodes) {
  CWidget *Out = nullptr;
  for (UINT32 Code = 1; Code <= 8; Code++) {
    Focus->Navigate(Code, &Out);
    EXPECT_EQ(Out, nullptr) << "empty list, code " << Code;
  }
  CWidget *A = Target("a", 0, 0, 10, 10), *B = Target("b", 0, 0, 10, 10), *C = Target("c", 0, 0, 10, 10);
  CWidget *D = Target("d", 0, 0, 10, 10);
  // The list is a-, b, c-, d. Next and previous pass over entries that are not focusable, so b
  // leads to d, and previous from b finds nothing. FOCUS_FIRST still returns a, as it ignores the
  // flag.
  Focus->AddWidget(A, FALSE);
  Focus->AddWidget(B, TRUE);
  Focus->AddWidget(C, FALSE);
  Focus->AddWidget(D, TRUE);
  struct Case {
    UINT32 Code;
    CWidget *Focused;
    CWidget *Expected;
  } Cases[] = {
      {FOCUS_PREVIOUS, nullptr, nullptr}, {FOCUS_NEXT, nullptr, nullptr},   {FOCUS_NEXT, B, D},
      {FOCUS_PREVIOUS, D, B},             {FOCUS_PREVIOUS, B, nullptr},     {FOCUS_LAST, B, D},
      {FOCUS_FIRST, B, A},                {FOCUS_LAST_FOCUSABLE, B, D},     {FOCUS_FIRST_FOCUSABLE, B, B},
      {FOCUS_CURRENT, D, D},              {99, D, nullptr},
  };
  for (const Case &C2 : Cases) {
    if (C2.Focused != nullptr) Focus->SetFocus(C2.Focused);
    else Focus->DropFocus(Focus->FocusedWidget());
    // Reset for each row, because a code that finds nothing, such as the unknown 99, must not show
    // the previous row's answer.
    Out = nullptr;
    Focus->Navigate(C2.Code, &Out);
    EXPECT_EQ(Out, C2.Expected) << "code " << C2.Code;
  }
  Focus->AddWidget(D, FALSE);
  Out = nullptr;
  Focus->Navigate(FOCUS_LAST_FOCUSABLE, &Out);
  EXPECT_EQ(Out, B);
  Focus->Navigate(FOCUS_LAST, &Out);
  EXPECT_EQ(Out, D) << "last (any)";
}

// Focusing b again blurs and refocuses it, while a widget that is not focusable and a null pointer
// change nothing and log nothing, so b is still focused afterwards.
TEST_F(InputTest, SetFocusBlursTheOldAndRefocusesTheSame) {
  CWidget *A = Target("a", 0, 0, 10, 10), *B = Target("b", 0, 0, 10, 10), *N = Target("n", 0, 0, 10, 10);
  Focus->AddWidget(A, TRUE);
  Focus->AddWidget(B, TRUE);
  Focus->AddWidget(N, FALSE);
  Focus->SetFocus(A);
  Focus->SetFocus(B);
  Focus->SetFocus(B);
  Focus->SetFocus(N);
  Focus->SetFocus(nullptr);
  EXPECT_EQ(Joined(Log), "a.focus a.blur b.focus b.blur b.focus");
  EXPECT_EQ(Focus->EnsureFocus(), B);
  Focus->DropFocus(B);
  EXPECT_EQ(Focus->EnsureFocus(), A) << "no focus: the first focusable entry";
}

TEST_F(InputTest, ClearBlursUnlessTheMainLoopIsLeaving) {
  CWidget *A = Target("a", 0, 0, 10, 10);
  Focus->AddWidget(A, TRUE);
  Focus->SetFocus(A);
  // With LeaveMain set, the list is emptied without a blur call. It is put back to 0 so that the
  // second half shows the normal path, which does blur.
  App()->LeaveMain = 1;
  App()->ClearFocusList();
  App()->LeaveMain = 0;
  EXPECT_EQ(Joined(Log), "a.focus");
  EXPECT_EQ(Focus->First, nullptr);
  Focus->AddWidget(A, TRUE);
  App()->SetKeyFocus(A);
  App()->ClearFocusList();
  EXPECT_EQ(Joined(Log), "a.focus a.focus a.blur");
}

TEST_F(InputTest, KeysGoToTheFocusOrItsNeighbourAndClimbUntilConsumed) {
  CWidget *Page = Target("page", 0, 0, 300, 200);
  CWidget *Panel = CWidget::Create(Page);  // a bare widget in between
  CWidget *Field = Target("field", 0, 0, 10, 10, Panel);
  CWidget *Next = Target("next", 0, 0, 10, 10, Panel);
  // The page consumes only NavDown, so other keys pass through it as well.
  Recorder(Page)->ConsumedKey = NavDown;
  Focus->AddWidget(Field, TRUE);
  Focus->AddWidget(Next, TRUE);
  Focus->SetFocus(Field);
  Log.clear();
  Focus->DispatchKey(NavDown);
  EXPECT_EQ(Joined(Log), "field.key4 page.key4") << "not consumed by the field: its ancestors";
  Log.clear();
  Recorder(Field)->ConsumedKey = NavUp;
  Focus->DispatchKey(NavUp);
  EXPECT_EQ(Joined(Log), "field.key3");
  Log.clear();
  // The field would still consume NavUp, but it is not offered the key now: the next entry gets
  // it, and then the ancestors of the focused field.
  Field->SetKeysToNext(TRUE);
  Focus->DispatchKey(NavUp);
  EXPECT_EQ(Joined(Log), "next.key3 page.key3") << "the neighbour takes it; the climb starts at the focus";
  Log.clear();
  Focus->DropFocus(Field);
  // Dropping the focus writes to the log as well, hence the second clear.
  Log.clear();
  Compositor()->DefaultKeyTarget = Page;
  Focus->DispatchKey(NavSelect);
  EXPECT_EQ(Joined(Log), "page.key9") << "without a focus the current page gets the key";
}

TEST_F(InputTest, AKeyHandlerThatRemovesTheFocusedWidget) {
  CWidget *Page = Target("page", 0, 0, 300, 200);
  CWidget *Field = Target("field", 0, 0, 10, 10, Page);
  Focus->AddWidget(Field, TRUE);
  Focus->SetFocus(Field);
  // The hook runs in the middle of DispatchKey and removes the very widget being served. The climb
  // has to look up parents after the handler returns; with parents remembered from before, the
  // page would be logged too.
  Recorder(Field)->OnKeyHook = [](CRecordingControl *Self) {
    CWidget *Widget = Self->GetWidget();
    Widget->GetParent()->RemoveChild(Widget);
  };
  Log.clear();
  Focus->DispatchKey(NavExit);
  EXPECT_EQ(Joined(Log), "field.key13") << "the removed field has no parents left to climb";
  EXPECT_EQ(Focus->First, nullptr);
}

// The key table has its own target, set here directly. The focus list is empty, so the key can
// only have arrived through that target.
TEST_F(InputTest, TheDispatchersKeyTableForwardsToItsKeyTarget) {
  CWidget *Page = Target("page", 0, 0, 300, 200);
  Dispatcher->KeyTable.SetFocus(Page);
  Dispatcher->KeyTable.DispatchKey(NavLeft);
  EXPECT_EQ(Joined(Log), "page.key1");
}

}  // namespace
}  // namespace gui_tests
