// The confirm box, the message boxes and the actions behind their buttons
// (see Dialogs.h).
#include "browser/ui/Popups.h"
#include "engine/hii/HiiStrings.h"
#include "engine/post/PostMessage.h"
#include "browser/controls/ControlData.h"
#include "engine/helpers/EngineHelpers.h"
#include "engine/rtl/Rtl.h"
#include "frontend/advanced/SaveReview.h"
#include "frontend/bind/Binding.h"
#include "frontend/board/BoardInfo.h"
#include "frontend/dashboard/DashboardModel.h"
#include "frontend/dialogs/DialogTrees.h"
#include "frontend/dialogs/Dialogs.h"
#include "frontend/frontpage/FrontPageModel.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "frontend/node/NodeKinds.h"
#include "frontend/pages/SetupPages.h"
#include "frontend/setup/ExitMenuActions.h"
#include "frontend/setup/ExitRequests.h"
#include "frontend/setup/SetupSession.h"
#include "gui/app/Application.h"
#include "gui/controls/FrontEndHooks.h"
#include "gui/controls/InteractiveControl.h"
#include "gui/widget/Widget.h"
#include "resources/strings/SetupStrings.h"
#include "tools/erase/SecureErase.h"

// Builds one dialog tree, ConfirmBox, and reuses it for confirmations and message boxes alike. A
// request fills its title, text and buttons from a MESSAGE_TEXT_RECORD and stores an action id
// with the buttons; a press reads that id back and finds its handler in kConfirmActions.
// ShowConfirmBox returns at once and the handler carries on later, while ShowGuiMessageBox runs a
// modal loop and returns the answer kept in mMessageResult. BuildConfirmBox has to run first:
// without the tree a confirmation falls back to the main page and a message box to the engine's
// own.
GUI_NODE *ConfirmBox;
// ShowWithoutBox prefers the MessageBox slot kept here to the one in gPostMessageProtocol, which
// may hold ShowGuiMessageBoxStrings.
POST_MESSAGE_PROTOCOL EngineDialogSlots;

// Shown with CONFIRM_MESSAGE, whose two handlers both just go back, so either button closes the
// help.
const MESSAGE_TEXT_RECORD GeneralHelpEntry = {0, STR_BOARD_HELP_TITLE, 0, MESSAGE_OWN_HANDLE, STR_BOARD_HELP_TEXT, {}};
const MESSAGE_TEXT_RECORD EmptyListEntry = {0, STR_ERROR, 0, MESSAGE_OWN_HANDLE, STR_NO_VALID_FILE, {}};
const MESSAGE_TEXT_RECORD InvalidCurrentEntry = {0, STR_ERROR, 0, MESSAGE_OWN_HANDLE, STR_INVALID_CURRENT_PASSWORD, {}};

