// The shared dialogs of the graphical setup: the confirm box that asks every
// question and shows every message, the message boxes, the selection list,
// the progress box, the edit box and the password dialog, and the dialog
// functions that take the place of the engine's text dialogs in
// PostMessageProtocol while a session runs.  The main-screen actions behind
// the confirm box (its buttons, the exit menu and the hot keys) are here too.
//
// Choices fixed here:
// - Each dialog is one GuiNode tree built at GUI start from its layout
//   table; the edit box's is built at every use.  A builder frees the tree
//   it replaces (its widgets first), and FreeDialogTrees frees them all once
//   the session's widgets are gone.
// - The confirm box is filled in place.  A one-button message moves the
//   first button to x 480 and hides the second, and puts both back after:
//   the tree is never rebuilt under a button whose handler is running.
// - A modal dialog (a message box, the selection list, the progress box,
//   the edit box) sets ModalDialogActive while it runs and returns to
//   CurrentMainPage when it ends.
// - An action id the confirm box does not know goes back to the main page;
//   the built-in shell is started only by its own id.
#pragma once

#include "Uefi.h"
#include "browser/ui/Popups.h"
#include "browser/ui/UiObject.h"
#include "frontend/dialogs/PasswordCheck.h"
#include "frontend/dialogs/SessionActions.h"
#include "gui/controls/ListBox.h"
#include "gui/props/PropertyTable.h"
#include "protocol/PostMessage.h"

// The dialogs' roots (NULL until built).
extern GUI_NODE *ConfirmBox;
extern GUI_NODE *SelectionListDialog;
extern GUI_NODE *ProgressBox;
extern GUI_NODE *PasswordDialog;
extern GUI_NODE *EditBoxDialog;
// The edit box's buffer and its length in characters.
extern CHAR16 *EditBuffer;
extern UINT32 EditLength;
// The engine's five slot functions as the session found them.
extern POST_MESSAGE_PROTOCOL EngineDialogSlots;

// The message-box types.
#define MESSAGE_BOX_OK 1      // one button, "Ok"
#define MESSAGE_BOX_YES_NO 3  // "Yes" and "No"; any other: "Ok" and "Cancel"

// The front end's own message entries.
extern const MESSAGE_TEXT_RECORD GeneralHelpEntry;     // "General Help" and the board's keys
extern const MESSAGE_TEXT_RECORD EmptyListEntry;       // "ERROR" / "No Valid File Available ..."
extern const MESSAGE_TEXT_RECORD InvalidCurrentEntry;  // "ERROR" / "Invalid Current Password. Retry?"

// ---- Builders and teardown -------------------------------------------------------------------
VOID BuildConfirmBox(VOID);
VOID BuildSelectionListDialog(VOID);
VOID BuildProgressBox(VOID);
VOID PasswordDialog_Build(VOID);
VOID BuildEditBox(VOID);
// Each frees its tree (widgets already gone) and its dialog's state.
VOID FreeConfirmBox(VOID);
VOID FreeSelectionListDialog(VOID);
VOID FreeProgressBox(VOID);
VOID PasswordDialog_FreeTree(VOID);
VOID FreeEditBox(VOID);
// Frees every dialog tree (their widgets must be gone) and the dialogs'
// state: the session's teardown.
VOID FreeDialogTrees(VOID);

// ---- The confirm box and the message boxes ---------------------------------------------------
// Puts Entry's title and text and the action into the confirm box, with
// "Ok" and "Cancel"; nothing when the box is not built.  The caller shows it
// with ShowGuiPage(ConfirmBox, NULL).
VOID FillConfirmBox(const MESSAGE_TEXT_RECORD *Entry, UINT32 ActionId);
// FillConfirmBox and ShowGuiPage in one.
VOID ShowConfirmBox(const MESSAGE_TEXT_RECORD *Entry, UINT32 ActionId);
// The buttons' row callbacks: the action of the box's first or second
// button (nothing for an item of none).
VOID ConfirmedActionDispatch(GUI_NODE_ITEM *Item, VOID *Value);
VOID CancelledActionDispatch(GUI_NODE_ITEM *Item, VOID *Value);
// The action of a button, as the dispatchers run it.
VOID RunConfirmedAction(UINT32 ActionId);
VOID RunCancelledAction(UINT32 ActionId);
// A modal message box: 0 when the first button (Ok or Yes) ended it, 1
// otherwise (the second button, Esc, or no box to show).
UINT32 ShowGuiMessageBox(const MESSAGE_TEXT_RECORD *Entry, UINT8 Type);
// The same for a title token and a text, two tokens, or two texts (the
// texts are kept under tokens of the own package made once).  *Result only
// when given.  EFI_SUCCESS.
EFI_STATUS ShowGuiMessageBoxText(EFI_STRING_ID Title, const CHAR16 *Text, UINT8 Type, UINT8 *Result);
EFI_STATUS ShowGuiMessageBoxIds(EFI_STRING_ID Title, EFI_STRING_ID Text, UINT8 Type, UINT8 *Result);
// PostMessageProtocol slot 4 during a session.
EFI_STATUS EFIAPI ShowGuiMessageBoxStrings(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result);

// ---- Main-screen actions -----------------------------------------------------------------------
// The confirmations of the exit menu and the page bar.
VOID RequestSave(VOID);
VOID RequestPreviousValues(VOID);
VOID RequestOptimizedDefaults(VOID);
VOID RequestSaveUserDefaults(VOID);
VOID RequestRestoreUserDefaults(VOID);
// What a save takes from the main pages besides the engine's settings: the
// front page's panel order written, and on the dashboard its chosen tuning
// mode and dragged boot priority put into the cached stores.
VOID KeepMainPageChanges(VOID);
// The hot-key handlers of the main screens (F10, F2, F5, F1, Esc).
VOID SaveHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record);
VOID PreviousValuesHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record);
VOID OptimizedDefaultsHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record);
VOID GeneralHelpHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record);
VOID EscapeHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record);

