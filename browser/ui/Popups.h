// The engine's text popups: the framed popup window, the message box with
// its buttons and progress bar, the text input box (plain or masked for
// passwords), the option list, the multi-line memo they show their texts in,
// and the action reader that feeds them keys and timer ticks.  They draw into
// the text screen buffer; the modal loops flush once per turn.
#pragma once

#include "browser/ui/UiObject.h"
#include "engine/text/ScreenBuffer.h"
#include "protocol/PostMessage.h"

// ---- POPUP ------------------------------------------------------------------------------
#define POPUP_STYLE_PLAIN 0   // one framed window, the title on its top border
#define POPUP_STYLE_FOOTED 1  // a title bar above and a footer section below

struct POPUP : UI_CONTROL {
  CHAR16 *Title;  // owned
  UINT8 Shadow;
  UINT16 Style;
  CHAR16 *Footer;  // owned; lines separated by CR, LF or CR LF
  SCREEN_BUFFER *SavedScreen;
};
extern CONTROL_METHODS gPopupMethods;
// Initialises an object from a live control record of its own: the HII
// handle of its texts and an IFR opcode (or a record of the same layout).
EFI_STATUS InitializeWithOpcode(UI_OBJECT *Object, EFI_HII_HANDLE HiiHandle, UINT8 *Opcode);

// The focus slot of the message box, the edit box and the option list: the
// focus byte is stored.
EFI_STATUS PopupStoreFocus(UI_OBJECT *Popup, BOOLEAN Focus);
// Puts the popup's saved screen back (once).
VOID PopupRestoreScreen(POPUP *Popup);
// " Text " cut to Width columns ("..." over the last ones when wider),
// centred across the screen on Row, in the cells' attributes.
VOID DrawPopupCaption(const CHAR16 *Text, UINTN Width, UINTN Row);

// ---- MEMO_CONTROL -----------------------------------------------------------------------
#define MEMO_ALIGN_CENTRE 0
#define MEMO_ALIGN_LEFT 1
#define MEMO_ALIGN_RIGHT 2
// A memo whose mode byte (UI_CONTROL) is this scrolls with the K and M keys.
#define MEMO_MODE_SCROLL 2

struct MEMO_CONTROL : UI_CONTROL {
  UINT8 Alignment;
  UINT16 LinesDrawn;
  CHAR16 *BlankLine;  // owned: Width blanks
  UINT16 ScrollOffset;
  UINT8 RefreshCountdown;
};
struct MEMO_METHODS : CONTROL_METHODS {
  EFI_STATUS (*SetAlignment)(UI_OBJECT *Memo, UINT8 Alignment);
};
extern MEMO_METHODS gMemoMethods;

// ---- MESSAGE_BOX ------------------------------------------------------------------------
// Low nibble of the type: the buttons; high nibble: the text's alignment.
#define MESSAGE_BOX_NO_BUTTONS 0
#define MESSAGE_BOX_OK 1
#define MESSAGE_BOX_OK_CANCEL 2
#define MESSAGE_BOX_YES_NO 3
#define MESSAGE_BOX_CUSTOM 4
#define MESSAGE_BOX_PROGRESS 5
#define MESSAGE_BOX_MAX_WIDTH 45
#define MESSAGE_BOX_SELECTED_ATTRIBUTE 0x0F

// The record a message box reports its button with: {kind 3, 16, button}.
#define MESSAGE_BOX_CHOICE_KIND 3
struct MESSAGE_BOX_CHOICE {
  UINT32 Kind;
  UINT32 Length;
  UINT64 Button;
};
static_assert(offsetof(MESSAGE_BOX_CHOICE, Button) == 8, "choice record layout");

struct MESSAGE_BOX : POPUP {
  MEMO_CONTROL *Memo;  // owned
  UINT8 *MemoOpcode;   // the 7-byte SUBTITLE made for the memo
  UINT8 Type;
  UINT8 Selection;
  CHAR16 *Legend;  // owned; set before Initialize
  UINT32 Style;    // picks the colours; set before Initialize
  UINT16 *CustomTokens;  // owned; type 4
  UINT16 CustomCount;
  UINT64 Progress;  // percent, type 5
};
struct MESSAGE_BOX_METHODS : CONTROL_METHODS {
  EFI_STATUS (*SetType)(UI_OBJECT *Box, UINT8 Type);
};
extern MESSAGE_BOX_METHODS gMessageBoxMethods;

// A message record: the title token where an IFR statement keeps its prompt,
// so that a record serves as the IFR opcode of a message box's control
// record.  Handle all ones: the engine's own package.
#define MESSAGE_OWN_HANDLE (~(UINT64)0)
#pragma pack(push, 1)
struct MESSAGE_TEXT_RECORD {
  UINT16 Zero0;
  UINT16 TitleToken;
  UINT32 Zero1;
  UINT64 TextHandle;  // an EFI_HII_HANDLE; MESSAGE_OWN_HANDLE: the own package
  UINT16 TextToken;
  UINT8 Zero2[6];
};
#pragma pack(pop)
static_assert(sizeof(MESSAGE_TEXT_RECORD) == 24, "message record layout");
static_assert(offsetof(MESSAGE_TEXT_RECORD, TextToken) == 16, "message record layout");