namespace {

// ---- The tree ------------------------------------------------------------------------------------

#define CONFIRM_ROWS 7
// The order of these numbers matters: BuildConfirmBox treats every node from OWN_TITLE (65) up as
// dialog text, which takes in the title, the text and both buttons but leaves out the backdrop
// (63) and the band (64).
#define OWN_FRAME 62
#define OWN_TITLE 65
#define OWN_TEXT 66
#define OWN_FIRST_BUTTON 67
#define OWN_SECOND_BUTTON 68
#define NAME_FRAME 4096
#define NAME_BACKDROP 4097
#define NAME_BAND 4098
#define NAME_TITLE 4099
#define NAME_TEXT 4100
#define NAME_FIRST_BUTTON 4101
#define NAME_SECOND_BUTTON 4102
#define FIRST_BUTTON_X 520
#define ONE_BUTTON_X 480
// The id of the x position, both in the property table and in a node's attribute records;
// UseOneButton changes it in both places.
#define PROP_X 301
// Texts and labels show their own string.
#define STYLE_TEXT 105

// The frame is the root and the other six rows name it as their parent. Only the buttons have a
// handler; the action they stand for is not fixed here but written by SetChild each time the box
// is filled.
const LAYOUT_TABLE_ROW kConfirmRows[CONFIRM_ROWS] = {
    {NULL, 0, 0, NODE_TYPE_SLIDING_WINDOW, 0, OWN_FRAME, NAME_FRAME},
    {NULL, 0, 0, NODE_TYPE_IMAGE, OWN_FRAME, 63, NAME_BACKDROP},
    {NULL, 0, 0, NODE_TYPE_IMAGE, OWN_FRAME, 64, NAME_BAND},
    {NULL, 0, STYLE_TEXT, NODE_TYPE_TEXT, OWN_FRAME, OWN_TITLE, NAME_TITLE},
    {NULL, 0, STYLE_TEXT, NODE_TYPE_TEXT, OWN_FRAME, OWN_TEXT, NAME_TEXT},
    {ConfirmedActionDispatch, STR_OK, STYLE_TEXT, NODE_TYPE_BUTTON, OWN_FRAME, OWN_FIRST_BUTTON, NAME_FIRST_BUTTON},
    {CancelledActionDispatch, STR_CANCEL, STYLE_TEXT, NODE_TYPE_BUTTON, OWN_FRAME, OWN_SECOND_BUTTON,
     NAME_SECOND_BUTTON},
};

// For a 1024 x 768 screen.
WIDGET_PROPERTY_ROW mConfirmProperties[] = {
    DIALOG_PLACE(NAME_FRAME, 0, 0, 1024, 768),
    WIDGET_PROPERTY(NAME_FRAME, 0, 0),
    DIALOG_PLACE(NAME_BACKDROP, 0, 0, 1024, 768),
    WIDGET_PROPERTY(NAME_BACKDROP, 306, 0xFF000000),
    WIDGET_PROPERTY(NAME_BACKDROP, 329, 70),
    WIDGET_PROPERTY(NAME_BACKDROP, 0, 0),
    DIALOG_PLACE(NAME_BAND, 0, 229, 1024, 350),
    WIDGET_PROPERTY(NAME_BAND, 306, 0xFF2B2C2D),
    WIDGET_PROPERTY(NAME_BAND, 0, 0),
    DIALOG_PLACE(NAME_TITLE, 225, 239, 600, 30),
    WIDGET_PROPERTY(NAME_TITLE, 305, 0xFFFFFFFF),
    WIDGET_PROPERTY(NAME_TITLE, 306, 0xFF2B2C2D),
    WIDGET_PROPERTY(NAME_TITLE, 310, 18),
    WIDGET_PROPERTY(NAME_TITLE, 0, 0),
    DIALOG_PLACE(NAME_TEXT, 225, 279, 600, 80),
    WIDGET_PROPERTY(NAME_TEXT, 305, 0xFFFFFFFF),
    WIDGET_PROPERTY(NAME_TEXT, 306, 0xFF2B2C2D),
    WIDGET_PROPERTY(NAME_TEXT, 310, 14),
    WIDGET_PROPERTY(NAME_TEXT, 0, 0),
    DIALOG_PLACE(NAME_FIRST_BUTTON, FIRST_BUTTON_X, 534, 130, 35),
    WIDGET_PROPERTY(NAME_FIRST_BUTTON, 0, 0),
    DIALOG_PLACE(NAME_SECOND_BUTTON, 660, 534, 130, 35),
    WIDGET_PROPERTY(NAME_SECOND_BUTTON, 0, 0),
    {0, 0, {0}},
};

// The node block behind ConfirmBox. The two are set together and handed to DialogTreeFree
// together, so neither may be replaced alone.
GUI_NODE *mConfirmBlock;
// The answer of the running message box (0 first button, 1 otherwise).
UINT32 mMessageResult = 1;
// The message boxes' own entry and the tokens their texts are kept under.
MESSAGE_TEXT_RECORD mMessageEntry = {0, 0, 0, MESSAGE_OWN_HANDLE, 0, {}};
// Message records hold tokens, not text, so text passed in as a string is first kept under one of
// these two and the token goes into mMessageEntry.
EFI_STRING_ID mTextToken;
EFI_STRING_ID mTitleToken;

// The test for a usable box. The kind is set by BuildConfirmBox after the tree is built, so a
// missing tree, a node without an item and a root of another kind all count as no box.
BOOLEAN ConfirmBoxIsFrame(VOID) {
  return ConfirmBox != NULL && GuiNodeHasItem(ConfirmBox) && ConfirmBox->Item->ItemKind == ITEM_KIND_FRAME;
}

GUI_NODE *ConfirmChild(UINT32 OwnId) { return DialogChild(ConfirmBox, OwnId); }

// Sets a child's text and leaves the action id in its item data, where ItemAction finds it when
// the button is pressed. A child without item data gets the text only.
VOID SetChild(UINT32 OwnId, UINT16 StringId, UINT32 ActionId) {
  GUI_NODE *Child = ConfirmChild(OwnId);
  DialogSetText(Child, StringId);
  if (GuiNodeHasItem(Child) && Child->Item->Data != NULL) {
    ((LAYOUT_ITEM_DATA *)Child->Item->Data)->ActionId = ActionId;
  }
}

// Both buttons get the same action id; which button was pressed is told apart by the handler in
// its layout row, ConfirmedActionDispatch or CancelledActionDispatch. The title and the text get
// id 0. Without an entry or a box nothing changes.
VOID FillWithLabels(const MESSAGE_TEXT_RECORD *Entry, UINT32 ActionId, UINT16 First, UINT16 Second) {
  if (Entry == NULL || !ConfirmBoxIsFrame()) {
    return;
  }
  SetChild(OWN_TITLE, Entry->TitleToken, 0);
  SetChild(OWN_TEXT, Entry->TextToken, 0);
  SetChild(OWN_FIRST_BUTTON, First, ActionId);
  SetChild(OWN_SECOND_BUTTON, Second, ActionId);
}

// A one-button box: the first button at x 480 and the second hidden; and
// back.  The property table follows, so that a later bind agrees.
VOID UseOneButton(BOOLEAN One) {
  INT32 X = One ? ONE_BUTTON_X : FIRST_BUTTON_X;
  // The property value is a byte array with the low byte first: 480 is 0x1E0 and gives E0 01, 520
  // is 0x208 and gives 08 02. The remaining bytes are zero.
  UINT8 Value[16] = {(UINT8)X, (UINT8)(X >> 8)};
  SetWidgetPropertyValue(mConfirmProperties, NAME_FIRST_BUTTON, PROP_X, Value);
  GUI_NODE *First = ConfirmChild(OWN_FIRST_BUTTON);
  GUI_NODE *Second = ConfirmChild(OWN_SECOND_BUTTON);
  if (First != NULL) {
    for (ATTRIBUTE_RECORD *Record = First->Attributes; Record != NULL; Record = Record->Next) {
      // Four bytes are copied over the value, so a shorter record is passed over.
      if (Record->Id == PROP_X && Record->Length >= sizeof(INT32)) {
        // The table keeps positions for the 1024 wide layout, but a built node keeps them in
        // screen pixels. With a scale of 1.25 the one-button position 480 becomes 600; fractions
        // are cut off.
        INT32 Scaled = (INT32)((float)X * ScreenScaleX);
        CopyMem(Record->Value, &Scaled, sizeof(Scaled));
      }
    }
    if (GuiNodeWidget(First) != NULL) {
      GuiNodeWidget(First)->SetX((INT32)((float)X * ScreenScaleX));
      if (One) {
        // The hidden button must not keep the keyboard focus.
        CGuiApplication::GetInstance()->SetKeyFocus(GuiNodeWidget(First));
      }
    }
  }
  if (Second != NULL) {
    // Not shown, not in the focus order, not refreshed back into view.
    Second->DirtyLevel = GUI_DIRTY_CLEAN;
    if (GuiNodeControl(Second) != NULL) {
      // The same call serves both ways: the button is suppressed for a one-button box and made
      // normal again afterwards.
      GuiNodeControl(Second)->SetState(One ? CONTROL_STATE_SUPPRESSED : CONTROL_STATE_NORMAL);
    }
  }
}

// Outside a session (or before its box is built) the engine's message box
// asks, as PostMessageProtocol's slot 4 holds it; never the GUI's own slot,
// which would come back here.
UINT32 ShowWithoutBox(const MESSAGE_TEXT_RECORD *Entry, UINT8 Type) {
  POST_MESSAGE_BOX Engine =
      EngineDialogSlots.MessageBox != NULL ? EngineDialogSlots.MessageBox : gPostMessageProtocol.MessageBox;
  // Answers 1, the second button, when there is nobody to ask, so that a question which could not
  // be shown does not count as confirmed.
  if (Engine == NULL || Engine == ShowGuiMessageBoxStrings) {
    return 1;
  }
  CHAR16 *Title = GetHiiString(OWN_HII_HANDLE, Entry->TitleToken, NULL);
  CHAR16 *Text = GetHiiString(OWN_HII_HANDLE, Entry->TextToken, NULL);
  UINT8 Answer = 1;
  // A string that cannot be fetched is shown as empty text. On failure the answer is set to 1
  // again, because the engine may have written to it before failing.
  if (EFI_ERROR(Engine(Title != NULL ? Title : u"", Text != NULL ? Text : u"", Type, &Answer))) {
    Answer = 1;
  }
  DxeFreePool(Title);
  DxeFreePool(Text);
  return Answer;
}

// ---- The actions ---------------------------------------------------------------------------------

VOID Back(VOID) { ShowGuiPage(CurrentMainPage, MainPageFocusItem); }

// The front page becomes the main page again; without one, back.
VOID ShowFrontPageAsMain(VOID) {
  if (FrontPage == NULL) {
    Back();
    return;
  }
  // Both globals are set before the page is shown, so that a later Back also returns to the front
  // page.
  CurrentMainPage = FrontPage;
  MainPageFocusItem = FrontPage->Item;
  ShowGuiPage(FrontPage, FrontPage->Item);
}

// The engine's texts follow the language the discard brought back.
VOID TakeEntryLanguage(VOID) { RefreshEngineDisplayLanguage(); }
// Makes the current display language the saved one. The length is that of SavedDisplayLanguage, so
// EngineDisplayLanguage must be at least as large.
VOID KeepSavedLanguage(VOID) { CopyMem(SavedDisplayLanguage, EngineDisplayLanguage, sizeof(SavedDisplayLanguage)); }

VOID RefreshMainPageRows(VOID) {
  if (CurrentMainPage != NULL) {
    RefreshPageRows(CurrentMainPage->FirstChild);
  }
}

// Serves two action ids; the comparison below turns the id into the flag that asks for a reset.
// The main page's changes are kept first, so that the tuning mode and the dragged boot order are
// handed over before the session is saved.
VOID ConfirmSaveAndExit(UINT32 ActionId) {
  KeepMainPageChanges();
  // A refused save was explained by the engine's own message: the session
  // and its changes stay.
  if (EFI_ERROR(SessionSaveAndExit(ActionId == CONFIRM_SAVE_AND_RESET))) {
    Back();
  }
}

// Ends the main loop through LeaveMain instead of showing a page, so there is no Back here.
VOID ConfirmDiscardAndExit(UINT32 ActionId) {
  SessionDiscard();
  MarkBoardPages();
  CGuiApplication::GetInstance()->LeaveMain = 1;
}

VOID ConfirmResetWithoutSaving(UINT32 ActionId) { SessionResetWithoutSaving(); }

// Saves and stays in setup: the page comes back whether or not the save worked, but the language
// counts as saved only after success.
VOID ConfirmSave(UINT32 ActionId) {
  if (!EFI_ERROR(SessionSave())) {
    KeepSavedLanguage();
  }
  Back();
}

// The order matters: the values are loaded first, then the engine's language is refreshed from
// them, and the pages are marked before Back shows one.
VOID ConfirmPreviousValues(UINT32 ActionId) {
  SessionLoadPreviousValues();
  TakeEntryLanguage();
  MarkMainPages();
  Back();
}

// The overclocking snapshot is taken after the defaults are loaded, so it reflects them and not
// the values before. The dashboard's own state is refreshed only when it is the main page.
VOID ConfirmOptimizedDefaults(UINT32 ActionId) {
  SessionLoadOptimizedDefaults();
  SnapshotOcSettings();
  if (CurrentMainPage != NULL && CurrentMainPage == Dashboard) {
    RefreshDashboardAfterDefaults();
  }
  MarkBoardPages();
  Back();
}

VOID ConfirmSaveUserDefaults(UINT32 ActionId) {
  SessionSaveUserDefaults();
  KeepSavedLanguage();
  Back();
}

VOID ConfirmRestoreUserDefaults(UINT32 ActionId) {
  SessionRestoreUserDefaults();
  MarkBoardPages();
  Back();
}

// Writes the dragged order straight to the BootOrder variable, without going through the cached
// copy that WriteBackBootPriority changes. With no dragged order it only shows the front page.
VOID ConfirmWriteBootOrder(UINT32 ActionId) {
  if (DashboardBootOrder != NULL) {
    gRT->SetVariable((CHAR16 *)u"BootOrder", (EFI_GUID *)&gEfiGlobalVariableGuid,
                     EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                     DashboardBootOrderSize, DashboardBootOrder);
    // The pointer and its size are cleared together, so that a later reader does not pair an old
    // size with a missing array.
    FreePoolAndNull(&DashboardBootOrder);
    DashboardBootOrderSize = 0;
  }
  ShowFrontPageAsMain();
}

// The Cancel side of CONFIRM_WRITE_BOOT_ORDER: returns to the bar where the order was dragged, and
// leaves DashboardBootOrder as it is.
VOID ShowBootPriorityBar(UINT32 ActionId) {
  if (BootPriorityBar != NULL) {
    ShowGuiPage(BootPriorityBar, NULL);
  } else {
    Back();
  }
}

// Unlike ConfirmDiscardAndExit this does not set LeaveMain: the changes are dropped and the user
// lands on the front page with the application still running.
VOID ConfirmLeaveWithoutSaving(UINT32 ActionId) {
  SessionDiscard();
  MarkBoardPages();
  DiscardCleanup();
  ShowFrontPageAsMain();
}

VOID ClearPassword(UINT32 ActionId) { PasswordDialogClearConfirmed(); }
VOID ReopenPassword(UINT32 ActionId) { PasswordDialogReopen(); }
VOID ClosePassword(UINT32 ActionId) {
  PasswordStateClose(&PasswordDialogState);
  Back();
}

// Stores the answer and asks the modal loop in ShowGuiMessageBox to return. The Back here shows
// the main page for a moment; once the loop is over, ShowGuiMessageBox brings back the page that
// asked. Only this button refreshes the main page's rows.
VOID MessageFirst(UINT32 ActionId) {
  mMessageResult = 0;
  CGuiApplication::GetInstance()->LeaveModal = 1;
  RefreshMainPageRows();
  Back();
}

VOID MessageSecond(UINT32 ActionId) {
  mMessageResult = 1;
  CGuiApplication::GetInstance()->LeaveModal = 1;
  Back();
}

VOID BackAction(UINT32 ActionId) { Back(); }
VOID FrontPageAction(UINT32 ActionId) { ShowFrontPageAsMain(); }

VOID ShowBootMenuListAction(UINT32 ActionId) {
  if (BootMenuList != NULL) {
    ShowGuiPage(BootMenuList, NULL);
  } else {
    Back();
  }
}

VOID HardReset(UINT32 ActionId) { HardResetAndWait(); }
VOID EraseConfirmed(UINT32 ActionId) { SecureEraseConfirmed(ActionId); }
VOID EraseCancelled(UINT32 ActionId) { SecureEraseCancelled(ActionId); }

VOID BootShell(UINT32 ActionId) {
  BootBuiltInShell();
  Back();
}

// One action and what each button does for it. Both handlers are called without a check, so
// neither may be NULL.
struct CONFIRM_ACTION_ROW {
  UINT32 Id;
  VOID (*Confirmed)(UINT32 ActionId);
  VOID (*Cancelled)(UINT32 ActionId);
};

// Searched by id and the first match wins, so the order is free but a repeated id would hide the
// later row. Where both handlers are the same, Cancel does what OK does: for CONFIRM_HARD_RESET
// either button resets. For CONFIRM_CLEAR_DISK_PASSWORD the first button reopens the password
// dialog and the second closes it.
const CONFIRM_ACTION_ROW kConfirmActions[] = {
    {CONFIRM_SAVE_AND_EXIT, ConfirmSaveAndExit, BackAction},
    {CONFIRM_SAVE_AND_RESET, ConfirmSaveAndExit, BackAction},
    {CONFIRM_DISCARD_AND_EXIT, ConfirmDiscardAndExit, BackAction},
    {CONFIRM_RESET_WITHOUT_SAVING, ConfirmResetWithoutSaving, BackAction},
    {CONFIRM_SAVE, ConfirmSave, BackAction},
    {CONFIRM_PREVIOUS_VALUES, ConfirmPreviousValues, BackAction},
    {CONFIRM_OPTIMIZED_DEFAULTS, ConfirmOptimizedDefaults, BackAction},
    {CONFIRM_SAVE_USER_DEFAULTS, ConfirmSaveUserDefaults, BackAction},
    {CONFIRM_RESTORE_USER_DEFAULTS, ConfirmRestoreUserDefaults, BackAction},
    {CONFIRM_WRITE_BOOT_ORDER, ConfirmWriteBootOrder, ShowBootPriorityBar},
    {CONFIRM_LEAVE_WITHOUT_SAVING, ConfirmLeaveWithoutSaving, BackAction},
    {CONFIRM_STORE_DISK_PASSWORD, ClearPassword, ReopenPassword},
    {CONFIRM_CLEAR_DISK_PASSWORD, ReopenPassword, ClosePassword},
    {CONFIRM_MESSAGE, BackAction, BackAction},
    {CONFIRM_MESSAGE_EMPTY_LIST, BackAction, BackAction},
    {CONFIRM_MESSAGE_OTHER, BackAction, BackAction},
    {CONFIRM_MESSAGE_RESULT, MessageFirst, MessageSecond},
    {CONFIRM_SAVE_AND_EXIT_FRONT, FrontPageAction, ShowBootMenuListAction},
    {CONFIRM_SECURE_ERASE_PAGE, EraseConfirmed, EraseConfirmed},
    {CONFIRM_SECURE_ERASE_START, EraseConfirmed, EraseCancelled},
    {CONFIRM_SECURE_ERASE_START_LOCKED, EraseConfirmed, EraseCancelled},
    {CONFIRM_SECURE_ERASE_RUN, EraseConfirmed, EraseCancelled},
    {CONFIRM_HARD_RESET, HardReset, HardReset},
    {CONFIRM_SECURE_ERASE_RESUME, EraseConfirmed, EraseCancelled},
    {CONFIRM_BOOT_SHELL, BootShell, FrontPageAction},
};

const CONFIRM_ACTION_ROW *FindAction(UINT32 ActionId) {
  for (UINTN Row = 0; Row < ARRAY_SIZE(kConfirmActions); Row++) {
    if (kConfirmActions[Row].Id == ActionId) {
      return &kConfirmActions[Row];
    }
  }
  return NULL;
}

// Reads back what SetChild stored; an item without data gives 0.
UINT32 ItemAction(const GUI_NODE_ITEM *Item) {
  return Item->Data != NULL ? ((const LAYOUT_ITEM_DATA *)Item->Data)->ActionId : 0;
}

// The toolkit's message box (an invalid number in an edit control).
UINT8 ToolkitMessageBox(UINT16 TitleToken, UINT16 TextToken, UINT8 Type) {
  UINT8 Answer = 1;
  ShowGuiMessageBoxIds(TitleToken, TextToken, Type, &Answer);
  return Answer;
}

// Shows mMessageEntry, which the caller must have filled just before. The status is EFI_SUCCESS
// whatever the user chose; the answer goes out through Result, which may be NULL.
EFI_STATUS ShowEntry(UINT8 Type, UINT8 *Result) {
  UINT32 Answer = ShowGuiMessageBox(&mMessageEntry, Type);
  if (Result != NULL) {
    *Result = (UINT8)Answer;
  }
  return EFI_SUCCESS;
}

}  // namespace

