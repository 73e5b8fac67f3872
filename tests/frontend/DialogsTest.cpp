// The dialogs of a setup session: the confirm box and its message boxes,
// the hot keys that fill it, the selection list, the progress box, the edit
// box and the password dialog, each run inside a session's main loop; a
// modal dialog's loop is answered by a step that runs on each of its turns.
#include <functional>
#include <string>
#include <vector>

#include "EngineRecords.h"
#include "browser/ui/Popups.h"
#include "engine/core/EngineState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/password/Password.h"
#include "engine/post/PostMessage.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/VariableCache.h"
#include "frontend/FrontEndTest.h"
#include "frontend/advanced/SaveReview.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/events/WidgetEvents.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/setup/SetupSession.h"
#include "gui/anim/Clock.h"
#include "gui/app/Application.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/widget/Widget.h"
#include "host/image/Images.h"
#include "resources/strings/SetupStrings.h"
#include "uefi/HiiIfr.h"

namespace frontend_tests {
namespace {

// The lookups here are made afresh at each use. The result goes on unchecked, so a caller that
// dereferences it needs an id that exists under Root.
GUI_NODE *Child(GUI_NODE *Root, UINT32 NameId) { return GuiNodeFindById(Root, NameId); }

// The cast holds only for nodes whose item carries layout data. A node that was not found would be
// dereferenced here, so pass only ids known to be in the dialog.
LAYOUT_ITEM_DATA *Data(GUI_NODE *Node) { return (LAYOUT_ITEM_DATA *)Node->Item->Data; }

// The text is copied out before the pool buffer is released, so the result stays valid when the
// string under the token changes later. A token without a string gives an empty text.
std::u16string OwnText(EFI_STRING_ID Token) {
  CHAR16 *Text = GetHiiString(OWN_HII_HANDLE, Token, NULL);
  std::u16string Out = Text != nullptr ? std::u16string((const char16_t *)Text) : u"";
  DxeFreePool(Text);
  return Out;
}

// A snapshot of the confirm box. The defaults make a step that never ran visible: Modal stays 0
// and FirstX stays -1, and neither is a value the message-box test accepts.
struct BoxSeen {
  UINT8 Modal = 0;
  INT32 FirstX = -1;
  BOOLEAN SecondShown = TRUE;
  UINT16 Title = 0, Text = 0, First = 0, Second = 0;
  UINT32 Action = 0;
  std::u16string TitleText, BodyText;
};

// Reads the box as it stands at the moment of the call. For a modal box it has to be called from
// within the step, because the mode flag is 0 again and the buttons are back in their two-button
// layout once the box has returned.
BoxSeen Look() {
  BoxSeen Seen;
  Seen.Modal = ModalDialogActive;
  GUI_NODE *First = Child(ConfirmBox, 4101);
  GUI_NODE *Second = Child(ConfirmBox, 4102);
  Seen.FirstX = GuiNodeWidget(First) != nullptr ? GuiNodeWidget(First)->GetX() : -1;
  Seen.SecondShown = GuiNodeWidget(Second) != nullptr && GuiNodeWidget(Second)->IsVisible();
  // In the confirm box 4099 is the title, 4100 the text, 4101 the first button and 4102 the
  // second.
  Seen.Title = Data(Child(ConfirmBox, 4099))->StringId;
  Seen.Text = Data(Child(ConfirmBox, 4100))->StringId;
  Seen.First = Data(First)->StringId;
  Seen.Second = Data(Second)->StringId;
  // The pending action is read from the first button's data, so it shows which CONFIRM_ id the box
  // was opened with.
  Seen.Action = Data(First)->ActionId;
  // The texts are resolved now and not at the time of comparison, since a later box may put other
  // text under the same tokens.
  Seen.TitleText = OwnText(Seen.Title);
  Seen.BodyText = OwnText(Seen.Text);
  return Seen;
}

class DialogsTest : public FrontEndTest {};

// Each case opens a box, looks at it from inside its loop, presses one button and then checks both
// the answer and that the box was put back as it was.
TEST_F(DialogsTest, MessageBoxesShowTheirButtonsAndAnswerByTheButtonThatEndedThem) {
  // A failed ASSERT returns from this lambda only. RunSessionOnce still asks the main loop to end
  // afterwards, so the session is left in the normal way.
  ASSERT_EQ(RunSessionOnce([&] {
              ASSERT_NE(ConfirmBox, nullptr);
              EXPECT_EQ(ConfirmBox->Item->ItemKind, ITEM_KIND_FRAME);
              GUI_NODE *Page = CurrentMainPage;
              // One button stands at x 480 with the second hidden; two buttons put the first at
              // 520. The hidden button still carries STR_CANCEL. The last row repeats the first to
              // show that the two-button boxes in between leave nothing behind.
              struct Case {
                const char *Name;
                UINT8 Type;
                bool PressFirst;
                INT32 FirstX;
                BOOLEAN SecondShown;
                UINT16 First, Second;
                UINT8 Result;
              } Cases[] = {
                  {"one button", MESSAGE_BOX_OK, true, 480, FALSE, STR_OK, STR_CANCEL, 0},
                  {"Ok and Cancel: the second button", 2, false, 520, TRUE, STR_OK, STR_CANCEL, 1},
                  {"Yes and No: Yes", MESSAGE_BOX_YES_NO, true, 520, TRUE, STR_YES, STR_NO, 0},
                  {"one button again", MESSAGE_BOX_OK, true, 480, FALSE, STR_OK, STR_CANCEL, 0},
              };
              for (const Case &C : Cases) {
                SCOPED_TRACE(C.Name);
                BoxSeen Seen;
                // The step has to exist before the box is opened, because the call below returns
                // only when the box has been answered. Its scope is one pass of the loop, so every
                // case gets its own answer.
                TurnStep Answer([&] {
                  // The look comes before the button is dispatched, while the box still has the
                  // layout of this case.
                  Seen = Look();
                  (C.PressFirst ? ConfirmedActionDispatch : CancelledActionDispatch)(
                      Child(ConfirmBox, C.PressFirst ? 4101 : 4102)->Item, nullptr);
                  return true;
                });
                // 0xEE is neither button's answer, so a result that was never written fails the
                // comparison.
                UINT8 Result = 0xEE;
                EXPECT_EQ(ShowGuiMessageBoxIds(STR_ERROR, STR_INVALID_PASSWORD, C.Type, &Result), EFI_SUCCESS);
                EXPECT_EQ(Result, C.Result);
                EXPECT_EQ(Seen.Modal, 1);
                EXPECT_EQ(Seen.FirstX, C.FirstX);
                EXPECT_EQ(Seen.SecondShown, C.SecondShown);
                EXPECT_EQ(Seen.First, C.First);
                EXPECT_EQ(Seen.Second, C.Second);
                EXPECT_EQ(Seen.Action, (UINT32)CONFIRM_MESSAGE_RESULT);
                EXPECT_EQ(Seen.TitleText, u"ERROR");
                EXPECT_EQ(ModalDialogActive, 0);
                EXPECT_EQ(ShownPage, Page) << "back on the main page";
                // Whatever the type was, the box returns to its two-button layout. After a
                // one-button box this means the first button moved from 480 back to 520 and the
                // second is visible again.
                EXPECT_EQ(GuiNodeWidget(Child(ConfirmBox, 4101))->GetX(), 520);
                EXPECT_TRUE(GuiNodeWidget(Child(ConfirmBox, 4102))->IsVisible());
              }
            }),
            EFI_SUCCESS);
}

TEST_F(DialogsTest, EscEndsAMessageBoxAsItsSecondButtonDoes) {
  ASSERT_EQ(RunSessionOnce([&] {
              UINT8 Modal = 0;
              TurnStep Esc([&] {
                Modal = ModalDialogActive;
                // The dismissal goes to the box's frame and not to a button. Widget events name
                // their target by the address of its item, hence the cast through UINTN.
                GUI_NODE_ITEM *Frame = ConfirmBox->Item;
                CONTROL_EVENT Dismissed = {CONTROL_EVENT_DISMISSED, 0, 0, 0};
                OnWidgetEvent((UINT64)(UINTN)Frame, &Dismissed, nullptr);
                return true;
              });
              UINT8 Result = 0xEE;
              ShowGuiMessageBoxIds(STR_WARNING, STR_CLEAR_OLD_PASSWORD, MESSAGE_BOX_YES_NO, &Result);
              EXPECT_EQ(Modal, 1);
              // 1 is the second button's answer, here No, so leaving by Esc never counts as a yes.
              EXPECT_EQ(Result, 1);
            }),
            EFI_SUCCESS);
}

TEST_F(DialogsTest, TheTextVariantsKeepTheirTextsUnderTokensMadeOnce) {
  ASSERT_EQ(RunSessionOnce([&] {
              std::vector<BoxSeen> Seen;
              // Opens one two-button box, records it while it is up and answers with the first
              // button. The step lives inside the helper, so each call brings its own.
              auto Show = [&](const char16_t *Title, const char16_t *Text, UINT8 *Result) {
                TurnStep Answer([&] {
                  Seen.push_back(Look());
                  ConfirmedActionDispatch(Child(ConfirmBox, 4101)->Item, nullptr);
                  return true;
                });
                EXPECT_EQ(ShowGuiMessageBoxStrings((const CHAR16 *)Title, (const CHAR16 *)Text, 2, Result),
                          EFI_SUCCESS);
              };
              UINT8 Result = 0xEE;
              Show(u"First title", u"First text", &Result);
              // A caller that does not care for the answer may pass no result pointer; the box
              // must still open and close.
              Show(u"Second title", u"Second text", nullptr);
              // Both snapshots must be there before they are indexed below.
              ASSERT_EQ(Seen.size(), 2u);
              EXPECT_EQ(Result, 0);
              EXPECT_EQ(Seen[0].TitleText, u"First title");
              EXPECT_EQ(Seen[1].BodyText, u"Second text");
              // The titles differ but the token does not: the second call replaces the string
              // under the token of the first. That is why the texts were captured while each box
              // was up.
              EXPECT_EQ(Seen[0].Title, Seen[1].Title) << "no new token for the second box";
              EXPECT_EQ(Seen[0].Text, Seen[1].Text);
            }),
            EFI_SUCCESS);
}

TEST_F(DialogsTest, TheHotKeysAskTheirQuestionOnlyFromTheirPages) {
  ASSERT_EQ(RunSessionOnce([&] {
              // The keys act by the page being shown, so the advanced page has to exist before any
              // case can start from it.
              ASSERT_NE(AdvancedModeRoot, nullptr);
              struct Case {
                const char *Name;
                VOID (*Key)(VOID *, UI_OBJECT *, VOID *);
                UINT16 Title;
                UINT32 Action;
              } Cases[] = {
                  {"F2", PreviousValuesHotKey, STR_LOAD_PREVIOUS_TITLE, CONFIRM_PREVIOUS_VALUES},
                  {"F5", OptimizedDefaultsHotKey, STR_LOAD_OPTIMIZED_TITLE, CONFIRM_OPTIMIZED_DEFAULTS},
                  {"F1", GeneralHelpHotKey, STR_BOARD_HELP_TITLE, CONFIRM_MESSAGE},
                  {"Esc", EscapeHotKey, STR_EXIT_NO_SAVE_TITLE, CONFIRM_LEAVE_WITHOUT_SAVING},
              };
              for (const Case &C : Cases) {
                SCOPED_TRACE(C.Name);
                // Each key is pressed from the advanced page. The previous case left the confirm
                // box up, where three of the four keys would do nothing.
                ShowGuiPage(AdvancedModeRoot, nullptr);
                C.Key(nullptr, nullptr, nullptr);
                // The key returns with the box still up: these questions do not wait in a modal
                // loop, and the answer arrives later through the button's action.
                EXPECT_EQ(ShownPage, ConfirmBox);
                BoxSeen Seen = Look();
                EXPECT_EQ(Seen.Title, C.Title);
                EXPECT_EQ(Seen.Action, C.Action);
                // From the box itself F2, F5 and F1 do nothing.
                if (C.Key != EscapeHotKey) {
                  // CONFIRM_SAVE is an action none of the four keys sets, so finding it still on
                  // the box proves that the key did not refill it.
                  ShowConfirmBox(&MessageTextTable[MESSAGE_SAVE_VALUES], CONFIRM_SAVE);
                  C.Key(nullptr, nullptr, nullptr);
                  EXPECT_EQ(Look().Action, (UINT32)CONFIRM_SAVE);
                }
              }
              // F10 there opens the review of the changes.
              ShowGuiPage(AdvancedModeRoot, nullptr);
              SaveHotKey(nullptr, nullptr, nullptr);
              EXPECT_NE(ShownPage, AdvancedModeRoot);
              EXPECT_EQ(ShownPage, SaveReviewDialog);
              // Esc elsewhere is back to the main page.
              ShowConfirmBox(&MessageTextTable[MESSAGE_SAVE_VALUES], CONFIRM_SAVE);
              EscapeHotKey(nullptr, nullptr, nullptr);
              // Esc on the confirm box closes it in favour of the main page; on the advanced page
              // the same key asked the exit question.
              EXPECT_EQ(ShownPage, CurrentMainPage);
            }),
            EFI_SUCCESS);
}

TEST_F(DialogsTest, AnUnknownActionOnlyGoesBackAndTheExitActionsEndTheSession) {
  ASSERT_EQ(RunSessionOnce([&] {
              CGuiApplication *App = CGuiApplication::GetInstance();
              // The baseline is taken first because only requests made by the actions below
              // matter, not those made earlier.
              size_t Asked = Fw().images().LoadRequests().size();
              // None of these ids may start anything, neither small ones nor the largest a UINT32
              // holds. Both buttons are tried for each.
              for (UINT32 Action : {0u, 8u, 25u, 99u, 0xFFFFFFFFu}) {
                ShowConfirmBox(&MessageTextTable[MESSAGE_SAVE_VALUES], Action);
                ConfirmedActionDispatch(Child(ConfirmBox, 4101)->Item, nullptr);
                EXPECT_EQ(ShownPage, CurrentMainPage) << Action;
                // The box is shown again because confirming has already left it; without this the
                // cancel path would start from the main page and prove nothing.
                ShowConfirmBox(&MessageTextTable[MESSAGE_SAVE_VALUES], Action);
                CancelledActionDispatch(Child(ConfirmBox, 4102)->Item, nullptr);
                EXPECT_EQ(ShownPage, CurrentMainPage) << Action;
              }
              EXPECT_EQ(Fw().images().LoadRequests().size(), Asked) << "nothing was loaded";
              // The shell has an id of its own.
              RunConfirmedAction(CONFIRM_BOOT_SHELL);
              EXPECT_GT(Fw().images().LoadRequests().size(), Asked);
              EXPECT_EQ(ShownPage, CurrentMainPage);
              // Starting the shell must not end the session. The check stands before the reset
              // action, which does set the flag.
              EXPECT_EQ(App->LeaveMain, 0);
              // A dispatch without an item has no action to read. It only has to return; no page
              // or flag is expected of it.
              ConfirmedActionDispatch(GUI_NODE_NO_ITEM, nullptr);
              RunConfirmedAction(CONFIRM_RESET_WITHOUT_SAVING);
              EXPECT_EQ(App->LeaveMain, 1);
              EXPECT_EQ(ResetRequiredFlag, 1);
              // Both flags are put back so that the reset request does not outlive this check.
              // RunSession sets LeaveMain itself when the body returns, so the session still ends.
              App->LeaveMain = 0;
              ResetRequiredFlag = 0;
            }),
            EFI_SUCCESS);
}

// State lands in the item's Kind. In the lists below, items with 0 become rows, while those with 2
// or 3 are left out.
POST_SELECTION_ITEM Item(UINT16 Token, UINT8 State = 0) {
  POST_SELECTION_ITEM I = {};
  I.Token = Token;
  I.Kind = State;
  return I;
}

TEST_F(DialogsTest, TheSelectionListAnswersAChosenRowAndNothingElse) {
  ASSERT_EQ(RunSessionOnce([&] {
              UINT16 Index = 0xEEEE;
              EXPECT_EQ(PopupSelectDialog(NULL, STR_ERROR, 0, nullptr, 1, &Index), EFI_INVALID_PARAMETER);

              // Nothing to show: the error box, and a choice of an earlier
              // list is not taken for it.
              std::vector<POST_SELECTION_ITEM> Hidden = {Item(STR_OK, 2), Item(STR_CANCEL, 3)};
              // These stand for what an earlier list left behind. If they were taken as an answer,
              // the call would report row 1 and succeed.
              SelectionMade = 1;
              SelectionIndex = 1;
              EXPECT_EQ(PopupSelectDialog(NULL, STR_ERROR, 0, Hidden.data(), 2, &Index), EFI_UNSUPPORTED);
              // The index is written even on this failure, replacing the 0xEEEE it started with.
              EXPECT_EQ(Index, 0);
              EXPECT_EQ(ShownPage, ConfirmBox);
              EXPECT_EQ(Look().Text, STR_NO_VALID_FILE);

              // A row chosen: the first item of the row's token.
              std::vector<POST_SELECTION_ITEM> Items = {Item(STR_YES, 2), Item(STR_OK), Item(STR_NO), Item(STR_OK)};
              UINT16 Rows = 0;
              std::u16string Title;
              {
                TurnStep Choose([&] {
                  // Taken while the list is up: four items go in, but the first has state 2, so
                  // three rows are expected.
                  Rows = SelectionCount;
                  Title = OwnText(Data(Child(SelectionListDialog, 16388))->StringId);
                  // The rows are STR_OK, STR_NO, STR_OK, made from items 1, 2 and 3. Row 2
                  // therefore comes from item 3, yet the answer is 1, the first item with that
                  // token. Items sharing a token cannot be told apart by the caller.
                  SelectionIndex = 2;  // the second STR_OK
                  SelectionMade = 1;
                  // The choice is written straight into the shared state instead of by a row's
                  // event, so the loop has to be told to end as well.
                  CGuiApplication::GetInstance()->LeaveModal = 1;
                  return true;
                });
                EXPECT_EQ(PopupSelectDialog(NULL, STR_WARNING, STR_ERROR, Items.data(), 4, &Index), EFI_SUCCESS);
              }
              EXPECT_EQ(Rows, 3);
              EXPECT_EQ(Title, u"WARNING");
              EXPECT_EQ(Index, 1);
              EXPECT_EQ(ModalDialogActive, 0);

              // "Ok" without a row, and Esc.
              for (bool Ok : {true, false}) {
                TurnStep Close([&] {
                  if (Ok) {
                    SelectionListClose(Child(SelectionListDialog, 16389)->Item, nullptr);
                  } else {
                    CONTROL_EVENT Dismissed = {CONTROL_EVENT_DISMISSED, 0, 0, 0};
                    OnWidgetEvent((UINT64)(UINTN)SelectionListDialog->Item, &Dismissed, nullptr);
                  }
                  return true;
                });
                // Closing without a row gives the same status as a list with nothing to show,
                // whichever way it was closed.
                EXPECT_EQ(PopupSelectDialog(NULL, STR_WARNING, 0, Items.data(), 4, &Index), EFI_UNSUPPORTED) << Ok;
                EXPECT_EQ(ModalDialogActive, 0);
              }
            }),
            EFI_SUCCESS);
}

TEST_F(DialogsTest, TheProgressBoxDrawsEachCallOnceWithItsPercentage) {
  ASSERT_EQ(RunSessionOnce([&] {
              POST_MESSAGE_PROTOCOL *Post = &gPostMessageProtocol;
              VOID *Box = nullptr;
              POST_KEY_RECORD Key = {};
              // The first argument selects the operation: 1 brings the box up, 2 updates it and 3
              // takes it down. Box is filled by the first call and handed back on the later ones.
              ASSERT_EQ(Post->ProgressBox(1, u"Erasing", u"Please wait", NULL, 0, &Box, &Key), EFI_SUCCESS);
              EXPECT_EQ(Pointer().CursorMode(), 0u) << "the pointer's own cursor is off while the box is up";
              EXPECT_EQ(ShownPage, ProgressBox);
              EXPECT_EQ(ModalDialogActive, 0) << "one turn, then back to the caller";
              // The text follows the value up to 99 and stays there. At 100 it has no dots; each
              // further call with 150 adds one, up to three, then the dots start over. The order
              // of the rows therefore matters.
              const std::vector<std::pair<UINTN, std::u16string>> Steps = {
                  {0, u"Progress: 0%"},      {50, u"Progress: 50%"},     {98, u"Progress: 98%"},
                  {99, u"Progress: 99%"},    {100, u"Progress: 99%"},    {150, u"Progress: 99%."},
                  {150, u"Progress: 99%.."}, {150, u"Progress: 99%..."}, {150, u"Progress: 99%"},
                  {150, u"Progress: 99%."}};
              UINT16 Token = 0;
              for (const auto &Step : Steps) {
                ASSERT_EQ(Post->ProgressBox(2, u"Erasing", u"Please wait", NULL, Step.first, &Box, &Key), EFI_SUCCESS);
                GUI_NODE *Percent = Child(ProgressBox, 4114);
                EXPECT_EQ(OwnText(Data(Percent)->StringId), Step.second) << Step.first;
                // 0 marks the first pass, when there is no earlier token to compare with.
                if (Token != 0) {
                  EXPECT_EQ(Data(Percent)->StringId, Token) << "one token serves every update";
                }
                Token = Data(Percent)->StringId;
                // The stored value is capped at 100, one more than the text ever shows: 150 gives
                // 100 here and 99% on the screen.
                EXPECT_EQ(ProgressValue, Step.first < 100 ? Step.first : 100u);
              }
              EXPECT_EQ(OwnText(Data(Child(ProgressBox, 4112))->StringId), u"Erasing");
              // An update without the box pointer is refused, while the unknown operation 7 on the
              // next line is accepted and ignored.
              EXPECT_EQ(Post->ProgressBox(2, u"Erasing", u"", NULL, 10, NULL, &Key), EFI_UNSUPPORTED);
              EXPECT_EQ(Post->ProgressBox(7, u"", u"", NULL, 10, &Box, &Key), EFI_SUCCESS);
              EXPECT_EQ(Post->ProgressBox(3, u"", u"", NULL, 100, &Box, &Key), EFI_SUCCESS);
              // Taking the box down gives the pointer its cursor back and returns to the main
              // page.
              EXPECT_EQ(Pointer().CursorMode(), 2u);
              EXPECT_EQ(ShownPage, CurrentMainPage);

              EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *ConOut = gST->ConOut;
              // Without a console the box must refuse to open. The pointer is restored right after
              // the call, and the check between is an EXPECT, so a failure there cannot skip the
              // restoring.
              gST->ConOut = nullptr;
              EXPECT_EQ(Post->ProgressBox(1, u"x", u"y", NULL, 0, &Box, &Key), EFI_NOT_READY);
              gST->ConOut = ConOut;
              EXPECT_EQ(ShownPage, CurrentMainPage) << "nothing drawn";
            }),
            EFI_SUCCESS);
}

TEST_F(DialogsTest, TheEditBoxHandsOnItsFieldsTextBoundedOnOkAndNothingOnCancel) {
  ASSERT_EQ(RunSessionOnce([&] {
              // Room for seven characters and the terminator. The old text shows later whether the
              // buffer was written.
              CHAR16 Buffer[8] = u"old";
              std::u16string Title, Prompt;
              // The field is looked up at the time of use, since the dialog's nodes are needed
              // only once the dialog is up.
              auto Field = [] { return GuiNodeFindById(EditBoxDialog, 40966); };
              {
                TurnStep Ok([&] {
                  Title = OwnText(Data(GuiNodeFindById(EditBoxDialog, 40964))->StringId);
                  Prompt = OwnText(Data(GuiNodeFindById(EditBoxDialog, 40965))->StringId);
                  // The field reports what was typed.
                  CONTROL_EVENT Report = {CONTROL_EVENT_ACTIVATED, 0, 0, 0};
                  // Eleven characters are reported for a buffer of eight, so Ok has to cut them: a
                  // to g are kept and the terminator takes the eighth place.
                  OnWidgetEvent((UINT64)(UINTN)Field()->Item, &Report, (VOID *)u"abcdefghijk");
                  EditBoxOk(GuiNodeFindById(EditBoxDialog, 40967)->Item, nullptr);
                  return true;
                });
                // The two zero tokens ask for the default title and prompt, whose texts are
                // checked below. The size counts characters, not bytes.
                EXPECT_EQ(ShowGuiEditBox(NULL, 0, 0, Buffer, 8), EFI_SUCCESS);
              }
              EXPECT_EQ(Title, u"Edit Box");
              EXPECT_EQ(Prompt, u"Please input..............");
              EXPECT_EQ(std::u16string((const char16_t *)Buffer), u"abcdefg") << "seven characters and the end";
              EXPECT_EQ(ModalDialogActive, 0);
              EXPECT_EQ(ShownPage, CurrentMainPage);

              {
                TurnStep Cancel([&] {
                  EditBoxClose(GuiNodeFindById(EditBoxDialog, 40968)->Item, nullptr);
                  return true;
                });
                // Cancel also returns EFI_SUCCESS, so the status does not tell the caller which
                // button was pressed; only the unchanged buffer does.
                EXPECT_EQ(ShowGuiEditBox(OWN_HII_HANDLE, STR_WARNING, STR_ERROR, Buffer, 8), EFI_SUCCESS);
              }
              EXPECT_EQ(std::u16string((const char16_t *)Buffer), u"abcdefg");
              EXPECT_EQ(EditBuffer, nullptr) << "a late report reaches no caller's buffer";
            }),
            EFI_SUCCESS);
}

// A password question of the engine's own store: the second password, 3 to
// 20 characters.
struct PasswordQuestion {
  std::vector<uint8_t> Opcode{EFI_IFR_PASSWORD_OP, 17, 0, 0, 0, 0, 1, 0, 0x34, 0x12, 40, 0, 0, 3, 0, 20, 0};
  CONTROL_INFO Control{};
  GUI_NODE_ITEM Item{};
  // Item points to Control and Control points to the opcode bytes, all inside this object. It must
  // not be copied or moved, and it has to outlive every dialog opened for it.
  PasswordQuestion() {
    Control.VariableIndex = VARIABLE_INDEX_ENGINE_STORE;
    Control.ControlType = CONTROL_TYPE_PASSWORD;
    Control.QuestionOpcode = Opcode.data();
    Item.Source = ITEM_SOURCE_ENGINE;
    Item.ItemKind = ITEM_KIND_LABEL;
    Item.Data = &Control;
  }
};

std::vector<uint8_t> StoredSecond() {
  // The fill is neither an empty password nor an expected encoding, so a read that delivers
  // nothing cannot pass for either.
  std::vector<uint8_t> Out(40, 0xEE);
  GetVariableValue(VARIABLE_INDEX_ENGINE_STORE, 40, 40, Out.data(), FALSE);
  return Out;
}

std::vector<uint8_t> Encoded(const std::u16string &Text) {
  // Twenty characters and a terminator. A longer text would leave no terminator or run past the
  // buffer.
  std::vector<char16_t> Buffer(21, 0);
  std::copy(Text.begin(), Text.end(), Buffer.begin());
  // The expected bytes come from the engine's own encoder. The comparison shows that the dialog
  // stores what this encoder makes of the text, not what the encoding looks like. The result is a
  // pool buffer, released after copying.
  VOID *Bytes = CopyAndEncodePassword((const CHAR16 *)Buffer.data(), 40);
  std::vector<uint8_t> Out((uint8_t *)Bytes, (uint8_t *)Bytes + 40);
  DxeFreePool(Bytes);
  return Out;
}

// The steps build on each other: a mismatch stores nothing, the retry sets the password, and the
// later parts need that password in place for the current row to appear.
TEST_F(DialogsTest, ThePasswordDialogSetsAPasswordAsksAgainOnAMismatchAndWipesOnEveryWayOut) {
  ASSERT_EQ(RunSessionOnce([&] {
              PasswordQuestion Q;
              std::vector<uint8_t> None(40, 0);
              // The store starts out empty, since a password already there would bring up the
              // current row and change the first part.
              SetVariableValue(VARIABLE_INDEX_ENGINE_STORE, 40, 40, None.data());
              // Feeds the text key by key into one field. 8199 takes the current password, 8208
              // the new one and 8211 its repetition.
              auto Type = [](UINT32 NameId, const std::u16string &Text) {
                GUI_NODE *Field = GuiNodeFindById(PasswordDialog, NameId);
                for (char16_t Char : Text) {
                  PasswordDialog_Key(Field->Item, Char, FALSE);
                }
              };
              // Wiped means that no field holds a buffer any more. The contents of released
              // buffers are not looked at.
              auto Wiped = [] {
                for (CHAR16 *Field : PasswordDialogState.Fields) {
                  if (Field != nullptr) {
                    return false;
                  }
                }
                return true;
              };
              auto CurrentRowShown = [] {
                CWidget *Group = GuiNodeWidget(GuiNodeFindById(PasswordDialog, 8197));
                return Group != nullptr && Group->IsVisible();
              };

              OpenPasswordDialog(&Q.Item);
              EXPECT_EQ(ShownPage, PasswordDialog);
              EXPECT_FALSE(CurrentRowShown()) << "no password yet";
              Type(8208, u"secret");
              // Only the last letter differs from the first entry, so a comparison that stopped
              // early would miss it.
              Type(8211, u"secreu");
              PasswordDialog_Ok(GuiNodeFindById(PasswordDialog, 8212)->Item, nullptr);
              EXPECT_TRUE(Wiped());
              EXPECT_EQ(ShownPage, ConfirmBox);
              EXPECT_EQ(Look().Text, STR_INVALID_PASSWORD);
              // Going by its name this action clears something, but confirming it after a mismatch
              // opens the dialog again, as the next steps show.
              EXPECT_EQ(Look().Action, (UINT32)CONFIRM_CLEAR_DISK_PASSWORD);
              EXPECT_EQ(StoredSecond(), None);

              // Yes: the dialog again for the same question.
              ConfirmedActionDispatch(Child(ConfirmBox, 4101)->Item, nullptr);
              EXPECT_EQ(ShownPage, PasswordDialog);
              // Both fields are typed anew because the failed attempt wiped them.
              Type(8208, u"secret");
              Type(8211, u"secret");
              PasswordDialog_Ok(GuiNodeFindById(PasswordDialog, 8212)->Item, nullptr);
              EXPECT_TRUE(Wiped());
              EXPECT_EQ(ShownPage, CurrentMainPage);
              // The lower-case entry is stored as the encoding of its upper-case form, so letter
              // case does not distinguish passwords here.
              EXPECT_EQ(StoredSecond(), Encoded(u"SECRET"));

              // Now there is one: the current row shows; Cancel and Esc wipe.
              OpenPasswordDialog(&Q.Item);
              EXPECT_TRUE(CurrentRowShown());
              Type(8199, u"secret");
              PasswordDialog_Cancel(GuiNodeFindById(PasswordDialog, 8213)->Item, nullptr);
              EXPECT_TRUE(Wiped());
              EXPECT_EQ(ShownPage, CurrentMainPage);
              OpenPasswordDialog(&Q.Item);
              Type(8199, u"secret");
              CONTROL_EVENT Dismissed = {CONTROL_EVENT_DISMISSED, 0, 0, 0};
              OnWidgetEvent((UINT64)(UINTN)PasswordDialog->Item, &Dismissed, nullptr);
              EXPECT_TRUE(Wiped());
              // Esc must also drop the link to the question, so that nothing still refers to it
              // once the dialog is gone.
              EXPECT_EQ(PasswordDialogState.Control, nullptr);

              // The right current password and nothing new: clear it, once
              // confirmed.
              OpenPasswordDialog(&Q.Item);
              Type(8199, u"secret");
              PasswordDialog_Ok(GuiNodeFindById(PasswordDialog, 8212)->Item, nullptr);
              // With both new fields empty, Ok asks first; the stored password is cleared only by
              // confirming the box.
              EXPECT_EQ(Look().Text, STR_CLEAR_OLD_PASSWORD);
              ConfirmedActionDispatch(Child(ConfirmBox, 4101)->Item, nullptr);
              EXPECT_EQ(StoredSecond(), None);
              EXPECT_EQ(ShownPage, CurrentMainPage);
              // The dialog's items are gone before the question is.
              PasswordStateClose(&PasswordDialogState);
            }),
            EFI_SUCCESS);
}

}  // namespace
}  // namespace frontend_tests
