// The shared dialogs of the graphical setup: the confirm box, the
// selection list, the progress box, the edit box and the password dialog,
// built anew for every session, and the dialog functions that take the
// place of the engine's text dialogs in PostMessageProtocol while a session
// runs.
#pragma once

#include "Uefi.h"
#include "browser/ui/UiObject.h"
#include "frontend/dialogs/SessionActions.h"
#include "gui/controls/ListBox.h"
#include "gui/props/PropertyTable.h"
#include "protocol/PostMessage.h"

// The dialogs' roots (NULL until built).
extern GUI_NODE *ConfirmBox;
extern GUI_NODE *SelectionListDialog;
extern GUI_NODE *ProgressBox;
extern GUI_NODE *PasswordDialog;
// The edit box's buffer and its length in characters.
extern CHAR16 *EditBuffer;
extern UINT32 EditLength;

// The actions a confirm box carries: frontend/dialogs/SessionActions.h.

// The builders of the session's dialog trees.
VOID BuildConfirmBox(VOID);
VOID BuildSelectionListDialog(VOID);
VOID BuildProgressBox(VOID);
VOID PasswordDialog_Build(VOID);

// The confirm box takes the message record Entry (MessageTextTable) and the
// action; the caller then shows it with ShowGuiPage.
VOID FillConfirmBox(UINTN Entry, UINT32 ActionId);
// The selection list's state cleared, or rebuilt for the item it is opened
// for.
VOID ClearSelectionListState(VOID);
VOID RebuildSelectionListDialog(GUI_NODE_ITEM *Item);
// The password dialog for a password question's item; a character typed
// into it.
VOID OpenPasswordDialog(GUI_NODE_ITEM *Item);
VOID PasswordDialogKey(CHAR16 Char);

// The hot-key handlers of the main screens (object, value, extra: none).
VOID SaveHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record);
VOID PreviousValuesHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record);
VOID OptimizedDefaultsHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record);
VOID GeneralHelpHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record);
VOID EscapeHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record);

// The slot functions of a session (PostMessageProtocol slots 4, 13, 15),
// and the engine's own, which they may fall back on.
EFI_STATUS EFIAPI ShowGuiMessageBoxStrings(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result);
EFI_STATUS EFIAPI PopupSelectDialog(EFI_HII_HANDLE HiiHandle, UINT32 TitleToken, UINT32 HelpToken,
                                    POST_SELECTION_ITEM *Items, UINT32 Count, UINT16 *Selection);
EFI_STATUS EFIAPI GuiProgressBoxHook(INT32 Action, const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Legend,
                                     UINTN Percent, VOID **Handle, POST_KEY_RECORD *KeyPressed);
// The engine's five slot functions as the session found them.
extern POST_MESSAGE_PROTOCOL EngineDialogSlots;