// A mode the user never chose is left as the board keeps it: the one shown
// may be a clamped or an older reading.
VOID KeepMainPageChanges(VOID) {
  // The front page layout is kept from whichever page is shown; the tuning mode and the boot order
  // are taken only when the dashboard is the main page.
  SaveFrontPageLayout();
  if (CurrentMainPage != NULL && CurrentMainPage == Dashboard) {
    if (ChosenTuningMode != 255) {
      BoardTuningSetCallback(ChosenTuningMode);
    }
    WriteBackBootPriority();
  }
}

// ---- The tree --------------------------------------------------------------------------------------

VOID BuildConfirmBox(VOID) {
  // The old tree goes first, so the box can be built again without leaving the earlier nodes
  // behind.
  DialogTreeFree(&ConfirmBox, &mConfirmBlock, CONFIRM_ROWS, TRUE);
  // Puts the first button's x in the property table back to 520 before the tree is built from it;
  // otherwise a table left in one-button form would give the new box a misplaced button.
  UseOneButton(FALSE);
  GUI_NODE *Block = NULL;
  GUI_NODE *Root = GuiNodeBuildTree(kConfirmRows, CONFIRM_ROWS, mConfirmProperties, &Block);
  // On failure the globals and the toolkit's hook are not set here, and ConfirmBoxIsFrame stays
  // the guard for callers.
  if (Root == NULL) {
    return;
  }
  // This kind is what ConfirmBoxIsFrame looks for; without it the box would count as missing.
  Root->Item->ItemKind = ITEM_KIND_FRAME;
  Root->Active = 1;
  for (UINTN Index = 0; Index < CONFIRM_ROWS; Index++) {
    if (Block[Index].OwnId >= OWN_TITLE) {
      Block[Index].Item->ItemKind = KIND_DIALOG_TEXT;
    }
  }
  ConfirmBox = Root;
  mConfirmBlock = Block;
  // Without a box it answers "not confirmed", as the toolkit's own does.
  GuiFrontEndHooks.ShowMessageBox = ToolkitMessageBox;
}