#define MESSAGE_TEXT_TABLE_ROWS 20
extern MESSAGE_TEXT_RECORD MessageTextTable[MESSAGE_TEXT_TABLE_ROWS];
// Rows of the table.
#define MESSAGE_LOAD_PREVIOUS 0
#define MESSAGE_LOAD_FAILSAFE 1
#define MESSAGE_LOAD_OPTIMIZED 2
#define MESSAGE_SAVE_VALUES 3
#define MESSAGE_SAVE_AND_EXIT 4
#define MESSAGE_EXIT_WITHOUT_SAVING 5
#define MESSAGE_SAVE_AND_RESET 6
#define MESSAGE_RESET_WITHOUT_SAVING 7
#define MESSAGE_GENERAL_HELP 8
#define MESSAGE_SAVE_USER_DEFAULTS 9
#define MESSAGE_RESTORE_USER_DEFAULTS 10
#define MESSAGE_INVALID_PASSWORD 11
#define MESSAGE_CLEAR_OLD_PASSWORD 12
#define MESSAGE_CLEAR_OLD 13
#define MESSAGE_SECURE_BOOT_SHELL 14
#define MESSAGE_INVALID_INPUT_RANGE 15
#define MESSAGE_RESERVED_BOOT_OPTION 16
#define MESSAGE_BOOT_NAME_RESERVED 17
#define MESSAGE_SET_BOOT_NAME_PATH 18
#define MESSAGE_SET_DRIVER_NAME_PATH 19

// A message box for a record of the own package, with its style, a copy of
// the legend and of the custom button tokens, initialised; NULL on failure
// (its status in *Status).
MESSAGE_BOX *CreateMessageBox(const MESSAGE_TEXT_RECORD *Record, UINT32 Style, const CHAR16 *Legend,
                              const UINT16 *CustomTokens, UINT16 CustomCount, EFI_STATUS *Status);

#define MESSAGE_BOX_FAILED 0xFF
// Shows a message box for a record, modally: the button chosen (0 the first,
// 1 the second or Esc, a custom button's index), or 0xFF when the box could
// not be made.
UINT8 ShowEngineMessageBox(const MESSAGE_TEXT_RECORD *Record, UINT8 Type);
// Runs a message box until a button is chosen; redraws it on every turn.
UINT8 RunMessageBoxModal(MESSAGE_BOX *Box);

// ---- POPUP_EDIT -------------------------------------------------------------------------
struct POPUP_EDIT : POPUP {
  UINT16 MaxLength;
  CHAR16 *Text;      // owned, TextCapacity characters
  CHAR16 *UndoText;  // owned, MaxLength + 1 characters
  UINTN TextCapacity;
  CHAR16 *BlankLine;  // owned: Width - 2 blanks
  UINT8 Masked;
  CHAR16 MaskChar;
  UINT8 Edited;
  UINT16 CursorColumn;
  UINT16 CursorRow;
};
struct POPUP_EDIT_METHODS : CONTROL_METHODS {
  EFI_STATUS (*SetMasked)(UI_OBJECT *Edit, BOOLEAN Masked);
  EFI_STATUS (*SetText)(UI_OBJECT *Edit, const CHAR16 *Text);
};
extern POPUP_EDIT_METHODS gPopupEditMethods;

// ---- POPUP_SELECT -----------------------------------------------------------------------
// An item record is the POST selection list's, POST_SELECTION_ITEM: kind 0
// normal, 1 disabled (grey, skipped by the arrows), 2 hot key only (its key
// reports it without moving the selection), 3 skipped (never selected).

// The list record of item mode.
struct POPUP_SELECT_LIST {
  UINT16 TitleToken;  // 0: none
  UINT16 Count;
  UINT32 Pad0;
  POST_SELECTION_ITEM *Items;
  UINT16 HelpToken;  // 0: none
  UINT8 Pad1[6];
  const CONTROL_INFO *Control;  // copied when given
  UINT16 HiddenCount;
};
static_assert(offsetof(POPUP_SELECT_LIST, Items) == 8, "list record layout");
static_assert(offsetof(POPUP_SELECT_LIST, HelpToken) == 16, "list record layout");
static_assert(offsetof(POPUP_SELECT_LIST, Control) == 24, "list record layout");
static_assert(offsetof(POPUP_SELECT_LIST, HiddenCount) == 32, "list record layout");

struct POPUP_SELECT : POPUP {
  EFI_HII_HANDLE HiiHandle;
  UINT16 *OptionTokens;        // owned, option mode
  POST_SELECTION_ITEM *Items;  // owned copy, item mode
  UINT16 Count;
  UINT16 HiddenCount;  // trailing items never shown
  UINT16 Selection;
  UINT16 FirstVisible;
  UINT16 LastVisible;
  UINT8 ScrollBar;
  CHAR16 *HelpText;  // owned, item mode
  UINT16 Reported;   // the index a callback is given
};
struct POPUP_SELECT_METHODS : CONTROL_METHODS {
  EFI_STATUS (*SetList)(UI_OBJECT *Select, const POPUP_SELECT_LIST *List);
};
extern POPUP_SELECT_METHODS gPopupSelectMethods;

// ---- Action reader -----------------------------------------------------------------------
extern ACTION_READER_METHODS gActionReaderMethods;
// The reader the popups use; made by the POST dialogs for the time of a
// dialog when no text-mode application runs.
extern ACTION_READER *SharedActionReader;

// The navigation action of a key action (HOOK_KEY_TO_ACTION), and of a click
// (HOOK_MOUSE_TO_ACTION); NavNone for other actions.
UINT32 ActionKeyNavigation(const ACTION_DATA *Action);
UINT32 ActionClickNavigation(ACTION_DATA *Action);

// The colour targets of HOOK_GET_CONTROL_COLORS the popups read.
#define COLOR_TARGET_FIRST 0
#define COLOR_TARGET_POPUP_FOREGROUND 13
#define COLOR_TARGET_POPUP_BACKGROUND 14
VOID GetPopupColors(UINT8 *Foreground, UINT8 *Background);
