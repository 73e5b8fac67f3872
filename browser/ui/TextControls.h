// The text-mode IFR control classes: one class per kind of IFR question or
// statement, drawn on one row of the text screen (the prompt from the
// control's column, cut at the value column; the value from there), with
// the keys each takes, its editing and whom it tells.  A frame's AddControl
// makes them through CONTROL_TYPE_TABLE.
//
// Rules every class keeps: Draw asks the control's condition (suppressed,
// inconsistent and no-submit controls draw nothing and answer
// EFI_UNSUPPORTED; grayed ones draw in the grayed foreground and answer
// DRAWN_GRAYED) and marks its row dirty; HandleAction answers EFI_SUCCESS
// for an action it used and EFI_UNSUPPORTED for one the frame should take;
// a click counts as Enter only inside the control's rectangle; ticks count
// the refresh countdown and re-read the value unless a popup or an edit is
// open on the page; read-only controls take no editing keys; a change of an
// interactive question keeps the previous bytes and runs the driver's
// callback.
//
// The method tables are writable: the front end replaces single slots of
// gDateMethods, gTimeMethods and gNumericMethods at setup entry.
#pragma once

#include "browser/ui/TextBrowser.h"
#include "uefi/UefiSpec.h"

// ---- The colours of HOOK_GET_CONTROL_COLORS the controls read ---------------------------------
#define COLOR_TARGET_GRAYED_FOREGROUND 1
#define COLOR_TARGET_NORMAL_BACKGROUND 2
#define COLOR_TARGET_NORMAL_FOREGROUND 3
#define COLOR_TARGET_SELECTED_BACKGROUND 4
#define COLOR_TARGET_SELECTED_FOREGROUND 5
#define COLOR_TARGET_EDIT_BACKGROUND 6
#define COLOR_TARGET_EDIT_FOREGROUND 7
#define GRAYED_FOREGROUND 0x08

// ---- The fields every IFR control adds to UI_CONTROL ---------------------------------------------
// The owned text (PasswordDestroy frees it) stays right after the control
// record.
struct IFR_CONTROL : TEXT_OWNING_CONTROL {
  UINT8 NormalForeground;
  UINT8 NormalBackground;
  UINT8 SelectedForeground;
  UINT8 SelectedBackground;
  UINT8 EditForeground;
  UINT8 EditBackground;
  UINT8 ValueColumn;       // relative to the control's column
  UINT8 RefreshCountdown;  // in ticks
  UINT8 EditOpen;          // a popup or an edit of the control is open
};

// Set-up shared by the classes: the control record, colours, the value
// column, the help token and the refresh countdown.
EFI_STATUS IfrControlInitialize(UI_OBJECT *Object, VOID *Data);
// TRUE when the control's condition lets it be drawn (normal or grayed).
BOOLEAN ControlDrawable(const IFR_CONTROL *Control, UINT8 *Condition);
// What Draw answers for a control drawn in that condition.
EFI_STATUS ControlDrawResult(UINT8 Condition);
// The row of a control that shows only its prompt (cut at Columns).
EFI_STATUS DrawPromptRow(IFR_CONTROL *Control, UINTN Columns);
// The attribute of the prompt for a condition: grayed, focused or normal.
UINT8 IfrControlAttribute(const IFR_CONTROL *Control, UINT8 Condition);
// Clears the control's row and draws Text from its column, cut at Columns.
VOID DrawControlPrompt(const IFR_CONTROL *Control, const CHAR16 *Text, UINTN Columns, UINT8 Attribute);
// Draws Text from the value column, cut with "..." to the width left.
VOID DrawControlValue(const IFR_CONTROL *Control, const CHAR16 *Text, UINT8 Attribute);
// The prompt of the control's question (an empty pool string when none).
CHAR16 *ControlPromptText(const IFR_CONTROL *Control);
// The navigation action of an action: a key through HOOK_KEY_TO_ACTION; a
// click through HOOK_MOUSE_TO_ACTION, as Enter only inside the control.
UINT32 ControlActionNavigation(const IFR_CONTROL *Control, ACTION_DATA *Action);
// The refresh rule of a tick: TRUE when the countdown ran out (and was
// reloaded); the value is re-read then unless an edit is open on the page.
BOOLEAN ControlTickRefresh(IFR_CONTROL *Control, const ACTION_DATA *Action);
// Reports a kind-2 change {variable, offset, width, value} to the owner.
VOID ReportValueChange(IFR_CONTROL *Control, UINT32 Offset, UINT32 Width, VOID *Value);
// For an interactive question: RunControlCallback with the change action.
EFI_STATUS RunInteractiveCallback(const CONTROL_INFO *Info);
// TRUE when a control of the page still stands for the question after a
// callback that may have rebuilt the page.
BOOLEAN ControlStillOnPage(const UI_CONTROL *Control);

// ---- INLINE_EDIT and NUMERIC_CONTROL -------------------------------------------------------------
struct INLINE_EDIT : IFR_CONTROL {
  CHAR16 *Text;    // owned, MaxLength + 1 characters
  CHAR16 *Backup;  // owned, the same size: the text before the edit
  UINT16 MaxLength;
  UINT16 ShownLength;
  CHAR16 MaskChar;  // '*' for a PASSWORD opcode
};
extern CONTROL_METHODS gInlineEditMethods;