VOID FreeConfirmBox(VOID) { DialogTreeFree(&ConfirmBox, &mConfirmBlock, CONFIRM_ROWS, FALSE); }

VOID FreeDialogTrees(VOID) {
  FreeConfirmBox();
  FreeSelectionListDialog();
  FreeProgressBox();
  PasswordDialog_FreeTree();
  FreeEditBox();
}

// ---- Filling and the buttons -----------------------------------------------------------------------

VOID FillConfirmBox(const MESSAGE_TEXT_RECORD *Entry, UINT32 ActionId) {
  FillWithLabels(Entry, ActionId, STR_OK, STR_CANCEL);
}

// Does not wait for an answer: it returns once the box is shown, and the work is done later by the
// handler found under ActionId. Code after this call must not assume the user has agreed.
VOID ShowConfirmBox(const MESSAGE_TEXT_RECORD *Entry, UINT32 ActionId) {
  if (!ConfirmBoxIsFrame()) {
    Back();  // no box: the page again, without the message
    return;
  }
  FillConfirmBox(Entry, ActionId);
  ShowGuiPage(ConfirmBox, NULL);
}

VOID RunConfirmedAction(UINT32 ActionId) {
  const CONFIRM_ACTION_ROW *Row = FindAction(ActionId);
  if (Row != NULL) {
    Row->Confirmed(ActionId);
  } else {
    // An id without a row still closes the box by showing the main page, so the user is not left
    // in front of a dead button.
    Back();
  }
}