// ---- The selection list -------------------------------------------------------------------------
// The rows shown (own string tokens of SelectionHandle), their number, and
// a copy of the item the list was last opened for.
extern EFI_STRING_ID *SelectionTokens;
extern UINT16 SelectionCount;
extern EFI_HII_HANDLE SelectionHandle;
extern GUI_NODE_ITEM *SelectionRememberedItem;
// Below Node, the list box (own id 21) takes a copy of Item and so edits
// its question; the copy is kept as SelectionRememberedItem.
VOID SelectionListRememberItem(GUI_NODE *Node, GUI_NODE_ITEM *Item);
// The title and help tokens of Entry into the dialog's texts.
VOID SelectionListSetTexts(const MESSAGE_TEXT_RECORD *Entry);
// The list box's options: the texts of SelectionTokens (a new value
// record, NULL without memory).
VOID *SelectionListOptionRecord(VOID);
// The "Ok" and "Cancel" buttons: the list ends without a choice.
VOID SelectionListClose(GUI_NODE_ITEM *Item, VOID *Value);
VOID SelectionListCancel(GUI_NODE_ITEM *Item, VOID *Value);
// The selection state cleared (the rows, the index, the choice).
VOID ClearSelectionListState(VOID);
// Keeps a copy of the item a list is opened for; the next list edits it.
VOID RebuildSelectionListDialog(GUI_NODE_ITEM *Item);
// PostMessageProtocol slot 13 during a session: EFI_SUCCESS with the
// chosen item's index, EFI_UNSUPPORTED without a choice (*Selection 0 when
// nothing was shown), EFI_INVALID_PARAMETER, EFI_OUT_OF_RESOURCES.
// Items of the unnamed token are given the hidden state in Items.
EFI_STATUS EFIAPI PopupSelectDialog(EFI_HII_HANDLE HiiHandle, UINT32 TitleToken, UINT32 HelpToken,
                                    POST_SELECTION_ITEM *Items, UINT32 Count, UINT16 *Selection);

// ---- The progress box ---------------------------------------------------------------------------
// The percentage the progress bar shows.
extern UINT32 ProgressValue;
// The title and text tokens of Entry and the percentage text's token into
// the box's texts.
VOID ProgressBoxSetTexts(const MESSAGE_TEXT_RECORD *Entry, EFI_STRING_ID PercentToken);
// PostMessageProtocol slot 15 during a session: EFI_NOT_READY without a
// console output, else GuiProgressBox drawn once.
EFI_STATUS EFIAPI GuiProgressBoxHook(INT32 Action, const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Legend,
                                     UINTN Percent, VOID **Handle, POST_KEY_RECORD *KeyPressed);
// 1 open, 2 update (EFI_UNSUPPORTED without Handle), 3 close; others change
// nothing.  EFI_SUCCESS.
EFI_STATUS GuiProgressBox(INT32 Action, const CHAR16 *Title, const CHAR16 *Message, VOID **Handle, UINTN Percent);

// ---- The edit box -------------------------------------------------------------------------------
// Title and prompt are string tokens of HiiHandle (the own package's "Edit
// Box" and "Please input.............." when NULL).  Length counts Buffer in
// characters, its terminator included: Ok leaves at most Length - 1
// characters, terminated, in Buffer; Cancel leaves Buffer as it was.
// EFI_SUCCESS.
EFI_STATUS ShowGuiEditBox(EFI_HII_HANDLE HiiHandle, UINT16 TitleToken, UINT16 PromptToken, CHAR16 *Buffer,
                          UINT64 Length);
// The "Ok" button: the field reports its text into EditBuffer, then the box
// ends; "Cancel" and the field's own callback end it.
VOID EditBoxOk(GUI_NODE_ITEM *Item, VOID *Value);
VOID EditBoxClose(GUI_NODE_ITEM *Item, VOID *Value);

// ---- The password dialog ------------------------------------------------------------------------
// The dialog's state (the bound control and the typed texts).
extern PASSWORD_DIALOG_STATE PasswordDialogState;
// Binds the dialog's three fields to the password question of Item (a
// copy of the item each) and the state to its control.
VOID PasswordDialog_Open(GUI_NODE *Dialog, GUI_NODE_ITEM *Item);
// PasswordDialog_Open and the dialog shown, the current-password row only
// when a password exists (the widget event handler).
VOID OpenPasswordDialog(GUI_NODE_ITEM *Item);
// A printable character or Backspace typed into the field whose item is
// Item.
VOID PasswordDialog_Key(GUI_NODE_ITEM *Item, CHAR16 Char, BOOLEAN Backspace);
// The buttons: Ok checks (and stores, or asks through the confirm box);
// Cancel and Esc close.  Every way out wipes the typed texts.
VOID PasswordDialog_Ok(GUI_NODE_ITEM *Item, VOID *Value);
VOID PasswordDialog_Cancel(GUI_NODE_ITEM *Item, VOID *Value);
VOID PasswordDialog_Wipe(GUI_NODE *Node);
// The confirm box's answers: reopen for the same question; clear its
// password.
VOID PasswordDialogReopen(VOID);
VOID PasswordDialogClearConfirmed(VOID);