#define NUMERIC_BASE_SIGNED 0x00
#define NUMERIC_BASE_UNSIGNED 0x10
#define NUMERIC_BASE_HEX 0x20

struct NUMERIC_CONTROL : INLINE_EDIT {
  UINT8 ValueWidth;  // 1, 2, 4 or 8 bytes
  UINT8 Base;
  UINT64 Minimum;
  UINT64 Maximum;
  UINT64 Step;
  UINT64 Value;
};
extern CONTROL_METHODS gNumericMethods;
// The text length a NUMERIC of that value width takes: 4 for 1 byte, else
// 3 per byte.
UINT16 NumericTextLength(UINT8 ValueWidth);

// ---- DATE_CONTROL and TIME_CONTROL ------------------------------------------------------------------
#define DATE_FIELD_MONTH 0
#define DATE_FIELD_DAY 1
#define DATE_FIELD_YEAR 2
#define TIME_FIELD_HOUR 0
#define TIME_FIELD_MINUTE 1
#define TIME_FIELD_SECOND 2

struct DATE_CONTROL : IFR_CONTROL {
  UINT8 Field;
  UINT8 Typing;
  UINT32 Typed;  // the digits typed into the field, as a number
};
struct TIME_CONTROL : DATE_CONTROL {
  EFI_TIME *Time;  // owned
};
extern CONTROL_METHODS gDateMethods;
extern CONTROL_METHODS gTimeMethods;
// The field helpers (also the front end's): step the selected field and
// write the value; commit the digits being typed.
EFI_STATUS DateFieldIncrement(DATE_CONTROL *Date);
EFI_STATUS DateFieldDecrement(DATE_CONTROL *Date);
EFI_STATUS TimeFieldIncrement(TIME_CONTROL *Time);
EFI_STATUS TimeFieldDecrement(TIME_CONTROL *Time);
EFI_STATUS TimeCommitField(DATE_CONTROL *Control);

// ---- ONE_OF_CONTROL and ORDERED_LIST_CONTROL -------------------------------------------------------------
struct ONE_OF_ITEM {
  UINT16 Token;
  UINT8 Reserved[6];
  UINT64 Value;
};
static_assert(sizeof(ONE_OF_ITEM) == 16, "option item");

struct ONE_OF_CONTROL : IFR_CONTROL {
  UINT16 PromptToken;
  EFI_HII_HANDLE OptionHandle;  // the package of the option texts
  ONE_OF_ITEM *Items;           // owned
  UINT16 Count;
  UINT16 Selected;
  POPUP_SELECT *Popup;  // owned while open
  UINT8 PopupDone;
  UINT16 Chosen;  // what the popup reported
  UINT16 InteractiveQuestionId;
};
extern CONTROL_METHODS gOneOfMethods;
extern CONTROL_METHODS gOrderedListMethods;

// ---- Statements and links ----------------------------------------------------------------------
struct TEXT_METHODS : CONTROL_METHODS {
  // A NULL keeps the text.
  EFI_STATUS (*SetStrings)(UI_OBJECT *Object, const CHAR16 *Prompt, const CHAR16 *Second);
};
struct TEXT_CONTROL : IFR_CONTROL {
  CHAR16 *Prompt;  // owned; the second text is the owned text
};
extern TEXT_METHODS gTextMethods;

#define SUBMENU_MARK 0x25BA
#define SUBMENU_MARK_LEFT 0x25C4
struct SUBMENU_CONTROL : IFR_CONTROL {
  UINT8 MarkStyle;  // 0 the mark, 1 "[Press Enter]" in the value column, 2 a blank
};
extern CONTROL_METHODS gSubmenuMethods;

struct MENU_BAR_ITEM {
  PAGE_INFO *Page;
  UINT16 PageId;
};
struct MENU_BAR_METHODS : CONTROL_METHODS {
  EFI_STATUS (*SetBarWidth)(UI_OBJECT *Object, UINT16 Width);
};
struct MENU_BAR_CONTROL : IFR_CONTROL {
  MENU_BAR_ITEM *Items;  // owned
  UINT32 Count;
  UINT32 Current;
  UINT32 FirstShown;
  UINT16 BarWidth;
};
extern MENU_BAR_METHODS gMenuBarMethods;

extern CONTROL_METHODS gLabelMethods;
extern CONTROL_METHODS gResetButtonMethods;
extern CONTROL_METHODS gActionControlMethods;

// ---- STRING_CONTROL and PASSWORD_CONTROL ------------------------------------------------------------
struct STRING_CONTROL : IFR_CONTROL {
  CHAR16 *Copy;  // owned: the text before an edit
  UINT16 MaxLength;
};
extern CONTROL_METHODS gStringMethods;

// The new password once set is the owned text, wiped when the control goes.
typedef IFR_CONTROL PASSWORD_CONTROL;
extern CONTROL_METHODS gPasswordMethods;

// Runs a text edit box for Control modally: the prompt as title, Text as
// the text, masked for passwords, the console cursor at its cursor cell.
// *Result receives a new pool copy of the accepted text (the caller wipes
// and frees it); EFI_ABORTED for Esc.
EFI_STATUS RunTextEdit(const CONTROL_INFO *Control, EFI_STRING_ID TitleToken, const CHAR16 *Text, BOOLEAN Masked,
                       CHAR16 **Result);