VOID RunCancelledAction(UINT32 ActionId) {
  const CONFIRM_ACTION_ROW *Row = FindAction(ActionId);
  if (Row != NULL) {
    Row->Cancelled(ActionId);
  } else {
    Back();
  }
}

VOID ConfirmedActionDispatch(GUI_NODE_ITEM *Item, VOID *Value) {
  // A node can carry no item either as NULL or as GUI_NODE_NO_ITEM. Both are filtered out because
  // ItemAction reads through the pointer.
  if (Item != NULL && Item != GUI_NODE_NO_ITEM) {
    RunConfirmedAction(ItemAction(Item));
  }
}

VOID CancelledActionDispatch(GUI_NODE_ITEM *Item, VOID *Value) {
  if (Item != NULL && Item != GUI_NODE_NO_ITEM) {
    RunCancelledAction(ItemAction(Item));
  }
}

// ---- Message boxes -----------------------------------------------------------------------------------

UINT32 ShowGuiMessageBox(const MESSAGE_TEXT_RECORD *Entry, UINT8 Type) {
  // Blocks until the box is answered: 0 for the first button, 1 for the second. A missing entry
  // also gives 1.
  if (Entry == NULL) {
    return 1;
  }
  if (!ConfirmBoxIsFrame()) {
    return ShowWithoutBox(Entry, Type);
  }
  CGuiApplication *App = CGuiApplication::GetInstance();
  // A box asked for from inside another modal dialog (a button's handler)
  // leaves that dialog's state and leave request as it found them.
  UINT8 OuterModal = ModalDialogActive;
  UINT8 OuterLeave = App->LeaveModal;
  // The box is over the page that asked; that page comes back after it
  // (the main page when the confirm box itself asked, or nothing was shown).
  GUI_NODE *Asking = ShownPage != NULL && ShownPage != ConfirmBox ? ShownPage : CurrentMainPage;
  ModalDialogActive = 1;
  // Set before the loop runs, so that a loop ended by something other than a button reads as not
  // confirmed and not as the previous box's answer.
  mMessageResult = 1;
  if (Type == MESSAGE_BOX_YES_NO) {
    FillWithLabels(Entry, CONFIRM_MESSAGE_RESULT, STR_YES, STR_NO);
  } else {
    FillConfirmBox(Entry, CONFIRM_MESSAGE_RESULT);
  }
  ShowGuiPage(ConfirmBox, NULL);
  // Comes after the box is shown, because it moves the button's live widget, gives it the focus
  // and suppresses the second button.
  if (Type == MESSAGE_BOX_OK) {
    UseOneButton(TRUE);
  }
  // Forgets a mouse button still held from the click that asked for the box, so that it does not
  // carry over into the new loop.
  App->LeftHeld = 0;
  App->RunModalLoop();
  // The same tree serves the next request, so the second button has to come back; otherwise a
  // later Yes/No box would have no No.
  if (Type == MESSAGE_BOX_OK) {
    UseOneButton(FALSE);
  }
  // The button handler has set LeaveModal to 1 to end this loop. If the outer dialog had it at 0,
  // it gets 0 back and keeps running; without this it would close along with the box.
  ModalDialogActive = OuterModal;
  App->LeaveModal = OuterLeave;
  // MainPageFocusItem belongs to the main page, so another asking page is shown without a focus
  // item.
  ShowGuiPage(Asking, Asking == CurrentMainPage ? MainPageFocusItem : NULL);
  return mMessageResult;
}

