// The shared dialogs (see Dialogs.h).
#include "frontend/dialogs/Dialogs.h"

#include "browser/ui/Popups.h"
#include "engine/core/EngineState.h"
#include "engine/hooks/Hooks.h"
#include "engine/vars/SaveValues.h"
#include "engine/vars/VariableCache.h"
#include "frontend/bind/Binding.h"
#include "frontend/main/MainPages.h"
#include "frontend/node/GuiNode.h"
#include "gui/app/Application.h"
#include "frontend/setup/SetupSession.h"

GUI_NODE *ConfirmBox;
GUI_NODE *SelectionListDialog;
GUI_NODE *ProgressBox;
GUI_NODE *PasswordDialog;
CHAR16 *EditBuffer;
UINT32 EditLength;
POST_MESSAGE_PROTOCOL EngineDialogSlots;

// Minimal body until the dialogs land: no GUI dialog tree is made; the
// session's dialogs are the engine's text dialogs.
VOID BuildConfirmBox(VOID) {}
// Minimal body until the dialogs land (as BuildConfirmBox).
VOID BuildSelectionListDialog(VOID) {}
// Minimal body until the dialogs land (as BuildConfirmBox).
VOID BuildProgressBox(VOID) {}
// Minimal body until the password dialog lands (as BuildConfirmBox).
VOID PasswordDialog_Build(VOID) {}

// Set by a save of the session: a later discard keeps the reset it needs.
static UINT8 mSavedMark;

// The action of a confirm box's first button, as far as the session needs
// it before the dialogs land: the saves, the discards and the exits.
static VOID RunConfirmedAction(UINT32 ActionId) {
  CGuiApplication *App = CGuiApplication::GetInstance();
  switch (ActionId) {
    case CONFIRM_SAVE_AND_EXIT:
    case CONFIRM_SAVE_AND_RESET:
      SaveAllVariables();
      if (ActionId == CONFIRM_SAVE_AND_RESET) {
        ResetRequiredFlag = 1;
      }
      App->LeaveMain = 1;
      break;
    case CONFIRM_DISCARD_AND_EXIT:
      if (!mSavedMark) {
        ResetRequiredFlag = 0;
      }
      DiscardChanges(FALSE);
      MarkBoardPages();
      mSavedMark = 0;
      App->LeaveMain = 1;
      break;
    case CONFIRM_RESET_WITHOUT_SAVING:
      ResetRequiredFlag = 1;
      mSavedMark = 0;
      App->LeaveMain = 1;
      break;
    case CONFIRM_SAVE:
      SaveAllVariables();
      mSavedMark = 1;
      break;
    case CONFIRM_PREVIOUS_VALUES:
      DiscardChanges(FALSE);
      MarkMainPages();
      break;
    case CONFIRM_OPTIMIZED_DEFAULTS:
      CallHookWithArgs(HOOK_LOAD_DEFAULTS, EmptyHook, gStdDefaultsCache, 0);
      MarkBoardPages();
      break;
    default:
      break;
  }
}

// Minimal body until the confirm box lands: the engine's text message box
// asks the entry's question, and Yes runs the action at once (the caller's
// ShowGuiPage of the absent box then does nothing).
VOID FillConfirmBox(UINTN Entry, UINT32 ActionId) {
  if (Entry >= MESSAGE_TEXT_TABLE_ROWS) {
    return;
  }
  UINT8 Type = ActionId == CONFIRM_MESSAGE ? MESSAGE_BOX_OK : MESSAGE_BOX_YES_NO;
  if (ShowEngineMessageBox(&MessageTextTable[Entry], Type) == 0) {
    RunConfirmedAction(ActionId);
  }
  ShowGuiPage(CurrentMainPage, MainPageFocusItem);
}

// Minimal bodies until the selection list lands: it keeps no state.
VOID ClearSelectionListState(VOID) {}
VOID RebuildSelectionListDialog(GUI_NODE_ITEM *Item) {}

// Minimal bodies until the password dialog lands: a password question
// cannot be edited yet.
VOID OpenPasswordDialog(GUI_NODE_ITEM *Item) {}
VOID PasswordDialogKey(CHAR16 Char) {}

// Minimal bodies until the main-screen actions land: the hot keys of the
// save and the defaults ask through the interim confirm box, only while a
// graphical session shows a page (the text-mode browser binds the same rows).
VOID SaveHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  if (ShownPage == NULL) {
    return;
  }
  FillConfirmBox(MESSAGE_SAVE_AND_EXIT, CONFIRM_SAVE_AND_EXIT);
}
VOID PreviousValuesHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  if (ShownPage != NULL && ShownPage == AdvancedModeRoot) {
    FillConfirmBox(MESSAGE_LOAD_PREVIOUS, CONFIRM_PREVIOUS_VALUES);
  }
}
VOID OptimizedDefaultsHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) {
  if (ShownPage != NULL && (ShownPage == AdvancedModeRoot || ShownPage == Dashboard)) {
    FillConfirmBox(MESSAGE_LOAD_OPTIMIZED, CONFIRM_OPTIMIZED_DEFAULTS);
  }
}
VOID GeneralHelpHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) {}
VOID EscapeHotKey(VOID *Owner, UI_OBJECT *Object, VOID *Record) {}

// Minimal bodies until the GUI dialogs land: the engine's own text dialogs
// serve the slots.
EFI_STATUS EFIAPI ShowGuiMessageBoxStrings(const CHAR16 *Title, const CHAR16 *Message, UINT8 Type, UINT8 *Result) {
  if (EngineDialogSlots.MessageBox == NULL) {
    return EFI_UNSUPPORTED;
  }
  return EngineDialogSlots.MessageBox(Title, Message, Type, Result);
}
EFI_STATUS EFIAPI PopupSelectDialog(EFI_HII_HANDLE HiiHandle, UINT32 TitleToken, UINT32 HelpToken,
                                    POST_SELECTION_ITEM *Items, UINT32 Count, UINT16 *Selection) {
  if (EngineDialogSlots.SelectionList == NULL) {
    return EFI_UNSUPPORTED;
  }
  // Only a chosen row is a success.
  EFI_STATUS Status = EngineDialogSlots.SelectionList(HiiHandle, TitleToken, HelpToken, Items, Count, Selection);
  return EFI_ERROR(Status) ? EFI_UNSUPPORTED : Status;
}
EFI_STATUS EFIAPI GuiProgressBoxHook(INT32 Action, const CHAR16 *Title, const CHAR16 *Message, const CHAR16 *Legend,
                                     UINTN Percent, VOID **Handle, POST_KEY_RECORD *KeyPressed) {
  if (EngineDialogSlots.ProgressBox == NULL) {
    return EFI_UNSUPPORTED;
  }
  return EngineDialogSlots.ProgressBox(Action, Title, Message, Legend, Percent, Handle, KeyPressed);
}