// For a title that already has a string id and a text built at run time; only the text needs to be
// kept under a token.
EFI_STATUS ShowGuiMessageBoxText(EFI_STRING_ID Title, const CHAR16 *Text, UINT8 Type, UINT8 *Result) {
  DialogKeepText(&mTextToken, Text);
  mMessageEntry.TitleToken = Title;
  mMessageEntry.TextToken = mTextToken;
  return ShowEntry(Type, Result);
}

// Both ids go straight into the entry, so the kept texts and their tokens are not touched.
EFI_STATUS ShowGuiMessageBoxIds(EFI_STRING_ID Title, EFI_STRING_ID Text, UINT8 Type, UINT8 *Result) {
  mMessageEntry.TitleToken = Title;
  mMessageEntry.TextToken = Text;
  return ShowEntry(Type, Result);
}

// Has the signature of the engine's message box slot. ShowWithoutBox compares the slot with this
// function and refuses to call it, since the two would otherwise call each other without end.
EFI_STATUS EFIAPI ShowGuiMessageBoxStrings(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result) {
  DialogKeepText(&mTitleToken, Title);
  DialogKeepText(&mTextToken, Message);
  mMessageEntry.TitleToken = mTitleToken;
  mMessageEntry.TextToken = mTextToken;
  return ShowEntry(Type, Result);
}

// ---- The exit menu and the hot keys --------------------------------------------------------------------

// The driver's action requests ask here too; the request is kept for who
// looks at it.
UINT8 GuiExitRequest;

// GuiExitRequest is set before the user answers, so it tells what was asked for and not what was
// confirmed.
VOID RequestSaveAndExit(VOID) {
  GuiExitRequest = GUI_EXIT_SAVE;
  ShowConfirmBox(&MessageTextTable[MESSAGE_SAVE_AND_EXIT], CONFIRM_SAVE_AND_EXIT);
}
VOID RequestExitWithoutSaving(VOID) {
  GuiExitRequest = GUI_EXIT_DISCARD;
  ShowConfirmBox(&MessageTextTable[MESSAGE_EXIT_WITHOUT_SAVING], CONFIRM_DISCARD_AND_EXIT);
}
VOID RequestResetWithoutSaving(VOID) {
  GuiExitRequest = GUI_EXIT_RESET;
  ShowConfirmBox(&MessageTextTable[MESSAGE_RESET_WITHOUT_SAVING], CONFIRM_RESET_WITHOUT_SAVING);
}
// This and the requests below do not end the session, so they leave GuiExitRequest alone.
VOID RequestSave(VOID) { ShowConfirmBox(&MessageTextTable[MESSAGE_SAVE_VALUES], CONFIRM_SAVE); }
VOID RequestPreviousValues(VOID) { ShowConfirmBox(&MessageTextTable[MESSAGE_LOAD_PREVIOUS], CONFIRM_PREVIOUS_VALUES); }
VOID RequestOptimizedDefaults(VOID) {
  ShowConfirmBox(&MessageTextTable[MESSAGE_LOAD_OPTIMIZED], CONFIRM_OPTIMIZED_DEFAULTS);
}
VOID RequestSaveUserDefaults(VOID) {
  ShowConfirmBox(&MessageTextTable[MESSAGE_SAVE_USER_DEFAULTS], CONFIRM_SAVE_USER_DEFAULTS);
}
VOID RequestRestoreUserDefaults(VOID) {
  ShowConfirmBox(&MessageTextTable[MESSAGE_RESTORE_USER_DEFAULTS], CONFIRM_RESTORE_USER_DEFAULTS);
}

// The hot keys act only while a graphical session shows a page: the
// text-mode browser binds the same rows.
static BOOLEAN ShownIs(const GUI_NODE *Page) { return ShownPage != NULL && Page != NULL && ShownPage == Page; }

VOID SaveHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  if (ShownPage == NULL) {
    return;
  }
  // Done on any shown page and before the review opens, so that the cached BootOrder has already
  // taken over the dragged order when OpenSaveReview runs.
  WriteBackBootPriority();
  if (ShownIs(AdvancedModeRoot) || ShownIs(Dashboard)) {
    OpenSaveReview();
  }
}
VOID PreviousValuesHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  if (ShownIs(AdvancedModeRoot)) {
    RequestPreviousValues();
  }
}
// Offered on the dashboard too, unlike the previous values; ConfirmOptimizedDefaults has a refresh
// for that case.
VOID OptimizedDefaultsHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  if (ShownIs(AdvancedModeRoot) || ShownIs(Dashboard)) {
    RequestOptimizedDefaults();
  }
}
VOID GeneralHelpHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  if (ShownIs(AdvancedModeRoot)) {
    ShowConfirmBox(&GeneralHelpEntry, CONFIRM_MESSAGE);
  }
}
// Asks only in advanced mode, where confirming drops the changes and leads to the front page. From
// any other shown page it goes straight to the main page.
VOID EscapeHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  if (ShownPage == NULL) {
    return;
  }
  if (ShownIs(AdvancedModeRoot)) {
    ShowConfirmBox(&MessageTextTable[MESSAGE_EXIT_WITHOUT_SAVING], CONFIRM_LEAVE_WITHOUT_SAVING);
  } else {
    Back();
  }
}

// The update tool's entry answers a status no menu item looks at.
static VOID OpenUpdateTool(VOID) { JxFlash_Enter(); }

// Menu items are tied to their requests by the id in the first column; the rows are not in id
// order. New rows go before EXIT_MENU_ACTION_END, which has no handler.
static const EXIT_MENU_ACTION_ROW mExitMenuActions[] = {
    {0x27, {0}, OpenUpdateTool},
    {0x01, {0}, RequestSaveAndExit},
    {0x02, {0}, RequestExitWithoutSaving},
    {0x09, {0}, OpenSaveReview},
    {0x0A, {0}, RequestResetWithoutSaving},
    {0x03, {0}, RequestSave},
    {0x04, {0}, RequestPreviousValues},
    {0x05, {0}, RequestOptimizedDefaults},
    {0x06, {0}, RequestSaveUserDefaults},
    {0x07, {0}, RequestRestoreUserDefaults},
    {0x28, {0}, SecureEraseMenuOpen},
    {EXIT_MENU_ACTION_END, {0}, NULL},
};

// The table itself is private to its source and no count is exported with this pointer, so a
// reader has to stop at the end row.
const EXIT_MENU_ACTION_ROW *ExitMenuActionTable = mExitMenuActions;
